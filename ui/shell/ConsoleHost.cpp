// The console host.
#include "shell/ConsoleHost.h"

#include "event/SimEvent.h"
#include "platform/MessageSink.h"
#include "shell/MMessage.h"
#include "shell/StartMain.h"
#include "shell/ValidityReport.h"
#include "track/Track.h"
#include "utilities/CLog.h"
#include "vehicle/Chassis.h"

namespace velmoraui {

namespace {

// The run log's own mark, taken off in RunLogLine because that puts "Warning: " in front itself.
constexpr const char* kLogWarningPrefix = "* Warning: ";
constexpr const char* kReportCondition = "Condition:  ";

/// "description (file name)", or whichever of the two there is.
std::string Named(const std::string& description, const std::string& path) {
  // Without a separator the whole path is the file name; a path ending in "/" has none, and the
  // description then stands alone.
  const std::size_t slash = path.find_last_of('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  if (description.empty()) return file;
  if (file.empty()) return description;
  return description + " (" + file + ")";
}

}  // namespace

void ConsoleHost::Line(const std::string& text) {
  if (out_ == nullptr) return;
  std::fprintf(out_, "%s\n", text.c_str());
  // Flushed after each line so that progress appears at once even when the output goes to a pipe
  // or a file, where it would be buffered.
  std::fflush(out_);
}

void ConsoleHost::ErrorLines(const std::string& first, const std::vector<std::string>& further) {
  if (err_ == nullptr) return;
  std::fprintf(err_, "%s\n", first.c_str());
  for (const std::string& line : further) std::fprintf(err_, "  %s\n", line.c_str());
  std::fflush(err_);
}

int ConsoleHost::ShowMessageBox(const std::string& prompt, int style, const std::string&) {
  std::fprintf(stderr, "Message box: %s\n", prompt.c_str());
  // Nobody can answer, so the box is answered at once with the default button its style names, and
  // the caller goes on as if that had been pressed.
  return static_cast<int>(platform::DefaultButton(style));
}

void ConsoleHost::MessageNotShown(const std::string& title, const std::string& text) {
  std::vector<std::string> lines = TextLines(text);
  // The code below reads the first line, so a text without lines has to leave here.
  if (lines.empty()) return;
  // A report opens with its condition: the label is the log's, the console shows the condition itself.
  if (lines[0].rfind(kReportCondition, 0) == 0) lines[0].erase(0, std::string(kReportCondition).size());
  // With the title "Run" and the first line "Condition:  No track" this gives "Run: No track".
  const std::string first = (title.empty() ? std::string("Message") : title) + ": " + lines[0];
  lines.erase(lines.begin());
  ErrorLines(first, lines);
}

void ConsoleHost::RunLogLine(const std::string& line, int32_t level) {
  // Lines of other levels are dropped here, which keeps ordinary log output off the console.
  if (level != bku::logException && level != bku::logExceptionError) return;
  std::string text = line;
  if (text.rfind(kLogWarningPrefix, 0) == 0) text.erase(0, std::string(kLogWarningPrefix).size());
  ErrorLines("Warning: " + text, {});
}

void ConsoleHost::Status(const std::string& text) {
  // Only the text directly before is compared: A, A, B, A prints A, B, A. ResetStatusBar empties
  // the memory, so the same text can be printed again for the next run.
  if (text == status_) return;
  status_ = text;
  Line(text);
}

void ConsoleHost::StatusMessage(const std::string& text) { Status(text); }

void ConsoleHost::ProgressDisplayStatus(const std::string& text) { Status(text); }

// Goes past the repeat check on purpose of the sweep's lines: equal texts in a row are each
// printed, and the remembered status stays as it was.
void ConsoleHost::SweepDisplayRunStatus(const std::string& text) { Line(text); }

void ConsoleHost::ShowLapTime(const LapTimeReadout& readout) {
  // What the lap is of: the event, the car (its chassis) and the track, by description and file.
  if (program_ != nullptr && program_->Event()) {
    velmora::SimEvent& event = *program_->Event();
    Line("Event: " + Named(event.Description(), event.Filepath()));
    Line("Car: " + Named(event.ChassisModule().Description(), event.ChassisModule().Filepath()));
    Line("Track: " + Named(event.TrackModule().Description(), event.TrackModule().Filepath()));
  }
  Line("Lap time: " + readout.lapTime);
  Line("Mean speed: " + readout.meanSpeed);
}

// Answers true to stop the run, not to say that the data are valid; valid data return false
// without printing anything.
bool ConsoleHost::DataValidityCheck(velmora::SimEvent& event) {
  std::string problems;
  if (event.IsValidAll(problems)) return false;
  if (program_ != nullptr) LogDataProblems(program_->Messages(), problems);
  // Without a program set there is neither a log nor the command line's choice to consult, so the
  // problems are printed and the run goes ahead.
  const bool refuse = program_ != nullptr && program_->App().FailOnInvalidData;
  std::vector<std::string> lines = TextLines(problems);
  lines.push_back(refuse ? std::string("The event is not run (/fail_on_invalid_data).")
                         : std::string("This means that results will probably not be valid."));
  ErrorLines(std::string("Warning: ") + kDataProblemsFound, lines);
  return refuse;
}

}  // namespace velmoraui
