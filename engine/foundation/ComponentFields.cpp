// The engine's one set of field writers and readers, used by every declared component field.
#include "foundation/ComponentFields.h"

#include <algorithm>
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

bool Empty(bku::CFileStream& fs, const FieldInfo& info) {
  const platform::Variant v = fs.GetFieldString(info.key);
  return !v.IsArray() && v.ToString().empty();
}

}  // namespace

FieldIndex::FieldIndex(bku::CFileStream& stream) : text_(stream.GetContents()) {
  const std::string separator = stream.GetFieldString("DEC SEP", platform::Variant(".")).ToString();
  separator_ = separator.empty() ? '.' : separator[0];
  const std::string_view text(text_);
  std::size_t open = text.find('[');
  while (open != std::string_view::npos) {
    const std::size_t next = text.find('[', open + 1);
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) break;
    if (next != std::string_view::npos && next < close) {  // "[" inside a name: the inner one may start a key
      open = next;
      continue;
    }
    const std::size_t start = close + 1;
    // As the stream: the value runs to the next "[" after its first character, and a field whose value
    // begins with "[" is no field.
    if (text.size() >= start + 2 && text[start + 1] != '[') {
      const std::size_t valueEnd = text.find('[', start + 1);
      std::string_view value = text.substr(start, (valueEnd == std::string_view::npos ? text.size() : valueEnd) - start);
      while (!value.empty() && value.front() == '\t') value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r' || value.back() == '\n'))
        value.remove_suffix(1);
      fields_.emplace(text.substr(open + 1, close - open - 1), value);
    }
    open = text.find('[', start);
  }
}

std::vector<std::string_view> FieldIndex::Parts(std::string_view key) const {
  std::vector<std::string_view> parts;
  const auto it = fields_.find(key);
  if (it == fields_.end() || it->second.empty()) return parts;
  const std::string_view value = it->second;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t tab = value.find('\t', pos);
    parts.push_back(value.substr(pos, (tab == std::string_view::npos ? value.size() : tab) - pos));
    if (tab == std::string_view::npos) break;
    pos = tab + 1;
  }
  return parts;
}

double FieldIndex::Number(std::string_view key, std::string_view part) const {
  double value = 0;
  if (!platform::TryParseNumber(part, value, separator_) || std::isnan(value))
    platform::Raise(platform::err::kTypeMismatch, "",
                    "The field \"" + std::string(key) + "\" holds \"" + std::string(part) + "\", which is not a number");
  return value;
}

platform::DoubleArray FieldIndex::Table(std::string_view key) const {
  platform::DoubleArray table;
  const auto it = fields_.find(key);
  if (it == fields_.end()) return table;
  const std::string name(key);
  const std::string_view value = it->second;
  // The rows follow the first line break (LF-only texts split at LF); the first row gives the columns.
  const char br = value.find('\r') != std::string_view::npos ? '\r' : '\n';
  const std::size_t firstBreak = value.find(br);
  if (firstBreak == std::string_view::npos) MLibDataClass::RaiseUnreadableField(name);
  const auto trimmed = [](std::string_view cell) {
    while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\r' || cell.front() == '\n')) cell.remove_prefix(1);
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\r' || cell.back() == '\n')) cell.remove_suffix(1);
    return cell;
  };
  std::vector<std::string_view> lines;
  for (std::size_t start = firstBreak + 1;;) {
    const std::size_t end = value.find(br, start);
    lines.push_back(value.substr(start, (end == std::string_view::npos ? value.size() : end) - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::size_t columns = 0;
  {
    std::size_t index = 0, pos = 0;
    const std::string_view first = lines.front();
    for (;;) {
      const std::size_t tab = std::min(first.find('\t', pos), first.size());
      if (!trimmed(first.substr(pos, tab - pos)).empty()) columns = index + 1;
      if (tab == first.size()) break;
      pos = tab + 1;
      ++index;
    }
  }
  if (columns == 0) MLibDataClass::RaiseUnreadableField(name);
  std::vector<double> cells;  // grows with what the text holds, row by row
  for (const std::string_view line : lines) {
    std::size_t pos = 0;
    for (std::size_t c = 0; c < columns; ++c) {
      if (pos > line.size())
        platform::Raise(platform::err::kSubscriptOutOfRange, "",
                        "The field \"" + name + "\" holds a row shorter than its first");
      const std::size_t tab = std::min(line.find('\t', pos), line.size());
      const std::string_view cell = trimmed(line.substr(pos, tab - pos));
      double v = 0;
      if (!cell.empty()) {
        v = Number(key, cell);
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
          platform::Raise(platform::err::kOverflow, "",
                          "The field \"" + name + "\" holds " + std::string(cell) +
                              ", beyond the range a table cell can be written with");
      }
      cells.push_back(v);
      pos = tab + 1;
    }
  }
  const int32_t rows = static_cast<int32_t>(lines.size());
  const int32_t cols = static_cast<int32_t>(columns);
  table.ReDim(platform::Bounds{0, rows - 1}, platform::Bounds{0, cols - 1});
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) table(r, c) = cells[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)];
  return table;
}

void FieldIndex::RequireCount(std::string_view key, double count, std::size_t perItem) const {
  if (!(count >= 0))
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    "The field \"" + std::string(key) + "\" holds the count " + platform::NumberTextInvariant(count) +
                        ", which is no number of items");
  if (count * static_cast<double>(perItem) > static_cast<double>(fields_.size()))
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    "The field \"" + std::string(key) + "\" counts " + platform::NumberTextInvariant(count) +
                        " items, more than the text holds");
}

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
