#pragma once

#include "grids/string_grid_view.h"

#include <QLineEdit>
#include <QPointer>


// The import log: one cell is current and selected until the user takes in several rows; the
// arrows and Home/End move between cells; F2, Enter, typing or a double-click edit a cell's text
// in place (the text is only shown, never stored elsewhere).
class LogGridView : public StringGridView {
    Q_OBJECT
public:
    explicit LogGridView(GridModel& model, QWidget* parent = nullptr);

protected:
    CellColours cellColours(int col, int row) const override;
    void decorateCell(QPainter& painter, int col, int row, const QRect& rect) override;
    bool gridKeyPress(QKeyEvent* event) override;
    void doubleClicked(const QPoint& pos) override;
    bool editing() const override { return editor_ != nullptr; }
    void finishEditing(bool keep) override;
    void refreshed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startEditing(const QString& initialText, bool selectAll);

    QPointer<QLineEdit> editor_;
    int editRow_ = -1;
    int editColumn_ = -1;
};
