#include "common/busy_wait.h"

void WaitSignal::cancel()
{
    cancelled_.store(true);
    // Under the lock: once the call has removed its wake-up, none runs any more, so the call
    // may free what the wake-up touches.
    const std::lock_guard lock(mutex_);
    if (wakeUp_)
        wakeUp_();
}

void WaitSignal::setWakeUp(std::function<void()> wakeUp)
{
    const std::lock_guard lock(mutex_);
    wakeUp_ = std::move(wakeUp);
}

void WaitSignal::setDetail(const QString& text)
{
    const std::lock_guard lock(mutex_);
    detail_ = text;
}

QString WaitSignal::detail() const
{
    const std::lock_guard lock(mutex_);
    return detail_;
}

void DirectWait::run(const QString& what, const std::function<void(WaitSignal&)>& call)
{
    (void)what;
    WaitSignal signal;
    call(signal);
}

DirectWait& DirectWait::instance()
{
    static DirectWait wait;
    return wait;
}
