#pragma once

#include <QList>

#include <vector>

// The current cell of a grid and the rows selected around it. Row 0 is the title row and is never
// current; rows 1.. are the data rows and the blank row of an empty grid. The selection is one
// flag per row position, kept to the grid's row count: whenever that count changes it becomes the
// current row alone.
class RowSelection {
public:
    // How a move of the current cell changes the selection: to the new row alone, extended from
    // the anchor row to it (Shift), or with that one row toggled (Ctrl).
    enum class Select { Only, Extend, Toggle };

    int currentRow() const { return currentRow_; }
    int currentColumn() const { return currentColumn_; }

    // Keeps the current cell within a grid of that size, and the flags to its row count.
    void fit(int rowCount, int columnCount);
    void moveCurrent(int col, int row, Select how);
    // Every data row from the first to `lastRow`; the current row stays where it was when it is
    // among them.
    void selectAll(int lastRow);

    bool contains(int row) const;
    int count() const { return count_; }
    // The selected rows, top to bottom; at least the current row.
    QList<int> rows() const;

private:
    int rowCount_ = 2;
    int columnCount_ = 1;
    int currentRow_ = 1;
    int currentColumn_ = 0;
    std::vector<char> selected_;
    int count_ = 0;
    int anchorRow_ = 1;
};
