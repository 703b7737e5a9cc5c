// The circuit: a table of straight and arc elements with their local settings, cut by Refresh into
// the segments that the lap solver, the energy model and the powertrain walk, with the track file
// "TRACK 2.10" and the track's validation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataComponent.h"
#include "foundation/UnitsClasses.h"
#include "platform/Event.h"
#include "platform/SafeArray.h"
#include "utilities/Common.h"

namespace bku {
class CImportColumnData;
}

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

/// One element record or one segment record of a track (values in internal units).
struct TrackPiece {
  double X = 0;                  ///< end point x [m]
  double Y = 0;                  ///< end point y [m]
  double Z = 0;                  ///< elevation at the end point [m] (segments only)
  double CentreX = 0;            ///< x of the arc's centre [m]; 0 for a straight
  double CentreY = 0;            ///< y of the arc's centre [m]; 0 for a straight
  double Curvature = 0;          ///< 1 / radius [1/m]; positive turns anticlockwise, 0 is straight
  double VerticalCurvature = 0;  ///< 1 / vertical radius [1/m]; 0 for none
  double Bank = 0;               ///< bank angle [deg]
  double Grade = 0;              ///< slope angle along the direction of travel [deg]; positive climbs
  double Grip = 0;               ///< local grip modifier as a fraction (1 means 100 %)
  double Length = 0;             ///< length of the element or segment [m]
  double Distance = 0;           ///< element: distance to its end; segment: distance of the lap to its start [m]
  int32_t Gear = 0;              ///< imposed gear; 0 leaves the choice to the powertrain model
  int32_t EngineMap = 0;         ///< engine map index
  double WindSpeed = 0;          ///< local wind speed [m/s]
  double WindDirection = 0;      ///< local wind direction [deg]
  double OffsetCzF = 0;          ///< offset added to the front downforce coefficient
  double OffsetCzR = 0;          ///< offset added to the rear downforce coefficient
  double OffsetCx = 0;           ///< offset added to the drag coefficient
  int32_t EnergyFunction = 0;    ///< energy-function code (segments: on the element's first segment only)
  double EnergyData = 0;         ///< data value of the energy function (segments: first segment only)
  int32_t LastSegment = 0;       ///< number of the element's last segment (elements only)
  int32_t ParentElement = 0;     ///< number of the element the segment belongs to (segments only)
};

/// The track component: element table, segments, segment queries, file and validation.
class Track : public Component<Track> {
public:
  /// Columns of the element table.
  enum EElementColumn : int32_t {
    eColX = 0,
    eColY = 1,
    eColGrade = 2,
    eColRadius = 3,
    eColBank = 4,
    eColGrip = 5,
    eColGear = 6,
    eColVerticalRadius = 7,
    eColEngineMap = 8,
    eColWindSpeed = 9,
    eColWindDirection = 10,
    eColOffsetCzF = 11,
    eColOffsetCzR = 12,
    eColOffsetCx = 13,
    eColEnergyFunction = 14,
    eColEnergyData = 15,
  };
  /// Number of columns of the element table.
  static constexpr int32_t kElementColumns = 16;
  /// The current file version.
  static constexpr std::string_view kFileVersion = "TRACK 2.10";
  /// The most segments a lap is cut into: each segment holds a row of every result channel (about 2.4 KB
  /// with its track record), so a million is gigabytes already; a resolution above it is refused by Refresh
  /// before anything is made.
  static constexpr int32_t kMaxSegments = 1'000'000;

  /// What the track file holds: the element table and the properties (internal units). The segments
  /// are derived by Refresh and stay outside, so a text taken in keeps them until the next Refresh.
  struct Data {
    int32_t elementCount = 0;
    platform::DoubleArray elementTable;  ///< rows 0 to max(count, 1) - 1, columns 0 to 15
    int32_t resolution = 1000;
    int32_t startElement = 1;
    double trackLengthOfficial = 0;  ///< [m]
    bool useOfficialTrackLength = false;
    bool useRegenTorqueDemand = false;
    int32_t boostDemandType = 0;
  };
  /// The track file's fields.
  static const FieldList<Data>& Fields();

  /// A new, empty track (Initialise).
  Track();

  /// "Track".
  const char* Name() const override { return "Track"; }
  /// Errors of a text taken in name the track's read ("Track.DataRead"), as its file reads do.
  std::string StateLetErrorSource() const override { return "Track.DataRead"; }
  /// Reads a track file; true on success. The read starts from a new track, so until the next Refresh
  /// the segments, element records and lap length are those of an empty track.
  bool DataRead(const std::string& asFilePath) override;

  // --- element table and properties -------------------------------------------------------------

  /// Number of elements.
  int32_t ElementCount() const noexcept { return data_.elementCount; }
  /// A copy of the element table (rows 0 to ElementCount - 1, columns 0 to 15; one row of zeros when
  /// empty) with distances, speeds and angles in the given unit codes.
  platform::DoubleArray ElementDataTable2(int32_t aeDistanceUnitsName = eUCDistance_m,
                                          int32_t aeSpeedUnitsName = eUCSpeed_m_per_s,
                                          int32_t aeAngleUnitsName = eUCAngle_deg) const;
  /// Replaces the element table (rows and columns from 0, at least 6 columns). A one-row table of
  /// zeros (what the getter gives for an empty track) clears the track; any other one-row table is one
  /// element. A table of the wrong shape, a cell that is not a finite number or an unknown unit code
  /// raises and leaves the track unchanged. Does not refresh.
  void SetElementDataTable2(const platform::DoubleArray& table, int32_t aeDistanceUnitsName = eUCDistance_m,
                            int32_t aeSpeedUnitsName = eUCSpeed_m_per_s, int32_t aeAngleUnitsName = eUCAngle_deg);
  /// ElementDataTable2 with speeds in m/s and angles in degrees.
  platform::DoubleArray ElementDataTable(int32_t aeDistanceUnitsName = eUCDistance_m) const;
  /// SetElementDataTable2 with speeds in m/s and angles in degrees.
  void SetElementDataTable(const platform::DoubleArray& table, int32_t aeDistanceUnitsName = eUCDistance_m);
  /// Replaces the element table by one built from a logged lap (distance, lateral acceleration and
  /// speed channels of the imported data); true when replaced, else false with the reason in
  /// `asStatusMsg` and the track as it was. Does not refresh.
  bool GenerateTrackData(const bku::CImportColumnData& aoImportData, double arOffsetAngle, double arGLatGain,
                         double arGLatOffset, const std::string& asLapDist, const std::string& asGLat,
                         const std::string& asSpeed, bool abIsJoined, bool abIsInvertedGLat, std::string& asStatusMsg);
  /// Distance from the start of element 1 to the end of the element [distance unit] (last Refresh; 0 for 0).
  double ElementDistance(int32_t anElementIndex, int32_t aeUnitsName = eUCDistance_m) const;
  /// Length of the element [distance unit] (last Refresh; 0 for 0).
  double ElementLength(int32_t anElementIndex, int32_t aeUnitsName = eUCDistance_m) const;
  /// Lap length, the sum of the element lengths of the last Refresh [distance unit].
  double TrackLength(int32_t aeUnitsName = eUCDistance_m) const;
  /// The official lap length given by the user [distance unit].
  double TrackLengthOfficial(int32_t aeUnitsName = eUCDistance_m) const;
  /// Sets the official lap length [distance unit]; a value that is not a finite number raises 380.
  void SetTrackLengthOfficial(double value, int32_t aeUnitsName = eUCDistance_m);
  /// Whether the official lap length is the one to report.
  bool UseOfficialTrackLength() const noexcept { return data_.useOfficialTrackLength; }
  /// Sets whether the official lap length is the one to report.
  void SetUseOfficialTrackLength(bool value) noexcept { data_.useOfficialTrackLength = value; }
  /// Whether regeneration is demanded as a torque (true) rather than a power.
  bool UseRegenTorqueDemand() const noexcept { return data_.useRegenTorqueDemand; }
  /// Sets whether regeneration is demanded as a torque (true) rather than a power.
  void SetUseRegenTorqueDemand(bool value) noexcept { data_.useRegenTorqueDemand = value; }
  /// Number of segments aimed at for the whole lap.
  int32_t Resolution() const noexcept { return data_.resolution; }
  /// Sets the resolution, stored without a check; Refresh refuses a resolution below 1.
  void SetResolution(int32_t value) noexcept { data_.resolution = value; }
  /// The element with which the lap starts (from 1).
  int32_t StartElement() const noexcept { return data_.startElement; }
  /// Sets the start element, stored without a check; Refresh refuses one outside 1 to ElementCount.
  void SetStartElement(int32_t value) noexcept { data_.startElement = value; }
  /// How the energy model reads boost demand data: 0 torque, 1 power, 2 map.
  int32_t BoostDemandType() const noexcept { return data_.boostDemandType; }
  /// Sets the boost demand type; anything but 0, 1 or 2 raises 8004843F and keeps the old value.
  void SetBoostDemandType(int32_t value);

  /// Raised with "Pre-processing track data..." when Refresh starts and with "" when it ends.
  platform::Event<const std::string&> StatusMessageChange;

  // --- segmentation ----------------------------------------------------------------------------

  /// Rebuilds element records, lap length, segments and the flying-lap start segment from the table.
  /// A resolution below 1, a start element outside 1 to ElementCount, a first element of zero length or
  /// a track too large to measure raises before anything is changed. An empty table leaves no segments.
  void Refresh() override;
  /// The element before this one in lap order (ElementCount for element 1).
  int32_t PreviousElement(int32_t anElement) const;
  /// The element after this one in lap order (element 1 after the last).
  int32_t NextElement(int32_t anElement) const;

  // --- segment queries (values of the last Refresh) --------------------------------------------

  /// Number of segments.
  int32_t SegmentCount() const noexcept { return segmentCount_; }
  /// End point x of the segment [distance unit]; segment 0 is the lap's start point.
  double SegmentX(int32_t anSegmentIndex, int32_t aeUnitsName = eUCDistance_m) const;
  /// End point y of the segment [distance unit].
  double SegmentY(int32_t anSegmentIndex, int32_t aeUnitsName = eUCDistance_m) const;
  /// Elevation at the end point of the segment [distance unit]; 0 at the start of the lap.
  double SegmentZ(int32_t anSegmentIndex, int32_t aeUnitsName = eUCDistance_m) const;
  /// Length of the segment [distance unit].
  double SegmentLength(int32_t anSegmentIndex, int32_t aeUnitsName = eUCDistance_m) const;
  /// Distance from the start of the lap to the start of the segment [distance unit].
  double SegmentDistance(int32_t anSegmentIndex, int32_t aeUnitsName = eUCDistance_m) const;
  /// Curvature [1/distance unit]; positive turns anticlockwise, 0 is straight.
  double SegmentInvRadius(int32_t anSegmentIndex, int32_t aeUnitsName = eUCDistance_m) const;
  /// Vertical curvature [1/distance unit].
  double SegmentInvVerticalRadius(int32_t anSegmentIndex, int32_t aeUnitsName = eUCDistance_m) const;
  /// Local wind speed [speed unit].
  double SegmentWindSpeed(int32_t anSegmentIndex, int32_t aeUnitsName = eUCSpeed_m_per_s) const;
  /// Local wind direction as entered [angle unit].
  double SegmentWindDirection(int32_t anSegmentIndex, int32_t aeUnitsName = eUCAngle_deg) const;
  /// Bank angle [deg].
  double SegmentBanking(int32_t anSegmentIndex) const;
  /// Grade [deg].
  double SegmentGradient(int32_t anSegmentIndex) const;
  /// Local grip modifier as a fraction.
  double SegmentGripModifierLocal(int32_t anSegmentIndex) const;
  /// Offset added to the drag coefficient.
  double SegmentOffsetCx(int32_t anSegmentIndex) const;
  /// Offset added to the front downforce coefficient.
  double SegmentOffsetCzF(int32_t anSegmentIndex) const;
  /// Offset added to the rear downforce coefficient.
  double SegmentOffsetCzR(int32_t anSegmentIndex) const;
  /// Imposed gear (0: the powertrain model chooses).
  int32_t SegmentGear(int32_t anSegmentIndex) const;
  /// Engine map index.
  int32_t SegmentEngineMap(int32_t anSegmentIndex) const;
  /// Energy-function code: the element's on its first segment, 0 on its others.
  int32_t SegmentEnergyFunction(int32_t anSegmentIndex) const;
  /// Energy-function data: the element's on its first segment, 0 on its others.
  double SegmentEnergyData(int32_t anSegmentIndex) const;
  /// Number of the segment's element, as a double.
  double SegmentParentElement(int32_t anSegmentIndex) const;
  /// Direction of travel along the segment [deg], anticlockwise from +Y, between 0 and 360 (both excluded).
  double SegmentHeading(int32_t anSegmentIndex) const;
  /// Every segment's values: rows 0 (zeros) to SegmentCount, columns 0 to 16 (see EElementColumn,
  /// curvatures in place of radii, column 16 the distance), internal units.
  platform::DoubleArray SegmentDataTable() const;
  /// First segment of an element (segment 1 for StartElement).
  int32_t StartSegment(int32_t anElementIdx) const;

  /// The segment before this one on the lap (the last segment before segment 1).
  int32_t PreviousSegment(int32_t anSegment) const noexcept { return anSegment == 1 ? segmentCount_ : anSegment - 1; }
  /// The segment after this one on the lap (segment 1 after the last; 1 when there are none).
  int32_t NextSegment(int32_t anSegment) const noexcept {
    return segmentCount_ == 0 ? 1 : (anSegment % segmentCount_) + 1;
  }
  /// The segment at the peak of the corner that the segment lies in or leads into.
  int32_t FindApexSegment(int32_t anSegment) const;
  /// Direction of travel of the segment's whole element [deg], above 0 and up to 360.
  double SegmentDirection(int32_t anSegment) const;
  /// The segment at which a flying lap starts: the last segment of the tightest element.
  int32_t StartSegmentIndex() const noexcept { return startSegmentIndex_; }
  /// The element whose segments include the segment; error 80048439 when none does.
  int32_t currentElement(int32_t anSegment) const;

  // --- self-tests ------------------------------------------------------------------------------

  /// The track's self-tests: the metric and the imperial sample through "Track.trk", then the older
  /// versions 2.5 and 2.6; every name goes to `failed` or `passed`. Neither reads nor changes this track.
  void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) const;
  /// The older track files "ref self test track v2.5.trk" and "v2.6.trk" must read as the samples of
  /// their columns; files "SelfTest_Serialise_Track_Legacy" once per file.
  static void SelfTest_Serialise_Track_Legacy(const MLibDataClass::SelfTestRun& run, bku::TestList& failed,
                                              bku::TestList& passed);
  /// The sample track of three elements, columns 0 to 10 in metres, m/s and degrees.
  static std::unique_ptr<Track> CreateSampleTrack();
  /// The sample track given in feet, inches per second and degrees.
  static std::unique_ptr<Track> CreateSampleTrackImperial();
  /// The sample track with the columns of a "TRACK 2.5" file (0 to 7).
  static std::unique_ptr<Track> CreateSampleTrackLegacy25();
  /// The sample track with the columns of a "TRACK 2.6" file (0 to 8).
  static std::unique_ptr<Track> CreateSampleTrackLegacy26();

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  bool StateLetReadsTextAlone() const override { return true; }
  /// Every object is alike once initialised.
  const std::string* InitialisedState() const override { return &InitialisedStateOf<Track>(); }
  std::vector<std::string> CompatibleVersions() const override;
  void ResetData() override;
  /// A file read depends on the file's text alone: its data replaced whole (the segments are cleared after it).
  bool KeepsReads() const override { return true; }
  void Validate(std::string& problems) const override;

private:
  /// The checked segment record (error 9 outside 0 to SegmentCount).
  const TrackPiece& SegmentAt(int32_t s) const;
  /// Sets what Refresh derives to that of an empty track: no segments, zeroed records, lap length 0.
  void ClearDerived();

  friend class Component<Track>;
  Data data_;

  // Derived by Refresh and replaced only by it, all together.
  std::vector<TrackPiece> elements_;  // 0 to element count; record 0 is the origin
  std::vector<TrackPiece> segments_;  // 0 to segment count; record 0 is the lap's start point
  std::vector<double> elementDirection_;  // [deg] per element, as SegmentDirection gives it
  std::vector<int32_t> apex_;             // per segment: the first segment from it whose curvature falls after it, 0 for none
  int32_t segmentCount_ = 0;
  int32_t startSegmentIndex_ = 0;
  double trackLength_ = 0;  // [m]
};

}  // namespace velmora
