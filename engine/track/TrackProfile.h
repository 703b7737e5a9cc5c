// TrackProfile: bank, height and gear along the lap distance, applied to a track's elements (grade
// from the height profile's slope, bank interpolated, gear step by step), with its ".tpr" file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataComponent.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"

namespace velmora {

class Track;

class TrackProfile : public Component<TrackProfile> {
public:
  /// Fields of a profile point (second index of the profile table).
  enum EProfileField : int32_t {
    eFieldDistance = 0,  ///< distance along the profile [m], 0 at the first point, increasing
    eFieldBank = 1,      ///< bank angle [deg]
    eFieldZ = 2,         ///< height of the road [m]
    eFieldGear = 3,      ///< imposed gear, a whole number held as a double
  };

  /// The track profile file's current version.
  static constexpr std::string_view kFileVersion = "TRACK PROFILE 1.2";

  /// What the profile file holds: the points (0 to count - 1, fields 0 to 3, internal units); a new
  /// profile holds the placeholder of one cell.
  struct Data {
    int32_t count = 0;
    platform::DoubleArray table = platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, 0});
  };
  /// The profile file's fields.
  static const FieldList<Data>& Fields();

  /// A new profile without points.
  TrackProfile();

  /// "TrackProfile".
  const char* Name() const override { return "TrackProfile"; }

  /// Number of points of the profile.
  int32_t Count() const noexcept { return data_.count; }
  /// The points (rows 0 to Count - 1, fields 0 to 3), distance and height in the given distance unit;
  /// one row of four zeros when there are none.
  platform::DoubleArray TrackProfileTable(int32_t aeDistanceUnitsName = eUCDistance_m) const;
  /// Replaces the points by the rows of a table (rows and fields from 0, at least 4 fields), distance and
  /// height in the given distance unit; a one-row table leaves the profile without points. Error 9 for a
  /// table of another shape; error 380 for a value that is not finite, a first distance other than 0 or
  /// a distance that does not increase. On error nothing changes. Does not refresh.
  void SetTrackProfileTable(const platform::DoubleArray& table, int32_t aeDistanceUnitsName = eUCDistance_m);

  /// Derives the lookup arrays (distances, banks, heights, gears, interval grades) from the points.
  void Refresh() override;
  /// Sets grade, bank and gear of every element of the track from the profile of the last Refresh,
  /// stretched so that its last distance falls on the end of the lap, writes the table back and
  /// refreshes the track. Error 9 for a profile of fewer than two points, 11 (or 6) for a track of
  /// length 0; the track is unchanged when its table cannot be worked out.
  void ApplyTrackProfile(Track& aoTrack) const;

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  std::vector<std::string> CompatibleVersions() const override { return {"TRACK PROFILE 1.0", "TRACK PROFILE 1.1"}; }
  /// The stored table read by the declaration, then taken apart by its layout and checked.
  void ReadFields(const ReadContext& context) override;
  /// Profiles are compared as the table get answers them (a profile without points as one row of zeros).
  bool DataDiffers(const DataComponent& other) const override;

private:
  friend class Component<TrackProfile>;
  Data data_;

  // Lookup arrays of the last Refresh (index 0 to the number of points then - 1).
  platform::DoubleArray distances_;  // [m]
  platform::DoubleArray banks_;      // [deg]
  platform::DoubleArray heights_;    // [m]
  std::vector<int32_t> gears_;
  std::vector<double> grades_;  // [deg] of the interval that starts at each point; the last is 0
};

}  // namespace velmora
