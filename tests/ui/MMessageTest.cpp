// Message reporting: the report text, the four severities with their boxes, log entries and abandon
// error, quiet mode, the message-box wrapper without windows, and the error texts of the conventions.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "UiTestSupport.h"
#include "shell/AppSetting.h"
#include "shell/MException.h"
#include "shell/MMessage.h"
#include "utilities/CLog.h"

namespace {

using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using ui_testing::RecordingHost;
using velmoraui::MMessage;

// Buttons (0 or 4) and icons (16, 32 or 48) use different bits, so a style is one icon joined to
// one button set by |, as in kQuestion | kYesNo = 36. Two icons must not be joined: 16 | 32 gives
// 48, the exclamation.
constexpr int kOk = 0, kYesNo = 4, kCritical = 16, kQuestion = 32, kExclamation = 48;

// ReportTextBuild is called without an object, a log or a host, so the text is checked apart from
// how it is shown. A missing condition still leaves the leading \r, and a missing source leaves
// the text ending in \r\r.
TEST(ReportText, LinesEndWithOneCarriageReturn) {
  const platform::Error e53(53, "X.Y", "D");
  // The cast keeps the 32 bits and reads them as signed: 0x80048437 is 2147779639, and less 2^32
  // that is -2147187657, the number the last row expects.
  const platform::Error cancel(static_cast<int32_t>(0x80048437u), "", "Cancel requested");
  struct Case {
    const char* what;
    std::string source, condition, extra;
    // A null pointer stands for a report without an error, and the text then has no "(error n)"
    // paragraph.
    const platform::Error* error;
    std::string text;
  };
  const Case cases[] = {
      {"nothing", "", "", "", nullptr, "\r"},
      {"condition, error and source", "A.B", "X", "", &e53,
       "Condition:  X\r\rD (error 53)\r\rReported from A.B\r"},
      {"extra text only", "", "", "More", nullptr, "\rMore\r\r"},
      {"everything", "S", "C", "E", &e53, "Condition:  C\r\rD (error 53)\r\rE\r\rReported from S\r"},
      {"numbers above 2^31 read as signed", "", "", "", &cancel, "\rCancel requested (error -2147187657)\r\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MMessage::ReportTextBuild(c.source, c.condition, c.extra, c.error), c.text);
  }
}

class Reports : public ::testing::Test {
protected:
  void SetUp() override {
    // The log is set up and started before messages_ gets its address, so the first report of a
    // test already finds it writing.
    log_.Initialise(dir_.File("log.txt"), 20000, true, false, platform::Variant("test"));
    log_.StartLogging();
    messages_.SetLog(&log_);
  }
  // The whole file is read afresh at each call. It grows through a test, so a search also finds
  // lines from earlier cases.
  std::string Log() const { return ReadBytes(dir_.File("log.txt")); }
  /// The abandon error's number when the report raises one, else 0.
  int32_t Raised(int32_t severity) {
    // Source, condition and extra text are the same for each severity, so differences between
    // cases come from the severity, the answer and the settings.
    return testing_support::ErrorNumberOf([&] { messages_.Report("A.B", "X", "More", severity); });
  }

  // Members are built in this order and destroyed in reverse. messages_ is built from state_ and
  // host_ and is given log_ to write to, so it must stay last, and the folder must outlive the log
  // file in it.
  ScratchFolder dir_;
  bku::CLog log_;
  velmoraui::AppSetting state_;
  RecordingHost host_;
  MMessage messages_{state_, host_};
};

TEST_F(Reports, EachSeverityHasItsBoxTitleLineAndOutcome) {
  const std::string base = "Condition:  X\r\rMore\r\rReported from A.B\r";
  struct Case {
    int32_t severity;
    // What the host returns for the box: 6 is Yes and 7 is No. A No to the query raises the
    // abandon error, while a Yes lets the caller carry on.
    int answer;
    int style;
    const char* title;
    std::string prompt;
    bool raises;
  };
  // Severity 3 leaves out the extra text "More", so its prompt is written out in full instead of
  // being made from base.
  const Case cases[] = {
      {0, 0, kExclamation | kOk, "Warning", base, false},
      {1, 6, kQuestion | kYesNo, "Query", base + "\r\rTry to continue?", false},
      {1, 7, kQuestion | kYesNo, "Query", base + "\r\rTry to continue?", true},
      {2, 0, kCritical | kOk, "Fatal Problem", base + "\r\rThe current operation will be abandoned.", true},
      {3, 0, kExclamation | kOk, "Internal fault", "Condition:  X\r\rReported from A.B\r", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.severity) + " answered " + std::to_string(c.answer));
    // The host is shared by all rows, so its boxes are emptied for the count of one and index 0 to
    // mean this row.
    host_.boxes.clear();
    host_.answer = c.answer;
    EXPECT_EQ(Raised(c.severity), c.raises ? velmoraui::kAbandonError : 0);
    // This must stop the test on failure, because the next lines read boxes[0].
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].style, c.style);
    EXPECT_EQ(host_.boxes[0].title, c.title);
    EXPECT_EQ(host_.boxes[0].prompt, c.prompt);
    EXPECT_NE(Log().find(std::string("* Warning: ") + c.title + ": Condition:  X"), std::string::npos) << Log();
  }
  // The two query rows share title and warning line in the log, so the recorded answers are what
  // tells them apart.
  EXPECT_NE(Log().find("User response =  6"), std::string::npos);
  EXPECT_NE(Log().find("User response =  7"), std::string::npos);
}

TEST_F(Reports, TheAbandonErrorHasNoSourceAndNoDescription) {
  // Catch keeps the source and description as well as the number, which Raised drops.
  const testing_support::Raised r = testing_support::Catch([&] { messages_.Report("A", "B", "", 2); });
  EXPECT_EQ(r.number, velmoraui::kAbandonError);
  EXPECT_EQ(r.source, "");
  EXPECT_EQ(r.description, "");
}

TEST_F(Reports, QuietModeOnlyLogsWarningsAndQueries) {
  messages_.SetQuietMode(true);
  host_.answer = 7;  // a shown query would abandon
  EXPECT_EQ(Raised(0), 0);
  EXPECT_EQ(Raised(1), 0) << "a quiet query carries on as after Yes";
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_NE(Log().find("* Warning: Query: Condition:  X"), std::string::npos) << Log();
  // Each test has its own fixture and so a new log, which makes a missing line meaningful: no box
  // was shown, so no answer was logged.
  EXPECT_EQ(Log().find("User response"), std::string::npos);
  // The host had no boxes up to here, so the two counted below come from severities 2 and 3.
  EXPECT_EQ(Raised(2), velmoraui::kAbandonError);
  EXPECT_EQ(Raised(3), 0);
  ASSERT_EQ(host_.boxes.size(), 2u) << "fatal problems and internal faults are always shown";
  EXPECT_EQ(host_.boxes[0].title, "Fatal Problem");
  EXPECT_EQ(host_.boxes[1].title, "Internal fault");
  // What quiet mode kept from the box reaches the host once, as not shown; what was shown, not.
  ASSERT_EQ(host_.notShown.size(), 2u);
  EXPECT_EQ(host_.notShown[0].title, "Warning");
  EXPECT_EQ(host_.notShown[0].prompt, "Condition:  X\r\rMore\r\rReported from A.B\r");
  EXPECT_EQ(host_.notShown[1].title, "Query");
}

TEST_F(Reports, AnUnknownSeverityShowsAndLogsNothing) {
  // The log is compared with its own earlier content, not with an empty text, so lines written
  // when logging starts do not matter.
  const std::string before = Log();
  EXPECT_EQ(Raised(4), 0);
  EXPECT_EQ(Raised(-1), 0);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(Log(), before);
}

TEST_F(Reports, WithoutWindowsEveryBoxIsLoggedAndAnswersNothing) {
  // Each pass turns on one of the two settings and turns off the other, which shows that either is
  // enough to keep boxes away.
  for (const bool noGui : {true, false}) {
    SCOPED_TRACE(noGui ? "no windows" : "auto run");
    state_.NoGui = noGui;
    state_.AutoRunning = !noGui;
    host_.calls.clear();
    host_.notShown.clear();
    // The result 0 is neither Yes (6) nor No (7), so a caller can tell that nobody answered.
    EXPECT_EQ(messages_.MessageShow("Proceed?", kQuestion | kYesNo, "Title"), 0);
    EXPECT_EQ(host_.calls, std::vector<std::string>{"CloseSplash"}) << "the splash goes, no box is shown";
    EXPECT_NE(Log().find("Message box: Proceed?"), std::string::npos);
    ASSERT_EQ(host_.notShown.size(), 1u) << "the host hears of it (the console prints it)";
    EXPECT_EQ(host_.notShown[0].prompt, "Proceed?");
    EXPECT_EQ(host_.notShown[0].title, "Title");
    // A warning that is not quiet goes through the box's road: handed over once, not twice.
    host_.notShown.clear();
    EXPECT_EQ(Raised(0), 0);
    EXPECT_EQ(host_.notShown.size(), 1u);
  }
  // A query that nobody answers is logged with the answer 0 and carries on.
  EXPECT_EQ(Raised(1), 0);
  // The loop ends with AutoRunning set, so this query still runs without a box. Its answer 0 does
  // not count as No, hence no abandon error.
  EXPECT_NE(Log().find("User response =  0"), std::string::npos) << Log();
  // In the log the paragraph breaks of the prompt become ": ", which keeps the message on one
  // line.
  EXPECT_NE(Log().find("Message box: Condition:  X: More: Reported from A.B: Try to continue?"), std::string::npos)
      << Log();
}

TEST_F(Reports, WithWindowsTheBoxTakesTheProgramsTitleWhenGivenNone) {
  host_.answer = 6;
  EXPECT_EQ(messages_.MessageShow("Hello", kExclamation, ""), 6);
  // The order is part of the check: the splash must be gone before the box appears.
  ASSERT_EQ(host_.calls, (std::vector<std::string>{"CloseSplash", "ShowMessageBox"}));
  EXPECT_EQ(host_.boxes[0].title, velmoraui::kProgramTitle);
}

TEST(ErrorTexts, ExceptionNamesByCode) {
  using velmoraui::MException::ExceptionText;
  EXPECT_EQ(ExceptionText(0xC0000005u), "Access Violation");
  EXPECT_EQ(ExceptionText(0xC0000094u), "Integer Divide By Zero");
  EXPECT_EQ(ExceptionText(0xC00000FDu), "Stack Overflow");
  EXPECT_EQ(ExceptionText(0x80000001u), "Guard Page Violation");
  EXPECT_EQ(ExceptionText(0xC000013Au), "Control-C Exit");
  // Codes without a name are shown as eight hexadecimal digits, filled with zeros on the left, so
  // 0xFF becomes 000000FF.
  EXPECT_EQ(ExceptionText(0xFFu), "Unknown (&H000000FF)");
  EXPECT_EQ(ExceptionText(0xE06D7363u), "Unknown (&HE06D7363)");
}

TEST(ErrorTexts, HandlerMessageNamesLineOnlyWhenKnown) {
  // Line number 0 means that the line is not known, and the words "line n of" are then left out.
  EXPECT_EQ(velmoraui::ProcedureErrorText(53, "D", 0, "AddRun", "User Control", "VelmoraHistory"),
            "Error 53 (D) in procedure AddRun of User Control VelmoraHistory");
  EXPECT_EQ(velmoraui::ProcedureErrorText(53, "D", 12, "AddRun", "User Control", "VelmoraHistory"),
            "Error 53 (D) in line 12 of procedure AddRun of User Control VelmoraHistory");
}

}  // namespace
