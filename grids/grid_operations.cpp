/*
 * Carries out the window's grid commands on GridModel: column layouts from fixed tables, mark
 * toggling, bulk tagging and row removal. Bulk tagging filters the requested rows to 1..N before a
 * single setMarks call. The single-row toggle and the deletions also ask for a repaint (DeleteRow
 * only when told to); bulk tagging does not.
 */
#include "grids/grid_operations.h"

#include "grids/row_marks.h"

#include <algorithm>
#include <array>

namespace {

struct ColumnLayout {
    const char16_t* title;  // nullptr: no title is written
    int width;
};

constexpr std::array<ColumnLayout, LogColumn::Count> kLogColumns{{
    {u"Номер документа", 114},
    {u"Сумма", 64},
    {u"Контрагент", 250},
    {u"Результат импорта", 528},
}};

constexpr std::array<ColumnLayout, ContractsColumn::Count> kContractColumns{{
    {u"Номер контракта", 150},
    {u"Дата контракта", 100},
    {u"Сумма", 100},
    {u"Поставщик", 250},
    {u"Предмет контракта", 356},
    {nullptr, 0},  // the contract ID
}};

template <std::size_t N>
void layOut(GridModel& grid, const std::array<ColumnLayout, N>& columns)
{
    // The count is set first because setColumnWidth and setCell throw for a column outside the
    // grid. Each width and each title then emits its own changed().
    grid.setColumnCount(static_cast<int>(N));
    for (int col = 0; col < static_cast<int>(N); ++col) {
        grid.setColumnWidth(col, columns[col].width);
        if (columns[col].title)
            grid.setCell(col, 0, QString::fromUtf16(columns[col].title));
    }
}

}  // namespace

void GridUpdate(GridModel& grid, int mode)
{
    if (mode == 1)
        layOut(grid, kLogColumns);
    else if (mode == 2)
        layOut(grid, kContractColumns);
}

void GridDblClick(GridModel& grid, int currentRow)
{
    // The bound is rowCount, not N, so the blank row under the title of an empty grid can be
    // toggled too.
    if (currentRow < 1 || currentRow >= grid.rowCount())
        return;
    grid.setMark(currentRow, grid.mark(currentRow) == kMarkUntagged ? kMarkTagged : kMarkUntagged);
    emit grid.repaintRequested();
}

namespace {

QList<int> dataRowsOf(const GridModel& grid, const QList<int>& rows)
{
    QList<int> inside;
    inside.reserve(rows.size());
    // Input order and duplicates are kept; only rows outside 1..N are dropped.
    for (int row : rows)
        if (row >= 1 && row <= grid.dataRowCount())
            inside.append(row);
    return inside;
}

QList<int> allDataRows(const GridModel& grid)
{
    QList<int> rows(grid.dataRowCount());
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = i + 1;
    return rows;
}

}  // namespace

void TagAllRows(GridModel& grid)
{
    grid.setMarks(allDataRows(grid), kMarkTagged);
}

void UntagAllRows(GridModel& grid)
{
    grid.setMarks(allDataRows(grid), kMarkUntagged);
}

void SetRowsTagged(GridModel& grid, const QList<int>& rows, bool tagged)
{
    grid.setMarks(dataRowsOf(grid, rows), tagged ? kMarkTagged : kMarkUntagged);
}

void ToggleRows(GridModel& grid, const QList<int>& rows)
{
    // A single row takes the double-click path, which bounds it by rowCount and asks for a
    // repaint. Several rows go through dataRowsOf and setMarks only.
    if (rows.size() == 1) {
        GridDblClick(grid, rows.first());
        return;
    }
    const QList<int> inside = dataRowsOf(grid, rows);
    // Transferred rows count as not tagged. Example: tagged plus transferred gives both tagged,
    // two tagged gives both untagged, and an empty list changes nothing.
    const bool anyUntagged
        = std::any_of(inside.begin(), inside.end(), [&grid](int row) { return grid.mark(row) != kMarkTagged; });
    grid.setMarks(inside, anyUntagged ? kMarkTagged : kMarkUntagged);
}

void DeleteRow(GridModel& grid, int row, bool doRepaint)
{
    if (row < 1 || row > grid.dataRowCount())
        return;
    grid.removeDataRow(row);
    if (doRepaint)
        emit grid.repaintRequested();
}

void DeleteTaggedRows(GridModel& grid)
{
    // Same result as walking the rows and removing each transferred one with DeleteRow, without
    // moving the rows below once per removed row.
    if (grid.removeDataRowsMarked(kMarkTransferred) > 0)
        emit grid.repaintRequested();
}

void DeleteAllRows(GridModel& grid)
{
    grid.clearDataRows();
    emit grid.repaintRequested();
}
