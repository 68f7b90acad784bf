#pragma once

#include "common/busy_wait.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The program's one way to run something on a thread of its own: a call that the thread which
// started it waits for, or gives up.
//
// A wait may end before the call does (the user's cancel, a deadline). The call is then given
// up: it runs on to its end by itself, and what it still brings back (a connection made late,
// a connection a reading held) goes to its clean-up, on its own thread, instead of to anyone.
// So the owner may forget a given-up call at once; nothing of the owner's may be touched by the
// call, which works only on what it was given.
//
// Thread rules: one thread owns the AbandonableCall object and calls its members; the call and
// its clean-up run on the call's own thread. The threads come from a pool of the program's that
// is never torn down, so a given-up call may outlive everything else; the program's end asks
// givenUpCallsRunning() whether such calls are still waiting for a server, and if so ends
// without its exit handlers instead of running them under those calls.

// How many given-up calls have not ended yet (their clean-up included), in the whole process.
int givenUpCallsRunning();

namespace abandonable_detail {
// Runs `body` on a thread of the pool. Never queued behind other calls: a given-up call may
// wait minutes for a host that drops it, and must not hold up the next one.
void startThread(std::function<void()> body);
void countGivenUp(int delta) noexcept;
}  // namespace abandonable_detail

template <typename Result>
class AbandonableCall {
public:
    // What the call brings back; std::monostate for a call that returns nothing.
    using Value = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
    // Runs on the call's thread with what a given-up call brought back; on the owner's, with
    // what an ended call brought back that no one took before the object went. Not run when
    // the call threw.
    using CleanUp = std::function<void(Value&)>;
    // Runs on the call's thread as soon as the call has ended, under the call's lock: it may
    // only post (wake an event loop up), never wait or call back into this object.
    using EndNotice = std::function<void()>;

    // Starts `call` on a thread of its own. `call` may be move-only.
    template <typename Call>
    explicit AbandonableCall(Call call, CleanUp cleanUp = {}, EndNotice onEnd = {})
        : state_(std::make_shared<State>())
    {
        state_->cleanUp = std::move(cleanUp);
        state_->onEnd = std::move(onEnd);
        // Shared, so that the thread's body is copyable whatever the call holds.
        auto held = std::make_shared<Call>(std::move(call));
        abandonable_detail::startThread([state = state_, held]() mutable {
            Call& c = *held;
            run(*state, c, std::move(held));
        });
    }

    // Gives up a call still running; cleans up what an ended call brought back and no one took.
    ~AbandonableCall()
    {
        if (!state_)
            return;
        std::unique_lock lock(state_->mutex);
        if (!state_->ended) {
            giveUpLocked();
            return;
        }
        if (state_->value && !state_->givenUp && state_->cleanUp) {
            lock.unlock();
            state_->cleanUp(*state_->value);
        }
    }
    AbandonableCall(AbandonableCall&&) noexcept = default;
    // The call held so far goes as with the destructor.
    AbandonableCall& operator=(AbandonableCall&& other) noexcept
    {
        AbandonableCall old(std::move(other));
        std::swap(state_, old.state_);
        return *this;
    }
    AbandonableCall(const AbandonableCall&) = delete;
    AbandonableCall& operator=(const AbandonableCall&) = delete;

    // Whether the call has ended (given up: its clean-up too).
    bool ended() const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->ended;
    }

    // Waits for the call's end, at most until `signal` is cancelled or `deadline` passes.
    // Whether it has ended.
    bool wait(WaitSignal& signal, std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt)
    {
        return waitFor(signal, deadline, false);
    }
    // The same, and a call that has not ended by then is given up in the same breath, so that
    // it cannot end unseen between the wait and the giving up.
    bool waitOrGiveUp(WaitSignal& signal, std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt)
    {
        return waitFor(signal, deadline, true);
    }
    // Waits for the call's end, however long it takes.
    void wait()
    {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] { return state_->ended; });
    }

    // What the ended call brought back; what it threw is thrown again. Once only.
    Result take()
    {
        std::unique_lock lock(state_->mutex);
        if (state_->failure)
            std::rethrow_exception(std::exchange(state_->failure, nullptr));
        Value value = std::move(*state_->value);
        state_->value.reset();
        if constexpr (!std::is_void_v<Result>)
            return value;
    }

    // Gives the call up unless it has ended: false when it had (its result is there to take).
    bool giveUp() noexcept
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->ended && !state_->givenUp)
            return false;
        giveUpLocked();
        return true;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
        bool givenUp = false;
        std::optional<Value> value;
        std::exception_ptr failure;
        CleanUp cleanUp;
        EndNotice onEnd;
    };

    void giveUpLocked() noexcept
    {
        if (state_->givenUp)
            return;
        state_->givenUp = true;
        abandonable_detail::countGivenUp(+1);
    }

    bool waitFor(WaitSignal& signal, std::optional<std::chrono::steady_clock::time_point> deadline, bool giveUpAfter)
    {
        const std::shared_ptr<State> state = state_;
        signal.setWakeUp([state] {
            const std::lock_guard lock(state->mutex);
            state->changed.notify_all();
        });
        bool ended = false;
        {
            std::unique_lock lock(state->mutex);
            const auto over = [&] { return state->ended || signal.cancelled(); };
            if (deadline)
                state->changed.wait_until(lock, *deadline, over);
            else
                state->changed.wait(lock, over);
            ended = state->ended;
            if (!ended && giveUpAfter)
                giveUpLocked();
        }
        signal.setWakeUp({});  // not under the call's lock: cancel() takes the two the other way round
        return ended;
    }

    template <typename Call>
    static void run(State& state, Call& call, std::shared_ptr<Call> held)
    {
        std::optional<Value> value;
        std::exception_ptr failure;
        try {
            if constexpr (std::is_void_v<Result>) {
                call();
                value.emplace();
            } else {
                value.emplace(call());
            }
        } catch (...) {
            failure = std::current_exception();
        }
        held.reset();  // what the call captured goes with it, here on its own thread
        std::unique_lock lock(state.mutex);
        if (state.givenUp) {
            lock.unlock();
            if (value && state.cleanUp)
                state.cleanUp(*value);
            value.reset();
            abandonable_detail::countGivenUp(-1);
            lock.lock();
            state.ended = true;
            state.changed.notify_all();
            return;
        }
        state.value = std::move(value);
        state.failure = failure;
        state.ended = true;
        state.changed.notify_all();
        if (state.onEnd)
            state.onEnd();
    }

    std::shared_ptr<State> state_;
};
