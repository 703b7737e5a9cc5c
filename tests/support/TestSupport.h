// Helpers shared by the unit tests: scratch folders, a recording message sink, the decimal separator.
#pragma once

#include <bit>
#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/SafeArray.h"

namespace testing_support {

/// A double's bits: two values compared through them are the same bit for bit (a NaN matches itself).
inline uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

/// A fresh, empty folder for one test (ending in "/"), removed when the object goes.
class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }
  /// Path of a file in the folder.
  std::string File(const std::string& name) const { return path_ + name; }

private:
  std::string path_;
};

/// Records every message box and beep while it lives, answering each box with its default button.
class RecordingSink {
public:
  RecordingSink();
  ~RecordingSink();
  RecordingSink(const RecordingSink&) = delete;
  RecordingSink& operator=(const RecordingSink&) = delete;
  const std::vector<platform::MessageRequest>& Messages() const { return messages_; }
  int Beeps() const { return beeps_; }
  void Clear() {
    messages_.clear();
    beeps_ = 0;
  }

private:
  std::vector<platform::MessageRequest> messages_;
  int beeps_ = 0;
  platform::MessageSink oldSink_;
  platform::BeepSink oldBeep_;
};

/// Sets the user's decimal separator while it lives.
class DecimalSeparatorScope {
public:
  explicit DecimalSeparatorScope(char separator);
  ~DecimalSeparatorScope();
};

/// The number of the platform::Error that `f` raises, 0 when it raises none.
int32_t ErrorNumberOf(const std::function<void()>& f);
/// The platform::Error that `f` raises; a test failure (and an error numbered 0) when it raises none.
platform::Error RaisedBy(const std::function<void()>& f);

/// What a call raised: number, source and description (0 and empty texts when it raised nothing).
struct Raised {
  int32_t number = 0;
  std::string source;
  std::string description;
};
/// Runs `f` and answers what it raised as a platform::Error.
Raised Catch(const std::function<void()>& f);

/// The moment of a local date and time (month and day from 1), the clock's summer time as it falls.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second);

/// A 2-D table of doubles from rows of values, indexed from 0 in both dimensions.
platform::DoubleArray Table2d(std::initializer_list<std::initializer_list<double>> rows);

/// A 3-D table from its pages: pages[k][i][j] is cell (i, j, k + 1); page 0 stays zero.
platform::DoubleArray Table3dFromPages(const std::vector<std::vector<std::vector<double>>>& pages);

/// Sets an environment variable while it lives and restores the old value (or unsets it) afterwards.
class EnvScope {
public:
  EnvScope(const char* name, const std::string& value);
  ~EnvScope();
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

private:
  std::string name_;
  std::optional<std::string> old_;
};

/// Whether file permissions bind this process: false for the superuser (or a process holding its file
/// capabilities), who reads and writes whatever the permissions say. Tests of unreadable files and
/// read-only folders skip where they do not bind; scripts/test-unprivileged.sh runs them as a user
/// they bind.
bool PermissionsBind();
#define VELMORA_SKIP_UNLESS_PERMISSIONS_BIND()                                               \
  do {                                                                                       \
    if (!::testing_support::PermissionsBind())                                               \
      GTEST_SKIP() << "permissions do not bind this user (scripts/test-unprivileged.sh runs this test)"; \
  } while (false)

/// Bytes of a file ("" when unreadable).
std::string ReadBytes(const std::string& path);
/// Writes bytes to a file (replacing it).
void WriteBytes(const std::string& path, const std::string& bytes);

/// Runs `work` in a child process whose files may grow to `limit` bytes: a write past it fails (EFBIG) where
/// `crash` is false, and kills the child on the spot (SIGXFSZ) where it is true. Answers how the child
/// ended: the signal that killed it, else 1000 + its exit status (0 when `work` raised, 1 when not).
int InChildWithFileLimit(std::uintmax_t limit, bool crash, const std::function<void()>& work);

}  // namespace testing_support
