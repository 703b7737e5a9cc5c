// The engine's one set of field writers and readers, used by every declared component field.
#include "foundation/ComponentFields.h"

#include <cmath>
#include <limits>

#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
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
  MLibDataClass::ReadTextField(context.stream, info.key, value);
}

void ReadTable2d(const ReadContext& context, const FieldInfo& info, platform::DoubleArray& table) {
  bku::CFileStream& fs = context.stream;
  if (!fs.FieldExists(info.key)) {
    if (info.required) RaiseMissing(info);
    return;
  }
  const platform::Variant t = fs.GetTable2d(info.key);
  if (!t.IsArray()) MLibDataClass::RaiseUnreadableField(info.key);
  table = platform::ToDoubleArray(t.Array());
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
  table = platform::ToDoubleArray(t.Array());
}

bool NumbersDiffer(double a, double b, int32_t ndp) noexcept { return MLibDataClass::NumbersDiffer(a, b, ndp); }

bool TablesDiffer(const platform::DoubleArray& a, const platform::DoubleArray& b, int32_t ndp) noexcept {
  return MLibDataClass::TablesDiffer(a, b, ndp);
}

}  // namespace fields

}  // namespace velmora
