// Tests of the log file: banners, levels and cleaning, the size limit, the EntryLogged event,
// the error of an uninitialised log, viewing, and the class's self-test.
#include "utilities/CLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Error.h"

using testing_support::EnvScope;

namespace {

namespace fs = std::filesystem;
using bku::CLog;
using bku::ELogAction;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

// With its CR LF the rule takes 61 bytes in the file; the append tests below rely on that length.
const std::string kRule(59, '-');


// Lines of a CR LF file, checking that every line ends in CR LF.
std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", from);
    if (end == std::string::npos) {
      // The failure is recorded without ending the test, and the lines found so far are returned.
      // A lone CR or LF does not split a line and stays in its text.
      ADD_FAILURE() << "last line without CR LF";
      break;
    }
    lines.push_back(bytes.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

// A log in a scratch folder that records every EntryLogged.
struct LogFixture {
  ScratchFolder scratch;
  // Members are initialised in the order declared, so scratch must stay above path, which is built
  // from it.
  std::string path = scratch.File("log.txt");
  CLog log;
  std::vector<std::pair<std::string, ELogAction>> events;

  LogFixture(bool diagnostics = false, bool append = false, const char* title = "TITLE", int32_t max = 50000) {
    log.Initialise(path, max, diagnostics, append, title);
    // The handler holds this, so a fixture must stay where it was built; a copy's log could still
    // report into the first fixture's events.
    log.EntryLogged.Subscribe([this](const std::string& line, ELogAction level) { events.emplace_back(line, level); });
  }
  std::string Bytes() const { return ReadBytes(path); }
};

TEST(CLogUninitialised, OperationsRaiseLogNotInitialised) {
  ScratchFolder scratch;
  const std::pair<const char*, std::function<void(CLog&)>> cases[] = {
      {"CLog.AddEntry", [](CLog& l) { l.AddEntry("x", bku::logNormal); }},
      {"CLog.StartLogging", [](CLog& l) { l.StartLogging(); }},
      {"CLog.StopLogging", [](CLog& l) { l.StopLogging(); }},
      {"CLog.View",
       [](CLog& l) {
         std::string msg;
         l.View(msg);
       }},
  };
  for (const auto& [source, operation] : cases) {
    // A fresh log for each operation, so that none can profit from state left by the one before.
    CLog log;
    try {
      operation(log);
      ADD_FAILURE() << source << ": no error raised";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Number(), 1000);
      EXPECT_EQ(e.Description(), "Log not initialised");
      EXPECT_EQ(e.Source(), source);
    }
  }
  CLog log;
  // Reading the properties of an uninitialised log raises nothing, unlike the operations above;
  // they give empty or false.
  EXPECT_EQ(log.Filepath(), "");
  EXPECT_FALSE(log.LogContainsExceptions());
  EXPECT_FALSE(log.LogDiagnostics());
  EXPECT_EQ(log.Text(), "");
  EXPECT_TRUE(fs::is_empty(scratch.Path()));
}

TEST(CLogEntries, NormalEntriesAreCleaned) {
  // Line breaks between text become one ": " however many there are, breaks at the end vanish, and
  // a run of tabs becomes one space.
  const std::pair<const char*, const char*> cases[] = {
      {"a\r\nb", "a: b"},
      {"a\r\n\r\nb", "a: b"},
      {"a\nb", "a: b"},          // LF-only line ends separate lines too
      {"a\n\nb", "a: b"},
      {"a\r\rb", "a: b"},
      {"a\rb", "a: b"},
      {"text\r\n\r\n", "text"},
      {"text\n", "text"},
      {"x\t\ty", "x y"},
      {"25°C", "25°C"},
  };
  for (const auto& [text, line] : cases) {
    LogFixture f;
    f.log.AddEntry(text, bku::logNormal);
    // Text is UTF-8 in memory and Windows-1252 on disk: the degree sign is two bytes in the
    // event's line but one in the file.
    EXPECT_EQ(f.Bytes(), platform::Utf8ToCp1252(line) + "\r\n") << text;
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0].first, line);  // the event carries the cleaned line
    EXPECT_EQ(f.events[0].second, bku::logNormal);
  }
}

TEST(CLogEntries, ExactEntriesAreWrittenUnchanged) {
  LogFixture f;
  f.log.AddEntry("a\tb\r\nc\nd\r", bku::logExact);
  // The text ends in its own CR, which is kept, and the entry's CR LF follows it; hence the
  // doubled CR.
  EXPECT_EQ(f.Bytes(), "a\tb\r\nc\nd\r\r\n");
  ASSERT_EQ(f.events.size(), 1u);
  EXPECT_EQ(f.events[0].first, "a\tb\r\nc\nd\r");
}

TEST(CLogEntries, EntriesThatWriteNothing) {
  // These stay unwritten for different reasons: empty text, text that cleaning reduces to nothing,
  // diagnostics while they are off, and levels that do not exist.
  const std::pair<const char*, int> cases[] = {
      {"", bku::logExact}, {"", bku::logNormal}, {"", bku::logDiagnostic}, {"\r\n\n", bku::logNormal},
      {"\r\n", bku::logDiagnostic}, {"diagnostic", bku::logDiagnostic}, {"level 5", 5}, {"level -1", -1},
  };
  LogFixture f;  // diagnostics off
  for (const auto& [text, level] : cases) f.log.AddEntry(text, static_cast<ELogAction>(level));
  // Initialising does not create the file, so its absence shows that none of the entries reached
  // the disk.
  EXPECT_FALSE(fs::exists(f.path));
  EXPECT_TRUE(f.events.empty());
  EXPECT_FALSE(f.log.LogContainsExceptions());
}

TEST(CLogEntries, DiagnosticsAreWrittenWithoutPrefixWhenOn) {
  LogFixture f(true);
  EXPECT_TRUE(f.log.LogDiagnostics());
  f.log.AddEntry("detail\r\n", bku::logDiagnostic);
  EXPECT_EQ(f.Bytes(), "detail\r\n");
  ASSERT_EQ(f.events.size(), 1u);
  EXPECT_EQ(f.events[0].second, bku::logDiagnostic);
}

TEST(CLogEntries, WarningsCarryThePrefixAndMarkTheLog) {
  LogFixture f;
  // Unlike an empty normal entry, an empty warning is written, because its prefix alone makes a
  // line.
  f.log.AddEntry("", bku::logException);
  EXPECT_TRUE(f.log.LogContainsExceptions());
  // No exception is being handled here, so the number is 0 and the description empty, which leaves
  // the trailing space expected below.
  f.log.AddEntry("outside\tany handler", bku::logExceptionError);
  EXPECT_EQ(LinesOf(f.Bytes()), (std::vector<std::string>{"* Warning: ", "* Warning: outside any handler Error: 0 "}));
}

TEST(CLogEntries, ExceptionErrorLogsTheErrorBeingHandledAndLeavesIt) {
  LogFixture f;
  try {
    platform::Raise(53, "CFile.FileExists", "File not found");
  } catch (...) {
    f.log.AddEntry("Reading", bku::logExceptionError);
    // Still inside the handler, so the raised error is current; logging it must not clear or
    // replace it for the code that goes on handling it.
    const platform::Error still = platform::CurrentError();
    EXPECT_EQ(still.Number(), 53);
    EXPECT_EQ(still.Source(), "CFile.FileExists");
    EXPECT_EQ(still.Description(), "File not found");
  }
  EXPECT_EQ(f.Bytes(), "* Warning: Reading Error: 53 File not found\r\n");
  EXPECT_TRUE(f.log.LogContainsExceptions());
  ASSERT_EQ(f.events.size(), 1u);
  EXPECT_EQ(f.events[0].second, bku::logExceptionError);
}

TEST(CLogEntries, ALineThatCannotBeWrittenIsLostQuietly) {
  ScratchFolder scratch;
  CLog log;
  // The folder "missing" is not created, so the log file cannot be opened.
  log.Initialise(scratch.File("missing/log.txt"), 100, false, false, "T");
  int events = 0;
  log.EntryLogged.Subscribe([&](const std::string&, ELogAction) { ++events; });
  EXPECT_NO_THROW(log.AddEntry("lost", bku::logNormal));
  EXPECT_NO_THROW(log.StartLogging());
  EXPECT_NO_THROW(log.StopLogging());
  // The count is 1 entry, 4 opening lines and 3 closing lines.
  EXPECT_EQ(events, 8);  // the entry and both banners still raise the event
  EXPECT_EQ(log.Text(), "");
}

TEST(CLogPeriod, BannersFrameTheEntries) {
  LogFixture f;
  // The expected line is built before and after the start, so the test still passes if the clock
  // moves on to the next second in between.
  const std::string before = "Log started at " + platform::LocalTimeText() + " " + platform::LocalDateText();
  f.log.StartLogging();
  const std::string after = "Log started at " + platform::LocalTimeText() + " " + platform::LocalDateText();
  f.log.AddEntry("entry", bku::logNormal);
  f.log.StopLogging();
  const auto lines = LinesOf(f.Bytes());
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], kRule);
  EXPECT_EQ(lines[1], "TITLE");
  EXPECT_TRUE(lines[2] == before || lines[2] == after) << lines[2];
  EXPECT_EQ(lines[3], kRule);
  EXPECT_EQ(lines[4], "entry");
  EXPECT_EQ(lines[5], " ");
  EXPECT_TRUE(std::regex_match(lines[6], std::regex(R"(Log stopped\. Time from log start = 0\.[0-9] secs)"))) << lines[6];
  EXPECT_EQ(lines[7], " ");
  EXPECT_EQ(f.events.size(), 8u);
  EXPECT_EQ(f.log.Text(), f.Bytes().substr(0, f.Bytes().size() - 2));  // all but the final CR LF
}

TEST(CLogPeriod, EmptyTitleGivesAThreeLineBanner) {
  LogFixture f(false, false, "");
  f.log.StartLogging();
  const auto lines = LinesOf(f.Bytes());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], kRule);
  EXPECT_EQ(lines[2], kRule);
}

TEST(CLogPeriod, ElapsedTimeIsMeasuredFromTheStart) {
  // The elapsed time is written with the chosen decimal separator, so the pattern below expects a
  // comma.
  testing_support::DecimalSeparatorScope comma(',');
  LogFixture f;
  f.log.StartLogging();
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  f.log.StopLogging();
  const auto lines = LinesOf(f.Bytes());
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[5], m, std::regex(R"(Log stopped\. Time from log start = (\d+),(\d) secs)")))
      << lines[5];
  // The digits on each side of the comma are converted separately, which keeps the sum independent
  // of the separator.
  const double seconds = std::stod(m[1].str()) + std::stod(m[2].str()) / 10;
  // A wait of 250 ms shows as 0.2 or 0.3 with one decimal, and both pass. The upper limit is wide
  // to allow for a slow machine.
  EXPECT_GE(seconds, 0.2);
  EXPECT_LT(seconds, 60.0);
}

TEST(CLogPeriod, StartWithoutAppendReplacesTheOldLog) {
  LogFixture f;
  WriteBytes(f.path, "old contents\r\n");
  // Sets the warning mark first, so that the check after the start proves StartLogging clears it.
  f.log.AddEntry("warning", bku::logException);
  f.log.StartLogging();
  EXPECT_FALSE(f.log.LogContainsExceptions());
  // Searching backwards from position 0 can match only at the start, so this asks whether the file
  // begins with the rule, with no old contents before it.
  EXPECT_EQ(f.Bytes().rfind(kRule + "\r\n", 0), 0u);
}

TEST(CLogPeriod, StartWithAppendCutsTheOldLogToTheLimit) {
  LogFixture f(false, true, "T", 100);
  std::string old;
  for (int i = 0; i < 30; ++i) old += "line " + std::to_string(i) + "\r\n";
  // Logged before the old contents are written; afterwards, the warning would be at the end of the
  // file and change its last 100 bytes.
  f.log.AddEntry("warning", bku::logException);
  WriteBytes(f.path, old);
  f.log.StartLogging();
  EXPECT_FALSE(f.log.LogContainsExceptions());
  const std::string kept = old.substr(old.size() - 100);
  // The old log has 10 * 8 + 20 * 9 = 260 bytes. The last 100 are kept even though the cut falls
  // inside a line, and a CR LF is added after them, so the banner starts at byte 102.
  EXPECT_EQ(f.Bytes().substr(0, 102), kept + "\r\n");
  EXPECT_EQ(f.Bytes().substr(102, 61), kRule + "\r\n");
}

TEST(CLogPeriod, TheLimitCountsWindows1252Characters) {
  LogFixture f(false, true, "T", 10);
  // The file has 22 one-byte characters and the limit is 10, so only degree signs remain.
  WriteBytes(f.path, "ab" + std::string(20, '\xB0'));
  f.log.StartLogging();
  EXPECT_EQ(f.Bytes().substr(0, 12), std::string(10, '\xB0') + "\r\n");
  // Text returns UTF-8, where each degree sign takes two bytes, so ten of them fill 20.
  EXPECT_EQ(f.log.Text().substr(0, 20), "°°°°°°°°°°");
}

TEST(CLogPeriod, StartWithAppendKeepsAShortLog) {
  LogFixture f(false, true, "T", 100);
  WriteBytes(f.path, "short\r\n");
  f.log.StartLogging();
  // Nothing is cut from these 7 bytes, and no extra CR LF comes before the banner, unlike after a
  // cut.
  EXPECT_EQ(f.Bytes().substr(0, 7 + 61), "short\r\n" + kRule + "\r\n");
}

TEST(CLogPeriod, TheLogStaysUsableAfterStop) {
  LogFixture f;
  f.log.StartLogging();
  f.log.StopLogging();
  f.log.AddEntry("after stop", bku::logNormal);
  EXPECT_EQ(LinesOf(f.Bytes()).back(), "after stop");
  f.log.StartLogging();
  // The second start does not append, so only its four banner lines remain of everything written
  // before.
  EXPECT_EQ(LinesOf(f.Bytes()).size(), 4u);
}

TEST(CLogText, MissingFileReadsEmpty) {
  LogFixture f;
  EXPECT_EQ(f.log.Text(), "");
  EXPECT_EQ(f.log.Filepath(), f.path);
}

TEST(CLogView, OpensTheLogWithTheOpener) {
  LogFixture f;
  const std::string script = f.scratch.File("opener.sh");
  // The script stands in for the document viewer and writes its first argument to a file, where
  // the test can read which path it was given.
  WriteBytes(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + f.scratch.File("opened.txt") + "\"\n");
  ::chmod(script.c_str(), 0755);
  EnvScope opener("VELMORA_OPENER", script);
  f.log.AddEntry("entry", bku::logNormal);
  std::string msg = "unchanged";
  EXPECT_TRUE(f.log.View(msg));
  EXPECT_EQ(msg, "unchanged");
  // View can return before the opener has run, so the test polls for the script's output for about
  // two seconds at most.
  for (int i = 0; i < 200 && !fs::exists(f.scratch.File("opened.txt")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The shell creates the output file before printf fills it, so finding the file does not yet
  // mean that the path is in it.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ReadBytes(f.scratch.File("opened.txt")), f.path);
}

TEST(CLogView, ALogThatCannotBeShownSaysWhereItIs) {
  LogFixture f;
  EnvScope opener("VELMORA_OPENER", f.scratch.File("no-such-opener"));
  const std::string expected =
      "The log file could not be automatically shown. You can view the log file yourself by searching for " + f.path;
  std::string msg;
  EXPECT_FALSE(f.log.View(msg));  // no log file yet
  // The log file and the opener are both missing here; the message names the file, so that check
  // comes first.
  EXPECT_EQ(msg, expected + "\r\n\r\n\"" + f.path + "\" does not exist.");
  f.log.AddEntry("entry", bku::logNormal);
  // Emptied so that the next comparison sees only the second call's text.
  msg.clear();
  EXPECT_FALSE(f.log.View(msg));  // no program to open it
  EXPECT_EQ(msg, expected + "\r\n\r\nThe program that opens documents, " + f.scratch.File("no-such-opener") +
                     ", is not installed (VELMORA_OPENER can name another).");
}

TEST(CLogSelfTest, WritesAndDeletesItsLog) {
  ScratchFolder scratch;
  // The folder does not exist yet; the self-test has to create it, which is checked below.
  const std::string folder = scratch.File("self test/");
  bku::SetSelfTestFolder(folder);
  CLog log;
  std::vector<std::string> lines;
  // The self-test deletes its file, so the event is the only record of what it wrote.
  log.EntryLogged.Subscribe([&](const std::string& line, ELogAction) { lines.push_back(line); });
  bku::TestList failed;
  log.SelfTest_Main(failed);
  // The folder is set through a free function and outlives the log object, so it is put back
  // before the next test can run.
  bku::SetSelfTestFolder("");
  EXPECT_TRUE(failed.empty());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(folder + "test log.txt"));
  ASSERT_EQ(lines.size(), 4u + 4u + 3u);  // banner, four entries (the diagnostic one is dropped), closing banner
  EXPECT_EQ(lines[1], "TEST LOG");
  EXPECT_EQ(lines[4], "test entry");
  EXPECT_EQ(lines[5], "* Warning: test entry");
  EXPECT_EQ(lines[6], "* Warning: test entry Error: 0 ");
  EXPECT_EQ(lines[7], "test entry");
}

TEST(CLogSelfTest, ALogThatCannotBeWrittenRaises) {
  ScratchFolder scratch;
  // Here the parent folder is absent too, unlike in the test above, and the self-test cannot write
  // its log.
  bku::SetSelfTestFolder(scratch.File("missing/self test/"));
  CLog log;
  bku::TestList failed;
  // The self-test raises an error in this case, so its callers cannot rely on the list of failures
  // alone.
  EXPECT_THROW(log.SelfTest_Main(failed), platform::Error);
  bku::SetSelfTestFolder("");
}

}  // namespace
