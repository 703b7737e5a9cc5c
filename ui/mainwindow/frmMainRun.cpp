// The main window during a run: the run as a task on a worker thread, the results model the views follow,
// the engine's events (status texts, the run's progress to the sweep window, the track map's cursor), the lap
// time read-outs, the run log, and the auto-run timer and its tick.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>

#include "control/SimControl.h"
#include "mainwindow/frmMain.h"
#include "platform/MessageSink.h"
#include "results/model/ResultsModel.h"
#include "results/view/VelmoraTrackMap.h"
#include "session/StartMain.h"
#include "shell/Caught.h"
#include "shell/MException.h"
#include "shell/task/PostedCalls.h"
#include "shell/task/RunTask.h"
#include "sweeps/window/frmSweep.h"
#include "utilities/CLog.h"

namespace velmoraui {

void frmMain::BindResultsModel() {
  QPointer<frmMain> self(this);
  program_.ResultsReplaced.Subscribe([self] {
    if (self) self->resultsModel_->SetResults(self->program_.CurrentResults(), self->program_.ReferenceResults());
  });
  program_.RunEnded.Subscribe([self] {
    if (self) self->resultsModel_->EndRun();
  });
  resultsModel_->SetResults(program_.CurrentResults(), program_.ReferenceResults());
  // The views show the results a run left once it has ended (joining any redraw already asked for).
  connect(resultsModel_, &ResultsModel::RunEnded, this, [this] { ScheduleRedraw(); });
}

// --- the run as a task ------------------------------------------------------------------------------------

void frmMain::GoCommand() {
  // One run at a time (Go is disabled while one goes on).
  if (runTask_ || program_.App().Running) return;
  if (!program_.RunBegin()) {
    program_.RunEnd(std::nullopt);
    return;
  }
  StartMain* program = &program_;
  runTask_ = std::make_unique<RunTask>([program] { program->RunEngineStep(); }, [program] { program->RunCancel(); },
                                       posted_);
  connect(runTask_.get(), &RunTask::Finished, this, [this] {
    // The task goes once its signal has returned; the run routine's end follows here, on the window's thread.
    RunTask* task = runTask_.release();
    task->setParent(this);
    task->deleteLater();
    --engineRunning_;
    program_.RunEnd(task->Error());
  });
  ++engineRunning_;
  runTask_->Start();
}

void frmMain::RunEngineAndWait(const std::function<void()>& engine) {
  StartMain* program = &program_;
  ++engineRunning_;
  struct Ended {
    int& running;
    ~Ended() { --running; }
  } ended{engineRunning_};
  RunTask::RunAndWait(engine, [program] { program->RunCancel(); }, posted_);
}

void frmMain::StopRun() {
  if (!runTask_) return;
  runTask_->Cancel();
  runTask_.reset();
  --engineRunning_;
}

// --- the engine's events ------------------------------------------------------------------------------------

void frmMain::BindEngineEvents() {
  // The engine's events as the program hands them on: on this window's thread, wherever the run is.
  EngineEvents& engine = program_.EngineEvents();
  QPointer<frmMain> self(this);
  engine.StatusMessage.Subscribe([self](const std::string& text) {
    if (!self) return;
    self->StatusMessage(text);
    if (self->sweep_ && self->program_.App().Sweeping) self->sweep_->DisplayRunStatus(text);
  });
  // While a sweep runs, the run's progress goes to the sweep window (the progress window is not shown).
  engine.RunProgress.Subscribe([self](double percent) {
    if (self && self->sweep_ && self->program_.App().Sweeping) self->sweep_->DisplayRunProgress(percent);
  });
  engine.TrackPosition.Subscribe([self](int32_t segment) {
    if (!self) return;
    try {
      self->trackMap_->DrawCursor(trackmap::kNoDistance, segment);
    } catch (const std::exception& e) {
      // The cursor is drawn again at the next move.
      LogCaught("frmMain.BindEngineEvents", e);
    }
  });
  // The track module's status texts: bound to the event's track module at every reset, as the event may
  // have been replaced.
}

void frmMain::StatusMessage(const std::string& asMessage) {
  panels_.at("status")->setText(QString::fromStdString(asMessage));
}

void frmMain::ShowLapTime(const LapTimeReadout& r) {
  lapReadout_ = r;
  const auto colour = [](QLabel* label, const Rgb& c) {
    label->setStyleSheet(QString("color: rgb(%1,%2,%3)").arg(c.red).arg(c.green).arg(c.blue));
  };
  labLapTimeCaption_->show();
  labAverageSpeedCaption_->show();
  labLapTime_->setText(QString::fromStdString(r.lapTime));
  labLaptimeDelta_->setText(r.hasLapTimeDelta ? QString::fromStdString(r.lapTimeDelta) : QString());
  colour(labLaptimeDelta_, r.lapTimeDeltaColour);
  labAverageSpeed_->setText(QString::fromStdString(r.meanSpeed));
  labAverageSpeedDelta_->setText(r.hasMeanSpeedDelta ? QString::fromStdString(r.meanSpeedDelta) : QString());
  colour(labAverageSpeedDelta_, r.meanSpeedDeltaColour);
  panels_.at("time")->setText(QString::fromStdString(r.lapTime));
  panels_.at("speed")->setText(QString::fromStdString(r.meanSpeedStatus));
}

void frmMain::LogMessage(const std::string& asLogMessage, int32_t aeLogAction) {
  if (aeLogAction == bku::logDiagnostic) return;
  try {
    // One block per line at the end: constant time per line, the text never rebuilt.
    // The lines of a run come in faster than the pane can lay each out: they join the pending text, which
    // the pane takes in one piece when the message loop next runs (or when the pane is read).
    if (logPendingLines_ > 0) logPending_ += QChar('\n');
    logPending_ += QString::fromStdString(asLogMessage);
    ++logPendingLines_;
    if (!logFlushScheduled_) {
      logFlushScheduled_ = true;
      QTimer::singleShot(0, this, [this] { FlushRunLog(); });
    }
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    try {
      program_.Messages().MessageShow(
          ProcedureErrorText(e.Number(), e.Description(), 0, "moSimController_LogMessage", "Form", "frmMain"),
          platform::mb::kExclamation, std::string());
    } catch (const std::exception& failed) {
      LogCaught("frmMain.LogMessage", failed);
    }
  }
}

void frmMain::FlushRunLog() const {
  logFlushScheduled_ = false;
  if (logPendingLines_ == 0) return;
  // One block a line at the end, the caret after the last character so that the pane shows the newest.
  txtLog_->appendPlainText(logPending_);
  logPending_.clear();
  logPendingLines_ = 0;
  txtLog_->moveCursor(QTextCursor::End);
}

void frmMain::ClearRunLog() {
  logPending_.clear();
  logPendingLines_ = 0;
  txtLog_->clear();
}

void frmMain::AutoRunTick() {
  if (!AutoRunPollDue(program_.App(), otherShown_ && otherShown_())) return;
  program_.AutoRunPoll();
  try {
    ResetUI(false);
  } catch (const std::exception& e) {
    LogCaught("frmMain.AutoRunTick", e);
  }
}

void frmMain::EnableAutoRunTimer() {
  timerEnabled_ = true;
  ApplyTimer();
}

void frmMain::ApplyTimer() {
  // A timer ticks while it is enabled and its interval is above 0.
  if (!timerEnabled_ || timerInterval_ <= 0) {
    tmrTimer_.stop();
    return;
  }
  if (tmrTimer_.interval() != timerInterval_) tmrTimer_.setInterval(timerInterval_);
  if (!tmrTimer_.isActive()) tmrTimer_.start();
}

}  // namespace velmoraui
