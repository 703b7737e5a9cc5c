// The report view's contents: the statistics of the shown channels, the lap report (run details,
// general figures, gears, engine, statistics) and the manoeuvre report (run details, the values at the
// last state), each line built on its own so that one that fails leaves only itself out. No GUI toolkit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "control/ResultsView.h"
#include "results/COutputChannels.h"
#include "results/ReportDocument.h"

namespace velmora {
class ResultsInfo;
class SimEvent;
class UnitsConverter;
}

namespace velmoraui {

/// The files of the run's event, as their paths (absolute; shown relative to the project folder).
struct ReportModules {
  std::string event, aero, chassis, engine, energy, gearbox, suspension, track, environment, extGeneric;
  bool engineInUse = true;
  bool energyInUse = false;
  bool extGenericUse = false;
};

/// The powertrain figures of the run the report shows, kept with that run: gear by gear the change-up and
/// change-down speeds [m/s] and the equivalent mass of both axles [kg], the speed in top gear on the rev
/// limit [m/s] and the time on the rev limit [s].
struct GearFigures {
  struct Gear {
    double changeUp = 0, changeDown = 0, equivalentMass = 0;
  };
  std::vector<Gear> gears;  ///< gears 1 to the change gear count - 1
  double topGearOnLimit = 0;
  double timeOnRevLimit = 0;
};

/// Everything a report needs beside the results and the catalogue.
struct ReportContext {
  int32_t runMode = 4;            ///< 4 lap simulation, 2 manoeuvre; any other: no report
  bool statisticsOnly = false;    ///< the lap report holds only its statistics
  std::string date, time;         ///< of generation, in the user's short formats
  std::string projectFolder;
  ReportModules modules;
  /// The gear and rev-limit figures of the run shown; none (those lines left out) when the run is not the
  /// engine's last one, so that a restored run never shows another run's figures.
  std::optional<GearFigures> gears;
};

/// The module files and switches of an event.
ReportModules ReportModulesOf(const velmora::SimEvent& event);
/// The engine's powertrain figures of its last run for a gearbox of `changeGearCount` change gears; a
/// figure that cannot be read leaves the whole set out (none).
std::optional<GearFigures> GearFiguresOf(const velmora::ResultsInfo& info, int32_t changeGearCount);

/// Minimum, maximum, mean and sample standard deviation of a channel [internal units].
struct ChannelStatistics {
  double minimum = 0, maximum = 0, mean = 0, standardDeviation = 0;
};

/// The statistics of every channel in ascending engine index; zero for channels not shown. A shown channel the results do not hold raises error 9, as do results without state 1.
std::vector<ChannelStatistics> PostProcessStats(const COutputChannels& channels, const velmora::ResultsView& results);

/// The report of the context's run mode (empty for another mode).
ReportDocument BuildReport(const ReportContext& context, const COutputChannels& channels,
                           const velmora::UnitsConverter& units, const velmora::ResultsView& results,
                           const std::vector<ChannelStatistics>& statistics);

}  // namespace velmoraui
