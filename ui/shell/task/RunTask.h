// A piece of work on a worker thread of its own, after QGIS's QgsTask: Start runs it there and returns at once;
// Cancel asks it to stop through the cancel function it was made with (the work's own cancel token, which
// the work polls: for a run, the program's RunCancel that the solver's cancel poll sees); Finished comes on
// the thread that made the task once the work has returned, with the error the work raised, if any.
// Whatever the work raises on its thread is caught there and handed over. The end comes through the posted
// calls the task was given, after every call the work posted there before it ended (the run's events), so
// that nothing the work reported arrives after its end. A task runs its work once. One that goes while its
// work still runs asks it to stop and waits for it; its Finished is then never raised.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/Error.h"

namespace velmoraui {

class PostedCalls;

class RunTask final : public QObject {
  Q_OBJECT

public:
  using Work = std::function<void()>;

  /// `posted`: where the end is handed to the task's thread (none: calls of the task's own); it must outlive
  /// the task.
  RunTask(Work work, std::function<void()> cancel, PostedCalls* posted = nullptr, QObject* parent = nullptr);
  ~RunTask() override;
  RunTask(const RunTask&) = delete;
  RunTask& operator=(const RunTask&) = delete;

  /// Runs the work on a worker thread; nothing when the task was started before.
  void Start();
  /// Asks the work to stop (the cancel function, from this thread); nothing once it has finished.
  void Cancel();
  /// Started and not yet finished: from Start until Finished is raised.
  bool IsActive() const noexcept { return active_; }
  /// Whether Cancel was asked while the task was active.
  bool IsCanceled() const noexcept { return canceled_; }
  /// The error the work raised (none when it returned normally); read once Finished was raised.
  const std::optional<platform::Error>& Error() const noexcept { return error_; }

  /// Runs `work` on a worker thread and lets this thread's messages run until it has returned (and the calls
  /// it posted to `posted` before have run), then raises again on this thread what it raised. For callers
  /// that go on only once the work is done (a sweep's run, an auto run).
  static void RunAndWait(Work work, std::function<void()> cancel, PostedCalls* posted = nullptr);

signals:
  /// The work has returned (Error tells how); raised on the task's own thread.
  void Finished();

private:
  void Join() noexcept;
  void WorkEnded();

  Work work_;
  std::function<void()> cancel_;
  PostedCalls* posted_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  ///< read and cleared on the task's thread only
  std::thread worker_;
  std::optional<platform::Error> error_;  ///< written by the worker, read once it has been joined
  bool started_ = false;
  bool active_ = false;
  bool canceled_ = false;
};

}  // namespace velmoraui
