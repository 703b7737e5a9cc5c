// CLog: a plain-text log file (Windows-1252, CR LF) written one line per entry, with start and stop
// banners, levels, a size limit applied when an appending logging period starts, and the event
// EntryLogged for every line written.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Event.h"
#include "platform/Variant.h"
#include "utilities/CFile.h"
#include "utilities/CString.h"
#include "utilities/Common.h"

namespace bku {

/// Levels of a log entry: the prefix of its line and whether it is written at all.
enum ELogAction : int32_t {
  logExact = 0,           ///< the text exactly as passed, no cleaning
  logNormal = 1,          ///< the text, cleaned
  logException = 2,       ///< "* Warning: " and the text; marks the log as holding exceptions
  logExceptionError = 3,  ///< as logException, followed by the number and description of the error being handled
  logDiagnostic = 4,      ///< the text, cleaned, only when diagnostics are on
};

class CLog {
public:
  /// Writes one entry at the given level (nothing for an empty line or an unknown level); raises 1000 before Initialise.
  void AddEntry(const std::string& asLogEntry, ELogAction aeAction);
  /// The full path of the log file.
  const std::string& Filepath() const { return filePath_; }
  /// Sets file, size limit [characters], diagnostics, append mode and title (its text form); touches no file.
  void Initialise(const std::string& asLogFilePath, int32_t anMaxFileChars, bool abLogDiagnostics, bool abAppendEntries,
                  const platform::Variant& asLogTitle);
  /// Whether a warning entry was made since the logging period started.
  bool LogContainsExceptions() const { return containsExceptions_; }
  /// Whether diagnostic entries are written.
  bool LogDiagnostics() const { return diagnostics_; }
  /// Starts a logging period: clears or cuts the old file, starts the clock, writes the start banner.
  void StartLogging();
  /// Writes the stop banner with the time since StartLogging [s]; the log stays usable.
  void StopLogging();
  /// Opens the log file with its program; false with a hint in `asFailMessage` when it cannot be shown: where
  /// the file is, then why it was not shown (no such file, no program to open it).
  bool View(std::string& asFailMessage);
  /// The whole text of the log file without its final line end; empty when it cannot be read.
  std::string Text() const;

  /// Raised for every line written: the line as written (without line end) and its level.
  platform::Event<const std::string&, ELogAction> EntryLogged;

  /// Writes and deletes a short log in the self-test folder; records no failed test.
  void SelfTest_Main(TestList& aoFailedTests);

private:
  void Clear();
  void Truncate();
  void RequireInitialised(const char* source) const;

  std::string filePath_;
  int32_t maxFileChars_ = 0;
  bool diagnostics_ = false;
  bool append_ = false;
  std::string title_;
  bool initialised_ = false;
  bool containsExceptions_ = false;
  double startSeconds_ = 0.0;
  mutable CFile file_;
  CString string_;
};

}  // namespace bku
