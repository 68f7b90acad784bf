#pragma once

#include "common/busy_wait.h"

#include <QPointer>
#include <QProgressDialog>

class QWidget;

// The program's one busy window: a wait that lasts longer than kShowAfterMs shows a modal
// window with the program's title, what is awaited, a moving bar and «Отмена». Until then the
// wait shows only the wait cursor. All along the windows behind keep repainting while user
// input waits, and the call runs on a worker thread of its own; the caller's thread touches
// nothing of the call's meanwhile.
//
// «Отмена» (or Esc, or the window's close button) cancels the wait's signal; the call ends by
// itself soon after (the web exchange and the database connect do so well under a second).
class BusyWindow : public BusyWait {
public:
    static constexpr int kShowAfterMs = 300;

    // The window is shown over the active modal window, else over `owner`; with neither it
    // stands alone (start-up, before the main window shows).
    explicit BusyWindow(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    void run(const QString& what, const std::function<void(WaitSignal&)>& call) override;

    // Whether some BusyWindow is waiting now, and a way to give that wait up (closing the
    // program while it waits).
    static bool waiting();
    static void cancelCurrent();

    // The window while it shows, for tests.
    QProgressDialog* window() const { return window_; }

    // The look the busy window and the transfer's progress window share.
    static void style(QProgressDialog& window, const QString& buttonText);

private:
    QPointer<QWidget> owner_;
    QPointer<QProgressDialog> window_;
};
