/*
 * Tests the grid model and the operations on it. GridUpdate lays out a mode's columns, titles and
 * widths; appendRow, setCell and setMark fill rows; GridDblClick and the Delete functions change
 * marks and remove rows. Row 0 holds the titles and the data rows are 1..dataRowCount. An empty
 * grid still has a blank row 1, so rowCount is 2 both for no data rows and for one. fillContracts
 * builds grids from mark strings, and snapshot flattens a whole grid so that two grids can be
 * compared at once.
 */
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A contracts grid with one row per mark: cells "N<i>", "D<i>", ... and the ID "ID<i>".
void fillContracts(GridModel& grid, const QString& marks)
{
    // Mode 2 gives the contracts layout of six columns before any row is appended.
    GridUpdate(grid, 2);
    for (int i = 1; i <= marks.size(); ++i) {
        const int row = grid.appendRow();
        // appendRow returns the new row's number; with the titles in row 0, the i-th appended row
        // is row i.
        EXPECT_EQ(row, i);
        EXPECT_EQ(grid.mark(row), kMarkUntagged);
        // Columns 0..5 get "c<col>r<i>", then the ID column is overwritten with "ID<i>". The check
        // "c4r4" next to "ID4" below shows that column 4 keeps its own text.
        for (int col = 0; col < 6; ++col)
            grid.setCell(col, row, QStringLiteral("c%1r%2").arg(col).arg(i));
        grid.setCell(ContractsColumn::ContractId, row, QStringLiteral("ID%1").arg(i));
        // The string's characters are the marks themselves; the tests below treat '0', '1' and '2'
        // as untagged, tagged and transferred.
        grid.setMark(row, marks.at(i - 1));
    }
}

// Everything a grid shows or keeps, row by row: marks, every cell (the hidden one too), height.
QStringList snapshot(const GridModel& grid)
{
    QStringList rows;
    // Row 0 is included, so titles count too. Each row becomes "mark|cells|height", with "-" for a
    // null mark, such as the blank row of an empty grid.
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < grid.columnCount(); ++col)
            cells << grid.cell(col, row);
        rows << QStringLiteral("%1|%2|%3")
                    .arg(grid.mark(row).isNull() ? QStringLiteral("-") : QString(grid.mark(row)))
                    .arg(cells.join(u','))
                    .arg(grid.rowHeight(row));
    }
    return rows;
}

void expectRowEmpty(const GridModel& grid, int row)
{
    // A vacated row has a null mark, unlike a freshly appended row, which starts untagged.
    EXPECT_TRUE(grid.mark(row).isNull()) << "row " << row;
    for (int col = 0; col < grid.columnCount(); ++col)
        EXPECT_EQ(grid.cell(col, row), QString()) << "row " << row << " col " << col;
}

}  // namespace

TEST(GridLayout, BothModesSetColumnsTitlesAndWidths)
{
    GridModel contracts(QStringLiteral("ContractsGrid"));
    GridUpdate(contracts, 2);
    ASSERT_EQ(contracts.columnCount(), 6);
    QStringList titles;
    QList<int> widths;
    for (int col = 0; col < 6; ++col) {
        titles << contracts.cell(col, 0);
        widths << contracts.columnWidth(col);
    }
    EXPECT_EQ(titles.join(u'|'),
              QStringLiteral("Номер контракта|Дата контракта|Сумма|Поставщик|Предмет контракта|"));
    // The sixth column, 0 px wide with an empty title, is the hidden one that holds the contract
    // ID.
    EXPECT_EQ(widths, (QList<int>{150, 100, 100, 250, 356, 0}));
    EXPECT_EQ(contracts.dataRowCount(), 0);
    // With no data rows the grid still shows two rows: the titles and a blank row 1.
    EXPECT_EQ(contracts.rowCount(), 2);

    GridModel log(QStringLiteral("LogGrid"));
    GridUpdate(log, 1);
    ASSERT_EQ(log.columnCount(), 4);
    titles.clear();
    widths.clear();
    for (int col = 0; col < 4; ++col) {
        titles << log.cell(col, 0);
        widths << log.columnWidth(col);
    }
    EXPECT_EQ(titles.join(u'|'), QStringLiteral("Номер документа|Сумма|Контрагент|Результат импорта"));
    EXPECT_EQ(widths, (QList<int>{114, 64, 250, 528}));

    const QStringList before = snapshot(log);
    // Mode 3 must leave the log grid exactly as mode 1 left it.
    GridUpdate(log, 3);
    EXPECT_EQ(snapshot(log), before);
}

TEST(GridRows, AppendingGrowsTheDataRowsAndStartsEachRowUntaggedAndClean)
{
    GridModel grid(QStringLiteral("ContractsGrid"));
    GridUpdate(grid, 2);
    // A tagged, typed-over blank row must not leak into the first real row.
    GridDblClick(grid, 1);
    GridDblClick(grid, 1);
    ASSERT_EQ(grid.mark(1), kMarkTagged);
    grid.setCell(3, 1, QStringLiteral("stale"));
    EXPECT_EQ(grid.dataRowCount(), 0);

    // appendRow reuses the blank row 1, so it must reset the mark to untagged and clear the
    // typed-over cell.
    EXPECT_EQ(grid.appendRow(), 1);
    EXPECT_EQ(grid.mark(1), kMarkUntagged);
    EXPECT_EQ(grid.cell(3, 1), QString());
    EXPECT_EQ(grid.appendRow(), 2);
    EXPECT_EQ(grid.dataRowCount(), 2);
    EXPECT_EQ(grid.rowCount(), 3);
}

TEST(GridRows, DoubleClickTogglesTheCurrentRowMark)
{
    GridModel grid(QStringLiteral("ContractsGrid"));
    fillContracts(grid, QStringLiteral("0120"));
    struct Case {
        int row;
        QChar after;
    } cases[] = {
        {1, kMarkTagged},    // untagged -> tagged
        {1, kMarkUntagged},  // and back
        {2, kMarkUntagged},  // tagged -> untagged
        {3, kMarkUntagged},  // transferred -> untagged
    };
    // The cases run in order on one grid, so the second row-1 case sees the result of the first.
    for (const Case& c : cases) {
        GridDblClick(grid, c.row);
        EXPECT_EQ(grid.mark(c.row), c.after) << "row " << c.row;
    }

    // The title row and rows outside the grid are left alone.
    const QStringList before = snapshot(grid);
    // Row 0 is the titles, row 5 lies past the four data rows, and -1 lies before the grid.
    GridDblClick(grid, 0);
    GridDblClick(grid, 5);
    GridDblClick(grid, -1);
    EXPECT_EQ(snapshot(grid), before);
}

TEST(GridRows, BlankRowCanBeTaggedButStaysOutsideTheDataRows)
{
    GridModel grid(QStringLiteral("ContractsGrid"));
    GridUpdate(grid, 2);
    ASSERT_TRUE(grid.mark(1).isNull());
    GridDblClick(grid, 1);
    EXPECT_EQ(grid.mark(1), kMarkUntagged);
    GridDblClick(grid, 1);
    EXPECT_EQ(grid.mark(1), kMarkTagged);
    EXPECT_EQ(grid.dataRowCount(), 0);
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST(GridRows, DeleteTaggedRowsRemovesTransferredRowsOnly)
{
    GridModel grid(QStringLiteral("ContractsGrid"));
    fillContracts(grid, QStringLiteral("1220"));
    grid.setRowHeight(1, 40);
    grid.setRowHeight(4, 70);

    // With "1220", rows 2 and 3 are transferred and go, and rows 1 and 4 become rows 1 and 2.
    DeleteTaggedRows(grid);

    EXPECT_EQ(grid.dataRowCount(), 2);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("c0r1"));
    EXPECT_EQ(grid.cell(ContractsColumn::ContractId, 1), QStringLiteral("ID1"));
    EXPECT_EQ(grid.mark(1), kMarkTagged);
    EXPECT_EQ(grid.cell(0, 2), QStringLiteral("c0r4"));
    EXPECT_EQ(grid.cell(4, 2), QStringLiteral("c4r4"));
    EXPECT_EQ(grid.cell(ContractsColumn::ContractId, 2), QStringLiteral("ID4"));
    EXPECT_EQ(grid.mark(2), kMarkUntagged);
    // Heights stay with positions: the tall row 4 is gone, row 1 is still 40 high.
    EXPECT_EQ(grid.rowHeight(1), 40);
    EXPECT_EQ(grid.rowHeight(2), GridModel::kDefaultRowHeight);
}

// The one-pass removal must leave exactly what removing row by row leaves.
TEST(GridRows, DeleteTaggedRowsMatchesRemovingRowByRow)
{
    for (const QString& marks : {QStringLiteral("2"), QStringLiteral("22"), QStringLiteral("2002122"),
                                 QStringLiteral("0101"), QStringLiteral("1220221002")}) {
        GridModel fast(QStringLiteral("ContractsGrid"));
        GridModel slow(QStringLiteral("ContractsGrid"));
        fillContracts(fast, marks);
        fillContracts(slow, marks);
        // Heights of 24 + row make every position distinct in the snapshot, so both removals must
        // also agree on which height ends up where.
        for (int row = 1; row < fast.rowCount(); ++row) {
            fast.setRowHeight(row, 24 + row);
            slow.setRowHeight(row, 24 + row);
        }

        DeleteTaggedRows(fast);
        int row = 1;
        // Advance only past a kept row: after a deletion the next row has moved into the same
        // position, and dataRowCount has shrunk by one.
        while (row <= slow.dataRowCount()) {
            if (slow.mark(row) == kMarkTransferred)
                DeleteRow(slow, row, true);
            else
                ++row;
        }

        EXPECT_EQ(snapshot(fast), snapshot(slow)) << marks.toStdString();
        // Only the '0' and '1' rows survive; "2002122", for example, keeps 3.
        EXPECT_EQ(fast.dataRowCount(), marks.count(u'0') + marks.count(u'1'));
    }
}

TEST(GridRows, DeleteRowMovesRowsUpAndVacatesTheLast)
{
    GridModel grid(QStringLiteral("ContractsGrid"));
    fillContracts(grid, QStringLiteral("010"));
    grid.setRowHeight(1, 60);
    // Rows 2 and 3 shift up, but the 60-px height stays at position 1. false asks for no repaint.
    DeleteRow(grid, 1, false);
    EXPECT_EQ(grid.dataRowCount(), 2);
    EXPECT_EQ(grid.cell(ContractsColumn::ContractId, 1), QStringLiteral("ID2"));
    EXPECT_EQ(grid.mark(1), kMarkTagged);
    EXPECT_EQ(grid.rowHeight(1), 60);
    EXPECT_EQ(grid.cell(ContractsColumn::ContractId, 2), QStringLiteral("ID3"));

    // Rows outside 1..N are ignored.
    const QStringList before = snapshot(grid);
    DeleteRow(grid, 0, true);
    DeleteRow(grid, 3, true);
    EXPECT_EQ(snapshot(grid), before);

    // Deleting the last two rows returns the grid to its empty layout: two rows, and row 1 blank
    // with a null mark.
    DeleteRow(grid, 2, true);
    DeleteRow(grid, 1, true);
    EXPECT_EQ(grid.dataRowCount(), 0);
    EXPECT_EQ(grid.rowCount(), 2);
    expectRowEmpty(grid, 1);
}

TEST(GridRows, DeleteRowRepaintsOnlyWhenAsked)
{
    GridModel grid(QStringLiteral("ContractsGrid"));
    fillContracts(grid, QStringLiteral("000"));
    int repaints = 0;
    QObject::connect(&grid, &GridModel::repaintRequested, [&] { ++repaints; });
    // false emits no repaintRequested, and true emits exactly one.
    DeleteRow(grid, 1, false);
    EXPECT_EQ(repaints, 0);
    DeleteRow(grid, 1, true);
    EXPECT_EQ(repaints, 1);
}

TEST(GridRows, DeleteAllRowsLeavesNothingOfTheOldRows)
{
    GridModel grid(QStringLiteral("ContractsGrid"));
    fillContracts(grid, QStringLiteral("1110"));
    DeleteAllRows(grid);
    EXPECT_EQ(grid.dataRowCount(), 0);
    EXPECT_EQ(grid.rowCount(), 2);
    expectRowEmpty(grid, 1);
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("Номер контракта"));

    // A refresh with fewer contracts that fills only some cells shows nothing from before.
    const int row = grid.appendRow();
    grid.setCell(0, row, QStringLiteral("new"));
    EXPECT_EQ(grid.rowCount(), 2);
    for (int col = 1; col < 6; ++col)
        EXPECT_EQ(grid.cell(col, row), QString()) << col;
    // No old cell text "c..." and no old ID "ID..." may survive anywhere in row 1.
    for (int col = 0; col < 6; ++col) {
        EXPECT_FALSE(grid.cell(col, 1).startsWith(u'c')) << col;
        EXPECT_FALSE(grid.cell(col, 1).startsWith(QStringLiteral("ID"))) << col;
    }
}

TEST(GridRows, ResettingTheDataRowCountDropsRowsBeyondIt)
{
    GridModel grid(QStringLiteral("ContractsGrid"));
    fillContracts(grid, QStringLiteral("0000"));
    // Shrinking to 2 keeps rows 1 and 2 intact, and row 3 now reads as empty.
    grid.setDataRowCount(2);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(0, 3), QString());
    EXPECT_EQ(grid.cell(0, 2), QStringLiteral("c0r2"));

    grid.setDataRowCount(0);
    EXPECT_EQ(grid.rowCount(), 2);
    expectRowEmpty(grid, 1);

    // Growing again brings back empty rows with null marks, not the dropped contents.
    grid.setDataRowCount(3);
    EXPECT_EQ(grid.rowCount(), 4);
    for (int row = 1; row <= 3; ++row)
        expectRowEmpty(grid, row);
}

TEST(GridRows, WritingOutsideTheGridIsAnError)
{
    GridModel grid(QStringLiteral("ContractsGrid"));
    fillContracts(grid, QStringLiteral("0"));
    // Row 2 lies past the single data row and column 6 past the six columns. Writes outside the
    // grid throw std::out_of_range, while reads outside it give an empty cell and a null mark.
    EXPECT_THROW(grid.setCell(0, 2, QStringLiteral("x")), std::out_of_range);
    EXPECT_THROW(grid.setCell(6, 1, QStringLiteral("x")), std::out_of_range);
    EXPECT_THROW(grid.setMark(-1, kMarkTagged), std::out_of_range);
    EXPECT_THROW(grid.setDataRowCount(-1), std::out_of_range);
    EXPECT_EQ(grid.cell(0, 7), QString());
    EXPECT_TRUE(grid.mark(7).isNull());
}

TEST(GridRows, RowHeightsOnlyGrow)
{
    GridModel grid(QStringLiteral("ContractsGrid"));
    fillContracts(grid, QStringLiteral("0"));
    EXPECT_EQ(grid.rowHeight(1), GridModel::kDefaultRowHeight);
    // growRowHeight returns whether the height changed, so 30 after 50 returns false and the
    // height stays at 50.
    EXPECT_TRUE(grid.growRowHeight(1, 50));
    EXPECT_FALSE(grid.growRowHeight(1, 30));
    EXPECT_EQ(grid.rowHeight(1), 50);
    // New positions start at the default height.
    grid.appendRow();
    EXPECT_EQ(grid.rowHeight(2), GridModel::kDefaultRowHeight);
}
