// Regular files only, opened without waiting, read whole or by their start.
#include "results/ImportFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmoraui {

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Owns one descriptor, so that every return of ReadRegularFile closes it. Copying is deleted
// because two owners would close the same number twice.
class Fd {
public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    // A negative value stands for a failed open, which leaves nothing to close.
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const noexcept { return fd_; }

private:
  int fd_;
};

}  // namespace

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, FileBytes& out, std::string& reason) {
  out = FileBytes{};
  if (path.empty()) {
    reason = "No file is named";
    return false;
  }
  struct stat before {};
  // The type is checked by path first, so that a pipe or device is normally refused without being
  // opened at all.
  if (::stat(path.c_str(), &before) != 0) {
    reason = Quoted(path) + " cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISREG(before.st_mode)) {
    reason = Quoted(path) + " is not a regular file";
    return false;
  }
  // Opened without waiting: should the path have become a pipe since, the open returns at once.
  const Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    reason = Quoted(path) + " cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  struct stat opened {};
  // The path may name something else since the first check, so the type is tested again on the
  // descriptor itself. The size used below comes from this same open file.
  if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
    reason = Quoted(path) + " is not a regular file";
    return false;
  }
  out.size = static_cast<uint64_t>(opened.st_size);
  std::size_t want = static_cast<std::size_t>(opened.st_size);
  if (maxBytes != 0 && want > maxBytes) {
    want = maxBytes;
    out.truncated = true;
  }
  try {
    out.bytes.resize(want);
  } catch (const std::bad_alloc&) {
    reason = Quoted(path) + " is too large to import";
    out = FileBytes{};
    return false;
  }
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::read(fd.get(), out.bytes.data() + got, want - got);
    if (n < 0) {
      // A signal interrupted the read before it delivered anything; the same range is asked for
      // again.
      if (errno == EINTR) continue;
      reason = Quoted(path) + " cannot be read (" + std::strerror(errno) + ")";
      out = FileBytes{};
      return false;
    }
    if (n == 0) break;  // the file shrank while it was read
    got += static_cast<std::size_t>(n);
  }
  // Drops the zero bytes that resize put in front of the read when the file ended early.
  out.bytes.resize(got);
  if (out.truncated) {
    // A start of "1,2\n3,4\n5," is kept as "1,2\n3,4\n", so no half row reaches the importer.
    // Without a line end the whole start stays.
    const std::size_t end = out.bytes.find_last_of("\r\n");
    if (end != std::string::npos) out.bytes.resize(end + 1);
  }
  out.read = out.bytes.size();
  return true;
}

// Units are steps of 1024 and the choice is made before rounding: 1023 gives "1023 bytes", 1024
// gives "1.0 KB" and 1572864 gives "1.5 MB".
std::string SizeText(uint64_t bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < 1024ull * 1024) {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return text;
}

}  // namespace velmoraui
