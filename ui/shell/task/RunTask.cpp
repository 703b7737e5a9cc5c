// The worker-thread task.
#include "shell/task/RunTask.h"

#include <QEventLoop>

#include <utility>

#include "shell/task/PostedCalls.h"

namespace velmoraui {

RunTask::RunTask(Work work, std::function<void()> cancel, PostedCalls* posted, QObject* parent)
    : QObject(parent),
      work_(std::move(work)),
      cancel_(std::move(cancel)),
      posted_(posted != nullptr ? posted : new PostedCalls(this)) {}

RunTask::~RunTask() {
  *alive_ = false;
  if (worker_.joinable()) {
    Cancel();
    Join();
  }
}

void RunTask::Join() noexcept {
  try {
    if (worker_.joinable()) worker_.join();
  } catch (...) {
    // Joining a thread that is joinable and not this one does not fail.
  }
}

void RunTask::Start() {
  if (started_) return;
  started_ = true;
  active_ = true;
  worker_ = std::thread([this, alive = alive_] {
    try {
      if (work_) work_();
    } catch (...) {
      error_ = platform::CurrentError();
    }
    // The end reaches the task on its own thread, after every call the work posted there before it.
    posted_->Post([this, alive] {
      if (*alive) WorkEnded();
    });
  });
}

void RunTask::WorkEnded() {
  Join();
  active_ = false;
  emit Finished();
}

void RunTask::Cancel() {
  if (!active_) return;
  canceled_ = true;
  if (cancel_) cancel_();
}

void RunTask::RunAndWait(Work work, std::function<void()> cancel, PostedCalls* posted) {
  RunTask task(std::move(work), std::move(cancel), posted);
  QEventLoop loop;
  QObject::connect(&task, &RunTask::Finished, &loop, &QEventLoop::quit);
  task.Start();
  // The loop runs until the end arrives; everything the work posted before it has run by then.
  if (task.IsActive()) loop.exec();
  if (task.Error()) throw *task.Error();
}

}  // namespace velmoraui
