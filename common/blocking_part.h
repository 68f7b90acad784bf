#pragma once

#include "common/abandonable_call.h"

#include <functional>

class QEventLoop;

// The blocking part of a window that waits (the busy window, the transfer's progress window):
// the call runs on a thread of its own while the caller's thread turns `loop`, so that windows
// keep painting; the caller's thread touches nothing of the call's meanwhile. `loop` is quit when
// the call ends (the caller's own timers may quit it sooner, to turn it again with other flags):
//
//     QEventLoop loop;
//     BlockingPart part(loop, work);
//     while (!part.ended())
//         loop.exec(flags);
//     part.finish();
//
// The part is never given up: it ends when the call does, and the caller waits for that.
class BlockingPart {
public:
    // Starts `call`; `loop` must outlive the part.
    BlockingPart(QEventLoop& loop, std::function<void()> call);
    // Waits for the call's end when the caller leaves early (by an exception of its own).
    ~BlockingPart();
    BlockingPart(const BlockingPart&) = delete;
    BlockingPart& operator=(const BlockingPart&) = delete;

    bool ended() const { return call_.ended(); }
    // Waits for the end (the loop has seen it already, or a cancel made sure of it) and throws
    // again what the call threw.
    void finish();

private:
    AbandonableCall<void> call_;
};
