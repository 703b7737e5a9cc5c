// The report routine and the message-box wrapper.
#include "shell/MMessage.h"

#include <cstdio>

#include "platform/MessageSink.h"
#include "shell/AppSetting.h"
#include "shell/Caught.h"
#include "shell/ShellHost.h"
#include "utilities/CLog.h"

namespace velmoraui {

namespace {

constexpr const char* kCr = "\r";
constexpr const char* kCrLf = "\r\n";

}  // namespace

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty()) lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

MMessage::MMessage(const AppSetting& state, ShellHost& host) : state_(state), host_(host) {}

void MMessage::LogAt(const std::string& text, int level) const {
  if (log_ == nullptr) return;
  try {
    log_->AddEntry(text, static_cast<bku::ELogAction>(level));
  } catch (const std::exception& e) {
    // Not through LogCaught, whose sink is this log.
    std::fprintf(stderr, "velmoraui: the log lost a line (%s): %s\n", e.what(), text.c_str());
  }
}

void MMessage::LogLine(const std::string& text) const { LogAt(text, bku::logNormal); }

void MMessage::LogProblem(const std::string& text) const {
  if (log_ == nullptr) std::fprintf(stderr, "velmoraui: %s\n", text.c_str());
  else LogAt(text, bku::logException);
}

std::string MMessage::ReportTextBuild(const std::string& source, const std::string& condition,
                                      const std::string& extraText, const platform::Error* error) {
  std::string text;
  if (!condition.empty()) text += std::string("Condition:  ") + condition + kCr;
  if (error != nullptr)
    text += std::string(kCr) + error->Description() + " (error " + std::to_string(error->Number()) + ")" + kCr;
  text += kCr;
  if (!extraText.empty()) text += extraText + kCr + kCr;
  if (!source.empty()) text += "Reported from " + source + kCr;
  return text;
}

void MMessage::Report(const std::string& source, const std::string& condition, const std::string& extraText,
                      int32_t severity, const platform::Error* error) {
  std::string text = ReportTextBuild(source, condition, extraText, error);
  const auto logEntry = [this](const char* title, const std::string& body) {
    LogAt(std::string(title) + kCrLf + body + kCrLf, bku::logException);
  };
  switch (severity) {
    case eSevWarning:
      logEntry("Warning", text);
      if (!quiet_) MessageShow(text, platform::mb::kExclamation | platform::mb::kOkOnly, "Warning");
      else NotShown("Warning", text);
      return;
    case eSevQuery: {
      text += std::string(kCr) + kCr + "Try to continue?";
      if (quiet_) {
        logEntry("Query", text);
        NotShown("Query", text);
        return;
      }
      const int answer = MessageShow(text, platform::mb::kQuestion | platform::mb::kYesNo, "Query");
      LogAt(std::string("Query") + kCrLf + text + kCrLf + "User response = " + " " + std::to_string(answer) + kCrLf,
            bku::logException);
      if (answer == static_cast<int>(platform::MsgBoxResult::No)) platform::Raise(kAbandonError, "", "");
      return;
    }
    case eSevFatalProblem:
      text += std::string(kCr) + kCr + "The current operation will be abandoned.";
      logEntry("Fatal Problem", text);
      MessageShow(text, platform::mb::kCritical | platform::mb::kOkOnly, "Fatal Problem");
      platform::Raise(kAbandonError, "", "");
    case eSevInternalFault:
      text = ReportTextBuild(source, condition, std::string(), nullptr);
      logEntry("Internal fault", text);
      MessageShow(text, platform::mb::kExclamation | platform::mb::kOkOnly, "Internal fault");
      return;
    default:
      return;  // any other severity builds the text and does nothing else
  }
}

void MMessage::NotShown(const std::string& title, const std::string& text) const {
  try {
    host_.MessageNotShown(title, text);
  } catch (const std::exception& e) {
    // The log has it.
    LogCaught("MMessage.NotShown", e);
  }
}

void MMessage::ReportInternalFault(const std::string& source, const std::string& condition) {
  Report(source, condition, std::string(), eSevInternalFault, nullptr);
}

int MMessage::MessageShow(const std::string& prompt, int buttons, const std::string& title) {
  try {
    host_.CloseSplash();
  } catch (const std::exception& e) {
    LogCaught("MMessage.MessageShow", e);
  }
  if (state_.NoGui || state_.AutoRunning) {
    if (log_ != nullptr) LogAt("Message box: " + prompt, bku::logNormal);
    else if (!state_.NoGui) std::fprintf(stderr, "Message box: %s\n", prompt.c_str());
    NotShown(title, prompt);
    return 0;
  }
  return host_.ShowMessageBox(prompt, buttons, title.empty() ? std::string(kProgramTitle) : title);
}

}  // namespace velmoraui
