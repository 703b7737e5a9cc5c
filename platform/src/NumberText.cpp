// Number text conversions.
#include "platform/NumberText.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/Error.h"
#include "platform/NumberTextGeneral.h"
#include "platform/NumberWriting.h"
#include "platform/Text.h"

namespace platform {

namespace {

std::atomic<char> gSeparatorOverride{'\0'};

char EnvironmentDecimalSeparator() noexcept {
  static const char separator = [] {
    char sep = '.';
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc != static_cast<locale_t>(nullptr)) {
      const char* radix = nl_langinfo_l(RADIXCHAR, loc);
      if (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') sep = radix[0];
      freelocale(loc);
    }
    return sep;
  }();
  return separator;
}

// Shortest faithful text with at most `digits` significant digits, "." as point, "E" exponent.
std::string GeneralText(double v, int digits) {
  if (v == 0.0) return "0";
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  std::string s(buf, res.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

std::string Localise(std::string s, char sep) {
  if (sep != '.')
    for (char& c : s)
      if (c == '.') c = sep;
  return s;
}

// Each with one comparison for most characters (a digit or a letter is told from a blank by the first).
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
}
bool IsDigit(char c) { return static_cast<unsigned char>(c) - 48u <= 9u; }


// The decimal digits of |v| rounded half away from zero to `decimals` places, taken from its
// 15-significant-digit decimal form: integer digits and fraction digits, without sign.
void DecimalDigits(double v, int decimals, std::string& whole, std::string& fraction) {
  whole.clear();
  fraction.clear();
  v = std::fabs(v);
  std::string digits;  // significant digits
  int pointPos = 0;    // digits before the decimal point (may be <= 0 or > size)
  if (v != 0.0 && std::isfinite(v)) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    std::string s(buf, res.ptr);
    const std::size_t e = s.find('e');
    const int exponent = std::atoi(s.c_str() + e + 1);
    for (std::size_t n = 0; n < e; ++n)
      if (s[n] != '.') digits.push_back(s[n]);
    pointPos = exponent + 1;
  }
  // Keep pointPos + decimals digits, rounding on the next one.
  const int keep = pointPos + decimals;
  std::vector<int> d;  // kept digits, most significant first
  for (int n = 0; n < keep; ++n) d.push_back(n < static_cast<int>(digits.size()) && n >= 0 ? digits[n] - '0' : 0);
  bool roundUp = keep >= 0 && keep < static_cast<int>(digits.size()) && digits[keep] >= '5';
  int lead = pointPos;  // digits before the point in d
  if (keep < 0) {
    d.clear();
    roundUp = false;
  }
  if (roundUp) {
    int n = static_cast<int>(d.size()) - 1;
    while (n >= 0 && d[n] == 9) d[n--] = 0;
    if (n >= 0) {
      ++d[n];
    } else {
      d.insert(d.begin(), 1);
      ++lead;
    }
  }
  // Split into whole and fraction parts.
  const int total = static_cast<int>(d.size());
  const int fracStart = total - decimals;
  for (int n = 0; n < fracStart; ++n) whole.push_back(static_cast<char>('0' + d[n]));
  for (int n = 0; n < decimals; ++n) {
    const int idx = fracStart + n;
    fraction.push_back(idx >= 0 ? static_cast<char>('0' + d[idx]) : '0');
  }
  (void)lead;
  // Strip leading zeros of the whole part.
  std::size_t nz = 0;
  while (nz < whole.size() && whole[nz] == '0') ++nz;
  whole.erase(0, nz);
}

struct Section {
  std::string prefix;
  std::string suffix;
  int wholeZeros = 0;   // '0' placeholders before the point
  int fracZeros = 0;    // '0' placeholders after the point
  int fracHashes = 0;   // '#' placeholders after the point
  bool grouping = false;
  bool percent = false;
  bool hasDigits = false;
};

Section ParseSection(std::string_view p) {
  Section s;
  bool inDigits = false, afterDigits = false, afterPoint = false;
  for (std::size_t n = 0; n < p.size(); ++n) {
    const char c = p[n];
    std::string* literal = (inDigits || afterDigits) ? &s.suffix : &s.prefix;
    if (c == '0' || c == '#') {
      if (afterDigits) {
        s.suffix.push_back(c);
        continue;
      }
      inDigits = true;
      s.hasDigits = true;
      if (afterPoint) {
        if (c == '0') ++s.fracZeros; else ++s.fracHashes;
      } else if (c == '0') {
        ++s.wholeZeros;
      }
    } else if (c == '.' && !afterPoint && !afterDigits) {
      afterPoint = true;
      inDigits = true;
      s.hasDigits = true;
    } else if (c == ',' && inDigits && !afterPoint) {
      s.grouping = true;
    } else {
      if (inDigits) {
        inDigits = false;
        afterDigits = true;
        literal = &s.suffix;
      }
      if (c == '%') {
        s.percent = true;
        literal->push_back('%');
      } else if (c == '\\' && n + 1 < p.size()) {
        literal->push_back(p[++n]);
      } else if (c == '"') {
        while (++n < p.size() && p[n] != '"') literal->push_back(p[n]);
      } else {
        literal->push_back(c);
      }
    }
  }
  return s;
}

std::string Group(const std::string& whole, char groupSep) {
  std::string out;
  const int n = static_cast<int>(whole.size());
  for (int i = 0; i < n; ++i) {
    out.push_back(whole[i]);
    const int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out.push_back(groupSep);
  }
  return out;
}

std::string ApplySection(const Section& s, double v, bool withSign) {
  const char sep = UserDecimalSeparator();
  if (!s.hasDigits) return (withSign && v < 0 ? "-" : "") + s.prefix + s.suffix;
  if (s.percent) v *= 100.0;
  const int decimals = s.fracZeros + s.fracHashes;
  std::string whole, fraction;
  DecimalDigits(v, decimals, whole, fraction);
  // Optional fraction digits lose their trailing zeros.
  while (static_cast<int>(fraction.size()) > s.fracZeros && !fraction.empty() && fraction.back() == '0') fraction.pop_back();
  while (static_cast<int>(whole.size()) < s.wholeZeros) whole.insert(whole.begin(), '0');
  bool isZero = whole.find_first_not_of('0') == std::string::npos && fraction.find_first_not_of('0') == std::string::npos;
  if (s.grouping) whole = Group(whole, sep == ',' ? '.' : ',');
  std::string out;
  if (withSign && v < 0 && !isZero) out.push_back('-');
  out += s.prefix;
  out += whole;
  if (!fraction.empty()) {
    out.push_back(sep);
    out += fraction;
  }
  out += s.suffix;
  return out;
}

// The 15-significant-digit text of a finite normal v ("%.15g" with "E" and the separator `sep`)
// written from the shortest digits that name v, which are cheaper to find than the digits to a
// precision. They decide the 15-digit value: up to 15 shortest digits are that value (a double keeps
// every decimal of 15 digits apart); of 16 or 17, rounding them gives the value the exact number
// rounds to, since no nearer decimal of 16 digits than the shortest names the double, save when the
// 16th digit is a final 5 (a tie in the short text that the exact value breaks). Written at `out`, with
// the end returned; null where the shortest digits do not decide it (subnormals, that tie): the caller
// takes the general way.
char* WriteFromShortestDigits(char* out, double v, char sep) {
  if (!(std::fabs(v) >= std::numeric_limits<double>::min()) || std::isinf(v)) return nullptr;
  char buf[48];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const char* p = buf;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[24];
  int n = 0;
  for (; p != res.ptr && *p != 'e'; ++p)
    if (*p != '.') {
      if (n == static_cast<int>(sizeof digits)) return nullptr;
      digits[n++] = *p;
    }
  if (p == res.ptr || n == 0) return nullptr;
  ++p;  // 'e'
  bool negativeExponent = false;
  if (p != res.ptr && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
  int exponent = 0;
  for (; p != res.ptr; ++p) exponent = exponent * 10 + (*p - '0');
  if (negativeExponent) exponent = -exponent;
  if (n > 15) {
    if (n == 16 && digits[15] == '5') return nullptr;
    const bool up = digits[15] >= '5';
    n = 15;
    if (up) {
      int k = 14;
      while (k >= 0 && digits[k] == '9') digits[k--] = '0';
      if (k >= 0) {
        ++digits[k];
      } else {
        digits[0] = '1';
        ++exponent;
      }
    }
    while (n > 1 && digits[n - 1] == '0') --n;
  }
  char* t = out;
  if (negative) *t++ = '-';
  if (exponent < -4 || exponent >= 15) {
    *t++ = digits[0];
    if (n > 1) {
      *t++ = sep;
      for (int k = 1; k < n; ++k) *t++ = digits[k];
    }
    *t++ = 'E';
    *t++ = exponent < 0 ? '-' : '+';
    const int e = exponent < 0 ? -exponent : exponent;
    if (e >= 100) *t++ = static_cast<char>('0' + e / 100);
    *t++ = static_cast<char>('0' + e / 10 % 10);
    *t++ = static_cast<char>('0' + e % 10);
  } else if (exponent >= 0) {
    for (int k = 0; k <= exponent; ++k) *t++ = k < n ? digits[k] : '0';
    if (n > exponent + 1) {
      *t++ = sep;
      for (int k = exponent + 1; k < n; ++k) *t++ = digits[k];
    }
  } else {
    *t++ = '0';
    *t++ = sep;
    for (int k = -1; k > exponent; --k) *t++ = '0';
    for (int k = 0; k < n; ++k) *t++ = digits[k];
  }
  return t;
}

// NumberText of v at `out` by "%.15g" ("E" for "e", the separator for "."); the end returned.
char* WriteGeneral(char* out, double v) {
  if (v == 0.0 || !std::isfinite(v)) {
    const std::string text = GeneralText(v, 15);
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  const auto res = std::to_chars(out, out + kNumberTextRoom, v, std::chars_format::general, 15);
  const char sep = UserDecimalSeparator();
  for (char* c = out; c != res.ptr; ++c) {
    if (*c == 'e') *c = 'E';
    else if (*c == '.') *c = sep;
  }
  return res.ptr;
}

// 10^k for k from 0 to 18, each a double exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// The 15-significant-digit text of v when v is the double nearest a decimal d of at most 15 significant
// digits between 1E-4 and 1E+15, as nearly every figure a data file holds is: "%.15g" writes v as d,
// since a double keeps every decimal of 15 digits apart (DBL_DIG), and d has no exponent form there. d is
// found as v's 15 significant digits scaled to a whole number m, taken from one product and kept only
// where m / 10^k, correctly rounded, is v itself; so a product that rounded wrong can only send v the
// general way. Writes at `t` (nothing where it returns null: the caller takes another way).
char* WriteShortDecimal(char* t, double v, char sep) {
  const double a = std::fabs(v);
  if (!(a >= 1e-4 && a < 1e15)) return nullptr;
  // The decimal exponent of a: from its binary one (floor(e * log10(2)) within one), then set by one
  // comparison.
  const int binary = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7FF) - 1023;
  int exponent = (binary * 78913) >> 18;
  constexpr double kPowersFrom5[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4, 1e5,
                                     1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (a >= kPowersFrom5[exponent + 6]) ++exponent;
  const int scale = 14 - exponent;  // 0 to 18: a * 10^scale lies in [1E+14, 1E+15)
  const double scaled = a * kPowersOfTen[scale] + 0.5;
  if (!(scaled < 1e15)) return nullptr;
  auto m = static_cast<std::uint64_t>(scaled);
  if (static_cast<double>(m) / kPowersOfTen[scale] != a) return nullptr;
  // The trailing zeros of m among its decimals left out (at most 14 of them), 8, 4, 2 and 1 at a time.
  int decimals = scale;
  for (const int step : {8, 4, 2, 1}) {
    const auto power = static_cast<std::uint64_t>(kPowersOfTen[step]);
    if (decimals >= step && m % power == 0) {
      m /= power;
      decimals -= step;
    }
  }
  char digits[24];
  const auto res = std::to_chars(digits, digits + sizeof digits, m);
  const int count = static_cast<int>(res.ptr - digits);
  if (v < 0) *t++ = '-';
  if (count > decimals) {
    const int whole = count - decimals;
    std::memcpy(t, digits, static_cast<std::size_t>(whole));
    t += whole;
    if (decimals > 0) {
      *t++ = sep;
      std::memcpy(t, digits + whole, static_cast<std::size_t>(decimals));
      t += decimals;
    }
  } else {
    *t++ = '0';
    *t++ = sep;
    std::memset(t, '0', static_cast<std::size_t>(decimals - count));
    t += decimals - count;
    std::memcpy(t, digits, static_cast<std::size_t>(count));
    t += count;
  }
  return t;
}

}  // namespace

char UserDecimalSeparator() noexcept {
  const char o = gSeparatorOverride.load(std::memory_order_relaxed);
  return o != '\0' ? o : EnvironmentDecimalSeparator();
}

void SetUserDecimalSeparator(char separator) noexcept { gSeparatorOverride.store(separator, std::memory_order_relaxed); }

std::string NumberText(double v) {
  std::string s;
  AppendNumberText(s, v);
  return s;
}

void AppendNumberText(std::string& out, double v) {
  char text[kNumberTextRoom];
  out.append(text, WriteNumberText(text, v));
}

char* WriteNumberText(char* out, double v) {
  // Zero of either sign is "0"; a whole number of at most 15 digits is its own 15-significant-digit text:
  // its integer digits.
  if (v == 0.0) {
    *out = '0';
    return out + 1;
  }
  if (v > -1e15 && v < 1e15) {
    const auto whole = static_cast<long long>(v);
    if (static_cast<double>(whole) == v) return std::to_chars(out, out + kNumberTextRoom, whole).ptr;
  }
  const char sep = UserDecimalSeparator();
  if (char* end = WriteShortDecimal(out, v, sep)) return end;
  if (char* end = WriteFromShortestDigits(out, v, sep)) return end;
  return WriteGeneral(out, v);
}

namespace detail {

void AppendNumberTextGeneral(std::string& out, double v) {
  char text[kNumberTextRoom];
  out.append(text, WriteGeneral(text, v));
}

}  // namespace detail

std::string SingleText(float v) {
  if (v == 0.0f) return "0";
  if (std::isnan(v) || std::isinf(v)) return GeneralText(v, 7);
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
  std::string s(buf, res.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return Localise(s, UserDecimalSeparator());
}

std::string NumberTextInvariant(double v) { return GeneralText(v, 15); }

std::string SignedNumberText(double v) {
  std::string s = GeneralText(v, 15);
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  if (s[0] != '-') s.insert(s.begin(), ' ');
  return s;
}

std::string FormatNumber(double v, std::string_view pattern) {
  if (pattern.empty() || EqualsIgnoreCase(pattern, "General Number")) return NumberText(v);
  if (EqualsIgnoreCase(pattern, "Fixed")) return FormatNumber(v, "0.00");
  if (EqualsIgnoreCase(pattern, "Standard")) return FormatNumber(v, "#,##0.00");
  if (EqualsIgnoreCase(pattern, "Percent")) return FormatNumber(v, "0.00%");
  std::vector<std::string_view> sections;
  std::size_t start = 0;
  bool quoted = false;
  for (std::size_t n = 0; n < pattern.size(); ++n) {
    if (pattern[n] == '"') quoted = !quoted;
    if (pattern[n] == ';' && !quoted) {
      sections.push_back(pattern.substr(start, n - start));
      start = n + 1;
    }
  }
  sections.push_back(pattern.substr(start));
  if (sections.size() >= 2 && v < 0) return ApplySection(ParseSection(sections[1]), v, false);
  if (sections.size() >= 3 && v == 0) return ApplySection(ParseSection(sections[2]), v, false);
  return ApplySection(ParseSection(sections[0]), v, true);
}

bool TryParseNumber(std::string_view text, double& out) { return TryParseNumber(text, out, UserDecimalSeparator()); }

namespace detail {

bool TryParseNumberGeneral(std::string_view text, double& out, char decimalSeparator) {
  std::size_t n = 0;
  const std::size_t len = text.size();
  while (n < len && IsBlank(text[n])) ++n;
  std::string norm;
  norm.reserve(len);
  bool negative = false;
  if (n < len && (text[n] == '+' || text[n] == '-')) {
    negative = text[n] == '-';
    ++n;
  }
  std::size_t digits = 0;
  while (n < len && text[n] >= '0' && text[n] <= '9') {
    norm.push_back(text[n++]);
    ++digits;
  }
  if (n < len && text[n] == decimalSeparator) {
    norm.push_back('.');
    ++n;
    while (n < len && text[n] >= '0' && text[n] <= '9') {
      norm.push_back(text[n++]);
      ++digits;
    }
  }
  if (digits == 0) return false;
  if (n < len && (text[n] == 'e' || text[n] == 'E' || text[n] == 'd' || text[n] == 'D')) {
    std::size_t m = n + 1;
    std::string exp = "e";
    if (m < len && (text[m] == '+' || text[m] == '-')) exp.push_back(text[m++]);
    std::size_t expDigits = 0;
    while (m < len && text[m] >= '0' && text[m] <= '9') {
      exp.push_back(text[m++]);
      ++expDigits;
    }
    if (expDigits == 0) return false;
    norm += exp;
    n = m;
  }
  while (n < len && IsBlank(text[n])) ++n;
  if (n != len) return false;
  double value = 0;
  const auto res = std::from_chars(norm.data(), norm.data() + norm.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Too small rounds to 0; too large is no number we can hold.
    if (std::strtod(norm.c_str(), nullptr) != 0.0) return false;
    value = 0.0;
  } else if (res.ec != std::errc()) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

}  // namespace detail

namespace {

// The powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kExactIntegerLimit = uint64_t{1} << 53;
// The quotient or product below is the one rounding of the exact value only where doubles are evaluated
// in their own precision.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double precision");

}  // namespace

bool TryParseNumber(std::string_view text, double& out, char decimalSeparator) {
  // Plain text with "." as the point and an "e"/"E" exponent is read where it stands: the
  // characters from_chars sees are those the general routine would hand it. Anything else (another
  // separator, a "d" exponent, out-of-range values, refusals) goes the general way.
  // A text whose digits make a whole number a double holds exactly (at most 2^53) and whose power of ten
  // is one a double holds exactly (up to 22) is that number times or divided by that power: both are
  // exact, so the one rounding of the product or quotient is the correctly rounded value that from_chars
  // gives too. Other texts are read by from_chars.
  if (decimalSeparator == '.') {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && IsBlank(*p)) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      negative = *p == '-';
      ++p;
    }
    const char* const start = p;
    // The digits read as one whole number (wrapping round past 19 digits, where it is not used).
    uint64_t whole = 0;
    while (p != end && IsDigit(*p)) whole = whole * 10 + static_cast<uint64_t>(*p++ - '0');
    std::ptrdiff_t digits = p - start;
    std::ptrdiff_t fractionDigits = 0;
    if (p != end && *p == '.') {
      const char* const fraction = ++p;
      while (p != end && IsDigit(*p)) whole = whole * 10 + static_cast<uint64_t>(*p++ - '0');
      fractionDigits = p - fraction;
      digits += fractionDigits;
    }
    const bool anyDigit = digits > 0;
    bool plain = anyDigit;
    int exponent = 0;
    bool exponentSmall = true;
    if (plain && p != end && (*p == 'e' || *p == 'E')) {
      const char* m = p + 1;
      bool exponentNegative = false;
      if (m != end && (*m == '+' || *m == '-')) exponentNegative = *m++ == '-';
      const char* const expStart = m;
      while (m != end && IsDigit(*m)) {
        if (exponent < 10000) exponent = exponent * 10 + (*m - '0');
        else exponentSmall = false;
        ++m;
      }
      if (exponentNegative) exponent = -exponent;
      plain = m != expStart;
      p = m;
    }
    const char* const numberEnd = p;
    while (p != end && IsBlank(*p)) ++p;
    if (plain && p == end) {
      const std::ptrdiff_t power = exponent - fractionDigits;
      if (digits <= 19 && exponentSmall && whole <= kExactIntegerLimit && static_cast<std::size_t>(power + 22) <= 44) {
        const double exact = static_cast<double>(whole);
        const double value = power >= 0 ? exact * kExactPowersOfTen[power] : exact / kExactPowersOfTen[-power];
        out = negative ? -value : value;
        return true;
      }
      double value = 0;
      const auto res = std::from_chars(start, numberEnd, value);
      if (res.ec == std::errc() && res.ptr == numberEnd) {
        out = negative ? -value : value;
        return true;
      }
    }
  }
  return detail::TryParseNumberGeneral(text, out, decimalSeparator);
}

double LeadingNumber(std::string_view text) {
  std::string norm;
  norm.reserve(text.size());
  std::size_t n = 0;
  const std::size_t len = text.size();
  auto skip = [&] {
    while (n < len && (text[n] == ' ' || text[n] == '\t' || text[n] == '\n')) ++n;
  };
  skip();
  if (n < len && (text[n] == '+' || text[n] == '-')) {
    if (text[n] == '-') norm.push_back('-');
    ++n;
  }
  bool point = false;
  std::size_t digits = 0;
  for (;;) {
    skip();
    if (n >= len) break;
    const char c = text[n];
    if (c >= '0' && c <= '9') {
      norm.push_back(c);
      ++digits;
    } else if (c == '.' && !point) {
      norm.push_back('.');
      point = true;
    } else {
      break;
    }
    ++n;
  }
  if (digits == 0) return 0.0;
  skip();
  if (n < len && (text[n] == 'e' || text[n] == 'E' || text[n] == 'd' || text[n] == 'D')) {
    std::size_t m = n + 1;
    std::string exp = "e";
    while (m < len && (text[m] == ' ' || text[m] == '\t' || text[m] == '\n')) ++m;
    if (m < len && (text[m] == '+' || text[m] == '-')) exp.push_back(text[m++]);
    std::size_t expDigits = 0;
    while (m < len) {
      if (text[m] == ' ' || text[m] == '\t' || text[m] == '\n') {
        ++m;
        continue;
      }
      if (text[m] < '0' || text[m] > '9') break;
      exp.push_back(text[m++]);
      ++expDigits;
    }
    if (expDigits > 0) norm += exp;
  }
  const char* b = norm.c_str();
  if (*b == '-') ++b;
  double value = 0;
  const auto res = std::from_chars(b, norm.c_str() + norm.size(), value);
  if (res.ec == std::errc::result_out_of_range && std::strtod(b, nullptr) != 0.0) Raise(err::kOverflow, "");
  return norm[0] == '-' ? -value : value;
}

}  // namespace platform
