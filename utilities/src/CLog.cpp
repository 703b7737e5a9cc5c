// The log file: banners, levels, cleaning of entries, the size limit and the EntryLogged event.
// Each entry opens the file, appends one line and closes it again, so other programs can read the
// log while a logging period runs.
#include "utilities/CLog.h"

#include <filesystem>
#include <system_error>

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/Shell.h"

namespace bku {

namespace {

constexpr int32_t kLogNotInitialised = 1000;
constexpr const char* kRule = "-----------------------------------------------------------";  // 59 hyphens
constexpr const char* kWarningPrefix = "* Warning: ";

}  // namespace

void CLog::RequireInitialised(const char* source) const {
  if (!initialised_) platform::Raise(kLogNotInitialised, source, "Log not initialised");
}

void CLog::Initialise(const std::string& asLogFilePath, int32_t anMaxFileChars, bool abLogDiagnostics, bool abAppendEntries,
                      const platform::Variant& asLogTitle) {
  filePath_ = asLogFilePath;
  maxFileChars_ = anMaxFileChars;
  diagnostics_ = abLogDiagnostics;
  append_ = abAppendEntries;
  title_ = asLogTitle.ToString();
  initialised_ = true;
}

void CLog::AddEntry(const std::string& asLogEntry, ELogAction aeAction) {
  RequireInitialised("CLog.AddEntry");

  std::string line;
  switch (aeAction) {
    case logExact:
    case logNormal: line = asLogEntry; break;
    case logException:
      containsExceptions_ = true;
      line = kWarningPrefix + asLogEntry;
      break;
    case logExceptionError: {
      containsExceptions_ = true;
      // The error the caller is handling; reading it leaves it untouched.
      const auto error = platform::ErrorInFlight();
      const int32_t number = error ? error->Number() : 0;
      const std::string description = error ? error->Description() : std::string();
      line = kWarningPrefix + asLogEntry + "\tError: " + std::to_string(number) + "\t" + description;
      break;
    }
    case logDiagnostic:
      if (diagnostics_) line = asLogEntry;
      break;
    default: break;  // an unknown level writes nothing
  }

  if (!line.empty() && aeAction != logExact) {
    static const platform::Variant kLineEnds = platform::Variant::List({"\r", "\n"});
    line = string_.RTrimMulti(line, kLineEnds);
    line = string_.ReplaceMulti(line, "\r\n", ": ");
    line = string_.ReplaceMulti(line, "\r", ": ");
    line = string_.ReplaceMulti(line, "\n", ": ");  // LF-only line ends separate lines like CR LF
    line = string_.ReplaceMulti(line, "\t", " ");
  }
  if (line.empty()) return;

  try {
    platform::AppendToFile(filePath_, platform::Utf8ToCp1252(line) + "\r\n");
  } catch (...) {
    // A line that cannot be written is lost; the log never reports a file problem.
  }
  EntryLogged.Raise(line, aeAction);
}

void CLog::StartLogging() {
  RequireInitialised("CLog.StartLogging");
  try {
    if (!append_) Clear();
    if (platform::IsRegularFile(filePath_)) Truncate();
    containsExceptions_ = false;
    startSeconds_ = platform::MonotonicSeconds();
    AddEntry(kRule, logNormal);
    AddEntry(title_, logNormal);
    AddEntry("Log started at " + platform::LocalTimeText() + "\t" + platform::LocalDateText(), logNormal);
    AddEntry(kRule, logNormal);
  } catch (...) {
    // A failure while starting ends the start silently.
  }
}

void CLog::StopLogging() {
  RequireInitialised("CLog.StopLogging");
  const double elapsed = platform::MonotonicSeconds() - startSeconds_;
  AddEntry(" ", logNormal);
  AddEntry("Log stopped. Time from log start = " + platform::FormatNumber(elapsed, "0.0") + " secs", logNormal);
  AddEntry(" ", logNormal);
}

bool CLog::View(std::string& asFailMessage) {
  RequireInitialised("CLog.View");
  int answer = 0;
  std::string why;
  try {
    answer = platform::OpenDocument(filePath_);
    why = platform::DocumentOpenFailure(answer, filePath_);
  } catch (...) {
    answer = 0;
    why = platform::CurrentError().Description();
  }
  if (answer > 32) return true;
  asFailMessage = "The log file could not be automatically shown. You can view the log file yourself by searching for " +
                  filePath_;
  if (!why.empty()) asFailMessage += "\r\n\r\n" + why;
  return false;
}

std::string CLog::Text() const {
  std::string text;
  file_.FileReadAsString(filePath_, text, true);
  return text;
}

void CLog::Clear() {
  RequireInitialised("CLog.Clear");
  std::error_code ec;
  if (platform::IsRegularFile(filePath_)) std::filesystem::remove(filePath_, ec);  // a failed delete is ignored
  containsExceptions_ = false;
}

void CLog::Truncate() {
  RequireInitialised("CLog.Truncate");
  try {
    // One Windows-1252 byte is one character, so the cut never splits a character.
    std::string bytes;
    if (!platform::ReadFileBytes(filePath_, bytes)) return;
    if (maxFileChars_ < 0 || bytes.size() <= static_cast<std::size_t>(maxFileChars_)) return;
    const std::string kept = bytes.substr(bytes.size() - static_cast<std::size_t>(maxFileChars_)) + "\r\n";
    platform::WriteFileAtomically(filePath_, kept);
  } catch (...) {
    // A cut that fails leaves the file as it was.
  }
}

void CLog::SelfTest_Main(TestList& aoFailedTests) {
  const std::string folder = SelfTestFolder();
  file_.DirMake(folder);
  const std::string path = folder + "test log.txt";
  Initialise(path, 100, false, false, "TEST LOG");
  StartLogging();
  for (const ELogAction level : {logDiagnostic, logExact, logException, logExceptionError, logNormal})
    AddEntry("test entry", level);
  StopLogging();
  // Deleting the log ends the test; a log that was never written or cannot be deleted raises.
  if (!platform::IsRegularFile(path)) platform::Raise(platform::err::kFileNotFound, "CLog.SelfTest_Main");
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) platform::Raise(platform::err::kPathFileAccessError, "CLog.SelfTest_Main");
}

}  // namespace bku
