// File checks and the scratch-file clean-up.
#include "shell/FileChecks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace velmoraui::FileChecks {

namespace {

// Answers questions about paths from file-status calls and removes files by name. Input checks
// follow links with stat, while the output, ownership and removal checks look at the last name
// through LinkStatus, which reports a link as a link. The yes/no checks for input and output only
// test whether the matching Problem function gave an empty text, so answer and reason agree. No
// state is kept between calls.
constexpr const char* kScratchPrefix = "VLTMP";

// An empty path answers false without a system call, leaving errno from earlier. RemoveFile and
// OutputPathProblem read errno after a false answer, so they turn the empty path away first.
bool LinkStatus(const std::string& path, struct stat& st) { return !path.empty() && ::lstat(path.c_str(), &st) == 0; }

// Works on the text alone: "out/a.csv" gives "out", "a.csv" gives "." and "/a.csv" gives "/".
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

bool IsReadableFile(const std::string& path) { return InputFileProblem(path).empty(); }

std::string InputFileProblem(const std::string& path) {
  if (path.empty()) return "the path is empty";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // ENOTDIR means a name ahead of the last is no folder, as in "notes.txt/a". A broken link ends
    // here too, with ENOENT, because stat follows it.
    if (errno == ENOENT || errno == ENOTDIR) return "no file is there";
    return std::string("it cannot be reached: ") + std::strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (::access(path.c_str(), R_OK) != 0) return "the file cannot be read: permission denied";
  return std::string();
}

bool IsWritableOutputPath(const std::string& path) { return OutputPathProblem(path).empty(); }

std::string OutputPathProblem(const std::string& path) {
  if (path.empty()) return "the path is empty";
  // Without this, "out/" with no folder "out" would be reported as lacking its parent folder.
  if (path.back() == '/') return "it names a folder, not a file";
  const std::string folder = FolderOf(path);
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0) return "its folder " + folder + " does not exist";
  if (!S_ISDIR(dir.st_mode)) return "its folder " + folder + " is not a folder";
  // Creating a file takes both write and search permission on its folder.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return "its folder " + folder + " cannot be written to";
  struct stat st {};
  if (!LinkStatus(path, st)) {
    // The folder has passed its checks, so ENOENT means that the name is free.
    if (errno == ENOENT) return std::string();
    return std::string("it cannot be reached: ") + std::strerror(errno);
  }
  if (S_ISLNK(st.st_mode)) return "it is a link, and an export is never written through one";
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (::access(path.c_str(), W_OK) != 0) return "the file there cannot be written: permission denied";
  return std::string();
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat sa {};
  struct stat sb {};
  const bool hasA = ::stat(a.c_str(), &sa) == 0;
  const bool hasB = ::stat(b.c_str(), &sb) == 0;
  // Device and inode together identify a file, however the two paths are spelled.
  if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (hasA != hasB) return false;  // one file is there, the other path names none: not one file
  std::error_code ea;
  std::error_code eb;
  // Reached only when stat failed for both. The part that exists is resolved and the rest tidied
  // as text, so "new/../a.csv" matches "a.csv".
  const std::filesystem::path ra = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
  const std::filesystem::path rb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
  return !ea && !eb && ra == rb;
}

bool IsWithin(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  std::error_code ep;
  std::error_code ef;
  const std::filesystem::path rp = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ep), ep);
  std::filesystem::path rf = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ef), ef);
  if (ep || ef) return false;
  if (!rf.has_filename()) rf = rf.parent_path();  // "/a/b/" as "/a/b"
  auto p = rp.begin();
  // Compares name by name, not as text: "/a/bc" is not within "/a/b", but "/a/b/c" is. A path that
  // runs out first lies above the folder.
  for (auto f = rf.begin(); f != rf.end(); ++f, ++p) {
    if (f->empty()) continue;
    if (p == rp.end() || *p != *f) return false;
  }
  return true;
}

bool IsPrivateFolder(const std::string& folder) {
  // Trailing slashes go first because lstat on "link/" would follow the link and report its
  // folder.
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
  // ENOENT here means the entry vanished after the look above, which is the wanted end state.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

int DeleteScratchFiles(const std::string& folder) {
  if (folder.empty()) return 0;
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  // fdopendir owns the descriptor only on success; from then on closedir closes it.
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
