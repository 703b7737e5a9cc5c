// Property bag: typed entries, case-blind lookup, conversions and the byte layout.
#include "format/PropertyBag.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/Variant.h"

namespace bksurface {

namespace {

// Stores named, typed values in the order they are written and finds them through an index from
// the case-folded key to entry positions. A value keeps the type it was written with. The typed
// reads convert on the way out, use the caller's default only when the key or occurrence is
// absent, and name the key in a conversion error. Contents turns the entries into little-endian
// bytes, and SetContents rebuilds them, replacing the bag only after all the bytes were accepted.
// Entries and index must change together, because the index holds positions.
constexpr const char* kSource = "bkSurface.PropertyBag";
constexpr uint8_t kMagic[4] = {'B', 'K', 'P', 'B'};
// Four bytes of mark, two of layout version, two reserved and four of entry count.
constexpr std::size_t kHeaderSize = 12;
// The shortest entry: a key of one byte and a Boolean.
constexpr std::size_t kSmallestEntry = 2 + 1 + 1 + 1;

int64_t CurrencyFromDouble(double v) {
  // A Currency counts ten-thousandths, so 2.34567 becomes 23456.7 and is stored as 23457.
  const double scaled = platform::RoundHalfEven(v * 10000.0);
  // 2^63 is exactly representable; anything at or beyond it (or NaN) does not fit.
  if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) platform::Raise(platform::err::kOverflow, kSource);
  return static_cast<int64_t>(scaled);
}

// Refuses a value outside -32768 to 32767 instead of letting the cast wrap it: 40000 raises an
// overflow error.
int16_t IntegerFromLong(int64_t v) {
  if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) platform::Raise(platform::err::kOverflow, kSource);
  return static_cast<int16_t>(v);
}

// Keeps the error number, so callers can still tell an overflow from other failures, and puts the
// key in front of the description.
[[noreturn]] void RaiseForKey(const platform::Error& e, std::string_view key) {
  throw platform::Error(e.Number(), kSource, "Property \"" + std::string(key) + "\": " + e.Description());
}

// Little-endian writers and a reader that never reads past its end.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int s = 0; s < 64; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// A cursor over the bytes. Each read passes Need before it touches data or moves pos_, so pos_
// never passes the end and Left cannot wrap below zero.
class Reader {
public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Offset() const noexcept { return pos_; }
  std::size_t Left() const noexcept { return bytes_.size() - pos_; }

  // Need fails before the position moves, so a short read reports where the field starts. A check
  // on a value already read reports the byte after it.
  [[noreturn]] void Fail(const std::string& what) const {
    platform::Raise(platform::err::kInvalidPropertyValue, kSource,
                    "Property bag contents: " + what + " at byte " + std::to_string(pos_));
  }
  void Need(std::size_t n, const char* what) const {
    // Compares with what is left instead of adding n to the position, so a huge length cannot
    // overflow the sum.
    if (Left() < n) Fail(std::string(what) + " needs " + std::to_string(n) + " bytes, " + std::to_string(Left()) + " left");
  }
  uint64_t Unsigned(std::size_t size, const char* what) {
    Need(size, what);
    uint64_t v = 0;
    // The first byte is the lowest: 0x34 followed by 0x12 gives 0x1234. The cast comes before the
    // shift because shifts of 32 and more need the 64-bit type.
    for (std::size_t k = 0; k < size; ++k) v |= static_cast<uint64_t>(bytes_[pos_ + k]) << (8 * k);
    pos_ += size;
    return v;
  }
  std::string Text(std::size_t size, const char* what) {
    Need(size, what);
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), size);
    pos_ += size;
    return s;
  }

private:
  // Only a view, so the caller's bytes must outlive the reader.
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

PropertyValue PropertyValue::Boolean(bool v) noexcept {
  PropertyValue p;
  p.type_ = PropertyType::Boolean;
  p.num_.c = 0;
  p.num_.b = v;
  return p;
}
PropertyValue PropertyValue::Integer(int16_t v) noexcept {
  PropertyValue p;
  p.type_ = PropertyType::Integer;
  p.num_.c = 0;
  p.num_.i = v;
  return p;
}
// Sets no type, so it relies on a default-constructed value already being a Long.
PropertyValue PropertyValue::Long(int32_t v) noexcept {
  PropertyValue p;
  p.num_.c = 0;
  p.num_.l = v;
  return p;
}
PropertyValue PropertyValue::Double(double v) noexcept {
  PropertyValue p;
  p.type_ = PropertyType::Double;
  p.num_.d = v;
  return p;
}
PropertyValue PropertyValue::Currency(int64_t tenThousandths) noexcept {
  PropertyValue p;
  p.type_ = PropertyType::Currency;
  p.num_.c = tenThousandths;
  return p;
}
PropertyValue PropertyValue::String(std::string v) {
  PropertyValue p;
  p.type_ = PropertyType::String;
  p.text_ = std::move(v);
  return p;
}

// A number is true when it is not zero, so a Currency of 0.0001 (stored as 1) is true, and so is a
// NaN.
bool PropertyValue::AsBoolean() const {
  switch (type_) {
    case PropertyType::Boolean: return num_.b;
    case PropertyType::Integer: return num_.i != 0;
    case PropertyType::Long: return num_.l != 0;
    case PropertyType::Double: return num_.d != 0.0;
    case PropertyType::Currency: return num_.c != 0;
    case PropertyType::String: return platform::Variant(text_).ToBool();
  }
  return false;
}

int16_t PropertyValue::AsInteger() const {
  switch (type_) {
    // True converts to -1, the Visual Basic convention, in the numeric conversions here, although
    // Contents stores it as the byte 1.
    case PropertyType::Boolean: return num_.b ? -1 : 0;
    case PropertyType::Integer: return num_.i;
    case PropertyType::Long: return IntegerFromLong(num_.l);
    case PropertyType::Double: return platform::ToIntegerRounded(num_.d);
    // The scale is taken off before rounding: a stored 123000 is 12.3 and gives 12.
    case PropertyType::Currency: return platform::ToIntegerRounded(static_cast<double>(num_.c) / 10000.0);
    case PropertyType::String: return platform::ToIntegerRounded(platform::Variant(text_).ToDouble());
  }
  return 0;
}

int32_t PropertyValue::AsLong() const {
  switch (type_) {
    case PropertyType::Boolean: return num_.b ? -1 : 0;
    case PropertyType::Integer: return num_.i;
    case PropertyType::Long: return num_.l;
    case PropertyType::Double: return platform::ToLongRounded(num_.d);
    case PropertyType::Currency: return platform::ToLongRounded(static_cast<double>(num_.c) / 10000.0);
    case PropertyType::String: return platform::Variant(text_).ToLong();
  }
  return 0;
}

double PropertyValue::AsDouble() const {
  switch (type_) {
    case PropertyType::Boolean: return num_.b ? -1.0 : 0.0;
    case PropertyType::Integer: return num_.i;
    case PropertyType::Long: return num_.l;
    case PropertyType::Double: return num_.d;
    // A double holds whole numbers exactly only up to 2^53, so a very large Currency can lose its
    // last digits here. AsCurrency returns the stored integer and avoids that.
    case PropertyType::Currency: return static_cast<double>(num_.c) / 10000.0;
    case PropertyType::String: return platform::Variant(text_).ToDouble();
  }
  return 0.0;
}

int64_t PropertyValue::AsCurrency() const {
  switch (type_) {
    case PropertyType::Boolean: return num_.b ? -10000 : 0;
    case PropertyType::Integer: return static_cast<int64_t>(num_.i) * 10000;
    // Widened before the multiplication, because 2147483647 times 10000 does not fit in 32 bits.
    case PropertyType::Long: return static_cast<int64_t>(num_.l) * 10000;
    case PropertyType::Double: return CurrencyFromDouble(num_.d);
    case PropertyType::Currency: return num_.c;
    case PropertyType::String: return CurrencyFromDouble(platform::Variant(text_).ToDouble());
  }
  return 0;
}

std::string PropertyValue::AsString() const {
  switch (type_) {
    case PropertyType::Boolean: return num_.b ? "True" : "False";
    case PropertyType::Integer: return std::to_string(num_.i);
    case PropertyType::Long: return std::to_string(num_.l);
    case PropertyType::Double: return platform::NumberText(num_.d);
    case PropertyType::Currency: return platform::NumberText(static_cast<double>(num_.c) / 10000.0);
    case PropertyType::String: return text_;
  }
  return {};
}

// Values of different types are unequal even when they convert alike, so Integer 1 is not Long 1.
bool PropertyValue::operator==(const PropertyValue& other) const noexcept {
  if (type_ != other.type_) return false;
  switch (type_) {
    case PropertyType::Boolean: return num_.b == other.num_.b;
    case PropertyType::Integer: return num_.i == other.num_.i;
    case PropertyType::Long: return num_.l == other.num_.l;
    // Comparing bits makes a NaN equal to an identical NaN and keeps 0.0 apart from -0.0, unlike
    // the == of doubles.
    case PropertyType::Double: return std::bit_cast<uint64_t>(num_.d) == std::bit_cast<uint64_t>(other.num_.d);
    case PropertyType::Currency: return num_.c == other.num_.c;
    case PropertyType::String: return text_ == other.text_;
  }
  return false;
}

void PropertyBag::Write(std::string_view key, PropertyValue value) {
  // The upper limit comes from the byte layout, which stores a key's length in 16 bits.
  // SetContents refuses an empty key as well.
  if (key.empty() || key.size() > 0xFFFF)
    platform::Raise(platform::err::kInvalidProcedureCall, kSource, "A property key must hold 1 to 65535 bytes");
  // Appends without looking for the key, so writing a key twice keeps both values, and the second
  // becomes occurrence 1.
  entries_.push_back(Entry{std::string(key), std::move(value)});
  Index(entries_.size() - 1);
}

// The default is ignored, so a value equal to its default is still written.
void PropertyBag::Write(std::string_view key, PropertyValue value, const PropertyValue& /*defaultValue*/) {
  Write(key, std::move(value));
}

// Stores positions and not pointers, because entries_ may move its elements as it grows. Positions
// are added in ascending order, so the n-th in a key's list is its n-th occurrence.
void PropertyBag::Index(std::size_t position) { index_[platform::FoldCase(entries_[position].key)].push_back(position); }

// Occurrences count from 0, and a negative or too large one gives nullptr like an absent key. The
// pointer leads into entries_, so it must not be kept across a write, Clear or SetContents.
const PropertyValue* PropertyBag::Find(std::string_view key, int32_t occurrence) const {
  if (occurrence < 0 || entries_.empty()) return nullptr;
  const auto it = index_.find(platform::FoldCase(key));
  if (it == index_.end() || static_cast<std::size_t>(occurrence) >= it->second.size()) return nullptr;
  return &entries_[it->second[static_cast<std::size_t>(occurrence)]].value;
}

int32_t PropertyBag::Occurrences(std::string_view key) const {
  const auto it = index_.find(platform::FoldCase(key));
  return it == index_.end() ? 0 : static_cast<int32_t>(it->second.size());
}

// Hands back the value in its stored type, without the conversion that the typed reads do.
PropertyValue PropertyBag::Read(std::string_view key, const PropertyValue& defaultValue, int32_t occurrence) const {
  const PropertyValue* v = Find(key, occurrence);
  return v ? *v : defaultValue;
}

bool PropertyBag::ReadBoolean(std::string_view key, bool defaultValue, int32_t occurrence) const {
  const PropertyValue* v = Find(key, occurrence);
  // The default stands in only for an absent entry. One that is present but cannot be converted
  // raises an error.
  if (!v) return defaultValue;
  try {
    return v->AsBoolean();
  } catch (const platform::Error& e) {
    RaiseForKey(e, key);
  }
}

int16_t PropertyBag::ReadInteger(std::string_view key, int16_t defaultValue, int32_t occurrence) const {
  const PropertyValue* v = Find(key, occurrence);
  if (!v) return defaultValue;
  try {
    // A Long of 40000 stored under the key overflows here, and the error is raised again with the
    // key's name.
    return v->AsInteger();
  } catch (const platform::Error& e) {
    RaiseForKey(e, key);
  }
}

int32_t PropertyBag::ReadLong(std::string_view key, int32_t defaultValue, int32_t occurrence) const {
  const PropertyValue* v = Find(key, occurrence);
  if (!v) return defaultValue;
  try {
    return v->AsLong();
  } catch (const platform::Error& e) {
    RaiseForKey(e, key);
  }
}

double PropertyBag::ReadDouble(std::string_view key, double defaultValue, int32_t occurrence) const {
  const PropertyValue* v = Find(key, occurrence);
  if (!v) return defaultValue;
  try {
    return v->AsDouble();
  } catch (const platform::Error& e) {
    RaiseForKey(e, key);
  }
}

int64_t PropertyBag::ReadCurrency(std::string_view key, int64_t defaultTenThousandths, int32_t occurrence) const {
  const PropertyValue* v = Find(key, occurrence);
  // The default is already in ten-thousandths, so a default of 8.25 is passed as 82500.
  if (!v) return defaultTenThousandths;
  try {
    return v->AsCurrency();
  } catch (const platform::Error& e) {
    RaiseForKey(e, key);
  }
}

std::string PropertyBag::ReadString(std::string_view key, std::string_view defaultValue, int32_t occurrence) const {
  const PropertyValue* v = Find(key, occurrence);
  if (!v) return std::string(defaultValue);
  try {
    return v->AsString();
  } catch (const platform::Error& e) {
    RaiseForKey(e, key);
  }
}

void PropertyBag::Clear() noexcept {
  entries_.clear();
  index_.clear();
}

// Writes the header, then for each entry the key length, key, type tag and value. A true Boolean
// under the key "A" takes five bytes: 1, 0, 65, the tag, 1. Entries keep their order and repeated
// keys, so SetContents restores the same occurrences.
std::vector<uint8_t> PropertyBag::Contents() const {
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  PutU16(out, kLayoutVersion);
  PutU16(out, 0);
  PutU32(out, static_cast<uint32_t>(entries_.size()));
  for (const Entry& e : entries_) {
    // The cast loses nothing, since Write accepts no key longer than 65535 bytes.
    PutU16(out, static_cast<uint16_t>(e.key.size()));
    out.insert(out.end(), e.key.begin(), e.key.end());
    const PropertyValue& v = e.value;
    out.push_back(static_cast<uint8_t>(v.Type()));
    switch (v.Type()) {
      case PropertyType::Boolean: out.push_back(v.AsBoolean() ? 1 : 0); break;
      case PropertyType::Integer: PutU16(out, static_cast<uint16_t>(v.AsInteger())); break;
      case PropertyType::Long: PutU32(out, static_cast<uint32_t>(v.AsLong())); break;
      // The bit pattern is stored, so the double comes back exactly, without a trip through text.
      case PropertyType::Double: PutU64(out, std::bit_cast<uint64_t>(v.AsDouble())); break;
      case PropertyType::Currency: PutU64(out, static_cast<uint64_t>(v.AsCurrency())); break;
      case PropertyType::String: {
        const std::string s = v.AsString();
        PutU32(out, static_cast<uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        break;
      }
    }
  }
  return out;
}

void PropertyBag::SetContents(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  // Must come before the memcmp, which reads four bytes without a check of its own.
  in.Need(kHeaderSize, "the header");
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) in.Fail("no property bag (its first four bytes are not \"BKPB\")");
  in.Unsigned(4, "the mark");
  const auto version = static_cast<uint16_t>(in.Unsigned(2, "the layout version"));
  if (version != kLayoutVersion) in.Fail("layout version " + std::to_string(version) + " is not " + std::to_string(kLayoutVersion));
  if (in.Unsigned(2, "the reserved field") != 0) in.Fail("the reserved field is not 0");
  const uint64_t count = in.Unsigned(4, "the entry count");
  // Checked before the reserve below, so a false count cannot ask for a huge allocation. With 20
  // bytes left, at most 4 entries of 5 bytes fit.
  if (count > in.Left() / kSmallestEntry)
    in.Fail("an entry count of " + std::to_string(count) + " cannot fit in " + std::to_string(in.Left()) + " bytes");

  // Built aside, so an error at any later entry leaves the present contents as they were.
  PropertyBag fresh;
  fresh.entries_.reserve(static_cast<std::size_t>(count));
  for (uint64_t n = 0; n < count; ++n) {
    const auto keyLength = static_cast<std::size_t>(in.Unsigned(2, "a key length"));
    if (keyLength == 0) in.Fail("entry " + std::to_string(n) + " has an empty key");
    std::string key = in.Text(keyLength, "a key");
    const auto tag = static_cast<uint8_t>(in.Unsigned(1, "a type tag"));
    PropertyValue value;
    switch (static_cast<PropertyType>(tag)) {
      case PropertyType::Boolean: {
        const uint64_t b = in.Unsigned(1, "a Boolean");
        // Only 0 and 1 are accepted, the two bytes that Contents writes.
        if (b > 1) in.Fail("a Boolean byte of " + std::to_string(b));
        value = PropertyValue::Boolean(b == 1);
        break;
      }
      case PropertyType::Integer: value = PropertyValue::Integer(static_cast<int16_t>(in.Unsigned(2, "an Integer"))); break;
      case PropertyType::Long: value = PropertyValue::Long(static_cast<int32_t>(in.Unsigned(4, "a Long"))); break;
      case PropertyType::Double: value = PropertyValue::Double(std::bit_cast<double>(in.Unsigned(8, "a Double"))); break;
      case PropertyType::Currency: value = PropertyValue::Currency(static_cast<int64_t>(in.Unsigned(8, "a Currency"))); break;
      case PropertyType::String: {
        const auto length = static_cast<std::size_t>(in.Unsigned(4, "a text length"));
        // Text checks the length against the bytes left before it builds the string, so a false
        // length fails without allocating that much.
        value = PropertyValue::String(in.Text(length, "a text"));
        break;
      }
      default: in.Fail("unknown type tag " + std::to_string(tag) + " of \"" + key + "\"");
    }
    // Write's key check is not needed here: the length came from 16 bits and zero was refused
    // above.
    fresh.entries_.push_back(Entry{std::move(key), std::move(value)});
    fresh.Index(fresh.entries_.size() - 1);
  }
  // Leftover bytes mean that the count and the data disagree, so the whole input is refused.
  if (in.Left() != 0) in.Fail(std::to_string(in.Left()) + " bytes after the last entry");
  // Both are swapped together, because the positions in an index fit only the entries it was built
  // from.
  entries_.swap(fresh.entries_);
  index_.swap(fresh.index_);
}

}  // namespace bksurface
