// Variant: the loosely typed value of the component interfaces (empty, null, missing argument,
// Boolean, 32-bit integer, single, double, text, array of variants), with the conversions and
// comparisons the data files and checks rely on. Arrays are held copy-on-write, so copying a
// Variant is cheap and still behaves as a value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SafeArray.h"

namespace platform {

class Variant;
using VariantArray = SafeArray<Variant>;

enum class VarType : uint8_t { Empty, Null, Missing, Boolean, Integer, Single, Double, String, Array };

class Variant {
public:
  Variant() noexcept = default;
  Variant(bool b) noexcept : type_(VarType::Boolean) { num_.b = b; }
  Variant(int v) noexcept : type_(VarType::Integer) { num_.i = static_cast<int32_t>(v); }
  Variant(long v) noexcept : type_(VarType::Integer) { num_.i = static_cast<int32_t>(v); }
  Variant(float v) noexcept : type_(VarType::Single) { num_.f = v; }
  Variant(double v) noexcept : type_(VarType::Double) { num_.d = v; }
  Variant(const char* s) : type_(VarType::String), str_(s) {}
  Variant(std::string s) noexcept : type_(VarType::String), str_(std::move(s)) {}
  Variant(std::string_view s) : type_(VarType::String), str_(s) {}
  Variant(VariantArray a);
  /// An array of variants holding the given doubles, with the same bounds.
  static Variant FromDoubles(const DoubleArray& a);
  /// An array of variants holding the given texts, with the same bounds.
  static Variant FromStrings(const StringArray& a);
  /// A one-dimensional array of variants from 0.
  static Variant List(std::initializer_list<Variant> items);
  /// The null value.
  static Variant Null() noexcept;
  /// An omitted optional argument.
  static Variant Missing() noexcept;

  VarType Type() const noexcept { return type_; }
  bool IsEmpty() const noexcept { return type_ == VarType::Empty; }
  bool IsNull() const noexcept { return type_ == VarType::Null; }
  bool IsMissing() const noexcept { return type_ == VarType::Missing; }
  bool IsArray() const noexcept { return type_ == VarType::Array; }
  bool IsString() const noexcept { return type_ == VarType::String; }
  /// A number or a Boolean (not a numeric text).
  bool IsNumber() const noexcept {
    return type_ == VarType::Boolean || type_ == VarType::Integer || type_ == VarType::Single || type_ == VarType::Double;
  }
  /// As IsNumeric: a number, a Boolean, empty, or a text that reads as a number in the user's format.
  bool IsNumeric() const;

  /// As CDbl: empty 0, True -1, numeric text in the user's format; error 13 otherwise, 94 for null.
  double ToDouble() const;
  /// As CLng: rounded half to even; error 6 beyond the 32-bit range.
  int32_t ToLong() const;
  /// As CBool: numbers are true when not 0; "True"/"False" or numeric texts; error 13 otherwise.
  bool ToBool() const;
  /// As CStr: the text of the value (numbers in the user's format, "True"/"False"); error 94 for null, 13 for an array.
  std::string ToString() const;
  /// The text held, without conversion (empty for non-texts).
  const std::string& StringRef() const noexcept { return str_; }

  /// The array held; error 13 when the value is no array.
  const VariantArray& Array() const;
  /// The array held, for change (copied first when shared); error 13 when the value is no array.
  VariantArray& ArrayMut();

private:
  VarType type_ = VarType::Empty;
  union {
    bool b;
    int32_t i;
    float f;
    double d;
  } num_{.d = 0.0};
  std::string str_;
  std::shared_ptr<VariantArray> arr_;
};

/// Comparison by the variant rules: two numbers as numbers; two texts character code by
/// character code; a number is less than a text; empty is 0 against a number and "" against a text.
/// nullopt when either side is null (the comparison is undetermined). Returns -1, 0 or 1.
std::optional<int> Compare(const Variant& a, const Variant& b);
/// Variant equality; false when undetermined.
bool Equals(const Variant& a, const Variant& b);
/// a - b with variant arithmetic (numbers, numeric texts and empty take part as numbers);
/// nullopt when either side is null; error 13 for a value that is no number.
std::optional<double> Difference(const Variant& a, const Variant& b);

/// The elements of a variant array as doubles (same bounds); error 13 for an element that is no number.
DoubleArray ToDoubleArray(const VariantArray& a);

}  // namespace platform
