// Where cells are drawn and which rows are selected, without a widget.
#include "grids/grid_geometry.h"
#include "grids/row_selection.h"

#include <gtest/gtest.h>

namespace {

// Three columns 100, 0 (hidden) and 50 px wide; the title row 24 px high, data rows 20 px, the
// third one 60 px.
GridModel& sampleGrid()
{
    static GridModel grid(QStringLiteral("G"));
    grid.setColumnCount(3);
    grid.setColumnWidth(0, 100);
    grid.setColumnWidth(1, 0);
    grid.setColumnWidth(2, 50);
    grid.setDataRowCount(10);
    grid.setRowHeight(0, 24);
    for (int row = 1; row < grid.rowCount(); ++row)
        grid.setRowHeight(row, row == 3 ? 60 : 20);
    return grid;
}

TEST(GridGeometry, ColumnsSkipHiddenOnesAndFollowTheHorizontalScroll)
{
    const GridGeometry g(sampleGrid(), 0, 1, QSize(400, 200));
    EXPECT_EQ(g.contentWidth(), 152);
    EXPECT_EQ(g.columnLeft(0), 0);
    EXPECT_EQ(g.columnLeft(2), 101);
    EXPECT_EQ(g.columnAt(100), 0);  // the grid line belongs to the cell on its left
    EXPECT_EQ(g.columnAt(101), 2);
    EXPECT_EQ(g.columnAt(152), -1);
    EXPECT_EQ(g.columnEdgeAt(98, 3), 0);
    EXPECT_EQ(g.columnEdgeAt(150, 3), 2);
    EXPECT_EQ(g.columnEdgeAt(120, 3), -1);
    EXPECT_TRUE(g.cellRect(1, 1).isEmpty());

    const GridGeometry scrolled(sampleGrid(), 30, 1, QSize(400, 200));
    EXPECT_EQ(scrolled.columnLeft(2), 71);
    EXPECT_EQ(scrolled.columnAt(0), 0);
    EXPECT_EQ(scrolled.cellRect(2, 1), QRect(71, 25, 50, 20));
}

TEST(GridGeometry, RowsScrollUnderTheTitleRowAndAreBroughtIntoViewByTheLeastMove)
{
    const GridModel& grid = sampleGrid();
    const GridGeometry top(grid, 0, 1, QSize(400, 150));
    // Title 0..24, row 1 at 25, row 2 at 46, row 3 (60 px) at 67, row 4 at 128, row 5 at 149:
    // its first pixel row still shows.
    const QList<GridGeometry::RowSpan> rows = top.visibleRows();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[3].top, 67);
    EXPECT_EQ(rows[5].row, 5);
    EXPECT_EQ(rows[5].top, 149);
    EXPECT_EQ(top.rowAt(0), 0);
    EXPECT_EQ(top.rowAt(127), 3);
    EXPECT_EQ(top.rowAt(128), 4);
    EXPECT_EQ(top.cellRect(0, 6), QRect());

    EXPECT_EQ(top.rowsFittingEndingAt(10), 5);  // 125 px under the title: five 20-px rows
    EXPECT_EQ(top.rowsFittingEndingAt(3), 3);
    EXPECT_EQ(top.firstScrolledRowShowing(2), 1);  // already whole in view
    EXPECT_EQ(top.firstScrolledRowShowing(4), 1);
    EXPECT_EQ(top.firstScrolledRowShowing(5), 2);  // cut at the bottom: scroll by as little as it takes
    EXPECT_EQ(top.firstScrolledRowShowing(10), 6);

    const GridGeometry further(grid, 0, 6, QSize(400, 150));
    EXPECT_EQ(further.firstScrolledRowShowing(2), 2);  // above the view: it becomes the first
    EXPECT_EQ(further.rowAt(25), 6);
}

TEST(RowSelection, ShiftExtendsFromTheAnchorCtrlTogglesAndSomethingStaysSelected)
{
    RowSelection s;
    s.fit(12, 3);
    EXPECT_EQ(s.rows(), QList<int>{1});

    s.moveCurrent(0, 4, RowSelection::Select::Only);
    s.moveCurrent(2, 7, RowSelection::Select::Extend);
    EXPECT_EQ(s.rows(), (QList<int>{4, 5, 6, 7}));
    EXPECT_EQ(s.currentColumn(), 2);
    s.moveCurrent(2, 2, RowSelection::Select::Extend);  // the anchor stays at 4
    EXPECT_EQ(s.rows(), (QList<int>{2, 3, 4}));

    s.moveCurrent(0, 9, RowSelection::Select::Toggle);
    s.moveCurrent(0, 3, RowSelection::Select::Toggle);
    EXPECT_EQ(s.rows(), (QList<int>{2, 4, 9}));
    EXPECT_EQ(s.count(), 3);

    s.moveCurrent(0, 5, RowSelection::Select::Only);
    s.moveCurrent(0, 5, RowSelection::Select::Toggle);  // the last selected row stays selected
    EXPECT_EQ(s.rows(), QList<int>{5});

    // Out of range moves stop at the first and the last row; the title row is never current.
    s.moveCurrent(9, 0, RowSelection::Select::Only);
    EXPECT_EQ(s.currentRow(), 1);
    EXPECT_EQ(s.currentColumn(), 2);
    s.moveCurrent(0, 99, RowSelection::Select::Only);
    EXPECT_EQ(s.currentRow(), 11);
}

TEST(RowSelection, AChangedRowCountLeavesTheCurrentRowAloneSelected)
{
    RowSelection s;
    s.fit(12, 3);
    s.moveCurrent(0, 8, RowSelection::Select::Only);
    s.selectAll(10);
    EXPECT_EQ(s.count(), 10);
    EXPECT_EQ(s.currentRow(), 8);

    s.fit(12, 3);  // same size: kept
    EXPECT_EQ(s.count(), 10);
    s.fit(6, 3);  // rows went away: the current row is the last one left, alone
    EXPECT_EQ(s.currentRow(), 5);
    EXPECT_EQ(s.rows(), QList<int>{5});
    EXPECT_FALSE(s.contains(0));
}

}  // namespace
