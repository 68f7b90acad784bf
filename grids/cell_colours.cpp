/*
 * Chooses the text colour, background and italics of each cell of the contracts grid and of the
 * import log from the row's mark, whether it is selected and, for contracts, what a
 * ContractPresence knows of the row's contract ID.
 */
#include "grids/cell_colours.h"

#include "grids/contract_presence.h"
#include "grids/row_marks.h"

CellColours contractsCellColours(const GridModel& grid, int row, bool selected, const ContractPresence* presence)
{
    CellColours colours{kRgbBlack, std::nullopt};
    // Row 0 is the title row: it keeps the grid's own background and never shows a mark.
    if (row < 1)
        return colours;
    // Tagging is checked before selection, so a tagged row stays light green while selected.
    if (grid.mark(row) == kMarkTagged)
        colours.background = kRgbLightGreen;
    else if (selected)
        colours.background = kRgbSilver;
    else
        colours.background = kRgbWhite;
    // Rows past dataRowCount are blank rows with no contract to look up.
    if (presence && row <= grid.dataRowCount()) {
        const QString id = contractIdOfRow(grid, row);
        // A found mark wins over a doubt mark held for the same contract ID.
        if (presence->found(id)) {
            colours.text = kRgbInZorvText;
            colours.italic = true;
        } else if (presence->inDoubt(id)) {
            colours.text = kRgbInDoubtText;
            colours.italic = true;
        }
    }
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
    // Applies to every row, the title row included, since only the marks above depend on row.
    if (selected)
        colours.background = kRgbSilver;
    return colours;
}
