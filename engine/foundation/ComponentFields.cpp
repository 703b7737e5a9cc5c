// The engine's one set of field writers and readers, used by every declared component field.
#include "foundation/ComponentFields.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "platform/Variant.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

[[noreturn]] void RaiseUnwritable(const FieldInfo& info, const std::string& why) {
  platform::Raise(platform::err::kInvalidPropertyValue, "", "The field \"" + std::string(info.key) + "\" " + why);
}

[[noreturn]] void RaiseMissing(const FieldInfo& info) {
  platform::Raise(platform::err::kTypeMismatch, "", "The field \"" + std::string(info.key) + "\" is missing");
}

/// Whether every cell (pages from `firstPage` of a 3-D table) lies within single precision. The pages
/// of a 3-D table are contiguous, the last ones at the end.
bool CellsWritable(const platform::DoubleArray& table, int32_t firstPage) {
  const double* cell = table.data();
  std::size_t count = table.size();
  if (table.Rank() == 3 && firstPage > table.LBound(3)) {
    const std::size_t page = static_cast<std::size_t>(table.UBound(1) - table.LBound(1) + 1) *
                             static_cast<std::size_t>(table.UBound(2) - table.LBound(2) + 1);
    const std::size_t skipped = std::min(count, page * static_cast<std::size_t>(firstPage - table.LBound(3)));
    cell += skipped;
    count -= skipped;
  }
  bool fits = true;
  for (std::size_t n = 0; n < count; ++n) fits &= std::fabs(cell[n]) <= static_cast<double>(FLT_MAX);  // NaN fails too
  return fits;
}

bool Empty(bku::CFileStream& fs, const FieldInfo& info) {
  const platform::Variant v = fs.GetFieldString(info.key);
  return !v.IsArray() && v.ToString().empty();
}

}  // namespace

bool ReadContext::VersionHolds(const char* since, const char* until) const {
  if (since == nullptr && until == nullptr) return true;
  const std::string number = MLibDataClass::VersionNumberOf(version);
  if (since != nullptr && MLibDataClass::CompareVersionNumbers(number, since) < 0) return false;
  if (until != nullptr && MLibDataClass::CompareVersionNumbers(number, until) > 0) return false;
  return true;
}

namespace fields {

void WriteNumber(bku::CFileStream& fs, const FieldInfo& info, double value) {
  const double written = value * info.fileScale;
  if (!std::isfinite(written)) RaiseUnwritable(info, "holds a value that is not a finite number");
  fs.AddField(info.key, platform::Variant(written));
}

void WriteInteger(bku::CFileStream& fs, const FieldInfo& info, int32_t value) {
  fs.AddField(info.key, platform::Variant(value));
}

void WriteFlag(bku::CFileStream& fs, const FieldInfo& info, bool value) {
  fs.AddField(info.key, platform::Variant(int32_t{value ? -1 : 0}));
}

void WriteText(bku::CFileStream& fs, const FieldInfo& info, const std::string& value) {
  // A "[" would end the value on reading and a line break would be taken for a table row: refused
  // here rather than left out of the file.
  if (value.find_first_of("[\r\n") != std::string::npos) RaiseUnwritable(info, "cannot hold \"[\", CR or LF");
  fs.AddField(info.key, platform::Variant(value));
}

void WriteTable2d(bku::CFileStream& fs, const FieldInfo& info, const platform::DoubleArray& table) {
  if (table.Rank() != 2) return;  // a table that was never set is not written
  if (!fs.AddTable2d(info.key, platform::Variant::FromDoubles(table)))
    RaiseUnwritable(info, "holds a cell that cannot be written");
}

void WriteTable3d(bku::CFileStream& fs, const FieldInfo& info, const platform::DoubleArray& table) {
  if (table.Rank() != 3) return;
  // The stream's 3-D writer reports a page it cannot write and goes on: such a page is refused here
  // instead of leaving the field without it.
  if (!CellsWritable(table, 1)) RaiseUnwritable(info, "holds a cell that cannot be written");
  if (!fs.AddTable3d(info.key, platform::Variant::FromDoubles(table), 0, 0, 0))
    RaiseUnwritable(info, "holds a cell that cannot be written");
}

void ReadNumber(const ReadContext& context, const FieldInfo& info, double& value) {
  if (info.required && Empty(context.stream, info)) RaiseMissing(info);
  if (info.absentSet) value = info.absentValue;
  double v = value * info.fileScale;
  MLibDataClass::ReadNumberField(context.stream, info.key, v);
  value = info.fileScale == 1 ? v : v / info.fileScale;
}

void ReadInteger(const ReadContext& context, const FieldInfo& info, int32_t& value) {
  if (info.required && Empty(context.stream, info)) RaiseMissing(info);
  double v = info.absentSet ? info.absentValue : value;
  MLibDataClass::ReadNumberField(context.stream, info.key, v);
  if (!(v >= std::numeric_limits<int32_t>::min() - 0.5 && v < std::numeric_limits<int32_t>::max() + 0.5))
    platform::Raise(platform::err::kOverflow, "",
                    "The field \"" + std::string(info.key) + "\" holds a number beyond a whole number's range");
  value = platform::ToLongRounded(v);
}

void ReadFlag(const ReadContext& context, const FieldInfo& info, bool& value) {
  if (info.required && Empty(context.stream, info)) RaiseMissing(info);
  if (info.absentSet) value = info.absentValue != 0;
  MLibDataClass::ReadFlagField(context.stream, info.key, value);
}

void ReadText(const ReadContext& context, const FieldInfo& info, std::string& value) {
  if (info.required && Empty(context.stream, info)) RaiseMissing(info);
  std::string read = value;
  MLibDataClass::ReadTextField(context.stream, info.key, read);
  CheckTextWritable(info.key, read);
  value = std::move(read);
}

void ReadTable2d(const ReadContext& context, const FieldInfo& info, platform::DoubleArray& table) {
  bku::CFileStream& fs = context.stream;
  // The reader answers nothing, without a message, for an absent field: only then is it asked whether
  // the field stands in the text at all.
  const platform::Variant t = fs.GetTable2d(info.key);
  if (!t.IsArray() && !fs.FieldExists(info.key)) {
    if (info.required) RaiseMissing(info);
    if (info.absentSet) {
      table = platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, 0});
      table(0, 0) = info.absentValue;
    }
    return;
  }
  if (!t.IsArray()) MLibDataClass::RaiseUnreadableField(info.key);
  platform::DoubleArray read = platform::ToDoubleArray(t.Array());
  CheckCellsWritable(info.key, read);
  table = std::move(read);
}

void ReadTable3d(const ReadContext& context, const FieldInfo& info, platform::DoubleArray& table, int32_t endRow,
                 int32_t endCol, int32_t endPage) {
  bku::CFileStream& fs = context.stream;
  const std::string first = std::string(info.key) + " PAGE 1";
  if (endPage < 1 || !fs.FieldExists(first)) {
    if (info.required) RaiseMissing(info);
    return;
  }
  const platform::Variant t = fs.GetTable3d(info.key, endRow, endCol, endPage);
  if (!t.IsArray()) MLibDataClass::RaiseUnreadableField(info.key);
  platform::DoubleArray read = platform::ToDoubleArray(t.Array());
  CheckCellsWritable(info.key, read, 1);
  table = std::move(read);
}

void CheckCellsWritable(const std::string& key, const platform::DoubleArray& table, int32_t firstPage) {
  if (!CellsWritable(table, firstPage))
    platform::Raise(platform::err::kOverflow, "",
                    "The field \"" + key + "\" holds a number beyond single precision, which its table cannot hold");
}

void CheckTextWritable(const std::string& key, std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos)
    platform::Raise(platform::err::kTypeMismatch, "", "The field \"" + key + "\" holds a line break, which its text cannot hold");
}

void RaiseCountBeyondText(const std::string& key, double count) {
  platform::Raise(platform::err::kSubscriptOutOfRange, "",
                  "The field \"" + key + "\" holds the count " + platform::NumberText(count) +
                      ", more than the text can hold");
}

void CheckTextGiven(const ReadContext& context) {
  // A text that reaches the fields' readers has passed its version check, so it is never empty: an
  // empty one is a context made without its text, against which no count could be measured.
  if (context.text.empty())
    platform::Raise(platform::err::kInternalError, "", "The text being read was not given with its read");
}

void CheckCountFits(const ReadContext& context, const std::string& key, double count, double charactersNeeded) {
  CheckTextGiven(context);
  if (charactersNeeded > static_cast<double>(context.text.size())) RaiseCountBeyondText(key, count);
}

bool NumbersDiffer(double a, double b, int32_t ndp) noexcept { return MLibDataClass::NumbersDiffer(a, b, ndp); }

bool TablesDiffer(const platform::DoubleArray& a, const platform::DoubleArray& b, int32_t ndp) noexcept {
  return MLibDataClass::TablesDiffer(a, b, ndp);
}

}  // namespace fields

}  // namespace velmora
