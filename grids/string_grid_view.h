#pragma once

#include "grids/cell_colours.h"
#include "grids/grid_geometry.h"
#include "grids/grid_model.h"
#include "grids/row_selection.h"

#include <QAbstractScrollArea>

#include <functional>

class QAction;

// An owner-drawn string grid over a GridModel: a fixed title row, lines between all cells, one
// current cell, rows scrolled one at a time, columns widened by dragging a title's right edge.
// What sets the two grids apart (colours, extra keys, the double-click, in-place editing) is
// left to ContractsGridView and LogGridView.
//
// Drawing a cell may raise its row's height in the model so that its word-wrapped text fits;
// heights never go down. The program changes the model and then calls refresh(); changes made
// without it are picked up before the next paint.
class StringGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    GridModel& model() const { return model_; }

    int currentRow() const { return selection_.currentRow(); }
    int currentColumn() const { return selection_.currentColumn(); }
    // Moves the current cell (a data or blank row, never the title row) and scrolls to it; the
    // selection becomes that row alone.
    void setCurrentCell(int col, int row);

    // The selected rows, top to bottom: the current row, or the rows the user took in with Shift
    // or Ctrl (click or arrows). Only rows that exist are listed (the blank row of an empty grid
    // included when it is current).
    QList<int> selectedRows() const;
    // Ctrl+C: the selected rows as tab-separated text with the title line, to the clipboard.
    void copySelectedRows();

    // A text of the program's own for a row's tooltip (empty: none); a cell whose text is cut
    // adds its whole text below it.
    void setRowToolTip(std::function<QString(int row)> rowToolTip) { rowToolTip_ = std::move(rowToolTip); }
    // What the tooltip over a cell says; empty when there is nothing to add to the cell.
    QString toolTipFor(int col, int row) const;
    // True when the cell's text does not fit its cell as drawn now.
    bool cellTextIsCut(int col, int row) const;

    // Where a cell is drawn, in viewport coordinates; empty when it is scrolled out of view or
    // its column has no width.
    QRect cellRect(int col, int row) const;
    // The cell under a viewport point; -1 where there is none.
    int rowAt(int y) const;
    int columnAt(int x) const;

public slots:
    // Takes in the model's current rows: scroll range, current cell, repaint.
    void refresh();

protected:
    StringGridView(GridModel& model, QWidget* parent);

    // The grid's own look of a cell.
    virtual CellColours cellColours(int col, int row) const = 0;
    // Drawn over a cell after its text; nothing by default.
    virtual void decorateCell(QPainter& painter, int col, int row, const QRect& rect);
    // The keys that differ between the grids (after the arrows up and down, the page keys and
    // Ctrl+C); true when the key was taken.
    virtual bool gridKeyPress(QKeyEvent* event) = 0;
    virtual void doubleClicked(const QPoint& pos) = 0;
    // An edit in place in progress, ended before the grid scrolls or is clicked; none by default.
    virtual bool editing() const { return false; }
    virtual void finishEditing(bool keep) { (void)keep; }
    // The model's rows were taken in again (an edited cell may be gone); nothing by default.
    virtual void refreshed() {}

    // Adds an action of the context menu, also reached by its keys.
    QAction* addGridAction(const QString& text, const QKeySequence& keys, std::function<void()> handler);
    // The separator and «Копировать»: the last entries of both menus.
    void addCopyAction();

    using Select = RowSelection::Select;
    void moveCurrent(int col, int row, Select how);
    void selectAllRows();
    void ensureRowVisible(int row);
    const RowSelection& selection() const { return selection_; }
    // The next column with a width from `from` in steps of `step`; `from` when there is none.
    int nextVisibleColumn(int from, int step) const;
    int pageRows() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scheduleRefresh();

private:
    GridGeometry geometry() const;
    int firstScrolledRow() const;
    void updateScrollBars();
    int growRowToFit(const QFontMetrics& metrics, int row);
    void drawCell(QPainter& painter, int col, int row, const QRect& rect);
    // The column whose right edge (in the title row) is under the point; -1 where there is none.
    int columnEdgeAt(const QPoint& pos) const;

    GridModel& model_;
    RowSelection selection_;
    bool refreshPending_ = false;

    int resizingColumn_ = -1;
    int resizeStartX_ = 0;
    int resizeStartWidth_ = 0;

    std::function<QString(int)> rowToolTip_;
};
