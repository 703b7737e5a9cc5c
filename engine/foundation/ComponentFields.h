// The declaration of a component's file fields. One entry per field says its key, the member of the
// component's `Data` that holds it, its units class, how it is compared, its default and the file
// versions that hold it; the component base writes, reads, compares, resets and walks the data from
// that one declaration. A layout that differs by more than missing keys (a list of values per gear,
// a table whose shape follows other fields, an older arrangement) is a Custom entry at its place in
// the file, with its own writer, reader and comparison beside the declaration.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

/// What a declaration says of one field, whatever the component.
struct FieldInfo {
  const char* key = "";          ///< the field name in the file ("CHANGE DELAY"); a Custom entry's first key
  FieldKind kind = FieldKind::Number;
  int32_t unitsClass = -1;       ///< EUnitsClass of the value (held in internal units); -1 for none
  int32_t ndp = 5;               ///< decimal places to which numbers and tables are compared
  bool compared = true;          ///< whether the field takes part in IsDifferent
  double numberDefault = 0;      ///< number, whole number or flag (0 or 1): at reset, and when absent
  const char* textDefault = "";  ///< text: at reset, and when absent
  const char* since = nullptr;   ///< first version number that holds the key ("3.1"); null: every version
  const char* until = nullptr;   ///< last version number that holds the key (read only); null: still written
  bool absentSet = false;        ///< an absent or empty key reads as `absentValue` instead of the default
  double absentValue = 0;        ///< number, whole number or flag of an absent key (with absentSet); a 2-D table: its one cell
  double fileScale = 1;          ///< the file holds value × fileScale
  bool required = false;         ///< a version that holds the key must have it (error 13 when absent or empty)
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
/// Raises error 62 naming the field when a text ends before its last field does: inside a key (a "["
/// without its "]"), or, when `lineEnded` is false because its file stopped inside its last line, right
/// after a key whose value it never reached. A truncated text is refused, never read in part.
void CheckNotCutShort(std::string_view text, bool lineEnded);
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

/// The declared fields of a component whose file data are the struct `D`.
template <class D>
class FieldList {
public:
  /// One declared field: what it is, where it lives in `D`, and (Custom) how it is written, read and compared.
  class Entry {
  public:
    FieldInfo info;

    // --- modifiers, chained at the declaration ---
    /// The units class of the value.
    Entry&& Units(int32_t unitsClass) && { info.unitsClass = unitsClass; return std::move(*this); }
    /// Compared to `ndp` decimal places (numbers and tables).
    Entry&& Compare(int32_t ndp) && { info.ndp = ndp; info.compared = true; return std::move(*this); }
    /// Left out of IsDifferent.
    Entry&& NotCompared() && { info.compared = false; return std::move(*this); }
    /// The value at reset and when the field is absent.
    Entry&& Default(double value) && { info.numberDefault = value; return std::move(*this); }
    Entry&& DefaultText(const char* value) && { info.textDefault = value; return std::move(*this); }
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

    // --- how the entry reaches its value ---
    std::function<void*(D&)> at;  ///< the member (Number: double, Integer: int32_t, Flag: bool, Text: string, tables)
    std::function<std::array<int32_t, 3>(const D&)> ends;  ///< Table3d: end row, column and page to read with
    std::function<bool(const D&)> present;                 ///< null: always written
    std::function<void(const D&, bku::CFileStream&)> write;     ///< Custom
    std::function<void(D&, const ReadContext&)> read;           ///< Custom
    std::function<bool(const D&, const D&)> differs;            ///< Custom; null: not compared
  };

  FieldList(std::initializer_list<Entry> entries) : entries_(entries) {}
  FieldList(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  const std::vector<Entry>& Entries() const noexcept { return entries_; }

  /// Sets every declared field of `d` to its default (Custom entries keep what `D{}` gave them).
  void ApplyDefaults(D& d) const {
    for (const Entry& e : entries_) {
      switch (e.info.kind) {
        case FieldKind::Number: *static_cast<double*>(e.at(d)) = e.info.numberDefault; break;
        case FieldKind::Integer: *static_cast<int32_t*>(e.at(d)) = static_cast<int32_t>(e.info.numberDefault); break;
        case FieldKind::Flag: *static_cast<bool*>(e.at(d)) = e.info.numberDefault != 0; break;
        case FieldKind::Text: *static_cast<std::string*>(e.at(d)) = e.info.textDefault; break;
        case FieldKind::Table2d:
        case FieldKind::Table3d:
        case FieldKind::Custom: break;
      }
    }
  }

  /// Writes the fields in declaration order (fields that exist only in older versions are not written).
  void Write(const D& d, bku::CFileStream& fs) const {
    D& data = const_cast<D&>(d);  // the accessors give writable references; writing only reads them
    for (const Entry& e : entries_) {
      if (e.info.until != nullptr) continue;
      if (e.present && !e.present(d)) continue;
      switch (e.info.kind) {
        case FieldKind::Number: fields::WriteNumber(fs, e.info, *static_cast<double*>(e.at(data))); break;
        case FieldKind::Integer: fields::WriteInteger(fs, e.info, *static_cast<int32_t*>(e.at(data))); break;
        case FieldKind::Flag: fields::WriteFlag(fs, e.info, *static_cast<bool*>(e.at(data))); break;
        case FieldKind::Text: fields::WriteText(fs, e.info, *static_cast<std::string*>(e.at(data))); break;
        case FieldKind::Table2d:
          fields::WriteTable2d(fs, e.info, *static_cast<platform::DoubleArray*>(e.at(data)));
          break;
        case FieldKind::Table3d:
          fields::WriteTable3d(fs, e.info, *static_cast<platform::DoubleArray*>(e.at(data)));
          break;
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
        case FieldKind::Number: fields::ReadNumber(context, e.info, *static_cast<double*>(e.at(d))); break;
        case FieldKind::Integer: fields::ReadInteger(context, e.info, *static_cast<int32_t*>(e.at(d))); break;
        case FieldKind::Flag: fields::ReadFlag(context, e.info, *static_cast<bool*>(e.at(d))); break;
        case FieldKind::Text: fields::ReadText(context, e.info, *static_cast<std::string*>(e.at(d))); break;
        case FieldKind::Table2d:
          fields::ReadTable2d(context, e.info, *static_cast<platform::DoubleArray*>(e.at(d)));
          break;
        case FieldKind::Table3d: {
          const std::array<int32_t, 3> end = e.ends(d);
          fields::ReadTable3d(context, e.info, *static_cast<platform::DoubleArray*>(e.at(d)), end[0], end[1], end[2]);
          break;
        }
        case FieldKind::Custom: break;
      }
    }
  }

  /// Whether any compared field of `a` differs from that of `b`.
  bool Differs(const D& a, const D& b) const {
    D& x = const_cast<D&>(a);  // the accessors give writable references; comparing only reads them
    D& y = const_cast<D&>(b);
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
          if (fields::NumbersDiffer(*static_cast<double*>(e.at(x)), *static_cast<double*>(e.at(y)), e.info.ndp))
            return true;
          break;
        case FieldKind::Integer:
          if (*static_cast<int32_t*>(e.at(x)) != *static_cast<int32_t*>(e.at(y))) return true;
          break;
        case FieldKind::Flag:
          if (*static_cast<bool*>(e.at(x)) != *static_cast<bool*>(e.at(y))) return true;
          break;
        case FieldKind::Text:
          if (*static_cast<std::string*>(e.at(x)) != *static_cast<std::string*>(e.at(y))) return true;
          break;
        case FieldKind::Table2d:
        case FieldKind::Table3d:
          if (fields::TablesDiffer(*static_cast<platform::DoubleArray*>(e.at(x)),
                                   *static_cast<platform::DoubleArray*>(e.at(y)), e.info.ndp))
            return true;
          break;
        case FieldKind::Custom: break;
      }
    }
    return false;
  }

  /// Walks the declared fields of the current version (Custom entries are not visited).
  void Visit(D& d, FieldVisitor& visitor) const {
    for (const Entry& e : entries_) {
      if (e.info.until != nullptr) continue;
      switch (e.info.kind) {
        case FieldKind::Number: visitor.Number(e.info, *static_cast<double*>(e.at(d))); break;
        case FieldKind::Integer: visitor.Integer(e.info, *static_cast<int32_t*>(e.at(d))); break;
        case FieldKind::Flag: visitor.Flag(e.info, *static_cast<bool*>(e.at(d))); break;
        case FieldKind::Text: visitor.Text(e.info, *static_cast<std::string*>(e.at(d))); break;
        case FieldKind::Table2d:
        case FieldKind::Table3d: visitor.Table(e.info, *static_cast<platform::DoubleArray*>(e.at(d))); break;
        case FieldKind::Custom: break;
      }
    }
  }

  // --- declaring entries ---

  /// A member of `D`, or one element of a `std::array` member.
  template <class T>
  static Entry Field(FieldKind kind, const char* key, T D::*member) {
    Entry e;
    e.info.key = key;
    e.info.kind = kind;
    e.at = [member](D& d) -> void* { return &(d.*member); };
    return e;
  }
  template <class T, std::size_t N>
  static Entry Field(FieldKind kind, const char* key, std::array<T, N> D::*member, std::size_t index) {
    Entry e;
    e.info.key = key;
    e.info.kind = kind;
    e.at = [member, index](D& d) -> void* { return &(d.*member)[index]; };
    return e;
  }

  static Entry Number(const char* key, double D::*member) { return Field(FieldKind::Number, key, member); }
  template <std::size_t N>
  static Entry Number(const char* key, std::array<double, N> D::*member, std::size_t index) {
    return Field(FieldKind::Number, key, member, index);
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
  std::vector<Entry> entries_;
};

}  // namespace velmora
