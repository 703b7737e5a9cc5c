// Finding and ending processes by executable name, through /proc.
#include "foundation/MLibProcessInfo.h"

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

// The C library declares the process-handle calls without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace velmora::MLibProcessInfo {

namespace {

// The process ids listed in /proc, lowest first.
std::vector<pid_t> ProcessIds() {
  std::vector<pid_t> ids;
  DIR* dir = ::opendir("/proc");
  if (dir == nullptr) return ids;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    long long id = 0;
    for (char c : name) {
      id = id * 10 + (c - '0');
      if (id > 0x7fffffffLL) break;
    }
    if (id > 0 && id <= 0x7fffffffLL) ids.push_back(static_cast<pid_t>(id));
  }
  ::closedir(dir);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Whether the process's real and effective user are the current user.
bool OwnedByCurrentUser(pid_t pid) {
  std::string status;
  if (!platform::ReadFileBytes("/proc/" + std::to_string(pid) + "/status", status)) return false;
  const std::size_t at = status.find("\nUid:");
  if (at == std::string::npos) return false;
  const char* p = status.c_str() + at + 5;
  char* end = nullptr;
  const unsigned long realUid = std::strtoul(p, &end, 10);
  if (end == p) return false;
  p = end;
  const unsigned long effectiveUid = std::strtoul(p, &end, 10);
  if (end == p) return false;
  const auto me = static_cast<unsigned long>(::getuid());
  return realUid == me && effectiveUid == me;
}

// The full path of the process's executable; empty when it cannot be read (another user's process,
// a process that has ended or a kernel thread).
std::string ExecutablePath(pid_t pid) {
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  std::string target(4096, '\0');
  const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::string();
  target.resize(static_cast<std::size_t>(n));
  // A program whose file was replaced while it runs is still that program.
  constexpr std::string_view kDeleted = " (deleted)";
  if (target.size() > kDeleted.size() && target.compare(target.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    target.resize(target.size() - kDeleted.size());
  return target;
}

// The process's executable path when it belongs to the current user and its file name is `name`.
bool Matches(pid_t pid, const std::string& name, std::string& path) {
  path = ExecutablePath(pid);
  if (path.empty()) return false;
  const std::size_t slash = path.rfind('/');
  if (path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) != 0) return false;
  return OwnedByCurrentUser(pid);
}

// Outcome of one attempt to end a process.
enum class EndResult { Ended, Gone, Failed };

EndResult EndProcess(pid_t pid, const std::string& name) {
  std::string path;
  const int fd = static_cast<int>(::pidfd_open(pid, 0));
  if (fd < 0) {
    if (errno == ESRCH) return EndResult::Gone;
    if (errno != ENOSYS) return EndResult::Failed;
    // No process handles on this kernel: signal by id.
    if (::kill(pid, SIGKILL) == 0) return EndResult::Ended;
    return errno == ESRCH ? EndResult::Gone : EndResult::Failed;
  }
  // The id may have been given to another process between the scan and the open: check again what
  // the handle now holds before ending it.
  EndResult result = EndResult::Gone;
  if (Matches(pid, name, path)) {
    if (::pidfd_send_signal(fd, SIGKILL, nullptr, 0) == 0) result = EndResult::Ended;
    else result = errno == ESRCH ? EndResult::Gone : EndResult::Failed;
  }
  ::close(fd);
  return result;
}

}  // namespace

bool FindRunningProcess(const std::string& name, std::string& path) {
  path.clear();
  if (name.empty()) return false;
  std::string found;
  for (const pid_t pid : ProcessIds()) {
    if (Matches(pid, name, found)) {
      path = found;
      return true;
    }
  }
  return false;
}

bool EndProcessByName(const std::string& name) {
  if (name.empty()) return false;
  try {
    const pid_t self = ::getpid();
    std::string path;
    for (const pid_t pid : ProcessIds()) {
      if (pid == self || !Matches(pid, name, path)) continue;
      switch (EndProcess(pid, name)) {
        case EndResult::Ended:
          return true;
        case EndResult::Gone:
          continue;  // it ended by itself meanwhile: the next match is the first running one
        case EndResult::Failed:
          return false;
      }
    }
  } catch (...) {
    // Nothing was ended.
  }
  return false;
}

int32_t GetPlatformId() noexcept { return 2; }

std::string DropLastChar(const std::string& text) {
  if (text.empty()) return text;
  std::size_t end = text.size() - 1;
  // Back over the continuation bytes of a multi-byte character to its lead byte.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace velmora::MLibProcessInfo
