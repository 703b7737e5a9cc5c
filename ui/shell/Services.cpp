// The shared user-interface routines.
#include "shell/Services.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "shell/Caught.h"
#include "utilities/CImportColumnData.h"

namespace velmoraui::Services {

namespace fs = std::filesystem;
using platform::Variant;
using platform::VarType;

// Neither raises: a value IsNumeric answers true for reads as a number, and a Boolean is one.
bool ValueToBoolean(const Variant& value) {
  if (value.Type() == VarType::Boolean) return value.ToBool();
  if (value.IsString() && (value.StringRef() == "True" || value.StringRef() == "False"))
    return value.StringRef() == "True";
  if (value.IsNumeric()) return value.ToDouble() != 0.0;
  return false;
}

double ValueToDouble(const Variant& value) { return value.IsNumeric() ? value.ToDouble() : 0.0; }

int32_t ValueToLong(const Variant& value) {
  const double d = ValueToDouble(value);
  if (!std::isfinite(d)) return 0;
  const double r = platform::RoundHalfEven(d);
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(r);
}

void VariantToDoubleArray(platform::DoubleArray& destination, const Variant& source) {
  platform::DoubleArray out;
  if (source.IsArray() && source.Array().Rank() == 1) {
    const platform::VariantArray& a = source.Array();
    out.ReDim(platform::Bounds{a.LBound(), a.UBound()});
    for (int32_t i = a.LBound(); i <= a.UBound(); ++i) out(i) = ValueToDouble(a(i));
  } else {
    out.ReDim(platform::Bounds{0, 0});
    out(0) = 0.0;
  }
  destination = std::move(out);
}

std::string PathRelativeToProject(const std::string& filePath, const std::string& projectFolder,
                                  bool doubleBackslashes) {
  std::string s = filePath;
  if (!projectFolder.empty()) {
    // The folder up to and without its final separator; the separator it ends with stays after the ".".
    const char last = projectFolder.back();
    const bool ended = last == '/' || last == '\\';
    const std::string folder = ended ? projectFolder.substr(0, projectFolder.size() - 1) : projectFolder;
    const std::size_t rest = folder.size();
    if (!folder.empty() && s.size() > rest + 1 && s.compare(0, rest, folder) == 0 && (s[rest] == '/' || s[rest] == '\\') &&
        (!ended || s[rest] == last))
      s.replace(0, rest, ".");
  }
  if (doubleBackslashes)
    for (std::size_t p = s.find('\\'); p != std::string::npos; p = s.find('\\', p + 2)) s.insert(p, 1, '\\');
  return s;
}

std::string LapTimeText(double seconds, bool withSign) {
  // Round to the millisecond first, as the seconds will be shown, so that the minutes never stand
  // beside 60.000 seconds.
  double a = std::fabs(seconds);
  double rounded = 0;
  if (!platform::TryParseNumber(platform::FormatNumber(a, "0.000"), rounded)) rounded = a;
  const double minutes = std::floor(rounded / 60.0);
  const double rest = rounded - 60.0 * minutes;
  std::string text;
  if (withSign) text = seconds >= 0 ? "+" : "- ";
  text += platform::SignedNumberText(minutes);
  text += "'";
  text += platform::FormatNumber(rest, "0.000");
  text += "\"";
  return text;
}

std::vector<std::string> FilterExtensions(const std::string& filter) {
  std::vector<std::string> extensions;
  std::size_t start = 0;
  bool pattern = false;
  while (start <= filter.size()) {
    const std::size_t bar = filter.find('|', start);
    const std::string part = filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (pattern) {
      const std::string first = part.substr(0, part.find(';'));
      const std::size_t dot = first.rfind('.');
      std::string extension = dot == std::string::npos ? std::string() : first.substr(dot + 1);
      if (extension.find_first_of("*?") != std::string::npos) extension.clear();
      for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      extensions.push_back(std::move(extension));
    }
    pattern = !pattern;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return extensions;
}

std::string PathWithFilterExtension(const std::string& path, const std::string& filter, int32_t filterIndex) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return path;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot + 1 < name.size()) return path;  // it has an extension
  const std::vector<std::string> extensions = FilterExtensions(filter);
  if (extensions.empty()) return path;
  const std::size_t type = filterIndex >= 1 && static_cast<std::size_t>(filterIndex) <= extensions.size()
                               ? static_cast<std::size_t>(filterIndex - 1)
                               : 0;
  const std::string& extension = extensions[type];
  if (extension.empty()) return path;
  return path + (dot == std::string::npos ? "." : "") + extension;
}

bool HasFlags(int32_t value, int32_t flags) noexcept { return (value & flags) == flags; }

namespace {

bool NameTaken(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

std::string UniquePathMake(const std::string& folder, const std::string& baseName, const std::string& suffix,
                           bool createFolder, std::time_t now) {
  try {
    std::string dir = folder;
    if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) return std::string();
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, " %04d%02d%02d_%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    const std::string stem = dir + baseName + stamp;
    std::string candidate = stem + suffix;
    for (int counter = 2; NameTaken(candidate); ++counter) {
      if (counter > 32767) return std::string();
      char number[16];
      std::snprintf(number, sizeof number, "_%03d", counter);
      candidate = stem + number + suffix;
    }
    if (createFolder) {
      std::error_code ec;
      if (!fs::create_directory(candidate, ec) || ec) return std::string();
    }
    return candidate;
  } catch (...) {
    return std::string();
  }
}

std::string UniquePathMake(const std::string& folder, const std::string& baseName, const std::string& suffix,
                           bool createFolder) {
  return UniquePathMake(folder, baseName, suffix, createFolder, std::time(nullptr));
}

std::string UniqueFilePathMake(const std::string& folder, const std::string& baseName, const std::string& extension) {
  return UniquePathMake(folder, baseName, "." + extension, false);
}

std::string UniqueFolderMake(const std::string& folder, const std::string& baseName) {
  return UniquePathMake(folder, baseName, std::string(), true);
}

platform::DoubleArray ArrayTranspose(const platform::DoubleArray& input) {
  platform::DoubleArray out(platform::Bounds{0, input.UBound(2)}, platform::Bounds{0, input.UBound(1)});
  for (int32_t i = 0; i <= input.UBound(1); ++i)
    for (int32_t j = 0; j <= input.UBound(2); ++j) out(j, i) = input(i, j);
  return out;
}

std::string PositionName(int32_t position, bool shortName) {
  static const char* const kLong[] = {"Front", "Rear", "Total", "Front Left", "Front Right", "Rear Left", "Rear Right"};
  static const char* const kShort[] = {"F", "R", "T", "FL", "FR", "RL", "RR"};
  if (position < 1 || position > 7) return std::string();
  return shortName ? kShort[position - 1] : kLong[position - 1];
}

std::string TrimLeading(const std::string& text, const std::string& set) {
  if (text.empty() || set.empty()) return text;
  std::size_t n = 0;
  while (n < text.size() && set.find(text[n]) != std::string::npos) ++n;
  return text.substr(n);
}

int32_t AbbreviationLength(const std::string& text, const std::string& keyword, int32_t minimum,
                           const std::string& delimiters) {
  if (text.empty() || keyword.empty()) return 0;
  const std::size_t required = minimum != 0 ? static_cast<std::size_t>(minimum) : keyword.size();
  std::size_t count = 0;
  while (count < keyword.size() && count < text.size() && text[count] == keyword[count]) ++count;
  if (count == text.size()) return count >= required ? static_cast<int32_t>(count) : 0;
  if (delimiters.find(text[count]) != std::string::npos && count >= required) return static_cast<int32_t>(count);
  return 0;
}

void ViewData(DataGrid& grid, const bku::CImportColumnData& importer) {
  try {
    grid.SetVisible(false);
    const int32_t rowCount = importer.DataRowCount();
    const int32_t columnCount = importer.ColumnCount();
    if (rowCount > std::numeric_limits<int32_t>::max() - 2 || columnCount == std::numeric_limits<int32_t>::max())
      platform::Raise(platform::err::kOverflow, "", "The import holds more rows or columns than a grid can show");
    grid.SetShape(rowCount + 2, columnCount + 1, 2, 1);
    grid.SetColumnWidth(0, kViewDataLineColumnTwips);
    grid.SetText(0, 0, "Row");
    for (int32_t i = 1; i <= columnCount; ++i) {
      grid.SetText(0, i, "Column name");
      grid.SetText(1, i, importer.ColumnHeaderData(i - 1).ToString());
      const platform::DoubleArray& values = importer.Column(i - 1);
      const double* v = values.data();
      for (int32_t j = 1; j <= rowCount; ++j) grid.SetNumber(j + 1, i, v[j - 1]);
    }
    grid.SetText(1, 0, std::to_string(importer.HeaderLine()));
    for (int32_t i = 1; i <= rowCount; ++i)
      grid.SetText(i + 1, 0, std::to_string(importer.FirstValueLine() + (i - 1)));
    grid.SetVisible(true);
  } catch (...) {
    try {
      grid.SetVisible(true);
    } catch (const std::exception& e) {
      // The failure being raised is the one to tell; this one only goes to the log.
      LogCaught("Services.ViewData", e);
    }
    platform::Reraise("ViewData");
  }
}

}  // namespace velmoraui::Services
