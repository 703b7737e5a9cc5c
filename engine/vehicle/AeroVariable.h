// AeroVariable: the ride-height aero map of the car (downforce coefficient, drag coefficient and front
// balance over front and rear ride height) with the front-wing reference angle and rates, its ".ext"
// file (also the older "EXTENDED 1.2" layout and the untagged first-generation map), the clamped
// lookup that the aero module asks for every vehicle state, and its self-tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataComponent.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"
#include "utilities/Common.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

/// The aero map. `AeroDataTables` element (i, j, p): page p = 1 downforce coefficient Cz, 2 drag
/// coefficient Cx, 3 front balance [%]; rows i = 1..row count are front ride heights with their ordinate
/// in (i, 0, p); columns j = 1..column count are rear ride heights with their ordinate in (0, j, p);
/// page 0 and (0, 0, p) carry nothing. Ordinates are held in [mm]; the page values are never converted.
/// Any change of the tables (AeroDataTables let, State let, DataRead) must be followed by Refresh
/// before the next lookup.
class AeroVariable : public Component<AeroVariable> {
public:
  /// The file version written.
  static constexpr std::string_view kFileVersion = "EXTENDED 2.0";

  /// What the map's file holds. `tables` is the map in millimetres (see the class); the counts are the
  /// upper bounds of its first two dimensions.
  struct Data {
    int32_t rowCount = 1;     ///< front ride-height ordinates
    int32_t columnCount = 1;  ///< rear ride-height ordinates
    platform::DoubleArray tables{platform::Bounds{0, 1}, platform::Bounds{0, 1}, platform::Bounds{0, 3}};
    double frontWingAngleRef = 0;
    double frontWingCzfRate = 0;
    double frontWingCzrRate = 0;
    double frontWingCxRate = 0;
  };
  /// The map file's fields.
  static const FieldList<Data>& Fields();

  /// An all-zero 1 by 1 map, refreshed.
  AeroVariable() { InitialiseConstructed(); }

  /// "AeroVariable".
  const char* Name() const override { return "AeroVariable"; }

  /// A copy of the tables with the ride-height ordinates of pages 1 and up in a displacement unit
  /// (`eUCDisplacement_mm` or `eUCDisplacement_in`; -1 the display unit).
  platform::DoubleArray AeroDataTables(int32_t aeDisplacementUnits = eUCDisplacement_mm) const;
  /// Stores a 3-D table whose ordinates are in a displacement unit; the row and column counts follow
  /// its bounds. Does not refresh.
  void SetAeroDataTables(const platform::DoubleArray& table, int32_t aeDisplacementUnits = eUCDisplacement_mm);
  /// Front wing angle at which the map holds (the unit of the aero module's front wing angle).
  double FrontWingAngleRef() const noexcept { return data_.frontWingAngleRef; }
  void SetFrontWingAngleRef(double value) noexcept { data_.frontWingAngleRef = value; }
  /// Change of the drag coefficient per unit of front wing angle.
  double FrontWingCxRate() const noexcept { return data_.frontWingCxRate; }
  void SetFrontWingCxRate(double value) noexcept { data_.frontWingCxRate = value; }
  /// Change of the front downforce coefficient per unit of front wing angle.
  double FrontWingCzfRate() const noexcept { return data_.frontWingCzfRate; }
  void SetFrontWingCzfRate(double value) noexcept { data_.frontWingCzfRate = value; }
  /// Change of the rear downforce coefficient per unit of front wing angle.
  double FrontWingCzrRate() const noexcept { return data_.frontWingCzrRate; }
  void SetFrontWingCzrRate(double value) noexcept { data_.frontWingCzrRate = value; }

  /// Reads the map's file; true on success. A file without any version field is a first-generation map
  /// and is imported; any other file goes through the component read, whose errors it raises (53 for a
  /// missing file; source "AeroVariable.DataRead"). A failed read or import changes nothing; the
  /// import's errors name the file.
  bool DataRead(const std::string& asFilePath) override;

  /// Makes the front-wing deltas and the lookup map from the data.
  void Refresh() override;

  // --- engine-internal operations of the aero module ---

  /// The aero module's front wing angle, handed over before Refresh; never stored in the file.
  double FrontWingAngle() const noexcept { return frontWingAngle_; }
  void SetFrontWingAngle(double value) noexcept { frontWingAngle_ = value; }
  /// Front downforce-coefficient delta of the front wing angle, as of the last Refresh.
  double FrontWingDeltaCzf() const noexcept { return frontWingDeltaCzf_; }
  /// Rear downforce-coefficient delta of the front wing angle, as of the last Refresh.
  double FrontWingDeltaCzr() const noexcept { return frontWingDeltaCzr_; }
  /// Drag-coefficient delta of the front wing angle, as of the last Refresh.
  double FrontWingDeltaCx() const noexcept { return frontWingDeltaCx_; }
  /// The downforce coefficient, drag coefficient and front balance [%] at a front and a rear ride height
  /// [mm], each height first clamped to page 1's ordinates (`clipped` true when either was); bilinear on
  /// each page. Reads the lookup map of the last Refresh; allocates nothing. On a map whose ride heights rise
  /// strictly the search for each height's interval starts from the last lookup's, which the map keeps.
  void AeroCoeffsAtRideHeights(double arFrontRideHeight, double arRearRideHeight, double& cz, double& cx,
                               double& balance, bool& clipped) const;

  /// Runs the map's write-and-read-back self-tests, adding each test's name to `failed` or `passed`.
  void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed);
  /// The first self-test sample, its ordinates given in millimetres.
  static std::unique_ptr<AeroVariable> CreateSampleAeroVariable1();
  /// The second self-test sample: the same map with its ordinates given in inches.
  static std::unique_ptr<AeroVariable> CreateSampleAeroVariable2();

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  /// Every object is alike once initialised: the wing angle and units it keeps are not in its text.
  const std::string* InitialisedState() const override { return &InitialisedStateOf<AeroVariable>(); }
  std::vector<std::string> CompatibleVersions() const override { return {"EXTENDED 1.2"}; }
  void Validate(std::string& problems) const override;

private:
  /// Turns three 2-D tables of the older orientation (first index rear, second front) into the map of `d`.
  static void Legacy_Import_Tables(Data& d, const platform::DoubleArray& lift, const platform::DoubleArray& drag,
                                   const platform::DoubleArray& balance);
  /// Imports a first-generation map file; false when it does not exist. Errors are raised with the source
  /// "AeroVariable.Legacy_Import_Original".
  bool Legacy_Import_Original(const std::string& asFilePath);

  friend class Component<AeroVariable>;
  Data data_;
  // The aero module's front wing angle, no part of the data; and what Refresh makes of them (a read
  // leaves these as they were).
  double frontWingAngle_ = 0;
  double frontWingDeltaCzf_ = 0;
  double frontWingDeltaCzr_ = 0;
  double frontWingDeltaCx_ = 0;
  platform::DoubleArray lookup_;  // (0..column count, 0..row count, 1..3): the tables transposed
  bool lookupAxesShared_ = false;  // every page of lookup_ has the first page's ride heights, bit for bit
  /// Whether the lookup may take its cells as the kept ones say: the pages share their ride heights, at least two
  /// of each, and both run strictly upwards in finite steps, so each ride height lies in one interval only.
  bool lookupGrid_ = false;
  /// With `lookupGrid_`: the row and column counts it was made for, where each page's element (0, 0) lies in
  /// lookup_, the distance from one front ride height's column to the next, and page 1's first and last front and
  /// rear ride heights.
  int32_t gridRows_ = 0;
  int32_t gridColumns_ = 0;
  std::array<std::size_t, 3> lookupPages_{};
  std::ptrdiff_t lookupColumnStride_ = 0;
  double frontLow_ = 0, frontHigh_ = 0, rearLow_ = 0, rearHigh_ = 0;
  /// The rear and front intervals of the last lookup on the grid: a car's ride heights move little from one
  /// lookup to the next, and the search for the next cell starts from them (any start finds the same cell).
  mutable int32_t rearCell_ = 1;
  mutable int32_t frontCell_ = 1;
};

}  // namespace velmora
