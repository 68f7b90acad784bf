#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class StringGridView;

// The find field over the contracts grid (Ctrl+F): typing moves the grid's selection to the
// first row from the current one whose number, supplier or subject holds the text; Enter or F3
// goes to the next, Shift+F3 to the previous, Escape closes the field. It hides no rows.
class ContractsFindBar : public QWidget {
    Q_OBJECT
public:
    ContractsFindBar(StringGridView& grid, QWidget* parent = nullptr);

    // Shows the field with its text selected and puts the cursor in it.
    void open();
    // Hides the field and gives the focus back to the grid.
    void close();
    // F3 / Shift+F3: the next or previous row (opening the field when it is closed).
    void findNext();
    void findPrevious();

    QLineEdit* field() const { return field_; }
    // What the last search said: empty, «Не найдено», or that it went on from the other end.
    QString state() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Step { FromHere, Next, Previous };
    void find(Step step);

    StringGridView& grid_;
    QLineEdit* field_ = nullptr;
    QLabel* state_ = nullptr;
};
