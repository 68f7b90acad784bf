#pragma once

#include "grids/string_grid_view.h"

class ContractPresence;

// The contracts grid: whole rows are selected; a double-click, Space, + and − and the context
// menu tag and untag rows; rows whose contract the database already holds are drawn in grey
// italics over their usual background.
class ContractsGridView : public StringGridView {
    Q_OBJECT
public:
    explicit ContractsGridView(GridModel& model, QWidget* parent = nullptr);

    void setPresence(const ContractPresence* presence);

    // The context menu's tagging actions (also reached by their keys).
    QAction* tagAllAction() const { return tagAll_; }
    QAction* untagAllAction() const { return untagAll_; }
    QAction* tagSelectedAction() const { return tagSelected_; }
    QAction* untagSelectedAction() const { return untagSelected_; }

protected:
    CellColours cellColours(int col, int row) const override;
    bool gridKeyPress(QKeyEvent* event) override;
    void doubleClicked(const QPoint& pos) override;

private:
    QAction* tagAll_ = nullptr;
    QAction* untagAll_ = nullptr;
    QAction* tagSelected_ = nullptr;
    QAction* untagSelected_ = nullptr;
    const ContractPresence* presence_ = nullptr;
};
