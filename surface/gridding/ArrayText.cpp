// Number arrays as property-bag text.
#include "gridding/ArrayText.h"

#include <charconv>
#include <system_error>

#include "format/FormatTypes.h"
#include "format/PropertyBag.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace bksurface {

namespace {

// Turns arrays of doubles into one space-separated text in a property bag and reads them back.
// WriteArray stores what JoinArrayText builds. ReadArray looks for a stored count first and then
// takes one entry per value; without a count it splits the text and converts each piece through
// ReadItem, which raises an error on a piece that is no number.
constexpr const char* kSource = "bkContour.Dataset";

double ReadItem(std::string_view item, std::string_view key, std::size_t index) {
  double value = 0.0;
  if (platform::TryParseNumber(item, value, '.')) return value;
  const char separator = platform::UserDecimalSeparator();
  if (separator != '.' && platform::TryParseNumber(item, value, separator)) return value;
  platform::Raise(platform::err::kTypeMismatch, kSource,
                  "Property \"" + std::string(key) + "\": value " + std::to_string(index) + " \"" + std::string(item) +
                      "\" is not a number");
}

}  // namespace

std::string JoinArrayText(const double* values, std::size_t count) {
  std::string text;
  text.reserve(count * 12);
  // The shortest text of a double takes at most 24 characters, so the conversion cannot run out of
  // room.
  char buffer[32];
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text.push_back(' ');
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, values[i]);
    text.append(buffer, result.ptr);
  }
  return text;
}

void WriteArray(PropertyBag& bag, std::string_view key, const double* values, std::size_t count) {
  bag.WriteString(key, JoinArrayText(values, count));
}

ArrayRead ReadArray(const PropertyBag& bag, std::string_view key) {
  ArrayRead result;
  const std::string countKey = Key(key, "Count");
  const int16_t count = bag.ReadInteger(countKey, -2);
  // -2 marks an absent count and leads on to the joined text; 0 or another negative count is
  // returned with no values.
  if (count != -2) {
    result.count = count;
    if (count < 1) return result;
    result.values.resize(static_cast<std::size_t>(count));
    for (int16_t i = 0; i < count; ++i)
      result.values[static_cast<std::size_t>(i)] = bag.ReadDouble(Key(key, std::to_string(i)), 0.0);
    return result;
  }
  // A missing key is no values; a stored "-2" is the one value -2 (not the reader's default).
  if (!bag.Contains(key)) return result;
  const std::string text = bag.ReadString(key, "");
  if (text.empty()) return result;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(' ', start);
    // "1 2.5" gives the items "1" and "2.5". A doubled or trailing space gives an empty item,
    // which goes to ReadItem instead of being skipped.
    const std::string_view item(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
    result.values.push_back(ReadItem(item, key, result.values.size()));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  result.count = static_cast<int32_t>(result.values.size());
  return result;
}

}  // namespace bksurface
