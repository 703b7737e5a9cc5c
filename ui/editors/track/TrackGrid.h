// The track editor's element grid without widgets: its 18 data columns (titles, units, how each is read
// back), filling it with a track's elements or, for inspection, its segments, the colours of the energy
// cells, and reading the element table back, strictly or tolerantly by column. Cells the user did not
// change give back exactly the numbers they were filled with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SafeArray.h"

namespace velmora {
class Track;
class UnitsConverter;
}  // namespace velmora

namespace velmoraui::editors {

class GridModel;

namespace trackgrid {

/// Grid columns: 0 the element number, 1 and 2 derived (length, distance), 3 to 18 the element table's
/// columns 0 to 15.
inline constexpr int32_t kColumns = 19;
inline constexpr int32_t kFirstTableColumn = 3;
inline constexpr int32_t kGripColumn = 8;
inline constexpr int32_t kEnergyFunctionColumn = 17;
inline constexpr int32_t kEnergyDataColumn = 18;
/// The element table's columns.
inline constexpr int32_t kTableColumns = 16;

/// How a data column is read back.
enum class Reading { None, Strict, Grip, Tolerant, TolerantWhole, EnergyFunction };

/// The title of a data column 1 to 18 (row 0 of the grid).
std::string Title(int32_t column);
/// How a data column 1 to 18 is read back.
Reading ReadingOf(int32_t column);
/// The (title, units) pairs of columns 1 to 18 in the user's current units.
std::vector<std::string> Titles(const velmora::UnitsConverter& units);

/// Lays the grid out for n element rows: two title rows, the index column "Element" and the two derived
/// columns fixed, the element numbers in column 0.
void Layout(GridModel& grid, int32_t rows, const velmora::UnitsConverter& units);
/// Fills a laid-out grid with the track's elements in the user's current units (one fetch of the table);
/// the table it showed.
platform::DoubleArray FillElements(GridModel& grid, const velmora::Track& track, const velmora::UnitsConverter& units);
/// Fills the grid with the track's segments in internal units (metres, m/s, degrees), "Segment" in the
/// corner; the title rows stay.
void FillSegments(GridModel& grid, const velmora::Track& track);
/// Gives the row's two energy cells the colours of its code.
void EnergyCellsColour(GridModel& grid, int32_t row, int32_t code);

/// The element table of the grid in the user's current units: the rows from row 2 down to the first whose
/// X cell is empty; one row of zeros when there is none. A strict cell that is not a number raises
/// fieldtext::Refused naming the element and the column. A cell whose text is unchanged since the fill
/// gives the number of `shown` (the table the fill showed) exactly.
platform::DoubleArray ReadElements(const GridModel& grid, const platform::DoubleArray* shown = nullptr);
/// How many element rows ReadElements takes.
int32_t ElementRows(const GridModel& grid);

}  // namespace trackgrid
}  // namespace velmoraui::editors
