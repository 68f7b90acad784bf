#pragma once

#include "grids/grid_model.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QLineEdit;
class ContractPresence;

// An owner-drawn string grid over a GridModel: a fixed title row, lines between all cells, one
// current cell, rows scrolled one at a time. The contracts grid selects whole rows and toggles
// the current row's mark on a double-click; the log selects one cell and lets the user edit a
// cell's text in place (the text is only shown).
//
// Drawing a cell may raise its row's height in the model so that its word-wrapped text fits;
// heights never go down. The program changes the model and then calls refresh(); changes made
// without it are picked up before the next paint.
class StringGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Kind { Contracts, Log };

    StringGridView(GridModel& model, Kind kind, QWidget* parent = nullptr);

    GridModel& model() const { return model_; }

    // Contracts grid: rows whose contract the database already holds are drawn in grey italics,
    // over their usual background.
    void setPresence(const ContractPresence* presence);
    Kind kind() const { return kind_; }

    int currentRow() const { return currentRow_; }
    int currentColumn() const { return currentColumn_; }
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

    // Contracts grid: the context menu's tagging actions (also reached by their keys).
    QAction* tagAllAction() const { return tagAll_; }
    QAction* untagAllAction() const { return untagAll_; }
    QAction* tagSelectedAction() const { return tagSelected_; }
    QAction* untagSelectedAction() const { return untagSelected_; }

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
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowSpan {
        int row;
        int top;
        int height;
    };

    int firstScrolledRow() const;
    // The rows drawn in the viewport from top to bottom, the title row first.
    QList<RowSpan> visibleRows() const;
    int columnLeft(int col) const;
    int visibleRowsEndingAt(int lastRow) const;
    void updateScrollBars();
    void scheduleRefresh();
    void ensureRowVisible(int row);
    int growRowToFit(const QFontMetrics& metrics, int row);
    void drawCell(QPainter& painter, int col, int row, const QRect& rect);
    bool isSelected(int col, int row) const;

    enum class Select { Only, Extend, Toggle };
    void moveCurrent(int col, int row, Select how);
    void fitSelection();
    void selectAllRows();
    void toggleSelectedRows();
    void addActions();
    // The column whose right edge (in the title row) is under x; -1 where there is none.
    int columnEdgeAt(const QPoint& pos) const;

    void startEditing(const QString& initialText, bool selectAll);
    void finishEditing(bool keep);

    GridModel& model_;
    const Kind kind_;
    int currentRow_ = 1;
    int currentColumn_ = 0;
    bool refreshPending_ = false;
    bool painting_ = false;

    // One flag per row position; kept to the model's row count, and reset to the current row
    // alone whenever that count changes.
    std::vector<char> selected_;
    int selectedCount_ = 0;
    int anchorRow_ = 1;

    int resizingColumn_ = -1;
    int resizeStartX_ = 0;
    int resizeStartWidth_ = 0;

    std::function<QString(int)> rowToolTip_;
    QAction* tagAll_ = nullptr;
    QAction* untagAll_ = nullptr;
    QAction* tagSelected_ = nullptr;
    QAction* untagSelected_ = nullptr;
    QAction* copy_ = nullptr;

    const ContractPresence* presence_ = nullptr;
    QPointer<QLineEdit> editor_;
    int editRow_ = -1;
    int editColumn_ = -1;
};
