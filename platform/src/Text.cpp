// Case folding and character lengths.
#include "platform/Text.h"

namespace platform {

// Lowers ASCII letters and some two-byte UTF-8 letters in place, and measures the bytes of a
// character. Folding keeps the length of a text, which lets EqualsIgnoreCase refuse texts of
// different sizes before folding either.
std::string FoldCase(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if ((c == 0xC3 || c == 0xC5) && i + 1 < out.size()) {
      const auto d = static_cast<unsigned char>(out[i + 1]);
      // É, the bytes C3 89, becomes C3 A9. C3 97 is left out because it is the multiplication
      // sign.
      if (c == 0xC3 && d >= 0x80 && d <= 0x9E && d != 0x97) {
        out[i + 1] = static_cast<char>(d + 0x20);
      } else if (c == 0xC5 && (d == 0xA0 || d == 0x92 || d == 0xBD)) {
        out[i + 1] = static_cast<char>(d + 1);
      } else if (c == 0xC5 && d == 0xB8) {  // Ÿ to ÿ
        out[i] = static_cast<char>(0xC3);
        out[i + 1] = static_cast<char>(0xBF);
      }
      ++i;
    }
  }
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return a.size() == b.size() && FoldCase(a) == FoldCase(b); }

// Counts the byte at pos and the continuation bytes after it, so the result is at least 1 and a
// loop that steps by it always advances.
std::size_t Utf8CharLength(std::string_view text, std::size_t pos) noexcept {
  std::size_t n = 1;
  while (pos + n < text.size() && (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace platform
