// Reading and writing a run folder's "metadata.txt" and reading its "results.csv".
#include "results/RunFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "foundation/EngineErrors.h"
#include "foundation/UnitsConverter.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Variant.h"
#include "results/COutputChannels.h"
#include "utilities/CFileStream.h"

namespace velmoraui::runfiles {

namespace {

constexpr const char* kReadSource = "CRun.ResultsRead";

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
         });
}

/// The whole text as a number with a period ("NaN", "Inf" and "-Inf" as the export writes them).
bool ParseDouble(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  return ec == std::errc() && ptr == end;
}

/// The lines of a text, at CR LF, LF or CR; one line end after the last line makes no line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

/// The fields of a names or units line: each in double quotes (a doubled quote inside is one quote) or bare.
std::vector<std::string> SplitQuoted(std::string_view line) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field.push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
    } else {
      field.push_back(c);
    }
  }
  fields.push_back(std::move(field));
  return fields;
}

[[noreturn]] void Fail(int32_t number, const std::string& path, std::size_t line, const std::string& what) {
  platform::Raise(number, kReadSource,
                  what + " in line " + std::to_string(line) + " of the run's results file " + path);
}

/// Display units per internal unit of the units the file names for a channel's class.
double FactorOfNamedUnits(const velmora::UnitsConverter& units, int32_t unitsClass, const std::string& name,
                          const std::string& path, std::size_t line, const std::string& column) {
  if (name == units.UnitsName(unitsClass)) return units.CFactor(unitsClass);
  int32_t code = 0;
  try {
    code = velmora::UnitsConverter::ConvertUnitsNameToEnum(unitsClass,
                                                           velmora::UnitsConverter::NormaliseUnitsName(name));
  } catch (const platform::Error&) {
    Fail(velmora::err::kUnitsNotRecognised, path, line,
         "The units \"" + name + "\" of column \"" + column + "\" are not units of its channel");
  }
  velmora::UnitsConverter probe = units;
  probe.SetUnits(unitsClass, code);
  return probe.CFactor(unitsClass);
}

}  // namespace

bool ParseMetadata(std::string_view bytes, double& lapTime) {
  // The writer ends every line: a text that stops inside one is cut short ("80.4" of "80.45").
  if (bytes.empty() || bytes.back() != '\n') return false;
  try {
    bku::CFileStream stream;
    stream.SetContents(platform::Cp1252ToUtf8(bytes));
    if (!EqualsIgnoringCase(TrimBlanks(stream.FileVersion()), kMetadataVersion)) return false;
    if (!stream.FieldExists(kLapTimeField)) return false;
    const platform::Variant field = stream.GetFieldString(kLapTimeField);
    if (!field.IsString()) return false;
    std::string text(TrimBlanks(field.StringRef()));
    const platform::Variant separator = stream.GetFieldString("DEC SEP", platform::Variant("."));
    if (separator.IsString() && separator.StringRef().size() == 1 && separator.StringRef() != ".")
      std::replace(text.begin(), text.end(), separator.StringRef()[0], '.');
    double value = 0;
    if (!ParseDouble(text, value) || !std::isfinite(value)) return false;
    lapTime = value;
    return true;
  } catch (...) {
    return false;
  }
}

bool ReadMetadata(const std::string& path, double& lapTime) {
  if (!platform::IsRegularFile(path)) return false;
  std::string bytes;
  if (!platform::ReadFileBytes(path, bytes)) return false;
  return ParseMetadata(bytes, lapTime);
}

void WriteMetadata(const std::string& path, double lapTime) {
  bku::CFileStream stream;
  stream.Initialise(kMetadataVersion, std::vector<std::string>{});
  stream.AddField(kLapTimeField, platform::Variant(lapTime));
  stream.FileWrite(path, false);
}

platform::DoubleArray ParseResults(std::string_view text, const std::string& path, const COutputChannels& channels) {
  const std::vector<std::string_view> lines = SplitLines(text);
  // The writer ends every line: a text that stops inside one is cut short.
  if (!text.empty() && text.back() != '\n')
    Fail(platform::err::kInputPastEndOfFile, path, lines.size(), "The file ends inside this line: it is cut short");
  std::size_t at = 0;
  while (at < lines.size() && !lines[at].empty() && lines[at].front() == '\'') ++at;
  if (at >= lines.size()) Fail(platform::err::kInputPastEndOfFile, path, at + 1, "The column names are missing");
  if (at + 1 >= lines.size()) Fail(platform::err::kInputPastEndOfFile, path, at + 2, "The units names are missing");
  if (at + 2 >= lines.size()) Fail(platform::err::kInputPastEndOfFile, path, at + 3, "There are no result states");
  const std::size_t namesLine = at + 1;  // counted from 1
  // Names and units are written in the data files' code page.
  const std::vector<std::string> names = SplitQuoted(platform::Cp1252ToUtf8(lines[at]));
  const std::vector<std::string> unitsNames = SplitQuoted(platform::Cp1252ToUtf8(lines[at + 1]));
  const std::size_t columns = names.size();
  if (unitsNames.size() < columns)
    Fail(platform::err::kInputPastEndOfFile, path, namesLine + 1, "There are fewer units names than columns");
  // Every field of a data line takes a character and its separator: the values the lines ask for are bounded
  // by the text, and by what the program holds, before anything is allocated for them.
  const std::size_t dataLines = lines.size() - (at + 2);
  const double fields = static_cast<double>(columns) * static_cast<double>(dataLines);
  if (fields > static_cast<double>(text.size()) || fields > static_cast<double>(kMaxResultCells))
    Fail(platform::err::kOutOfMemory, path, namesLine,
         "The " + std::to_string(columns) + " columns of " + std::to_string(dataLines) +
             " states ask for more values than the file holds or the program can keep");

  // Each column's channel index and the factor of the units the file names.
  std::vector<int32_t> index(columns);
  std::vector<double> factor(columns);
  const velmora::UnitsConverter& units = channels.Units();
  for (std::size_t j = 0; j < columns; ++j) {
    const std::string& name = names[j];
    const std::string longName = name == "Time" ? "Time sum" : name == "Distance" ? "Lap distance" : name;
    index[j] = channels.FindChannelIndexFromLongName(longName);
    if (index[j] < 1)
      Fail(platform::err::kInvalidProcedureCall, path, namesLine, "No channel has the name \"" + name + "\"");
    const int32_t unitsClass = channels.ItemByIndex(index[j])->UnitsType();
    factor[j] = FactorOfNamedUnits(units, unitsClass, unitsNames[j], path, namesLine + 1, name);
    if (!(factor[j] != 0.0) || !std::isfinite(factor[j]))
      Fail(platform::err::kDivisionByZero, path, namesLine + 1, "The units of column \"" + name + "\" have no factor");
  }

  int32_t top = 0;
  for (const auto& channel : channels) top = std::max(top, channel->Index());
  const std::size_t first = at + 2;
  const std::size_t states = lines.size() - first;
  if (static_cast<long long>(top) * static_cast<long long>(states) > kMaxResultCells)
    Fail(platform::err::kOutOfMemory, path, first + 1,
         "The results of " + std::to_string(states) + " states are more than the program holds");

  // Every line is read before the matrix is made, so a refused file allocates no matrix.
  std::vector<double> values(columns * states);
  for (std::size_t r = 0; r < states; ++r) {
    std::string_view line = lines[first + r];
    double* row = values.data() + r * columns;
    for (std::size_t j = 0; j < columns; ++j) {
      const std::size_t comma = line.find(',');
      if (comma == std::string_view::npos && j + 1 < columns)
        Fail(platform::err::kInputPastEndOfFile, path, first + r + 1,
             "The line holds " + std::to_string(j + 1) + " of the " + std::to_string(columns) + " fields");
      const std::string_view field = line.substr(0, comma);
      if (!ParseDouble(field, row[j]))
        Fail(platform::err::kTypeMismatch, path, first + r + 1,
             "Field " + std::to_string(j + 1) + " (\"" + names[j] + "\") is not a number");
      line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    }
  }

  platform::DoubleArray matrix(platform::Bounds{1, top}, platform::Bounds{1, static_cast<int32_t>(states)});
  for (std::size_t r = 0; r < states; ++r) {
    const double* row = values.data() + r * columns;
    double* target = &matrix(1, static_cast<int32_t>(r + 1));
    for (std::size_t j = 0; j < columns; ++j) target[index[j] - 1] = row[j] / factor[j];
  }
  return matrix;
}

platform::DoubleArray ReadResults(const std::string& path, const COutputChannels& channels) {
  std::string bytes;
  if (!platform::IsRegularFile(path) || !platform::ReadFileBytes(path, bytes))
    platform::Raise(platform::err::kFileNotFound, kReadSource, "The run's results file cannot be read: " + path);
  return ParseResults(bytes, path, channels);
}

}  // namespace velmoraui::runfiles
