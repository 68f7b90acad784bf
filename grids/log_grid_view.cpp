/*
 * Adds in-place cell editing and cell-based selection colours to the string grid view for the
 * import log. A printable key, F2/Enter or a double-click calls startEditing, which opens one
 * QLineEdit over the current cell. finishEditing writes its text to the model or drops it. It is
 * reached from Enter/Escape and focus loss through eventFilter, from a new edit, and from
 * refreshed when the model no longer holds the cell. editRow_ and editColumn_ record the cell the
 * editor belongs to, and the write goes there.
 */
#include "grids/log_grid_view.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

LogGridView::LogGridView(GridModel& model, QWidget* parent) : StringGridView(model, parent)
{
    addGridAction(QStringLiteral("Выделить все"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] { selectAllRows(); });
    addCopyAction();
}

CellColours LogGridView::cellColours(int col, int row) const
{
    // One selected cell, or whole rows once the user took in several.
    const RowSelection& s = selection();
    // Example: with one row selected, only its current cell is coloured; with two rows, every cell
    // of both is.
    const bool selected =
        s.contains(row) && (s.count() > 1 || (row == s.currentRow() && col == s.currentColumn()));
    return logCellColours(model(), row, selected);
}

void LogGridView::decorateCell(QPainter& painter, int col, int row, const QRect& rect)
{
    if (hasFocus() && row == currentRow() && col == currentColumn()) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        // Shrunk by one pixel so the right and bottom edges of a one-pixel pen stay inside the
        // cell.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

bool LogGridView::gridKeyPress(QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    const Select how = event->modifiers() & Qt::ShiftModifier ? Select::Extend : Select::Only;
    switch (event->key()) {
    case Qt::Key_Home:
        if (control)
            moveCurrent(currentColumn(), 1, how);
        else
            setCurrentCell(nextVisibleColumn(-1, 1), currentRow());
        return true;
    case Qt::Key_End:
        // The last row is taken from rowCount, which in an empty grid is the blank row.
        if (control)
            moveCurrent(currentColumn(), model().rowCount() - 1, how);
        else
            setCurrentCell(nextVisibleColumn(model().columnCount(), -1), currentRow());
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        setCurrentCell(nextVisibleColumn(currentColumn(), event->key() == Qt::Key_Left ? -1 : 1), currentRow());
        return true;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // F2 and Enter start with the cell's text, unselected; a double-click selects it all.
        startEditing(model().cell(currentColumn(), currentRow()), false);
        return true;
    default:
        break;
    }
    if (control && event->key() == Qt::Key_A) {
        selectAllRows();
        return true;
    }
    const QString typed = event->text();
    if (!control && !typed.isEmpty() && typed.at(0).isPrint()) {
        startEditing(typed, false);
        return true;
    }
    return false;
}

void LogGridView::doubleClicked(const QPoint& pos)
{
    const int row = rowAt(pos.y());
    const int col = columnAt(pos.x());
    // The title row and clicks outside every column are not edited.
    if (row >= 1 && col >= 0) {
        setCurrentCell(col, row);
        startEditing(model().cell(col, row), true);
    }
}

void LogGridView::startEditing(const QString& initialText, bool selectAll)
{
    // Any open editor is committed first, so only one exists at a time.
    finishEditing(true);
    ensureRowVisible(currentRow());
    const QRect rect = cellRect(currentColumn(), currentRow());
    if (rect.isEmpty())
        return;
    editRow_ = currentRow();
    editColumn_ = currentColumn();
    auto* editor = new QLineEdit(viewport());
    editor->setFrame(false);
    editor->setText(initialText);
    if (selectAll)
        editor->selectAll();
    editor->setGeometry(rect);
    editor->installEventFilter(this);
    editor_ = editor;
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
}

void LogGridView::finishEditing(bool keep)
{
    if (!editor_)
        return;
    QLineEdit* editor = editor_;
    editor_ = nullptr;  // before hiding: losing focus comes back through eventFilter
    editor->removeEventFilter(this);
    // The model may have shrunk since editing began, and setCell would then throw, so the text is
    // dropped.
    if (keep && editRow_ < model().rowCount() && editColumn_ < model().columnCount())
        model().setCell(editColumn_, editRow_, editor->text());
    editor->hide();
    // deleteLater, since this can run from inside the editor's own key or focus event.
    editor->deleteLater();
    viewport()->update();
}

void LogGridView::refreshed()
{
    if (editor_ && (editRow_ >= model().rowCount() || editColumn_ >= model().columnCount()))
        finishEditing(false);
}

bool LogGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (editor_ && watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            // Taken here: the line edit would pass Enter on to the grid, which would edit again.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Escape discards the text and Return/Enter commit it. Focus then returns to the
                // grid.
                finishEditing(key != Qt::Key_Escape);
                setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut)
            finishEditing(true);
    }
    return StringGridView::eventFilter(watched, event);
}
