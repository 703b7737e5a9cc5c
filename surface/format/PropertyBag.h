// The plot control's property bag: typed values under dotted keys ("Axes.XAxis.LabelFont.Name"),
// keys compared without regard to letter case, written and read with a default, and the whole
// content to and from bytes (the control's State, the diagnostics state file, the host's saved form).
//
// Every write is kept, also a value equal to its default and also a key written again: a key written
// twice holds two entries in the order written ("Contouring.Count" is written by the contour list
// and then by the colour map). A read answers the first entry of its key unless it asks for a later one.
//
// Byte layout, version 1 (all integers little-endian):
//
//   offset  size  content
//   0       4     "BKPB"
//   4       2     layout version, 1
//   6       2     0 (reserved)
//   8       4     entry count n
//   12      ...   n entries, in the order written:
//                   2      key length k (1 to 65535)
//                   k      key, UTF-8 as written
//                   1      type tag: 2 Integer (16-bit), 3 Long (32-bit), 5 Double, 6 Currency,
//                          8 String, 11 Boolean
//                   ...    value: Integer 2 bytes, Long 4 bytes, Double 8 bytes (IEEE 754),
//                          Currency 8 bytes (signed ten-thousandths), Boolean 1 byte (0 or 1),
//                          String 4 bytes length m then m bytes of UTF-8
//
// Nothing may follow the last entry. SetContents takes the bytes as untrusted: every count and length
// is checked against the bytes left before anything is allocated, and bytes that do not hold exactly
// such a layout are refused with error 380 (source "bkSurface.PropertyBag", the offset and the fault
// named), the bag left as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bksurface {

/// Type of a value in the bag; the numbers are the type tags of the byte layout.
enum class PropertyType : uint8_t {
  Integer = 2,   ///< 16-bit whole number
  Long = 3,      ///< 32-bit whole number
  Double = 5,    ///< 64-bit floating point
  Currency = 6,  ///< fixed point with four decimal places, held as ten-thousandths
  String = 8,    ///< UTF-8 text
  Boolean = 11,  ///< flag
};

/// One typed value. The As... conversions follow the automation rules for assigning a value to a
/// field of another type: True is -1, whole numbers round halves to even, numeric texts are read in
/// the user's number format; a text that is no number is error 13, a value beyond the target's range error 6.
class PropertyValue {
public:
  /// The Long 0.
  PropertyValue() noexcept : type_(PropertyType::Long) {}
  static PropertyValue Boolean(bool v) noexcept;
  static PropertyValue Integer(int16_t v) noexcept;
  static PropertyValue Long(int32_t v) noexcept;
  static PropertyValue Double(double v) noexcept;
  /// A fixed-point value given in ten-thousandths (10.5 is 105000).
  static PropertyValue Currency(int64_t tenThousandths) noexcept;
  static PropertyValue String(std::string v);

  PropertyType Type() const noexcept { return type_; }

  bool AsBoolean() const;
  int16_t AsInteger() const;
  int32_t AsLong() const;
  double AsDouble() const;
  /// In ten-thousandths.
  int64_t AsCurrency() const;
  std::string AsString() const;

  /// Same type and same value (doubles compared bit for bit, so NaN equals itself).
  bool operator==(const PropertyValue& other) const noexcept;

private:
  PropertyType type_;
  union {
    bool b;
    int16_t i;
    int32_t l;
    double d;
    int64_t c;
  } num_{.c = 0};
  std::string text_;
};

class PropertyBag {
public:
  struct Entry {
    std::string key;
    PropertyValue value;
  };

  /// Layout version of Contents.
  static constexpr uint16_t kLayoutVersion = 1;

  /// Appends a value under a key. Error 5 for an empty key or one longer than 65535 bytes.
  void Write(std::string_view key, PropertyValue value);
  /// Appends a value under a key; the default is the reader's and does not keep a value out of the
  /// bag (every value is stored, see above).
  void Write(std::string_view key, PropertyValue value, const PropertyValue& defaultValue);

  void WriteBoolean(std::string_view key, bool value) { Write(key, PropertyValue::Boolean(value)); }
  void WriteInteger(std::string_view key, int16_t value) { Write(key, PropertyValue::Integer(value)); }
  void WriteLong(std::string_view key, int32_t value) { Write(key, PropertyValue::Long(value)); }
  void WriteDouble(std::string_view key, double value) { Write(key, PropertyValue::Double(value)); }
  void WriteCurrency(std::string_view key, int64_t tenThousandths) { Write(key, PropertyValue::Currency(tenThousandths)); }
  void WriteString(std::string_view key, std::string value) { Write(key, PropertyValue::String(std::move(value))); }

  /// The entry `occurrence` (0 the first written) of a key, or nullptr.
  const PropertyValue* Find(std::string_view key, int32_t occurrence = 0) const;
  /// Whether the key has an entry.
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  /// How many entries the key has.
  int32_t Occurrences(std::string_view key) const;

  /// The value of a key's entry, or the default when it has none.
  PropertyValue Read(std::string_view key, const PropertyValue& defaultValue, int32_t occurrence = 0) const;
  /// Typed reads: the stored value converted as PropertyValue says, or the default when the key has
  /// no such entry. A conversion error keeps its number and names the key in its description.
  bool ReadBoolean(std::string_view key, bool defaultValue, int32_t occurrence = 0) const;
  int16_t ReadInteger(std::string_view key, int16_t defaultValue, int32_t occurrence = 0) const;
  int32_t ReadLong(std::string_view key, int32_t defaultValue, int32_t occurrence = 0) const;
  double ReadDouble(std::string_view key, double defaultValue, int32_t occurrence = 0) const;
  int64_t ReadCurrency(std::string_view key, int64_t defaultTenThousandths, int32_t occurrence = 0) const;
  std::string ReadString(std::string_view key, std::string_view defaultValue, int32_t occurrence = 0) const;

  /// Number of entries.
  std::size_t Count() const noexcept { return entries_.size(); }
  /// Every entry in the order written.
  const std::vector<Entry>& Entries() const noexcept { return entries_; }
  /// Removes every entry.
  void Clear() noexcept;

  /// The whole content in the byte layout above.
  std::vector<uint8_t> Contents() const;
  /// Replaces the whole content by bytes in that layout; corrupt bytes raise error 380 and change nothing.
  void SetContents(std::span<const uint8_t> bytes);

private:
  void Index(std::size_t position);

  std::vector<Entry> entries_;
  // Folded key -> positions of its entries in entries_, in order.
  std::unordered_map<std::string, std::vector<std::size_t>> index_;
};

}  // namespace bksurface
