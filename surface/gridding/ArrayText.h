// Arrays of numbers in the property bag: one text of the values joined by single spaces, as the
// data set saves its input, and the older layout of one entry per value that is still read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bksurface {

class PropertyBag;

/// The values joined by one space, each as the shortest text that reads back as the same double,
/// with "." as the decimal point whatever the user's number format; "" for no values.
std::string JoinArrayText(const double* values, std::size_t count);

/// Stores the joined text of the values under the key (a String).
void WriteArray(PropertyBag& bag, std::string_view key, const double* values, std::size_t count);

/// An array read from the bag: its count (negative only when an entry-per-value layout says so)
/// and its values (count of them, none for a count below 1).
struct ArrayRead {
  int32_t count = 0;
  std::vector<double> values;
};

/// Reads the array under the key. When key + "Count" is present (a 16-bit count) the values are
/// the entries key + "0", key + "1", ... (0 where absent). Otherwise the text under the key is
/// split at single spaces, each value read with "." or the user's decimal separator; a value that is
/// no number is error 13 naming the key and the value. A missing key or an empty text reads as no
/// values.
ArrayRead ReadArray(const PropertyBag& bag, std::string_view key);

}  // namespace bksurface
