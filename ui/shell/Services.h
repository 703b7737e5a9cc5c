// The small routines every window of the program shares: tolerant conversion of loosely typed
// values, the lap-time text, unique time-stamped file and folder names, flags, position names, array
// routines, the two text scanners of the energy-function parser and the grid of imported column data.
// None of them raises but ViewData.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/SafeArray.h"
#include "platform/Variant.h"

namespace bku {
class CImportColumnData;
}

namespace velmoraui::Services {

/// "True" or "False" (exact case) and Booleans as they are; other numbers true when not 0; anything else false.
bool ValueToBoolean(const platform::Variant& value);
/// The value as a double when it is numeric (numbers, Booleans, empty, texts in the user's format), else 0.
double ValueToDouble(const platform::Variant& value);
/// ValueToDouble rounded half to even; 0 when not numeric or beyond the 32-bit range.
int32_t ValueToLong(const platform::Variant& value);
/// The source's one-dimensional array as doubles with its bounds; one element (index 0) holding 0 when the
/// source is empty or holds no array.
void VariantToDoubleArray(platform::DoubleArray& destination, const platform::Variant& source);
/// A path in the project folder (case-sensitive) relative to it: "." and the path from the folder's own
/// final separator on, so "./aero.aro" or "./sub/car.cha" ("." and a backslash where the folder ends with
/// one); any other path as it stands. Every backslash doubled when asked.
std::string PathRelativeToProject(const std::string& filePath, const std::string& projectFolder,
                                  bool doubleBackslashes);

/// The lap time as text: optional sign ("+" or "- "), the minutes with a leading blank, "'", the seconds
/// "0.000" and a double quote. The time is rounded to the millisecond first, so 119.9996 s reads " 2'0.000"".
std::string LapTimeText(double seconds, bool withSign);

/// The extensions of a "description|pattern|description|pattern" file filter, one per pattern in order, in
/// lower case and without the full stop ("png", "pdf"); the first of a pattern list ("*.csv;*.txt" gives
/// "csv"); empty for a pattern that names none ("*.*", "*").
std::vector<std::string> FilterExtensions(const std::string& filter);
/// A path chosen in a save dialog as it is saved: a file name without an extension takes the one of the filter
/// it was chosen under (`filterIndex` from 1; the first for an index outside the filter); a name with an
/// extension, or a filter naming none, leaves the path as it is.
std::string PathWithFilterExtension(const std::string& path, const std::string& filter, int32_t filterIndex);

/// Whether every bit of `flags` is set in `value`.
bool HasFlags(int32_t value, int32_t flags) noexcept;

/// A path that names nothing yet: folder, base name, " yyyyMMdd_hhmmss" of `now`, then "_002", "_003"...
/// while a file or folder of the name exists, then the suffix; the folder is created (one level) when
/// asked. Empty on any failure.
std::string UniquePathMake(const std::string& folder, const std::string& baseName, const std::string& suffix,
                           bool createFolder, std::time_t now);
/// As UniquePathMake at the present local time.
std::string UniquePathMake(const std::string& folder, const std::string& baseName, const std::string& suffix,
                           bool createFolder);
/// A unique file path with the extension (given without the full stop); nothing is created.
std::string UniqueFilePathMake(const std::string& folder, const std::string& baseName, const std::string& extension);
/// A unique folder, created; its path.
std::string UniqueFolderMake(const std::string& folder, const std::string& baseName);

/// The transpose of a 2-D array whose dimensions start at 0.
platform::DoubleArray ArrayTranspose(const platform::DoubleArray& input);

/// "Front", "Rear", "Total", "Front Left" ... for position codes 1 to 7 ("F", "R", "T", "FL" ... when short);
/// empty for any other code.
std::string PositionName(int32_t position, bool shortName);

/// The text without its leading characters that belong to the set (the set's one character, or any of its
/// characters); an empty set leaves the text unchanged.
std::string TrimLeading(const std::string& text, const std::string& set);

/// How many characters at the start of the text abbreviate the keyword (at least `minimum`, or the whole
/// keyword when that is 0), followed by the end of the text or one of the delimiters; 0 otherwise.
int32_t AbbreviationLength(const std::string& text, const std::string& keyword, int32_t minimum,
                           const std::string& delimiters);

/// A grid control as ViewData fills it, without a toolkit: cells addressed (row, column) from 0, the first
/// `fixedRows` rows and `fixedColumns` columns titles that stay in view while the rest scrolls, column
/// widths in twips. The windowed program's grid is a table view (shell/widgets/DataGridView.h).
class DataGrid {
public:
  virtual ~DataGrid() = default;
  /// Hidden while it is filled: nothing is drawn, nothing is announced cell by cell.
  virtual void SetVisible(bool visible) = 0;
  /// Every cell empty, then the grid's shape.
  virtual void SetShape(int32_t rows, int32_t columns, int32_t fixedRows, int32_t fixedColumns) = 0;
  /// The least width of a column [twips]; a grid may widen it to what its texts need.
  virtual void SetColumnWidth(int32_t column, int32_t twips) = 0;
  virtual void SetText(int32_t row, int32_t column, const std::string& text) = 0;
  /// A cell holding a number: the grid shows it in its own format and keeps it whole.
  virtual void SetNumber(int32_t row, int32_t column, double value) = 0;
};

/// The width of ViewData's first column, the line numbers [twips].
inline constexpr int32_t kViewDataLineColumnTwips = 650;

/// Shows what a column import read in a grid of the importer's rows + 2 and columns + 1, two fixed rows
/// and one fixed column: "Row" in the corner, "Column name" over every column, the column names in the
/// second row, the values below; the first column holds the file's line numbers, the header's beside the
/// names and each value line's beside its values (the lines the import read, from CImportColumnData's
/// HeaderLine and FirstValueLine). The grid is hidden while filled and shown again also when filling
/// fails; the failure is raised again with its number and description and the source "ViewData".
void ViewData(DataGrid& grid, const bku::CImportColumnData& importer);

}  // namespace velmoraui::Services
