#pragma once

#include "grids/grid_model.h"

#include <QAbstractScrollArea>
#include <QPointer>

class QLineEdit;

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
    Kind kind() const { return kind_; }

    int currentRow() const { return currentRow_; }
    int currentColumn() const { return currentColumn_; }
    // Moves the current cell (a data or blank row, never the title row) and scrolls to it.
    void setCurrentCell(int col, int row);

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
    void keyPressEvent(QKeyEvent* event) override;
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

    void startEditing(const QString& initialText, bool selectAll);
    void finishEditing(bool keep);

    GridModel& model_;
    const Kind kind_;
    int currentRow_ = 1;
    int currentColumn_ = 0;
    bool refreshPending_ = false;
    bool painting_ = false;

    QPointer<QLineEdit> editor_;
    int editRow_ = -1;
    int editColumn_ = -1;
};
