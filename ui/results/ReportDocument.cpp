/*
 * Writes the report's pieces as RTF or as plain text. ToRtf maps each piece to a fixed control
 * string and sends text through RtfEscape, which decodes the UTF-8 one code point at a time and
 * puts out nothing but ASCII. ToPlainText takes the same pieces unescaped and drops the bold and
 * plain switches.
 */
#include "results/ReportDocument.h"

#include <cstdint>

namespace velmoraui {
namespace {

constexpr const char* kHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}} ";
constexpr const char* kPlain = "\\plain\\f0\\fs16 ";
constexpr const char* kBold = "\\b ";
constexpr const char* kPar = "\\par ";
// The \pard clears earlier tab stops, so that repeated tabs do not pile them up. The three stops
// must match kReportTabStops.
constexpr const char* kTab = "\\pard\\tx2000\\tx2750\\tx3700\\tab ";

/// The next code point of UTF-8 text; a byte that starts no valid sequence stands for itself (Latin-1).
char32_t NextCodePoint(const std::string& s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  const auto at = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  char32_t c = b;
  std::size_t len = 1;
  // Lead bytes 0xC0 and 0xC1 are left out because they could only encode ASCII in two bytes. C3 A9
  // gives (3 << 6) | 0x29 = 0xE9.
  if (b >= 0xC2 && b <= 0xDF && cont(1)) {
    c = ((b & 0x1Fu) << 6) | at(1);
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
    c = ((b & 0x0Fu) << 12) | (at(1) << 6) | at(2);
    len = 3;
  } else if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    c = ((b & 0x07u) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
    len = 4;
  }
  i += len;
  return c;
}

void AppendUnicode(std::string& out, uint32_t unit) {
  out += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(unit))) + "?";
}

}  // namespace

void ReportDocument::Heading(const std::string& title) {
  Plain();
  Bold();
  Text(title);
  Plain();
  Par();
  Text(std::string(40, '_'));
  Par();
  Par();
}

std::string RtfEscape(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, i);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c < 0x20 || c == 0x7F) {
      out += ' ';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x10000) {
      AppendUnicode(out, static_cast<uint32_t>(c));
    } else {
      // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, which gives 0xD83D and
      // 0xDE00.
      const uint32_t v = static_cast<uint32_t>(c) - 0x10000;
      AppendUnicode(out, 0xD800 + (v >> 10));
      AppendUnicode(out, 0xDC00 + (v & 0x3FF));
    }
  }
  return out;
}

std::string ToRtf(const ReportDocument& document) {
  if (document.Empty()) return {};
  std::string out = kHead;
  out += "\\uc1";
  out += kPlain;
  for (const ReportDocument::Piece& p : document.Pieces()) {
    switch (p.kind) {
      case ReportDocument::Kind::Text: out += RtfEscape(p.text); break;
      case ReportDocument::Kind::Bold: out += kBold; break;
      case ReportDocument::Kind::Plain: out += kPlain; break;
      case ReportDocument::Kind::Par: out += kPar; break;
      case ReportDocument::Kind::Tab: out += kTab; break;
    }
  }
  out += " }";
  return out;
}

std::string ToPlainText(const ReportDocument& document) {
  std::string out;
  for (const ReportDocument::Piece& p : document.Pieces()) {
    if (p.kind == ReportDocument::Kind::Text)
      out += p.text;
    else if (p.kind == ReportDocument::Kind::Par)
      out += '\n';
    else if (p.kind == ReportDocument::Kind::Tab)
      out += '\t';
  }
  return out;
}

}  // namespace velmoraui
