#pragma once

#include "grids/grid_model.h"

#include <QList>
#include <QRect>
#include <QSize>

// Where the rows and columns of a grid are drawn in a viewport of a given size: one grid line
// after every cell, the title row fixed at the top, data rows scrolled by whole rows, columns by
// pixels. A column of width 0 is not drawn at all. Plain arithmetic over the model: the view asks
// it, and a test can too, without a widget.
class GridGeometry {
public:
    static constexpr int kGridLine = 1;

    struct RowSpan {
        int row;
        int top;
        int height;
    };

    // `scrollX`: pixels scrolled to the right; `firstScrolledRow`: the data row drawn under the
    // title row.
    GridGeometry(const GridModel& model, int scrollX, int firstScrolledRow, QSize viewport)
        : model_(model), scrollX_(scrollX), firstScrolledRow_(firstScrolledRow), viewport_(viewport)
    {
    }

    // Calls visit(col, left, width) for every column that is drawn, left to right; a visit that
    // returns false ends the walk.
    template <typename Visit>
    void forEachColumn(Visit visit) const
    {
        int left = -scrollX_;
        for (int col = 0; col < model_.columnCount(); ++col) {
            const int width = model_.columnWidth(col);
            if (width == 0)
                continue;
            if (!visit(col, left, width))
                return;
            left += width + kGridLine;
        }
    }

    int columnLeft(int col) const;
    // The column under x, or -1.
    int columnAt(int x) const;
    // The column whose right edge is within `grip` pixels of x (the last such one), or -1.
    int columnEdgeAt(int x, int grip) const;
    // All columns side by side, grid lines included.
    int contentWidth() const;

    // The rows drawn from top to bottom, the title row first, at their heights in the model now.
    QList<RowSpan> visibleRows() const;
    // The row under y, or -1.
    int rowAt(int y) const;
    // Where a cell is drawn; empty when it is scrolled out of view or its column is not drawn.
    QRect cellRect(int col, int row) const;
    // How many rows ending with `lastRow` fit under the title row (at least one).
    int rowsFittingEndingAt(int lastRow) const;
    // The first scrolled row that brings `row` whole into view, moving as little as it can.
    int firstScrolledRowShowing(int row) const;

private:
    const GridModel& model_;
    const int scrollX_;
    const int firstScrolledRow_;
    const QSize viewport_;
};
