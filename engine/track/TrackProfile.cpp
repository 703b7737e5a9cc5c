// TrackProfile: the profile table and its checks, the lookup arrays, the application to a track's
// element table, and the ".tpr" file with its older layout (an extra leading row and column, no gear).
#include "track/TrackProfile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "foundation/MLibDataClass.h"
#include "foundation/NumericTools.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "track/Track.h"
#include "utilities/CFileStream.h"
#include "utilities/CInterpolate.h"
#include "utilities/CMathUtils.h"
#include "utilities/CTrigonometry.h"

namespace velmora {

namespace {

// Keeps a track profile as a table of points in internal units and stamps it onto the elements of
// a track. New points come from SetTrackProfileTable or from the file through ReadFields; unless
// they are empty, both run CheckPoints on them. Refresh then splits the table into parallel lookup
// arrays, and ApplyTrackProfile reads those arrays together with the table, so Refresh has to run
// after each change of the points and before they are applied. A profile without points has a
// count of 0 and is shown outside as one row of four zeros.
constexpr const char* kTableField = "TABLE FIELD";
constexpr const char* kApplySource = "TrackProfile.ApplyTrackProfile";
constexpr int32_t kLastField = TrackProfile::eFieldGear;
/// One degree [rad] as the engine's geometry takes it.
constexpr double kDegree = 0.017453293;

/// The table of a profile without points: one row of four zeros.
platform::DoubleArray EmptyPointsTable() { return platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, kLastField}); }

/// Checks the points of a profile table: finite values, a first distance of 0, distances that increase.
/// `where(p)` names point p for the message; error 380 at the first problem.
template <class Where>
void CheckPoints(const platform::DoubleArray& table, int32_t count, Where where) {
  for (int32_t p = 0; p < count; ++p) {
    // The finite check covers all four fields before the distance is looked at, so the distance
    // messages below can print a real number.
    for (int32_t f = 0; f <= kLastField; ++f)
      if (!std::isfinite(table(p, f)))
        platform::Raise(platform::err::kInvalidPropertyValue, "",
                        "The track profile holds a value that is not a finite number at " + where(p));
    const double d = table(p, TrackProfile::eFieldDistance);
    if (p == 0 && d != 0.0)
      platform::Raise(platform::err::kInvalidPropertyValue, "",
                      "The first distance of the track profile is " + platform::NumberText(d) + " m at " + where(p) +
                          "; a profile starts at 0 m");
    // Equal distances are refused as well: 0, 50, 50 fails at the third point. Refresh divides by
    // the step between neighbouring distances, which must therefore not be 0.
    if (p > 0 && !(d > table(p - 1, TrackProfile::eFieldDistance)))
      platform::Raise(platform::err::kInvalidPropertyValue, "",
                      "The distances of the track profile must increase from point to point: " + where(p) +
                          " holds " + platform::NumberText(d) + " m after " +
                          platform::NumberText(table(p - 1, TrackProfile::eFieldDistance)) + " m");
  }
}

}  // namespace

TrackProfile::TrackProfile() { InitialiseConstructed(); }

namespace {

/// The points as the table get answers them in internal units: one row of four zeros without points.
platform::DoubleArray PointsTable(const TrackProfile::Data& d) {
  // The count decides here, not the table's bounds: a new profile holds a table of one cell, which
  // the four-field copy below would overrun.
  if (d.count <= 0) return EmptyPointsTable();
  platform::DoubleArray out(platform::Bounds{0, d.count - 1}, platform::Bounds{0, kLastField});
  for (int32_t p = 0; p < d.count; ++p)
    for (int32_t f = 0; f <= kLastField; ++f) out(p, f) = d.table(p, f);
  return out;
}

}  // namespace

const FieldList<TrackProfile::Data>& TrackProfile::Fields() {
  using F = FieldList<Data>;
  // The table is the only declared field. The count has no field of its own, so ReadFields works
  // it out from the number of rows.
  static const F fields{
      F::Table2d(kTableField, &Data::table).Compare(5).Required(),
  };
  return fields;
}

platform::DoubleArray TrackProfile::TrackProfileTable(int32_t aeDistanceUnitsName) const {
  if (data_.count <= 0) return EmptyPointsTable();
  platform::DoubleArray out(platform::Bounds{0, data_.count - 1}, platform::Bounds{0, kLastField});
  // Only distance and height carry a length unit; bank and gear pass through unchanged, and metres
  // skip the converter.
  const bool convert = aeDistanceUnitsName != eUCDistance_m;
  for (int32_t p = 0; p < data_.count; ++p) {
    for (int32_t f = 0; f <= kLastField; ++f) {
      const double v = data_.table(p, f);
      const bool distance = f == eFieldDistance || f == eFieldZ;
      out(p, f) = convert && distance ? Units().CExtVal(v, eUCDistance, aeDistanceUnitsName) : v;
    }
  }
  return out;
}

void TrackProfile::SetTrackProfileTable(const platform::DoubleArray& table, int32_t aeDistanceUnitsName) {
  // Columns beyond the gear are allowed and ignored.
  if (table.Rank() != 2 || table.LBound(1) != 0 || table.LBound(2) != 0 || table.UBound(1) < 0 ||
      table.UBound(2) < kLastField)
    platform::Raise(platform::err::kSubscriptOutOfRange, "TrackProfile.TrackProfileTable",
                    "A track profile table needs rows and fields from 0 and the fields distance, bank, Z value and gear");
  const int32_t n = table.UBound(1);
  // One row means no points, whatever its values, because that is how the get shows an empty
  // profile; a table read from an empty profile and set again stays empty.
  if (n == 0) {
    data_.count = 0;
    data_.table = EmptyPointsTable();
    return;
  }
  const bool convert = aeDistanceUnitsName != eUCDistance_m;
  // The converted points are collected and checked in a local table, so an error leaves the old
  // points in place.
  platform::DoubleArray points(platform::Bounds{0, n}, platform::Bounds{0, kLastField});
  try {
    for (int32_t p = 0; p <= n; ++p) {
      for (int32_t f = 0; f <= kLastField; ++f) {
        const double v = table(p, f);
        const bool distance = f == eFieldDistance || f == eFieldZ;
        points(p, f) = convert && distance ? Units().CIntVal(v, eUCDistance, aeDistanceUnitsName) : v;
      }
    }
    CheckPoints(points, n + 1, [](int32_t p) { return "row " + std::to_string(p) + " of the table"; });
  } catch (...) {
    platform::Reraise("TrackProfile.TrackProfileTable");
  }
  // Count and table change together. The lookup arrays still describe the old points until the
  // next Refresh.
  data_.count = n + 1;
  data_.table = std::move(points);
}

void TrackProfile::Refresh() {
  const int32_t n = data_.count;
  // An empty profile leaves the arrays of an earlier Refresh standing, which is why
  // ApplyTrackProfile tests the count as well as the array size.
  if (n <= 0) return;
  const platform::DoubleArray& table = data_.table;
  const auto count = static_cast<std::size_t>(n);
  platform::DoubleArray distances(platform::Bounds{0, n - 1}), banks(distances), heights(distances);
  std::vector<int32_t> gears(count, 0);
  std::vector<double> grades(count, 0.0);
  for (int32_t k = 0; k < n; ++k) {
    distances(k) = table(k, eFieldDistance);
    banks(k) = table(k, eFieldBank);
    heights(k) = table(k, eFieldZ);
    gears[static_cast<std::size_t>(k)] = platform::ToLongRounded(table(k, eFieldGear));
  }
  // The grade is the angle whose sine is the rise over the distance step (distances run along the road).
  const bku::CTrigonometry& trig = Trigonometry();
  // Entry k - 1 holds the grade from point k - 1 to point k. A rise of 5 m over 100 m gives a sine
  // of 0.05 and a grade of about 2.87 degrees. The last entry stays 0 because no interval starts
  // at the last point.
  for (int32_t k = 1; k < n; ++k) {
    const double sine = platform::CheckedDivide(heights(k) - heights(k - 1), distances(k) - distances(k - 1));
    grades[static_cast<std::size_t>(k - 1)] = trig.ArcSin(sine) / kDegree;
  }
  // The members are replaced only after the rounding and the divisions have succeeded, so they
  // stay consistent with one another.
  distances_ = std::move(distances);
  banks_ = std::move(banks);
  heights_ = std::move(heights);
  gears_ = std::move(gears);
  grades_ = std::move(grades);
}

void TrackProfile::ApplyTrackProfile(Track& aoTrack) const {
  const auto points = static_cast<int32_t>(grades_.size());
  if (data_.count < 2 || points < 2)
    platform::Raise(platform::err::kSubscriptOutOfRange, kApplySource,
                    "A track profile of fewer than two points cannot be applied");
  const double length = aoTrack.TrackLength(eUCDistance_m);
  double scale = 0.0;
  try {
    // The scale turns a track distance into a profile distance. With a profile of 5000 m and a lap
    // of 4000 m it is 1.25, so 2000 m on the track looks up 2500 m in the profile.
    scale = platform::CheckedDivide(data_.table(data_.count - 1, eFieldDistance), length);
  } catch (const platform::Error& e) {
    platform::Raise(e.Number(), kApplySource,
                    "The track profile cannot be applied to a track of length " + platform::NumberText(length) +
                        " m: " + e.Description());
  }
  platform::DoubleArray table = aoTrack.ElementDataTable(eUCDistance_m);
  const int32_t n = aoTrack.ElementCount();
  const bku::CMathUtils& math = MathTools();
  const bku::CInterpolate& interpolate = Interpolation();
  const double first = distances_(0);
  const double last = distances_(points - 1);
  for (int32_t i = 1; i <= n; ++i) {
    const double x = aoTrack.ElementDistance(i, eUCDistance_m) * scale;
    // The interval index stays between 0 and points - 2. A distance before the first point uses
    // interval 0 and one past the end uses the last interval, so the last point's own gear and its
    // filler grade of 0 are never applied.
    int32_t j = 0;
    if (x > last) {
      j = points - 2;
    } else if (x >= first) {
      math.ArrayLocate(distances_, x, j);
      if (j > points - 2) j = points - 2;
      if (j < 0) j = 0;
    }
    const auto interval = static_cast<std::size_t>(j);
    // Grade and gear hold for the whole interval while the bank varies within it. With banks of 2
    // and 6 degrees at 0 and 100 m, a distance of 25 m gets 3 degrees but the grade and gear of
    // the first point.
    table(i - 1, Track::eColGrade) = grades_[interval];
    table(i - 1, Track::eColBank) = interpolate.OneDLinearInterpolate(bku::eInterpClip, distances_, banks_, x);
    table(i - 1, Track::eColGear) = static_cast<double>(gears_[interval]);
  }
  // The table goes back in one piece after the loop, so an error inside it leaves the track alone.
  // The refresh is needed because the track's segments are derived from this table.
  aoTrack.SetElementDataTable(table, eUCDistance_m);
  aoTrack.Refresh();
}

void TrackProfile::ReadFields(const ReadContext& context) {
  Component<TrackProfile>::ReadFields(context);  // the stored table as the file holds it
  // The table reader reads a cell that is no number as 0: every cell it takes must be a number.
  fields::CheckTableCells(context, kTableField);
  const platform::DoubleArray cells = std::move(data_.table);
  // The older layout carries an extra leading row and column, and no gear.
  const bool older = !context.VersionHolds("1.2", nullptr);
  // Offset of the first point and first field in the stored cells. An older table with rows 0 to 5
  // gives five points from rows 1 to 5, a current one gives six.
  const int32_t c = older ? 1 : 0;
  const int32_t u = cells.UBound(1);
  if (u < 1) {
    data_.count = 0;
    data_.table = EmptyPointsTable();
    return;
  }
  // Four columns suffice for both layouts: the older one uses them for the extra column, distance,
  // bank and height.
  if (cells.UBound(2) < kLastField)
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    std::string("The field \"") + kTableField + "\" has " + std::to_string(cells.UBound(2) + 1) +
                        " columns; the track profile needs " + std::to_string(kLastField + 1));
  const int32_t count = u - c + 1;
  platform::DoubleArray points(platform::Bounds{0, count - 1}, platform::Bounds{0, kLastField});
  for (int32_t f = 0; f <= kLastField - c; ++f)
    for (int32_t p = 0; p < count; ++p) points(p, f) = cells(c + p, c + f);
  // The message counts rows as the file does, so point 0 of an older table is reported as row 1.
  CheckPoints(points, count, [c](int32_t p) {
    return "row " + std::to_string(c + p) + " of the field \"" + std::string(kTableField) + "\"";
  });
  data_.count = count;
  data_.table = std::move(points);
}

bool TrackProfile::DataDiffers(const DataComponent& other) const {
  // The cast is unchecked: the other component must be a TrackProfile.
  const TrackProfile& o = static_cast<const TrackProfile&>(other);
  return MLibDataClass::TablesDiffer(PointsTable(data_), PointsTable(o.data_), 5);
}

}  // namespace velmora
