// The run logs' limits: "log.txt" cut to its latest lines after every run, completed or not, and
// "log history.txt" growing by completed runs only and rotated before it would pass its limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "SampleRun.h"
#include "TestSupport.h"
#include "control/EngineSession.h"
#include "control/RunLogs.h"
#include "control/SimControl.h"
#include "external/EngineServices.h"
#include "foundation/EngineErrors.h"

using namespace velmora;
using testing_support::Catch;
using testing_support::EnvScope;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

namespace fs = std::filesystem;

/// `count` numbered lines of 100 characters with CR LF, each naming the mark.
std::string NumberedLines(const std::string& mark, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    std::string line = mark + " line " + std::to_string(i) + " ";
    line.resize(98, '.');
    text += line + "\r\n";
  }
  return text;
}

TEST(RunLogLimit, ALongerLogKeepsItsLatestWholeLines) {
  ScratchFolder folder;
  const std::string path = folder.File("log.txt");
  struct Case {
    const char* what;
    std::size_t limit;
  };
  for (const Case c : {Case{"a limit between line ends", 1050}, Case{"a limit on a line end", 1000}}) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, NumberedLines("x", 50));  // 5000 characters
    velmora::RunLogs::CutToLimit(path, c.limit);
    const std::string kept = ReadBytes(path);
    EXPECT_LE(kept.size(), c.limit);
    EXPECT_EQ(kept.rfind("(earlier lines of this log were cut", 0), 0u) << kept.substr(0, 80);
    // After the note, whole lines only, up to the very last one.
    const std::size_t body = kept.find("\r\n") + 2;
    EXPECT_EQ(kept.compare(body, 2, "x "), 0) << kept.substr(body, 20);
    EXPECT_NE(kept.find("x line 50 "), std::string::npos);
    EXPECT_GT(kept.size(), c.limit - 200) << "no more is dropped than a line and the note";
  }
  // A log within its limit is not touched.
  const std::string short_log = NumberedLines("y", 3);
  WriteBytes(path, short_log);
  velmora::RunLogs::CutToLimit(path, 1000);
  EXPECT_EQ(ReadBytes(path), short_log);
}

/// A started engine in scratch folders whose run log receives `extra` more lines at its first line.
class RunLogFiles : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(home_.File("data"));
    control_.Initialise();
    ASSERT_TRUE(testing_support::OpenOneStateSweep(control_, project_.Path(), true));
    // A lap run (mode 4) of this event fails at its first corner: its cornering tolerance is refused.
    control_.Session().CurrentEvent()->SetSSSCIterationTolerance(0);
    control_.LogMessage.Subscribe([this](const std::string&, bku::ELogAction) {
      if (extra_.empty() || adding_) return;
      adding_ = true;
      control_.Services().RunLog().AddEntry(extra_, bku::logExact);
      extra_.clear();
      adding_ = false;
    });
  }
  /// One run in the run mode with the extra lines; the error number it raised.
  int32_t Run(int32_t mode, const std::string& extra) {
    extra_ = extra;
    control_.SetRunMode(mode);
    return Catch([&] { control_.RunStart(); }).number;
  }
  std::string History() const { return ReadBytes(project_.File("log history.txt")); }
  std::string OldHistory() const { return ReadBytes(project_.File(velmora::RunLogs::kOldHistoryFileName)); }

  ScratchFolder home_;
  EnvScope settings_{"VELMORA_SETTINGS_DIR", home_.File("settings")};
  EnvScope data_{"XDG_DATA_HOME", home_.File("data")};
  ScratchFolder project_;
  SimControl control_;
  std::string extra_;
  bool adding_ = false;
};

TEST_F(RunLogFiles, EveryRunLeavesItsLogWithinTheLimit) {
  // 80000 characters of extra lines: a completed run and a failed one both end within 50000.
  struct Case {
    const char* what;
    int32_t mode;
    int32_t error;
  };
  for (const Case c : {Case{"completed", 2, 0}, Case{"failed", 4, err::kDerivedTablesFailed}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(c.mode, NumberedLines(c.what, 800)), c.error);
    const std::string log = ReadBytes(project_.File("log.txt"));
    EXPECT_LE(log.size(), velmora::RunLogs::kRunLogLimit);
    EXPECT_NE(log.find(std::string(c.what) + " line 800 "), std::string::npos);
  }
  EXPECT_NE(ReadBytes(project_.File("log.txt")).find("failed line 800"), std::string::npos);
}

TEST_F(RunLogFiles, ALongRunKeepsItsLogNearTheLimitWhileItRuns) {
  // 200000 characters logged line by line during one run: the file never holds much more than twice the
  // limit, and the latest line is always in it.
  std::size_t largest = 0;
  bool latestKept = true;
  int written = 0;
  bool adding = false;
  control_.LogMessage.Subscribe([&](const std::string&, bku::ELogAction) {
    if (adding || written > 0) return;
    adding = true;
    for (written = 1; written <= 2000; ++written) {
      const std::string line = "long run line " + std::to_string(written) + " " + std::string(80, 'x');
      control_.Services().RunLog().AddEntry(line, bku::logExact);
      const std::string log = ReadBytes(project_.File("log.txt"));
      largest = std::max(largest, log.size());
      latestKept = latestKept && log.find(line) != std::string::npos;
    }
    adding = false;
  });
  EXPECT_EQ(Run(2, ""), 0);
  EXPECT_GT(written, 2000);
  EXPECT_LE(largest, 2 * velmora::RunLogs::kRunLogLimit + 200);
  EXPECT_TRUE(latestKept);
  EXPECT_LE(ReadBytes(project_.File("log.txt")).size(), velmora::RunLogs::kRunLogLimit);
}

TEST_F(RunLogFiles, OnlyCompletedRunsGoToTheHistoryWhichIsRotatedBeforeItPassesItsLimit) {
  // Runs of about 20000 characters: two fit the history, the third moves them to the old history.
  ASSERT_EQ(Run(2, NumberedLines("first", 200)), 0);
  ASSERT_EQ(Run(4, NumberedLines("failed", 200)), err::kDerivedTablesFailed);
  ASSERT_EQ(Run(2, NumberedLines("second", 200)), 0);
  std::string history = History();
  EXPECT_NE(history.find("first line 200"), std::string::npos);
  EXPECT_NE(history.find("second line 200"), std::string::npos);
  EXPECT_EQ(history.find("failed line"), std::string::npos) << "a failed run is no part of the history";
  EXPECT_FALSE(fs::exists(project_.File(velmora::RunLogs::kOldHistoryFileName)));

  ASSERT_EQ(Run(2, NumberedLines("third", 200)), 0);
  history = History();
  EXPECT_LE(history.size(), velmora::RunLogs::kHistoryLimit);
  EXPECT_NE(history.find("third line 200"), std::string::npos);
  EXPECT_EQ(history.find("first line"), std::string::npos);
  const std::string old = OldHistory();
  EXPECT_NE(old.find("first line 1 "), std::string::npos);
  EXPECT_NE(old.find("second line 200"), std::string::npos);

  // The next rotation replaces the older history: two generations at most.
  ASSERT_EQ(Run(2, NumberedLines("fourth", 200)), 0);
  ASSERT_EQ(Run(2, NumberedLines("fifth", 200)), 0);
  EXPECT_EQ(OldHistory().find("first line"), std::string::npos);
  EXPECT_NE(OldHistory().find("fourth line 200"), std::string::npos);
  EXPECT_NE(History().find("fifth line 200"), std::string::npos);
  EXPECT_LE(History().size(), velmora::RunLogs::kHistoryLimit);
  EXPECT_LE(OldHistory().size(), velmora::RunLogs::kHistoryLimit);
}

// A link in the project folder named like one of the run's logs never takes a run's lines into the file
// it points at, whether the run completes or fails; the run itself goes on.
TEST_F(RunLogFiles, ALinkNamedLikeALogIsNeverWrittenThrough) {
  ScratchFolder elsewhere;
  for (const char* log : {"log history.txt", "log.txt", velmora::RunLogs::kOldHistoryFileName}) {
    for (const int32_t mode : {2, 4}) {
      SCOPED_TRACE(std::string(log) + " in run mode " + std::to_string(mode));
      const std::string target = elsewhere.File("precious.txt");
      WriteBytes(target, std::string(60000, 'p'));  // beyond every limit, so a cut or a rotation would touch it
      fs::remove(project_.File(log));
      fs::create_symlink(target, project_.File(log));
      Run(mode, NumberedLines("run", 300));
      EXPECT_EQ(ReadBytes(target), std::string(60000, 'p'));
      EXPECT_EQ(fs::file_size(target), 60000u);
      fs::remove(project_.File(log));
    }
  }
}

}  // namespace
