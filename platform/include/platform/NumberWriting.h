// Numbers written into a caller's room: the data files' writers put a number's text into the line they
// build without a text of its own.
#pragma once

#include <cstddef>

namespace platform {

/// The most characters NumberText gives ("-1.23456789012346E-308" is 22), with room to spare.
inline constexpr std::size_t kNumberTextRoom = 32;
/// NumberText of v written at `out`, which has room for kNumberTextRoom characters; the end of what was written.
char* WriteNumberText(char* out, double v);

}  // namespace platform
