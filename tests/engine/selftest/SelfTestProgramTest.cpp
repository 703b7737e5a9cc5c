// velmora-selftest: the report of both suites and the exit status, run as the built program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "foundation/MLibDataClass.h"

using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

struct ProgramRun {
  // Stays -1 when the pipe cannot be opened, and is -1 again when the program did not exit
  // normally; a real exit status is 0 to 255, so the two cannot be confused.
  int status = -1;
  std::string output;
};

// Runs the program on a copy of the shipped engine reference folder; `edit` may change the copy first.
template <class Edit>
ProgramRun RunOnCopy(Edit edit) {
  ScratchFolder dir;
  const std::string shipped = velmora::MLibDataClass::DefaultSelfTestFolder();
  // The iterator does not descend, and copy_file throws on a sub-folder, so this relies on a flat
  // reference folder.
  for (const auto& entry : std::filesystem::directory_iterator(shipped))
    std::filesystem::copy_file(entry.path(), dir.File(entry.path().filename().string()));
  edit(dir);
  ProgramRun run;
  // The quotes keep paths with blanks whole. popen passes on standard output alone, so 2>&1 brings
  // error text into the report too.
  const std::string command = std::string("'") + VELMORA_SELFTEST_PROGRAM + "' --engine-folder '" + dir.Path() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  // pclose waits for the program and answers a wait status, not the exit status, hence the
  // unpacking below.
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(SelfTestProgram, ReportsBothSuitesAndEndsWithZeroWhenEverythingPassed) {
  const ProgramRun run = RunOnCopy([](const ScratchFolder&) {});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::size_t utilities = run.output.find("Utilities self-test suite");
  const std::size_t engine = run.output.find("Engine self-test suite");
  ASSERT_NE(utilities, std::string::npos) << run.output;
  ASSERT_NE(engine, std::string::npos) << run.output;
  // Positions in the one captured text stand for the order in time.
  EXPECT_LT(utilities, engine) << "the utilities' suite runs first";
  EXPECT_NE(run.output.find("Passed: 9 of 9 classes; failed tests: 0"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("; failed: 0\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Failed the following tests"), std::string::npos) << run.output;
}

TEST(SelfTestProgram, NamesTheFailedTestsWithTheirReasonsAndEndsWithOne) {
  const ProgramRun run = RunOnCopy([](const ScratchFolder& dir) {
    // Only the scratch copy loses the file; the shipped folder stays whole for the other tests.
    std::filesystem::remove(dir.File("ref self test gearbox.gbx"));
  });
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("Failed the following tests:\n  SelfTest_Serialise_gearbox.gbx: error 53"), std::string::npos)
      << run.output;
  // The newline closes the number, so a count such as 10 would not match.
  EXPECT_NE(run.output.find("; failed: 1\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Some self tests failed"), std::string::npos) << run.output;
}

TEST(SelfTestProgram, AWrongCommandLineEndsWithTwo) {
  const std::string command = std::string("'") + VELMORA_SELFTEST_PROGRAM + "' --no-such-option 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  // The text is dropped but read to its end, so that the program is not cut off by a closed pipe
  // before it sets its exit status.
  while (std::fread(buffer, 1, sizeof buffer, pipe) > 0) {
  }
  const int status = ::pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
