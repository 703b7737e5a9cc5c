// Whole-file I/O on POSIX descriptors.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Error.h"

namespace platform {

namespace {

[[noreturn]] void RaiseErrno(int e, const std::string& path) {
  int32_t number = err::kPathFileAccessError;
  switch (e) {
    case ENOENT: number = err::kPathNotFound; break;
    case EACCES:
    case EPERM:
    case EROFS: number = err::kPermissionDenied; break;
    case ENOSPC:
    case EDQUOT: number = err::kDiskFull; break;
    case EISDIR: number = err::kPathFileAccessError; break;
    case EIO: number = err::kDeviceIOError; break;
    default: break;
  }
  Raise(number, "", StandardDescription(number) + ": " + path + " (" + std::strerror(e) + ")");
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void RaiseNotRegular(const std::string& path, const char* what) {
  Raise(err::kPathFileAccessError, "",
        StandardDescription(err::kPathFileAccessError) + ": " + path + " is " + what + ", where a file was expected");
}

}  // namespace

namespace {
/// ReadFileBytes, the file opened with `flags` besides O_RDONLY | O_CLOEXEC.
bool ReadFileBytesOpened(const std::string& path, int flags, std::string& bytes, struct stat& st) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return false;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}
}  // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  struct stat st {};
  return ReadFileBytesOpened(path, 0, bytes, st);
}

bool ReadFileBytes(const std::string& path, std::string& bytes, struct stat& st) {
  // Opened without waiting: a pipe is refused as no regular file rather than waited on.
  return ReadFileBytesOpened(path, O_NONBLOCK, bytes, st);
}

void RequireReadable(const std::string& path) {
  if (std::optional<Error> e = UnreadableFileError(path)) throw Error(std::move(*e));
}

std::optional<Error> UnreadableFileError(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int e = errno;
    int32_t number = err::kPathFileAccessError;
    if (e == EACCES || e == EPERM) number = err::kPermissionDenied;
    if (e == ENOENT) number = err::kFileNotFound;
    return Error(number, "", "File \"" + path + "\" cannot be read (" + std::strerror(e) + ")");
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) return Error(err::kPathFileAccessError, "", "File \"" + path + "\" cannot be read (not a regular file)");
  return std::nullopt;
}

namespace {

/// The longest name a folder holds, and what a temporary file's name adds to the name it stands for.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kTemporarySuffix = sizeof(".tmp-XXXXXX") - 1;

/// A template for `mkstemp` of a temporary file beside `path`: the path's name with the suffix, that name
/// cut short where the whole would be longer than a folder holds.
std::string TemporaryTemplate(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string temp = path;
  if (temp.size() - nameStart + kTemporarySuffix > kLongestName) temp.resize(nameStart + kLongestName - kTemporarySuffix);
  return temp + ".tmp-XXXXXX";
}

/// Writes `bytes` to a new temporary file beside `path` with `mode` and renames it to the path: over
/// whatever stands there when `replace` (a rename never writes through a link), else only where nothing
/// does (the rename refused with EEXIST otherwise; a file system that cannot tell renames as when
/// replacing).
void WriteThroughTemporaryFile(const std::string& path, std::string_view bytes, mode_t mode, bool replace) {
  std::string temp = TemporaryTemplate(path);
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) RaiseErrno(errno, path);
  const bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0;
  const int writeErrno = errno;
  if (::close(fd) != 0 || !ok) {
    ::unlink(temp.c_str());
    RaiseErrno(ok ? errno : writeErrno, path);
  }
  int renamed = -1;
  if (!replace) {
    renamed = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && errno != EINVAL && errno != ENOSYS) {
      const int e = errno;
      ::unlink(temp.c_str());
      RaiseErrno(e, path);
    }
  }
  if (renamed != 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    RaiseErrno(e, path);
  }
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  // A link at the path is refused, never followed: the write stays in the folder the path names.
  mode_t mode = 0644;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode))
      RaiseNotRegular(path, S_ISLNK(st.st_mode) ? "a link" : S_ISDIR(st.st_mode) ? "a folder" : "not a regular file");
    mode = st.st_mode & 07777;
  }
  // The rename replaces whatever took the path's place meanwhile; it never writes through a link.
  WriteThroughTemporaryFile(path, bytes, mode, true);
}

void AppendToFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    const int e = errno;
    if (e == ELOOP) RaiseNotRegular(path, "a link");
    if (e == ENXIO) RaiseNotRegular(path, "not a regular file");
    RaiseErrno(e, path);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    RaiseNotRegular(path, "not a regular file");
  }
  const bool ok = WriteAll(fd, bytes);
  const int e = errno;
  ::close(fd);
  if (!ok) RaiseErrno(e, path);
}

bool MakeFolders(const std::string& path) noexcept {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

bool IsRegularFile(const std::string& path) noexcept {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) noexcept {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// --- FolderWriter -----------------------------------------------------------------------------------

FolderWriter::FolderWriter(const std::string& folder) : path_(folder) {
  if (!path_.empty() && path_.back() != '/') path_.push_back('/');
  if (!folder.empty()) fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

FolderWriter::~FolderWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderWriter::Stat(const std::string& name, struct stat& st) const noexcept {
  return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool FolderWriter::Remove(const std::string& name) noexcept { return ::unlinkat(fd_, name.c_str(), 0) == 0; }

void FolderWriter::Replace(const std::string& name, std::string_view bytes, mode_t mode) {
  WriteThroughTemporary(name, bytes, mode, true);
}

void FolderWriter::WriteThroughTemporary(const std::string& name, std::string_view bytes, mode_t mode, bool replace) {
  WriteThroughTemporaryFile(path_ + name, bytes, mode, replace);
}

void FolderWriter::WriteNew(const std::string& name, std::string_view bytes) {
  constexpr mode_t kMode = 0644;
  if (!unnamed_) {
    WriteThroughTemporary(name, bytes, kMode, false);
    return;
  }
  const int fd = ::openat(fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kMode);
  if (fd < 0) {
    const int e = errno;
    // A file system without unnamed files.
    if (e != EOPNOTSUPP && e != EISDIR && e != EINVAL) RaiseErrno(e, path_ + name);
    unnamed_ = false;
    WriteThroughTemporary(name, bytes, kMode, false);
    return;
  }
  const auto fail = [&](int e) {
    ::close(fd);
    RaiseErrno(e, path_ + name);
  };
  if (!WriteAll(fd, bytes)) fail(errno);
  // The umask may take bits of the mode the file is made with: the first file tells.
  if (madeWhole_ < 0) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) fail(errno);
    madeWhole_ = (st.st_mode & 07777) == kMode ? 1 : 0;
  }
  if (madeWhole_ == 0 && ::fchmod(fd, kMode) != 0) fail(errno);
  // The file takes its name by its descriptor where the system lets this process (the file's maker) do
  // so, else by its path under /proc; neither replaces anything standing at the name.
  int linked = -1;
  if (linkBy_ != 2) {
    linked = ::linkat(fd, "", fd_, name.c_str(), AT_EMPTY_PATH);
    if (linked == 0) linkBy_ = 1;
    else if (linkBy_ == 0 && (errno == ENOENT || errno == EPERM)) linkBy_ = 2;
    else fail(errno);
  }
  if (linked != 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), fd_, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      const int e = errno;
      if (e != ENOENT) fail(e);
      // No /proc either: temporary files from here on.
      ::close(fd);
      unnamed_ = false;
      WriteThroughTemporary(name, bytes, kMode, false);
      return;
    }
  }
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlinkat(fd_, name.c_str(), 0);
    RaiseErrno(e, path_ + name);
  }
}

}  // namespace platform
