/*
 * Keeps a widget-free string grid as a vector of rows (cells plus a mark), a parallel vector of
 * heights and a vector of column widths. Only fitRows sizes rows and heights to N + 1, at least 2.
 * So every method that changes N first sets or trims rows_ and then calls it, which leaves any new
 * position, such as the blank row, as a fresh Row. Writes throw std::out_of_range for bad indexes,
 * and reads give empty values.
 */
#include "grids/grid_model.h"

#include "grids/row_marks.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr int kDefaultColumnWidth = 64;

}  // namespace

GridModel::GridModel(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
    widths_.assign(columnCount_, kDefaultColumnWidth);
    fitRows();
}

void GridModel::fitRows()
{
    // Example: N = 0 gives 2 rows (title and blank), N = 3 gives 4. Shrinking also drops heights
    // from the end.
    const std::size_t rows = static_cast<std::size_t>(std::max(dataRows_ + 1, 2));
    rows_.resize(rows);
    heights_.resize(rows, kDefaultRowHeight);
}

void GridModel::checkRow(int row, const char* what) const
{
    if (row < 0 || row >= rowCount())
        throw std::out_of_range(std::string(what) + ": row " + std::to_string(row) + " is outside grid "
                                + objectName().toStdString() + " of " + std::to_string(rowCount()) + " rows");
}

void GridModel::checkColumn(int col, const char* what) const
{
    if (col < 0 || col >= columnCount_)
        throw std::out_of_range(std::string(what) + ": column " + std::to_string(col) + " is outside grid "
                                + objectName().toStdString() + " of " + std::to_string(columnCount_)
                                + " columns");
}

void GridModel::setDataRowCount(int n)
{
    if (n < 0)
        throw std::out_of_range("setDataRowCount: negative row count");
    // Keep the rows that stay data rows; everything past them (the blank row included) starts
    // empty.
    rows_.resize(static_cast<std::size_t>(std::min(dataRows_, n)) + 1);
    dataRows_ = n;
    // Example: N = 5 set to 2 trims to 3 rows and keeps rows 1–2. N = 0 set to 0 trims to 1 row,
    // and fitRows adds back a fresh blank row.
    fitRows();
    emit changed();
}

void GridModel::setColumnCount(int n)
{
    if (n < 0)
        throw std::out_of_range("setColumnCount: negative column count");
    columnCount_ = n;
    widths_.resize(n, kDefaultColumnWidth);
    // Cell lists are sparse, so only lists longer than n are cut. Shorter ones stay short, and
    // cell() reads their missing columns as empty.
    for (Row& row : rows_) {
        if (row.cells.size() > n)
            row.cells.resize(n);
    }
    emit changed();
}

int GridModel::columnWidth(int col) const
{
    return col >= 0 && col < columnCount_ ? widths_[col] : 0;
}

void GridModel::setColumnWidth(int col, int width)
{
    checkColumn(col, "setColumnWidth");
    widths_[col] = std::max(width, 0);
    emit changed();
}

QString GridModel::cell(int col, int row) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount_)
        return {};
    const QList<QString>& cells = rows_[row].cells;
    // A row's list may be shorter than the column count, since setCell grows it only up to the
    // column written.
    return col < cells.size() ? cells[col] : QString();
}

void GridModel::setCell(int col, int row, const QString& text)
{
    checkRow(row, "setCell");
    checkColumn(col, "setCell");
    QList<QString>& cells = rows_[row].cells;
    if (cells.size() <= col)
        cells.resize(col + 1);
    cells[col] = text;
    emit changed();
}

QChar GridModel::mark(int row) const
{
    return row >= 0 && row < rowCount() ? rows_[row].mark : QChar();
}

void GridModel::setMark(int row, QChar mark)
{
    checkRow(row, "setMark");
    rows_[row].mark = mark;
    emit changed();
}

void GridModel::setMarks(const QList<int>& rows, QChar mark)
{
    // Every row is checked before any mark changes, so a bad index leaves all marks as they were.
    for (int row : rows)
        checkRow(row, "setMarks");
    for (int row : rows)
        rows_[row].mark = mark;
    if (!rows.isEmpty())
        emit changed();
}

int GridModel::appendRow()
{
    return appendRow(kMarkUntagged);
}

int GridModel::appendRow(QChar mark)
{
    ++dataRows_;
    // Only an empty grid passes this test: N goes 0 → 1 with 2 rows, and position 1 was the blank
    // row. For N = 3 (4 rows) it fails, and fitRows appends a fresh fifth row.
    if (static_cast<int>(rows_.size()) > dataRows_)
        rows_[dataRows_] = Row{};  // the blank row becomes the first data row: start it clean
    fitRows();
    rows_[dataRows_].mark = mark;
    emit changed();
    return dataRows_;
}

int GridModel::rowHeight(int row) const
{
    return row >= 0 && row < rowCount() ? heights_[row] : kDefaultRowHeight;
}

void GridModel::setRowHeight(int row, int height)
{
    checkRow(row, "setRowHeight");
    heights_[row] = std::max(height, 0);
    emit changed();
}

bool GridModel::growRowHeight(int row, int height)
{
    if (row < 0 || row >= rowCount() || heights_[row] >= height)
        return false;
    heights_[row] = height;
    emit changed();
    return true;
}

void GridModel::removeDataRow(int row)
{
    if (row < 1 || row > dataRows_)
        return;
    // Moving whole rows moves their text handles, not their characters; heights do not move.
    std::move(rows_.begin() + row + 1, rows_.begin() + dataRows_ + 1, rows_.begin() + row);
    // Example: N = 3, removing row 2 moves row 3 up and clears position 3. Then the resize and
    // fitRows drop that position and its height, so the other heights stay by position.
    rows_[dataRows_] = Row{};
    --dataRows_;
    rows_.resize(static_cast<std::size_t>(dataRows_) + 1);
    fitRows();
    emit changed();
}

int GridModel::removeDataRowsMarked(QChar mark)
{
    // One stable compaction pass; the result is that of removing the rows one by one.
    int kept = 1;
    // Example: N = 4 with rows 2 and 3 marked: row 1 stays, row 4 moves to position 2, and kept
    // ends at 3. That gives removed = 2 and N = 2.
    for (int r = 1; r <= dataRows_; ++r) {
        if (rows_[r].mark == mark)
            continue;
        if (kept != r)
            rows_[kept] = std::move(rows_[r]);
        ++kept;
    }
    const int removed = dataRows_ - (kept - 1);
    if (removed == 0)
        return 0;
    dataRows_ = kept - 1;
    rows_.resize(static_cast<std::size_t>(kept));
    fitRows();
    emit changed();
    return removed;
}

void GridModel::clearDataRows()
{
    dataRows_ = 0;
    rows_.resize(1);
    fitRows();
    emit changed();
}
