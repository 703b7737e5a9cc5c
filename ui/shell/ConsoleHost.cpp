// The console host.
#include "shell/ConsoleHost.h"

#include "event/SimEvent.h"
#include "platform/MessageSink.h"
#include "shell/StartMain.h"
#include "shell/ValidityReport.h"
#include "utilities/CLog.h"

namespace velmoraui {

void ConsoleHost::Line(const std::string& text) {
  if (out_ == nullptr) return;
  std::fprintf(out_, "%s\n", text.c_str());
  std::fflush(out_);
}

int ConsoleHost::ShowMessageBox(const std::string& prompt, int style, const std::string&) {
  std::fprintf(stderr, "Message box: %s\n", prompt.c_str());
  return static_cast<int>(platform::DefaultButton(style));
}

void ConsoleHost::PumpMessages() {
  if (pump_) pump_();
}

void ConsoleHost::Status(const std::string& text) {
  if (text == status_) return;
  status_ = text;
  Line(text);
}

void ConsoleHost::StatusMessage(const std::string& text) { Status(text); }

void ConsoleHost::ProgressDisplayStatus(const std::string& text) { Status(text); }

void ConsoleHost::SweepDisplayRunStatus(const std::string& text) { Line(text); }

void ConsoleHost::ShowLapTime(const LapTimeReadout& readout) {
  Line("Lap time: " + readout.lapTime);
  Line("Mean speed: " + readout.meanSpeed);
}

bool ConsoleHost::DataValidityCheck(velmora::SimEvent& event) {
  std::string problems;
  if (event.IsValidAll(problems)) return false;
  if (program_ != nullptr) LogDataProblems(program_->Messages(), problems);
  return false;
}

}  // namespace velmoraui
