// Auto-run requests: their folder, the checks on the output path, the program the engine started.
#include "control/AutoRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Error.h"

// Prepares the folder for requests, checks the paths a request may name and looks after one child
// process. The path checks only ask the file system and answer true or false, while Folder and
// Start turn system errors into raised engine errors. StartedProgram keeps its state in one
// process id: Start sets it, and Running clears it once the child has been collected, which End
// relies on before it sends a signal.
extern char** environ;

namespace velmora::AutoRunRequests {

namespace {

constexpr const char* kFolderName = "AutoRun";

// AT_EACCESS asks for the effective user, the one that opening a file goes by, where plain
// access() would ask for the real user.
bool UserMay(const std::string& path, int mode) { return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0; }

}  // namespace

std::string Folder(const std::string& settingsFolder) {
  if (settingsFolder.empty())
    platform::Raise(platform::err::kPathNotFound, "SimControl.AutoRunRequestFolder",
                    "The engine has no settings folder before its start-up");
  std::string folder = settingsFolder;
  if (folder.back() != '/') folder.push_back('/');
  folder += kFolderName;
  // A folder left by an earlier run gives EEXIST, which counts as success; mode 0700 applies only
  // to a folder made here.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    const int e = errno;
    const int32_t number = e == EACCES || e == EPERM || e == EROFS ? platform::err::kPermissionDenied
                           : e == ENOENT                          ? platform::err::kPathNotFound
                                                                  : platform::err::kPathFileAccessError;
    platform::Raise(number, "SimControl.AutoRunRequestFolder",
                    "The auto-run request folder could not be made: " + folder + " (" + std::strerror(e) + ")");
  }
  return folder + "/";
}

bool IsPrivateFolder(const std::string& folder) {
  // With a slash at its end, lstat would follow a link to its target, so the slashes go first and
  // a link is seen as a link.
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  return absolute.lexically_normal().string();
}

bool IsWritableOutputPath(const std::string& path) {
  if (path.empty() || path.back() == '/') return false;
  const std::filesystem::path p(AbsolutePath(path));
  if (!p.has_filename()) return false;
  const std::string folder = p.parent_path().string();
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || !UserMay(folder, W_OK | X_OK)) return false;
  struct stat st {};
  // Only ENOENT means that the name is free for a new file; after any other failure the path is
  // refused.
  if (::lstat(p.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode) && UserMay(p.string(), W_OK);
}

void StartedProgram::Start(const std::string& path, const std::string& source) {
  Running();  // collects an earlier program that has ended
  std::vector<char*> argv = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno, so rc is what gets sorted and
  // described.
  const int rc = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    const int32_t number = rc == ENOENT || rc == ENOTDIR ? platform::err::kFileNotFound
                           : rc == EACCES || rc == EPERM ? platform::err::kPermissionDenied
                                                         : platform::err::kPathFileAccessError;
    platform::Raise(number, source, "The program could not be started: " + path + " (" + std::strerror(rc) + ")");
  }
  pid_ = pid;
}

bool StartedProgram::Running() noexcept {
  if (pid_ <= 0) return false;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  // Ended and now collected (or not a child of ours any more): nothing to end.
  pid_ = 0;
  return false;
}

bool StartedProgram::End() noexcept {
  if (!Running()) return false;
  // Our own child, not yet collected: its id cannot have passed to another process.
  const bool ended = ::kill(pid_, SIGKILL) == 0;
  int status = 0;
  // SIGKILL has been sent, so this wait collects the child and leaves no zombie; a signal that
  // interrupts the wait only repeats it.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = 0;
  return ended;
}

}  // namespace velmora::AutoRunRequests
