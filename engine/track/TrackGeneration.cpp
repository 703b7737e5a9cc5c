// Track generation from one logged lap: channel lookup, curvature from lateral acceleration over
// speed squared, the point layout by heading and chord, the optional closing of the lap, and the
// element table that results.
#include "track/TrackGeneration.h"

#include <cmath>
#include <vector>

#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "track/Track.h"
#include "utilities/CImportColumnData.h"

namespace velmora {
namespace TrackGeneration {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr double kPi = 3.141592654;
/// Curvatures below this [1/m] (radii above 30 km) count as straight.
constexpr double kMinCurvature = 1.0 / 30000.0;
/// Turn of one element [rad] above which the arc-by-chord layout loses accuracy.
constexpr double kMaxElementAngle = 0.19;

/// A failure tied to one data row of the import.
struct SampleFailure {
  // First line of the status message; BuildElementTable appends the row and a hint when it catches
  // the failure.
  std::string text;
  int32_t row;
};

// Strips spaces and tabs only, and returns an empty string for text made of nothing else.
std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string();
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

/// Where a channel name was found among the headers.
struct ChannelMatch {
  int32_t column = -1;                  ///< the column, -1 when none or several
  std::vector<std::string> candidates;  ///< headers of the columns that matched, when several did
};

/// The column whose header equals the name ignoring letter case; failing that, the one column whose
/// header contains it. Several columns of the better kind make the match ambiguous. An empty name
/// names no column.
ChannelMatch FindChannel(const std::vector<std::string>& headers, const std::vector<std::string>& folded,
                         const std::string& name) {
  ChannelMatch match;
  const std::string wanted = platform::FoldCase(Trimmed(name));
  // An empty search text is found at position 0 of every header, so without this return the second
  // pass would match all the columns.
  if (wanted.empty()) return match;
  // The containing pass runs only when no header was equal. With headers "Speed" and "Wheel
  // Speed", the name "speed" takes the first one; with "GPS Speed" and "Wheel Speed" both become
  // candidates and the match is ambiguous.
  for (int pass = 0; pass < 2 && match.candidates.empty(); ++pass) {
    for (std::size_t c = 0; c < folded.size(); ++c) {
      const bool hit = pass == 0 ? folded[c] == wanted : folded[c].find(wanted) != std::string::npos;
      if (!hit) continue;
      match.column = static_cast<int32_t>(c);
      match.candidates.push_back(headers[c]);
    }
  }
  // Each hit overwrites the column, so with several it holds the last one and has to be reset. The
  // candidates stay for ChannelReport to list.
  if (match.candidates.size() > 1) match.column = -1;
  return match;
}

/// The channel report: the channels not found, then those whose name matches several columns.
std::string ChannelReport(const char* const labels[3], const std::string* names[3], const ChannelMatch matches[3]) {
  std::string missing, ambiguous;
  for (int i = 0; i < 3; ++i) {
    const ChannelMatch& m = matches[i];
    if (m.column >= 0) continue;
    const std::string line = std::string(labels[i]) + " channel with name: " + *names[i];
    // A single candidate would have left a valid column, so fewer than two here means that nothing
    // matched.
    if (m.candidates.size() < 2) {
      missing += line + kCrLf;
    } else {
      ambiguous += line + " matches the columns";
      for (std::size_t k = 0; k < m.candidates.size(); ++k)
        ambiguous += (k == 0 ? " \"" : ", \"") + m.candidates[k] + "\"";
      ambiguous += kCrLf;
    }
  }
  std::string report;
  if (!missing.empty())
    report += std::string("The following required channel(s) could not be found in the imported data:") + kCrLf + missing;
  if (!ambiguous.empty())
    report += std::string("The following channel name(s) match more than one column of the imported data:") + kCrLf +
              ambiguous;
  return report + kCrLf + "Check channel name(s) and import settings.";
}

}  // namespace

// Integrates the samples into points, optionally closes the lap, then fills one row per sample
// after the first. False means asStatusMsg holds the reason and elementTable is untouched; true
// may still come with warnings in asStatusMsg. Exceptions from the work inside are turned into a
// false return.
bool BuildElementTable(const bku::CImportColumnData& aoImportData, double arOffsetAngle, double arGLatGain,
                       double arGLatOffset, const std::string& asLapDist, const std::string& asGLat,
                       const std::string& asSpeed, bool abIsJoined, bool abIsInvertedGLat, std::string& asStatusMsg,
                       platform::DoubleArray& elementTable, const UnitsConverter& units) {
  asStatusMsg.clear();
  try {
    // Negating the gain flips every turn, and negating the start angle flips the initial heading
    // with it, so the result is the same track mirrored about the x axis. The lateral offset is
    // added before the gain and so changes sign too.
    if (abIsInvertedGLat) {
      arGLatGain = -arGLatGain;
      arOffsetAngle = -arOffsetAngle;
    }
    const int32_t columns = aoImportData.ColumnCount();
    if (columns < 3) {
      asStatusMsg = std::string("At least 3 columns of data must be imported.") + kCrLf +
                    "Check import file contents and import settings.";
      return false;
    }
    // This minimum also keeps the divisor n - 1 and the table's upper bound n - 2 positive further
    // down.
    const int32_t n = aoImportData.DataRowCount();
    if (n < 10) {
      asStatusMsg = std::string("At least 10 sample points must be imported.") + kCrLf + kCrLf +
                    "Check import file contents and import settings.";
      return false;
    }

    // The folded copies are for matching; the headers as imported are kept for the wording of the
    // report.
    std::vector<std::string> headers, folded;
    for (int32_t c = 0; c < columns; ++c) {
      headers.push_back(aoImportData.ColumnHeaderData(c).ToString());
      folded.push_back(platform::FoldCase(Trimmed(headers.back())));
    }
    // The order lateral acceleration, speed, distance is shared with kLabels, names and the column
    // indices below; change them together.
    const ChannelMatch matches[3] = {FindChannel(headers, folded, asGLat), FindChannel(headers, folded, asSpeed),
                                     FindChannel(headers, folded, asLapDist)};
    if (matches[0].column < 0 || matches[1].column < 0 || matches[2].column < 0) {
      static const char* const kLabels[3] = {"Lateral Acceleration", "Speed", "Lap Distance"};
      const std::string* names[3] = {&asGLat, &asSpeed, &asLapDist};
      asStatusMsg = ChannelReport(kLabels, names, matches);
      return false;
    }
    const int32_t colGLat = matches[0].column, colSpeed = matches[1].column, colDist = matches[2].column;

    auto distanceAt = [&](int32_t p) {
      return units.CIntVal(aoImportData.ColumnData(colDist, p).ToDouble(), eUCDistance, kCurrentDisplayUnits);
    };

    // Point 0 stays at the origin with zero curvature. The closing step relies on that, and the
    // point gets no row of its own in the table.
    std::vector<double> x(static_cast<std::size_t>(n), 0.0), y(x), curvature(x);
    double heading = arOffsetAngle * kPi / 180.0;
    double total = 0.0;
    std::string warnings;
    try {
      // Sample 0 supplies only the starting distance; its speed and acceleration are not read.
      double previousDistance = distanceAt(0);
      if (!std::isfinite(previousDistance)) throw SampleFailure{"A lap distance sample value is not a number", 0};
      for (int32_t p = 1; p < n; ++p) {
        const auto i = static_cast<std::size_t>(p);
        const double v = units.CIntVal(aoImportData.ColumnData(colSpeed, p).ToDouble(), eUCSpeed, kCurrentDisplayUnits);
        if (!std::isfinite(v)) throw SampleFailure{"A speed sample value is not a number", p};
        if (v == 0.0) throw SampleFailure{"A speed sample value is 0", p};
        // The offset is in the unit of the imported column, because it is added before the
        // conversion; the gain is applied after it.
        const double a = units.CIntVal(aoImportData.ColumnData(colGLat, p).ToDouble() + arGLatOffset,
                                       eUCAcceleration, kCurrentDisplayUnits) *
                         arGLatGain;
        if (!std::isfinite(a)) throw SampleFailure{"A lateral acceleration sample value is not a number", p};
        // Curvature is a / v²: 20 m/s² at 40 m/s gives 20 / 1600 = 0.0125 1/m, a radius of 80 m.
        // The sign gives the direction of the turn.
        double k = a / (v * v);
        // A tiny nonzero speed can still make the square underflow or the quotient overflow, which
        // the checks on v and a alone do not catch.
        if (!std::isfinite(k)) throw SampleFailure{"A lateral acceleration sample value is not a number", p};
        // An exact zero selects the straight branch below and is later stored as radius 0, which
        // avoids dividing by a nearly zero curvature.
        if (std::fabs(k) < kMinCurvature) k = 0.0;
        const double distance = distanceAt(p);
        if (!std::isfinite(distance)) throw SampleFailure{"A lap distance sample value is not a number", p};
        const double ds = distance - previousDistance;
        if (ds == 0.0)
          throw SampleFailure{
              "Two consecutive lap distance sample values are the same, leading to an element length of 0.", p};
        // A lap distance that runs backwards (a lap-counter reset, an unreadable cell read as 0) would lay
        // the track out backwards and shorten the lap.
        if (ds < 0.0) throw SampleFailure{"A lap distance sample value is less than the one before it.", p};
        previousDistance = distance;
        // Sample p's curvature is applied to the whole stretch from p - 1 to p. At 0.0125 1/m, 10
        // m turns 0.125 rad and passes; 20 m turns 0.25 rad and adds a warning with 14.3 deg, 80.0
        // m and 1.0%, but the layout continues.
        const double theta = ds * k;
        if (std::fabs(theta) > kMaxElementAngle) {
          warnings += std::string("Warning: Some accuracy will be lost because a curved element is too long:") + kCrLf +
                      "\tThis occurred at imported data index = " + std::to_string(p) +
                      ", Angle = " + platform::FormatNumber(theta * 180.0 / kPi, "0.0") + " deg" +
                      ", Radius = " + platform::FormatNumber(1.0 / k, "0.0") + "m" +
                      ", Tolerance = " + platform::FormatNumber(1.0 - std::sin(theta) / theta, "0.0%") + kCrLf;
        }
        double stepX, stepY;
        if (k != 0.0) {
          // Height of the arc over its chord, from which the next line gets the chord length. For
          // k = 0.0125 and theta = 0.125 it is about 0.156 m and the chord about 9.994 m for a 10
          // m arc. With negative k both factors under the root are negative, so the chord stays
          // positive.
          const double sagitta = (1.0 - std::cos(theta / 2.0)) / k;
          const double chord = 2.0 * std::sqrt(sagitta * (2.0 / k - sagitta));
          // The chord of an arc lies half the turn away from the entry direction, hence theta / 2.
          stepX = chord * std::cos(heading + theta / 2.0);
          stepY = chord * std::sin(heading + theta / 2.0);
        } else {
          stepX = ds * std::cos(heading);
          stepY = ds * std::sin(heading);
        }
        x[i] = x[i - 1] + stepX;
        y[i] = y[i - 1] + stepY;
        // Advanced only after the step, since the step needs the heading at the element's start.
        heading += theta;
        curvature[i] = k;
        total += ds;
      }
    } catch (const SampleFailure& f) {
      asStatusMsg = f.text + kCrLf + "This occurred at imported data index = " + std::to_string(f.row) + kCrLf +
                    "Check the data in the file you are importing.";
      return false;
    }

    if (abIsJoined) {
      // Spread the closing error evenly, then scale the closed polygon to the logged lap length.
      const auto last = static_cast<std::size_t>(n - 1);
      // The last point should fall on the origin, so its position is the closing error. With 11
      // samples and x ending at 5 m, ex is 0.5 and point 4 moves by 2 m.
      const double ex = x[last] / static_cast<double>(n - 1);
      const double ey = y[last] / static_cast<double>(n - 1);
      double length = 0.0;
      for (std::size_t p = 1; p <= last; ++p) {
        x[p] -= static_cast<double>(p) * ex;
        y[p] -= static_cast<double>(p) * ey;
        // Point p - 1 is already corrected when p is reached, so this measures the closed polygon.
        length += std::hypot(x[p] - x[p - 1], y[p] - y[p - 1]);
      }
      // Scaling about the origin keeps the first and last points together. Curvature is left
      // alone, so the radii remain those derived from the samples.
      for (std::size_t p = 1; p <= last; ++p) {
        x[p] = platform::CheckedDivide(total * x[p], length);
        y[p] = platform::CheckedDivide(total * y[p], length);
      }
    }

    // Row j - 1 holds the end point of the stretch that leads to sample j, so n samples give n - 1
    // rows.
    platform::DoubleArray table(platform::Bounds{0, n - 2}, platform::Bounds{0, Track::kElementColumns - 1});
    for (int32_t j = 1; j < n; ++j) {
      const auto i = static_cast<std::size_t>(j);
      table(j - 1, Track::eColX) = platform::CheckedFinite(x[i]);
      table(j - 1, Track::eColY) = platform::CheckedFinite(y[i]);
      // Radius 0 stands for a straight; otherwise the radius keeps the sign of the curvature.
      table(j - 1, Track::eColRadius) = curvature[i] != 0.0 ? 1.0 / curvature[i] : 0.0;
      // Grip is a fraction in memory; WriteElements stores this value as 100 percent.
      table(j - 1, Track::eColGrip) = 1.0;
    }
    // Assigned only once every row is filled, so a failure on the way leaves the caller's table as
    // it was.
    elementTable = std::move(table);
    asStatusMsg = warnings;
    return true;
  } catch (...) {
    // Warnings gathered so far are dropped here, as they are copied to asStatusMsg only on
    // success.
    const platform::Error e = platform::CurrentError();
    asStatusMsg = std::string("There was an error while generating the track. ") + kCrLf + "Error was: " + e.Description();
    return false;
  }
}

bool GenerateTrackData(Track& aoTrack, const bku::CImportColumnData& aoImportData, double arOffsetAngle,
                       double arGLatGain, double arGLatOffset, const std::string& asLapDist, const std::string& asGLat,
                       const std::string& asSpeed, bool abIsJoined, bool abIsInvertedGLat, std::string& asStatusMsg) {
  // Building into a local table means the track is not modified unless the whole import succeeds.
  platform::DoubleArray table;
  if (!BuildElementTable(aoImportData, arOffsetAngle, arGLatGain, arGLatOffset, asLapDist, asGLat, asSpeed, abIsJoined,
                         abIsInvertedGLat, asStatusMsg, table, aoTrack.Units()))
    return false;
  try {
    aoTrack.SetElementDataTable(table, eUCDistance_m);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    // Replaces any warnings left by BuildElementTable with the error; when the track accepts the
    // table they remain for the caller.
    asStatusMsg = std::string("There was an error while generating the track. ") + kCrLf + "Error was: " + e.Description();
    return false;
  }
  return true;
}

}  // namespace TrackGeneration
}  // namespace velmora
