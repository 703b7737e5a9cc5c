// What a place that catches an error and goes on says of it: the line, the sink it goes to (the program's
// start-up log while the program lives), the abandon error that says nothing, and a sink that fails.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/Error.h"
#include "shell/AppSetting.h"
#include "shell/Caught.h"
#include "shell/MMessage.h"

namespace {

using velmoraui::CaughtText;
using velmoraui::LogCaught;
using velmoraui::SetCaughtSink;

/// Collects what LogCaught writes while it lives and sets the sink before it back.
class Lines {
public:
  Lines() : previous_(SetCaughtSink([this](const std::string& line) { lines.push_back(line); })) {}
  ~Lines() { SetCaughtSink(std::move(previous_)); }
  std::vector<std::string> lines;

private:
  velmoraui::CaughtSink previous_;
};

TEST(Caught, TheLineNamesTheCatcherTheErrorAndWhereItWasRaised) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"raised elsewhere", CaughtText("A.Catcher", platform::Error(53, "B.Reader", "File not found: x.dat"))},
      {"raised by the catcher", CaughtText("A.Catcher", platform::Error(5, "A.Catcher", "Bad"))},
      {"without a source", CaughtText("A.Catcher", platform::Error(13, "", "Type mismatch"))},
      {"another exception", CaughtText("A.Catcher", std::runtime_error("no thread"))},
  };
  const char* expected[] = {"A.Catcher: File not found: x.dat (error 53, raised in B.Reader)", "A.Catcher: Bad (error 5)",
                            "A.Catcher: Type mismatch (error 13)", "A.Catcher: no thread"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(cases[i].text, expected[i]);
  }
}

TEST(Caught, GoesToTheSinkExceptTheAbandonErrorAndSurvivesAFailingSink) {
  {
    Lines outer;
    {
      Lines inner;
      LogCaught("A.B", platform::Error(5, "C.D", "Bad"));
      LogCaught("A.B", platform::Error(velmoraui::kAbandonError, "", ""));
      EXPECT_EQ(inner.lines, std::vector<std::string>{"A.B: Bad (error 5, raised in C.D)"})
          << "the abandon error follows a report that was shown and logged";
    }
    LogCaught("E.F", std::runtime_error("x"));
    EXPECT_EQ(outer.lines, std::vector<std::string>{"E.F: x"}) << "the sink before is set back";
  }
  velmoraui::CaughtSink before = SetCaughtSink([](const std::string&) { throw std::runtime_error("sink broken"); });
  EXPECT_NO_THROW(LogCaught("G.H", std::runtime_error("y")));
  SetCaughtSink(std::move(before));
}

/// A host whose splash cannot be closed: every message box meets a failure it goes on from.
class SplashFails : public ui_testing::RecordingHost {
public:
  void CloseSplash() override { platform::Raise(91, "Splash.Close", "The splash is gone"); }
};

TEST(Caught, AMessageBoxGoesOnFromAFailedSplashAndSaysSo) {
  Lines lines;
  velmoraui::AppSetting state;
  state.NoGui = true;
  SplashFails host;
  velmoraui::MMessage messages(state, host);
  EXPECT_EQ(messages.MessageShow("Hello", 0, "T"), 0);
  ASSERT_EQ(host.notShown.size(), 1u) << "the box is handed on all the same";
  EXPECT_EQ(lines.lines, std::vector<std::string>{"MMessage.MessageShow: The splash is gone (error 91, raised in Splash.Close)"});
}

class CaughtInTheProgram : public ui_testing::ProgramTest {};

TEST_F(CaughtInTheProgram, WhatIsCaughtGoesToTheStartupLogWhileTheProgramLives) {
  Lines before;
  Started();
  LogCaught("Place.Caught", platform::Error(5, "Deep.Inner", "Gone"));
  EXPECT_NE(LogText().find("Place.Caught: Gone (error 5, raised in Deep.Inner)"), std::string::npos) << LogText();
  EXPECT_TRUE(before.lines.empty()) << "the program's sink replaces the one before it";
  program_.reset();
  LogCaught("After.End", std::runtime_error("z"));
  EXPECT_EQ(before.lines, std::vector<std::string>{"After.End: z"}) << "the program sets the sink before it back";
}

}  // namespace
