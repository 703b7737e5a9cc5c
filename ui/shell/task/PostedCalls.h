// Calls handed to the thread an object lives on, from any thread: Post queues a call, and the object's
// thread runs the queued calls one after the other, in the order posted, as its message loop gets to them.
// A call that runs a message loop of its own (a modal box) lets the calls after it go on inside that loop,
// still in order. What a call carries is handed over under the queue's own lock; calls still queued when the
// object goes are dropped.
#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class QThread;

namespace velmoraui {

class PostedCalls final : public QObject {
  Q_OBJECT

public:
  /// Calls for the thread that makes the object.
  explicit PostedCalls(QObject* parent = nullptr);

  /// Queues `call` to run on the object's thread; from any thread.
  void Post(std::function<void()> call);
  /// Whether the caller is on the object's thread; from any thread.
  bool OnOwnThread() const;

private:
  /// Runs the queued calls in order until none is left (on the object's thread, through its message loop).
  Q_INVOKABLE void RunQueued();
  /// Has the message loop run RunQueued; under the lock, `wakePending_` not yet set.
  void WakeLocked();

  QThread* const owner_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queued_;
  bool wakePending_ = false;  ///< a RunQueued is on its way through the message loop
};

}  // namespace velmoraui
