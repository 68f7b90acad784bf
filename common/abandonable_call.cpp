#include "common/abandonable_call.h"

#include <QThreadPool>

#include <atomic>
#include <limits>

namespace {

std::atomic<int> givenUpRunning{0};

QThreadPool& pool()
{
    // Never destroyed: its destructor would wait for given-up calls, which the program's end
    // must not do. No limit on its threads: a call is never queued behind one that hangs.
    static QThreadPool* const threads = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::numeric_limits<int>::max());
        return p;
    }();
    return *threads;
}

}  // namespace

int givenUpCallsRunning()
{
    return givenUpRunning.load();
}

namespace abandonable_detail {

void startThread(std::function<void()> body)
{
    pool().start(std::move(body));
}

void countGivenUp(int delta) noexcept
{
    givenUpRunning += delta;
}

}  // namespace abandonable_detail
