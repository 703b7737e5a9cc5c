// The suspension geometry component of one corner: twelve geometry pages and a road-wheel steer
// table over strut length and rack travel, measured on one side of the car and mirrored for the
// other, with the lookups the strut, steering and characteristics models make, and its ".svr" file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/DataComponent.h"
#include "foundation/MMaths.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"
#include "utilities/Common.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

/// How the road-wheel steer angle follows the rack.
enum ESteeringGeometryType : int32_t {
  eSteeringGeometryParallel = 0,     ///< the steer angle equals the rack travel
  eSteeringGeometryAckermann = 1,    ///< not supported; never stored
  eSteeringGeometryUserDefined = 2,  ///< the steer angle comes from the steering table
};

/// Pages of the geometry tables; each page has strut-length rows and rack-travel columns.
enum ESuspVariablePage : int32_t {
  eSVPageHubPosition = 1,     ///< hub (wheel centre) vertical position [mm]; falls as the strut lengthens
  eSVPageVelocityRatio = 2,   ///< wheel displacement per spring displacement
  eSVPageCamber = 3,          ///< camber angle [deg]
  eSVPageAntiDive = 4,        ///< anti-dive angle [deg]
  eSVPageAntiLift = 5,        ///< anti-lift angle [deg]
  eSVPageAntiRise = 6,        ///< anti-rise angle [deg]
  eSVPageAntiSquat = 7,       ///< anti-squat angle [deg]
  eSVPageAntiRoll = 8,        ///< anti-roll angle [deg]
  eSVPageCasterOffset = 9,    ///< caster offset (trail) [mm]
  eSVPageKingpinOffset = 10,  ///< kingpin offset [mm]
  eSVPageARBRatio = 11,       ///< anti-roll bar ratio
  eSVPageARBInputAngle = 12,  ///< anti-roll bar input angle [deg]
  eSVPageCount = 12,          ///< number of pages
};

/// Geometry tables of one suspension corner (strut length and rack travel in [mm], angles in [deg]).
///
/// The tables describe the side given by Hand; a component serving a corner of the other side
/// looks its pages up at the negated rack travel (the velocity ratio excepted), and Refresh mirrors
/// the steering table for it.
class SuspVariable : public Component<SuspVariable> {
public:
  /// The file version written.
  static constexpr std::string_view kFileVersion = "SUSPVAR 2.2";

  /// What the geometry file holds.
  struct Data {
    int32_t hand = ePosLH;
    int32_t steeringGeometryType = eSteeringGeometryParallel;
    int32_t n = 1;  ///< strut-length rows of the geometry pages (their first index's upper bound)
    int32_t m = 1;  ///< rack-travel columns of the geometry pages (their second index's upper bound)
    /// [0..n][0..m][0..12]: the twelve pages, each with its own ordinates; page 0 unused.
    platform::DoubleArray geometry{platform::Bounds{0, 1}, platform::Bounds{0, 1}, platform::Bounds{0, eSVPageCount}};
    /// [0..ns][0..ms]: road-wheel steer angle of the hand-side wheel with its ordinates.
    platform::DoubleArray steering{platform::Bounds{0, 1}, platform::Bounds{0, 1}};
  };
  /// The geometry file's fields.
  static const FieldList<Data>& Fields();

  /// A component at its defaults (left hand, parallel steering, one zero row and column), refreshed: its
  /// data and steering tables are copied from those made once for every new component.
  SuspVariable();

  /// "SuspVariable " followed by the short name of Position ("SuspVariable FL"); nothing after the blank
  /// while Position names no axle, corner or total.
  const char* Name() const override { return name_.c_str(); }
  /// "SuspVariable": the source of State and comparison errors, and the report heading.
  const char* ClassName() const override { return "SuspVariable"; }

  /// The side the tables describe: ePosLH or ePosRH.
  int32_t Hand() const noexcept { return data_.hand; }
  /// Sets the side (ePosLH or ePosRH); any other value raises error 8004843F and keeps the old side.
  void SetHand(int32_t value);
  /// The steering geometry type (ESteeringGeometryType).
  int32_t SteeringGeometryType() const noexcept { return data_.steeringGeometryType; }
  /// Sets the steering geometry type; Ackermann raises error 380 and keeps the old type.
  void SetSteeringGeometryType(int32_t value);
  /// The twelve geometry pages [0..n][0..m][0..12], ordinates and the values of pages 1, 9 and 10
  /// converted from [mm] to the displacement unit `aeUnitsName`.
  platform::DoubleArray SuspensionDataTables(int32_t aeUnitsName = eUCDisplacement_mm) const;
  /// Replaces the geometry pages by a table indexed from 0 in the displacement unit `aeUnitsName`;
  /// the page index becomes 0..12 (missing pages zero, extra pages dropped). Error 9 for a table that
  /// is not three-dimensional from 0.
  void SetSuspensionDataTables(const platform::DoubleArray& table, int32_t aeUnitsName = eUCDisplacement_mm);
  /// The steering table [0..ns][0..ms], ordinates converted from [mm] to `aeUnitsName`, angles [deg] unchanged.
  platform::DoubleArray SteerDataTable(int32_t aeUnitsName = eUCDisplacement_mm) const;
  /// The steering table as held, ordinates in [mm]: what SteerDataTable gives in [mm], read in place.
  const platform::DoubleArray& HeldSteerDataTable() const noexcept { return data_.steering; }
  /// Replaces the steering table by a table indexed from 0 with ordinates in `aeUnitsName`. Error 9 for
  /// a table that is not two-dimensional from 0.
  void SetSteerDataTable(const platform::DoubleArray& table, int32_t aeUnitsName = eUCDisplacement_mm);
  /// Rebuilds the left and right steering tables from the steering table.
  void Refresh() override;

  // --- engine-internal lookups: internal units, held at the table edges, no allocation ---

  /// Anti-dive angle [deg] at strut length [mm] and rack travel [mm].
  double AntiDive(double strutLength, double rackTravel) const { return Page(eSVPageAntiDive, strutLength, rackTravel); }
  /// Anti-lift angle [deg] at strut length [mm] and rack travel [mm].
  double AntiLift(double strutLength, double rackTravel) const { return Page(eSVPageAntiLift, strutLength, rackTravel); }
  /// Anti-rise angle [deg] at strut length [mm] and rack travel [mm].
  double AntiRise(double strutLength, double rackTravel) const { return Page(eSVPageAntiRise, strutLength, rackTravel); }
  /// Anti-squat angle [deg] at strut length [mm] and rack travel [mm].
  double AntiSquat(double strutLength, double rackTravel) const {
    return Page(eSVPageAntiSquat, strutLength, rackTravel);
  }
  /// Anti-roll angle [deg] at strut length [mm] and rack travel [mm].
  double AntiRoll(double strutLength, double rackTravel) const { return Page(eSVPageAntiRoll, strutLength, rackTravel); }
  /// Camber angle [deg] at strut length [mm] and rack travel [mm].
  double CamberAngle(double strutLength, double rackTravel) const {
    return Page(eSVPageCamber, strutLength, rackTravel);
  }
  /// Caster offset (trail) [mm] at strut length [mm] and rack travel [mm].
  double CasterOffset(double strutLength, double rackTravel) const {
    return Page(eSVPageCasterOffset, strutLength, rackTravel);
  }
  /// Kingpin offset [mm] at strut length [mm] and rack travel [mm].
  double KingpinOffset(double strutLength, double rackTravel) const {
    return Page(eSVPageKingpinOffset, strutLength, rackTravel);
  }
  /// Anti-roll bar ratio at strut length [mm] and rack travel [mm].
  double ARBRatio(double strutLength, double rackTravel) const { return Page(eSVPageARBRatio, strutLength, rackTravel); }
  /// Anti-roll bar input angle [deg] at strut length [mm] and rack travel [mm].
  double ARBInputAngle(double strutLength, double rackTravel) const {
    return Page(eSVPageARBInputAngle, strutLength, rackTravel);
  }
  /// A geometry page at one rack travel [mm] (turned to the corner's side as the page lookups turn it), prepared
  /// for many strut lengths: the same values bit for bit. Reads the tables in place.
  /// `rowsChecked`: the caller has found with PageRowsRise that the page's strut-length ordinates rise strictly
  /// (and nothing has changed them since), so they are not checked again.
  MMaths::RowLookup PageLookup(int32_t page, double rackTravel, bool rowsChecked = false) const {
    return MMaths::RowLookup(data_.geometry, page, CornerRackTravel(rackTravel), data_.n, data_.m, rowsChecked);
  }
  /// Whether a geometry page's strut-length ordinates are finite and rise strictly (MMaths::RowsRise).
  bool PageRowsRise(int32_t page) const { return MMaths::RowsRise(data_.geometry, page, data_.n); }
  /// Whether two geometry pages hold the very same strut-length and rack-travel ordinates
  /// (MMaths::PagesShareRowsAndColumns).
  bool PagesShareOrdinates(int32_t first, int32_t second) const {
    return MMaths::PagesShareRowsAndColumns(data_.geometry, first, second, data_.n, data_.m);
  }
  /// PageLookup of two pages at one rack travel made into `pair`, where PageRowsRise holds for the first and
  /// PagesShareOrdinates for the two (MMaths::RowLookupPair::PrepareOnSharedPages).
  void SharedPageLookups(int32_t first, int32_t second, double rackTravel, MMaths::RowLookupPair& pair) const {
    pair.PrepareOnSharedPages(data_.geometry, first, second, CornerRackTravel(rackTravel), data_.n, data_.m);
  }
  /// A geometry page prepared for lookups at any strut length and rack travel, turned to the corner's side as the
  /// page lookups turn it: each value is the page lookup's, bit for bit, each search starting from the cell the
  /// last lookup found (MMaths::CellLookup; the page lookup itself answers a page that lookup cannot serve).
  /// Reads the tables in place: it must outlive no change of them.
  class PageCells {
  public:
    /// Cells that answer nothing.
    PageCells() = default;
    /// The page's value at a strut length [mm] and rack travel [mm].
    double operator()(double strutLength, double rackTravel) const {
      if (!cells_.Serves()) {
        return turned_ ? variable_->Page(page_, strutLength, rackTravel)
                       : variable_->VelocityRatio(strutLength, rackTravel);
      }
      return cells_(strutLength, otherSide_ ? -rackTravel : rackTravel);
    }

  private:
    friend class SuspVariable;
    MMaths::CellLookup cells_;
    const SuspVariable* variable_ = nullptr;
    int32_t page_ = 0;
    bool otherSide_ = false;
    bool turned_ = true;  // the page lookup turns the rack travel (all but the velocity ratio's)
  };
  /// Page `page` prepared as PageCells.
  PageCells PageCellLookup(int32_t page) const {
    PageCells p;
    p.cells_ = MMaths::CellLookup(data_.geometry, page, data_.n, data_.m);
    p.variable_ = this;
    p.page_ = page;
    p.otherSide_ = CornerRackTravel(1.0) < 0.0;
    return p;
  }
  /// Velocity ratio at strut length [mm] and rack travel [mm]; the rack travel is not turned to the corner's side.
  double VelocityRatio(double strutLength, double rackTravel) const;
  /// The velocity ratio page prepared as PageCells: each value VelocityRatio's bit for bit, the rack travel taken as
  /// given on either side (VelocityRatio itself answers a page the cells cannot serve).
  PageCells VelocityRatioCells() const {
    PageCells p;
    p.cells_ = MMaths::CellLookup(data_.geometry, eSVPageVelocityRatio, data_.n, data_.m);
    p.variable_ = this;
    p.page_ = eSVPageVelocityRatio;
    p.turned_ = false;
    return p;
  }
  /// The velocity ratio prepared for lookups at any strut length and rack travel: each value VelocityRatio's bit for
  /// bit. A page the cells serve whose every column holds the first one's values, bit for bit, gives the same value
  /// at every rack travel (VelocityRatio blends two equal values to what it gives on the first column): it is looked
  /// up in its first column alone. Any other page is looked up in its cells (VelocityRatioCells). Reads the tables in place: it
  /// must outlive no change of them.
  class RatioLookup {
  public:
    /// A lookup to be made by VelocityRatioLookup (it answers nothing before).
    RatioLookup() = default;
    /// The velocity ratio at a strut length [mm] and rack travel [mm].
    double operator()(double strutLength, double rackTravel) const {
      return rackFree_ ? column_(strutLength) : cells_(strutLength, rackTravel);
    }
    /// Whether the page is looked up in its first column alone.
    bool RackFree() const noexcept { return rackFree_; }

  private:
    friend class SuspVariable;
    bool rackFree_ = false;
    MMaths::RowLookup column_;
    PageCells cells_;
  };
  /// The velocity ratio page prepared as RatioLookup.
  RatioLookup VelocityRatioLookup() const;
  /// Road-wheel steer angle [deg] at strut length [mm] and rack travel [mm]: from the side's steering table
  /// with user-defined steering (`edgeCode` receives the lookup's clipping code), else the rack travel itself
  /// (`edgeCode` left as it is).
  double RoadWheelAngle(double strutLength, double rackTravel, int32_t& edgeCode) const;
  /// The side's steering table RoadWheelAngle interpolates, with its counts of strut-length rows and rack
  /// columns; nullptr when the steering geometry passes the rack travel through.
  const platform::DoubleArray* RoadWheelTable(int32_t& struts, int32_t& racks) const noexcept;
  /// The rack travel [mm] as the tables see it: negated for a corner on the side opposite to Hand.
  double CornerRackTravel(double rackTravel) const noexcept;
  /// The first rack-travel column of page 1 within 0.001 mm of zero; m + 1 and false when there is none.
  bool FindZeroRackOrdinate(int32_t& index) const;
  /// The first rack-travel column of the steering table within 0.001 mm of zero; ms + 1 and false when none.
  bool FindZeroSteerRackOrdinate(int32_t& index) const;
  /// The position of the strut that owns the component (0 until set).
  int32_t Position() const noexcept { return position_; }
  /// Sets the position served (the owning strut does).
  void SetPosition(int32_t anPosition);
  /// Number of strut-length rows of the geometry pages.
  int32_t StrutCount() const noexcept { return data_.n; }
  /// Number of rack-travel columns of the geometry pages.
  int32_t RackCount() const noexcept { return data_.m; }

  // --- older table layouts ---

  /// Builds the pages from a legacy table (rows of strut length in `aeUnitsName` and seven values:
  /// velocity ratio, camber, anti-dive, anti-lift, anti-rise, anti-squat, anti-roll).
  void SetLegacyTable(const platform::DoubleArray& table, int32_t aeUnitsName);
  /// Builds the pages from a legacy table in [mm]: hub position integrated from the velocity ratio,
  /// one rack-travel column at 0, pages 1 to 8 rounded to 7 significant figures. Pages with a cell
  /// beyond single precision, which their file cannot hold, are refused (error 6) and nothing changes.
  void LegacyTableToPages(const platform::DoubleArray& table);
  /// Sets the steering table from a legacy steering table (rows of rack travel [mm] and road-wheel angle [deg]).
  void LegacySteeringTableSet(const platform::DoubleArray& table);
  /// Reads an older rocker (".roc") or camber (".cam") file into a legacy table (rows of strut length and
  /// seven values): without `merge` the component is reset and the table becomes the file's rows with its
  /// value in column 1 (rocker) or 2 (camber); with `merge` the table keeps its rows and the column takes
  /// the file's values interpolated at their strut lengths, the end segments extended. False for another
  /// extension; the file's read errors pass on (53 for a missing file).
  /// `reads`: the tables of the rocker and camber files read before for the same read of the files' folder
  /// (by path), which a file read again takes rather than reading it anew; this read's table is added.
  struct LegacyFileReads;
  bool LegacyFileRead(const std::string& path, bool merge, platform::DoubleArray& legacy,
                      LegacyFileReads* reads = nullptr);
  /// The tables of the rocker and camber files that LegacyFileRead read, by path, while nothing in their
  /// folder changes (one suspension read converting its corners): the same file gives the same table.
  struct LegacyFileReads {
    std::vector<std::pair<std::string, platform::DoubleArray>> tables;
  };
  /// Rebuilds the component from a corner's older data, the rocker and camber files read from `folder`:
  /// `velocityRatio` is a fixed ratio (a number) or the title of a rocker file, `camber` a fixed camber or
  /// the title of a camber file (at least one of them a title); the anti angles [deg] fill every row.
  /// The component is left in memory, described as converted and dirty; writing it is its owner's choice.
  /// `reads`: as LegacyFileRead takes them.
  void LegacyConvert(const std::string& folder, const platform::Variant& velocityRatio, const platform::Variant& camber,
                     double antiDive, double antiLift, double antiRise, double antiSquat, double antiRoll,
                     LegacyFileReads* reads = nullptr);

  // --- self-tests ---

  /// The geometry file's self-tests: the millimetre and the inch sample through "suspvar.svr", then the
  /// version upgrades 1.0 to 1.1 and 1.1 to 2.0; four names go to `failed` or `passed`. Neither reads nor
  /// changes this component.
  void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) const;

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  bool StateLetReadsTextAlone() const override { return true; }
  std::vector<std::string> CompatibleVersions() const override {
    return {"SUSPVAR 1.0", "SUSPVAR 1.1", "SUSPVAR 2.0", "SUSPVAR 2.1"};
  }
  void ReadFields(const ReadContext& context) override;
  /// A text of the oldest version, which has no steering, keeps the steering table this component had.
  void TakeData(DataComponent&& other) override;
  void Validate(std::string& problems) const override;
  std::unique_ptr<DataComponent> NewObject() const override;
  /// Every object is alike once initialised: its position and name are not in its text.
  const std::string* InitialisedState() const override { return &InitialisedStateOf<SuspVariable>(); }
  /// A new object is reset: its Refresh builds only the sides' steering tables.
  bool NewObjectIsReset() const override { return true; }

private:
  /// A geometry made to have a text read into it (NewObject while a ParseTargetScope lives): at its
  /// defaults, not refreshed (a read takes its data, never the steering tables its Refresh derives).
  struct ReadTarget {};
  explicit SuspVariable(ReadTarget) { TakeInitialSnapshot(); }
  /// What every new component holds: the default data and the side tables its Refresh derives from them.
  struct Made {
    Data data;
    platform::DoubleArray leftSteering;
    platform::DoubleArray rightSteering;
  };
  static const Made& DefaultMade();
  /// The sample geometry with its tables given in millimetres.
  static std::unique_ptr<SuspVariable> CreateTestSuspVariable();
  /// The sample geometry with its ordinates and length pages given in inches.
  static std::unique_ptr<SuspVariable> CreateTestSuspVariableInches();
  double Page(int32_t page, double strutLength, double rackTravel) const;
  int32_t SteerStrutCount() const { return data_.steering.UBound(1); }
  int32_t SteerRackCount() const { return data_.steering.UBound(2); }

  friend class Component<SuspVariable>;
  Data data_;
  int32_t position_ = 0;
  std::string name_ = "SuspVariable ";
  bool keepsSteering_ = false;  // set in a freshly read object of the oldest version
  // Derived by Refresh: the steering table of each side. A new component shares those of DefaultMade until
  // its first Refresh that builds them writes its own (sharedSides_ is then none): nothing else writes them.
  platform::DoubleArray leftSteering_;
  platform::DoubleArray rightSteering_;
  const Made* sharedSides_ = nullptr;
  const platform::DoubleArray& LeftSteering() const noexcept {
    return sharedSides_ != nullptr ? sharedSides_->leftSteering : leftSteering_;
  }
  const platform::DoubleArray& RightSteering() const noexcept {
    return sharedSides_ != nullptr ? sharedSides_->rightSteering : rightSteering_;
  }
};

}  // namespace velmora
