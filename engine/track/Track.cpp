// The track's element table and scalar properties: defaults, unit conversions and the checks that
// keep a bad table from replacing a good one.
#include "track/Track.h"

#include <cmath>
#include <string>

#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "track/TrackGeneration.h"

namespace velmora {

namespace {

constexpr int32_t kLastColumn = Track::kElementColumns - 1;

// The element table's unit class of each column (-1: no units).
constexpr int32_t kColumnUnitsClass[Track::kElementColumns] = {
    eUCDistance, eUCDistance, -1, eUCDistance, -1, -1, -1, eUCDistance, -1, eUCSpeed, eUCAngle, -1, -1, -1, -1, -1};

// The table's last column index from which a column is taken when the table is set: columns 9 and 10
// come together, as do 11 to 13 and 14 to 15.
constexpr int32_t kColumnNeeds[Track::kElementColumns] = {5, 5, 5, 5, 5, 5, 6, 7, 8, 10, 10, 13, 13, 13, 15, 15};

// The default answers for eUCAngle, the one other class in kColumnUnitsClass. Callers rule out -1
// first, as it would be answered as degrees too. A new unit class in that table needs its own case
// here and in UnitArgument.
int32_t InternalUnitOf(int32_t unitsClass) {
  switch (unitsClass) {
    case eUCDistance: return eUCDistance_m;
    case eUCSpeed: return eUCSpeed_m_per_s;
    default: return eUCAngle_deg;
  }
}

// Picks which of the caller's three unit codes applies to a column; the default again stands for
// angles.
int32_t UnitArgument(int32_t unitsClass, int32_t distance, int32_t speed, int32_t angle) {
  switch (unitsClass) {
    case eUCDistance: return distance;
    case eUCSpeed: return speed;
    default: return angle;
  }
}

}  // namespace

// Initialise runs in this body rather than in a base constructor, because only here do virtual
// calls already reach Track's own overrides, such as ResetData.
Track::Track() { Initialise(); }

// What Refresh derives lies outside Data, so it is cleared separately; otherwise a reset track
// would keep the segments and lap length of its former table.
void Track::ResetData() {
  Component<Track>::ResetData();
  ClearDerived();
}

// Each vector keeps one zeroed record instead of becoming empty, so index 0 stays valid:
// ElementDistance(0) and ElementLength(0) give 0 on an empty track, while index 1 raises.
void Track::ClearDerived() {
  segmentCount_ = 0;
  startSegmentIndex_ = 0;
  trackLength_ = 0;
  elements_.assign(1, TrackPiece{});
  segments_.assign(1, TrackPiece{});
  elementDirection_.assign(1, 0.0);
  apex_.assign(1, 0);
}

platform::DoubleArray Track::ElementDataTable2(int32_t aeDistanceUnitsName, int32_t aeSpeedUnitsName,
                                               int32_t aeAngleUnitsName) const {
  // Bounds are inclusive, so without the minimum of one row an empty track would ask for rows 0 to
  // -1.
  const int32_t rows = data_.elementCount > 0 ? data_.elementCount : 1;
  platform::DoubleArray out(platform::Bounds{0, rows - 1}, platform::Bounds{0, kLastColumn});
  if (data_.elementCount == 0) return out;
  const UnitsConverter& units = Units();
  for (int32_t c = 0; c <= kLastColumn; ++c) {
    const int32_t unitsClass = kColumnUnitsClass[c];
    const int32_t unit =
        unitsClass < 0 ? 0 : UnitArgument(unitsClass, aeDistanceUnitsName, aeSpeedUnitsName, aeAngleUnitsName);
    // Values already in the internal unit skip the converter and come back exactly as stored. For
    // a column without units the 0 chosen above is never used, since this is false.
    const bool convert = unitsClass >= 0 && unit != InternalUnitOf(unitsClass);
    for (int32_t r = 0; r < data_.elementCount; ++r) {
      const double v = data_.elementTable(r, c);
      out(r, c) = convert ? units.CExtVal(v, unitsClass, unit) : v;
    }
  }
  return out;
}

void Track::SetElementDataTable2(const platform::DoubleArray& table, int32_t aeDistanceUnitsName,
                                 int32_t aeSpeedUnitsName, int32_t aeAngleUnitsName) {
  const char* kSource = "Track.ElementDataTable2";
  // The rank is tested first so that the second dimension's bounds are asked for only when there
  // are two dimensions.
  if (table.Rank() != 2 || table.LBound(1) != 0 || table.LBound(2) != 0 || table.UBound(2) < eColGrip)
    platform::Raise(platform::err::kSubscriptOutOfRange, kSource,
                    "The element table must have its rows and columns numbered from 0 and at least 6 columns");
  // A table without rows gives a negative last row: the cell loop then never runs, the new table
  // is a single row of zeros and the count is 0, which clears the track.
  const int32_t lastRow = table.UBound(1);
  const int32_t lastGiven = table.UBound(2);
  const UnitsConverter& units = Units();

  // Build the new table aside, so that a bad cell or unit leaves the track as it was.
  const int32_t rows = lastRow >= 0 ? lastRow + 1 : 1;
  platform::DoubleArray fresh(platform::Bounds{0, rows - 1}, platform::Bounds{0, kLastColumn});
  bool anyValue = false;
  for (int32_t c = 0; c <= kLastColumn; ++c) {
    // Grouped columns are taken together or not at all. With a last column of 9, wind speed is
    // left at 0 because it needs column 10; with a last column of 12, columns 9 and 10 are read
    // but 11 and 12 stay 0. Columns beyond 15 are ignored.
    if (lastGiven < kColumnNeeds[c]) continue;  // columns the table doesn't carry stay 0
    const int32_t unitsClass = kColumnUnitsClass[c];
    const int32_t unit =
        unitsClass < 0 ? 0 : UnitArgument(unitsClass, aeDistanceUnitsName, aeSpeedUnitsName, aeAngleUnitsName);
    const bool convert = unitsClass >= 0 && unit != InternalUnitOf(unitsClass);
    for (int32_t r = 0; r <= lastRow; ++r) {
      const double given = table(r, c);
      // The checks below test the converted value, so a finite input that overflows during
      // conversion is refused as well.
      const double v = convert ? units.CIntVal(given, unitsClass, unit) : given;
      // The file holds the grip modifier in percent, each cell in single precision.
      if (!std::isfinite(v))
        platform::Raise(platform::err::kInvalidPropertyValue, kSource,
                        "Element " + std::to_string(r + 1) + " (row " + std::to_string(r) + "), column " +
                            std::to_string(c) + " of the element table is not a finite number");
      if (!fields::IsWritableCell(c == eColGrip ? v * 100.0 : v))
        platform::Raise(platform::err::kInvalidPropertyValue, kSource,
                        "Element " + std::to_string(r + 1) + " (row " + std::to_string(r) + "), column " +
                            std::to_string(c) + " of the element table lies beyond the range its file holds");
      fresh(r, c) = v;
      // Only cells from columns that are taken count. A single row holding nothing but a wind
      // speed, in a table that ends at column 9, therefore still clears the track.
      anyValue = anyValue || v != 0.0;
    }
  }
  // The getter gives one row of zeros for an empty track, so such a table clears the track; a single
  // row with any value is one element.
  const int32_t count = lastRow > 0 ? lastRow + 1 : (lastRow == 0 && anyValue ? 1 : 0);
  // Table and count change together, after the last check that can raise. The derived records are
  // left alone, so element and segment queries keep answering for the old table until Refresh.
  data_.elementTable = std::move(fresh);
  data_.elementCount = count;
}

platform::DoubleArray Track::ElementDataTable(int32_t aeDistanceUnitsName) const {
  return ElementDataTable2(aeDistanceUnitsName, eUCSpeed_m_per_s, eUCAngle_deg);
}

// Speeds and angles are passed in their internal units, so only the distance columns can be
// converted; the getter above does the same, which lets a table make the round trip.
void Track::SetElementDataTable(const platform::DoubleArray& table, int32_t aeDistanceUnitsName) {
  SetElementDataTable2(table, aeDistanceUnitsName, eUCSpeed_m_per_s, eUCAngle_deg);
}

// The index is checked against the records of the last Refresh, not against ElementCount. After a
// table grows from 3 to 5 elements, index 4 raises until the track is refreshed.
double Track::ElementDistance(int32_t anElementIndex, int32_t aeUnitsName) const {
  if (anElementIndex < 0 || static_cast<std::size_t>(anElementIndex) >= elements_.size())
    platform::RaiseSubscriptOutOfRange();
  const double v = elements_[static_cast<std::size_t>(anElementIndex)].Distance;
  return aeUnitsName == eUCDistance_m ? v : Units().CExtVal(v, eUCDistance, aeUnitsName);
}

double Track::ElementLength(int32_t anElementIndex, int32_t aeUnitsName) const {
  if (anElementIndex < 0 || static_cast<std::size_t>(anElementIndex) >= elements_.size())
    platform::RaiseSubscriptOutOfRange();
  const double v = elements_[static_cast<std::size_t>(anElementIndex)].Length;
  return aeUnitsName == eUCDistance_m ? v : Units().CExtVal(v, eUCDistance, aeUnitsName);
}

double Track::TrackLength(int32_t aeUnitsName) const {
  return aeUnitsName == eUCDistance_m ? trackLength_ : Units().CExtVal(trackLength_, eUCDistance, aeUnitsName);
}

// Unlike TrackLength, this reads a stored property, so a new value shows at once without a
// Refresh.
double Track::TrackLengthOfficial(int32_t aeUnitsName) const {
  return aeUnitsName == eUCDistance_m ? data_.trackLengthOfficial
                                      : Units().CExtVal(data_.trackLengthOfficial, eUCDistance, aeUnitsName);
}

void Track::SetTrackLengthOfficial(double value, int32_t aeUnitsName) {
  // Converting before the check also catches a value that becomes infinite in metres, and the old
  // length is kept when it raises.
  const double v = aeUnitsName == eUCDistance_m ? value : Units().CIntVal(value, eUCDistance, aeUnitsName);
  if (!std::isfinite(v))
    platform::Raise(platform::err::kInvalidPropertyValue, "Track.TrackLengthOfficial",
                    "The official lap length must be a finite number");
  data_.trackLengthOfficial = v;
}

void Track::SetBoostDemandType(int32_t value) {
  if (value < 0 || value > 2)
    platform::Raise(err::kArgumentOutOfRange, "Track.BoostDemandType", "BoostDemandType must be between 0 and 2");
  data_.boostDemandType = value;
}

bool Track::GenerateTrackData(const bku::CImportColumnData& aoImportData, double arOffsetAngle, double arGLatGain,
                              double arGLatOffset, const std::string& asLapDist, const std::string& asGLat,
                              const std::string& asSpeed, bool abIsJoined, bool abIsInvertedGLat,
                              std::string& asStatusMsg) {
  // The track passes itself as the target; the result and the status text are those of
  // TrackGeneration, handed back unchanged.
  return TrackGeneration::GenerateTrackData(*this, aoImportData, arOffsetAngle, arGLatGain, arGLatOffset, asLapDist,
                                            asGLat, asSpeed, abIsJoined, abIsInvertedGLat, asStatusMsg);
}

}  // namespace velmora
