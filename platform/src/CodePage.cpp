// Windows-1252 conversion tables.
#include "platform/CodePage.h"

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// Code points of bytes 0x80..0x9F; the unassigned ones keep their own value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough, since no code point passed here lies above 0xFFFF. For example 0x20AC is
// written as E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The reverse of the table: ASCII and 0xA0..0xFF map to themselves, the rest is searched in
// `kHigh`, so 0x20AC gives 0x80. Code points 0x80..0x9F are not taken as they are: 0x81 is found
// at its own place, while 0x80 is not in the table and gives '?'.
int ByteFor(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int n = 0; n < 32; ++n)
    if (kHigh[n] == cp) return 0x80 + n;
  return '?';
}

}  // namespace

namespace {

/// The end of the run of bytes below 0x80 that starts at `from`: eight bytes are tested at a time.
std::size_t AsciiRunEnd(std::string_view bytes, std::size_t from) noexcept {
  const std::size_t n = bytes.size();
  std::size_t i = from;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word = 0;
    // Copied rather than read through a cast pointer, because the position need not be aligned.
    std::memcpy(&word, bytes.data() + i, 8);
    // The mask keeps the top bit of each byte, so byte order does not matter. `i` stays at the
    // start of this word, and the loop below finds the exact byte in it.
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  while (i < n && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  // A guess with an eighth to spare; text with more non-ASCII characters just makes the string
  // grow.
  out.reserve(bytes.size() + bytes.size() / 8);
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Text is mostly ASCII, which is its own UTF-8: each run is copied whole.
    const std::size_t end = AsciiRunEnd(bytes, i);
    out.append(bytes.data() + i, end - i);
    if (end == bytes.size()) break;
    const auto b = static_cast<unsigned char>(bytes[end]);
    // From 0xA0 on, the byte is its own code point; only 0x80..0x9F need the table.
    if (b < 0xA0) AppendUtf8(out, kHigh[b - 0x80]);
    else AppendUtf8(out, b);
    i = end + 1;
  }
  return out;
}

// Needs `pos` inside the text, as the first byte is read unchecked. It moves `pos` on by at least
// one byte, which is what ends the caller's loop.
unsigned char NextCp1252Byte(std::string_view text, std::size_t& pos) noexcept {
  const std::size_t n = text.size();
  const auto b = static_cast<unsigned char>(text[pos]);
  if (b < 0x80) {
    ++pos;
    return b;
  }
  int len = 0;
  char32_t cp = 0;
  if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; }
  else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; }
  else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; }
  // A stray continuation byte leaves `len` at 0 and fails here, as does a sequence cut off by the
  // end of the text.
  bool ok = len > 0 && pos + static_cast<std::size_t>(len) <= n;
  for (int k = 1; ok && k < len; ++k) {
    const auto c = static_cast<unsigned char>(text[pos + k]);
    if ((c & 0xC0) != 0x80) ok = false;
    else cp = (cp << 6) | (c & 0x3F);
  }
  if (!ok) {
    // Just the lead byte is skipped, so reading resumes at the very next byte: a text ending in E2
    // 82 gives two '?'.
    ++pos;
    return '?';
  }
  pos += static_cast<std::size_t>(len);
  // A well-formed character that Windows-1252 lacks gives a single '?', however many bytes it
  // took.
  return static_cast<unsigned char>(ByteFor(cp));
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  // Enough for the whole result, since each output byte uses up at least one input byte.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) out.push_back(static_cast<char>(NextCp1252Byte(text, i)));
  return out;
}

}  // namespace platform
