// What the suspension's components share in reading and writing their numbered list fields (data
// pairs, inventory items, table pairs): the strict writers and the keys under which list items are
// walked as fields.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <list>
#include <optional>
#include <string>

#include "foundation/ComponentFields.h"
#include "foundation/FieldIndex.h"
#include "foundation/DataComponent.h"

namespace bku {
class CFileStream;
}

namespace velmora::susp_fields {

/// Writes a field of numbers; error 380 naming the field when one is not finite (no file can hold it).
void WriteNumbers(bku::CFileStream& fs, const std::string& key, std::initializer_list<double> values);
/// Writes a field of a text and a number; error 380 naming the field for a text the file cannot hold
/// ("[", CR, LF) or a number that is not finite.
void WriteTextAndNumber(bku::CFileStream& fs, const std::string& key, const std::string& text, double value);
/// Reads the count field `info` strictly (error 13 for no number, 6 beyond a whole number) and checks
/// it against what the text's fields can hold at `perItem` fields per item (error 9), before anything
/// is allocated.
int32_t ReadCount(const ReadContext& context, const FieldIndex& index, const FieldInfo& info, std::size_t perItem = 1);
/// The parts of a list field, at least `count` of them; error 9 naming the field when it is absent or shorter.
std::vector<std::string_view> RequireParts(const FieldIndex& index, const std::string& key, std::size_t count);

/// The one index of the text a component's read takes in, shared by the parts of that read that look
/// fields up by name (the geometry's pages and steering table, the inventory's springs and bars). A
/// component's ReadFields holds one for the read; the first part that asks for it builds it from the
/// read's stream, where that part built an index of its own before (the build completes the stream's
/// "FILEVERSION" and "DEC SEP", and may raise for them), and the parts after it take that one: nothing
/// a read does writes to its stream, so each of them would have built the same. The read of another
/// stream (a component read within a read) builds its own.
class SharedIndex {
public:
  explicit SharedIndex(bku::CFileStream& stream) noexcept;
  ~SharedIndex();
  SharedIndex(const SharedIndex&) = delete;
  SharedIndex& operator=(const SharedIndex&) = delete;
  /// The index of `stream`'s text: the shared one of the read of that stream on this thread, else one
  /// built into `own`.
  static const FieldIndex& Of(bku::CFileStream& stream, std::optional<FieldIndex>& own);

private:
  bku::CFileStream& stream_;
  std::optional<FieldIndex> index_;
  SharedIndex* outer_;
};

/// Error 13 naming the field when a text read from it holds a line break or "[": no field can be
/// written with it, so the component could not be saved (or snapshot) after taking it in.
void RequireWritableText(const std::string& key, const std::string& text);

/// Keys of list items that a component walks as fields: they live as long as the store. A store that holds
/// none (every component's until its fields are walked) holds no storage either.
class KeyStore {
public:
  /// A field description of a list item (`FieldKind::Number` or `Text`) under `key`.
  FieldInfo Item(std::string key, FieldKind kind, int32_t ndp, int32_t unitsClass = -1);
  void Clear() { keys_.clear(); }

private:
  std::list<std::string> keys_;  // a key stays where it is while others are added
};

}  // namespace velmora::susp_fields
