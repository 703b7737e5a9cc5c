// Calls handed to an object's thread.
#include "shell/task/PostedCalls.h"

#include <QMetaObject>
#include <QThread>

#include <utility>

namespace velmoraui {

PostedCalls::PostedCalls(QObject* parent) : QObject(parent), owner_(QThread::currentThread()) {}

bool PostedCalls::OnOwnThread() const { return QThread::currentThread() == owner_; }

void PostedCalls::WakeLocked() {
  wakePending_ = true;
  // By name: the message loop's own event carries nothing of the calls, which stay in the queue.
  QMetaObject::invokeMethod(this, "RunQueued", Qt::QueuedConnection);
}

void PostedCalls::Post(std::function<void()> call) {
  const std::lock_guard lock(mutex_);
  queued_.push_back(std::move(call));
  if (!wakePending_) WakeLocked();
}

void PostedCalls::RunQueued() {
  {
    const std::lock_guard lock(mutex_);
    wakePending_ = false;
  }
  for (;;) {
    std::function<void()> call;
    {
      const std::lock_guard lock(mutex_);
      if (queued_.empty()) return;
      call = std::move(queued_.front());
      queued_.pop_front();
      // Should the call run a message loop of its own, the calls after it go on there.
      if (!queued_.empty() && !wakePending_) WakeLocked();
    }
    call();
  }
}

}  // namespace velmoraui
