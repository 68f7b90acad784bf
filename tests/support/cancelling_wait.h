#pragma once

#include "common/busy_wait.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>
#include <vector>

// A BusyWait as a user who gives up: the call runs on a thread of its own and is cancelled once
// it has taken `afterMs` (never, with a negative value). Records what each wait said, how long
// each call went on after its cancel, and the last progress detail the call reported.
class CancellingWait : public BusyWait {
public:
    using Clock = std::chrono::steady_clock;

    explicit CancellingWait(int afterMs) : afterMs_(afterMs) {}

    void run(const QString& what, const std::function<void(WaitSignal&)>& call) override
    {
        texts << what;
        WaitSignal signal;
        std::exception_ptr failure;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            try {
                call(signal);
            } catch (...) {
                failure = std::current_exception();
            }
            done.store(true);
        });
        const Clock::time_point start = Clock::now();
        while (!done.load() && (afterMs_ < 0 || Clock::now() - start < std::chrono::milliseconds(afterMs_)))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Clock::time_point cancelAt = Clock::now();
        const bool cancelling = !done.load();
        if (cancelling)
            signal.cancel();
        worker.join();
        if (cancelling)
            afterCancel.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - cancelAt));
        lastDetail = signal.detail();
        if (failure)
            std::rethrow_exception(failure);
    }

    QStringList texts;
    std::vector<std::chrono::milliseconds> afterCancel;
    QString lastDetail;

private:
    int afterMs_;
};
