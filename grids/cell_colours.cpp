#include "grids/cell_colours.h"

#include "grids/row_marks.h"

CellColours contractsCellColours(const GridModel& grid, int row, bool selected)
{
    CellColours colours{kRgbBlack, std::nullopt};
    if (row < 1)
        return colours;
    if (grid.mark(row) == kMarkTagged)
        colours.background = kRgbLightGreen;
    else if (selected)
        colours.background = kRgbSilver;
    else
        colours.background = kRgbWhite;
    return colours;
}

CellColours logCellColours(const GridModel& grid, int row, bool selected)
{
    CellColours colours;
    if (row >= 1) {
        const QChar mark = grid.mark(row);
        if (mark == kMarkLogSuccess)
            colours.text = kRgbGreen;
        else if (mark == kMarkLogFailure)
            colours.text = kRgbRed;
    }
    if (selected)
        colours.background = kRgbSilver;
    return colours;
}
