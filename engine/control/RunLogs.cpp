// The run logs' size limits.
#include "control/RunLogs.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/Files.h"

namespace velmora::RunLogs {

namespace {

constexpr const char* kCutLine = "(earlier lines of this log were cut: it holds the latest ";

}  // namespace

void CutToLimit(const std::string& path, std::size_t limit) noexcept {
  try {
    std::string bytes;
    if (!platform::ReadFileBytes(path, bytes) || bytes.size() <= limit) return;
    const std::string note = std::string(kCutLine) + std::to_string(limit) + " characters)\r\n";
    // The note counts towards the limit: at 50000 it takes 76 bytes, which leaves 49924 for the
    // log's tail. A limit no longer than the note leaves no room, so the note stands alone.
    const std::size_t room = limit > note.size() ? limit - note.size() : 0;
    std::size_t from = bytes.size() - room;
    // Begin with a whole line.
    if (from > 0 && bytes[from - 1] != '\n') {
      // Moving forward can only shorten the tail, so the limit still holds. When no line end
      // follows, nothing of the log is kept.
      const std::size_t lf = bytes.find('\n', from);
      from = lf == std::string::npos ? bytes.size() : lf + 1;
    }
    platform::WriteFileAtomically(path, note + bytes.substr(from));
  } catch (...) {
    // The log stays as it was.
  }
}

void RotateHistory(const std::string& path, std::size_t incoming, std::size_t limit) noexcept {
  try {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
    // A history of 30000 with 25000 to come makes 55000 and moves at a limit of 50000; a sum of
    // exactly 50000 stays.
    if (static_cast<std::size_t>(st.st_size) + incoming <= limit) return;
    const std::size_t slash = path.find_last_of('/');
    const std::string old = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kOldHistoryFileName;
    std::rename(path.c_str(), old.c_str());  // a history that cannot move grows on
  } catch (...) {
  }
}

}  // namespace velmora::RunLogs
