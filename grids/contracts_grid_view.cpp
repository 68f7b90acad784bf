/*
 * Contracts grid view. The constructor registers the four tagging actions, each changing row marks
 * through grid_operations and then refreshing, plus the copy action. gridKeyPress maps keys onto
 * moves, scrolling or those same actions, so a key and a menu item take one path. Cell colours
 * come from contractsCellColours with the current selection and the attached ContractPresence,
 * whose changed signal schedules a refresh.
 */
#include "grids/contracts_grid_view.h"

#include "grids/contract_presence.h"
#include "grids/grid_operations.h"

#include <QAction>
#include <QKeyEvent>
#include <QScrollBar>

ContractsGridView::ContractsGridView(GridModel& model, QWidget* parent) : StringGridView(model, parent)
{
    // Ctrl+A, Ctrl+Shift+A, + and − are also caught in gridKeyPress, which triggers these same
    // actions.
    tagAll_ = addGridAction(QStringLiteral("Отметить все"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] {
        TagAllRows(this->model());
        refresh();
    });
    untagAll_ = addGridAction(QStringLiteral("Снять все отметки"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), [this] {
        UntagAllRows(this->model());
        refresh();
    });
    tagSelected_ = addGridAction(QStringLiteral("Отметить выделенные"), QKeySequence(Qt::Key_Plus), [this] {
        SetRowsTagged(this->model(), selectedRows(), true);
        refresh();
    });
    untagSelected_ = addGridAction(QStringLiteral("Снять отметку с выделенных"), QKeySequence(Qt::Key_Minus), [this] {
        SetRowsTagged(this->model(), selectedRows(), false);
        refresh();
    });
    addCopyAction();
}

void ContractsGridView::setPresence(const ContractPresence* presence)
{
    // Drops every connection from the old presence to this view, so its changes no longer refresh
    // this grid.
    if (presence_)
        disconnect(presence_, nullptr, this, nullptr);
    presence_ = presence;
    if (presence_)
        connect(presence_, &ContractPresence::changed, this, &ContractsGridView::scheduleRefresh);
    // Repaints at once so the new presence's marks show, or the old ones go.
    viewport()->update();
}

CellColours ContractsGridView::cellColours(int, int row) const
{
    // The column is ignored: every cell of a row gets the same colours.
    return contractsCellColours(model(), row, selection().contains(row), presence_);
}

bool ContractsGridView::gridKeyPress(QKeyEvent* event)
{
    // Shift extends the selection from the current row instead of replacing it.
    const Select how = event->modifiers() & Qt::ShiftModifier ? Select::Extend : Select::Only;
    switch (event->key()) {
    case Qt::Key_Home:
        // Row 1 is the first data row; row 0 is the title row.
        moveCurrent(currentColumn(), 1, how);
        return true;
    case Qt::Key_End:
        // rowCount() - 1 is the last row, a blank row included.
        moveCurrent(currentColumn(), model().rowCount() - 1, how);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // The current cell stays: the arrows scroll a grid that selects whole rows.
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // Scrolls one singleStep per key press; a press at either end of the scroll range leaves
        // it where it is.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + step * horizontalScrollBar()->singleStep());
        return true;
    }
    case Qt::Key_A:
        // Plain A is left to the default handling.
        if (!(event->modifiers() & Qt::ControlModifier))
            return false;
        (event->modifiers() & Qt::ShiftModifier ? untagAll_ : tagAll_)->trigger();
        return true;
    case Qt::Key_Space:
        // Space toggles each selected row's tag directly rather than through an action.
        ToggleRows(model(), selectedRows());
        refresh();
        return true;
    case Qt::Key_Plus:
        tagSelected_->trigger();
        return true;
    case Qt::Key_Minus:
        untagSelected_->trigger();
        return true;
    default:
        // Returning false leaves the key to the base view.
        return false;
    }
}

void ContractsGridView::doubleClicked(const QPoint&)
{
    // Toggles the current row, wherever the double-click landed.
    GridDblClick(model(), currentRow());
    refresh();
}
