/*
 * Paints a GridModel row by row into the viewport and turns mouse, key and tooltip events into
 * moves of a RowSelection. Every position question goes through a GridGeometry built fresh from
 * the scroll values and viewport size. The vertical bar counts rows and the horizontal bar counts
 * pixels. Model changes are gathered into one queued refresh(), which refits the selection, calls
 * refreshed() and resets the scroll ranges. Moves and select-all run a pending refresh first.
 * Painting grows rows to fit their wrapped text and schedules another refresh when any row grew.
 */
#include "grids/string_grid_view.h"

#include "grids/cell_text_lines.h"
#include "grids/grid_text.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kGridLine = GridGeometry::kGridLine;
// How near to a title cell's right edge the pointer takes the edge for widening the column.
constexpr int kEdgeGrip = 3;
constexpr int kNarrowestColumn = 16;

QStringList cellLines(const QFontMetrics& metrics, const QString& text, int cellWidth)
{
    // Wraps to the cell width less the inset on both sides, measured with the given metrics.
    // Drawing, tooltips and row growth all call this, so they agree on the same lines.
    return cellTextLines(text, cellWidth - 2 * kCellTextInset,
                         [&metrics](const QString& piece) { return metrics.horizontalAdvance(piece); });
}

// The height of `count` lines, from the top of the first to the bottom of the last.
int linesHeight(const QFontMetrics& metrics, qsizetype count)
{
    // Example: three lines with line spacing 16 and height 14 give 2*16 + 14 = 46. No lines give
    // 0, which growRowToFit treats as no text.
    return count == 0 ? 0 : int(count - 1) * metrics.lineSpacing() + metrics.height();
}

QColor fromRgb(quint32 rgb)
{
    // Sets the alpha byte to full, so a bare RGB value is drawn opaque instead of invisible.
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
}

}  // namespace

StringGridView::StringGridView(GridModel& model, QWidget* parent) : QAbstractScrollArea(parent), model_(model)
{
    setObjectName(model.objectName());
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(16);
    // Bursts of changed() are coalesced through scheduleRefresh, while a repaint request refreshes
    // at once.
    connect(&model_, &GridModel::changed, this, &StringGridView::scheduleRefresh);
    connect(&model_, &GridModel::repaintRequested, this, &StringGridView::refresh);
    viewport()->setMouseTracking(true);  // the title edges show where a column can be widened
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Sizes the selection and the scroll ranges before the first paint.
    refresh();
}

QAction* StringGridView::addGridAction(const QString& text, const QKeySequence& keys, std::function<void()> handler)
{
    auto* a = new QAction(text, this);
    a->setShortcut(keys);
    // The keys work only while this grid or one of its children has focus, so two grids in one
    // window don't both claim the same shortcut.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, std::move(handler));
    // Added to the widget itself because the ActionsContextMenu policy builds the context menu
    // from these actions, in the order they were added.
    QWidget::addAction(a);
    return a;
}

void StringGridView::addCopyAction()
{
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    QWidget::addAction(separator);
    addGridAction(QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { copySelectedRows(); });
}

void StringGridView::decorateCell(QPainter&, int, int, const QRect&) {}

GridGeometry StringGridView::geometry() const
{
    return GridGeometry(model_, horizontalScrollBar()->value(), firstScrolledRow(), viewport()->size());
}

int StringGridView::firstScrolledRow() const
{
    // The scroll value counts rows below the fixed title row: value 0 shows row 1 first, and value
    // 5 shows row 6.
    return 1 + verticalScrollBar()->value();
}

QRect StringGridView::cellRect(int col, int row) const
{
    return geometry().cellRect(col, row);
}

int StringGridView::rowAt(int y) const
{
    return geometry().rowAt(y);
}

int StringGridView::columnAt(int x) const
{
    return geometry().columnAt(x);
}

int StringGridView::columnEdgeAt(const QPoint& pos) const
{
    const GridGeometry g = geometry();
    // Only the title row offers column edges for resizing.
    return g.rowAt(pos.y()) == 0 ? g.columnEdgeAt(pos.x(), kEdgeGrip) : -1;
}

int StringGridView::nextVisibleColumn(int from, int step) const
{
    // Columns of width 0 are hidden and skipped. Example: from 2 with step 1 and column 3 hidden
    // gives 4. Running off either end returns `from` unchanged.
    for (int col = from + step; col >= 0 && col < model_.columnCount(); col += step) {
        if (model_.columnWidth(col) > 0)
            return col;
    }
    return from;
}

int StringGridView::pageRows() const
{
    // The page step is the number of rows that fit. Keeping it at least 1 means PageUp and
    // PageDown always move.
    return std::max(1, verticalScrollBar()->pageStep());
}

void StringGridView::updateScrollBars()
{
    const GridGeometry g = geometry();
    const int lastRow = model_.rowCount() - 1;
    // The range ends where the last row sits at the bottom of the viewport. Example: last row 100
    // with 20 rows fitting gives a maximum of 80 and a page step of 20.
    const int fitting = g.rowsFittingEndingAt(lastRow);
    verticalScrollBar()->setRange(0, std::max(0, lastRow - fitting));
    verticalScrollBar()->setPageStep(fitting);
    // Horizontal scrolling is in pixels, up to the part of the content that is wider than the
    // viewport.
    horizontalScrollBar()->setRange(0, std::max(0, g.contentWidth() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void StringGridView::refresh()
{
    // Cleared first, so a queued refresh that is already posted finds nothing pending and does
    // nothing.
    refreshPending_ = false;
    selection_.fit(model_.rowCount(), model_.columnCount());
    // Runs after the selection is refit and before the scroll ranges, so subclass hooks see the
    // current cell as it now stands.
    refreshed();
    updateScrollBars();
    viewport()->update();
}

void StringGridView::scheduleRefresh()
{
    // The program may change thousands of cells in a row: take them in once, afterwards.
    if (refreshPending_)
        return;
    refreshPending_ = true;
    // Queued, so it runs once control returns to the event loop, after the whole burst of changes.
    QMetaObject::invokeMethod(
        this, [this] {
            // A direct refresh() in between clears the flag and turns this call into a no-op.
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
    // A pending refresh runs first so the move is clamped to the model's present row count, not an
    // old one.
    if (refreshPending_)
        refresh();
    // Fitted again because the model can change without a refresh having been asked for.
    selection_.fit(model_.rowCount(), model_.columnCount());
    selection_.moveCurrent(col, row, how);
    ensureRowVisible(selection_.currentRow());
    viewport()->update();
}

QList<int> StringGridView::selectedRows() const
{
    QList<int> rows = selection_.rows();
    // Without a refresh since the model shrank, the flags can still name rows that are gone. Those
    // are dropped, and the current row is used if nothing is left.
    rows.removeIf([this](int row) { return row >= model_.rowCount(); });
    if (rows.isEmpty())
        rows.append(selection_.currentRow());
    return rows;
}

void StringGridView::selectAllRows()
{
    if (refreshPending_)
        refresh();
    selection_.fit(model_.rowCount(), model_.columnCount());
    // An empty grid has no data rows, so its blank row 1 is selected instead.
    selection_.selectAll(std::max(1, model_.dataRowCount()));
    viewport()->update();
}

void StringGridView::copySelectedRows()
{
    QList<int> rows;
    // Only data rows are copied; the blank row of an empty grid is left out.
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
    // Too tall: the lines start kCellTextInset below the cell's top. Example: an inset of 2 plus
    // 46 pixels of lines overflows a cell 40 high.
    if (kCellTextInset + linesHeight(metrics, lines.size()) > rect.height())
        return true;
    // Too wide: a line whose width plus the left inset passes the cell's width.
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return kCellTextInset + metrics.horizontalAdvance(line) > rect.width();
    });
}

QString StringGridView::toolTipFor(int col, int row) const
{
    // The program's own text is asked for only on data rows, never on the title row or the blank
    // row.
    QString own = row >= 1 && row <= model_.dataRowCount() && rowToolTip_ ? rowToolTip_(row) : QString();
    if (cellTextIsCut(col, row)) {
        if (!own.isEmpty())
            own += QStringLiteral("\n\n");
        own += model_.cell(col, row);
    }
    return own;
}

void StringGridView::ensureRowVisible(int row)
{
    // Turns the first row that must be shown to reveal `row` into a scroll value, which counts
    // from row 1.
    verticalScrollBar()->setValue(geometry().firstScrolledRowShowing(row) - 1);
}

int StringGridView::growRowToFit(const QFontMetrics& metrics, int row)
{
    // The tallest wrapped text over the columns with a width decides the row's height; hidden
    // columns are skipped.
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
    const CellColours colours = cellColours(col, row);
    // The subclass's colours override the palette. Without them, title cells take button colours
    // and other cells take base colours.
    const QColor background = colours.background ? fromRgb(*colours.background)
                                                 : palette().color(title ? QPalette::Button : QPalette::Base);
    const QColor textColour = colours.text ? fromRgb(*colours.text)
                                           : palette().color(title ? QPalette::ButtonText : QPalette::Text);
    painter.fillRect(rect, background);

    const QStringList lines = cellLines(painter.fontMetrics(), model_.cell(col, row), rect.width());
    if (!lines.isEmpty()) {
        // Lines start at the top-left corner of the text area; only the cell itself clips them,
        // so the row grown to the lines' height shows the last one whole.
        painter.save();
        painter.setClipRect(rect);
        painter.setPen(textColour);
        if (colours.italic) {
            QFont f = painter.font();
            f.setItalic(true);
            painter.setFont(f);
        }
        const QFontMetrics metrics = painter.fontMetrics();
        const int left = rect.left() + kCellTextInset;
        // The first baseline sits one ascent below the inset top, and each following line one
        // lineSpacing lower.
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
    } else {
        // Decorations apply only to data and blank rows; title cells get the bevel instead.
        decorateCell(painter, col, row, rect);
    }
}

void StringGridView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    const QFontMetrics metrics = painter.fontMetrics();
    const QColor lineColour = palette().color(QPalette::Mid);
    const GridGeometry g = geometry();

    // Rows grow as they are drawn, so their tops are counted here rather than taken beforehand.
    bool grew = false;
    int y = 0;
    auto paintRow = [&](int row) {
        const int before = model_.rowHeight(row);
        // The row is grown in the model before its cells are laid out, so it is drawn at its final
        // height in this same pass.
        const int height = growRowToFit(metrics, row);
        grew = grew || height != before;
        // The callback gets each column's x and width. Returning false stops at the first column
        // past the right edge, and columns lying wholly left of 0 are skipped.
        g.forEachColumn([&](int col, int x, int width) {
            if (x >= area.width())
                return false;
            if (x + width >= 0) {
                drawCell(painter, col, row, QRect(x, y, width, height));
                painter.setPen(lineColour);
                // Each cell draws the lines along its own right and bottom edges.
                painter.drawLine(x + width, y, x + width, y + height);
                painter.drawLine(x, y + height, x + width, y + height);
            }
            return true;
        });
        y += height + kGridLine;
    };

    // The title row is drawn first at y 0 whatever the scroll position. Data rows then follow from
    // the first scrolled row until the viewport is full or the rows run out.
    paintRow(0);
    for (int row = firstScrolledRow(); row < model_.rowCount() && y < area.height(); ++row)
        paintRow(row);

    if (grew)
        scheduleRefresh();  // taller rows change the scroll range
}

void StringGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The viewport's new size changes how many rows fit and how wide the horizontal range is.
    updateScrollBars();
}

void StringGridView::scrollContentsBy(int, int)
{
    // An edit in place is ended, keeping its text. The whole viewport is repainted instead of
    // being shifted, because rows are laid out anew from the geometry.
    finishEditing(true);
    viewport()->update();
}

void StringGridView::mousePressEvent(QMouseEvent* event)
{
    // Any press ends an edit in place, keeping its text, before the pointer can move the current
    // cell or start a resize.
    finishEditing(true);
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const int edge = columnEdgeAt(pos);
        // A press on a title edge starts a resize and selects nothing. The starting x and width
        // let mouseMoveEvent track the drag.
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
    // Presses on the title row or outside any cell leave the current cell where it is.
    if (row < 1 || col < 0)
        return;
    if (event->button() == Qt::RightButton) {
        // The menu acts on the selection; a click outside it selects the row under the pointer.
        if (!selection_.contains(row))
            setCurrentCell(col, row);
        return;
    }
    const Qt::KeyboardModifiers keys = event->modifiers();
    // Shift wins when both Shift and Ctrl are held.
    moveCurrent(col, row, keys & Qt::ShiftModifier ? Select::Extend
                          : keys & Qt::ControlModifier ? Select::Toggle
                                                        : Select::Only);
}

void StringGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (resizingColumn_ >= 0) {
        // The new width is the starting width plus the drag distance, never below
        // kNarrowestColumn. Example: 80 wide dragged 30 left gives 50, and dragged 70 left gives
        // 16. refresh() runs at once so the grid follows the pointer.
        model_.setColumnWidth(resizingColumn_, std::max(kNarrowestColumn, resizeStartWidth_ + pos.x() - resizeStartX_));
        refresh();
        return;
    }
    // With no button held, a move only switches the cursor over title edges.
    if (event->buttons() == Qt::NoButton) {
        if (columnEdgeAt(pos) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && !editing()) {
        // Dragging over rows takes them in, as Shift+click does.
        const int row = rowAt(pos.y());
        // Nothing happens while the pointer stays on the current row. Extend keeps the anchor the
        // press set, so the span follows the drag.
        if (row >= 1 && row != currentRow())
            moveCurrent(currentColumn(), row, Select::Extend);
    }
}

void StringGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        resizingColumn_ = -1;
}

void StringGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        doubleClicked(event->position().toPoint());
}

bool StringGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowAt(help->pos().y());
        const int col = columnAt(help->pos().x());
        // The title row is included, so a title whose text is cut still gets its tooltip.
        const QString text = row >= 0 && col >= 0 ? toolTipFor(col, row) : QString();
        if (text.isEmpty()) {
            // Hiding the tip clears one left over from an earlier cell.
            QToolTip::hideText();
            event->ignore();
        } else {
            // Passing the cell's rect makes Qt hide the tip once the pointer leaves that cell.
            QToolTip::showText(help->globalPos(), text, viewport(), cellRect(col, row));
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void StringGridView::keyPressEvent(QKeyEvent* event)
{
    // From the keyboard only Shift extends; there is no Ctrl toggle. Moves past either end are
    // clamped by RowSelection, so Up on row 1 stays on row 1.
    const Select how = event->modifiers() & Qt::ShiftModifier ? Select::Extend : Select::Only;
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(currentColumn(), currentRow() - 1, how);
        return;
    case Qt::Key_Down:
        moveCurrent(currentColumn(), currentRow() + 1, how);
        return;
    case Qt::Key_PageUp:
        moveCurrent(currentColumn(), currentRow() - pageRows(), how);
        return;
    case Qt::Key_PageDown:
        moveCurrent(currentColumn(), currentRow() + pageRows(), how);
        return;
    default:
        break;
    }
    // The action's key, for when no shortcut took it first.
    if (event->matches(QKeySequence::Copy)) {
        copySelectedRows();
        return;
    }
    if (gridKeyPress(event))
        return;
    // Enter and everything else go to the window (Enter presses its default button).
    event->ignore();
}
