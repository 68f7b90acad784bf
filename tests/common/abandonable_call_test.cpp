// A call on a thread of its own: waited for under a cancellable wait, given up, cleaned up after;
// and the blocking part of a waiting window built on it.
#include "common/abandonable_call.h"
#include "common/app_error.h"
#include "common/blocking_part.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What a call brought back, and where its clean-up saw it.
struct Cleaned {
    std::atomic<int> value{0};
    std::atomic<bool> onOwnThread{false};
};

// Polls until `done`, for at most five seconds.
template <typename Done>
bool eventually(Done done)
{
    for (const Clock::time_point end = Clock::now() + 5s; Clock::now() < end; std::this_thread::sleep_for(5ms))
        if (done())
            return true;
    return done();
}

// A call that is given up runs on to its end and hands what it brought back to its clean-up, on
// its own thread, whether the owner gave it up or just let the object go; until then it counts
// among the given-up calls that would keep the program's end waiting.
TEST(AbandonableCall, AGivenUpCallCleansUpAfterItselfAndCountsUntilThen)
{
    for (const bool explicitly : {true, false}) {
        SCOPED_TRACE(explicitly ? "given up" : "let go");
        const int before = givenUpCallsRunning();
        std::promise<void> gate;
        auto cleaned = std::make_shared<Cleaned>();
        const std::thread::id owner = std::this_thread::get_id();
        {
            AbandonableCall<int> call([opened = gate.get_future().share()] {
                opened.wait();
                return 7;
            }, [cleaned, owner](int& value) {
                cleaned->value = value;
                cleaned->onOwnThread = std::this_thread::get_id() != owner;
            });
            WaitSignal signal;
            EXPECT_FALSE(call.wait(signal, Clock::now() + 50ms)) << "the deadline ends the wait";
            if (explicitly) {
                EXPECT_TRUE(call.giveUp());
            }
        }
        EXPECT_EQ(givenUpCallsRunning(), before + 1);
        gate.set_value();
        EXPECT_TRUE(eventually([&] { return givenUpCallsRunning() == before; }));
        EXPECT_EQ(cleaned->value, 7);
        EXPECT_TRUE(cleaned->onOwnThread);
    }
}

// The user's cancel wakes the wait at once; waitOrGiveUp gives the call up in the same breath.
TEST(AbandonableCall, TheCancelEndsTheWaitAtOnce)
{
    const int before = givenUpCallsRunning();
    std::promise<void> gate;
    std::atomic<int> cleanedUp{0};
    AbandonableCall<int> call([opened = gate.get_future().share()] {
        opened.wait();
        return 1;
    }, [&](int&) { ++cleanedUp; });
    WaitSignal signal;
    std::thread user([&] {
        std::this_thread::sleep_for(100ms);
        signal.cancel();
    });
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(call.waitOrGiveUp(signal));
    EXPECT_LT(Clock::now() - start, 2s);
    user.join();
    EXPECT_EQ(givenUpCallsRunning(), before + 1);
    EXPECT_TRUE(call.giveUp()) << "already given up";

    gate.set_value();
    call.wait();
    EXPECT_EQ(cleanedUp, 1);
    EXPECT_EQ(givenUpCallsRunning(), before);
}

// An ended call is not given up: its result, or what it threw, goes to the owner. A result no
// one took is cleaned up when the object goes; one taken is not.
TEST(AbandonableCall, AnEndedCallHandsBackItsResultOrItsFailure)
{
    std::atomic<int> cleanedUp{0};
    const auto countCleanUp = [&](int&) { ++cleanedUp; };
    WaitSignal signal;
    {
        AbandonableCall<int> call([] { return 42; }, countCleanUp);
        ASSERT_TRUE(call.wait(signal));
        EXPECT_TRUE(call.ended());
        EXPECT_FALSE(call.giveUp()) << "too late to give up";
        EXPECT_EQ(call.take(), 42);
    }
    EXPECT_EQ(cleanedUp, 0);
    {
        AbandonableCall<int> call([]() -> int { throw AppError(QStringLiteral("Отказ")); }, countCleanUp);
        call.wait();
        EXPECT_THROW(call.take(), AppError);
    }
    EXPECT_EQ(cleanedUp, 0);
    {
        AbandonableCall<int> call([] { return 1; }, countCleanUp);
        call.wait();
    }
    EXPECT_EQ(cleanedUp, 1);
}

// The caller's loop turns while the call runs (its timers fire) and is quit by the call's end;
// what the call throws comes back from finish.
TEST(BlockingPart, TheLoopTurnsUntilTheCallEndsAndItsFailureComesBack)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QEventLoop loop;
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] { ++ticks; });
    tick.start(10);
    std::atomic<bool> ran{false};
    {
        BlockingPart part(loop, [&] {
            std::this_thread::sleep_for(200ms);
            ran = true;
        });
        while (!part.ended())
            loop.exec();
        part.finish();
    }
    EXPECT_TRUE(ran);
    EXPECT_GT(ticks, 2);

    BlockingPart failing(loop, [] { throw AppError(QStringLiteral("Отказ")); });
    while (!failing.ended())
        loop.exec();
    EXPECT_THROW(failing.finish(), AppError);
}

}  // namespace
