// The declaration of a component's file fields. One entry per field says its key, the member of the
// component's `Data` that holds it (a typed handle), its units class, how it is compared and the file
// versions that hold it; its default is the member's own initial value in `Data`. The component base
// writes, reads, compares, resets and walks the data from that one declaration. A layout that differs by more than missing keys (a list of values per gear,
// a table whose shape follows other fields, an older arrangement) is a Custom entry at its place in
// the file, with its own writer, reader and comparison beside the declaration.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/FieldAccess.h"
#include "platform/Error.h"
#include "platform/SafeArray.h"

namespace bku {
class CFileStream;
}

namespace velmora {

/// What a component's reader sees of the text being read.
struct ReadContext {
  bku::CFileStream& stream;
  /// The text's "FILEVERSION" (or "FILE VERSION") as written, e.g. "TRACK 2.10".
  std::string version;
  /// True when the text comes from a file (its "FILEPATH" field is then information only).
  bool fromFile = false;
  /// The whole text being read (the stream's own text): what its counts are measured against. A context
  /// made for a read must carry it (the component base does).
  std::string_view text{};
  /// True when the text's version holds a field that exists from `since` to `until` (version numbers,
  /// either null for no limit).
  bool VersionHolds(const char* since, const char* until) const;
};

/// The kind of value a declared field holds.
enum class FieldKind : uint8_t { Number, Integer, Flag, Text, Table2d, Table3d, Custom };

/// A simple bound on a number, each side inclusive or not: what a component's validity check asks of one
/// field (a value outside it is reported by IsValid), for the editors to show beside the value.
struct FieldCheck {
  bool hasMin = false;
  bool minInclusive = true;
  bool hasMax = false;
  bool maxInclusive = true;
  double min = 0;
  double max = 0;

  /// Above `v`.
  static constexpr FieldCheck Above(double v) { return {true, false, false, true, v, 0}; }
  /// `v` or above.
  static constexpr FieldCheck AtLeast(double v) { return {true, true, false, true, v, 0}; }
  /// From `lo` to `hi`, both included.
  static constexpr FieldCheck Within(double lo, double hi) { return {true, true, true, true, lo, hi}; }
  /// Above `lo`, up to `hi` included.
  static constexpr FieldCheck AboveUpTo(double lo, double hi) { return {true, false, true, true, lo, hi}; }
  /// `v` or below.
  static constexpr FieldCheck AtMost(double v) { return {false, true, true, true, 0, v}; }
  /// Below `v`.
  static constexpr FieldCheck Below(double v) { return {false, true, true, false, 0, v}; }

  /// Whether the field has a bound at all.
  constexpr bool Any() const noexcept { return hasMin || hasMax; }
  /// Whether the value lies within the bound (a value that is no number never does; every value does
  /// without a bound).
  bool Holds(double value) const noexcept;
  /// The bound in words, as a message continues "must be ...": "greater than 0", "at least 0",
  /// "from 0 to 1", "greater than 0 and at most 1"; "" without a bound. Numbers in the user's format.
  std::string Text() const;
};

/// How an editor shows a number to `decimals` places (a field's FieldInfo::decimals): fixed places
/// (trailing zeros kept), or, for kSignificantDecimals, six significant digits with trailing zeros
/// dropped and the whole part always in full (exponent form below 1E-06 and from 1E+15; a magnitude
/// below kShownNoise, the rounding noise of arithmetic around zero, reads "0"). For what is shown only:
/// what is written or copied keeps the number's own text.
inline constexpr int32_t kSignificantDecimals = -1;
inline constexpr double kShownNoise = 1e-10;
std::string ShownNumberText(double value, int32_t decimals);

/// What a declaration says of one field, whatever the component.
struct FieldInfo {
  const char* key = "";          ///< the field name in the file ("CHANGE DELAY"); a Custom entry's first key
  FieldKind kind = FieldKind::Number;
  int32_t unitsClass = -1;       ///< EUnitsClass of the value (held in internal units); -1 for none
  bool perUnit = false;          ///< a quantity per unit of the class (degrees per millimetre): converts the other way round
  int32_t ndp = 5;               ///< decimal places to which numbers and tables are compared
  bool compared = true;          ///< whether the field takes part in IsDifferent
  double numberDefault = 0;      ///< number, whole number or flag (0 or 1) of `D{}`: at reset, and when absent
  const char* textDefault = "";  ///< text of `D{}`: at reset, and when absent
  const char* since = nullptr;   ///< first version number that holds the key ("3.1"); null: every version
  const char* until = nullptr;   ///< last version number that holds the key (read only); null: still written
  bool absentSet = false;        ///< an absent or empty key reads as `absentValue` instead of the default
  double absentValue = 0;        ///< number, whole number or flag of an absent key (with absentSet); a 2-D table: its one cell
  double fileScale = 1;          ///< the file holds value × fileScale
  bool required = false;         ///< a version that holds the key must have it (error 13 when absent or empty)
  /// The stream's key of the field name (bku::CFileStream::KeyOf), found once by the declaration for every
  /// line of the field written: it serves while `keyOf` is still `key` (an info made or changed elsewhere
  /// has its key found at each line).
  const char* keyOf = nullptr;
  bool keyPlain = false;
  uint32_t keyHash = 0;

  // --- how the field is shown where it is edited (editors, grid columns, sweep parameters) ---
  /// The label shown beside the value, "&" before its access key ("&Wheelbase:"); the values of one
  /// quantity at several positions share it. "" for a field no editor shows by itself.
  const char* caption = "";
  /// Decimal places shown, in the display unit (ShownNumberText); kSignificantDecimals: six significant digits.
  int32_t decimals = kSignificantDecimals;
  /// What stands beside the value for its units: null for the name of the display unit of its class (nothing
  /// without a class); else this text, in which "%u" stands for that name ("%u / s"; "" for nothing).
  const char* unitsLabel = nullptr;
  /// A hint shown when the pointer rests on the value; "" for none.
  const char* tip = "";
  /// The simple bound the component's validity check applies to the field (none where it applies another rule).
  FieldCheck check{};
  /// Held as its size: a value read or stored through the declaration is kept as its absolute value.
  bool magnitude = false;
  /// A whole number chosen from a list: the captions of the codes 0, 1, ... (null: no list).
  const char* const* choices = nullptr;
  int32_t choiceCount = 0;
};

/// Walks a component's declared fields in file order, with references to their values (the tests'
/// field walks reach every field this way). Custom entries are not visited.
class FieldVisitor {
public:
  virtual ~FieldVisitor() = default;
  virtual void Number(const FieldInfo& info, double& value) = 0;
  virtual void Integer(const FieldInfo& info, int32_t& value) = 0;
  virtual void Flag(const FieldInfo& info, bool& value) = 0;
  virtual void Text(const FieldInfo& info, std::string& value) = 0;
  /// A 2-D table (bounds from 0) or a 3-D table (pages from 1, read back with its end indices).
  virtual void Table(const FieldInfo& info, platform::DoubleArray& table) = 0;
};


namespace fields {

/// Finds the stream's key of the field name once, for the writers below (FieldInfo::keyOf).
void KeepNameKey(FieldInfo& info);
/// Writes one field of each kind, refusing a value the file cannot hold (error 380 naming the field).
void WriteNumber(bku::CFileStream& fs, const FieldInfo& info, double value);
void WriteInteger(bku::CFileStream& fs, const FieldInfo& info, int32_t value);
void WriteFlag(bku::CFileStream& fs, const FieldInfo& info, bool value);
void WriteText(bku::CFileStream& fs, const FieldInfo& info, const std::string& value);
void WriteTable2d(bku::CFileStream& fs, const FieldInfo& info, const platform::DoubleArray& table);
void WriteTable3d(bku::CFileStream& fs, const FieldInfo& info, const platform::DoubleArray& table);

/// Reads one field of each kind by the engine's one policy: an absent or empty field leaves the value
/// (the default) unless the field is required; a text that is not of the kind raises error 13 naming
/// the field. The 3-D reader takes the end indices read before it.
void ReadNumber(const ReadContext& context, const FieldInfo& info, double& value);
void ReadInteger(const ReadContext& context, const FieldInfo& info, int32_t& value);
void ReadFlag(const ReadContext& context, const FieldInfo& info, bool& value);
void ReadText(const ReadContext& context, const FieldInfo& info, std::string& value);
void ReadTable2d(const ReadContext& context, const FieldInfo& info, platform::DoubleArray& table);
void ReadTable3d(const ReadContext& context, const FieldInfo& info, platform::DoubleArray& table, int32_t endRow,
                 int32_t endCol, int32_t endPage);

/// Raises error 6 naming the field when a cell of the table (pages from `firstPage` of a 3-D table) lies
/// beyond single precision, which the table writer cannot hold: a table read is refused before it is
/// taken, so that its component can always be written again.
void CheckCellsWritable(const std::string& key, const platform::DoubleArray& table, int32_t firstPage = 0);
/// Raises error 13 naming the field when a text read holds CR, LF or "[", which its field cannot be written with.
void CheckTextWritable(const std::string& key, std::string_view text);
/// The error CheckTextWritable raises, as a value (none for a text its field can be written with).
std::optional<platform::Error> UnwritableTextError(const std::string& key, std::string_view text);
/// Error 62 naming the field when a text ends before its last field does: inside a key (a "[" without its
/// "]"), or, when `lineEnded` is false because its file stopped inside its last line, right after a key whose
/// value it never reached; none for a text that is not cut short. A truncated text is refused, never read in
/// part; the error is given as a value for readers that report their refusals rather than raising them.
std::optional<platform::Error> CutShortError(std::string_view text, bool lineEnded);
/// Raises error 9 naming the field when a count read from the text asks for more than the text can hold:
/// what it shapes needs at least `charactersNeeded` characters of the text.
void CheckCountFits(const ReadContext& context, const std::string& key, double count, double charactersNeeded);
/// Raises error 51 when the context was made without the text it reads (counts are measured against it).
void CheckTextGiven(const ReadContext& context);
/// Raises error 9: the field holds a count beyond what the text can hold.
[[noreturn]] void RaiseCountBeyondText(const std::string& key, double count);

bool NumbersDiffer(double a, double b, int32_t ndp) noexcept;
bool TablesDiffer(const platform::DoubleArray& a, const platform::DoubleArray& b, int32_t ndp) noexcept;

/// Whether a table cell holds a value its file can hold: a finite number within single precision.
bool IsWritableCell(double value) noexcept;
/// Reads a 2-D table field (rows and columns from 0) as the stream's table reader shapes it: the rows after
/// the field's first line, the columns up to the last one row 0 fills, no further than `lastRow` and
/// `lastColumn` when they are 0 or above. Unlike that reader it refuses, naming the field, row and
/// column, a cell that is no number in the text's decimal separator (error 13; an empty cell is 0) or
/// lies beyond single precision (error 6), so that what it reads can be written again; a row shorter
/// than row 0 raises 9 and a value that holds no table 13. False, and `table` untouched, for a missing field.
/// The cells of a table value (a field's value as the stream finds it), shaped as ReadNumberTable
/// shapes them and checked as it checks them, into `out` when given; false when the value holds no table.
bool ParseNumberTable(std::string_view value, const std::string& key, char separator, int32_t lastRow,
                      int32_t lastColumn, platform::DoubleArray* out);
bool ReadNumberTable(const ReadContext& context, const std::string& key, platform::DoubleArray& table,
                     int32_t lastRow = -1, int32_t lastColumn = -1);
/// The cells of a table field that ReadNumberTable would read, checked as it checks them (a field that
/// holds no table passes: the table reader that reads it says so).
void CheckTableCells(const ReadContext& context, const std::string& key);
/// Refuses (error 9 naming the field) a count read from a text when the `items` it asks for (`what`:
/// "elements", "table cells") need more than the text holds, each at least `bytesEach` characters, before
/// anything is allocated or looped for them.
void CheckCountFits(const ReadContext& context, const std::string& key, double items, const char* what,
                    double bytesEach);

}  // namespace fields

/// The declared fields of a component whose file data are the struct `D`. A field's default is the value
/// its member holds in `D{}`, written once at the member: the declaration reads it from there.
template <class D>
class FieldList {
public:
  /// A typed handle on one value of `D`: a member, or one element of an array member (of an array of
  /// arrays). Number fields are `Ref<double>`, whole numbers `Ref<int32_t>`, flags `Ref<bool>`, texts
  /// `Ref<std::string>` and tables `Ref<platform::DoubleArray>`.
  template <class T>
  class Ref {
  public:
    Ref() = default;
    Ref(T D::*member) : member_(member) {}  // a member converts to its handle
    template <std::size_t N>
    Ref(std::array<T, N> D::*member, std::size_t i)
        : element_([member, i](D& d) -> T& { return (d.*member)[i]; }),
          constElement_([member, i](const D& d) -> const T& { return (d.*member)[i]; }) {}
    template <std::size_t N, std::size_t M>
    Ref(std::array<std::array<T, N>, M> D::*member, std::size_t i, std::size_t j)
        : element_([member, i, j](D& d) -> T& { return (d.*member)[i][j]; }),
          constElement_([member, i, j](const D& d) -> const T& { return (d.*member)[i][j]; }) {}

    T& operator()(D& d) const { return member_ != nullptr ? d.*member_ : element_(d); }
    const T& operator()(const D& d) const { return member_ != nullptr ? d.*member_ : constElement_(d); }

  private:
    T D::*member_ = nullptr;
    std::function<T&(D&)> element_;
    std::function<const T&(const D&)> constElement_;
  };

  /// One declared field: what it is, where it lives in `D`, and (Custom) how it is written, read and compared.
  class Entry {
  public:
    FieldInfo info;

    // --- modifiers, chained at the declaration ---
    /// The units class of the value.
    Entry&& Units(int32_t unitsClass) && { info.unitsClass = unitsClass; return std::move(*this); }
    Entry&& Units(UnitsRule units) && {
      info.unitsClass = units.unitsClass;
      info.perUnit = units.perUnit;
      return std::move(*this);
    }
    /// Compared to `ndp` decimal places (numbers and tables).
    Entry&& Compare(int32_t ndp) && { info.ndp = ndp; info.compared = true; return std::move(*this); }
    /// Left out of IsDifferent.
    Entry&& NotCompared() && { info.compared = false; return std::move(*this); }
    /// An absent or empty key reads as `value` (a number, whole number or flag), not as the reset default;
    /// an absent 2-D table reads as the single cell (0, 0) holding `value`.
    Entry&& AbsentReads(double value) && {
      info.absentSet = true;
      info.absentValue = value;
      return std::move(*this);
    }
    /// The first version number that holds the key; older texts give the default.
    Entry&& Since(const char* version) && { info.since = version; return std::move(*this); }
    /// The last version number that holds the key: read from older texts, never written.
    Entry&& Until(const char* version) && { info.until = version; return std::move(*this); }
    /// The file holds the value times `scale` (an axle value of a corner member: 2).
    Entry&& FileScale(double scale) && { info.fileScale = scale; return std::move(*this); }
    /// A version that holds the key must have it.
    Entry&& Required() && { info.required = true; return std::move(*this); }
    /// Written (and compared) only while the predicate holds of the data; absent, the field reads as its default.
    Entry&& WrittenWhen(std::function<bool(const D&)> predicate) && {
      present = std::move(predicate);
      return std::move(*this);
    }
    /// Checked as soon as it is read, before the fields after it (a count that shapes what follows).
    Entry&& CheckedWith(void (*check)(const D&)) && {
      checked = check;
      return std::move(*this);
    }
    /// The editors' label of the value (FieldInfo::caption).
    Entry&& Caption(const char* text) && { info.caption = text; return std::move(*this); }
    /// Shown to `places` decimal places in the display unit (FieldInfo::decimals).
    Entry&& Decimals(int32_t places) && { info.decimals = places; return std::move(*this); }
    /// What stands beside the value for its units, "%u" for the display unit's name (FieldInfo::unitsLabel).
    Entry&& UnitsLabel(const char* text) && { info.unitsLabel = text; return std::move(*this); }
    /// A hint for the value (FieldInfo::tip).
    Entry&& Tip(const char* text) && { info.tip = text; return std::move(*this); }
    /// The bound the component's validity check applies to the value.
    Entry&& Check(FieldCheck bound) && { info.check = bound; return std::move(*this); }
    /// Held as its absolute value: a read keeps the size of the number in the text.
    Entry&& Magnitude() && { info.magnitude = true; return std::move(*this); }
    /// A whole number chosen from the list of captions, code 0 first.
    template <std::size_t N>
    Entry&& Choices(const char* const (&captions)[N]) && {
      info.choices = captions;
      info.choiceCount = static_cast<int32_t>(N);
      return std::move(*this);
    }

    /// The value of a field of kind `T` (Number: double, Integer: int32_t, Flag: bool, Text: string, tables).
    template <class T>
    T& Value(D& d) const { return std::get<Ref<T>>(ref)(d); }
    template <class T>
    const T& Value(const D& d) const { return std::get<Ref<T>>(ref)(d); }

    // --- how the entry reaches its value ---
    std::variant<std::monostate, Ref<double>, Ref<int32_t>, Ref<bool>, Ref<std::string>, Ref<platform::DoubleArray>> ref;
    std::function<std::array<int32_t, 3>(const D&)> ends;  ///< Table3d: end row, column and page to read with
    std::function<bool(const D&)> present;                 ///< null: always written
    void (*checked)(const D&) = nullptr;                   ///< null: nothing checked after reading
    std::function<void(const D&, bku::CFileStream&)> write;     ///< Custom
    std::function<void(D&, const ReadContext&)> read;           ///< Custom
    std::function<bool(const D&, const D&)> differs;            ///< Custom; null: not compared
  };

  FieldList(std::initializer_list<Entry> entries) : entries_(entries) { TakeDefaults(); }
  FieldList(std::vector<Entry> entries) : entries_(std::move(entries)) { TakeDefaults(); }
  FieldList(const FieldList&) = delete;  // the entries' text defaults point into `defaults_`
  FieldList& operator=(const FieldList&) = delete;

  const std::vector<Entry>& Entries() const noexcept { return entries_; }

  /// The declaration of the number or whole-number field whose value in `d` is the object at `held` (a member
  /// of `d`, or an element of one of its array members): how a value's handle finds its key, default, check,
  /// decimals and caption: the entry still written where older versions held it under another entry. None
  /// when no such field holds it.
  const FieldInfo* InfoOf(const D& d, const void* held) const {
    const FieldInfo* found = nullptr;
    for (const Entry& e : entries_) {
      bool holds = false;
      if (const auto* number = std::get_if<Ref<double>>(&e.ref))
        holds = static_cast<const void*>(&(*number)(d)) == held;
      else if (const auto* whole = std::get_if<Ref<int32_t>>(&e.ref))
        holds = static_cast<const void*>(&(*whole)(d)) == held;
      if (!holds) continue;
      if (e.info.until == nullptr) return &e.info;
      if (found == nullptr) found = &e.info;
    }
    return found;
  }

  /// Sets every declared field of `d` to its default, the value of `D{}` (tables and Custom entries keep
  /// what they hold).
  void ApplyDefaults(D& d) const {
    for (const Entry& e : entries_) {
      switch (e.info.kind) {
        case FieldKind::Number: e.template Value<double>(d) = e.template Value<double>(defaults_); break;
        case FieldKind::Integer: e.template Value<int32_t>(d) = e.template Value<int32_t>(defaults_); break;
        case FieldKind::Flag: e.template Value<bool>(d) = e.template Value<bool>(defaults_); break;
        case FieldKind::Text: e.template Value<std::string>(d) = e.template Value<std::string>(defaults_); break;
        case FieldKind::Table2d:
        case FieldKind::Table3d:
        case FieldKind::Custom: break;
      }
    }
  }

  /// Writes the fields in declaration order (fields that exist only in older versions are not written).
  void Write(const D& d, bku::CFileStream& fs) const {
    for (const Entry& e : entries_) {
      if (e.info.until != nullptr) continue;
      if (e.present && !e.present(d)) continue;
      switch (e.info.kind) {
        case FieldKind::Number: fields::WriteNumber(fs, e.info, e.template Value<double>(d)); break;
        case FieldKind::Integer: fields::WriteInteger(fs, e.info, e.template Value<int32_t>(d)); break;
        case FieldKind::Flag: fields::WriteFlag(fs, e.info, e.template Value<bool>(d)); break;
        case FieldKind::Text: fields::WriteText(fs, e.info, e.template Value<std::string>(d)); break;
        case FieldKind::Table2d: fields::WriteTable2d(fs, e.info, e.template Value<platform::DoubleArray>(d)); break;
        case FieldKind::Table3d: fields::WriteTable3d(fs, e.info, e.template Value<platform::DoubleArray>(d)); break;
        case FieldKind::Custom: e.write(d, fs); break;
      }
    }
  }

  /// Reads the fields in declaration order into `d` (which holds the defaults). A field the text's
  /// version does not hold keeps its default.
  void Read(D& d, const ReadContext& context) const {
    for (const Entry& e : entries_) {
      if (e.info.kind == FieldKind::Custom) {
        e.read(d, context);
        continue;
      }
      if (!context.VersionHolds(e.info.since, e.info.until)) continue;
      switch (e.info.kind) {
        case FieldKind::Number: {
          double& value = e.template Value<double>(d);
          fields::ReadNumber(context, e.info, value);
          if (e.info.magnitude) value = std::fabs(value);
          break;
        }
        case FieldKind::Integer: fields::ReadInteger(context, e.info, e.template Value<int32_t>(d)); break;
        case FieldKind::Flag: fields::ReadFlag(context, e.info, e.template Value<bool>(d)); break;
        case FieldKind::Text: fields::ReadText(context, e.info, e.template Value<std::string>(d)); break;
        case FieldKind::Table2d: fields::ReadTable2d(context, e.info, e.template Value<platform::DoubleArray>(d)); break;
        case FieldKind::Table3d: {
          const std::array<int32_t, 3> end = e.ends(d);
          fields::ReadTable3d(context, e.info, e.template Value<platform::DoubleArray>(d), end[0], end[1], end[2]);
          break;
        }
        case FieldKind::Custom: break;
      }
      if (e.checked != nullptr) e.checked(d);
    }
  }

  /// Whether any compared field of `a` differs from that of `b`.
  bool Differs(const D& a, const D& b) const {
    for (const Entry& e : entries_) {
      if (e.info.until != nullptr) continue;
      if (e.info.kind == FieldKind::Custom) {
        if (e.differs && e.differs(a, b)) return true;
        continue;
      }
      if (!e.info.compared) continue;
      if (e.present) {
        const bool pa = e.present(a), pb = e.present(b);
        if (pa != pb) return true;
        if (!pa) continue;
      }
      switch (e.info.kind) {
        case FieldKind::Number:
          if (fields::NumbersDiffer(e.template Value<double>(a), e.template Value<double>(b), e.info.ndp)) return true;
          break;
        case FieldKind::Integer:
          if (e.template Value<int32_t>(a) != e.template Value<int32_t>(b)) return true;
          break;
        case FieldKind::Flag:
          if (e.template Value<bool>(a) != e.template Value<bool>(b)) return true;
          break;
        case FieldKind::Text:
          if (e.template Value<std::string>(a) != e.template Value<std::string>(b)) return true;
          break;
        case FieldKind::Table2d:
        case FieldKind::Table3d:
          if (fields::TablesDiffer(e.template Value<platform::DoubleArray>(a), e.template Value<platform::DoubleArray>(b),
                                   e.info.ndp))
            return true;
          break;
        case FieldKind::Custom: break;
      }
    }
    return false;
  }

  /// The entry of the current version that holds the value at `member` of `D` (element `index` of an array
  /// member, numbered as the handle numbers it), the declaration a typed handle's caption, check and
  /// decimals are taken from; null when no such entry is declared.
  template <class T>
  const Entry* Find(T D::*member) const { return EntryAt(defaults_.*member); }
  const Entry* Find(const Quantity<D>& q) const { return Find(q.member); }
  template <class T, std::size_t N>
  const Entry* Find(const IndexedQuantity<D, T, N>& q, int32_t index) const {
    const std::size_t at = static_cast<std::size_t>(index - q.first);
    return at < N ? EntryAt((defaults_.*q.member)[at]) : nullptr;
  }
  /// The entry of the current version with the key; null when none.
  const Entry* Find(std::string_view key) const {
    for (const Entry& e : entries_)
      if (e.info.until == nullptr && e.info.kind != FieldKind::Custom && key == e.info.key) return &e;
    return nullptr;
  }

  /// Walks the declared fields of the current version (Custom entries are not visited).
  void Visit(D& d, FieldVisitor& visitor) const {
    for (const Entry& e : entries_) {
      if (e.info.until != nullptr) continue;
      switch (e.info.kind) {
        case FieldKind::Number: visitor.Number(e.info, e.template Value<double>(d)); break;
        case FieldKind::Integer: visitor.Integer(e.info, e.template Value<int32_t>(d)); break;
        case FieldKind::Flag: visitor.Flag(e.info, e.template Value<bool>(d)); break;
        case FieldKind::Text: visitor.Text(e.info, e.template Value<std::string>(d)); break;
        case FieldKind::Table2d:
        case FieldKind::Table3d: visitor.Table(e.info, e.template Value<platform::DoubleArray>(d)); break;
        case FieldKind::Custom: break;
      }
    }
  }

  // --- declaring entries ---

  /// A field of the given kind at a typed handle: a member of `D`, or one element of an array member.
  template <class T>
  static Entry Field(FieldKind kind, const char* key, Ref<T> ref) {
    Entry e;
    e.info.key = key;
    e.info.kind = kind;
    e.ref = std::move(ref);
    return e;
  }
  template <class T>
  static Entry Field(FieldKind kind, const char* key, T D::*member) {
    return Field(kind, key, Ref<T>(member));
  }
  template <class T, std::size_t N>
  static Entry Field(FieldKind kind, const char* key, std::array<T, N> D::*member, std::size_t index) {
    return Field(kind, key, Ref<T>(member, index));
  }

  static Entry Number(const char* key, Ref<double> ref) { return Field(FieldKind::Number, key, std::move(ref)); }
  static Entry Number(const char* key, double D::*member) { return Field(FieldKind::Number, key, member); }
  template <std::size_t N>
  static Entry Number(const char* key, std::array<double, N> D::*member, std::size_t index) {
    return Field(FieldKind::Number, key, member, index);
  }
  /// A declared quantity (its member and units), or its element of number `index` (a position, a gear).
  static Entry Number(const char* key, const Quantity<D>& q) { return Number(key, q.member).Units(q.units); }
  template <std::size_t N>
  static Entry Number(const char* key, const IndexedQuantity<D, double, N>& q, int32_t index) {
    return Number(key, q.member, static_cast<std::size_t>(index - q.first)).Units(q.units);
  }
  template <class T, std::size_t N>
  static Entry Field(FieldKind kind, const char* key, const IndexedQuantity<D, T, N>& q, int32_t index) {
    return Field(kind, key, q.member, static_cast<std::size_t>(index - q.first)).Units(q.units);
  }
  static Entry Integer(const char* key, int32_t D::*member) { return Field(FieldKind::Integer, key, member); }
  template <std::size_t N>
  static Entry Integer(const char* key, std::array<int32_t, N> D::*member, std::size_t index) {
    return Field(FieldKind::Integer, key, member, index);
  }
  static Entry Flag(const char* key, bool D::*member) { return Field(FieldKind::Flag, key, member); }
  static Entry Text(const char* key, std::string D::*member) { return Field(FieldKind::Text, key, member); }
  static Entry Table2d(const char* key, platform::DoubleArray D::*member) {
    return Field(FieldKind::Table2d, key, member);
  }
  /// A 3-D table written page by page; read back with the end indices `ends` gives (read before it).
  static Entry Table3d(const char* key, platform::DoubleArray D::*member,
                       std::function<std::array<int32_t, 3>(const D&)> ends) {
    Entry e = Field(FieldKind::Table3d, key, member);
    e.ends = std::move(ends);
    return e;
  }
  /// Fields of a layout of their own: written, read and compared by the given functions (a null
  /// comparison leaves them out of IsDifferent). `key` names the first of them.
  static Entry Custom(const char* key, std::function<void(const D&, bku::CFileStream&)> write,
                      std::function<void(D&, const ReadContext&)> read,
                      std::function<bool(const D&, const D&)> differs) {
    Entry e;
    e.info.key = key;
    e.info.kind = FieldKind::Custom;
    e.write = std::move(write);
    e.read = std::move(read);
    e.differs = std::move(differs);
    return e;
  }

private:
  // The entry of the current version whose value in the defaults is `value`.
  template <class T>
  const Entry* EntryAt(const T& value) const {
    for (const Entry& e : entries_) {
      if (e.info.until != nullptr || !std::holds_alternative<Ref<T>>(e.ref)) continue;
      if (&e.template Value<T>(defaults_) == &value) return &e;
    }
    return nullptr;
  }

  // The declaration's defaults as `D{}` holds them, for those who read a field's information alone.
  void TakeDefaults() {
    for (Entry& e : entries_) {
      fields::KeepNameKey(e.info);
      switch (e.info.kind) {
        case FieldKind::Number: e.info.numberDefault = e.template Value<double>(defaults_); break;
        case FieldKind::Integer: e.info.numberDefault = e.template Value<int32_t>(defaults_); break;
        case FieldKind::Flag: e.info.numberDefault = e.template Value<bool>(defaults_) ? 1 : 0; break;
        case FieldKind::Text: e.info.textDefault = e.template Value<std::string>(defaults_).c_str(); break;
        case FieldKind::Table2d:
        case FieldKind::Table3d:
        case FieldKind::Custom: break;
      }
    }
  }

  std::vector<Entry> entries_;
  D defaults_{};
};

}  // namespace velmora
