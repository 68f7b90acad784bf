/*
 * Maps between pixel positions in the viewport and the columns and rows of a GridModel. Columns
 * are walked with forEachColumn, which passes each column's index, left edge and width; the
 * callbacks here return false once they have their answer. Rows are the title row 0, always at the
 * top, then the scrolled rows from firstScrolledRow_. A kGridLine-wide line follows every cell and
 * counts as part of it for hit-testing and widths.
 */
#include "grids/grid_geometry.h"

#include <algorithm>
#include <cstdlib>

int GridGeometry::columnLeft(int col) const
{
    // Ends as the right edge plus grid line of the last column before col; for column 0 it stays
    // at -scrollX_, the horizontal scroll offset.
    int found = -scrollX_;
    forEachColumn([&](int c, int left, int width) {
        if (c >= col)
            return false;
        found = left + width + kGridLine;
        return true;
    });
    return found;
}

int GridGeometry::columnAt(int x) const
{
    int found = -1;
    forEachColumn([&](int col, int left, int width) {
        // The grid line to the right of a column belongs to it; -1 past the last column.
        if (x >= left && x < left + width + kGridLine) {
            found = col;
            return false;
        }
        return true;
    });
    return found;
}

int GridGeometry::columnEdgeAt(int x, int grip) const
{
    int found = -1;
    forEachColumn([&](int col, int left, int width) {
        // The walk never stops early, so when several edges lie within grip the last column
        // reached wins.
        if (std::abs(x - (left + width)) <= grip)
            found = col;
        return true;
    });
    return found;
}

int GridGeometry::contentWidth() const
{
    int total = 0;
    forEachColumn([&](int, int, int width) {
        total += width + kGridLine;
        return true;
    });
    return total;
}

QList<GridGeometry::RowSpan> GridGeometry::visibleRows() const
{
    QList<RowSpan> rows;
    rows.append({0, 0, model_.rowHeight(0)});
    int y = model_.rowHeight(0) + kGridLine;
    // A row is added while its top is inside the viewport, so the last row may be cut off.
    for (int row = firstScrolledRow_; row < model_.rowCount() && y < viewport_.height(); ++row) {
        rows.append({row, y, model_.rowHeight(row)});
        y += model_.rowHeight(row) + kGridLine;
    }
    return rows;
}

int GridGeometry::rowAt(int y) const
{
    for (const RowSpan& span : visibleRows()) {
        if (y >= span.top && y < span.top + span.height + kGridLine)
            return span.row;
    }
    return -1;
}

QRect GridGeometry::cellRect(int col, int row) const
{
    // A zero-width column, such as the hidden contract ID, has no rectangle; nor has a row not now
    // visible.
    if (col < 0 || col >= model_.columnCount() || model_.columnWidth(col) == 0)
        return {};
    for (const RowSpan& span : visibleRows()) {
        if (span.row == row)
            return QRect(columnLeft(col), span.top, model_.columnWidth(col), span.height);
    }
    return {};
}

int GridGeometry::rowsFittingEndingAt(int lastRow) const
{
    // The height left below the title row and its grid line.
    const int available = viewport_.height() - model_.rowHeight(0) - kGridLine;
    int used = 0;
    int count = 0;
    for (int row = lastRow; row >= 1; --row) {
        const int needed = model_.rowHeight(row) + kGridLine;
        // The first row always counts, even when taller than the space.
        if (count > 0 && used + needed > available)
            break;
        used += needed;
        ++count;
    }
    // At least 1, also when lastRow is below 1.
    return std::max(count, 1);
}

int GridGeometry::firstScrolledRowShowing(int row) const
{
    // A row above the view becomes the first scrolled row.
    if (row < firstScrolledRow_)
        return row;
    int y = model_.rowHeight(0) + kGridLine;
    for (int r = firstScrolledRow_; r < row; ++r)
        y += model_.rowHeight(r) + kGridLine;
    // If the row's bottom passes the viewport, the view ends at that row. For example, if three
    // rows fit ending at row 10, the first scrolled row becomes 8.
    if (y + model_.rowHeight(row) > viewport_.height())
        return row - rowsFittingEndingAt(row) + 1;
    return firstScrolledRow_;
}
