// MServices: small shared routines of the engine that belong to no model: text and table
// conversions used when components read their files, folder creation, project-relative paths,
// special folders, the lap-time text, axle and corner arithmetic, significant-figure rounding.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Positions.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"

namespace velmora {

class DataComponent;

namespace MServices {

// --- texts ------------------------------------------------------------------------------------

/// The empty text for exactly "none", " none" or a lone carriage return (case-sensitive); the text otherwise.
std::string BlankIfNone(const std::string& text);

/// The lap time as minutes and seconds: "- " when negative, the minutes with a blank in the sign
/// position, "'", the seconds with three decimals in the user's format and a closing double quote
/// (83.5 gives " 1'23.500\""). The whole time is rounded to milliseconds first, so 119.9996 s reads
/// " 2'0.000\"".
/// @param seconds lap time [s]
std::string FormatLapTime(double seconds);

// --- tables -----------------------------------------------------------------------------------

/// The 2-D table of doubles held by a variant (same bounds, each cell converted as CDbl, empty cells 0);
/// an empty variant gives the single cell (0, 0) holding 0. Error 13 for a value that is no array or a
/// cell that is no number, 9 for an array of another rank.
platform::DoubleArray VariantToTable2d(const platform::Variant& value);
/// As VariantToTable2d for a 3-D table; an empty variant gives the single cell (0, 0, 0) holding 0.
platform::DoubleArray VariantToTable3d(const platform::Variant& value);
/// Copies the row ordinates (i, 0), the column ordinates (0, j) and the page ordinate (0, 0) of one page
/// of a 3-D ordinate table to another page. Error 9 for a page or table outside the bounds.
void CopyPageOrdinates(platform::DoubleArray& table, int32_t sourcePage, int32_t targetPage);
/// The cells (1 ... n, column, page) of a 3-D table, n the upper bound of its first dimension, as
/// elements 0 ... n - 1 (empty when n < 1). Error 9 outside the bounds.
platform::DoubleArray PageColumnToArray(const platform::DoubleArray& table, int32_t column, int32_t page);
/// The cells (row, 1 ... m) of a 2-D table, m the upper bound of its second dimension, as elements
/// 0 ... m - 1 (empty when m < 1). Error 9 outside the bounds.
platform::DoubleArray TableRowToArray(const platform::DoubleArray& table, int32_t row);

// --- folders and paths ------------------------------------------------------------------------

/// Creates the folder and every missing folder above it. A level that exists is passed over; any
/// other failure raises its file error (70 permission denied, 76 path not found, ...); error 75 when
/// something that is not a folder stands where the folder should be.
void MakeFolderPath(const std::string& folderPath);
/// The component's Filepath with every occurrence of the project folder (case-sensitive) replaced by "."
/// and the folder's final separator, so a file in the project folder reads "./aero.aro"; unchanged
/// when the project folder is empty.
std::string RelativeFilepath(const DataComponent& component, const std::string& projectFolder);
/// The folder of a file path, ending in its separator (the project folder of an event file).
std::string SetProjectFolderFromPath(const std::string& filePath);
/// The path of a special folder by its number (application data 26, documents 5, ...). False with
/// `path` "Folder Does Not Exist" when it is missing, "Folder Not Valid on this OS" when it has no
/// counterpart here.
bool SpecialFolderPath(int32_t folderNumber, std::string& path);

// --- positions --------------------------------------------------------------------------------

/// The axle of a corner: 1 for corners 4 and 5, 2 for corners 6 and 7, 0 for anything else.
int32_t AxleOfCorner(int32_t position) noexcept;
/// The corners of an axle, left first: axle 1 gives 4 and 5, axle 2 gives 6 and 7; any other axle
/// leaves both outputs unchanged. Here, so that the solver's searches, which ask on every trial, take it inline.
inline void CornersOfAxle(int32_t axle, int32_t& firstCorner, int32_t& secondCorner) noexcept {
  if (axle == ePosF) {
    firstCorner = ePosFL;
    secondCorner = ePosFR;
  } else if (axle == ePosR) {
    firstCorner = ePosRL;
    secondCorner = ePosRR;
  }
}
/// The other corner of the same axle (4 and 5, 6 and 7 give each other); 0 for anything else.
inline int32_t OtherCornerOfAxle(int32_t position) noexcept {
  switch (position) {
    case ePosFL: return ePosFR;
    case ePosFR: return ePosFL;
    case ePosRL: return ePosRR;
    case ePosRR: return ePosRL;
    default: return 0;
  }
}

// --- numbers ----------------------------------------------------------------------------------

/// The value rounded to `figures` significant figures, halves to even (12345 to 2 gives 12000,
/// 0.012345 to 2 gives 0.012, 2.5 to 1 gives 2); 0 for 0. Error 6 for a value that is not finite.
double RoundSignificant(double value, int32_t figures);
/// True when |a - b| is at most the tolerance; false when either side is NaN.
bool NearlyEqual(double a, double b, double tolerance) noexcept;

}  // namespace MServices
}  // namespace velmora
