#pragma once

#include <QChar>
#include <QList>
#include <QObject>
#include <QString>

#include <vector>

// The rows of one string grid, without any widget: row 0 holds the column titles, rows 1 to N
// are the data rows, and N (the data-row count) is kept here. The grid always has N + 1 rows but
// never fewer than 2, so an empty grid still has one blank row under the title row; the blank row
// is not a data row.
//
// Every row carries a mark beside its cells. Row contents (cells and mark) move when rows are
// removed; row heights belong to row positions and stay where they are.
class GridModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultRowHeight = 24;

    explicit GridModel(const QString& name, QObject* parent = nullptr);

    int dataRowCount() const { return dataRows_; }
    // Rows beyond the new count are dropped and rows added start empty with no mark; the blank
    // row of an empty grid is emptied: nothing of a row that is no longer a data row stays.
    void setDataRowCount(int n);
    int rowCount() const { return static_cast<int>(rows_.size()); }

    int columnCount() const { return columnCount_; }
    void setColumnCount(int n);
    int columnWidth(int col) const;
    void setColumnWidth(int col, int width);

    // Reading outside the grid gives an empty text / no mark; writing outside it throws.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    QChar mark(int row) const;
    void setMark(int row, QChar mark);
    // Gives each of `rows` the mark, with one change signal for all of them; a row outside the
    // grid throws before any mark changes.
    void setMarks(const QList<int>& rows, QChar mark);

    // Adds data row N + 1 with empty cells and the untagged mark; returns its index.
    int appendRow();
    // Same, with the given mark.
    int appendRow(QChar mark);

    int rowHeight(int row) const;
    void setRowHeight(int row, int height);
    // Raises the row to at least `height`; never lowers it. True when it grew.
    bool growRowHeight(int row, int height);

    // Removes data row `row` (1..N): the rows below move up with their marks, the last one is
    // vacated, N shrinks by one. Other rows are left alone.
    void removeDataRow(int row);
    // Removes every data row with the given mark in one pass; the others keep their order.
    // Returns how many were removed.
    int removeDataRowsMarked(QChar mark);
    // N := 0; the blank row is left empty with no mark.
    void clearDataRows();

signals:
    // Cells, marks, rows or columns changed.
    void changed();
    // The program asks for the grid to be drawn again now.
    void repaintRequested();

private:
    struct Row {
        QList<QString> cells;
        QChar mark;
    };

    void checkRow(int row, const char* what) const;
    void checkColumn(int col, const char* what) const;
    // Sizes rows and heights to N + 1 (at least 2); new positions are empty, default height.
    void fitRows();

    int dataRows_ = 0;
    int columnCount_ = 5;
    std::vector<Row> rows_;
    std::vector<int> heights_;
    std::vector<int> widths_;
};
