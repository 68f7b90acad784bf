/*
 * Keeps a grid's current cell and its one-flag-per-row selection in step with the grid's size.
 * fit() must run before moveCurrent() or selectAll(), because both index the flag vector it sizes.
 * Each change rewrites the flags and the running count together. Clamping the current and anchor
 * rows to 1 keeps the title row out everywhere.
 */
#include "grids/row_selection.h"

#include <algorithm>

void RowSelection::fit(int rowCount, int columnCount)
{
    // At least two rows, so that row 1 exists and every clamp to rowCount_ - 1 below has an upper
    // bound of at least 1.
    rowCount_ = std::max(rowCount, 2);
    columnCount_ = std::max(columnCount, 1);
    currentRow_ = std::clamp(currentRow_, 1, rowCount_ - 1);
    currentColumn_ = std::clamp(currentColumn_, 0, columnCount_ - 1);
    // When the flag vector already matches the row count, the selection is kept, so a refresh that
    // adds or removes no rows doesn't lose it.
    if (selected_.size() == std::size_t(rowCount))
        return;
    selected_.assign(std::size_t(rowCount_), 0);
    selected_[std::size_t(currentRow_)] = 1;
    count_ = 1;
    anchorRow_ = currentRow_;
}

void RowSelection::moveCurrent(int col, int row, Select how)
{
    currentRow_ = std::clamp(row, 1, rowCount_ - 1);
    currentColumn_ = std::clamp(col, 0, columnCount_ - 1);
    if (how == Select::Toggle) {
        char& flag = selected_[std::size_t(currentRow_)];
        // The last selected row stays selected: there is always something to act on.
        if (!flag || count_ > 1) {
            flag = !flag;
            count_ += flag ? 1 : -1;
        }
        anchorRow_ = currentRow_;
        return;
    }
    // Only and Extend both rebuild the selection as the span from anchor to current row. Only
    // first moves the anchor onto the current row, so its span is that one row. Example: anchor 3,
    // then Shift to row 7, selects rows 3..7 with a count of 5.
    std::fill(selected_.begin(), selected_.end(), 0);
    if (how == Select::Only)
        anchorRow_ = currentRow_;
    anchorRow_ = std::clamp(anchorRow_, 1, rowCount_ - 1);
    const int first = std::min(anchorRow_, currentRow_);
    const int last = std::max(anchorRow_, currentRow_);
    std::fill(selected_.begin() + first, selected_.begin() + last + 1, 1);
    count_ = last - first + 1;
}

void RowSelection::selectAll(int lastRow)
{
    lastRow = std::clamp(lastRow, 1, rowCount_ - 1);
    std::fill(selected_.begin(), selected_.end(), 0);
    std::fill(selected_.begin() + 1, selected_.begin() + lastRow + 1, 1);
    // Rows 1..lastRow are set, so the count equals lastRow. For example, lastRow 4 selects rows
    // 1-4 with a count of 4.
    count_ = lastRow;
    anchorRow_ = 1;
    currentRow_ = std::clamp(currentRow_, 1, lastRow);
}

bool RowSelection::contains(int row) const
{
    return row >= 1 && row < int(selected_.size()) && selected_[std::size_t(row)];
}

QList<int> RowSelection::rows() const
{
    QList<int> rows;
    for (int row = 1; row < int(selected_.size()); ++row)
        if (selected_[std::size_t(row)])
            rows.append(row);
    if (rows.isEmpty())
        rows.append(currentRow_);
    return rows;
}
