// Whole-file I/O on POSIX descriptors.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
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

void RequireReadable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int e = errno;
    int32_t number = err::kPathFileAccessError;
    if (e == EACCES || e == EPERM) number = err::kPermissionDenied;
    if (e == ENOENT) number = err::kFileNotFound;
    Raise(number, "", "File \"" + path + "\" cannot be read (" + std::strerror(e) + ")");
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) Raise(err::kPathFileAccessError, "", "File \"" + path + "\" cannot be read (not a regular file)");
}

bool EndsWithLineEnd(const std::string& path) noexcept {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  char last = 0;
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
                  ::pread(fd, &last, 1, st.st_size - 1) == 1 && last == '\n';
  ::close(fd);
  return ok;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  // A link at the path is refused, never followed: the write stays in the folder the path names.
  mode_t mode = 0644;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode))
      RaiseNotRegular(path, S_ISLNK(st.st_mode) ? "a link" : S_ISDIR(st.st_mode) ? "a folder" : "not a regular file");
    mode = st.st_mode & 07777;
  }
  std::string temp = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) RaiseErrno(errno, path);
  const bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0;
  const int writeErrno = errno;
  if (::close(fd) != 0 || !ok) {
    ::unlink(temp.c_str());
    RaiseErrno(ok ? errno : writeErrno, path);
  }
  // The rename replaces whatever took the path's place meanwhile; it never writes through a link.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    RaiseErrno(e, path);
  }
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

}  // namespace platform
