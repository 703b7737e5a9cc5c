// Finding and ending processes by executable name. Every process these tests look for or end is a
// child they started themselves from a copy of a program under a name of their own, in a scratch
// folder, so no other process can match.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "foundation/MLibProcessInfo.h"

extern char** environ;

namespace MLibProcessInfo = velmora::MLibProcessInfo;
namespace fs = std::filesystem;

namespace {

constexpr const char* kChildName = "VELMORA_TEST_END_OWN_NAME";
constexpr const char* kChildReady = "VELMORA_TEST_READY_FILE";
constexpr const char* kChildGo = "VELMORA_TEST_GO_FILE";

bool WaitForFile(const char* path) {
  for (int n = 0; n < 1000; ++n) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Run as a child (a copy of this program under its own name): first, alone under that name, it must
// not end itself; then, once a sleeping process of the same name runs beside it, it must end that
// one and still not itself. The exit code tells the parent what happened.
int RunAsChildWhenAsked() {
  const char* name = std::getenv(kChildName);
  if (name == nullptr) return 0;
  const bool alone = MLibProcessInfo::EndProcessByName(name);
  std::ofstream(std::getenv(kChildReady)) << "ready";
  if (!WaitForFile(std::getenv(kChildGo))) std::_Exit(13);
  const bool beside = MLibProcessInfo::EndProcessByName(name);
  std::_Exit(alone ? 11 : beside ? 10 : 12);
}

[[maybe_unused]] const int kChildMode = RunAsChildWhenAsked();

// A program of ours under a chosen name: a copy of `source` in `folder`.
std::string CopyProgram(const std::string& source, const std::string& folder, const std::string& name) {
  fs::create_directories(folder);
  const std::string target = folder + "/" + name;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing);
  fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  return fs::canonical(target).string();
}

// A name no other process carries: the test's own process id and a tag.
std::string UniqueName(const std::string& tag) { return "VelmSvc" + tag + "-" + std::to_string(::getpid()); }

// A child process started by the test; killed and reaped when the object goes, unless reaped before.
class Child {
public:
  Child(const std::string& path, std::vector<std::string> args, std::vector<std::string> extraEnv = {}) {
    std::vector<char*> argv;
    args.insert(args.begin(), fs::path(path).filename().string());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    for (std::string& e : extraEnv) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  }
  // A child that runs `path` as another user (only a privileged test process can start one).
  static Child AsUser(const std::string& path, uid_t uid, gid_t gid) {
    Child c;
    c.pid_ = ::fork();
    if (c.pid_ == 0) {
      if (::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(127);
      char* const argv[] = {const_cast<char*>("sleep"), const_cast<char*>("30"), nullptr};
      ::execv(path.c_str(), argv);
      ::_exit(127);
    }
    return c;
  }
  Child(Child&& other) noexcept : pid_(other.pid_), reaped_(other.reaped_) { other.pid_ = -1; }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }

  pid_t Pid() const { return pid_; }
  /// Whether the child is still running (not ended, not reaped).
  bool Running() {
    if (reaped_) return false;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      status_ = status;
    }
    return r == 0;
  }
  /// Waits up to ten seconds for the child to end; true with its wait status when it did.
  bool WaitEnded(int& status) {
    for (int n = 0; n < 1000 && Running(); ++n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    status = status_;
    return reaped_;
  }
  /// Waits for the child to end and tells whether it was killed outright.
  bool WasKilled() {
    int status = 0;
    return WaitEnded(status) && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

private:
  Child() = default;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

std::string SleepProgram() { return fs::exists("/usr/bin/sleep") ? "/usr/bin/sleep" : "/bin/sleep"; }

}  // namespace

TEST(FindRunningProcess, MatchesTheWholeExecutableNameExactly) {
  testing_support::ScratchFolder dir;
  const std::string name = UniqueName("Sleep");
  const std::string program = CopyProgram(SleepProgram(), dir.Path() + "bin", name);
  Child child(program, {"30"});
  ASSERT_GT(child.Pid(), 0);

  std::string path = "left over";
  EXPECT_TRUE(MLibProcessInfo::FindRunningProcess(name, path));
  EXPECT_EQ(path, program);

  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::vector<std::string> misses = {lower, name.substr(3), name.substr(0, name.size() - 1), "x" + name,
                                           name + ".exe", "bin/" + name, ""};
  for (const std::string& miss : misses) {
    path = "left over";
    EXPECT_FALSE(MLibProcessInfo::FindRunningProcess(miss, path)) << miss;
    EXPECT_EQ(path, "") << miss;
  }
  EXPECT_TRUE(child.Running());
}

TEST(EndProcessByName, EndsTheFirstExactMatchOnly) {
  testing_support::ScratchFolder dir;
  const std::string name = UniqueName("End");
  // Started first, so it comes first in the process list: a longer name that ends with the name.
  Child prefixed(CopyProgram(SleepProgram(), dir.Path() + "bin", "Pre" + name), {"30"});
  Child upper(CopyProgram(SleepProgram(), dir.Path() + "bin", "VELM" + name.substr(4)), {"30"});
  Child exact(CopyProgram(SleepProgram(), dir.Path() + "bin", name), {"30"});
  Child second(CopyProgram(SleepProgram(), dir.Path() + "other", name), {"30"});
  ASSERT_GT(second.Pid(), 0);

  EXPECT_TRUE(MLibProcessInfo::EndProcessByName(name));
  EXPECT_TRUE(exact.WasKilled());
  EXPECT_TRUE(second.Running()) << "only the first match is ended";
  EXPECT_TRUE(prefixed.Running());
  EXPECT_TRUE(upper.Running());

  EXPECT_TRUE(MLibProcessInfo::EndProcessByName(name));
  EXPECT_TRUE(second.WasKilled());
  EXPECT_FALSE(MLibProcessInfo::EndProcessByName(name)) << "none left";
  EXPECT_FALSE(MLibProcessInfo::EndProcessByName(""));
  EXPECT_TRUE(prefixed.Running());
  EXPECT_TRUE(upper.Running());
}

TEST(EndProcessByName, NeverEndsTheCallingProcess) {
  testing_support::ScratchFolder dir;
  const std::string name = UniqueName("Self");
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string ready = dir.File("ready");
  const std::string go = dir.File("go");
  Child caller(CopyProgram(self, dir.Path() + "caller", name), {},
               {std::string(kChildName) + "=" + name, std::string(kChildReady) + "=" + ready,
                std::string(kChildGo) + "=" + go, "LD_LIBRARY_PATH=" + fs::path(self).parent_path().string()});
  ASSERT_GT(caller.Pid(), 0);
  for (int n = 0; n < 1000 && caller.Running() && !fs::exists(ready); ++n)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(ready)) << "the calling child did not get past its first call";
  Child sleeper(CopyProgram(SleepProgram(), dir.Path() + "sleeper", name), {"30"});
  ASSERT_GT(sleeper.Pid(), 0);
  testing_support::WriteBytes(go, "go");

  int status = 0;
  ASSERT_TRUE(caller.WaitEnded(status));
  ASSERT_TRUE(WIFEXITED(status)) << "the calling child was ended";
  EXPECT_EQ(WEXITSTATUS(status), 10) << "11: it ended itself when alone; 12: it did not end the other one";
  EXPECT_TRUE(sleeper.WasKilled());
}

TEST(EndProcessByName, LeavesOtherUsersProcessesAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the privilege to start a process as another user";
  testing_support::ScratchFolder dir;
  const std::string name = UniqueName("Other");
  const std::string program = CopyProgram(SleepProgram(), dir.Path() + "bin", name);
  Child other = Child::AsUser(program, 65534, 65534);
  ASSERT_GT(other.Pid(), 0);
  // Wait until the child runs the program (its executable is the copy, no longer this test).
  std::string path;
  for (int n = 0; n < 500; ++n) {
    std::error_code ec;
    if (fs::read_symlink("/proc/" + std::to_string(other.Pid()) + "/exe", ec).filename() == name) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(other.Running());

  EXPECT_FALSE(MLibProcessInfo::FindRunningProcess(name, path));
  EXPECT_FALSE(MLibProcessInfo::EndProcessByName(name));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(other.Running());
}

TEST(DropLastChar, RemovesOneWholeCharacter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"velmoraui\\", "velmoraui"}, {"a", ""}, {"", ""}, {"20\xC2\xB0", "20"}, {"\xE2\x82\xAC" "5\xE2\x82\xAC", "\xE2\x82\xAC" "5"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(MLibProcessInfo::DropLastChar(in), out) << in;
  EXPECT_EQ(MLibProcessInfo::GetPlatformId(), 2);
}
