#pragma once

#include "common/app_error.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

// The message a wait that the user gave up ends with, in place of the transport's own text.
inline QString cancelledByUserText() { return QStringLiteral("Операция отменена пользователем"); }

// Thrown by a blocking call that noticed the user's cancel.
class OperationCancelled : public AppError {
public:
    OperationCancelled() : AppError(cancelledByUserText()) {}
};

// What a blocking call and the window waiting for it share: the user's cancel, and one line of
// progress the call may report ("Получено 12,4 МБ…"). Every member may be called from either
// thread.
class WaitSignal {
public:
    bool cancelled() const { return cancelled_.load(); }
    // Marks the wait cancelled and runs the call's wake-up, so a call asleep in a poll notices
    // at once.
    void cancel();
    // Set by the call for the time it may sleep; an empty function removes it.
    void setWakeUp(std::function<void()> wakeUp);

    void setDetail(const QString& text);
    QString detail() const;

private:
    std::atomic<bool> cancelled_{false};
    mutable std::mutex mutex_;
    std::function<void()> wakeUp_;
    QString detail_;
};

// Runs the one blocking call of a wait (a web exchange, a database connect) while the user sees
// what is awaited and may give it up. The call runs to its end, on whatever thread the waiter
// chooses, while the caller's thread does nothing else with the core objects; what the call
// throws is thrown again to the caller. A call that honours the signal ends soon after a cancel
// by throwing OperationCancelled.
class BusyWait {
public:
    virtual ~BusyWait() = default;
    virtual void run(const QString& what, const std::function<void(WaitSignal&)>& call) = 0;
};

// Runs the call on the caller's thread with no window and no cancel: the logic without a
// window, and its tests.
class DirectWait : public BusyWait {
public:
    void run(const QString& what, const std::function<void(WaitSignal&)>& call) override;
    static DirectWait& instance();
};
