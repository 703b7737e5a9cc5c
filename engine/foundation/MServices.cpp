// Shared engine routines: texts, tables, folders, positions and numbers.
#include "foundation/MServices.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>

#include "foundation/DataComponent.h"
#include "foundation/Positions.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "utilities/CFile.h"

namespace velmora::MServices {

namespace {

// The number of a standard file error for a failed folder creation.
int32_t FolderErrorNumber(int code) {
  // Codes with the same outcome for the user share one number, and the default catches any code
  // not listed, so a failed folder creation always gets a number to raise.
  switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
      return platform::err::kPermissionDenied;
    // ENOTDIR arises when a file stands in the middle of the path: for "a/f/b" with f a file,
    // making "a/f" gives EEXIST and is passed over, then "a/f/b" fails here.
    case ENOENT:
    case ENOTDIR:
      return platform::err::kPathNotFound;
    case ENOSPC:
    case EDQUOT:
      return platform::err::kDiskFull;
    default:
      return platform::err::kPathFileAccessError;
  }
}

// Checks the rank of a table read from a variant: another rank is a subscript out of range.
const platform::VariantArray& TableArray(const platform::Variant& value, int rank) {
  const platform::VariantArray& cells = value.Array();  // error 13 for a value that is no array
  // The callers read the bounds of every dimension up to this rank, so the check has to come
  // before they size their tables.
  if (cells.Rank() != rank) platform::RaiseSubscriptOutOfRange();
  return cells;
}

}  // namespace

std::string BlankIfNone(const std::string& text) {
  if (text == "none" || text == " none" || text == "\r") return std::string();
  return text;
}

std::string FormatLapTime(double seconds) {
  // Round the whole time to the milliseconds the text shows, the way the seconds are formatted, so
  // that the seconds never read 60.000.
  const std::string roundedText = platform::FormatNumber(std::fabs(seconds), "0.000");
  double rounded = 0.0;
  // If the rounded text cannot be read back as a number, the unrounded time is used, and the text
  // is still produced.
  if (!platform::TryParseNumber(roundedText, rounded)) rounded = std::fabs(seconds);
  // With 119.9996 the text reads 120.000, so this gives 2 minutes and a rest of 0; splitting the
  // raw value would give 1 minute and seconds that format as 60.000.
  const double minutes = std::floor(rounded / 60.0);
  const double rest = rounded - minutes * 60.0;
  // The sign is tested on the rounded value as well, so -0.0004 s, which rounds to 0.000, gets no
  // minus sign.
  std::string text = (seconds < 0.0 && rounded > 0.0) ? "- " : "";
  text += platform::SignedNumberText(minutes);
  text += "'";
  text += platform::FormatNumber(rest, "0.000");
  text += "\"";
  return text;
}

platform::DoubleArray VariantToTable2d(const platform::Variant& value) {
  try {
    if (value.IsEmpty()) {
      // An empty variant holds no array, so this return must precede TableArray, which would raise
      // error 13 for it.
      platform::DoubleArray single(platform::Bounds{0, 0}, platform::Bounds{0, 0});
      return single;
    }
    const platform::VariantArray& cells = TableArray(value, 2);
    platform::DoubleArray table(platform::Bounds{cells.LBound(1), cells.UBound(1)},
                                platform::Bounds{cells.LBound(2), cells.UBound(2)});
    // The plain iterator walk ignores subscripts and has no end check of its own; it relies on the
    // table having been sized with exactly the bounds of the source.
    auto out = table.begin();
    for (const platform::Variant& cell : cells) *out++ = cell.ToDouble();  // same layout, same order
    return table;
  } catch (...) {
    platform::Reraise("MServices.VariantToTable2d");
  }
}

platform::DoubleArray VariantToTable3d(const platform::Variant& value) {
  try {
    if (value.IsEmpty()) {
      platform::DoubleArray single(platform::Bounds{0, 0}, platform::Bounds{0, 0}, platform::Bounds{0, 0});
      return single;
    }
    const platform::VariantArray& cells = TableArray(value, 3);
    platform::DoubleArray table(platform::Bounds{cells.LBound(1), cells.UBound(1)},
                                platform::Bounds{cells.LBound(2), cells.UBound(2)},
                                platform::Bounds{cells.LBound(3), cells.UBound(3)});
    auto out = table.begin();
    // As in the 2-D version, equal bounds in all three dimensions keep the two iterators in step,
    // and one cell that fails to convert abandons the whole table.
    for (const platform::Variant& cell : cells) *out++ = cell.ToDouble();
    return table;
  } catch (...) {
    platform::Reraise("MServices.VariantToTable3d");
  }
}

void CopyPageOrdinates(platform::DoubleArray& table, int32_t sourcePage, int32_t targetPage) {
  try {
    // Only row 0 and column 0 of the page are written; the cells inside keep their values. Both
    // loops copy (0, 0) when the bounds start at 0, which does no harm.
    for (int32_t i = table.LBound(1); i <= table.UBound(1); ++i) table(i, 0, targetPage) = table(i, 0, sourcePage);
    for (int32_t j = table.LBound(2); j <= table.UBound(2); ++j) table(0, j, targetPage) = table(0, j, sourcePage);
  } catch (...) {
    platform::Reraise("MServices.CopyPageOrdinates");
  }
}

platform::DoubleArray PageColumnToArray(const platform::DoubleArray& table, int32_t column, int32_t page) {
  try {
    const int32_t n = table.UBound(1);
    // Row 0 holds ordinates and is left out, so the result is shifted down by one: with an upper
    // bound of 4, rows 1 to 4 become elements 0 to 3.
    platform::DoubleArray values(platform::Bounds{0, n - 1});
    for (int32_t k = 0; k < n; ++k) values(k) = table(k + 1, column, page);
    return values;
  } catch (...) {
    platform::Reraise("MServices.PageColumnToArray");
  }
}

platform::DoubleArray TableRowToArray(const platform::DoubleArray& table, int32_t row) {
  try {
    const int32_t m = table.UBound(2);
    platform::DoubleArray values(platform::Bounds{0, m - 1});
    // Column 0 is skipped in the same way, so element k comes from column k + 1.
    for (int32_t k = 0; k < m; ++k) values(k) = table(row, k + 1);
    return values;
  } catch (...) {
    platform::Reraise("MServices.TableRowToArray");
  }
}

void MakeFolderPath(const std::string& folderPath) {
  bku::CFile files;
  // An empty path counts as nothing to do, not as an error, and an existing folder avoids the walk
  // altogether.
  if (folderPath.empty() || files.DirExists(folderPath)) return;
  // Create every level from the top: each "/" (and the end of the path) closes one level.
  const std::string walk = folderPath + "/";
  // For "a/b" the walk text is "a/b/", which yields the levels "a" and then "a/b". Parents come
  // first because mkdir makes a single level only. A failure part way leaves the levels already
  // made in place.
  for (std::size_t p = walk.find('/'); p != std::string::npos; p = walk.find('/', p + 1)) {
    if (p == 0 || walk[p - 1] == '/') continue;  // the root, or a doubled separator
    const std::string level = walk.substr(0, p);
    if (::mkdir(level.c_str(), 0777) == 0) continue;
    // errno is saved at once, since later library calls may overwrite it.
    const int code = errno;
    if (code == EEXIST) continue;  // there already; checked once the walk is done
    const int32_t number = FolderErrorNumber(code);
    platform::Raise(number, "MServices.MakeFolderPath",
                    platform::StandardDescription(number) + ": the folder \"" + level + "\" could not be made");
  }
  // A file standing where the folder should be lets every level "exist" without giving a folder.
  if (!files.DirExists(folderPath))
    platform::Raise(platform::err::kPathFileAccessError, "MServices.MakeFolderPath",
                    platform::StandardDescription(platform::err::kPathFileAccessError) + ": \"" + folderPath +
                        "\" is not a folder");
}

std::string RelativeFilepath(const DataComponent& component, const std::string& projectFolder) {
  std::string path = component.Filepath();
  // Searching for an empty text matches without moving forward, so the loop below would never end.
  if (projectFolder.empty()) return path;
  // The project folder ends in its separator; keep one so that the result reads "./name".
  const std::string replacement =
      (projectFolder.back() == '/' || projectFolder.back() == '\\') ? std::string(".") + projectFolder.back() : ".";
  std::string out;
  std::size_t from = 0;
  // The search runs over the original path and resumes behind each match, so inserted replacements
  // are never searched again. With folder "/p/" and path "/p/aero.aro" the match at 0 writes "./",
  // from becomes 3, and the tail "aero.aro" is appended after the loop.
  for (std::size_t at = path.find(projectFolder); at != std::string::npos; at = path.find(projectFolder, from)) {
    out.append(path, from, at - from);
    out += replacement;
    from = at + projectFolder.size();
  }
  out.append(path, from, std::string::npos);
  return out;
}

std::string SetProjectFolderFromPath(const std::string& filePath) {
  bku::CFile files;
  // Nothing is stored here; the caller has to keep the returned folder.
  return files.ParseFileDir(filePath);
}

bool SpecialFolderPath(int32_t folderNumber, std::string& path) {
  bku::COSUtils os;
  return os.GetSpecialFolderPath(folderNumber, path);
}

int32_t AxleOfCorner(int32_t position) noexcept {
  switch (position) {
    case ePosFL:
    case ePosFR:
      return ePosF;
    case ePosRL:
    case ePosRR:
      return ePosR;
    // The total and the two sides also end up here; 0 matches no position, so callers can test for
    // it.
    default:
      return 0;
  }
}

double RoundSignificant(double value, int32_t figures) {
  // The logarithm of zero is minus infinity, so zero must leave before the decimals are worked
  // out.
  if (value == 0.0) return 0.0;
  try {
    // Gives the number of decimals to keep, negative when digits left of the point must go: 12345
    // to 2 figures gives floor(4.09 + 1 - 2) = 3, so -3; 0.012345 to 2 gives 3.
    const int16_t decimals =
        platform::ToIntegerRounded(-std::floor(std::log10(std::fabs(value)) + 1.0 - static_cast<double>(figures)));
    if (decimals > 0) return platform::RoundHalfEven(value, decimals);
    // For zero or negative decimals the value is scaled down, rounded to a whole number and scaled
    // back: 12345 / 1000 rounds to 12, giving 12000.
    const double unit = std::pow(10.0, -static_cast<double>(decimals));
    return platform::RoundHalfEven(value / unit) * unit;
  } catch (...) {
    platform::Reraise("MServices.RoundSignificant");
  }
}

// The comparison is inclusive, so a tolerance of 0 accepts equal finite values. Two equal
// infinities give false, because their difference is NaN.
bool NearlyEqual(double a, double b, double tolerance) noexcept { return std::fabs(a - b) <= tolerance; }

}  // namespace velmora::MServices
