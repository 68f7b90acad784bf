#pragma once

#include "grids/grid_columns.h"
#include "grids/grid_model.h"

// The main window's operations on its two grids. Each takes the grid it works on, as the
// window's handlers receive it as their sender.

// Lays out a grid: mode 1 = the import log, mode 2 = the contracts grid; any other mode does
// nothing.
void GridUpdate(GridModel& grid, int mode);

// Toggles the mark of the current row: untagged becomes tagged, anything else (tagged,
// transferred, no mark) becomes untagged. The title row and rows outside the grid are ignored.
void GridDblClick(GridModel& grid, int currentRow);

// Removes data row `row` (1..N); the rows below move up. Rows outside 1..N are ignored.
void DeleteRow(GridModel& grid, int row, bool doRepaint);

// Removes every row marked transferred (tagged rows stay); the others keep their order.
void DeleteTaggedRows(GridModel& grid);

// Removes every data row, leaving the title row and an empty, unmarked blank row.
void DeleteAllRows(GridModel& grid);

// Tagging many rows at once. Only data rows (1..N) are touched; one change signal per call.

// Every data row becomes tagged / untagged.
void TagAllRows(GridModel& grid);
void UntagAllRows(GridModel& grid);
// The given rows become tagged (or untagged); rows outside 1..N are ignored.
void SetRowsTagged(GridModel& grid, const QList<int>& rows, bool tagged);
// Space over a selection: a single row toggles exactly as GridDblClick does; several rows all
// become tagged when any of them was not tagged, else all become untagged.
void ToggleRows(GridModel& grid, const QList<int>& rows);
