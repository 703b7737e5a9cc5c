// Clock readings.
#include "platform/Clock.h"

#include <locale.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Formats the current local time with `localeFormat` under the user's LC_TIME locale, or with
// `cFormat` when that locale cannot be created or the environment asks for the plain C one.
std::string LocalText(const char* cFormat, const char* localeFormat) {
  const time_t now = ::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  char buf[128] = {0};
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) {
    std::strftime(buf, sizeof buf, cFormat, &local);
    return buf;
  }
  // An empty variable counts as unset, so the next one decides.
  const char* env = std::getenv("LC_ALL");
  if (env == nullptr || *env == '\0') env = std::getenv("LC_TIME");
  if (env == nullptr || *env == '\0') env = std::getenv("LANG");
  // The C locale's own %x would give 01/31/24; the fixed pattern gives 2024-01-31. The prefix test
  // also takes in names such as C.UTF-8.
  const bool plain = env == nullptr || *env == '\0' || std::strcmp(env, "C") == 0 || std::strcmp(env, "POSIX") == 0 ||
                     std::strncmp(env, "C.", 2) == 0;
  ::strftime_l(buf, sizeof buf, plain ? cFormat : localeFormat, &local, loc);
  freelocale(loc);
  return buf;
}

}  // namespace

// Only differences between two readings mean anything, as the clock's starting point is
// unspecified.
double MonotonicSeconds() noexcept {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string LocalTimeText() { return LocalText("%H:%M:%S", "%X"); }

std::string LocalDateText() { return LocalText("%Y-%m-%d", "%x"); }

}  // namespace platform
