#include "common/blocking_part.h"

#include <QEventLoop>
#include <QMetaObject>

BlockingPart::BlockingPart(QEventLoop& loop, std::function<void()> call)
    : call_(std::move(call), {}, [&loop] {
          // Posted: the loop belongs to the caller's thread. A quit posted while the loop is not
          // turning ends its next turn at once, so the caller never waits on an ended call; one
          // still queued when the loop goes is dropped with it.
          QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
      })
{
}

BlockingPart::~BlockingPart()
{
    call_.wait();
}

void BlockingPart::finish()
{
    call_.wait();
    call_.take();
}
