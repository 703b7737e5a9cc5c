// The engine's one set of field writers and readers, used by every declared component field.
#include "foundation/ComponentFields.h"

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
  CheckTextWritable(info.key, value);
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

void CheckTextWritable(const std::string& key, const std::string& value) {
  // A value runs to the next "[", so a read text holds no "["; lines that follow its first stay in it.
  if (value.find_first_of("[\r\n") != std::string::npos)
    platform::Raise(platform::err::kTypeMismatch, "",
                    "The field \"" + key + "\" holds a text over several lines, which it cannot be written with");
}

bool IsWritableCell(double value) noexcept {
  return std::isfinite(value) && std::fabs(value) <= static_cast<double>(FLT_MAX);
}

namespace {

char DecimalSeparatorOf(bku::CFileStream& stream) {
  const std::string separator = stream.GetFieldString("DEC SEP", platform::Variant(".")).ToString();
  return separator.empty() ? '.' : separator[0];
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimmedCell(std::string_view cell) {
  while (!cell.empty() && IsWhiteSpace(cell.front())) cell.remove_prefix(1);
  while (!cell.empty() && IsWhiteSpace(cell.back())) cell.remove_suffix(1);
  return cell;
}

// The value of the first field of the name as the stream finds it: up to the next "[", leading TABs
// and trailing white space left out; a value that begins the next field counts as absent.
bool FindValue(std::string_view text, const std::string& key, std::string_view& value) {
  std::string tag;
  tag.reserve(key.size() + 2);
  tag.push_back('[');
  tag += key;
  tag.push_back(']');
  const std::size_t at = text.find(tag);
  if (at == std::string_view::npos) return false;
  const std::size_t start = at + tag.size();
  if (text.size() < start + 2 || text[start + 1] == '[') return false;
  const std::size_t end = text.find('[', start + 1);
  value = text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
  while (!value.empty() && value.front() == '\t') value.remove_prefix(1);
  while (!value.empty() && IsWhiteSpace(value.back())) value.remove_suffix(1);
  return true;
}

// The cells of a table value, shaped as the stream's table reader shapes them and parsed strictly into
// `out` (when given). False when the value holds no table (no line break or no column in row 0).
bool ParseTable(std::string_view value, const std::string& key, char separator, int32_t lastRow, int32_t lastColumn,
                platform::DoubleArray* out) {
  const char br = value.find('\r') != std::string_view::npos ? '\r' : '\n';
  const std::size_t firstBreak = value.find(br);
  if (firstBreak == std::string_view::npos) return false;
  int32_t rows = 0;
  for (std::size_t p = firstBreak; p != std::string_view::npos; p = value.find(br, p + 1)) ++rows;
  if (lastRow >= 0 && rows > lastRow + 1) rows = lastRow + 1;
  const std::size_t firstRowEnd = std::min(value.find(br, firstBreak + 1), value.size());
  const std::string_view firstRow = value.substr(firstBreak + 1, firstRowEnd - firstBreak - 1);
  int32_t columns = 0;
  for (std::size_t pos = 0, c = 0;; ++c) {
    const std::size_t tab = std::min(firstRow.find('\t', pos), firstRow.size());
    if (!TrimmedCell(firstRow.substr(pos, tab - pos)).empty()) columns = static_cast<int32_t>(c) + 1;
    if (tab == firstRow.size()) break;
    pos = tab + 1;
  }
  if (columns == 0) return false;
  if (lastColumn >= 0 && columns > lastColumn + 1) columns = lastColumn + 1;
  if (out != nullptr) *out = platform::DoubleArray(platform::Bounds{0, rows - 1}, platform::Bounds{0, columns - 1});
  std::size_t lineStart = firstBreak + 1;
  for (int32_t r = 0; r < rows; ++r) {
    const std::size_t lineEnd = std::min(value.find(br, lineStart), value.size());
    const std::string_view line = value.substr(lineStart, lineEnd - lineStart);
    std::size_t pos = 0;
    for (int32_t c = 0; c < columns; ++c) {
      if (pos > line.size())
        platform::Raise(platform::err::kSubscriptOutOfRange, "",
                        "Row " + std::to_string(r) + " of the field \"" + key + "\" holds " + std::to_string(c) +
                            " values where row 0 holds " + std::to_string(columns));
      const std::size_t tab = std::min(line.find('\t', pos), line.size());
      const std::string_view cell = TrimmedCell(line.substr(pos, tab - pos));
      double number = 0.0;
      const auto where = [&] {
        return "The field \"" + key + "\" holds \"" + std::string(cell) + "\" at row " + std::to_string(r) +
               ", column " + std::to_string(c);
      };
      if (!cell.empty() && !platform::TryParseNumber(cell, number, separator))
        platform::Raise(platform::err::kTypeMismatch, "", where() + ", which is not a number");
      if (!IsWritableCell(number))
        platform::Raise(platform::err::kOverflow, "", where() + ", beyond the range of a table cell");
      if (out != nullptr) (*out)(r, c) = number;
      pos = tab + 1;
    }
    lineStart = lineEnd + 1;
  }
  return true;
}

}  // namespace

bool ReadNumberTable(const ReadContext& context, const std::string& key, platform::DoubleArray& table,
                     int32_t lastRow, int32_t lastColumn) {
  std::string_view value;
  if (!FindValue(context.text, key, value)) return false;
  platform::DoubleArray cells;
  if (!ParseTable(value, key, DecimalSeparatorOf(context.stream), lastRow, lastColumn, &cells))
    MLibDataClass::RaiseUnreadableField(key);
  table = std::move(cells);
  return true;
}

void CheckTableCells(const ReadContext& context, const std::string& key) {
  std::string_view value;
  if (FindValue(context.text, key, value)) ParseTable(value, key, DecimalSeparatorOf(context.stream), -1, -1, nullptr);
}

void CheckCountFits(const ReadContext& context, const std::string& key, double items, const char* what,
                    double bytesEach) {
  if (items * bytesEach > static_cast<double>(context.text.size()))
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    "The field \"" + key + "\" asks for " + platform::NumberText(items) + " " + what +
                        ", more than the text of " + std::to_string(context.text.size()) + " characters can hold");
}

}  // namespace fields

FieldIndex::FieldIndex(const ReadContext& context) : separator_(fields::DecimalSeparatorOf(context.stream)) {
  const std::string_view text = context.text;
  std::size_t open = text.find('[');
  while (open != std::string_view::npos) {
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const std::size_t start = close + 1;
    if (values_.count(name) == 0) {
      // As the stream finds a field: its first occurrence, whose value needs the character after "]"
      // and one more before the next field begins (else the field counts as absent).
      std::string_view value;
      if (text.size() >= start + 2 && text[start + 1] != '[') {
        const std::size_t end = text.find('[', start + 1);
        value = text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
        while (!value.empty() && value.front() == '\t') value.remove_prefix(1);
        while (!value.empty() && fields::IsWhiteSpace(value.back())) value.remove_suffix(1);
      }
      values_.emplace(name, value);  // a null view stands for a field that counts as absent
    }
    open = text.find('[', start);
  }
}

bool FieldIndex::Has(const std::string& name) const {
  const auto found = values_.find(name);
  return found != values_.end() && found->second.data() != nullptr;
}

std::string_view FieldIndex::Value(const std::string& name) const {
  const auto found = values_.find(name);
  return found == values_.end() ? std::string_view() : found->second;
}

std::vector<std::string_view> FieldIndex::Parts(const std::string& name) const {
  std::vector<std::string_view> parts;
  const std::string_view value = Value(name);
  if (value.empty()) return parts;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t tab = value.find('\t', pos);
    parts.push_back(value.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
    if (tab == std::string_view::npos) return parts;
    pos = tab + 1;
  }
}

bool FieldIndex::ParseNumber(std::string_view part, double& value) const {
  return platform::TryParseNumber(part, value, separator_);
}

}  // namespace velmora
