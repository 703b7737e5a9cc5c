// Energy-function codes.
#include "editors/track/EnergyFunction.h"

#include <cctype>
#include <cmath>

#include "editors/framework/FieldText.h"
#include "shell/Services.h"

namespace velmoraui::editors::energyfunction {

namespace {

// Translates sets of energy functions between an integer code and text such as +Boost/-Motor. A
// code is the start bits plus 1000 times the cancel bits. Text and Parse both walk one table,
// whose order fixes the order of the names written and which keyword an abbreviation is tried
// against first. Parse also gathers the words it did not know, and UnknownMessage turns that
// result into a message for the user.
struct Function {
  int32_t bit;
  const char* name;
  const char* keyword;
};
// Keywords are in lower case because Parse lowers its input before comparing; names are what Text
// writes.
constexpr Function kFunctions[] = {{eBoost, "Boost", "boost"},
                                   {eLift, "Lift", "lift"},
                                   {eRegen, "Regen", "regen"},
                                   {eMotor, "Motor", "motor"},
                                   {ePriority, "Priority", "priority"}};
/// The longest keyword: an abbreviation is decided within it and the one character after it.
constexpr std::size_t kLongestKeyword = 8;

bool IsSpace(char c) { return c == ' '; }

}  // namespace

std::string Text(int32_t code) {
  if (code == 0) return std::string();
  const int32_t start = StartOf(code), cancel = CancelOf(code);
  std::string text;
  for (const Function& f : kFunctions)
    if (start & f.bit) text += std::string("+") + f.name;
  if (cancel == 0) return text;
  // The slash appears only between two parts: starting Boost and Lift and cancelling Motor gives
  // +Boost+Lift/-Motor, cancelling alone gives -Motor. Parse reads the slash as a blank.
  if (!text.empty()) text += "/";
  for (const Function& f : kFunctions)
    if (cancel & f.bit) text += std::string("-") + f.name;
  return text;
}

Parsed Parse(std::string_view text) {
  Parsed result;
  if (text.empty()) return result;
  // A plain number is taken as a code directly, before any search for words.
  if (const auto number = fieldtext::StrictNumber(std::string(text))) {
    const double rounded = fieldtext::RoundHalfEven(*number);
    // Checked before the cast, because converting a double outside the range of int32_t is
    // undefined.
    const bool inRange = std::isfinite(rounded) && rounded >= 0 && rounded <= 2147483647.0;
    const auto code = inRange ? static_cast<int32_t>(rounded) : 0;
    if (inRange && (StartOf(code) & ~kAllBits) == 0 && (CancelOf(code) & ~kAllBits) == 0) {
      result.code = code;
      return result;
    }
    // A number that names no set of functions is not stored.
    std::string word(text);
    while (!word.empty() && IsSpace(word.front())) word.erase(word.begin());
    while (!word.empty() && IsSpace(word.back())) word.pop_back();
    result.unknown = word;
    result.nothingRecognised = true;
    return result;
  }
  std::string rest(text);
  for (char& c : rest) {
    // The cast to unsigned char is needed: tolower is undefined for negative values other than
    // EOF.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == ',' || c == '/') c = ' ';
  }
  int32_t start = 0, cancel = 0;
  const std::size_t n = rest.size();
  std::size_t pos = 0;
  const auto appendUnknown = [&result](std::string_view word) {
    if (!result.unknown.empty()) result.unknown += "  ";
    result.unknown += word;
  };
  while (pos < n) {
    while (pos < n && IsSpace(rest[pos])) ++pos;
    if (pos >= n) break;
    const char s = rest[pos];
    const bool signed_ = s == '+' || s == '-';
    // Repeats of one sign and blanks after it are skipped, so "++ boost" reads as "+boost". The
    // other sign stops the skip, so in "+-boost" the minus applies.
    if (signed_)
      while (pos < n && (rest[pos] == s || IsSpace(rest[pos]))) ++pos;
    // A word with no sign is not looked up at all and ends among the unknown ones.
    if (signed_ && pos < n) {
      const std::string head = rest.substr(pos, kLongestKeyword + 1);
      bool taken = false;
      for (const Function& f : kFunctions) {
        const int32_t length = Services::AbbreviationLength(head, f.keyword, 1, " +-");
        if (length > 0) {
          pos += static_cast<std::size_t>(length);
          (s == '+' ? start : cancel) |= f.bit;
          taken = true;
          break;
        }
      }
      if (taken) continue;
    }
    // An unknown word runs to the next blank or sign; a sign at the front is read on the next pass.
    std::size_t end = pos;
    while (end < n && !IsSpace(rest[end]) && rest[end] != '+' && rest[end] != '-') ++end;
    // Nothing was consumed here, but the sign before it was, so the loop still moves forward.
    if (end == pos) continue;
    appendUnknown(std::string_view(rest).substr(pos, end - pos));
    pos = end;
  }
  result.nothingRecognised = start == 0 && cancel == 0;
  // Start bits 3 and cancel bits 4 give 4003. A function named twice sets its bit once.
  result.code = start + 1000 * cancel;
  return result;
}

std::string UnknownMessage(const Parsed& parsed) {
  if (parsed.unknown.empty() && !parsed.nothingRecognised) return std::string();
  std::string message = parsed.nothingRecognised ? "All functions entered were unknown:"
                                                 : "The following unknown energy functions were ignored:";
  // Text of only blanks or signs recognises nothing yet leaves no word to list, so the message
  // then goes without this part.
  if (!parsed.unknown.empty()) message += "\r\n\r\n      " + parsed.unknown;
  message += "\r\n\r\nKnown energy functions are below; multiple entries may be separated with spaces.\r\n";
  message += "Functions must be preceded by + to start or - to cancel; they are case-insensitive, and may be "
             "abbreviated:\r\n\r\n      Boost  Lift  Regen  Motor  Priority";
  return message;
}

}  // namespace velmoraui::editors::energyfunction
