// Column-data import: header line, skipped lines, then one line of values per sample, read into
// one array of doubles per column; row-count and field-count checks keep every value in its column.
#include "utilities/CImportColumnData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/Settings.h"

namespace bku {

namespace {

constexpr const char* kSettingsSection = "Import Settings";
constexpr const char* kKeyHeaderRow = "HeaderRow";
constexpr const char* kKeyFirstValueRow = "FirstValueRow";
constexpr const char* kKeyDelimiter = "Delimiter";

/// Rows the working table has room for before it first grows.
constexpr std::size_t kInitialRows = 5000;

std::string SourceOf(const char* procedure) { return std::string(kAppTitle) + ".CImportColumnData." + procedure; }

std::string FailureText() {
  return std::string("CImportColumnData") + ".ImportData" + ": An error occurred while importing data";
}

/// A reason why an import cannot go on, told to the caller after the standard failure text.
struct ImportFailure {
  std::string detail;
};

[[noreturn]] void Fail(std::string detail) { throw ImportFailure{std::move(detail)}; }

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

/// Lines of a text, each ending at CR, CR LF or LF (files from Windows and from Linux tools alike).
class LineReader {
public:
  explicit LineReader(std::string_view text) : text_(text) {}
  /// The next line without its line end; false at the end of the text.
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) {
      line = text_.substr(pos_);
      pos_ = text_.size();
    } else {
      line = text_.substr(pos_, end - pos_);
      pos_ = end + 1;
      if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }
    ++number_;
    return true;
  }
  /// Number (from 1) of the line last returned; 0 before the first.
  int64_t Number() const noexcept { return number_; }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int64_t number_ = 0;
};

/// Line number (from 1) of a byte offset, counting CR, CR LF and LF as line ends.
int64_t LineOfOffset(std::string_view bytes, std::size_t offset) noexcept {
  int64_t line = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (bytes[i] == '\r') {
      ++line;
      if (i + 1 < offset && bytes[i + 1] == '\n') ++i;
    } else if (bytes[i] == '\n') {
      ++line;
    }
  }
  return line;
}

bool IsBlankChar(char c) noexcept { return c == ' ' || c == '\t' || c == '\n'; }

/// Skips blanks, TABs and LFs, which the number reader ignores anywhere in a field.
void SkipBlanks(std::string_view text, std::size_t& n) noexcept {
  while (n < text.size() && IsBlankChar(text[n])) ++n;
}

/// Reads the integer after an "&H" or "&O" prefix; `n` stands after the prefix letter. Error 6 when
/// it is too large for a double.
double RadixInteger(std::string_view text, std::size_t n, int radix) {
  double value = 0;
  for (;; ++n) {
    SkipBlanks(text, n);
    if (n >= text.size()) break;
    const char c = text[n];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (radix == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (radix == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0 || digit >= radix) break;
    value = value * radix + digit;
  }
  if (!std::isfinite(value)) platform::Raise(platform::err::kOverflow, "");
  return value;
}

/// The leading number of a field: "." as decimal point, blanks ignored, "&H"/"&O" prefixes; 0 when none.
/// Error 6 when the number is too large for a double.
double LeadingFieldNumber(std::string_view text) {
  std::size_t n = 0;
  SkipBlanks(text, n);
  if (n + 1 < text.size() && text[n] == '&') {
    std::size_t m = n + 1;
    const char kind = text[m];
    if (kind == 'H' || kind == 'h') return RadixInteger(text, m + 1, 16);
    if (kind == 'O' || kind == 'o') return RadixInteger(text, m + 1, 8);
    return 0.0;
  }
  return platform::LeadingNumber(text);
}

/// Whether a line holds nothing but delimiters, blanks and TABs.
bool IsBlankLine(std::string_view line, std::string_view delimiter) {
  std::size_t n = 0;
  while (n < line.size()) {
    if (line.compare(n, delimiter.size(), delimiter) == 0) {
      n += delimiter.size();
    } else if (line[n] == ' ' || line[n] == '\t') {
      ++n;
    } else {
      return false;
    }
  }
  return true;
}

/// A field's text as stored: a quoted field's doubled quotes stand for one.
std::string FieldText(std::string_view token, bool quoted) {
  if (!quoted || token.find('"') == std::string_view::npos) return std::string(token);
  std::string text;
  text.reserve(token.size());
  for (std::size_t i = 0; i < token.size(); ++i) {
    text.push_back(token[i]);
    if (token[i] == '"' && i + 1 < token.size() && token[i + 1] == '"') ++i;
  }
  return text;
}

/// Whether a field reads wholly as a number ("." as point, blanks around it allowed).
bool IsNumberField(std::string_view field) {
  while (!field.empty() && IsBlankChar(field.front())) field.remove_prefix(1);
  while (!field.empty() && IsBlankChar(field.back())) field.remove_suffix(1);
  double v = 0;
  return !field.empty() && platform::TryParseNumber(field, v, '.');
}

/// The most lines a results export's comment block can take before its names (the title, the date, the
/// time, the event file, the lap time and five tool lines, with room to spare).
constexpr int64_t kMostExportComments = 64;

}  // namespace

CImportColumnData::Layout CImportColumnData::ExportLayout(std::string_view text) {
  Layout layout;
  LineReader lines(text);
  std::string_view line;
  if (!lines.Next(line)) return layout;
  if (line == "PiToolboxASCIIDataSet") {
    // The TAB-separated export: its header block ends with "{ChannelBlock}", the names follow, then the values.
    while (lines.Number() < kMostExportComments && lines.Next(line))
      if (line == "{ChannelBlock}") {
        layout.kind = eLayoutToolboxExport;
        layout.headerRow = static_cast<int32_t>(lines.Number()) + 1;
        layout.firstValueRow = layout.headerRow + 1;
        layout.delimiter = "\t";
        return layout;
      }
    return layout;
  }
  // The comma-separated export: comment lines beginning "'" (the first "' " and the program's title) or "$",
  // a line of quoted names, a line of as many quoted units, then the values.
  if (line.substr(0, 2) != "' ") return layout;
  while (lines.Next(line) && !line.empty() && (line.front() == '\'' || line.front() == '$'))
    if (lines.Number() >= kMostExportComments) return layout;
  const int64_t names = lines.Number();
  const auto quotedFields = [](std::string_view record) -> int64_t {
    int64_t count = 0;
    std::string_view token;
    bool quoted = false;
    while (NextToken(",", record, token, &quoted)) {
      if (!quoted) return -1;
      ++count;
    }
    return count;
  };
  const int64_t nameCount = quotedFields(line);
  if (nameCount < 1 || !lines.Next(line) || quotedFields(line) != nameCount) return layout;
  layout.kind = eLayoutResultsExport;
  layout.headerRow = static_cast<int32_t>(names);
  layout.firstValueRow = layout.headerRow + 2;
  layout.delimiter = ",";
  return layout;
}

platform::Variant CImportColumnData::ColumnData(int32_t anColumnIndex, int32_t anDataIndex) const {
  if (anColumnIndex < 0 || static_cast<std::size_t>(anColumnIndex) >= columns_.size())
    platform::Raise(platform::err::kSubscriptOutOfRange, SourceOf("ColumnData"));
  const platform::DoubleArray& column = columns_[static_cast<std::size_t>(anColumnIndex)];
  if (anDataIndex == -1) return platform::Variant::FromDoubles(column);
  if (!column.Contains(anDataIndex)) platform::Raise(platform::err::kSubscriptOutOfRange, SourceOf("ColumnData"));
  return platform::Variant(column(anDataIndex));
}

const platform::DoubleArray& CImportColumnData::Column(int32_t anColumnIndex) const {
  if (anColumnIndex < 0 || static_cast<std::size_t>(anColumnIndex) >= columns_.size())
    platform::Raise(platform::err::kSubscriptOutOfRange, SourceOf("Column"));
  return columns_[static_cast<std::size_t>(anColumnIndex)];
}

std::string CImportColumnData::ColumnUnits(int32_t anIndex) const {
  if (anIndex < 0 || static_cast<std::size_t>(anIndex) >= headers_.size())
    platform::Raise(platform::err::kSubscriptOutOfRange, SourceOf("ColumnUnits"));
  return static_cast<std::size_t>(anIndex) < units_.size() ? units_[static_cast<std::size_t>(anIndex)] : std::string();
}

platform::Variant CImportColumnData::ColumnHeaderData(int32_t anIndex) const {
  if (anIndex < 0 || static_cast<std::size_t>(anIndex) >= headers_.size())
    platform::Raise(platform::err::kSubscriptOutOfRange, SourceOf("ColumnHeaderData"));
  return platform::Variant(headers_[static_cast<std::size_t>(anIndex)]);
}

bool CImportColumnData::NextToken(std::string_view delimiter, std::string_view& rest, std::string_view& token,
                                  bool* quoted) {
  while (!rest.empty() && rest.substr(0, delimiter.size()) == delimiter) rest.remove_prefix(delimiter.size());
  if (quoted != nullptr) *quoted = false;
  if (!rest.empty() && rest.front() == '"' && delimiter.find('"') == std::string_view::npos) {
    // A quoted field runs to its closing quote (a doubled quote stands inside it), which ends the record or
    // stands before a delimiter; anything else leaves the quote an ordinary character of the field.
    std::size_t close = 1;
    for (;; close += 2) {
      close = rest.find('"', close);
      if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != '"') break;
    }
    if (close != std::string_view::npos) {
      const std::string_view after = rest.substr(close + 1);
      if (after.empty() || after.substr(0, delimiter.size()) == delimiter) {
        token = rest.substr(1, close - 1);
        rest = after.empty() ? after : after.substr(delimiter.size());
        if (quoted != nullptr) *quoted = true;
        return true;
      }
    }
  }
  const std::size_t at = rest.find(delimiter);
  if (at != std::string_view::npos) {
    token = rest.substr(0, at);
    rest.remove_prefix(at + delimiter.size());
    return true;
  }
  token = rest;
  rest = {};
  return !token.empty();
}

double CImportColumnData::FieldValue(std::string_view field) {
  if (field.find(':') == std::string_view::npos) return LeadingFieldNumber(field);
  scratch_.assign(field);
  std::replace(scratch_.begin(), scratch_.end(), ':', '.');
  return LeadingFieldNumber(scratch_);
}

void CImportColumnData::ClearData() noexcept {
  headers_.clear();
  units_.clear();
  columns_.clear();
  dataRowCount_ = 0;
  headerLine_ = 0;
  firstValueLine_ = 0;
  layout_ = eLayoutAsSet;
}

bool CImportColumnData::Import(std::string& asStatus) {
  // Settings that leave nothing to import are told before the file is read.
  if (maxColumns_ < 2 || delimiter_.empty() || headerRow_ < 1) return ImportBytes(std::string(), asStatus);
  std::string bytes;
  if (!platform::ReadFileBytes(filepath_, bytes)) {
    lastImportSuccessful_ = false;
    ClearData();
    asStatus = FailureText() + ": " + Quoted(filepath_) + " cannot be read";
    return false;
  }
  return ImportBytes(std::move(bytes), asStatus);
}

bool CImportColumnData::ImportBytes(std::string bytes, std::string& asStatus) {
  lastImportSuccessful_ = false;
  ClearData();
  const std::string file = Quoted(filepath_);
  try {
    if (maxColumns_ < 2) Fail("the column limit " + std::to_string(maxColumns_) + " leaves no column to import");
    if (delimiter_.empty()) Fail("no delimiter is set");
    if (headerRow_ < 1) Fail("the header row " + std::to_string(headerRow_) + " is not a line number");

    const std::size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
      Fail(file + " is not a text file (NUL byte on line " + std::to_string(LineOfOffset(bytes, nul)) + ")");
    const std::string text = platform::Cp1252ToUtf8(bytes);
    bytes = std::string();

    // The program's own exports say where their names and values stand; other files are read as set.
    const Layout exported = ExportLayout(text);
    const int32_t headerRow = exported.kind != eLayoutAsSet ? exported.headerRow : headerRow_;
    const int32_t firstValueRow = exported.kind != eLayoutAsSet ? exported.firstValueRow : firstValueRow_;
    const std::string& delimiter = exported.kind != eLayoutAsSet ? exported.delimiter : delimiter_;

    LineReader lines(text);
    std::string_view line;
    while (lines.Number() < headerRow) {
      if (!lines.Next(line))
        Fail(file + " has " + std::to_string(lines.Number()) + " lines, the header is line " +
             std::to_string(headerRow));
    }

    // Header: one column per field, at most MaxColumns - 1 of them; a quoted name is taken without its quotes.
    const std::size_t maxImported = static_cast<std::size_t>(maxColumns_) - 1;
    std::vector<std::string> headers;
    std::string warning;
    std::string_view rest = line;
    std::string_view token;
    bool quoted = false;
    int64_t headerFields = 0;
    while (NextToken(delimiter, rest, token, &quoted)) {
      ++headerFields;
      if (headers.size() == maxImported) {
        warning = "Maximum number of data columns exceeded. Columns " + std::to_string(maxColumns_) +
                  " and above will be ignored.";
        continue;
      }
      headers.push_back(FieldText(token, quoted));
    }
    if (headers.empty()) Fail(file + " line " + std::to_string(headerRow) + " (the header) holds no column name");

    // Lines between the header and the first line of values. One line alone there is the units line when it
    // has a field for every name and none of them is a number.
    const int64_t firstRow = std::max<int64_t>(firstValueRow, static_cast<int64_t>(headerRow) + 1);
    std::vector<std::string> units;
    while (lines.Number() < firstRow - 1) {
      if (!lines.Next(line)) Fail(file + " ends before its first line of values (line " + std::to_string(firstRow) + ")");
      if (firstRow != static_cast<int64_t>(headerRow) + 2) continue;
      rest = line;
      std::vector<std::string> fields;
      int64_t count = 0;
      bool numbers = false;
      while (NextToken(delimiter, rest, token, &quoted)) {
        numbers = numbers || IsNumberField(token);
        if (fields.size() < headers.size()) fields.push_back(FieldText(token, quoted));
        ++count;
      }
      if (count == headerFields && !numbers) units = std::move(fields);
    }
    units.resize(headers.size());

    // Lines of values. Every line must have as many fields as the first one: a missing or empty
    // field would otherwise move the later values of its line into the wrong columns.
    const std::size_t columnCount = headers.size();
    std::vector<double> values;  // row by row
    values.reserve(kInitialRows * columnCount);
    int64_t rows = 0;
    int64_t fieldsPerLine = -1;
    int64_t firstLine = 0;
    int64_t blankLine = 0;
    while (lines.Next(line)) {
      if (IsBlankLine(line, delimiter)) {
        if (blankLine == 0) blankLine = lines.Number();
        continue;
      }
      if (blankLine != 0)
        Fail(file + " line " + std::to_string(blankLine) + " is empty, but values follow on line " +
             std::to_string(lines.Number()));
      rest = line;
      int64_t fields = 0;
      while (NextToken(delimiter, rest, token)) {
        if (static_cast<std::size_t>(fields) < columnCount) {
          double value = 0;
          try {
            value = FieldValue(token);
          } catch (const platform::Error&) {
            Fail(file + " line " + std::to_string(lines.Number()) + " holds a number beyond the range of a double (\"" +
                 std::string(token) + "\")");
          }
          values.push_back(value);
        }
        ++fields;
      }
      if (fieldsPerLine < 0) {
        if (static_cast<std::size_t>(fields) < columnCount)
          Fail(file + " line " + std::to_string(lines.Number()) + " has " + std::to_string(fields) + " fields for " +
               std::to_string(columnCount) + " columns");
        fieldsPerLine = fields;
        firstLine = lines.Number();
      } else if (fields != fieldsPerLine) {
        Fail(file + " line " + std::to_string(lines.Number()) + " has " + std::to_string(fields) + " fields, line " +
             std::to_string(firstLine) + " has " + std::to_string(fieldsPerLine));
      }
      ++rows;
      if (rows > std::numeric_limits<int32_t>::max()) Fail(file + " has more lines of values than can be imported");
    }
    if (rows == 0) Fail(file + " has no line of values (from line " + std::to_string(firstRow) + ")");

    std::vector<platform::DoubleArray> columns(columnCount);
    const int32_t upper = static_cast<int32_t>(rows) - 1;
    for (std::size_t c = 0; c < columnCount; ++c) {
      platform::DoubleArray column(platform::Bounds{0, upper});
      double* out = column.data();
      for (int64_t r = 0; r < rows; ++r) out[r] = values[static_cast<std::size_t>(r) * columnCount + c];
      columns[c] = std::move(column);
    }

    headers_ = std::move(headers);
    units_ = std::move(units);
    columns_ = std::move(columns);
    dataRowCount_ = static_cast<int32_t>(rows);
    headerLine_ = headerRow;
    firstValueLine_ = firstRow;
    layout_ = exported.kind;
    lastImportSuccessful_ = true;
    if (!warning.empty()) asStatus = warning;
    return true;
  } catch (const ImportFailure& failure) {
    asStatus = FailureText() + ": " + failure.detail;
  } catch (const std::bad_alloc&) {
    asStatus = FailureText() + ": " + file + " is too large to import";
  } catch (...) {
    asStatus = FailureText();
  }
  return false;
}

void CImportColumnData::OffsetColumnData(int32_t anColumnIndex, double arOffsetValue) {
  if (dataRowCount_ == 0) return;
  if (anColumnIndex < 0 || static_cast<std::size_t>(anColumnIndex) >= columns_.size())
    platform::Raise(platform::err::kSubscriptOutOfRange, SourceOf("OffsetColumnData"));
  for (double& v : columns_[static_cast<std::size_t>(anColumnIndex)]) v -= arOffsetValue;
}

void CImportColumnData::SettingsReadFromRegistry() {
  try {
    SetHeaderRow(platform::Variant(platform::GetSetting(kAppTitle, kSettingsSection, kKeyHeaderRow, "9")).ToLong());
    SetFirstValueRow(
        platform::Variant(platform::GetSetting(kAppTitle, kSettingsSection, kKeyFirstValueRow, "11")).ToLong());
    SetDelimiter(platform::GetSetting(kAppTitle, kSettingsSection, kKeyDelimiter, "\t"));
  } catch (...) {
    platform::Reraise(SourceOf("SettingsReadFromRegistry"));
  }
}

void CImportColumnData::SettingsWriteToRegistry() const {
  try {
    platform::SaveSetting(kAppTitle, kSettingsSection, kKeyHeaderRow, std::to_string(headerRow_));
    platform::SaveSetting(kAppTitle, kSettingsSection, kKeyFirstValueRow, std::to_string(firstValueRow_));
    platform::SaveSetting(kAppTitle, kSettingsSection, kKeyDelimiter, delimiter_);
  } catch (...) {
    platform::Reraise(SourceOf("SettingsWriteToRegistry"));
  }
}

}  // namespace bku
