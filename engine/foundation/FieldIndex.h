// The fields of the text a component reads, found by name in one pass over the text. A component
// whose file holds items numbered by a count (trim items, selections, torque maps) or many declared
// fields (the suspension) reads them here:
// the stream's own lookups search the whole text for every field, which makes a read of many items
// quadratic in their number. Values, tables and refusals are those of the stream and of the engine's
// one set of field readers. Names hold neither "[" nor "]", as the format says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ComponentFields.h"
#include "platform/Variant.h"
#include "utilities/TextTags.h"

namespace bku {
class CFileStream;
}

namespace velmora {

class FieldIndex {
public:
  /// Indexes the text of the read (which the context's stream holds).
  explicit FieldIndex(const ReadContext& context);
  /// Indexes a stream's whole text (a copy of it), for readers outside a component's read.
  explicit FieldIndex(bku::CFileStream& stream);
  FieldIndex(const FieldIndex&) = delete;
  FieldIndex& operator=(const FieldIndex&) = delete;

  /// The number of fields the text holds.
  std::size_t FieldCount() const noexcept { return fieldCount_; }
  /// The length of the text in characters.
  std::size_t TextSize() const noexcept { return text_.size(); }
  /// Error 9 naming the count's field unless `count` items of `fieldsPerItem` fields each can stand in the text.
  void CheckCount(const std::string& key, double count, double fieldsPerItem = 1) const;
  /// Error 9 naming the field when `count` (read from the field `key`) is negative or more than the
  /// text's fields could hold at `fieldsPerItem` fields per item: checked before anything is allocated.
  void RequireCount(const std::string& key, double count, double fieldsPerItem = 1) const;
  /// A count field, a whole number (`absent` when it is missing or empty), checked by CheckCount before
  /// anything is made of it.
  int32_t ReadCount(const std::string& key, int32_t absent, double fieldsPerItem = 1) const;
  /// Whether the field stands in the text (also with an empty value).
  bool Exists(const std::string& name) const;
  /// The field's value as the stream reads it: leading TABs and trailing white space removed ("" when missing).
  std::string_view Value(const std::string& name) const;
  /// The values of a field between TABs (none for an empty or missing field).
  std::vector<std::string_view> Parts(const std::string& name) const;

  /// A number field by the engine's policy: empty or missing leaves `value`; a list or a text that is no
  /// number raises error 13 naming the field.
  void ReadNumber(const std::string& name, double& value) const;
  /// A flag field by the engine's policy: empty or missing leaves `value`; a list or a text that is no
  /// truth value raises error 13 naming the field.
  void ReadFlag(const std::string& name, bool& value) const;
  /// A text field: empty or missing leaves `value`; a text holding CR or LF is refused (error 13).
  void ReadText(const std::string& name, std::string& value) const;
  /// One value of a list read as a number or as a flag, by the same policy (the field names the error).
  double NumberOf(const std::string& name, std::string_view part) const;
  bool FlagOf(const std::string& name, std::string_view part) const;
  /// A value read as a number in the text's decimal separator; false when it is none.
  bool ParseNumber(std::string_view part, double& value) const;

  /// The declared fields read through the index as FieldList::Read reads them from the stream (the same
  /// values and refusals), for a text of many fields, which the stream's lookup searches whole for each:
  /// in declaration order, a field the text's version does not hold left as it is, Custom entries by their
  /// own reader, each checked as declared once read. `keys` are the entries' keys as texts (KeysOf). A
  /// table field is not read here (an internal error).
  template <class D>
  void ReadDeclared(const FieldList<D>& declared, const std::vector<std::string>& keys, D& d) const {
    if (std::optional<platform::Error> e = DeclaredFieldsError(declared, keys, d)) throw platform::Error(std::move(*e));
  }
  /// ReadDeclared, the first refusal of a field's value given as a value (none when every field read) and
  /// the fields after it left unread, as ReadDeclared's raise leaves them; what a Custom entry's reader or a
  /// field's check raises passes on.
  template <class D>
  std::optional<platform::Error> DeclaredFieldsError(const FieldList<D>& declared, const std::vector<std::string>& keys,
                                                     D& d) const {
    std::size_t k = 0;
    for (const auto& e : declared.Entries()) {
      const std::string& key = keys[k++];
      if (e.info.kind == FieldKind::Custom) {
        e.read(d, context_);
        continue;
      }
      if (!context_.VersionHolds(e.info.since, e.info.until)) continue;
      std::optional<platform::Error> refusal;
      switch (e.info.kind) {
        case FieldKind::Number: refusal = FieldError(e.info, key, e.template Value<double>(d)); break;
        case FieldKind::Integer: refusal = FieldError(e.info, key, e.template Value<int32_t>(d)); break;
        case FieldKind::Flag: refusal = FieldError(e.info, key, e.template Value<bool>(d)); break;
        case FieldKind::Text: refusal = FieldError(e.info, key, e.template Value<std::string>(d)); break;
        default: refusal = NotReadError(key);
      }
      if (refusal) return refusal;
      if (e.checked != nullptr) e.checked(d);
    }
    return std::nullopt;
  }
  /// The keys of a declaration's entries as texts, in their order: made once, for every read to look up.
  template <class D>
  static std::vector<std::string> KeysOf(const FieldList<D>& declared) {
    std::vector<std::string> keys;
    keys.reserve(declared.Entries().size());
    for (const auto& e : declared.Entries()) keys.emplace_back(e.info.key);
    return keys;
  }

  /// A table field read as fields::ReadNumberTable reads it (rows after the field's first line, cells
  /// strictly: 13 for a cell that is no number, 6 beyond single precision, 9 for a short row, each
  /// naming the field); 13 for a value that holds no table; rank 0 when absent.
  platform::DoubleArray Table(const std::string& name) const;
  /// The 2-D table as the stream's 2-D reader gives it (its messages included), reading only its field.
  platform::Variant Table2d(const std::string& name) const;
  /// The 3-D table as the stream's 3-D reader gives it, reading only its page fields.
  platform::Variant Table3d(const std::string& name, int32_t endRow, int32_t endCol, int32_t endPage) const;
  /// Table2d and Table3d as numbers, without a value per cell: false where they answer no table (their
  /// messages included); `cells` is set only on success. A cell that is neither blank nor a number
  /// raises 13 naming the field, as Table does.
  bool Table2dNumbers(const std::string& name, platform::DoubleArray& cells) const;
  bool Table3dNumbers(const std::string& name, int32_t endRow, int32_t endCol, int32_t endPage,
                      platform::DoubleArray& cells) const;

private:
  /// Where a field's value lies in the text, as the stream's lookup finds it.
  struct Span {
    std::size_t start = 0;  ///< first character after "]"
    std::size_t end = 0;    ///< last character of the value before the line break that ends it
    bool fails = false;     ///< the stream's lookup fails here (and reports it): asked of the stream itself
  };
  /// Finds every field of the text.
  void Build();
  const Span* Find(const std::string& name) const;
  /// The field's line as a text of its own: "[" name "]" and its value with the line break that ends it.
  void AppendField(std::string& out, const std::string& name, const Span& span) const;
  /// A text holding the text's "DEC SEP" field, for a stream that reads some of its fields alone.
  std::string SubText() const;
  static platform::Error NotReadError(const std::string& key);
  /// ReadNumber and ReadFlag giving the error they raise as a value (none when the field read); and a declared
  /// field as fields::ReadNumber, ReadInteger, ReadFlag and ReadText read it from the stream (its absent value
  /// and file scale, a whole number's range, a text its file can hold, read or kept), `key` its key as a text,
  /// its refusal given likewise. A required field is not read here (an internal error).
  std::optional<platform::Error> NumberError(const std::string& name, double& value) const;
  std::optional<platform::Error> FlagError(const std::string& name, bool& value) const;
  std::optional<platform::Error> FieldError(const FieldInfo& info, const std::string& key, double& value) const;
  std::optional<platform::Error> FieldError(const FieldInfo& info, const std::string& key, int32_t& value) const;
  std::optional<platform::Error> FieldError(const FieldInfo& info, const std::string& key, bool& value) const;
  std::optional<platform::Error> FieldError(const FieldInfo& info, const std::string& key, std::string& value) const;

  std::string ownText_;  ///< the copied text of an index made from a stream
  const ReadContext context_;
  std::string_view text_;
  bku::CFileStream& stream_;
  struct Field {
    std::string_view name;
    Span span;
  };
  std::vector<Field> fields_;  ///< in the text's order
  bku::tags::FirstOfName first_;  ///< the first field of each name
  std::size_t fieldCount_ = 0;
  char separator_ = '.';
};

}  // namespace velmora
