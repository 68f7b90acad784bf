#pragma once

#include "import/transfer_context.h"

#include <QPointer>
#include <QProgressDialog>
#include <QString>

class QWidget;

// The transfer's progress on screen: for a run of more than a few contracts, or a contract that
// takes longer than a moment, a modal window with "Контракт k из n" and the contract number,
// whose button stops the run after the contract in hand. Each contract's database work runs on a
// worker thread while the window and the main window keep painting; a statement that still
// hangs a second after the stop is cancelled (the contract is rolled back), and if the server
// does not answer even that, the connection is dropped two seconds later. While the window
// shows, nothing else of the program can be clicked.
class ImportProgressDialog : public TransferProgress {
public:
    // Runs of at most this many contracts show no window.
    static constexpr int kShowAbove = 3;

    explicit ImportProgressDialog(QWidget* parent);
    ~ImportProgressDialog() override;

    bool beforeContract(int index, int total, const QString& docNumber) override;
    void runEnded() override;
    void runContractWork(const std::function<void()>& work,
                         const std::function<void(bool abort)>& cancelStatement) override;
    // As the stop button: shows «Остановка…» and, during a contract's work, cancels a statement
    // that still hangs a second later.
    void requestStop() override;

    static constexpr int kCancelAfterStopMs = 1000;
    static constexpr int kAbortAfterCancelMs = 2000;

    // The window while a run shows it, for tests.
    QProgressDialog* window() const { return dialog_; }

    static QString caption(int index, int total, const QString& docNumber);

private:
    void ensureWindow();
    void showStopping();

    QWidget* parent_;
    QPointer<QProgressDialog> dialog_;
    bool stopped_ = false;
    bool working_ = false;  // a contract's work runs
    int index_ = 0;
    int total_ = 0;
    QString docNumber_;
};
