// Test helpers.
#include "TestSupport.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/NumberText.h"

namespace testing_support {

ScratchFolder::ScratchFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, so the folder falls back to the name "scratch".
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
  // Parameterised tests carry slashes in their names, which would otherwise turn into nested
  // folders: "All/Suite.Case/0" becomes "All_Suite.Case_0".
  for (char& c : name)
    if (c == '/') c = '_';
  // The random number keeps apart processes that run the same test at the same time.
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path() / ("velmora-test-" + name + "-" + std::to_string(rd()));
  std::filesystem::create_directories(base);
  path_ = base.string() + "/";
}

ScratchFolder::~ScratchFolder() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

RecordingSink::RecordingSink() {
  // The sink captures this object's address, so it must be replaced before the object goes; the
  // destructor does that.
  oldSink_ = platform::SetMessageSink([this](const platform::MessageRequest& r) {
    messages_.push_back(r);
    return platform::DefaultButton(r.style);
  });
  oldBeep_ = platform::SetBeepSink([this] { ++beeps_; });
}

RecordingSink::~RecordingSink() {
  // Each recorder puts back what it found, so nested recorders must end in reverse order.
  platform::SetMessageSink(std::move(oldSink_));
  platform::SetBeepSink(std::move(oldBeep_));
}

DecimalSeparatorScope::DecimalSeparatorScope(char separator) { platform::SetUserDecimalSeparator(separator); }
DecimalSeparatorScope::~DecimalSeparatorScope() { platform::SetUserDecimalSeparator('\0'); }

// Exceptions of other types pass through to the caller, and an error numbered 0 looks the same as
// none.
int32_t ErrorNumberOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e.Number();
  }
  return 0;
}

platform::Error RaisedBy(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e;
  }
  // This failure is recorded without leaving the function, so a value must still be returned.
  ADD_FAILURE() << "no error raised";
  return platform::Error(0, "", "");
}

Raised Catch(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return {e.Number(), e.Source(), e.Description()};
  }
  return {};
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative flag makes mktime work out whether summer time applies on that date.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

platform::DoubleArray Table2d(std::initializer_list<std::initializer_list<double>> rows) {
  const int32_t nRows = static_cast<int32_t>(rows.size());
  // The first row sets the width, so no later row may be longer. Two rows of three values give
  // bounds 0 to 1 and 0 to 2.
  const int32_t nCols = nRows > 0 ? static_cast<int32_t>(rows.begin()->size()) : 0;
  platform::DoubleArray t(platform::Bounds{0, nRows - 1}, platform::Bounds{0, nCols - 1});
  int32_t i = 0;
  for (const auto& row : rows) {
    int32_t j = 0;
    for (double v : row) t(i, j++) = v;
    ++i;
  }
  return t;
}

platform::DoubleArray Table3dFromPages(const std::vector<std::vector<std::vector<double>>>& pages) {
  // Reads the first page and its first row, so neither may be absent. Two pages of 3 by 4 values
  // give bounds 0 to 2, 0 to 3 and 0 to 2, the last including the zero page.
  const int32_t rows = static_cast<int32_t>(pages[0].size()) - 1;
  const int32_t cols = static_cast<int32_t>(pages[0][0].size()) - 1;
  platform::DoubleArray t({0, rows}, {0, cols}, {0, static_cast<int32_t>(pages.size())});
  for (std::size_t k = 0; k < pages.size(); ++k)
    for (int32_t i = 0; i <= rows; ++i)
      for (int32_t j = 0; j <= cols; ++j) t(i, j, static_cast<int32_t>(k) + 1) = pages[k][i][j];
  return t;
}

EnvScope::EnvScope(const char* name, const std::string& value) : name_(name) {
  // Copied before setenv, which may invalidate the pointer. A variable that was unset leaves old_
  // without a value, unlike one set to empty text.
  if (const char* old = std::getenv(name)) old_ = old;
  ::setenv(name, value.c_str(), 1);
}

EnvScope::~EnvScope() {
  if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
  else ::unsetenv(name_.c_str());
}

bool PermissionsBind() {
  // Probed once per process; later calls reuse the answer.
  static const bool bind = [] {
    // A file nobody may read: whoever still opens it is not bound by permissions.
    ScratchFolder probe;
    const std::string path = probe.File("unreadable");
    WriteBytes(path, "x");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const bool opened = std::ifstream(path).is_open();
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return !opened;
  }();
  return bind;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

int InChildWithFileLimit(std::uintmax_t limit, bool crash, const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    // A child killed on purpose should leave no core file.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::signal(SIGXFSZ, crash ? SIG_DFL : SIG_IGN);
    // Set after the fork, so the parent's own limit stays as it was.
    const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    ::setrlimit(RLIMIT_FSIZE, &size);
    // Nothing may unwind into the test runner's copy in the child, and _exit skips the exit
    // handlers and stream buffers inherited from the parent.
    try {
      work();
    } catch (...) {
      ::_exit(0);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The offset keeps exit statuses clear of signal numbers: 1000 means the work raised, 1001 that
  // it returned.
  return WIFSIGNALED(status) ? WTERMSIG(status) : 1000 + WEXITSTATUS(status);
}

}  // namespace testing_support
