// Measured data over the simulated lap: the checks, the imported channels and the resampling.
#include "results/OverlayData.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "results/COutputChannels.h"
#include "shell/Caught.h"
#include "utilities/CImportColumnData.h"

namespace velmoraui {

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string Number(double value) { return platform::FormatNumber(value, "0.###"); }

/// Where one state's lap distance falls in the measured distance column: the interval from `lower` to
/// `lower + 1` and the fraction along it (below 0 or above 1 beyond the measured range).
struct Place {
  std::size_t lower = 0;
  double fraction = 0;
};

/// The interval of `x` (not falling, rising somewhere) that holds `q`, else the first or last rising
/// interval, so that values beyond the measured range extend the end segments.
Place Locate(const double* x, std::size_t count, std::size_t firstRise, std::size_t lastRise, double q) {
  Place place;
  const double* upper = std::upper_bound(x, x + count, q);
  const std::size_t after = static_cast<std::size_t>(upper - x);  // first index whose value is above q
  if (after == 0) place.lower = firstRise;
  else if (after >= count) place.lower = lastRise;
  else place.lower = after - 1;  // x[lower] <= q < x[lower + 1]: a rising interval
  const double x0 = x[place.lower];
  const double x1 = x[place.lower + 1];
  place.fraction = (q - x0) / (x1 - x0);
  return place;
}

/// The unit (of class `unitsClass`) a file's units text names: the class's display unit of that name, else the
/// unit the converter accepts the name for; none when the class has no unit of that name.
std::optional<int32_t> UnitsCodeOf(const velmora::UnitsConverter& units, int32_t unitsClass, const std::string& text) {
  if (text == units.UnitsName(unitsClass)) return units.Units(unitsClass);
  try {
    return velmora::UnitsConverter::ConvertUnitsNameToEnum(unitsClass, velmora::UnitsConverter::NormaliseUnitsName(text));
  } catch (...) {
    return std::nullopt;
  }
}

/// What an imported column becomes: the built-in channel of its name whose units class takes the column's
/// units (its values converted from that unit to internal ones), or a scalar channel showing the file's units.
struct ColumnKind {
  std::shared_ptr<COutputChannel> builtIn;
  int32_t unitsClass = kImportedUnitsClass;
  int32_t unitsCode = 0;    ///< the unit of the file's values, with builtIn
  std::string statedUnits;  ///< without builtIn
};

ColumnKind KindOf(const bku::CImportColumnData& import, int32_t column, const COutputChannels& channels,
                  const velmora::UnitsConverter& units) {
  ColumnKind kind;
  kind.statedUnits = import.ColumnUnits(column);
  std::string name = import.ColumnHeaderData(column).ToString();
  // The program's own exports name the time and distance channels by short titles of their own.
  if (import.LayoutUsed() != bku::CImportColumnData::eLayoutAsSet) {
    if (name == "Time") name = "Time sum";
    else if (name == "Distance") name = "Lap distance";
  }
  const std::string key = Upper(name);
  for (const auto& channel : channels) {
    if (channel->IsImported() || Upper(channel->LongName()) != key) continue;
    const std::optional<int32_t> code = UnitsCodeOf(units, channel->UnitsType(), kind.statedUnits);
    if (!code) continue;
    kind.builtIn = channel;
    kind.unitsClass = channel->UnitsType();
    kind.unitsCode = *code;
    return kind;
  }
  return kind;
}

/// The rebuilding of ResampleOverlay once the checks have passed.
bool Rebuild(bku::CImportColumnData& import, const OverlayContext& context, platform::DoubleArray& results);

/// Removes every imported channel of the catalogue (short names collected first).
void RemoveImportedChannels(COutputChannels& channels) {
  std::vector<std::string> names;
  for (const auto& channel : channels)
    if (channel->IsImported()) names.push_back(channel->ShortName());
  for (const std::string& name : names) channels.RemoveChannel(name);
}

/// After a refusal: the imported channels go when the results have no row for one of them.
void KeepCatalogueWithinResults(COutputChannels& channels, const platform::DoubleArray& results) {
  const int32_t rows = results.Rank() == 2 ? results.UBound(1) : -1;
  for (const auto& channel : channels)
    if (channel->IsImported() && channel->Index() > rows) {
      RemoveImportedChannels(channels);
      return;
    }
}

}  // namespace

std::string LapDistanceName(std::string_view stored) {
  const std::size_t first = stored.find_first_not_of(" \t");
  if (first == std::string_view::npos) return kLapDistanceDefault;
  const std::size_t last = stored.find_last_not_of(" \t");
  return std::string(stored.substr(first, last - first + 1));
}

int32_t FindLapDistanceColumn(const bku::CImportColumnData& import, std::string_view name) {
  const std::string key = Upper(name);
  if (key.empty()) return -1;
  for (int32_t c = 0; c < import.ColumnCount(); ++c)
    if (Upper(import.ColumnHeaderData(c).ToString()).find(key) != std::string::npos) return c;
  // The program's own exports call the lap distance "Distance".
  if (import.LayoutUsed() != bku::CImportColumnData::eLayoutAsSet)
    for (int32_t c = 0; c < import.ColumnCount(); ++c)
      if (import.ColumnHeaderData(c).ToString() == "Distance") return c;
  return -1;
}

std::string MeasuredLapProblem(const bku::CImportColumnData& import, std::string_view lapDistanceName) {
  const std::string file = Quoted(import.Filepath());
  const int32_t column = FindLapDistanceColumn(import, lapDistanceName);
  if (column < 0)
    return "Import could not find a Lap Distance channel called: " + std::string(lapDistanceName) + "\r" +
           "Check that the import file contains a Lap Distance channel and check its name.";
  if (import.DataRowCount() < 2)
    return "The measured data of " + file + " hold " + std::to_string(import.DataRowCount()) +
           " row: at least two are needed to lay them over the lap.";
  const platform::DoubleArray& x = import.Column(column);
  const double* d = x.data();
  const std::size_t count = static_cast<std::size_t>(import.DataRowCount());
  for (std::size_t i = 1; i < count; ++i)
    if (!(d[i] >= d[i - 1]))
      return "The lap distance of " + file + " falls from " + Number(d[i - 1]) + " to " + Number(d[i]) + " at row " +
             std::to_string(i + 1) + " of its values: measured data can only be laid over the lap by a rising distance.";
  const float measured = static_cast<float>(d[count - 1] - d[0]);
  if (!(measured > 0) || !std::isfinite(measured))
    return "The lap distance of " + file + " does not rise, so the measured lap has no length to lay over the lap.";
  return {};
}

std::string OverlayProblem(const bku::CImportColumnData& import, const OverlayContext& context,
                           const platform::DoubleArray& results) {
  if (std::string problem = MeasuredLapProblem(import, context.lapDistanceName); !problem.empty()) return problem;
  const std::string file = Quoted(import.Filepath());
  const int32_t ldis = context.lapDistanceChannel;
  if (results.Rank() != 2 || results.UBound(2) < 1 || !results.Contains(ldis, results.UBound(2)))
    return "There is no simulated lap distance to lay the measured data of " + file + " over.";
  const double simulated = results(ldis, results.UBound(2));
  if (!(simulated > 0) || !std::isfinite(simulated))
    return "The simulated lap has no length, so the measured data of " + file + " cannot be laid over it.";
  return {};
}

bool ResampleOverlay(bku::CImportColumnData& import, const OverlayContext& context, platform::DoubleArray& results,
                     std::string& problem) {
  problem = OverlayProblem(import, context, results);
  COutputChannels& channels = context.channels;
  if (!problem.empty()) {
    KeepCatalogueWithinResults(channels, results);
    return false;
  }
  try {
    return Rebuild(import, context, results);
  } catch (...) {
    // The results are as they were: no imported channel may stay without a row.
    try {
      KeepCatalogueWithinResults(channels, results);
    } catch (const std::exception& e) {
      LogCaught("OverlayData.ResampleOverlay", e);
    }
    throw;
  }
}

namespace {

bool Rebuild(bku::CImportColumnData& import, const OverlayContext& context, platform::DoubleArray& results) {
  COutputChannels& channels = context.channels;
  const int32_t n = results.UBound(2);
  const int32_t firstState = results.LBound(2);
  const int32_t ldis = context.lapDistanceChannel;

  // The imported channels of this file, after the built-in ones: a column named as a built-in channel, in units
  // of that channel's class, becomes a channel of that class with that channel's scale; any other keeps the
  // file's values and units and scales itself to them.
  RemoveImportedChannels(channels);
  const int32_t builtIn = channels.Count();
  const int32_t m = import.ColumnCount();
  std::vector<ColumnKind> kinds;
  kinds.reserve(static_cast<std::size_t>(m));
  for (int32_t c = 0; c < m; ++c) kinds.push_back(KindOf(import, c, channels, context.units));
  std::vector<int32_t> rows(static_cast<std::size_t>(m));
  std::vector<std::shared_ptr<COutputChannel>> created(static_cast<std::size_t>(m));
  for (int32_t c = 0; c < m; ++c) {
    const ColumnKind& kind = kinds[static_cast<std::size_t>(c)];
    auto channel = channels.CreateImportedChannel(import.ColumnHeaderData(c).ToString(), kind.unitsClass);
    if (!kind.builtIn && !kind.statedUnits.empty()) channel->SetStatedUnits(kind.statedUnits);
    rows[static_cast<std::size_t>(c)] = channel->Index();
    created[static_cast<std::size_t>(c)] = std::move(channel);
  }
  channels.ResetChannelUnitsInfo();
  for (int32_t c = 0; c < m; ++c) {
    COutputChannel& channel = *created[static_cast<std::size_t>(c)];
    if (const auto& like = kinds[static_cast<std::size_t>(c)].builtIn) {
      channel.SetMin(like->Min());
      channel.SetMax(like->Max());
      channel.SetAutoScale(like->AutoScale());
    } else {
      channel.SetAutoScale(true);
    }
  }
  channels.DataRead(true);  // what the project keeps for these names
  int32_t top = builtIn;
  for (const int32_t row : rows) top = std::max(top, row);

  // The distance column from 0; its last value is the measured lap's length, in the distance unit the file
  // states, else in the distance unit shown.
  const int32_t column = FindLapDistanceColumn(import, context.lapDistanceName);
  const int32_t distanceUnit = UnitsCodeOf(context.units, velmora::eUCDistance, import.ColumnUnits(column))
                                   .value_or(context.units.Units(velmora::eUCDistance));
  import.OffsetColumnData(column, import.Column(column).data()[0]);
  const platform::DoubleArray& xs = import.Column(column);
  const double* x = xs.data();
  const std::size_t count = static_cast<std::size_t>(import.DataRowCount());
  const float measured = static_cast<float>(x[count - 1]);
  const double measuredMetres =
      context.units.CIntVal(static_cast<double>(measured), velmora::eUCDistance, distanceUnit);
  const double scale = measuredMetres / results(ldis, n);
  const double factor = context.units.CExtVal(1.0, velmora::eUCDistance, distanceUnit);

  // Each state's place in the measured distance, found once for every column.
  std::size_t firstRise = 0;
  while (x[firstRise + 1] <= x[firstRise]) ++firstRise;
  std::size_t lastRise = count - 2;
  while (x[lastRise + 1] <= x[lastRise]) --lastRise;
  std::vector<Place> places(static_cast<std::size_t>(n));
  for (int32_t k = 1; k <= n; ++k)
    places[static_cast<std::size_t>(k - 1)] = Locate(x, count, firstRise, lastRise, results(ldis, k) * factor * scale);

  platform::DoubleArray rebuilt(platform::Bounds{0, top}, platform::Bounds{firstState, n});
  const int32_t kept = std::min(builtIn, results.UBound(1));
  for (int32_t k = firstState; k <= n; ++k)
    for (int32_t r = std::max(1, results.LBound(1)); r <= kept; ++r) rebuilt(r, k) = results(r, k);
  for (int32_t c = 0; c < m; ++c) {
    const double* y = import.Column(c).data();
    const int32_t row = rows[static_cast<std::size_t>(c)];
    const ColumnKind& kind = kinds[static_cast<std::size_t>(c)];
    for (int32_t k = 1; k <= n; ++k) {
      const Place& p = places[static_cast<std::size_t>(k - 1)];
      const double y0 = y[p.lower];
      const double v = y0 + (y[p.lower + 1] - y0) * p.fraction;
      // A channel of a built-in's class holds internal values, as the built-in channels do.
      rebuilt(row, k) = kind.builtIn ? context.units.CIntVal(v, kind.unitsClass, kind.unitsCode) : v;
    }
  }
  results = std::move(rebuilt);
  return true;
}

}  // namespace

}  // namespace velmoraui
