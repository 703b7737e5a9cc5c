// File checks and the scratch-file clean-up.
#include "shell/FileChecks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmoraui::FileChecks {

namespace {

constexpr const char* kScratchPrefix = "VLTMP";

bool LinkStatus(const std::string& path, struct stat& st) { return !path.empty() && ::lstat(path.c_str(), &st) == 0; }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool Exists(const std::string& path) {
  struct stat st {};
  return LinkStatus(path, st);
}

bool IsReadableFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

bool IsWritableOutputPath(const std::string& path) {
  if (path.empty() || path.back() == '/') return false;
  const std::string folder = FolderOf(path);
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0)
    return false;
  struct stat st {};
  if (!LinkStatus(path, st)) return errno == ENOENT;
  return S_ISREG(st.st_mode) && ::access(path.c_str(), W_OK) == 0;
}

bool IsPrivateFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st {};
  return LinkStatus(path, st) && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool IsOwnRegularFile(const std::string& path) {
  struct stat st {};
  return LinkStatus(path, st) && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool RemoveFile(const std::string& path) {
  if (path.empty()) return true;
  struct stat st {};
  if (!LinkStatus(path, st)) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

int DeleteScratchFiles(const std::string& folder) {
  if (folder.empty()) return 0;
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return 0;
  }
  int deleted = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strncmp(entry->d_name, kScratchPrefix, std::strlen(kScratchPrefix)) != 0) continue;
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // Removing by name within the opened folder: should the entry be swapped for a link meanwhile,
    // only that link goes, never what it points to.
    if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++deleted;
  }
  ::closedir(dir);
  return deleted;
}

}  // namespace velmoraui::FileChecks
