// The results export: a run's results written to a text file, one line per state or resampled at equal
// steps of time or distance, in display units, as comma-separated text with a comment header or as a
// Pi Toolbox ASCII data set. Every export member of the entry object ends in ExportResults.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "control/ResultsView.h"
#include "platform/SafeArray.h"

namespace velmora {

class EngineServices;
class EngineSession;

/// The file an export writes.
enum EExportFormat : int32_t {
  eExportFormatCsv = 1,      ///< comment header, quoted names and units, values separated by commas
  eExportFormatToolbox = 2,  ///< Pi Toolbox ASCII data set, values separated by TAB
};

/// What one exported line stands for.
enum EExportBase : int32_t {
  eExportBaseSegment = 0,   ///< a state of the results (track segment of a lap, state of a sweep)
  eExportBaseTime = 1,      ///< a step of time on channel 250 "Time sum" (so is any other base but 0 and 2)
  eExportBaseDistance = 2,  ///< a step of distance on channel 251 "Lap distance"
};

namespace Export {

/// One column of the file: its channel, the texts of its names and units lines and its conversion
/// factor from internal to display units.
struct Column {
  int32_t channel = 0;
  std::string name;
  std::string units;
  double factor = 1.0;
};

/// What the header says of the run.
struct Header {
  std::string applicationTitle;
  std::string date;  ///< in the user's short date form
  std::string time;  ///< in the user's time form
  std::string eventFilepath;
  /// A lap run (run mode 4): the header names its lap time.
  bool lapRun = false;
  std::string lapTimeText;
  /// The "$" lines of the chassis-simulation tool (comma-separated text only).
  bool toolHeader = false;
  /// Loaded radius texts of the four tyres, front left to rear right [mm].
  std::array<std::string, 4> tyreRadii;
};

/// The channels of the file's columns: 250, 251, 2, then the given channels (read from index 1 to the
/// upper bound) in their order without 2, 250 and 251.
std::vector<int32_t> ColumnChannels(const platform::LongArray& exportChannels);

/// Writes the file: header, names (and units for text), then the value lines of the base. The file is
/// written beside the path under a temporary name and takes the path's place only when complete, so
/// a failed export leaves whatever stood there before. Before anything is written it refuses a format
/// other than 1 and 2 (380), a step that is not a number above 0 for a base other than 0 (380), results
/// without states (9), a column whose channel the results do not hold (9) and more lines than a 32-bit
/// count holds (6). Resampled lines interpolate between the states about each step, never reading
/// past the last state; where the reference does not advance between two states the line takes the
/// state at or after the step.
void WriteExport(const std::string& path, const ResultsView& results, const std::vector<Column>& columns,
                 const Header& header, int32_t base, double step, int32_t format);

/// The export of a run of the session to the path: the columns' names, units and factors from the services'
/// channel catalogue and units converter, the header from the session's current event and run mode.
/// "Starting export to " and "...Finished export" go to the start-up log and the entry object's status.
/// Errors (5 for a channel the catalogue lacks, and those of WriteExport) pass on unchanged.
void ExportResults(EngineServices& services, EngineSession& session, const ResultsView& results,
                   const std::string& path, const platform::LongArray& exportChannels, bool toolHeader, int32_t base,
                   double step, int32_t format);

/// Every channel of the catalogue in its order that is visible in the run mode and is not an imported
/// one (a short name holding "IMP_"), indexed from 1.
platform::LongArray AllExportChannels(const EngineServices& services);

}  // namespace Export
}  // namespace velmora
