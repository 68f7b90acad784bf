#pragma once

#include "import/transfer_context.h"

#include <QPointer>
#include <QProgressDialog>
#include <QString>

class QWidget;

// The transfer's progress on screen: for a run of more than a few contracts, a modal window with
// "Контракт k из n" and the contract number, kept painted between contracts, whose button stops
// the run after the contract in hand. While it shows, nothing else of the program can be clicked.
class ImportProgressDialog : public TransferProgress {
public:
    // Runs of at most this many contracts show no window.
    static constexpr int kShowAbove = 3;

    explicit ImportProgressDialog(QWidget* parent);
    ~ImportProgressDialog() override;

    bool beforeContract(int index, int total, const QString& docNumber) override;
    void runEnded() override;

    // The window while a run shows it, for tests.
    QProgressDialog* window() const { return dialog_; }

    static QString caption(int index, int total, const QString& docNumber);

private:
    QWidget* parent_;
    QPointer<QProgressDialog> dialog_;
};
