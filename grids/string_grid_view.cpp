#include "grids/string_grid_view.h"

#include "grids/cell_colours.h"
#include "grids/cell_text_lines.h"
#include "grids/contract_presence.h"
#include "grids/grid_operations.h"
#include "grids/grid_text.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kGridLine = 1;
// How near to a title cell's right edge the pointer takes the edge for widening the column.
constexpr int kEdgeGrip = 3;
constexpr int kNarrowestColumn = 16;

QStringList cellLines(const QFontMetrics& metrics, const QString& text, int cellWidth)
{
    return cellTextLines(text, cellWidth - 2 * kCellTextInset,
                         [&metrics](const QString& piece) { return metrics.horizontalAdvance(piece); });
}

// The height of `count` lines, from the top of the first to the bottom of the last.
int linesHeight(const QFontMetrics& metrics, qsizetype count)
{
    return count == 0 ? 0 : int(count - 1) * metrics.lineSpacing() + metrics.height();
}

QColor fromRgb(quint32 rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
}

}  // namespace

StringGridView::StringGridView(GridModel& model, Kind kind, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), kind_(kind)
{
    setObjectName(model.objectName());
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(16);
    connect(&model_, &GridModel::changed, this, &StringGridView::scheduleRefresh);
    connect(&model_, &GridModel::repaintRequested, this, &StringGridView::refresh);
    viewport()->setMouseTracking(true);  // the title edges show where a column can be widened
    addActions();
    refresh();
}

void StringGridView::addActions()
{
    auto action = [this](const QString& text, const QKeySequence& keys, auto handler) {
        auto* a = new QAction(text, this);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, handler);
        QWidget::addAction(a);
        return a;
    };
    if (kind_ == Kind::Contracts) {
        tagAll_ = action(QStringLiteral("Отметить все"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] {
            TagAllRows(model_);
            refresh();
        });
        untagAll_ = action(QStringLiteral("Снять все отметки"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), [this] {
            UntagAllRows(model_);
            refresh();
        });
        tagSelected_ = action(QStringLiteral("Отметить выделенные"), QKeySequence(Qt::Key_Plus), [this] {
            SetRowsTagged(model_, selectedRows(), true);
            refresh();
        });
        untagSelected_ = action(QStringLiteral("Снять отметку с выделенных"), QKeySequence(Qt::Key_Minus), [this] {
            SetRowsTagged(model_, selectedRows(), false);
            refresh();
        });
    } else {
        action(QStringLiteral("Выделить все"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] { selectAllRows(); });
    }
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    QWidget::addAction(separator);
    copy_ = action(QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { copySelectedRows(); });
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void StringGridView::setPresence(const ContractPresence* presence)
{
    if (presence_)
        disconnect(presence_, nullptr, this, nullptr);
    presence_ = presence;
    if (presence_)
        connect(presence_, &ContractPresence::changed, this, &StringGridView::scheduleRefresh);
    viewport()->update();
}

int StringGridView::firstScrolledRow() const
{
    return 1 + verticalScrollBar()->value();
}

QList<StringGridView::RowSpan> StringGridView::visibleRows() const
{
    QList<RowSpan> rows;
    const int bottom = viewport()->height();
    rows.append({0, 0, model_.rowHeight(0)});
    int y = model_.rowHeight(0) + kGridLine;
    for (int row = firstScrolledRow(); row < model_.rowCount() && y < bottom; ++row) {
        rows.append({row, y, model_.rowHeight(row)});
        y += model_.rowHeight(row) + kGridLine;
    }
    return rows;
}

int StringGridView::columnLeft(int col) const
{
    int x = -horizontalScrollBar()->value();
    for (int c = 0; c < col; ++c) {
        if (model_.columnWidth(c) > 0)
            x += model_.columnWidth(c) + kGridLine;
    }
    return x;
}

QRect StringGridView::cellRect(int col, int row) const
{
    if (col < 0 || col >= model_.columnCount() || model_.columnWidth(col) == 0)
        return {};
    for (const RowSpan& span : visibleRows()) {
        if (span.row == row)
            return QRect(columnLeft(col), span.top, model_.columnWidth(col), span.height);
    }
    return {};
}

int StringGridView::rowAt(int y) const
{
    for (const RowSpan& span : visibleRows()) {
        if (y >= span.top && y < span.top + span.height + kGridLine)
            return span.row;
    }
    return -1;
}

int StringGridView::columnAt(int x) const
{
    int left = -horizontalScrollBar()->value();
    for (int col = 0; col < model_.columnCount(); ++col) {
        const int width = model_.columnWidth(col);
        if (width == 0)
            continue;
        if (x >= left && x < left + width + kGridLine)
            return col;
        left += width + kGridLine;
    }
    return -1;
}

int StringGridView::visibleRowsEndingAt(int lastRow) const
{
    const int available = viewport()->height() - model_.rowHeight(0) - kGridLine;
    int used = 0;
    int count = 0;
    for (int row = lastRow; row >= 1; --row) {
        const int needed = model_.rowHeight(row) + kGridLine;
        if (count > 0 && used + needed > available)
            break;
        used += needed;
        ++count;
    }
    return std::max(count, 1);
}

void StringGridView::updateScrollBars()
{
    const int lastRow = model_.rowCount() - 1;
    const int fitting = visibleRowsEndingAt(lastRow);
    verticalScrollBar()->setRange(0, std::max(0, lastRow - fitting));
    verticalScrollBar()->setPageStep(fitting);

    int totalWidth = 0;
    for (int col = 0; col < model_.columnCount(); ++col) {
        if (model_.columnWidth(col) > 0)
            totalWidth += model_.columnWidth(col) + kGridLine;
    }
    horizontalScrollBar()->setRange(0, std::max(0, totalWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void StringGridView::refresh()
{
    refreshPending_ = false;
    currentRow_ = std::clamp(currentRow_, 1, model_.rowCount() - 1);
    currentColumn_ = std::clamp(currentColumn_, 0, std::max(0, model_.columnCount() - 1));
    if (editor_ && (editRow_ >= model_.rowCount() || editColumn_ >= model_.columnCount()))
        finishEditing(false);
    fitSelection();
    updateScrollBars();
    viewport()->update();
}

void StringGridView::scheduleRefresh()
{
    // The program may change thousands of cells in a row: take them in once, afterwards.
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] {
            if (refreshPending_)
                refresh();
        },
        Qt::QueuedConnection);
}

void StringGridView::setCurrentCell(int col, int row)
{
    moveCurrent(col, row, Select::Only);
}

void StringGridView::moveCurrent(int col, int row, Select how)
{
    if (refreshPending_)
        refresh();
    fitSelection();
    currentRow_ = std::clamp(row, 1, model_.rowCount() - 1);
    currentColumn_ = std::clamp(col, 0, std::max(0, model_.columnCount() - 1));
    if (how == Select::Toggle) {
        char& flag = selected_[std::size_t(currentRow_)];
        // The last selected row stays selected: there is always something to act on.
        if (!flag || selectedCount_ > 1) {
            flag = !flag;
            selectedCount_ += flag ? 1 : -1;
        }
        anchorRow_ = currentRow_;
    } else {
        std::fill(selected_.begin(), selected_.end(), 0);
        if (how == Select::Only)
            anchorRow_ = currentRow_;
        anchorRow_ = std::clamp(anchorRow_, 1, model_.rowCount() - 1);
        const int first = std::min(anchorRow_, currentRow_);
        const int last = std::max(anchorRow_, currentRow_);
        std::fill(selected_.begin() + first, selected_.begin() + last + 1, 1);
        selectedCount_ = last - first + 1;
    }
    ensureRowVisible(currentRow_);
    viewport()->update();
}

void StringGridView::fitSelection()
{
    if (selected_.size() == std::size_t(model_.rowCount()))
        return;
    currentRow_ = std::clamp(currentRow_, 1, model_.rowCount() - 1);
    selected_.assign(std::size_t(model_.rowCount()), 0);
    selected_[std::size_t(currentRow_)] = 1;
    selectedCount_ = 1;
    anchorRow_ = currentRow_;
}

QList<int> StringGridView::selectedRows() const
{
    QList<int> rows;
    for (int row = 1; row < int(selected_.size()) && row < model_.rowCount(); ++row)
        if (selected_[std::size_t(row)])
            rows.append(row);
    if (rows.isEmpty())
        rows.append(currentRow_);
    return rows;
}

void StringGridView::selectAllRows()
{
    if (refreshPending_)
        refresh();
    fitSelection();
    const int last = std::max(1, model_.dataRowCount());
    std::fill(selected_.begin(), selected_.end(), 0);
    std::fill(selected_.begin() + 1, selected_.begin() + last + 1, 1);
    selectedCount_ = last;
    anchorRow_ = 1;
    currentRow_ = std::clamp(currentRow_, 1, last);
    viewport()->update();
}

void StringGridView::toggleSelectedRows()
{
    ToggleRows(model_, selectedRows());
    refresh();
}

void StringGridView::copySelectedRows()
{
    QList<int> rows;
    for (int row : selectedRows())
        if (row <= model_.dataRowCount())
            rows.append(row);
    QGuiApplication::clipboard()->setText(rowsAsTabSeparated(model_, rows));
}

bool StringGridView::cellTextIsCut(int col, int row) const
{
    const QRect rect = cellRect(col, row);
    if (rect.isEmpty())
        return false;
    // As drawCell lays the lines out: from the text area's top-left corner, clipped by the cell.
    const QFontMetrics metrics = viewport()->fontMetrics();
    const QStringList lines = cellLines(metrics, model_.cell(col, row), rect.width());
    if (lines.isEmpty())
        return false;
    if (kCellTextInset + linesHeight(metrics, lines.size()) > rect.height())
        return true;
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return kCellTextInset + metrics.horizontalAdvance(line) > rect.width();
    });
}

QString StringGridView::toolTipFor(int col, int row) const
{
    QString own = row >= 1 && row <= model_.dataRowCount() && rowToolTip_ ? rowToolTip_(row) : QString();
    if (cellTextIsCut(col, row)) {
        if (!own.isEmpty())
            own += QStringLiteral("\n\n");
        own += model_.cell(col, row);
    }
    return own;
}

int StringGridView::columnEdgeAt(const QPoint& pos) const
{
    if (rowAt(pos.y()) != 0)
        return -1;
    int found = -1;
    for (int col = 0; col < model_.columnCount(); ++col) {
        const int width = model_.columnWidth(col);
        if (width == 0)
            continue;
        const int edge = columnLeft(col) + width;
        if (std::abs(pos.x() - edge) <= kEdgeGrip)
            found = col;
    }
    return found;
}

void StringGridView::ensureRowVisible(int row)
{
    const int top = firstScrolledRow();
    if (row < top) {
        verticalScrollBar()->setValue(row - 1);
        return;
    }
    int y = model_.rowHeight(0) + kGridLine;
    for (int r = top; r < row; ++r)
        y += model_.rowHeight(r) + kGridLine;
    if (y + model_.rowHeight(row) > viewport()->height())
        verticalScrollBar()->setValue(row - visibleRowsEndingAt(row));
}

bool StringGridView::isSelected(int col, int row) const
{
    if (row < 1 || row >= int(selected_.size()) || !selected_[std::size_t(row)])
        return false;
    // The log shows one selected cell, or whole rows once the user took in several.
    return kind_ == Kind::Contracts || selectedCount_ > 1 || (row == currentRow_ && col == currentColumn_);
}

int StringGridView::growRowToFit(const QFontMetrics& metrics, int row)
{
    int textHeight = 0;
    for (int col = 0; col < model_.columnCount(); ++col) {
        const int width = model_.columnWidth(col);
        if (width > 0)
            textHeight = std::max(textHeight, linesHeight(metrics, cellLines(metrics, model_.cell(col, row), width).size()));
    }
    if (textHeight > 0)
        model_.growRowHeight(row, rowHeightForText(textHeight));
    return model_.rowHeight(row);
}

void StringGridView::drawCell(QPainter& painter, int col, int row, const QRect& rect)
{
    const bool title = row == 0;
    const CellColours colours = kind_ == Kind::Contracts ? contractsCellColours(model_, row, isSelected(col, row))
                                                         : logCellColours(model_, row, isSelected(col, row));
    const QColor background = colours.background ? fromRgb(*colours.background)
                                                 : palette().color(title ? QPalette::Button : QPalette::Base);
    QColor textColour = colours.text ? fromRgb(*colours.text)
                                     : palette().color(title ? QPalette::ButtonText : QPalette::Text);
    bool italic = false;
    if (presence_ && row >= 1 && row <= model_.dataRowCount()) {
        const QString id = contractIdOfRow(model_, row);
        if (presence_->found(id)) {
            textColour = fromRgb(kRgbInZorvText);
            italic = true;
        } else if (presence_->inDoubt(id)) {
            textColour = fromRgb(kRgbInDoubtText);
            italic = true;
        }
    }
    painter.fillRect(rect, background);

    const QStringList lines = cellLines(painter.fontMetrics(), model_.cell(col, row), rect.width());
    if (!lines.isEmpty()) {
        // Lines start at the top-left corner of the text area; only the cell itself clips them,
        // so the row grown to the lines' height shows the last one whole.
        painter.save();
        painter.setClipRect(rect);
        painter.setPen(textColour);
        if (italic) {
            QFont f = painter.font();
            f.setItalic(true);
            painter.setFont(f);
        }
        const QFontMetrics metrics = painter.fontMetrics();
        const int left = rect.left() + kCellTextInset;
        int baseline = rect.top() + kCellTextInset + metrics.ascent();
        for (const QString& line : lines) {
            painter.drawText(QPoint(left, baseline), line);
            baseline += metrics.lineSpacing();
        }
        painter.restore();
    }

    if (title) {
        // The raised edge of a classic title cell.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
    } else if (kind_ == Kind::Log && hasFocus() && row == currentRow_ && col == currentColumn_) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void StringGridView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    const QFontMetrics metrics = painter.fontMetrics();
    const QColor lineColour = palette().color(QPalette::Mid);

    bool grew = false;
    int y = 0;
    auto paintRow = [&](int row) {
        const int before = model_.rowHeight(row);
        const int height = growRowToFit(metrics, row);
        grew = grew || height != before;
        int x = -horizontalScrollBar()->value();
        for (int col = 0; col < model_.columnCount(); ++col) {
            const int width = model_.columnWidth(col);
            if (width == 0)
                continue;
            if (x + width >= 0 && x < area.width()) {
                drawCell(painter, col, row, QRect(x, y, width, height));
                painter.setPen(lineColour);
                painter.drawLine(x + width, y, x + width, y + height);
                painter.drawLine(x, y + height, x + width, y + height);
            }
            x += width + kGridLine;
        }
        y += height + kGridLine;
    };

    painting_ = true;
    paintRow(0);
    for (int row = firstScrolledRow(); row < model_.rowCount() && y < area.height(); ++row)
        paintRow(row);
    painting_ = false;

    if (grew)
        scheduleRefresh();  // taller rows change the scroll range
}

void StringGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void StringGridView::scrollContentsBy(int, int)
{
    finishEditing(true);
    viewport()->update();
}

void StringGridView::mousePressEvent(QMouseEvent* event)
{
    finishEditing(true);
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const int edge = columnEdgeAt(pos);
        if (edge >= 0) {
            resizingColumn_ = edge;
            resizeStartX_ = pos.x();
            resizeStartWidth_ = model_.columnWidth(edge);
            return;
        }
    } else if (event->button() != Qt::RightButton) {
        return;
    }
    const int row = rowAt(pos.y());
    const int col = columnAt(pos.x());
    if (row < 1 || col < 0)
        return;
    if (event->button() == Qt::RightButton) {
        // The menu acts on the selection; a click outside it selects the row under the pointer.
        if (row >= int(selected_.size()) || !selected_[std::size_t(row)])
            setCurrentCell(col, row);
        return;
    }
    const Qt::KeyboardModifiers keys = event->modifiers();
    moveCurrent(col, row, keys & Qt::ShiftModifier ? Select::Extend
                          : keys & Qt::ControlModifier ? Select::Toggle
                                                        : Select::Only);
}

void StringGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (resizingColumn_ >= 0) {
        model_.setColumnWidth(resizingColumn_, std::max(kNarrowestColumn, resizeStartWidth_ + pos.x() - resizeStartX_));
        refresh();
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        if (columnEdgeAt(pos) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && !editor_) {
        // Dragging over rows takes them in, as Shift+click does.
        const int row = rowAt(pos.y());
        if (row >= 1 && row != currentRow_)
            moveCurrent(currentColumn_, row, Select::Extend);
    }
}

void StringGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        resizingColumn_ = -1;
}

bool StringGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowAt(help->pos().y());
        const int col = columnAt(help->pos().x());
        const QString text = row >= 0 && col >= 0 ? toolTipFor(col, row) : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport(), cellRect(col, row));
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void StringGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (kind_ == Kind::Contracts) {
        // Toggles the current row, wherever the double-click landed.
        GridDblClick(model_, currentRow_);
        refresh();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos.y());
    const int col = columnAt(pos.x());
    if (row >= 1 && col >= 0) {
        setCurrentCell(col, row);
        startEditing(model_.cell(col, row), true);
    }
}

void StringGridView::keyPressEvent(QKeyEvent* event)
{
    const int pageRows = std::max(1, verticalScrollBar()->pageStep());
    const int lastRow = model_.rowCount() - 1;
    const bool control = event->modifiers() & Qt::ControlModifier;
    auto nextVisibleColumn = [this](int from, int step) {
        for (int col = from + step; col >= 0 && col < model_.columnCount(); col += step) {
            if (model_.columnWidth(col) > 0)
                return col;
        }
        return from;
    };

    const Select how = event->modifiers() & Qt::ShiftModifier ? Select::Extend : Select::Only;
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(currentColumn_, currentRow_ - 1, how);
        return;
    case Qt::Key_Down:
        moveCurrent(currentColumn_, currentRow_ + 1, how);
        return;
    case Qt::Key_PageUp:
        moveCurrent(currentColumn_, currentRow_ - pageRows, how);
        return;
    case Qt::Key_PageDown:
        moveCurrent(currentColumn_, currentRow_ + pageRows, how);
        return;
    case Qt::Key_Home:
        if (control || kind_ == Kind::Contracts)
            moveCurrent(currentColumn_, 1, how);
        else
            setCurrentCell(nextVisibleColumn(-1, 1), currentRow_);
        return;
    case Qt::Key_End:
        if (control || kind_ == Kind::Contracts)
            moveCurrent(currentColumn_, lastRow, how);
        else
            setCurrentCell(nextVisibleColumn(model_.columnCount(), -1), currentRow_);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        if (kind_ == Kind::Contracts)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + step * horizontalScrollBar()->singleStep());
        else
            setCurrentCell(nextVisibleColumn(currentColumn_, step), currentRow_);
        return;
    }
    default:
        break;
    }

    // The actions' keys, for when no shortcut took them first.
    if (event->matches(QKeySequence::Copy)) {
        copySelectedRows();
        return;
    }
    if (control && event->key() == Qt::Key_A) {
        if (kind_ == Kind::Log)
            selectAllRows();
        else if (event->modifiers() & Qt::ShiftModifier)
            untagAll_->trigger();
        else
            tagAll_->trigger();
        return;
    }
    if (kind_ == Kind::Contracts) {
        switch (event->key()) {
        case Qt::Key_Space:
            toggleSelectedRows();
            return;
        case Qt::Key_Plus:
            tagSelected_->trigger();
            return;
        case Qt::Key_Minus:
            untagSelected_->trigger();
            return;
        default:
            break;
        }
    }

    if (kind_ == Kind::Log) {
        if (event->key() == Qt::Key_F2 || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            startEditing(model_.cell(currentColumn_, currentRow_), false);
            return;
        }
        const QString typed = event->text();
        if (!control && !typed.isEmpty() && typed.at(0).isPrint()) {
            startEditing(typed, false);
            return;
        }
    }
    // Enter and everything else go to the window (Enter presses its default button).
    event->ignore();
}

void StringGridView::startEditing(const QString& initialText, bool selectAll)
{
    if (kind_ != Kind::Log)
        return;
    finishEditing(true);
    ensureRowVisible(currentRow_);
    const QRect rect = cellRect(currentColumn_, currentRow_);
    if (rect.isEmpty())
        return;
    editRow_ = currentRow_;
    editColumn_ = currentColumn_;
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

void StringGridView::finishEditing(bool keep)
{
    if (!editor_)
        return;
    QLineEdit* editor = editor_;
    editor_ = nullptr;  // before hiding: losing focus comes back through eventFilter
    editor->removeEventFilter(this);
    if (keep && editRow_ < model_.rowCount() && editColumn_ < model_.columnCount())
        model_.setCell(editColumn_, editRow_, editor->text());
    editor->hide();
    editor->deleteLater();
    viewport()->update();
}

bool StringGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (editor_ && watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            // Taken here: the line edit would pass Enter on to the grid, which would edit again.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                finishEditing(key != Qt::Key_Escape);
                setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut)
            finishEditing(true);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
