/*
 * Turns one run's results into the report document and gathers the figures it needs beforehand.
 * PostProcessStats reduces the results to one entry per channel in the order ChannelsByIndex
 * gives; BuildReport must get that list with the same catalogue, because the lap report looks
 * statistics up by position. Builder appends its lines through Step, which takes back what a
 * failing step added, so an exception is the normal way to skip a line. ReportModulesOf and
 * GearFiguresOf copy what is needed out of the event and the engine, so that building reads
 * neither.
 */
#include "results/ReportBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "event/SimEvent.h"
#include "external/ExtGeneric.h"
#include "foundation/ResultsInfo.h"
#include "foundation/UnitsClasses.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"
#include "results/NumberDisplay.h"
#include "shell/Services.h"
#include "utilities/CStatistics.h"

namespace velmoraui {
namespace {

/// Every channel in ascending engine index (the order of the statistics and the channel lists).
std::vector<const COutputChannel*> ChannelsByIndex(const COutputChannels& channels) {
  std::vector<const COutputChannel*> all;
  for (const auto& ch : channels) all.push_back(ch.get());
  // PostProcessStats fills its list in this order and ListedChannels reads it back by position, so
  // both must sort alike. The stable sort keeps channels of equal index in catalogue order.
  std::stable_sort(all.begin(), all.end(), [](const auto* a, const auto* b) { return a->Index() < b->Index(); });
  return all;
}

// Builds one report and is then spent, as Lap and Manoeuvre move the document out. It holds
// references to its inputs, so the context, catalogue, units, results and statistics must outlive
// it.
class Builder {
public:
  Builder(const ReportContext& context, const COutputChannels& channels, const velmora::UnitsConverter& units,
          const velmora::ResultsView& results, const std::vector<ChannelStatistics>& statistics)
      : c_(context), channels_(channels), units_(units), results_(results), stats_(statistics) {}

  /// Appends what `step` appends, or nothing when it fails.
  void Step(const std::function<void()>& step) {
    // Marks what to undo: if 20 pieces stand and the step adds 3 before it throws, the document
    // goes back to 20.
    const std::size_t size = doc_.Size();
    try {
      step();
    } catch (...) {
      doc_.Truncate(size);
    }
  }

  std::string Ext(double value, int32_t unitsClass) const { return DisplayValueText(units_, value, unitsClass); }
  std::string UnitsName(int32_t unitsClass) const { return units_.UnitsName(unitsClass); }
  /// A channel's value at a state (by short name); error 5 for a name the catalogue lacks, 9 outside the results.
  double M(const char* shortName, int32_t state) const { return M(channels_.Item(shortName)->Index(), state); }
  double M(int32_t channel, int32_t state) const {
    // States count from 1, so N() is the last one. With no states N() is 0, and a reading of the
    // last state raises here instead of reaching At.
    if (!results_.HasChannel(channel) || state < 1 || state > results_.StateCount()) platform::RaiseSubscriptOutOfRange();
    return results_.At(channel, state);
  }
  std::string Path(const std::string& path) const { return Services::PathRelativeToProject(path, c_.projectFolder, false); }
  int32_t N() const noexcept { return results_.StateCount(); }

  void RunDetails(bool lap) {
    const ReportModules& m = c_.modules;
    Step([&] {
      doc_.Text("Generated on " + c_.date + " at " + c_.time);
      doc_.Par();
      doc_.Par();
    });
    Step([&] { doc_.Text("Project folder: " + c_.projectFolder); });
    // The paragraph end comes before the text and within the same step, so a path that fails
    // leaves no blank line behind.
    const auto line = [&](const char* label, const std::string& path) {
      Step([&] {
        doc_.Par();
        doc_.Text(std::string(label) + Path(path));
      });
    };
    line("Event: ", m.event);
    line("Aero module: ", m.aero);
    line("Chassis module: ", m.chassis);
    // A lap names the engine file only when the engine is in use; a manoeuvre names it regardless
    // and omits the energy and track files.
    if (!lap || m.engineInUse) line("Engine module: ", m.engine);
    if (lap && m.energyInUse) line("Energy module: ", m.energy);
    line("Gearbox module: ", m.gearbox);
    line("Suspension module: ", m.suspension);
    if (lap) line("Track module: ", m.track);
    line("Environment module: ", m.environment);
    if (m.extGenericUse) line("ExtGeneric module: ", m.extGeneric);
  }

  /// The lap time and length of the results shown: the time sum and the lap distance at the last state.
  double LapTime() const {
    const double t = M("QTIS", N());
    // Floating-point division by zero would not throw but give an infinity or NaN; raising lets
    // the caller's Step drop the line instead.
    if (t == 0) platform::Raise(platform::err::kDivisionByZero, "VelmoraReport.BuildReport1");
    return t;
  }

  void ListedChannels(const std::function<void(const COutputChannel&, std::size_t)>& row) {
    const std::vector<const COutputChannel*> all = ChannelsByIndex(channels_);
    // The position i counts hidden channels too, since the statistics hold an entry for each of
    // them. If the second of three channels is hidden, the rows get i = 0 and i = 2.
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i]->Status() != 0) Step([&] { row(*all[i], i); });
  }

  ReportDocument Lap() {
    const bool full = !c_.statisticsOnly;
    if (full) {
      Step([&] { doc_.Heading("RUN DETAILS"); });
      RunDetails(true);
      Step([&] {
        doc_.Gap();
        doc_.Heading("GENERAL");
      });
      Step([&] {
        doc_.Text("Lap time " + Services::LapTimeText(M("QTIS", N()), false));
        doc_.Par();
      });
      Step([&] {
        doc_.Text("Average speed " + Ext(M("LDIS", N()) / LapTime(), velmora::eUCSpeed) + UnitsName(velmora::eUCSpeed));
        doc_.Par();
      });
      Step([&] {
        doc_.Text("Speed at start/finish point " + Ext(M("SP", 1), velmora::eUCSpeed) + " " + UnitsName(velmora::eUCSpeed));
        doc_.Par();
      });
      // Without gear figures this section and the rev limit line below are left out, while the
      // ENGINE heading stays.
      if (c_.gears) Gears(*c_.gears);
      Step([&] {
        doc_.Gap();
        doc_.Heading("ENGINE");
      });
      if (c_.gears)
        Step([&] {
          // The share is taken of the lap time: 2 s of an 80 s lap is 2.5%. A zero lap time raises
          // in LapTime and removes the whole line, not just the percentage.
          const double t = c_.gears->timeOnRevLimit;
          doc_.Text("Time spent on rev limit is " + platform::FormatNumber(t, "0.00") + " s (" +
                    platform::FormatNumber(100 * t / LapTime(), "0.00") + "% of total)");
          doc_.Par();
        });
      Step([&] {
        doc_.Text("Energy used in accelerating through lap is " + Ext(M("EE", N()), velmora::eUCEnergy) + " " +
                  UnitsName(velmora::eUCEnergy));
        doc_.Gap();
      });
    }
    Step([&] { doc_.Heading("STATS"); });
    Step([&] {
      doc_.Bold();
      for (const char* h : {"Channel", "Max", "Min", "Mean", "StdDev"}) {
        if (std::string(h) != "Channel") doc_.Tab();
        doc_.Text(h);
      }
      doc_.Tab();
      doc_.Text("Units");
      doc_.Plain();
      doc_.Par();
    });
    ListedChannels([&](const COutputChannel& ch, std::size_t i) {
      // The checked access throws when the list is shorter than the catalogue, so such a row is
      // dropped rather than read past the end.
      const ChannelStatistics& s = stats_.at(i);
      const int32_t cls = ch.UnitsType();
      doc_.Text(ch.LongName());
      for (double v : {s.maximum, s.minimum, s.mean, s.standardDeviation}) {
        doc_.Tab();
        doc_.Text(Ext(v, cls));
      }
      doc_.Tab();
      doc_.Text(ch.UnitsName());
      doc_.Par();
    });
    End();
    return std::move(doc_);
  }

  void Gears(const GearFigures& g) {
    const std::string speed = UnitsName(velmora::eUCSpeed);
    Step([&] {
      doc_.Gap();
      doc_.Heading("GEARS");
    });
    Step([&] {
      doc_.Bold();
      doc_.Text("Gear ");
      for (const char* h : {"Shift up", "Shift down", "Effective mass"}) {
        doc_.Tab();
        doc_.Text(h);
      }
      doc_.Plain();
      doc_.Par();
    });
    Step([&] {
      for (const std::string& u : {speed, speed, UnitsName(velmora::eUCMass)}) {
        doc_.Tab();
        doc_.Text(u);
      }
      doc_.Par();
      doc_.Par();
    });
    // All gears form one step, unlike the channel rows: if one gear fails, every row of the table
    // goes.
    Step([&] {
      for (std::size_t i = 0; i < g.gears.size(); ++i) {
        doc_.Text(" " + std::to_string(i + 1));
        doc_.Tab();
        doc_.Text(Ext(g.gears[i].changeUp, velmora::eUCSpeed));
        doc_.Tab();
        doc_.Text(Ext(g.gears[i].changeDown, velmora::eUCSpeed));
        doc_.Tab();
        doc_.Text(Ext(g.gears[i].equivalentMass, velmora::eUCMass));
        doc_.Par();
      }
    });
    Step([&] {
      doc_.Par();
      doc_.Text("Speed in top on rev limit is " + Ext(g.topGearOnLimit, velmora::eUCSpeed) + " " + speed);
    });
  }

  ReportDocument Manoeuvre() {
    Step([&] { doc_.Heading("RUN DETAILS"); });
    RunDetails(false);
    Step([&] {
      doc_.Gap();
      doc_.Heading("CHANNEL VALUES");
    });
    Step([&] {
      doc_.Bold();
      doc_.Text("Values at:");
      doc_.Plain();
      doc_.Par();
    });
    const auto value = [&](const char* label, const char* name, int32_t cls) {
      Step([&] {
        doc_.Text(label);
        doc_.Tab();
        doc_.Text(Ext(M(name, N()), cls) + " " + channels_.Item(name)->UnitsName());
        doc_.Par();
      });
    };
    value("  Speed ", "SP", velmora::eUCSpeed);
    value("  Lateral acc. ", "AY", velmora::eUCAcceleration);
    value("  Longitudinal acc. ", "AX", velmora::eUCAcceleration);
    Step([&] {
      doc_.Par();
      doc_.Bold();
      doc_.Text("Channel");
      doc_.Tab();
      doc_.Text("Value");
      doc_.Tab();
      doc_.Text("Units");
      doc_.Plain();
      doc_.Par();
    });
    ListedChannels([&](const COutputChannel& ch, std::size_t) {
      const std::string v = Ext(M(ch.Index(), N()), ch.UnitsType());
      doc_.Text(ch.LongName());
      doc_.Tab();
      doc_.Text(v);
      doc_.Tab();
      doc_.Text(ch.UnitsName());
      doc_.Par();
    });
    End();
    return std::move(doc_);
  }

  // Called outside Step, so the report closes with this line even when the steps before it failed.
  void End() {
    doc_.Gap();
    doc_.Text("<END OF REPORT>");
  }

private:
  const ReportContext& c_;
  const COutputChannels& channels_;
  const velmora::UnitsConverter& units_;
  const velmora::ResultsView& results_;
  const std::vector<ChannelStatistics>& stats_;
  ReportDocument doc_;
};

}  // namespace

ReportModules ReportModulesOf(const velmora::SimEvent& event) {
  ReportModules m;
  m.event = event.Filepath();
  m.aero = event.AeroModule().Filepath();
  m.chassis = event.ChassisModule().Filepath();
  m.engine = event.EngineModule().Filepath();
  m.energy = event.EnergyModule().Filepath();
  m.gearbox = event.GearboxModule().Filepath();
  m.suspension = event.SuspensionModule().Filepath();
  m.track = event.TrackModule().Filepath();
  m.environment = event.EnvironmentModule().Filepath();
  m.engineInUse = event.EngineModule().IsInUse();
  m.energyInUse = event.EnergyModule().IsInUse();
  m.extGenericUse = event.ExtGenericUse();
  if (m.extGenericUse) {
    // Only this path is guarded: a failure here leaves it empty and keeps the others, while a
    // failure in those reaches the caller. The use flag stays set, so the report still tries its
    // line.
    try {
      m.extGeneric = event.ExtGenericModule().Filepath().ToString();
    } catch (...) {
      m.extGeneric.clear();
    }
  }
  return m;
}

std::optional<GearFigures> GearFiguresOf(const velmora::ResultsInfo& info, int32_t changeGearCount) {
  try {
    GearFigures g;
    // The last change gear gets no row; its change-up speed becomes topGearOnLimit below. With a
    // count of 6 the rows cover gears 1 to 5, and gear 6 gives the top gear figure.
    for (int32_t gear = 1; gear < changeGearCount; ++gear)
      g.gears.push_back({info.ChangeUpSpeed(gear, velmora::eUCSpeed_m_per_s),
                         info.ChangeDownSpeed(gear, velmora::eUCSpeed_m_per_s),
                         info.EquivalentMass(1, gear, velmora::eUCMass_kg) + info.EquivalentMass(2, gear, velmora::eUCMass_kg)});
    g.topGearOnLimit = info.ChangeUpSpeed(changeGearCount, velmora::eUCSpeed_m_per_s);
    g.timeOnRevLimit = info.TimeOnRevLimit();
    return g;
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<ChannelStatistics> PostProcessStats(const COutputChannels& channels, const velmora::ResultsView& results) {
  // Sized for the whole catalogue and zeroed; hidden channels keep their zeros and so hold their
  // places in the order.
  std::vector<ChannelStatistics> stats(static_cast<std::size_t>(channels.Count()));
  const int32_t n = results.StateCount();
  const std::vector<const COutputChannel*> all = ChannelsByIndex(channels);
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i]->Status() == 0) continue;
    // Tested for the shown channels before any value is read, so the loops below need no tests of
    // their own. With no channel shown, results without states pass and the zeros are returned.
    if (!results.HasChannel(all[i]->Index()) || n < 1) platform::RaiseSubscriptOutOfRange();
    shown.push_back(i);
  }
  // The results hold a state's channels side by side: a block of channels is copied state by state into
  // their buffers, so that the matrix is read in the order it lies in memory.
  constexpr std::size_t kBlock = 16;
  // The buffers are reused from block to block: 40 shown channels run as blocks of 16, 16 and 8,
  // and at most 16 channels are held at once.
  std::vector<platform::DoubleArray> buffers(std::min(kBlock, shown.size()));
  for (auto& b : buffers) b = platform::DoubleArray(platform::Bounds{0, n - 1});
  const bku::CStatistics statistics;
  for (std::size_t first = 0; first < shown.size(); first += kBlock) {
    const std::size_t count = std::min(kBlock, shown.size() - first);
    int32_t k[kBlock];
    for (std::size_t b = 0; b < count; ++b) {
      k[b] = all[shown[first + b]]->Index();
      ChannelStatistics& s = stats[shown[first + b]];
      // Starting from state 1 rather than from zero keeps the extremes right for a channel that
      // never reaches zero: the values -5 and -3 give a maximum of -3, not 0.
      s.minimum = s.maximum = results.At(k[b], 1);
    }
    for (int32_t j = 1; j <= n; ++j) {
      const double* row = results.Row(j);
      for (std::size_t b = 0; b < count; ++b) {
        const double v = results.Value(row, k[b]);
        ChannelStatistics& s = stats[shown[first + b]];
        if (v < s.minimum) s.minimum = v;
        if (v > s.maximum) s.maximum = v;
        buffers[b](j - 1) = v;
      }
    }
    // The loop stops at count because in a short last block the remaining buffers still hold the
    // previous block's values.
    for (std::size_t b = 0; b < count; ++b) {
      ChannelStatistics& s = stats[shown[first + b]];
      s.mean = statistics.ArithmeticMean(buffers[b]);
      s.standardDeviation = statistics.StandardDeviation(buffers[b]);
    }
  }
  return stats;
}

ReportDocument BuildReport(const ReportContext& context, const COutputChannels& channels,
                           const velmora::UnitsConverter& units, const velmora::ResultsView& results,
                           const std::vector<ChannelStatistics>& statistics) {
  Builder builder(context, channels, units, results, statistics);
  if (context.runMode == 4) return builder.Lap();
  if (context.runMode == 2) return builder.Manoeuvre();
  return {};
}

}  // namespace velmoraui
