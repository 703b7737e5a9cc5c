// The engine's one set of field writers and readers, used by every declared component field.
#include "foundation/ComponentFields.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/NumberWriting.h"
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

bool FieldCheck::Holds(double value) const noexcept {
  if (hasMin && !(minInclusive ? value >= min : value > min)) return false;
  if (hasMax && !(maxInclusive ? value <= max : value < max)) return false;
  return true;
}

std::string FieldCheck::Text() const {
  const std::string lo = platform::NumberText(min), hi = platform::NumberText(max);
  if (hasMin && hasMax && minInclusive && maxInclusive) return "from " + lo + " to " + hi;
  std::string text;
  if (hasMin) text = (minInclusive ? "at least " : "greater than ") + lo;
  if (hasMax) text += (text.empty() ? "" : " and ") + std::string(maxInclusive ? "at most " : "less than ") + hi;
  return text;
}

namespace {

/// The 15-digit text of a number (platform::NumberText, plain digits) rounded half away from zero to at
/// most `places` decimals, trailing zeros dropped: what the pattern "0.##..." gives, without its parsing.
/// Null where the text is in the exponent form.
std::optional<std::string> RoundedPlainText(double value, int places) {
  std::string text = platform::NumberText(value);
  if (text.find('E') != std::string::npos) return std::nullopt;
  const char separator = platform::UserDecimalSeparator();
  const std::size_t point = text.find(separator);
  if (point == std::string::npos || text.size() - point - 1 <= static_cast<std::size_t>(places)) return text;
  const bool up = text[point + 1 + static_cast<std::size_t>(places)] >= '5';
  text.resize(point + 1 + static_cast<std::size_t>(places));
  if (up) {
    // One more in the last place kept, carried leftwards past the separator, into a new leading digit
    // where every digit was a 9 (after the sign of a negative number).
    std::size_t i = text.size();
    bool carry = true;
    while (carry && i > 0) {
      char& c = text[--i];
      if (c == separator) continue;
      if (c == '-') {
        ++i;
        break;
      }
      carry = c == '9';
      c = carry ? '0' : static_cast<char>(c + 1);
    }
    if (carry) text.insert(i, 1, '1');
  }
  while (text.back() == '0' && text.find(separator) != std::string::npos) text.pop_back();
  if (text.back() == separator) text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

}  // namespace

std::string ShownNumberText(double value, int32_t decimals) {
  if (!std::isfinite(value)) return platform::NumberText(value);
  if (decimals >= 0) return platform::FormatNumber(value, decimals == 0 ? "0" : "0." + std::string(static_cast<std::size_t>(decimals), '0'));
  const double size = std::fabs(value);
  // Below 1E-10 a number in the units an editor shows is the rounding left by arithmetic on larger ones (a
  // segment that ends at x = 0 after a lap of sums reads -1.13686837721616E-13), not a quantity: it reads
  // as the 0 it stands for. The value itself keeps every digit.
  if (size < kShownNoise) return "0";
  if (size < 1e-6 || size >= 1e15) return platform::NumberText(value);
  // Six significant digits, but never fewer than the whole part holds: 120751403 stays as it is.
  constexpr int kSignificant = 6;
  const int places = std::max(0, kSignificant - 1 - static_cast<int>(std::floor(std::log10(size))));
  if (std::optional<std::string> text = RoundedPlainText(value, places)) return *std::move(text);
  if (places == 0) return platform::FormatNumber(value, "0");
  return platform::FormatNumber(value, "0." + std::string(static_cast<std::size_t>(places), '#'));
}

bool ReadContext::VersionHolds(const char* since, const char* until) const {
  if (since == nullptr && until == nullptr) return true;
  const std::string number = MLibDataClass::VersionNumberOf(version);
  if (since != nullptr && MLibDataClass::CompareVersionNumbers(number, since) < 0) return false;
  if (until != nullptr && MLibDataClass::CompareVersionNumbers(number, until) > 0) return false;
  return true;
}

namespace fields {

namespace {

/// The stream's key of the field's name: the one the declaration kept where it still serves.
bku::CFileStream::NameKey KeyOf(const FieldInfo& info) {
  if (info.keyOf != nullptr && info.keyOf == info.key) return bku::CFileStream::NameKey{info.keyPlain, info.keyHash};
  return bku::CFileStream::KeyOf(info.key);
}

}  // namespace

void KeepNameKey(FieldInfo& info) {
  const bku::CFileStream::NameKey key = bku::CFileStream::KeyOf(info.key);
  info.keyOf = info.key;
  info.keyPlain = key.plain;
  info.keyHash = key.hash;
}

void WriteNumber(bku::CFileStream& fs, const FieldInfo& info, double value) {
  const double written = value * info.fileScale;
  if (!std::isfinite(written)) RaiseUnwritable(info, "holds a value that is not a finite number");
  // The line AddField writes of a value of the number: its text, written without a value or a text of its own.
  char text[platform::kNumberTextRoom];
  const char* end = platform::WriteNumberText(text, written);
  fs.AddTextField(info.key, KeyOf(info), std::string_view(text, static_cast<std::size_t>(end - text)));
}

void WriteInteger(bku::CFileStream& fs, const FieldInfo& info, int32_t value) {
  // The line AddField writes of a value of the whole number: its decimal digits.
  char text[16];
  const auto res = std::to_chars(text, text + sizeof text, value);
  fs.AddTextField(info.key, KeyOf(info), std::string_view(text, static_cast<std::size_t>(res.ptr - text)));
}

void WriteFlag(bku::CFileStream& fs, const FieldInfo& info, bool value) {
  WriteInteger(fs, info, value ? -1 : 0);
}

void WriteText(bku::CFileStream& fs, const FieldInfo& info, const std::string& value) {
  // A "[" would end the value on reading and a line break would be taken for a table row: refused
  // here rather than left out of the file.
  if (value.find_first_of("[\r\n") != std::string::npos) RaiseUnwritable(info, "cannot hold \"[\", CR or LF");
  fs.AddTextField(info.key, KeyOf(info), value);
}

void WriteTable2d(bku::CFileStream& fs, const FieldInfo& info, const platform::DoubleArray& table) {
  if (table.Rank() != 2) return;  // a table that was never set is not written
  if (!fs.AddTable2d(info.key, table))
    RaiseUnwritable(info, "holds a cell that cannot be written");
}

void WriteTable3d(bku::CFileStream& fs, const FieldInfo& info, const platform::DoubleArray& table) {
  if (table.Rank() != 3) return;
  // The stream's 3-D writer reports a page it cannot write and goes on: such a page is refused here
  // instead of leaving the field without it.
  try {
    CheckCellsWritable(info.key, table, 1);
  } catch (const platform::Error& e) {
    RaiseUnwritable(info, "holds a cell that cannot be written: " + e.Description());
  }
  if (!fs.AddTable3d(info.key, table, 0, 0, 0))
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
  platform::DoubleArray read;
  const bool got = fs.GetTable2dNumbers(info.key, read, true);
  if (!got && !fs.FieldExists(info.key)) {
    if (info.required) RaiseMissing(info);
    if (info.absentSet) {
      table = platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, 0});
      table(0, 0) = info.absentValue;
    }
    return;
  }
  if (!got) MLibDataClass::RaiseUnreadableField(info.key);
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
  platform::DoubleArray read;
  if (!fs.GetTable3dNumbers(info.key, endRow, endCol, endPage, read, true)) MLibDataClass::RaiseUnreadableField(info.key);
  CheckCellsWritable(info.key, read, 1);
  table = std::move(read);
}

void CheckCellsWritable(const std::string& key, const platform::DoubleArray& table, int32_t firstPage) {
  // The cells are walked in storage order (first index fastest); the pages of a 3-D table are
  // contiguous, so the pages before `firstPage` are skipped whole.
  const double* cell = table.data();
  const std::size_t count = table.size();
  std::size_t first = 0;
  std::size_t rows = 1, cols = 1;
  if (table.Rank() >= 1) rows = static_cast<std::size_t>(table.UBound(1) - table.LBound(1) + 1);
  if (table.Rank() >= 2) cols = static_cast<std::size_t>(table.UBound(2) - table.LBound(2) + 1);
  if (table.Rank() == 3 && firstPage > table.LBound(3))
    first = std::min(count, rows * cols * static_cast<std::size_t>(firstPage - table.LBound(3)));
  bool fits = true;
  for (std::size_t n = first; n < count; ++n) fits &= IsWritableCell(cell[n]);  // branch-free in the common case
  if (fits) return;
  for (std::size_t n = first; n < count; ++n) {
    if (IsWritableCell(cell[n])) continue;
    std::string where = "row " + std::to_string(table.LBound(1) + static_cast<int32_t>(n % rows));
    if (table.Rank() >= 2)
      where += ", column " + std::to_string(table.LBound(2) + static_cast<int32_t>((n / rows) % cols));
    if (table.Rank() == 3) where += ", page " + std::to_string(table.LBound(3) + static_cast<int32_t>(n / (rows * cols)));
    platform::Raise(platform::err::kOverflow, "",
                    "The field \"" + key + "\" holds \"" + platform::NumberText(cell[n]) + "\" at " + where +
                        ", beyond the range of a table cell");
  }
}

void CheckTextWritable(const std::string& key, std::string_view text) {
  if (std::optional<platform::Error> e = UnwritableTextError(key, text)) throw platform::Error(std::move(*e));
}

std::optional<platform::Error> UnwritableTextError(const std::string& key, std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos)
    return platform::Error(platform::err::kTypeMismatch, "",
                           "The field \"" + key + "\" holds a line break, which its text cannot hold");
  // A value read with a "[" (one that stands right after its name's "]") could not be written again.
  if (text.find('[') != std::string_view::npos)
    return platform::Error(platform::err::kTypeMismatch, "", "The field \"" + key + "\" holds \"[\", which its text cannot hold");
  return std::nullopt;
}

std::optional<platform::Error> CutShortError(std::string_view text, bool lineEnded) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
  const std::string_view body = text.substr(0, end);
  const std::size_t lineBreak = body.find_last_of("\r\n");
  const std::string_view line = lineBreak == std::string_view::npos ? body : body.substr(lineBreak + 1);
  if (line.empty()) return std::nullopt;
  if (line.front() != '[') {
    if (lineEnded) return std::nullopt;
    // A table's last row, or a line of no field, that stops without its line end is cut short as well.
    return platform::Error(platform::err::kInputPastEndOfFile, "",
                           "The text ends inside its last line \"" + std::string(line.substr(0, 40)) +
                               "\" without its line end: it is cut short");
  }
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos)
    return platform::Error(platform::err::kInputPastEndOfFile, "",
                           "The text ends inside the key \"" + std::string(line) + "\": it is cut short");
  if (lineEnded) return std::nullopt;
  const std::string_view value = line.substr(close + 1);
  if (value.find_first_not_of(" \t") == std::string_view::npos)
    return platform::Error(platform::err::kInputPastEndOfFile, "",
                           "The text ends after the key \"" + std::string(line.substr(0, close + 1)) +
                               "\" before its value: it is cut short");
  // Every line the writer writes ends; a file that stops inside its last value may have lost the rest of it
  // ("315" read as "31") and every field after it.
  return platform::Error(platform::err::kInputPastEndOfFile, "",
                         "The text ends inside the value of the key \"" + std::string(line.substr(0, close + 1)) +
                             "\" without its line end: it is cut short");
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

bool IsWritableCell(double value) noexcept {
  return std::isfinite(value) && std::fabs(value) <= static_cast<double>(FLT_MAX);
}

namespace {

// One comparison for a character above the blank, as most cells' first and last are.
bool IsWhiteSpace(char c) {
  return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
}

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

}  // namespace

bool ParseNumberTable(std::string_view value, const std::string& key, char separator, int32_t lastRow, int32_t lastColumn,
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
  // Every cell written lies within the table made for them.
  double* const cells = out != nullptr ? out->data() : nullptr;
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
      if (cells != nullptr) cells[out->OffsetUnchecked(r, c)] = number;
      pos = tab + 1;
    }
    lineStart = lineEnd + 1;
  }
  return true;
}


bool ReadNumberTable(const ReadContext& context, const std::string& key, platform::DoubleArray& table,
                     int32_t lastRow, int32_t lastColumn) {
  std::string_view value;
  if (!FindValue(context.text, key, value)) return false;
  platform::DoubleArray cells;
  if (!ParseNumberTable(value, key, MLibDataClass::DecimalSeparatorOf(context.stream), lastRow, lastColumn, &cells))
    MLibDataClass::RaiseUnreadableField(key);
  table = std::move(cells);
  return true;
}

void CheckTableCells(const ReadContext& context, const std::string& key) {
  std::string_view value;
  if (FindValue(context.text, key, value)) ParseNumberTable(value, key, MLibDataClass::DecimalSeparatorOf(context.stream), -1, -1, nullptr);
}

void CheckCountFits(const ReadContext& context, const std::string& key, double items, const char* what,
                    double bytesEach) {
  // The items a count shapes (elements, table cells) are named, since they need not be the count itself.
  if (items * bytesEach > static_cast<double>(context.text.size()))
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    "The field \"" + key + "\" asks for " + platform::NumberText(items) + " " + what +
                        ", more than the text of " + std::to_string(context.text.size()) + " characters can hold");
}

}  // namespace fields

}  // namespace velmora
