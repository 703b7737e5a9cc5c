// Auto run: the request the engine leaves for the windowed program in its private folder, the program
// found or started (and only the started one ended), the checks made before anything is written or
// started, and AutoRunComplete once the request has been taken.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "control/AutoRun.h"
#include "control/SimControl.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibProcessInfo.h"
#include "platform/Settings.h"
#include "utilities/CFileStream.h"

extern char** environ;

using namespace velmora;
using testing_support::Catch;
using testing_support::EnvScope;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

namespace fs = std::filesystem;

constexpr const char* kApp = "Velmora2";
constexpr const char* kSection = "Settings";

class AutoRunRequest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(home_.File("data"));
    control_.Initialise();
    // A copy of the stand-in program under a name no other process has.
    static int copies = 0;
    // The process is looked up by name, so the name must differ between test processes running at
    // once (the pid) and between tests in one process (the counter): the second test of process
    // 4321 gets "velmora-fake-ui-4321-2".
    name_ = "velmora-fake-ui-" + std::to_string(::getpid()) + "-" + std::to_string(++copies);
    program_ = home_.File(name_);
    fs::copy_file(VELMORA_FAKE_PROGRAM, program_);
    fs::permissions(program_, fs::perms::owner_all);
    control_.SetAutoRunProgramName(name_);
    WriteBytes(event_, "[FILEVERSION]\tEVENT 2.2\r\n");
  }
  void TearDown() override {
    control_.AutoRunEnd();
    // spawned_ is 0 unless StartByHand ran, and kill with pid 0 would signal the test's own
    // process group. The waitpid afterwards reaps the child so that no zombie keeps its name.
    if (spawned_ > 0) {
      ::kill(spawned_, SIGKILL);
      ::waitpid(spawned_, nullptr, 0);
    }
  }
  // The folder comes with its trailing slash, so the file name is appended directly.
  std::string Request() const { return control_.AutoRunRequestFolder() + "autorun.txt"; }
  /// Starts the stand-in as if the user had started the program.
  void StartByHand() {
    char* argv[] = {program_.data(), nullptr};
    ASSERT_EQ(::posix_spawn(&spawned_, program_.c_str(), nullptr, nullptr, argv, environ), 0);
    // posix_spawn can return before the child shows under its own name, and AutoRun must find it
    // running.
    WaitUntil([&] {
      std::string path;
      return MLibProcessInfo::FindRunningProcess(name_, path);
    });
  }
  /// Waits up to 10 s for the condition.
  static bool WaitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 200; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last look after the final sleep, so a condition met during those 50 ms still counts.
    return condition();
  }
  bool Running() const {
    std::string path;
    return MLibProcessInfo::FindRunningProcess(name_, path);
  }

  // Declaration order matters: the initialisers below call home_.File, and both environment
  // variables must be set before control_ is constructed. Destruction runs in reverse, so control_
  // goes while its folders and variables still exist.
  ScratchFolder home_;
  EnvScope settings_{"VELMORA_SETTINGS_DIR", home_.File("settings")};
  EnvScope data_{"XDG_DATA_HOME", home_.File("data")};
  SimControl control_;
  std::string name_;
  std::string program_;
  std::string event_ = home_.File("event.evt");
  pid_t spawned_ = 0;
};

TEST_F(AutoRunRequest, TheRequestFolderIsPrivateToTheUser) {
  const std::string folder = control_.AutoRunRequestFolder();
  EXPECT_EQ(folder.rfind(control_.SettingsFolder(), 0), 0u) << folder;
  struct stat st {};
  // The trailing slash is cut off because lstat on "name/" follows a symbolic link; without it a
  // link would be reported as a link and fail the S_ISDIR check.
  ASSERT_EQ(::lstat(folder.substr(0, folder.size() - 1).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(AutoRunRequest, AStartedProgramTakesTheRequestAndOnlyItIsEnded) {
  const std::string out = home_.File("results.csv");
  // Set before AutoRun, because the started program inherits the environment as it is at that
  // moment.
  const EnvScope request("VELMORA_FAKE_REQUEST", Request());
  int completed = 0;
  control_.AutoRunComplete.Subscribe([&] { ++completed; });
  control_.SetAutoRunAppPath(program_);
  ASSERT_FALSE(Running());

  ASSERT_TRUE(control_.AutoRun(event_, out));
  // The program's settings were switched on for it before it started.
  EXPECT_EQ(platform::GetSetting(kApp, kSection, "AutoRun"), "True");
  EXPECT_EQ(platform::GetSetting(kApp, kSection, "AutoRunPeriod"), "1");
  EXPECT_EQ(control_.AutoRunRequestPath(), Request());
  EXPECT_TRUE(control_.Timer().IsRunning());

  // The program takes the request; the next tick after that sees it gone, once.
  ASSERT_TRUE(WaitUntil([&] { return !fs::exists(Request()); }));
  EXPECT_EQ(ReadBytes(out), "served");
  // The tick is made by hand at the time it is due, so the test does not wait for the timer.
  control_.Timer().Tick(control_.Timer().NextTickTime());
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(control_.Timer().IsRunning());
  control_.Timer().Tick(control_.Timer().NextTickTime() + 5);
  EXPECT_EQ(completed, 1);

  EXPECT_TRUE(Running());
  EXPECT_TRUE(control_.AutoRunEnd().IsEmpty());
  EXPECT_FALSE(Running()) << "the engine ends the program it started";
  EXPECT_EQ(platform::GetSetting(kApp, kSection, "AutoRun"), "False");
}

TEST_F(AutoRunRequest, ARunningProgramIsUsedWhenItsAutoRunIsOnAndNeverEnded) {
  StartByHand();
  platform::SaveSetting(kApp, kSection, "AutoRun", "False");
  const auto refused = Catch([&] { control_.AutoRun(event_, home_.File("out.csv")); });
  EXPECT_EQ(refused.number, err::kAutoRunNotEnabled);
  EXPECT_EQ(refused.source, "VelmoraCalc.SimControl.AutoRun");
  EXPECT_EQ(refused.description, "AutoRun is not enabled in current instance of Velmora");
  EXPECT_FALSE(fs::exists(Request()));

  platform::SaveSetting(kApp, kSection, "AutoRun", "True");
  ASSERT_TRUE(control_.AutoRun(event_, home_.File("out.csv")));
  ASSERT_TRUE(fs::exists(Request()));
  bku::CFileStream stream;
  std::string text;
  // FileRead fills both the stream's fields and the raw text; the text is needed to check the
  // order of the two fields.
  ASSERT_TRUE(stream.FileRead(Request(), text));
  EXPECT_EQ(stream.GetFieldString("INPUT_FILEPATH").ToString(), event_);
  EXPECT_EQ(stream.GetFieldString("OUTPUT_FILEPATH").ToString(), home_.File("out.csv"));
  EXPECT_LT(text.find("INPUT_FILEPATH"), text.find("OUTPUT_FILEPATH"));

  control_.AutoRunEnd();
  EXPECT_TRUE(Running()) << "a program the user started is not the engine's to end";
  // With WNOHANG, 0 means the child has not changed state; an ended child would return its pid.
  EXPECT_EQ(::waitpid(spawned_, nullptr, WNOHANG), 0);
}

TEST_F(AutoRunRequest, TheRequestNamesWholePaths) {
  const fs::path before = fs::current_path();
  fs::current_path(home_.Path());
  const std::string here = fs::current_path().string() + "/";  // as the system spells the folder
  platform::SaveSetting(kApp, kSection, "AutoRun", "True");
  StartByHand();
  // The result is kept and the working folder restored before any ASSERT, since a failing ASSERT
  // leaves the test at once and would strand later tests in a scratch folder. "sub" is not created
  // here, so "sub/../out.csv" has to come out as "out.csv" without it.
  const bool ran = control_.AutoRun("event.evt", "sub/../out.csv");
  fs::current_path(before);
  ASSERT_TRUE(ran);
  bku::CFileStream stream;
  std::string text;
  ASSERT_TRUE(stream.FileRead(Request(), text));
  EXPECT_EQ(stream.GetFieldString("INPUT_FILEPATH").ToString(), here + "event.evt");
  EXPECT_EQ(stream.GetFieldString("OUTPUT_FILEPATH").ToString(), here + "out.csv");
}

TEST_F(AutoRunRequest, RefusalsComeBeforeAnythingIsWrittenOrStarted) {
  fs::create_directories(home_.File("folder"));
  WriteBytes(home_.File("target.csv"), "x");
  fs::create_symlink(home_.File("target.csv"), home_.File("link.csv"));
  // A folder whose name the request's code page cannot hold, beside the one its "?" would name.
  fs::create_directories(home_.File("\xc5\x81\xc3\xb3" "d\xc5\xba"));  // "Łódź"
  // The literals are split before "d" because a hex escape would otherwise take that letter as
  // another digit.
  fs::create_directories(home_.File("?\xc3\xb3" "d?"));
  WriteBytes(home_.File("\xc5\x81\xc3\xb3" "d\xc5\xba/e.evt"), ReadBytes(event_));
  // A real event stands at the "?" spelling too, so a lossy conversion of the path would find a
  // file; the refusal must come from the conversion itself.
  WriteBytes(home_.File("?\xc3\xb3" "d?/e.evt"), ReadBytes(event_));
  struct Case {
    const char* what;
    std::string event, output;
    std::function<void()> prepare;
    int32_t number;
    const char* description;
  };
  // No application path is set and no copy is running, so a request that passes the other checks
  // ends in 53. The cases expecting another number therefore also show that their check comes
  // before the search for the program. A null description means only the number is compared.
  const Case cases[] = {
      {"no event file", home_.File("none.evt"), home_.File("o.csv"), [] {}, err::kArgumentOutOfRange,
       "Event file path not found."},
      {"an event path that is a folder", home_.File("folder"), home_.File("o.csv"), [] {}, err::kArgumentOutOfRange,
       "Event file path not found."},
      {"an output folder that does not exist", event_, home_.File("none/o.csv"), [] {}, err::kArgumentOutOfRange, nullptr},
      {"an output path that is a folder", event_, home_.File("folder"), [] {}, err::kArgumentOutOfRange, nullptr},
      {"an output path that is a link", event_, home_.File("link.csv"), [] {}, err::kArgumentOutOfRange, nullptr},
      {"a request folder others may write to", event_, home_.File("o.csv"),
       [&] { ::chmod(control_.AutoRunRequestFolder().c_str(), 0777); }, 70, nullptr},
      {"no program to start", event_, home_.File("o.csv"), [] {}, 53, "Velmora executable not found"},
      {"an event in a folder beyond the request's code page", home_.File("\xc5\x81\xc3\xb3" "d\xc5\xba/e.evt"),
       home_.File("o.csv"), [] {}, err::kArgumentOutOfRange, nullptr},
      {"an output beyond the request's code page", event_, home_.File("\xc5\x81\xc3\xb3" "d\xc5\xba/o.csv"), [] {},
       err::kArgumentOutOfRange, nullptr},
      {"a link where the request goes", event_, home_.File("o.csv"),
       [&] { fs::create_symlink(home_.File("target.csv"), Request()); }, 75, nullptr},
      {"a folder where the request goes", event_, home_.File("o.csv"),
       [&] {
         fs::remove(Request());
         fs::create_directory(Request());
       },
       75, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::chmod(control_.AutoRunRequestFolder().c_str(), 0700);
    c.prepare();
    // symlink_status looks at the link itself, not its target. Some cases put a link or folder at
    // the request's path, so the check after the call is that its presence is unchanged, not that
    // it is absent.
    const bool prepared = fs::exists(fs::symlink_status(Request()));
    const auto r = Catch([&] { control_.AutoRun(c.event, c.output); });
    EXPECT_EQ(r.number, c.number) << r.description;
    if (c.description != nullptr) {
      EXPECT_EQ(r.description, c.description);
    }
    EXPECT_EQ(fs::exists(fs::symlink_status(Request())), prepared) << "no request is written";
    EXPECT_FALSE(platform::HasSetting(kApp, kSection, "AutoRun")) << "the settings are written only to start a program";
    EXPECT_FALSE(control_.Timer().IsRunning());
    EXPECT_FALSE(Running());
    std::error_code ec;
    // Removes what the case put there, the link and not its target, so the next case starts with
    // the path free.
    fs::remove_all(Request(), ec);
  }
  // Neither the link given as output nor the one at the request's path was written through.
  EXPECT_EQ(ReadBytes(home_.File("target.csv")), "x");
}

TEST_F(AutoRunRequest, AnApplicationPathMustNameAFile) {
  control_.SetAutoRunAppPath(program_);
  const auto r = Catch([&] { control_.SetAutoRunAppPath(home_.File("none")); });
  EXPECT_EQ(r.number, err::kArgumentOutOfRange);
  EXPECT_EQ(r.description, "The application path provided (" + home_.File("none") + ") does not exist.");
  // The refused path leaves the earlier one in place.
  EXPECT_EQ(control_.AutoRunAppPath(), program_);
}

}  // namespace
