// The main window during a run: the engine's events (status texts, the run's progress to the sweep window,
// the track map's cursor), the lap time read-outs, the run log, and the auto-run timer and its tick.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>

#include "control/SimControl.h"
#include "mainwindow/frmMain.h"
#include "platform/MessageSink.h"
#include "results/view/VelmoraTrackMap.h"
#include "shell/MException.h"
#include "shell/StartMain.h"
#include "sweeps/window/frmSweep.h"
#include "utilities/CLog.h"

namespace velmoraui {

void frmMain::BindEngineEvents() {
  velmora::SimControl& engine = program_.Engine();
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
    } catch (...) {
      // The cursor's drawing ignores its own failures.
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
    } catch (...) {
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
  } catch (...) {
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
