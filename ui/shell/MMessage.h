// Every problem the program shows goes through one report routine with one of four severities, and
// every message box through one wrapper. Each report is also logged; quiet mode (and a run without
// windows or an auto run, for the box itself) leaves only the log entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Error.h"

namespace bku {
class CLog;
}

namespace velmoraui {

struct AppSetting;
class ShellHost;

/// Severities of a report.
enum ESeverity : int32_t {
  eSevWarning = 0,        ///< "Warning": exclamation, OK; returns
  eSevQuery = 1,          ///< "Query": Yes and No; No abandons the operation
  eSevFatalProblem = 2,   ///< "Fatal Problem": critical, OK; always abandons
  eSevInternalFault = 3,  ///< "Internal fault": exclamation, OK; returns
};

/// The lines of a text whose lines end in CR, LF or CR LF, without the empty ones.
std::vector<std::string> TextLines(const std::string& text);

/// The abandon error: callers stop what they were doing and show nothing more (the run-cancelled number).
inline constexpr int32_t kAbandonError = static_cast<int32_t>(0x80048437u);

class MMessage {
public:
  /// Reports through `host` and logs into `log` (none: not logged); reads NoGui and AutoRunning from `state`.
  MMessage(const AppSetting& state, ShellHost& host);

  /// The program's log once it exists (none: every log write is skipped).
  void SetLog(bku::CLog* log) noexcept { log_ = log; }
  bku::CLog* Log() const noexcept { return log_; }

  /// While on, warnings and queries are only logged.
  bool QuietMode() const noexcept { return quiet_; }
  void SetQuietMode(bool on) noexcept { quiet_ = on; }

  /// The report text: "Condition:  " and the condition, the error's description and number, the extra text,
  /// "Reported from " and the source; lines end with a single carriage return.
  static std::string ReportTextBuild(const std::string& source, const std::string& condition,
                                     const std::string& extraText, const platform::Error* error);

  /// Reports by severity (see ESeverity); `error`, when given, adds its description and number. Raises the
  /// abandon error for a fatal problem and for a query answered No.
  void Report(const std::string& source, const std::string& condition, const std::string& extraText,
              int32_t severity, const platform::Error* error = nullptr);
  /// An internal-fault report from source and condition alone.
  void ReportInternalFault(const std::string& source, const std::string& condition);

  /// The message-box wrapper: closes the splash first; without windows or during an auto run writes
  /// "Message box: " and the prompt to the log, hands it to the host as not shown and answers 0; otherwise
  /// shows the box (the program's title when `title` is empty) and answers its button. A report that quiet
  /// mode keeps from the box is handed to the host as not shown too.
  int MessageShow(const std::string& prompt, int buttons, const std::string& title);

  /// Writes a line to the log at the normal level (skipped without a log; a write failure goes to the standard
  /// error stream).
  void LogLine(const std::string& text) const;
  /// Writes a problem the program went on from to the log at the exception level; without a log, or when the
  /// write fails, to the standard error stream.
  void LogProblem(const std::string& text) const;

private:
  void LogAt(const std::string& text, int level) const;
  void NotShown(const std::string& title, const std::string& text) const;

  const AppSetting& state_;
  ShellHost& host_;
  bku::CLog* log_ = nullptr;
  bool quiet_ = false;
};

}  // namespace velmoraui
