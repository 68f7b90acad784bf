/*
 * A find bar that moves the contracts grid's current row to matching rows without hiding any.
 * Typing searches from the current row, and Enter or F3 steps forward, with Shift stepping back.
 * The search itself runs through findRow over contractsFindColumns, and the state label reports a
 * miss or a wrap past an end. The field's event filter keeps these keys from reaching the window
 * and forwards the grid's navigation keys to the grid.
 */
#include "app/contracts_find_bar.h"

#include "grids/grid_text.h"
#include "grids/string_grid_view.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

ContractsFindBar::ContractsFindBar(StringGridView& grid, QWidget* parent) : QWidget(parent), grid_(grid)
{
    setObjectName(QStringLiteral("ContractsFind"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* caption = new QLabel(QStringLiteral("Найти:"), this);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("ContractsFindField"));
    field_->setPlaceholderText(QStringLiteral("номер, поставщик или предмет"));
    field_->setClearButtonEnabled(true);
    field_->installEventFilter(this);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("ContractsFindState"));
    layout->addWidget(caption);
    layout->addWidget(field_, 1);
    layout->addWidget(state_);
    // The label is sized for its longest message, so the field does not shrink and jump when a
    // wrap note appears.
    state_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Дошли до конца, с начала")));
    // textEdited fires only on the user's edits, not on setText, so each keystroke searches again
    // from the current row.
    connect(field_, &QLineEdit::textEdited, this, [this] { find(Step::FromHere); });
    // Starts hidden; open, findNext or findPrevious shows it.
    hide();
}

QString ContractsFindBar::state() const
{
    return state_->text();
}

void ContractsFindBar::open()
{
    show();
    raise();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void ContractsFindBar::close()
{
    hide();
    state_->clear();
    grid_.setFocus(Qt::OtherFocusReason);
}

void ContractsFindBar::findNext()
{
    // With the bar closed, the step searches for the field's last text after the bar opens.
    if (isHidden())
        open();
    find(Step::Next);
}

void ContractsFindBar::findPrevious()
{
    if (isHidden())
        open();
    find(Step::Previous);
}

void ContractsFindBar::find(Step step)
{
    const QString text = field_->text();
    // An empty field clears the state and leaves the grid's selection where it is.
    if (text.isEmpty()) {
        state_->clear();
        return;
    }
    const FindStep how = step == Step::FromHere ? FindStep::FromHere
                         : step == Step::Next   ? FindStep::Next
                                                : FindStep::Previous;
    const FindResult found = findRow(grid_.model(), text, grid_.currentRow(), how, contractsFindColumns());
    // A miss leaves the current row as it was.
    if (found.row < 0) {
        state_->setText(QStringLiteral("Не найдено"));
        return;
    }
    // Keeps the user's column and moves only the row.
    grid_.setCurrentCell(grid_.currentColumn(), found.row);
    if (!found.wrapped)
        state_->clear();
    else
        state_->setText(step == Step::Previous ? QStringLiteral("Дошли до начала, с конца")
                                               : QStringLiteral("Дошли до конца, с начала"));
}

bool ContractsFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        // Taken here: Enter must not reach the window, where it would start the transfer.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            find(shift ? Step::Previous : Step::Next);
            return true;
        case Qt::Key_F3:
            find(shift ? Step::Previous : Step::Next);
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The grid's keys, so the user can look around the row found without leaving the field.
            QCoreApplication::sendEvent(&grid_, event);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
