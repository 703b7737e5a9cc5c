// Variant conversions and comparisons.
#include "platform/Variant.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

namespace platform {

namespace {


double NumberOf(const Variant& v) { return v.ToDouble(); }

}  // namespace

Variant::Variant(VariantArray a) : type_(VarType::Array), arr_(std::make_shared<VariantArray>(std::move(a))) {}

// Keeps the bounds of every dimension, so an element is found under the same indices as before. A
// rank other than 1 to 3 gives a variant with a default-made array.
Variant Variant::FromDoubles(const DoubleArray& a) {
  VariantArray out;
  switch (a.Rank()) {
    case 1: out.ReDim({a.LBound(1), a.UBound(1)}); break;
    case 2: out.ReDim({a.LBound(1), a.UBound(1)}, {a.LBound(2), a.UBound(2)}); break;
    case 3: out.ReDim({a.LBound(1), a.UBound(1)}, {a.LBound(2), a.UBound(2)}, {a.LBound(3), a.UBound(3)}); break;
    default: return Variant(VariantArray());
  }
  // ReDim must come before this, as it makes the room that is filled here. The plain walk relies
  // on both arrays keeping their elements in the same order.
  Variant* dst = out.data();
  for (double x : a) *dst++ = Variant(x);
  return Variant(std::move(out));
}

Variant Variant::FromStrings(const StringArray& a) {
  VariantArray out;
  switch (a.Rank()) {
    case 1: out.ReDim({a.LBound(1), a.UBound(1)}); break;
    case 2: out.ReDim({a.LBound(1), a.UBound(1)}, {a.LBound(2), a.UBound(2)}); break;
    case 3: out.ReDim({a.LBound(1), a.UBound(1)}, {a.LBound(2), a.UBound(2)}, {a.LBound(3), a.UBound(3)}); break;
    default: return Variant(VariantArray());
  }
  Variant* dst = out.data();
  for (const std::string& s : a) *dst++ = Variant(s);
  return Variant(std::move(out));
}

Variant Variant::List(std::initializer_list<Variant> items) { return Variant(VariantArray::FromList(items)); }

Variant Variant::Null() noexcept {
  Variant v;
  v.type_ = VarType::Null;
  return v;
}

Variant Variant::Missing() noexcept {
  Variant v;
  v.type_ = VarType::Missing;
  return v;
}

bool Variant::IsNumeric() const {
  switch (type_) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Single:
    case VarType::Double: return true;
    case VarType::String: {
      double unused = 0;
      return TryParseNumber(str_, unused);
    }
    default: return false;
  }
}

double Variant::ToDouble() const {
  switch (type_) {
    case VarType::Empty: return 0.0;
    // True counts as -1, not 1, and the text "True" is converted to the same number below.
    case VarType::Boolean: return num_.b ? -1.0 : 0.0;
    case VarType::Integer: return num_.i;
    case VarType::Single: return num_.f;
    case VarType::Double: return num_.d;
    case VarType::String: {
      double out = 0;
      if (TryParseNumber(str_, out)) return out;
      if (EqualsIgnoreCase(str_, "True")) return -1.0;
      if (EqualsIgnoreCase(str_, "False")) return 0.0;
      Raise(err::kTypeMismatch, "");
    }
    // This case has no return of its own and relies on Raise to leave the function by throwing.
    case VarType::Null: Raise(err::kInvalidUseOfNull, "");
    default: Raise(err::kTypeMismatch, "");
  }
}

int32_t Variant::ToLong() const {
  // An integer needs no rounding or range check. Other values are rounded half to even, so 2.5
  // gives 2 and 3.5 gives 4.
  if (type_ == VarType::Integer) return num_.i;
  return ToLongRounded(ToDouble());
}

bool Variant::ToBool() const {
  switch (type_) {
    case VarType::Boolean: return num_.b;
    case VarType::String:
      if (EqualsIgnoreCase(str_, "True")) return true;
      if (EqualsIgnoreCase(str_, "False")) return false;
      // Any other text counts by its number: "0" is false, "2" is true, and a text that is no
      // number raises a type mismatch.
      return ToDouble() != 0.0;
    default: return ToDouble() != 0.0;
  }
}

std::string Variant::ToString() const {
  switch (type_) {
    case VarType::Empty: return std::string();
    case VarType::Boolean: return num_.b ? "True" : "False";
    case VarType::Integer: return std::to_string(num_.i);
    case VarType::Single: return SingleText(num_.f);
    case VarType::Double: return NumberText(num_.d);
    case VarType::String: return str_;
    case VarType::Null: Raise(err::kInvalidUseOfNull, "");
    default: Raise(err::kTypeMismatch, "");
  }
}

const VariantArray& Variant::Array() const {
  if (type_ != VarType::Array) Raise(err::kTypeMismatch, "");
  return *arr_;
}

VariantArray& Variant::ArrayMut() {
  if (type_ != VarType::Array) Raise(err::kTypeMismatch, "");
  // Copies the storage when another variant shares it, so that a write through this one does not
  // change the other. A reference taken from Array before this call may then still show the old
  // storage.
  if (arr_.use_count() > 1) arr_ = std::make_shared<VariantArray>(*arr_);
  return *arr_;
}

// Gives -1, 0 or 1, or no value when either side is Null. Other pairs that cannot be ordered raise
// a type mismatch.
std::optional<int> Compare(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return std::nullopt;
  const bool aText = a.IsString();
  const bool bText = b.IsString();
  if (aText && bText) {
    // Case counts here: "B" comes before "a". Only the sign of compare is defined, so it is
    // reduced to -1, 0 or 1.
    const int c = a.StringRef().compare(b.StringRef());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (aText || bText) {
    // Empty against a text counts as the empty text; a number is less than any text.
    if (a.IsEmpty()) return b.StringRef().empty() ? 0 : -1;
    if (b.IsEmpty()) return a.StringRef().empty() ? 0 : 1;
    // The text is not parsed, so the number 10 is less than the text "9".
    if (a.IsNumber()) return -1;
    if (b.IsNumber()) return 1;
    Raise(err::kTypeMismatch, "");
  }
  // Without a text on either side both values count as numbers: Empty is 0 and True is -1, so True
  // is less than Empty.
  const double x = NumberOf(a);
  const double y = NumberOf(b);
  if (x < y) return -1;
  if (x > y) return 1;
  return 0;
}

// Null equals nothing, not even another Null, because Compare then gives no value.
bool Equals(const Variant& a, const Variant& b) {
  const std::optional<int> c = Compare(a, b);
  return c.has_value() && *c == 0;
}

std::optional<double> Difference(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return std::nullopt;
  return a.ToDouble() - b.ToDouble();
}

DoubleArray ToDoubleArray(const VariantArray& a) {
  DoubleArray out;
  switch (a.Rank()) {
    case 1: out.ReDim({a.LBound(1), a.UBound(1)}); break;
    case 2: out.ReDim({a.LBound(1), a.UBound(1)}, {a.LBound(2), a.UBound(2)}); break;
    case 3: out.ReDim({a.LBound(1), a.UBound(1)}, {a.LBound(2), a.UBound(2)}, {a.LBound(3), a.UBound(3)}); break;
    default: return out;
  }
  double* dst = out.data();
  for (const Variant& v : a) *dst++ = v.ToDouble();
  return out;
}

}  // namespace platform
