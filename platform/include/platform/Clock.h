// Clock readings: a monotonic clock for elapsed times (never negative across midnight) and the
// local time and date as the user's regional formats write them.
#pragma once

#include <string>

namespace platform {

/// Seconds from an arbitrary fixed point, never going back.
double MonotonicSeconds() noexcept;
/// The current local time with seconds in the user's format ("21:03:21").
std::string LocalTimeText();
/// The current local date in the user's short format (ISO "2026-12-16" in the C locale).
std::string LocalDateText();

}  // namespace platform
