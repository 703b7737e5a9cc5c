// The strut model: strut force, the strut tables built from the geometry at every rack point, the
// hub-to-strut-length table, their lookups and the "VST-" dump of a corner's table.
#include "suspension/CDSusStrut.h"

#include <cmath>
#include <string>

#include "external/ComponentEnvironment.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MMaths.h"
#include "foundation/MServices.h"
#include "foundation/NumericTools.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "utilities/CFile.h"
#include "utilities/CInterpolate.h"
#include "utilities/CLog.h"
#include "utilities/CMathUtils.h"

namespace velmora {

namespace {

using platform::Bounds;
using platform::DoubleArray;

// The strut tables have a point every millimetre of travel.
constexpr double kPointSpacing = 1.0;
// Travel totals within this of a whole number of millimetres count as that whole number.
constexpr double kWholeTravelTolerance = 1e-9;

const bku::CInterpolate& Interpolator() { return Interpolation(); }

// A line of the run log of the suspension's engine; the log may not be open (outside a run), which is no
// error of the build.
void LogEntry(const Suspension& suspension, const std::string& text, bku::ELogAction level) {
  wired::LogRunEntry(suspension.WiredEnvironment(), text, level);
}

}  // namespace

// The class name is written with its namespace because the member function SuspVariable hides it
// inside this class. Both components exist from the start here, so the making on demand in
// SharedBumpRubber and SharedSuspVariable does not come into play.
CDSusStrut::CDSusStrut()
    : bumpRubber_(std::make_shared<SuspBumpRubber>()), suspVariable_(std::make_shared<velmora::SuspVariable>()) {}

// Leaves both component pointers null. SharedBumpRubber and SharedSuspVariable fill them on first
// use, so inside the class a direct read of either pointer has to allow for null.
CDSusStrut::CDSusStrut(ComponentsWhenAsked) {}

CDSusStrut::~CDSusStrut() = default;

// Const because the accessors that call it are const; the pointer is mutable for that reason. The
// new rubber is given the current position at once, since a SetPosition made while the pointer was
// null could not reach it.
void CDSusStrut::MakeBumpRubber() const {
  bumpRubber_ = std::make_shared<SuspBumpRubber>();
  bumpRubber_->SetPosition(position_);
}

void CDSusStrut::MakeSuspVariable() const {
  suspVariable_ = std::make_shared<velmora::SuspVariable>();
  suspVariable_->SetPosition(position_);
}

// Does not make components that are still null: position_ is stored first, and MakeBumpRubber or
// MakeSuspVariable passes it on when one is made later.
void CDSusStrut::SetPosition(int32_t anPosition) {
  position_ = anPosition;
  if (suspVariable_) suspVariable_->SetPosition(anPosition);
  if (bumpRubber_) bumpRubber_->SetPosition(anPosition);
}

// The position is set on the object passed in, not on a copy, so every other holder of the same
// rubber sees the change. A null argument is replaced by a new rubber, so the pointer is never
// null after this call.
void CDSusStrut::SetBumpRubber(std::shared_ptr<SuspBumpRubber> rubber) {
  if (!rubber) rubber = std::make_shared<SuspBumpRubber>();
  rubber->SetPosition(position_);
  bumpRubber_ = std::move(rubber);
}

void CDSusStrut::SetSuspVariable(std::shared_ptr<velmora::SuspVariable> geometry) {
  if (!geometry) geometry = std::make_shared<velmora::SuspVariable>();
  geometry->SetPosition(position_);
  suspVariable_ = std::move(geometry);
}

// Reads the other strut's pointers directly instead of through its accessors, so nothing is made
// in the other strut. Where the other has a component, both struts share that one object
// afterwards, and it carries this strut's position.
void CDSusStrut::TakeComponents(const CDSusStrut& other) {
  SetBumpRubber(other.bumpRubber_);
  SetSuspVariable(other.suspVariable_);
}

// Keeps just the four values and the tables. Bump travel, spring rate, damper preload, setup strut
// length and the components are not part of the state, so a change to those is not undone by
// RestoreBuildState.
CDSusStrut::BuildState CDSusStrut::SaveBuildState() const {
  return BuildState{droopTravel_, rideHeightSetupRef_, rideHeightStatic_, centreTravelRef_, tables_};
}

void CDSusStrut::RestoreBuildState(BuildState state) noexcept {
  droopTravel_ = state.droopTravel;
  rideHeightSetupRef_ = state.rideHeightSetupRef;
  rideHeightStatic_ = state.rideHeightStatic;
  centreTravelRef_ = state.centreTravelRef;
  tables_ = std::move(state.tables);
}

// --- forces and lookups -------------------------------------------------------------------------

double CDSusStrut::StrutForceWith(double strutLength, double springForceAtFullDroop) const {
  const double total = bumpTravel_ + droopTravel_;
  // With setup length 300, droop travel 20 and bump travel 30, the longest strut is 320 and the
  // total travel 50. A length of 290 gives compression 30; a length of 260 gives 60, which is cut
  // to 50.
  double compression = StrutLengthMax() - strutLength;
  if (compression > total) compression = total;  // held at full bump; no stop at the droop end
  const SuspBumpRubber& rubber = BumpRubber();
  // The rubber is met when the travel left equals its free height. With total 50 and free height
  // 15 that is at compression 35: compression 30 gives -5, a gap still open, and full bump gives
  // 15, the whole free height.
  const double rubberCompression = compression - (total - rubber.FreeHeight());
  return damperPreload_ + compression * springRate_ + springForceAtFullDroop + rubber.FindForce(rubberCompression);
}

double CDSusStrut::StrutForce(double strutLength) const { return StrutForceWith(strutLength, tables_.springForceAtFullDroop); }

double CDSusStrut::WheelForce(double strutLength, double rackTravel) const {
  int32_t code = 0;
  return MMaths::InterpolatePageDbl(tables_.strut, eStrutPageWheelForce, strutLength, rackTravel, tables_.nStrut,
                                    tables_.nRack, code);
}

double CDSusStrut::PerRack(const DoubleArray& values, double rackTravel) const {
  // A single rack point leaves no second point to draw a line through, so its value serves for
  // every rack travel.
  if (tables_.nRack == 1) return values(0);
  return Interpolator().OneDLinearInterpolate(bku::eInterpExtrapolate, tables_.rackTravels, values, rackTravel);
}

double CDSusStrut::WheelForceFullBump(double rackTravel) const { return PerRack(tables_.wheelForceFullBump, rackTravel); }

double CDSusStrut::HubPositionFullBump(double rackTravel) const { return PerRack(tables_.hubFullBump, rackTravel); }

double CDSusStrut::HubPositionFullDroop(double rackTravel) const { return PerRack(tables_.hubFullDroop, rackTravel); }

void CDSusStrut::HubPositionsFull(double rackTravel, double& droop, double& bump) const {
  const int32_t up = tables_.nRack - 1;
  // Falls back to the two separate lookups when there is one rack point or none, when the array
  // bounds were not confirmed by the build, or when the rack travel is not a number. The code
  // below indexes x, d and b directly and relies on these conditions.
  if (up < 1 || !tables_.hubEndsChecked || std::isnan(rackTravel)) {
    droop = HubPositionFullDroop(rackTravel);
    bump = HubPositionFullBump(rackTravel);
    return;
  }
  // The general lookup's steps on the checked tables: the same interval, the same two-point formula.
  const DoubleArray& x = tables_.rackTravels;
  const DoubleArray& d = tables_.hubFullDroop;
  const DoubleArray& b = tables_.hubFullBump;
  const bku::CInterpolate& in = Interpolator();
  static const bku::CMathUtils utils;
  int32_t i = 0;
  if (!utils.ArrayLocate(x.data(), 0, up + 1, rackTravel, i)) {
    // Outside the table: a falling table (or one with equal ends) has its lower-index end above.
    const bool rising = x(0) < x(up);
    // For ordinates -40, 0, 40 a rack travel of 50 lies past the upper-index end, so the line
    // through the last two points is used. For 40, 0, -40 the same 50 lies past index 0, and the
    // first two points are used.
    const bool atLowerEnd = rising ? rackTravel < x(0) : rackTravel > x(0);
    if (atLowerEnd) {
      droop = in.OneDLinearInterpolateFromPoints(x(0), x(1), d(0), d(1), rackTravel);
      bump = in.OneDLinearInterpolateFromPoints(x(0), x(1), b(0), b(1), rackTravel);
    } else {
      // The end point is passed first and its inner neighbour second. Swapping them describes the
      // same line but can change the rounding, and the results must equal those of the general
      // lookup bit for bit.
      droop = in.OneDLinearInterpolateFromPoints(x(up), x(up - 1), d(up), d(up - 1), rackTravel);
      bump = in.OneDLinearInterpolateFromPoints(x(up), x(up - 1), b(up), b(up - 1), rackTravel);
    }
    return;
  }
  droop = in.OneDLinearInterpolateFromPoints(x(i), x(i + 1), d(i), d(i + 1), rackTravel);
  bump = in.OneDLinearInterpolateFromPoints(x(i), x(i + 1), b(i), b(i + 1), rackTravel);
}

double CDSusStrut::StrutLengthAtHubPosition(double hubPosition, double rackTravel) const {
  // Inverts the fixed-ratio hub formula of BuildStrutRackTable, hub = (setup length - length) *
  // ratio. With setup length 300 and ratio 0.8, a hub position of 16 gives 300 - 20 = 280. The
  // rack travel plays no part.
  if (isFixedCharacteristics_) return strutLengthSetup_ - platform::CheckedDivide(hubPosition, tables_.velocityRatioFixed);
  int32_t code = 0;
  return MMaths::InterpolateTableDbl(tables_.hubToStrut, hubPosition, rackTravel, tables_.nHub, tables_.nRack, code);
}

// --- build --------------------------------------------------------------------------------------

void CDSusStrut::BuildStrutTable(const Suspension& suspension, double hubHeightSetup, double springForceAtFullDroop,
                                 double velocityRatioFixed, bool writeDump) {
  try {
    // Everything is built into this local set, and the helpers receive it as a parameter. Their
    // order matters: the rack data give nRack and zeroRackColumn to the setup point and strut
    // table, and the strut table gives the full-bump and full-droop hub positions that the hub
    // table needs.
    Tables t;
    t.springForceAtFullDroop = springForceAtFullDroop;
    t.velocityRatioFixed = velocityRatioFixed;
    const DoubleArray geometry = SuspVariable().SuspensionDataTables(eUCDisplacement_mm);
    BuildRackTravelData(geometry, t);
    CalcSetupPoint(suspension, geometry, hubHeightSetup, t);
    BuildStrutRackTable(suspension, geometry, t);
    t.wheelForceFullBump.ReDim(Bounds{0, t.nRack - 1});
    t.hubFullBump.ReDim(Bounds{0, t.nRack - 1});
    t.hubFullDroop.ReDim(Bounds{0, t.nRack - 1});
    t.hubEndsChecked = t.rackTravels.Rank() == 1 && t.rackTravels.LBound(1) == 0 &&
                       t.rackTravels.UBound(1) == t.nRack - 1;
    for (int32_t i = 1; i <= t.nRack; ++i) {
      // Row 1 of the strut table is full bump and row nStrut full droop. Rack columns count from 1
      // because column 0 holds the strut lengths, while the per-rack arrays count from 0.
      t.wheelForceFullBump(i - 1) = t.strut(1, i, eStrutPageWheelForce);
      t.hubFullBump(i - 1) = t.strut(1, i, eStrutPageHubPosition);
      t.hubFullDroop(i - 1) = t.strut(t.nStrut, i, eStrutPageHubPosition);
    }
    // With fixed characteristics hubToStrut stays empty and nHub 0; StrutLengthAtHubPosition then
    // uses the formula and does not touch the table.
    if (!isFixedCharacteristics_) BuildHubStrutTable(geometry, t);
    t.strutRowsRise = MMaths::RowsRise(t.strut, eStrutPageWheelForce, t.nStrut);
    t.hubRowsRise = !isFixedCharacteristics_ && MMaths::RowsRise(t.hubToStrut, 0, t.nHub);
    // The dump is written before the new tables are taken, so an error raised while writing it
    // fails the whole build and the previous tables stay in use.
    if (writeDump) WriteStrutTableFile(suspension, t);
    tables_ = std::move(t);  // only a complete set replaces the tables in use
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    platform::Raise(err::kDerivedTablesFailed, "CDSusStrut.BuildStrutTable",
                    "There was a problem building the strut tables. Error was: " + e.Description());
  }
}

void CDSusStrut::BuildRackTravelData(const DoubleArray& geometry, Tables& t) const {
  // Row 0 of the geometry holds the rack travels from column 1 on, and column 0 holds the strut
  // lengths, so the upper bound of the second dimension is the number of rack points.
  t.nRack = geometry.UBound(2);
  if (t.nRack == 0) t.nRack = 1;
  t.rackTravels.ReDim(Bounds{0, t.nRack - 1});
  t.zeroRackColumn = 0;
  for (int32_t i = 1; i <= t.nRack; ++i) {
    t.rackTravels(i - 1) = geometry(0, i, eSVPageHubPosition);
    // The match is exact, so an ordinate of 0.001 does not count as zero. Columns start at 1,
    // which lets 0 mean "not found yet", and the first zero wins if there are several.
    if (t.zeroRackColumn == 0 && t.rackTravels(i - 1) == 0.0) t.zeroRackColumn = i;
  }
  if (t.zeroRackColumn == 0) {
    platform::Raise(err::kDerivedTablesFailed, "CDSusStrut.BuildRackTravelData",
                    "Input suspension data tables don't contain a 0 rack steer ordinate value");
  }
}

void CDSusStrut::CalcSetupPoint(const Suspension& suspension, const DoubleArray& geometry, double hubHeightSetup,
                                Tables& t) const {
  t.hubPositionSetup = 0;
  if (!isFixedCharacteristics_) {
    const DoubleArray hubs = MServices::PageColumnToArray(geometry, t.zeroRackColumn, eSVPageHubPosition);
    const DoubleArray lengths = MServices::PageColumnToArray(geometry, 0, eSVPageHubPosition);
    // Strut lengths are the ordinates and hub positions the values, both of the zero rack column.
    // A setup length outside the data extends the end line; the checks below log this but do not
    // stop the build.
    t.hubPositionSetup = Interpolator().OneDLinearInterpolate(bku::eInterpExtrapolate, lengths, hubs, strutLengthSetup_);
    const int32_t last = geometry.UBound(1);
    const std::string name = MLibDataClass::PositionName(position_, false);
    if (strutLengthSetup_ > geometry(last, 0, eSVPageHubPosition)) {
      LogEntry(suspension,
               name + " Setup strut length is longer than max value in input data. Hub position will be extrapolated, "
                      "other values will be clipped.",
               bku::logException);
    } else if (strutLengthSetup_ < geometry(1, 0, eSVPageHubPosition)) {
      LogEntry(suspension,
               name + "Setup strut length is less than min value in input data. Hub position will be extrapolated, "
                      "other values will be clipped.",
               bku::logException);
    }
  }
  // Adding this offset to a hub position of the strut table gives hub height less reference ride
  // height at setup. With hub height 330, reference 50 and setup hub position 5 the offset is 275,
  // and 275 + 5 = 280 = 330 - 50. With fixed characteristics the setup hub position is 0.
  t.hubPositionOffset = hubHeightSetup - rideHeightSetupRef_ - t.hubPositionSetup;
}

void CDSusStrut::BuildStrutRackTable(const Suspension& suspension, const DoubleArray& geometry, Tables& t) const {
  const double total = bumpTravel_ + droopTravel_;
  // One point per whole millimetre of travel, the last part-millimetre rounded up: a whole number of
  // millimetres gives exactly that many intervals, so no two points lie at full bump.
  const int32_t n = static_cast<int32_t>(std::ceil(total / kPointSpacing - kWholeTravelTolerance));
  t.nStrut = n + 1;
  // Fewer than three points means a total travel of 1 mm or less, within the tolerance. A total of
  // 1.2 gives two intervals and passes.
  if (t.nStrut < 3) {
    platform::Raise(err::kDerivedTablesFailed, "CDSusStrut.BuildStrutRackTable",
                    "More points than " + platform::SignedNumberText(t.nStrut) +
                        " are needed to build a credible suspension strut");
  }
  t.strut.ReDim(Bounds{0, t.nStrut}, Bounds{0, t.nRack}, Bounds{eStrutPageStrutForce, eStrutPageHubPosition});
  const int32_t geometryRows = geometry.UBound(1);
  const double firstLength = isFixedCharacteristics_ ? 0.0 : geometry(1, 0, eSVPageHubPosition);
  const double lastLength = isFixedCharacteristics_ ? 0.0 : geometry(geometryRows, 0, eSVPageHubPosition);
  for (int32_t r = 1; r <= t.nRack; ++r) {
    const double rack = t.rackTravels(r - 1);
    // The rack travel goes into row 0 of every page, and the strut length into column 0 of every
    // page further down, so each page is a complete table with its own ordinates for the page
    // lookups.
    for (int32_t q = eStrutPageStrutForce; q <= eStrutPageHubPosition; ++q) t.strut(0, r, q) = rack;
    for (int32_t e = 1; e <= t.nStrut; ++e) {
      // Distance from full droop, so lengths rise with the row number. For a total of 50.3, row 1
      // would be at 51 and is held at 50.3, row 2 is at 50, and the last row is at 0; the short
      // interval is the one at full bump.
      double d = (t.nStrut - e) * kPointSpacing;
      if (d > total) d = total;
      const double length = StrutLengthMax() - d;
      const double force = StrutForceWith(length, t.springForceAtFullDroop);
      const double vr = suspension.VelRatio(length, rack, position_);
      double hub = 0;
      if (isFixedCharacteristics_) {
        // Zero at the setup length and positive towards bump. StrutLengthAtHubPosition inverts
        // this formula, so the two must change together.
        hub = (strutLengthSetup_ - length) * vr;
      } else {
        // Beyond the geometry's strut lengths the hub moves on with the velocity ratio.
        int32_t code = 0;
        hub = MMaths::InterpolatePageDbl(geometry, eSVPageHubPosition, length, rack, geometryRows, t.nRack, code);
        // The lookup holds the edge value and reports the side in code, so the correction adds
        // just the part beyond the edge. With a first length of 280, a length of 278 and a ratio
        // of 0.8, the hub rises by 1.6 above the edge value.
        if (code == MMaths::kRowBelow) hub += (firstLength - length) * vr;
        if (code == MMaths::kRowAbove) hub -= (length - lastLength) * vr;
      }
      t.strut(e, r, eStrutPageStrutForce) = force;
      t.strut(e, r, eStrutPageWheelForce) = platform::CheckedDivide(force, vr);
      t.strut(e, r, eStrutPageHubPosition) = hub;
      for (int32_t q = eStrutPageStrutForce; q <= eStrutPageHubPosition; ++q) t.strut(e, 0, q) = length;
    }
  }
}

// Turns the geometry round: for each rack point it interpolates strut length over hub position.
// The rows are the hub positions of the zero rack column, widened to cover the travel limits of
// all rack points.
void CDSusStrut::BuildHubStrutTable(const DoubleArray& geometry, Tables& t) const {
  DoubleArray hubs = MServices::PageColumnToArray(geometry, t.zeroRackColumn, eSVPageHubPosition);
  const DoubleArray lengths = MServices::PageColumnToArray(geometry, 0, eSVPageHubPosition);
  int32_t count = hubs.UBound(1) + 1;
  // Reach the hub positions at the travel limits of every rack point, beyond the geometry if need be.
  const double lowest = MMaths::MinInRange(t.hubFullDroop, 0, -1);
  // Counts on hub positions falling down the geometry rows, so that the last element is the lowest
  // and the first the highest. The test for the highest below still finds its element at index 0,
  // because new values are added at the end.
  if (lowest < hubs(count - 1)) {
    hubs.ReDimPreserve(count);
    hubs(count++) = lowest;
  }
  const double highest = MMaths::MaxInRange(t.hubFullBump, 0, -1);
  if (highest > hubs(0)) {
    hubs.ReDimPreserve(count);
    hubs(count++) = highest;
  }
  // The added limits sit at the end of the array, out of order, until this sort; the rows written
  // below take its order.
  MMaths::SortArrayDbl(hubs, -1, -1, false);
  t.nHub = count;
  t.hubToStrut.ReDim(Bounds{0, t.nHub}, Bounds{0, t.nRack});
  const bku::CInterpolate& interpolate = Interpolator();
  for (int32_t i = 1; i <= t.nRack; ++i) {
    t.hubToStrut(0, i) = t.rackTravels(i - 1);
    const DoubleArray columnHubs = MServices::PageColumnToArray(geometry, i, eSVPageHubPosition);
    for (int32_t j = 1; j <= t.nHub; ++j) {
      t.hubToStrut(j, 0) = hubs(j - 1);
      // Each rack column has its own hub positions for the same strut lengths, so a row's hub
      // position may lie outside a column's data. The length is then extrapolated along that
      // column's end line.
      t.hubToStrut(j, i) = interpolate.OneDLinearInterpolate(bku::eInterpExtrapolate, columnHubs, lengths, hubs(j - 1));
    }
  }
}

void CDSusStrut::WriteStrutTableFile(const Suspension& suspension, const Tables& t) const {
  const int32_t a = t.zeroRackColumn;
  const auto number = [](double v) { return platform::NumberText(MServices::RoundSignificant(v, 6)); };
  std::string text = "idx\tSD\tHD\tSF\tHF\tSL\tVR\tHK\tSK\r\n";
  double dL = 0;
  double dF = 0;
  for (int32_t b = t.nStrut; b >= 1; --b) {
    // Wheel rate from the neighbouring points: wheel forces and hub positions both of the zero rack column,
    // so that the rate belongs to one steering position (the velocity ratio may change with rack travel).
    if (b > 1 && b < t.nStrut) {
      // Takes the difference across two intervals, the shorter strut first, so a hub that rises
      // towards bump gives a positive dL. Hub positions 11.6 and 10.0 with wheel forces 5200 and
      // 5040 give 160 / 1.6 = 100 N/mm.
      dL = t.strut(b - 1, a, eStrutPageHubPosition) - t.strut(b + 1, a, eStrutPageHubPosition);
      dF = t.strut(b - 1, a, eStrutPageWheelForce) - t.strut(b + 1, a, eStrutPageWheelForce);
    }
    const double hk = dL == 0 ? 0 : dF / dL;
    // Strut rate towards the next point out.
    if (b < t.nStrut) {
      // Column 0 holds strut lengths on each page, so dL is a length difference here although the
      // page is named for the force. Forces of 4100 and 4000 at points 1 mm apart give 100 N/mm.
      dL = t.strut(b + 1, 0, eStrutPageStrutForce) - t.strut(b, 0, eStrutPageStrutForce);
      dF = t.strut(b, a, eStrutPageStrutForce) - t.strut(b + 1, a, eStrutPageStrutForce);
    }
    const double sk = dL == 0 ? 0 : dF / dL;
    const double length = t.strut(b, 0, eStrutPageStrutForce);
    const double values[] = {StrutLengthMax() - length,
                             t.strut(b, a, eStrutPageHubPosition) - t.hubFullDroop(a - 1),
                             t.strut(b, a, eStrutPageStrutForce),
                             t.strut(b, a, eStrutPageWheelForce),
                             length,
                             suspension.VelRatio(length, 0, position_),
                             hk,
                             sk};
    text += std::to_string(t.nStrut - b);
    for (double v : values) {
      text += '\t';
      text += number(v);
    }
    text += "\r\n";
  }
  const ComponentEnvironment* const environment = suspension.WiredEnvironment();
  if (environment == nullptr) return;  // no environment, no diagnostics folder
  const std::string& folder = environment->DiagnosticsFolder();
  bku::CFile file;
  if (!folder.empty()) file.DirMake(folder);
  // The file name is joined directly to the folder text, so a folder that is not empty has to end
  // with its own separator.
  file.FileWriteAsString(folder + "VST-" + MLibDataClass::PositionName(position_, false) + ".txt", text, true);
}

}  // namespace velmora
