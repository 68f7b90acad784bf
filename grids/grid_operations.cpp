#include "grids/grid_operations.h"

#include "grids/row_marks.h"

#include <array>

namespace {

struct ColumnLayout {
    const char16_t* title;  // nullptr: no title is written
    int width;
};

constexpr std::array<ColumnLayout, 4> kLogColumns{{
    {u"Номер документа", 114},
    {u"Сумма", 64},
    {u"Контрагент", 250},
    {u"Результат импорта", 528},
}};

constexpr std::array<ColumnLayout, 6> kContractColumns{{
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
    if (currentRow < 1 || currentRow >= grid.rowCount())
        return;
    grid.setMark(currentRow, grid.mark(currentRow) == kMarkUntagged ? kMarkTagged : kMarkUntagged);
    emit grid.repaintRequested();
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
