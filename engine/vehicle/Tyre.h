// The tyre component: one tyre's measured tables (lateral force, aligning torque, loaded and rolling
// radius, friction-ellipse shape factor) and coefficients, its ".td1" file, and the radius,
// vertical-force, rolling and lateral-force queries the solvers ask per state, handed to the
// external tyre model library when the event uses it.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataComponent.h"
#include "foundation/FieldAccess.h"
#include "foundation/MMaths.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"
#include "utilities/Common.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

class TyreSet;
class XMTyre2;

/// Status of the friction ellipse: longitudinal grip left, none left, or the lateral force alone exceeds the grip.
enum ETyreStatus : int32_t {
  eTyreStatusOk = 0,         ///< "ok": longitudinal grip is left
  eTyreStatusLimit = 1,      ///< "limit": the lateral force uses all the grip
  eTyreStatusSaturated = 2,  ///< "saturated": the lateral force exceeds the grip
};

/// The status text of an ellipse status: "ok", "limit" or "saturated".
const char* TyreStatusText(ETyreStatus status) noexcept;

/// One tyre: its data tables, coefficients and switches, its place on the car (corner, side, owning tyre set)
/// and its use of the external tyre model.
///
/// Tables are self-describing 0-based arrays: row ordinates in column 0, column ordinates in row 0, and, for
/// 3-D tables, the page ordinate in cell (0, 0, page) with page 0 unused. Values are held in internal units
/// (N, N.m, m/s, mm, deg); the optional units arguments name the unit of the value passed or answered
/// (default: the internal unit). Under full external use (interface version 210 or later) the tyre's state,
/// file, path, dirtiness, validity and queries are the external library's, in the slot of its corner; under
/// partial use (version 200) only the radius and vertical-force queries are. Lets, State let and DataRead never
/// refresh: the derived tables describe the data of the last Refresh.
class Tyre : public Component<Tyre> {
public:
  /// The file version written.
  static constexpr std::string_view kFileVersion = "TYRE DATA 2.5";

  /// The counts (upper bounds) of a table: rows, columns and, for 3-D tables, pages.
  struct TableCounts {
    int32_t rows = 1;   ///< row ordinates 1 to rows
    int32_t cols = 1;   ///< column ordinates 1 to cols
    int32_t pages = 1;  ///< pages 1 to pages (2-D tables: unused)
  };

  /// What the file holds (internal units): the tables with their counts, the coefficients and switches.
  struct Data {
    platform::DoubleArray lateralForce = ZeroTable();
    platform::DoubleArray aligningTorque = ZeroTable();
    platform::DoubleArray loadedRadius = ZeroTable();
    platform::DoubleArray rollingRadiusTable = ZeroTable();
    platform::DoubleArray shapeFactor = platform::DoubleArray({0, 1}, {0, 1});
    TableCounts lateralForceCounts;
    TableCounts aligningTorqueCounts;
    TableCounts loadedRadiusCounts;
    TableCounts rollingRadiusCounts;
    TableCounts shapeFactorCounts{1, 1, 0};
    double feLossCoefficient = 0;
    double feShapeFactorFixed = 0;
    double springRate = 0;  ///< [N/mm]
    double rollingResistanceCoeff = 0;
    double slipRatioFixed = 0;
    double slipAngleModifier = 1;
    double rollingRadius = 0;  ///< [mm]
    bool isFixedFEShapeFactor = true;
    bool isFixedSpringRate = true;
    bool isFixedRollingRadius = true;
    std::string loadedRadiusComponentName;

    /// A 3-D table of zeros with rows, columns and pages 0 to 1.
    static platform::DoubleArray ZeroTable() { return platform::DoubleArray({0, 1}, {0, 1}, {0, 1}); }
  };
  /// The tyre file's fields.
  static const FieldList<Data>& Fields();
  /// The fixed values with units, as their accessors and the file's fields reach them.
  static constexpr Quantity<Data> kSpringRate{&Data::springRate, {eUCSpringRate}};
  static constexpr Quantity<Data> kRollingRadius{&Data::rollingRadius, {eUCDisplacement}};
  /// The fixed longitudinal slip and the cornering stiffness modifier, held as fractions and shown in
  /// percent; their accessors take no unit.
  static constexpr Quantity<Data> kSlipRatioFixed{&Data::slipRatioFixed, {eUCScalar_percent}};
  static constexpr Quantity<Data> kSlipAngleModifier{&Data::slipAngleModifier, {eUCScalar_percent}};
  /// The fixed-model coefficients, held and given as they are.
  static constexpr Quantity<Data> kFELossCoefficient{&Data::feLossCoefficient};
  static constexpr Quantity<Data> kFEShapeFactorFixed{&Data::feShapeFactorFixed};
  static constexpr Quantity<Data> kRollingResistanceCoeff{&Data::rollingResistanceCoeff};

  /// A tyre at its defaults: no corner, no side, no owner, not in external use.
  Tyre();
  ~Tyre() override;

  /// "Tyre": the class name of reports, errors and sources.
  const char* Name() const override { return "Tyre"; }
  /// The tyre's own name: the short position name of its corner, a blank and "Tyre" ("FL Tyre"; " Tyre" without corner).
  std::string TyreName() const;

  // --- component contract (with the external hand-over) -----------------------------------------

  /// Resets the data to defaults without refreshing: external use off, description and file path empty,
  /// derived lateral tables emptied. Corner, side, owner, LoadedRadiusComponentName, the slip-angle limit and
  /// the deflection data stay.
  void Initialise(const platform::VariantArray& avParamarray = {}) override;
  /// The state text: the library's (full external use) or the "TYRE DATA 2.5" file text. Source "Tyre.State".
  std::string State() const override;
  /// Loads a state text: into the library or the saved external text (full external use), else a file text
  /// of any version read (which re-initialises the tyre). On error nothing changes. Source "Tyre.State".
  void SetState(const std::string& asState) override;
  /// Reads the tyre's file (full external use: into the library slot); true on success. Source "Tyre.DataRead".
  bool DataRead(const std::string& asFilePath) override;
  /// Writes the tyre's file (full external use: by the library); true on success. Source "Tyre.DataWrite".
  bool DataWrite(const std::string& asFilePath) override;
  /// The file path: the library slot's (full external use) or that of the last read or write.
  std::string Filepath() const override;
  /// Whether the tyres differ within the tolerances of the tyre data. Source "Tyre.IsDifferent".
  bool IsDifferent(const DataComponent& aoRefObject) const override;
  /// Whether the tyre holds changes not read from or written to its file.
  bool IsDirty() const override;
  /// True marks the tyre changed, false clean as it is; no effect under full external use.
  void SetIsDirty(bool abIsDirty) override;
  /// A detached copy with this tyre's switches, corner, data and dirtiness, refreshed; never raises.
  std::unique_ptr<Tyre> Clone() const;
  /// Clone, for callers that hold the component as a DataComponent.
  std::unique_ptr<DataComponent> CloneComponent() const override { return Clone(); }
  /// Builds the derived tables (deflection curves, friction coefficients, peaks, slip-angle limit); nothing under
  /// full external use. Error 8004843A "Alt tyre model" when the library cannot load the loaded-radius component;
  /// error 80048439 when the derived tables cannot be built.
  void Refresh() override;
  /// Becomes what Refresh would make of this tyre, from a tyre of its own model whose Refresh succeeded and
  /// that has held the same data since (this one took its read, TakeReadOf): the derived tables are copied
  /// rather than built again. The deflection curves are this tyre's own under a fixed spring rate, which
  /// Refresh leaves as they are.
  void TakeRefreshOf(const Tyre& refreshed);

  // --- tables -------------------------------------------------------------------------------------

  /// Lateral force [N] over slip angle [deg] (rows), vertical load [N] (columns) and camber [deg] (pages);
  /// loads and forces in `aeForceUnitsName`.
  platform::DoubleArray LateralForceDataTable(int32_t aeForceUnitsName = eUCForce_N) const;
  /// Stores the lateral-force table and its counts; a table that is not 3-D from 0 changes nothing.
  void SetLateralForceDataTable(const platform::DoubleArray& table, int32_t aeForceUnitsName = eUCForce_N);
  /// Aligning torque [N.m] over slip angle [deg], vertical load [N] and camber [deg].
  platform::DoubleArray AligningTorqueDataTable(int32_t aeForceUnitsName = eUCForce_N,
                                                int32_t aeTorqueUnitsName = eUCTorque_N_m) const;
  /// Stores the aligning-torque table and its counts; error 9 (and no change) for a table that is not 3-D from 0.
  void SetAligningTorqueDataTable(const platform::DoubleArray& table, int32_t aeForceUnitsName = eUCForce_N,
                                  int32_t aeTorqueUnitsName = eUCTorque_N_m);
  /// Loaded radius [mm] over speed [m/s] (rows), vertical load [N] (columns) and camber [deg] (pages, unconverted).
  platform::DoubleArray LoadedRadiusDataTable(int32_t aeForceUnitsName = eUCForce_N,
                                              int32_t aeSpeedUnitsName = eUCSpeed_m_per_s,
                                              int32_t aeDisplacementUnitsName = eUCDisplacement_mm) const;
  /// Stores the loaded-radius table and its counts; a table that is not 3-D from 0 changes nothing.
  void SetLoadedRadiusDataTable(const platform::DoubleArray& table, int32_t aeForceUnitsName = eUCForce_N,
                                int32_t aeSpeedUnitsName = eUCSpeed_m_per_s,
                                int32_t aeDisplacementUnitsName = eUCDisplacement_mm);
  /// Rolling radius [mm] over speed [m/s] (rows), vertical load [N] (columns) and camber [deg] (pages, unconverted).
  platform::DoubleArray RollingRadiusDataTable(int32_t aeForceUnitsName = eUCForce_N,
                                               int32_t aeSpeedUnitsName = eUCSpeed_m_per_s,
                                               int32_t aeDisplacementUnitsName = eUCDisplacement_mm) const;
  /// Stores the rolling-radius table and its counts; a table that is not 3-D from 0 changes nothing.
  void SetRollingRadiusDataTable(const platform::DoubleArray& table, int32_t aeForceUnitsName = eUCForce_N,
                                 int32_t aeSpeedUnitsName = eUCSpeed_m_per_s,
                                 int32_t aeDisplacementUnitsName = eUCDisplacement_mm);
  /// Friction-ellipse shape factor (ratio of longitudinal to lateral grip) over vertical load [N] (rows) and camber [deg].
  platform::DoubleArray FEShapeFactorTable(int32_t aeForceUnitsName = eUCForce_N) const;
  /// Stores the shape-factor table and its counts; a table that is not 2-D from 0 changes nothing.
  void SetFEShapeFactorTable(const platform::DoubleArray& table, int32_t aeForceUnitsName = eUCForce_N);

  /// Counts of the lateral-force table (slip angles, vertical loads, cambers).
  TableCounts LateralForceCounts() const noexcept { return data_.lateralForceCounts; }
  /// Counts of the aligning-torque table (slip angles, vertical loads, cambers).
  TableCounts AligningTorqueCounts() const noexcept { return data_.aligningTorqueCounts; }
  /// Counts of the loaded-radius table (speeds, vertical loads, cambers).
  TableCounts LoadedRadiusCounts() const noexcept { return data_.loadedRadiusCounts; }
  /// Counts of the rolling-radius table (speeds, vertical loads, cambers).
  TableCounts RollingRadiusCounts() const noexcept { return data_.rollingRadiusCounts; }
  /// Counts of the shape-factor table (vertical loads, cambers).
  TableCounts ShapeFactorCounts() const noexcept { return data_.shapeFactorCounts; }

  // --- coefficients and switches ----------------------------------------------------------------

  /// Exponent of the grip scaling outside the load range of the lateral-force table.
  double FELossCoefficient() const noexcept { return kFELossCoefficient.Held(data_); }
  void SetFELossCoefficient(double value) noexcept { kFELossCoefficient.SetHeld(data_, value); }
  /// The fixed friction-ellipse shape factor.
  double FEShapeFactorFixed() const noexcept { return kFEShapeFactorFixed.Held(data_); }
  void SetFEShapeFactorFixed(double value) noexcept { kFEShapeFactorFixed.SetHeld(data_, value); }
  /// True: the fixed shape factor applies; false: the shape-factor table.
  bool IsFixedFEShapeFactor() const noexcept { return data_.isFixedFEShapeFactor; }
  void SetIsFixedFEShapeFactor(bool value) noexcept { data_.isFixedFEShapeFactor = value; }
  /// True: vertical stiffness from SpringRate; false: from the loaded-radius table.
  bool IsFixedSpringRate() const noexcept { return data_.isFixedSpringRate; }
  void SetIsFixedSpringRate(bool value) noexcept { data_.isFixedSpringRate = value; }
  /// True: rolling radius from RollingRadius; false: from the rolling-radius table.
  bool IsFixedRollingRadius() const noexcept { return data_.isFixedRollingRadius; }
  void SetIsFixedRollingRadius(bool value) noexcept { data_.isFixedRollingRadius = value; }
  /// Tyre vertical spring rate [N/mm].
  double SpringRate(int32_t aeUnitsName = eUCSpringRate_N_per_mm) const;
  void SetSpringRate(double value, int32_t aeUnitsName = eUCSpringRate_N_per_mm);
  /// File title of the separate loaded-radius data of the external tyre model (partial use).
  const std::string& LoadedRadiusComponentName() const noexcept { return data_.loadedRadiusComponentName; }
  void SetLoadedRadiusComponentName(std::string value) { data_.loadedRadiusComponentName = std::move(value); }
  /// Rolling resistance force per unit of vertical load.
  double RollingResistanceCoeff() const noexcept { return kRollingResistanceCoeff.Held(data_); }
  void SetRollingResistanceCoeff(double value) noexcept { kRollingResistanceCoeff.SetHeld(data_, value); }
  /// The longitudinal slip ratio the model uses.
  double SlipRatioFixed() const noexcept { return kSlipRatioFixed.Held(data_); }
  void SetSlipRatioFixed(double value) noexcept { kSlipRatioFixed.SetHeld(data_, value); }
  /// Factor on the slip-angle ordinates of the lateral data.
  double SlipAngleModifier() const noexcept { return kSlipAngleModifier.Held(data_); }
  void SetSlipAngleModifier(double value) noexcept { kSlipAngleModifier.SetHeld(data_, value); }
  /// Fixed rolling radius [mm]; under partial external use the library's rolling radius.
  double RollingRadius(int32_t aeUnitsName = eUCDisplacement_mm) const;
  void SetRollingRadius(double value, int32_t aeUnitsName = eUCDisplacement_mm);

  // --- model state (engine-internal) ------------------------------------------------------------

  /// Whether the tyre uses the external tyre model (fully or partially).
  bool AltTyreUse() const noexcept { return fullAltUse_ || partialAltUse_; }
  /// Switches the external model: full use with interface version 210 or later, partial with exactly 200.
  void SetAltTyreUse(bool abUse);
  /// True when no tyre set owns the tyre or its owner is not the current event's tyre set.
  bool IsDetached() const noexcept;
  /// Sets the owning tyre set (none: detached).
  void SetParentTyreSet(const TyreSet* aoTyreSet) noexcept { owner_ = aoTyreSet; }
  /// The corner (EPosition 4 to 7; 0 when not set): the library slot and the source of TyreName.
  int32_t Corner() const noexcept { return corner_; }
  void SetCorner(int32_t anCorner) noexcept { corner_ = anCorner; }
  /// 1 for a left-hand tyre (lateral quantities mirrored); any other value behaves as right.
  void SetSide(int32_t anSide) noexcept { side_ = anSide; }
  /// Under full external use: hands a detached tyre's saved state to the library once it is attached.
  void SyncAltState();

  // --- radius, vertical force and rolling (solver queries; sv is the state vector, passed on to the library) ---

  /// Builds the deflection curves from the loaded-radius table (partial use: loads the loaded-radius component
  /// into the library; fixed spring rate: nothing).
  void RefreshLoadedRadiusData();
  /// Loaded radius [mm] at speed [m/s], vertical load [N] (negative taken as 0) and camber [deg].
  double LoadedRadius(double speed, double load, double camber, platform::DoubleArray& sv) const;
  /// The same, the loaded-radius table's camber pages read from `keep` where an earlier call with it read them
  /// (bit for bit the same answer): the caller asks with one keep only at this speed and load.
  double LoadedRadius(double speed, double load, double camber, platform::DoubleArray& sv,
                      MMaths::Table3dPageKeep& keep) const;
  /// Bounds [mm] of every answer LoadedRadius gives at no load, whatever the speed and camber (its rounding
  /// included). False where it cannot bound them, and where a lookup at no load might raise: an external model
  /// answers, or the table's ordinates or the values a lookup at no load reads are not all finite (within ±1e300).
  bool FreeRadiusRange(double& lowest, double& highest) const;
  /// Vertical force [N] at speed [m/s] (negative taken as 0), deflection [mm] and camber [deg]; 0 for no deflection.
  double TyreForce(double speed, double deflection, double camber, platform::DoubleArray& sv) const;
  /// Vertical force [N] from the deflection curves at camber [deg], speed [m/s] and deflection [mm].
  double LoadFromDeflection(double camber, double speed, double deflection) const;
  /// Vertical force [N] from the deflection curves of one camber page (from 0) at speed [m/s] and deflection [mm].
  double LoadFromDeflectionOnPage(int32_t page, double speed, double deflection) const;
  /// Rolling radius [mm] at speed [m/s], vertical load [N] and camber [deg].
  double FindRollingRadius(double speed, double load, double camber, platform::DoubleArray& sv) const;
  /// Rolling resistance force [N] at speed [m/s], vertical load [N] and camber [deg]; error 80048436 when the
  /// generic library's rolling-resistance hook fails.
  double FindRollingResistance(double speed, double load, double camber, platform::DoubleArray& sv) const;
  /// The longitudinal slip ratio at speed [m/s] and vertical load [N].
  double SlipRatio(double speed, double load) const noexcept;
  /// Wheel surface speed [m/s] at road speed [m/s] and vertical load [N].
  double WheelSpeedWithSlip(double speed, double load) const noexcept;

  /// A straight line of a deflection curve of n points as the interpolation with extrapolation takes it, and the
  /// span of deflections [lo, hi) it answers: line 0 (the first interval's) up to and including the second
  /// point, line i (1 to n - 2) from point i to point i + 1 (line 1 from above the second point, line n - 2 up
  /// to and including the last point), line n - 1 (the last interval's, from the last point) above the last
  /// point. `slope` is not a number where the interpolation would raise. The refresh draws n for each curve.
  struct DeflectionLine {
    double lo = 0;
    double hi = 0;
    double anchorX = 0;  ///< the deflection of the point the line is drawn from
    double anchorY = 0;  ///< its load
    double slope = 0;
  };

  /// TyreForce at one speed and camber, prepared for many deflections: the speed and camber brackets of the
  /// deflection curves are found once and each curve's search starts from where the first curve's last one
  /// ended, taking the line the refresh drew for the interval found. Every value
  /// is bit for bit TyreForce's; an external model, a fixed spring rate, or a value that cannot be taken the
  /// short way (not finite, coincident ordinates) is answered by TyreForce itself. Reads the tyre's curves in
  /// place: it must outlive no refresh of the tyre.
  class ForceLookup {
  public:
    ForceLookup(const Tyre& tyre, double speed, double camber, platform::DoubleArray& sv);
    /// Vertical force [N] at a deflection [mm]. A value that is not finite anywhere on the way makes the
    /// result not finite (the ordinate steps are finite and not 0), so one check at the end finds it.
    double operator()(double deflection) const {
      if (fast_ && deflection > 0) {
        // Inside the span every curve taken shares, each answers from its cached line (one test for all).
        const double load = lo_ <= deflection && deflection < hi_ ? Blended<true>(deflection) : Searched(deflection);
        if (std::isfinite(load)) return load;
      }
      return tyre_->TyreForce(speed_, deflection, camber_, *sv_);
    }
    /// The same, leaving every curve's cached line and search start in place: for a lookup aside from a walk (a
    /// rate measured about the walk's deflection), which then goes on from where it was.
    double Aside(double deflection) const {
      if (fast_ && deflection > 0) {
        const double load = lo_ <= deflection && deflection < hi_ ? Blended<true>(deflection) : Peeked(deflection);
        if (std::isfinite(load)) return load;
      }
      return tyre_->TyreForce(speed_, deflection, camber_, *sv_);
    }

  private:
    /// One deflection curve: deflections x[0..n-1] rising strictly, against the loads y[0..n-1] of the load axis,
    /// with its lines drawn at the refresh (`DeflectionLine`, n of them).
    struct Curve {
      const double* x = nullptr;
      const DeflectionLine* lines = nullptr;
      int32_t n = 0;
      /// The load at a deflection, by the straight line of the curve's interval (the end intervals extended):
      /// the interval of the last deflection answers at once when the deflection lies in its span, else the
      /// search starts from interval `start` (any of 1 to n - 2: it finds the same interval from each).
      double Load(double d, int32_t start) const {
        if (lo <= d && d < hi) return Cached(d);
        return Find(d, start);
      }
      /// The load by the cached line, for a deflection in its span.
      double Cached(double d) const { return slope * (d - anchorX) + anchorY; }
      /// Finds the interval of a deflection (the search starting from `start`) and caches its span and line;
      /// a line that cannot be taken (a step not finite) has a slope that is not a number.
      double Find(double d, int32_t start) const;
      /// Load's answer without caching anything: the cached line where d lies in its span, else the line of the
      /// interval found from `start`.
      double Peek(double d, int32_t start) const {
        if (lo <= d && d < hi) return Cached(d);
        int32_t found = start;
        const DeflectionLine& line = lines[LineOf(d, start, found)];
        return line.slope * (d - line.anchorX) + line.anchorY;
      }
      /// The line of a deflection's interval, as Find takes it, the search starting from interval `start`; `found`
      /// is set to the interval the search finds where it searches (a deflection above the second point and not
      /// above the last), else left as it is.
      int32_t LineOf(double d, int32_t start, int32_t& found) const;
      mutable int32_t hint = 1;  ///< the interval the last search inside the curve found
      mutable double lo = std::numeric_limits<double>::quiet_NaN();  ///< span [lo, hi) of the cached line
      mutable double hi = std::numeric_limits<double>::quiet_NaN();
      mutable double anchorX = 0;
      mutable double anchorY = 0;
      mutable double slope = 0;
    };
    /// The line through (0, y1) and (step, y2) at `weight`, as the interpolation between two points takes it.
    static double Blend(double y1, double y2, double step, double weight) { return (y2 - y1) / step * weight + y1; }
    /// The blended load at a deflection from the curves taken: each by its cached line (`kCached`: the deflection
    /// lies in every one's span) or by its Load.
    template <bool kCached>
    double Blended(double d) const {
      // The curves' deflections lie close together, so an interval the first curve has found is where the
      // others' searches start.
      const Curve& lead = curves_[0];
      const auto load = [&](const Curve& curve) { return kCached ? curve.Cached(d) : curve.Load(d, lead.hint); };
      double y = load(lead);
      if (blendSpeed_) y = Blend(y, load(curves_[1]), speedStep_, speedWeight_);
      if (blendCamber_) {
        double y2 = load(curves_[2]);
        if (blendSpeed_) y2 = Blend(y2, load(curves_[3]), speedStep_, speedWeight_);
        if (y != y2) y = Blend(y, y2, camberStep_, camberWeight_);
      }
      return y;
    }
    /// The blended load where a curve's search may move its span, and the span every curve taken shares after.
    double Searched(double d) const;
    /// The blended load by each curve's Peek, the searches starting where the first curve's lies.
    double Peeked(double d) const;

    const Tyre* tyre_;
    double speed_;
    double camber_;
    platform::DoubleArray* sv_;
    bool fast_ = false;
    bool blendSpeed_ = false;
    bool blendCamber_ = false;
    Curve curves_[4];  // camber page 1: speed rows 1, 2; camber page 2: speed rows 1, 2
    // The span [lo_, hi_) of deflections every curve taken answers from its cached line (the intersection of
    // theirs); not a number before the first search.
    mutable double lo_ = std::numeric_limits<double>::quiet_NaN();
    mutable double hi_ = std::numeric_limits<double>::quiet_NaN();
    // The blends as the interpolation between two points takes them: the ordinate step from the lower
    // bracketing speed (camber) to the upper one, and the distance of the lookup's speed (camber) from it.
    double speedStep_ = 0, speedWeight_ = 0, camberStep_ = 0, camberWeight_ = 0;
  };

  /// Vertical-load ordinates [N] of the deflection curves (from 0).
  const platform::DoubleArray& DeflectionLoadAxis() const noexcept { return deflectionLoadAxis_; }
  /// Speed ordinates [m/s] of the deflection curves (from 0).
  const platform::DoubleArray& DeflectionSpeedAxis() const noexcept { return deflectionSpeedAxis_; }
  /// Camber ordinates [deg] of the deflection curves (from 0).
  const platform::DoubleArray& DeflectionCamberAxis() const noexcept { return deflectionCamberAxis_; }
  /// The deflection [mm] at each load column of a camber page and speed row (both from 0); error 9 outside.
  const platform::DoubleArray& DeflectionCurve(int32_t page, int32_t row) const;

  // --- lateral model (solver queries) ------------------------------------------------------------

  /// Builds the scaled lateral-force table, the friction coefficients, their peaks and the slip-angle limit.
  void RefreshLateralForceData();
  /// Lateral friction coefficient at slip angle [deg], vertical load [N] and camber [deg] (SAE signs, mirrored left).
  double LateralMuSAE(double alpha, double load, double camber) const;
  /// Lateral force [N] at slip angle [deg], vertical load [N] and camber [deg].
  double LateralForce(double alpha, double load, double camber) const;
  /// One cell of the friction-coefficient table.
  double LateralMuCell(int32_t row, int32_t column, int32_t page) const;
  /// Peak friction coefficient at vertical load [N] for slip direction (sign) and camber [deg].
  double LateralMuMaxSAE(double load, double direction, double camber) const;
  /// Grip scaling factor at vertical load [N] (1 inside the table's load range).
  double FEScaleFactor(double load) const;
  /// Friction-ellipse shape factor at vertical load [N] and camber [deg].
  double FEShapeFactor(double load, double camber) const;
  /// The friction ellipse at one vertical load and camber: its shape factor and the peak friction
  /// coefficients of the two slip directions. A search over slip angles at a fixed load and camber finds
  /// it on its first trial and keeps it for the others.
  struct Ellipse {
    bool known = false;       ///< false until found for the load and camber of the search
    double shape = 0;         ///< FEShapeFactor
    double peakPositive = 0;  ///< LateralMuMaxSAE towards positive slip (0 without load)
    double peakNegative = 0;  ///< LateralMuMaxSAE towards negative slip (0 without load)
    double halfWidth2 = 0;    ///< the square of the half width of the coefficient range × shape, from the peaks
    double centre = 0;        ///< the centre of the coefficient range, from the peaks
    /// FEScaleFactor at the load of the search where the prepared table's column is clipped (else 1, unused)
    double scale = 1;
    /// The friction-coefficient table at the load and camber, prepared for the search's slip angles (where it
    /// serves, the lateral force is taken from it bit for bit as LateralForce takes it)
    MMaths::Table3dRowLookup lateralMu;
  };
  /// The friction ellipse at vertical load [N] and camber [deg].
  Ellipse EllipseAt(double load, double camber) const;
  /// Longitudinal force [N] the friction ellipse leaves at vertical load [N], camber [deg] and lateral force [N].
  double LongitudinalForceMaxCombined(double load, double camber, double lateralForce, ETyreStatus& status) const;
  /// Lateral force and remaining longitudinal force [N] at slip angle [deg], vertical load [N] and camber [deg].
  ETyreStatus FindLatLongMaxForces(double alpha, double load, double camber, platform::DoubleArray& sv,
                                   double& lateralForce, double& longitudinalForce) const;
  /// The same within a search at one load and camber: `ellipse` is found on the first call (its lateral table
  /// before the lateral force, which every call takes from the table where it serves; the rest after it) and
  /// reused while known. The caller clears it when the load or camber changes. Inline where the ellipse is
  /// known and its table serves (every trial of a search after its first): the rest is the full routine's.
  [[gnu::always_inline]] ETyreStatus FindLatLongMaxForces(double alpha, double load, double camber, Ellipse& ellipse,
                                                          platform::DoubleArray& sv, double& lateralForce,
                                                          double& longitudinalForce) const {
    if (fullAltUse_ || !ellipse.known || !ellipse.lateralMu.Serves())
      return FindLatLongMaxForcesFully(alpha, load, camber, ellipse, sv, lateralForce, longitudinalForce);
    lateralForce = LateralForceOfTable(alpha, load, ellipse);
    ETyreStatus status = eTyreStatusOk;
    longitudinalForce = LongitudinalForceOfEllipse(load, ellipse, lateralForce, status);
    return status;
  }
  /// The slip-angle limit [deg] of the lateral data.
  double SlipAngleMax() const;
  /// Aligning torque [N.m] at slip angle [deg], vertical load [N] and camber [deg].
  double FindAligningTorque(double alpha, double load, double camber, platform::DoubleArray& sv) const;

  /// The lateral-force table with the slip angles scaled by SlipAngleModifier (as of the last Refresh).
  const platform::DoubleArray& LateralForceScaledTable() const noexcept { return lateralForceScaled_; }
  /// Lateral friction coefficients (as of the last Refresh).
  const platform::DoubleArray& LateralMuTable() const noexcept { return lateralMu_; }
  /// Peak friction coefficients over vertical load, camber and direction (page 1: -1, page 2: +1).
  const platform::DoubleArray& PeakMuTable() const noexcept { return peakMu_; }

  // --- self-tests (engine-internal) ----------------------------------------------------------------

  /// The tyre's self-tests: the six numeric tests of the built-in model, then the file tests; every name
  /// goes to `failed` or `passed`. Neither reads nor changes this tyre. The tyres tested are new tyres,
  /// which never use the external tyre model.
  void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) const;
  /// The file tests: tyres A and B through "tyre.td1", tyre C through "tyre2.td1".
  static void FileTestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed);
  /// Test tyre: one curve of 9 points at 6000 N ("TYRE DATA 2.0" single-curve form), side as new. Each
  /// test tyre is read from a file the run writes in its scratch folder and removes again.
  static std::unique_ptr<Tyre> CreateTestingTyre(const MLibDataClass::SelfTestRun& run);
  /// Test tyre: 29 slip angles x loads 1471, 2943, 4905 N at camber 0, left side.
  static std::unique_ptr<Tyre> CreateTestingTyreDetailed(const MLibDataClass::SelfTestRun& run);
  /// Test tyre: the detailed tyre's loads over cambers -1, 0 and 1 deg, left side.
  static std::unique_ptr<Tyre> CreateTestingTyreCamber(const MLibDataClass::SelfTestRun& run);
  /// Sample tyre A, in newtons: shape-factor and lateral-force tables, coefficients.
  static std::unique_ptr<Tyre> CreateSampleTyre();
  /// Sample tyre B: tyre A given in pounds force and inches.
  static std::unique_ptr<Tyre> CreateSampleTyreImperial();
  /// Sample tyre C: tyre A's tables with a loaded-radius table in place of the fixed spring rate, refreshed.
  static std::unique_ptr<Tyre> CreateSampleTyreLoadedRadius();

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  /// A tyre of its own model reads its text alone (a new tyre, which IsDirty reads into, is one).
  bool StateLetReadsTextAlone() const override { return true; }
  /// An object is as a new one once initialised unless it keeps a loaded-radius title (its reset keeps it).
  const std::string* InitialisedState() const override {
    return data_.loadedRadiusComponentName.empty() ? &InitialisedStateOf<Tyre>() : nullptr;
  }
  std::vector<std::string> CompatibleVersions() const override;
  void ResetData() override;
  /// The declared fields (under partial external use with the library's rolling radius).
  void WriteFields(bku::CFileStream& stream) const override;
  /// Not under external use (the library's rolling radius, or its whole text).
  bool WritesDataAlone() const override { return !partialAltUse_ && !fullAltUse_; }
  /// The declared fields, then the shape-factor table, whose counts follow the lateral-force table's.
  void ReadFields(const ReadContext& context) override;
  /// The declared comparison (under partial external use with the library's rolling radii).
  bool DataDiffers(const DataComponent& other) const override;
  /// Takes the data of a freshly read tyre: reading a file text re-initialises the tyre (external use
  /// off, derived lateral tables empty); corner, side, owner, slip-angle limit and deflection data stay.
  void TakeData(DataComponent&& other) override;
  /// Copies the data of a tyre that took a file (TakeReadOf) as TakeData takes them from a read: external
  /// use off, derived lateral tables empty.
  void CopyData(const DataComponent& other) override;
  void Validate(std::string& problems) const override;

private:
  void ValidateInternal(std::string& problems, bool partialChecks) const;
  /// What taking a file text does besides the data: external use off, derived lateral tables empty.
  void ForgetModelState();
  /// The data with the rolling radius the file is written with (under partial external use the library's).
  Data WithRollingRadiusAsWritten() const;
  std::string AltState() const;
  void SetAltState(const std::string& text);
  /// The external tyre library of the engine the tyre was wired with (80048435 when it was wired with none).
  XMTyre2& Library() const;
  /// The tyre library's client identifier, passed first on every call.
  int32_t Client() const;
  /// The tyre library's interface version as start-up identified it (0 when it is not available).
  int32_t InterfaceVersion() const;
  /// The (speed or camber) pair of ordinates bracketing x on an axis: lower and upper index.
  static void Bracket(const platform::DoubleArray& axis, double x, int32_t& first, int32_t& second);

  friend class Component<Tyre>;
  Data data_;

  // Model state.
  const TyreSet* owner_ = nullptr;
  int32_t corner_ = 0;
  int32_t side_ = 0;
  /// The radicand band of the friction ellipse inside which the lateral force uses all the grip.
  static constexpr double kEllipseLimitBand = 0.001;
  /// Lateral force [N] at slip angle [deg] and vertical load [N] from the ellipse's prepared lateral table, while
  /// it serves: LateralMuSAE's arithmetic (the load's scale factor found with the table).
  [[gnu::always_inline]] double LateralForceOfTable(double alpha, double load, const Ellipse& ellipse) const {
    const bool left = side_ == 1;
    double mu = ellipse.lateralMu(left ? -alpha : alpha);
    if (ellipse.lateralMu.ColumnClipped()) mu *= ellipse.scale;
    return (left ? -mu : mu) * load;
  }
  /// Longitudinal force [N] the ellipse leaves at vertical load [N] and lateral force [N].
  double LongitudinalForceOfEllipse(double load, const Ellipse& ellipse, double lateralForce,
                                    ETyreStatus& status) const {
    if (side_ == 1) lateralForce = -lateralForce;
    const double s = ellipse.shape;
    double a2 = 0;
    double d = 0;
    if (load > 0) {
      a2 = ellipse.halfWidth2;  // the half width of the coefficient range (× shape), squared
      d = lateralForce / load - ellipse.centre;
    }
    const double r = a2 - (d * s) * (d * s);
    if (r > kEllipseLimitBand) {
      status = eTyreStatusOk;
      return load * std::sqrt(r);
    }
    if (r > -kEllipseLimitBand) {
      status = eTyreStatusLimit;
      return 0;
    }
    status = eTyreStatusSaturated;
    return -1;
  }
  /// EllipseAt's shape factor, peaks, half width and centre, written into `e` (marked known); its lateral table and
  /// scale are left as they are. `located`: the lateral table prepared at this load and camber, whose located load
  /// and camber the peaks are read at where they share the table's ordinates (else located again).
  void FindEllipse(double load, double camber, Ellipse& e, const MMaths::Table3dRowLookup* located = nullptr) const;
  /// Whether the peaks' loads and cambers are the friction coefficients' (as the refresh builds them), bit for bit.
  bool PeaksOnLateralMuOrdinates() const;
  /// FindLatLongMaxForces within a search, every case: the external model's, the first call of a search (which
  /// finds the ellipse) and a table that does not serve.
  ETyreStatus FindLatLongMaxForcesFully(double alpha, double load, double camber, Ellipse& ellipse,
                                        platform::DoubleArray& sv, double& lateralForce,
                                        double& longitudinalForce) const;
  bool fullAltUse_ = false;
  bool partialAltUse_ = false;
  mutable std::string savedAltState_;  // full external use, detached: the state kept for the library
  mutable std::string altSnapshot_;    // full external use: the state when the library last read, wrote or was clean

  // Derived by Refresh.
  double slipAngleMax_ = 0;
  TableCounts lateralCounts_;  // of the lateral-force table the derived lateral tables were built from
  platform::DoubleArray lateralForceScaled_;
  platform::DoubleArray lateralMu_;
  bool lateralMuServable_ = false;  // MMaths::Table3dServable of lateralMu_ (false while it is erased)
  bool lateralMuPagesShared_ = false;  // MMaths::PagesShareOrdinates of lateralMu_ (false while it is erased)
  platform::DoubleArray peakMu_;
  bool peakPagesShared_ = false;  // MMaths::PagesShareOrdinates of peakMu_ (false while it is erased)
  // Whether the peaks' loads and cambers are the friction coefficients' own, bit for bit, and both tables' pages
  // share them (so a load and camber located on one are located on the other); false while they are erased.
  bool peaksOnLateralMuOrdinates_ = false;
  // The peaks at +1 and -1 (the directions' page ordinates) at a load and camber located on the friction
  // coefficients (as of the last Refresh; serving only where peaksOnLateralMuOrdinates_ holds).
  MMaths::TwoPagesLocated peaksLocated_;
  // MMaths::PagesShareOrdinates of the aligning-torque table over its counts, found by Refresh (and
  // TakeRefreshOf) and false from every write of the table until the next: true only while it holds.
  bool aligningPagesShared_ = false;
  // Whether the aligning-torque table's slip angles rise (RowsRise), found with aligningPagesShared_ and read only
  // while that holds.
  bool aligningRowsRise_ = false;
  platform::DoubleArray deflectionLoadAxis_;
  platform::DoubleArray deflectionSpeedAxis_;
  platform::DoubleArray deflectionCamberAxis_;
  std::vector<platform::DoubleArray> deflectionCurves_;  // page-major: page * speed count + row
  std::vector<DeflectionLine> deflectionLines_;  // each curve's lines in the curves' order, a load count each
  // Whether every curve of the deflection axes can be read the short way by a ForceLookup: the axes hold one
  // speed, one camber and two loads or more, each curve of their brackets is there with a deflection a load
  // from 0, and every curve's lines are drawn. Set with the curves (DeflectionCurvesChanged), with the counts.
  bool deflectionCurvesReady_ = false;
  int32_t deflectionSpeedCount_ = 0;
  int32_t deflectionLoadCount_ = 0;
  // Whether the speed and camber axes are finite and rise strictly (then Bracket's answer is found in place).
  bool deflectionAxesRise_ = false;
  void DeflectionCurvesChanged() noexcept;
  /// Finds aligningPagesShared_ and aligningRowsRise_ of the aligning-torque table as it is now.
  void FindAligningPagesShared();
  /// Bracket on an axis of n values, finite and rising strictly, at x (not a number excluded).
  static void BracketRising(const double* axis, int32_t n, double x, int32_t& first, int32_t& second) noexcept {
    if (n < 2 || x < axis[0]) {
      first = second = 0;
    } else if (x > axis[n - 1]) {
      first = second = n - 1;
    } else {
      // The last interval whose lower end is not above x; the first while x lies within it.
      int32_t i = 0;
      if (x > axis[1]) {
        i = 1;
        while (i < n - 2 && axis[i + 1] <= x) ++i;
      }
      first = i;
      second = i + 1;
    }
  }
};

}  // namespace velmora
