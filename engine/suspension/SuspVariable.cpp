// The suspension geometry component: table conversions, mirrored steering tables, page lookups,
// the ".svr" file with its older layouts, comparison and validation.
#include "suspension/SuspVariable.h"

#include <cmath>

#include "external/StartMain.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MMaths.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "utilities/CFileStream.h"
#include "utilities/CMathUtils.h"

namespace velmora {

namespace {

using platform::Bounds;
using platform::DoubleArray;
using platform::Variant;

// Rack ordinates closer to zero than this count as the zero rack column.
constexpr double kZeroRackTolerance = 0.001;

bool IsFromZero(const DoubleArray& table, int rank) {
  if (table.Rank() != rank) return false;
  for (int d = 1; d <= rank; ++d)
    if (table.LBound(d) != 0) return false;
  return true;
}

// Converts the ordinates (rows 1.., column 0 and row 0, columns 1..) of one 2-D slice in place.
template <class Cell, class Convert>
void ConvertOrdinates(int32_t rows, int32_t cols, Cell cell, Convert convert) {
  for (int32_t i = 1; i <= rows; ++i) cell(i, 0) = convert(cell(i, 0));
  for (int32_t j = 1; j <= cols; ++j) cell(0, j) = convert(cell(0, j));
}

// Converts the pages' ordinates and the displacement pages' values of a geometry table in place.
template <class Convert>
void ConvertGeometry(DoubleArray& t, Convert convert) {
  const int32_t rows = t.UBound(1);
  const int32_t cols = t.UBound(2);
  for (int32_t k = 1; k <= t.UBound(3); ++k) {
    ConvertOrdinates(rows, cols, [&](int32_t i, int32_t j) -> double& { return t(i, j, k); }, convert);
    if (k == eSVPageHubPosition || k == eSVPageCasterOffset || k == eSVPageKingpinOffset) {
      for (int32_t j = 1; j <= cols; ++j)
        for (int32_t i = 1; i <= rows; ++i) t(i, j, k) = convert(t(i, j, k));
    }
  }
}

// A 2-D table field as doubles: a missing field gives the single cell (0, 0); a field that is not a
// readable table is an error.
DoubleArray ReadTable2d(bku::CFileStream& fs, const std::string& name) {
  const Variant t = fs.GetTable2d(name);
  if (!t.IsArray() && fs.FieldExists(name)) MLibDataClass::RaiseUnreadableField(name);
  return MServices::VariantToTable2d(t);
}

// Whether two tables of `order` dimensions have the same bounds and agree to 3 decimal places.
bool TablesEqual(const DoubleArray& a, const DoubleArray& b, int order) {
  return StartMain::Get().Utilities().LibMathUtils()->ArraysAreEqual(Variant::FromDoubles(a), Variant::FromDoubles(b),
                                                                     order, 3);
}

}  // namespace

// --- construction and copies ------------------------------------------------------------------

void SuspVariable::ResetData() {
  hand_ = ePosLH;
  n_ = 1;
  m_ = 1;
  geometry_.ReDim(Bounds{0, 1}, Bounds{0, 1}, Bounds{0, eSVPageCount});
  ns_ = 1;
  ms_ = 1;
  steering_.ReDim(Bounds{0, 1}, Bounds{0, 1});
  steeringGeometryType_ = eSteeringGeometryParallel;
}

std::unique_ptr<DataComponent> SuspVariable::NewObject() const {
  auto fresh = std::make_unique<SuspVariable>();
  fresh->SetPosition(position_);
  return fresh;
}

SuspVariable& SuspVariable::operator=(SuspVariable&& other) noexcept {
  DataComponent::operator=(std::move(other));
  n_ = other.n_;
  m_ = other.m_;
  ns_ = other.ns_;
  ms_ = other.ms_;
  leftSteering_ = std::move(other.leftSteering_);
  rightSteering_ = std::move(other.rightSteering_);
  steeringGeometryType_ = other.steeringGeometryType_;
  hand_ = other.hand_;
  geometry_ = std::move(other.geometry_);
  steering_ = std::move(other.steering_);
  return *this;
}

void SuspVariable::SetPosition(int32_t anPosition) {
  position_ = anPosition;
  name_ = "SuspVariable " + MLibDataClass::PositionName(anPosition, true);
}

// --- properties -------------------------------------------------------------------------------

void SuspVariable::SetHand(int32_t value) {
  if (value != ePosLH && value != ePosRH) platform::Raise(err::kArgumentOutOfRange, "SuspVariable.Hand", "Invalid argument");
  hand_ = value;
}

void SuspVariable::SetSteeringGeometryType(int32_t value) {
  if (value == eSteeringGeometryAckermann) {
    platform::Raise(platform::err::kInvalidPropertyValue, StartMain::Get().ApplicationName(),
                    "Ackermann steering type not supported yet.");
  }
  steeringGeometryType_ = value;
}

DoubleArray SuspVariable::SuspensionDataTables(int32_t aeUnitsName) const {
  DoubleArray t = geometry_;
  if (aeUnitsName != eUCDisplacement_mm) {
    const UnitsConverter& units = Units();
    ConvertGeometry(t, [&](double v) { return units.CExtVal(v, eUCDisplacement, aeUnitsName); });
  }
  return t;
}

void SuspVariable::SetSuspensionDataTables(const DoubleArray& table, int32_t aeUnitsName) {
  if (!IsFromZero(table, 3)) platform::RaiseSubscriptOutOfRange();
  DoubleArray t = table;
  if (aeUnitsName != eUCDisplacement_mm) {
    const UnitsConverter& units = Units();
    ConvertGeometry(t, [&](double v) { return units.CIntVal(v, eUCDisplacement, aeUnitsName); });
  }
  t.ReDimPreserve(eSVPageCount);
  n_ = t.UBound(1);
  m_ = t.UBound(2);
  geometry_ = std::move(t);
}

DoubleArray SuspVariable::SteerDataTable(int32_t aeUnitsName) const {
  DoubleArray t = steering_;
  if (aeUnitsName != eUCDisplacement_mm) {
    const UnitsConverter& units = Units();
    ConvertOrdinates(t.UBound(1), t.UBound(2), [&](int32_t i, int32_t j) -> double& { return t(i, j); },
                     [&](double v) { return units.CExtVal(v, eUCDisplacement, aeUnitsName); });
  }
  return t;
}

void SuspVariable::SetSteerDataTable(const DoubleArray& table, int32_t aeUnitsName) {
  if (!IsFromZero(table, 2)) platform::RaiseSubscriptOutOfRange();
  DoubleArray t = table;
  if (aeUnitsName != eUCDisplacement_mm) {
    const UnitsConverter& units = Units();
    ConvertOrdinates(t.UBound(1), t.UBound(2), [&](int32_t i, int32_t j) -> double& { return t(i, j); },
                     [&](double v) { return units.CIntVal(v, eUCDisplacement, aeUnitsName); });
  }
  ns_ = t.UBound(1);
  ms_ = t.UBound(2);
  steering_ = std::move(t);
}

void SuspVariable::Refresh() {
  if (ms_ < 1) return;
  // The mirror keeps the ordinates and reverses and negates the angles of each row: the other wheel's
  // table when the rack ordinates are symmetric about zero.
  DoubleArray mirror = steering_;
  for (int32_t i = 1; i <= ns_; ++i)
    for (int32_t k = 1; k <= ms_; ++k) mirror(i, k) = -steering_(i, ms_ + 1 - k);
  if (hand_ == ePosRH) {
    rightSteering_ = steering_;
    leftSteering_ = std::move(mirror);
  } else {
    leftSteering_ = steering_;
    rightSteering_ = std::move(mirror);
  }
}

// --- lookups ----------------------------------------------------------------------------------

double SuspVariable::CornerRackTravel(double rackTravel) const noexcept {
  const bool otherSide = (hand_ == ePosLH && (position_ == ePosFR || position_ == ePosRR)) ||
                         (hand_ == ePosRH && (position_ == ePosFL || position_ == ePosRL));
  return otherSide ? -rackTravel : rackTravel;
}

double SuspVariable::Page(int32_t page, double strutLength, double rackTravel) const {
  int32_t code = 0;
  return MMaths::InterpolatePageDbl(geometry_, page, strutLength, CornerRackTravel(rackTravel), n_, m_, code);
}

double SuspVariable::VelocityRatio(double strutLength, double rackTravel) const {
  int32_t code = 0;
  return MMaths::InterpolatePageDbl(geometry_, eSVPageVelocityRatio, strutLength, rackTravel, n_, m_, code);
}

double SuspVariable::RoadWheelAngle(double strutLength, double rackTravel, int32_t& edgeCode) const {
  if (steeringGeometryType_ != eSteeringGeometryUserDefined) return rackTravel;
  const DoubleArray& table = (position_ == ePosFL || position_ == ePosRL) ? leftSteering_ : rightSteering_;
  return MMaths::InterpolateTableDbl(table, strutLength, rackTravel, ns_, ms_, edgeCode);
}

bool SuspVariable::FindZeroRackOrdinate(int32_t& index) const {
  for (index = 1; index <= m_; ++index)
    if (std::fabs(geometry_(0, index, eSVPageHubPosition)) < kZeroRackTolerance) return true;
  index = m_ + 1;
  return false;
}

bool SuspVariable::FindZeroSteerRackOrdinate(int32_t& index) const {
  for (index = 1; index <= ms_; ++index)
    if (std::fabs(steering_(0, index)) < kZeroRackTolerance) return true;
  index = ms_ + 1;
  return false;
}

// --- older layouts ----------------------------------------------------------------------------

void SuspVariable::SetLegacyTable(const DoubleArray& table, int32_t aeUnitsName) {
  DoubleArray t = table;
  if (t.Rank() != 2) platform::RaiseSubscriptOutOfRange();
  for (int32_t i = t.LBound(1); i <= t.UBound(1); ++i) t(i, 0) = Units().CIntVal(t(i, 0), eUCDisplacement, aeUnitsName);
  LegacyTableToPages(t);
}

void SuspVariable::LegacyTableToPages(const DoubleArray& legacy) {
  if (legacy.Rank() != 2) platform::RaiseSubscriptOutOfRange();
  const int32_t r = legacy.UBound(1);
  if (r < 0) platform::RaiseSubscriptOutOfRange();
  // Hub position by integrating the velocity ratio over strut length, the last row at 0.
  std::vector<double> hub(static_cast<std::size_t>(r) + 1, 0.0);
  for (int32_t i = 1; i <= r; ++i)
    hub[i] = hub[i - 1] - (legacy(i, 0) - legacy(i - 1, 0)) * legacy(i - 1, 1);
  const double last = hub[r];
  for (double& h : hub) h -= last;

  DoubleArray t(Bounds{0, r + 1}, Bounds{0, 1}, Bounds{0, eSVPageCount});
  for (int32_t j = 1; j <= r + 1; ++j) {
    t(j, 1, eSVPageHubPosition) = hub[j - 1];
    for (int32_t page = eSVPageVelocityRatio; page <= eSVPageAntiRoll; ++page) t(j, 1, page) = legacy(j - 1, page - 1);
    for (int32_t page = 1; page <= eSVPageCount; ++page) t(j, 0, page) = legacy(j - 1, 0);
  }
  for (int32_t page = 1; page <= eSVPageAntiRoll; ++page)
    for (int32_t c = 0; c <= 1; ++c)
      for (int32_t j = 0; j <= r + 1; ++j) t(j, c, page) = MServices::RoundSignificant(t(j, c, page), 7);
  for (int32_t j = 1; j <= r + 1; ++j) {
    t(j, 1, eSVPageARBRatio) = 1.0;
    t(j, 1, eSVPageARBInputAngle) = t(j, 1, eSVPageHubPosition);
  }
  SetSuspensionDataTables(t, eUCDisplacement_mm);
}

void SuspVariable::LegacySteeringTableSet(const DoubleArray& legacy) {
  if (legacy.Rank() != 2) platform::RaiseSubscriptOutOfRange();
  const int32_t r = legacy.UBound(1);
  if (r < 0) platform::RaiseSubscriptOutOfRange();
  DoubleArray t(Bounds{0, 1}, Bounds{0, r + 1});
  for (int32_t j = 1; j <= r + 1; ++j) {
    t(0, j) = legacy(j - 1, 0);
    t(1, j) = legacy(j - 1, 1);
  }
  SetSteerDataTable(t, eUCDisplacement_mm);
}

// --- file -------------------------------------------------------------------------------------

void SuspVariable::WriteFields(bku::CFileStream& fs) const {
  fs.AddField("HAND", Variant(hand_));
  fs.AddField("STEERING GEOMETRY TYPE", Variant(steeringGeometryType_));
  fs.AddField("STRUT LENGTH COUNT", Variant(n_));
  fs.AddField("RACK TRAVEL COUNT", Variant(m_));
  fs.AddField("SUSPENSION DATA TYPE COUNT", Variant(static_cast<int32_t>(eSVPageCount)));
  fs.AddTable3d("SUSPENSION DATA TABLES", Variant::FromDoubles(geometry_), 0, 0, 0);
  if (ms_ >= 1) fs.AddTable2d("STEERING DATA TABLE", Variant::FromDoubles(SteerDataTable(eUCDisplacement_mm)));
}

void SuspVariable::ReadFields(const ReadContext& context) {
  bku::CFileStream& fs = context.stream;
  int32_t hand = fs.GetFieldNumber("HAND", Variant(static_cast<double>(ePosLH))).ToLong();
  if (hand == 1) hand = ePosLH;  // codes of the oldest files
  if (hand == 2) hand = ePosRH;
  SetHand(hand);
  SetSteeringGeometryType(fs.GetFieldNumber("STEERING GEOMETRY TYPE", Variant(0.0)).ToLong());

  const std::string number = MLibDataClass::VersionNumberOf(context.version);
  const auto is = [&](const char* v) { return MLibDataClass::CompareVersionNumbers(number, v) == 0; };
  const bool oneTable = is("1.0") || is("1.1");  // one eight-column table, no rack-travel dimension

  if (is("1.1") || is("2.0")) {
    if (fs.FieldExists("STEERING TABLE")) LegacySteeringTableSet(ReadTable2d(fs, "STEERING TABLE"));
  } else if (!is("1.0")) {
    SetSteerDataTable(ReadTable2d(fs, "STEERING DATA TABLE"), eUCDisplacement_mm);
  }

  if (oneTable) {
    SetLegacyTable(ReadTable2d(fs, "SUSPVAR TABLE"), eUCDisplacement_mm);
    return;
  }
  const int32_t n = fs.GetFieldNumber("STRUT LENGTH COUNT").ToLong();
  const int32_t m = fs.GetFieldNumber("RACK TRAVEL COUNT").ToLong();
  const int32_t pages = fs.GetFieldNumber("SUSPENSION DATA TYPE COUNT").ToLong();
  const Variant t = fs.GetTable3d("SUSPENSION DATA TABLES", n, m, pages);
  if (!t.IsArray()) platform::RaiseSubscriptOutOfRange();  // a page smaller than the counts say
  SetSuspensionDataTables(platform::ToDoubleArray(t.Array()), eUCDisplacement_mm);
  if (is("2.0") || is("2.1")) {
    // These versions had no anti-roll bar pages: a ratio of 1 and an input angle equal to the hub position.
    MServices::CopyPageOrdinates(geometry_, eSVPageHubPosition, eSVPageARBRatio);
    MServices::CopyPageOrdinates(geometry_, eSVPageHubPosition, eSVPageARBInputAngle);
    for (int32_t i = 1; i <= n_; ++i)
      for (int32_t j = 1; j <= m_; ++j) {
        geometry_(i, j, eSVPageARBInputAngle) = geometry_(i, j, eSVPageHubPosition);
        geometry_(i, j, eSVPageARBRatio) = 1.0;
      }
  }
}

// --- comparison and validation ----------------------------------------------------------------

bool SuspVariable::DataDiffers(const DataComponent& other) const {
  const auto& o = static_cast<const SuspVariable&>(other);
  if (steeringGeometryType_ != o.steeringGeometryType_ || hand_ != o.hand_) return true;
  if (!TablesEqual(steering_, o.steering_, 2)) return true;
  return !TablesEqual(geometry_, o.geometry_, 3);
}

void SuspVariable::Validate(std::string& status) const {
  using MLibDataClass::CheckInBounds;
  const std::string crlf = "\r\n";
  CheckInBounds(Variant(m_), "Number of wheel steer ordinates", status, bku::evcGreaterThan, Variant(0));
  CheckInBounds(Variant(n_), "Number of strut length ordinates", status, bku::evcGreaterThan, Variant(1));
  MLibDataClass::CheckPageColumnMonotonic(geometry_, 0, eSVPageHubPosition, 1, bku::emsPositive, "Strut Length", status);
  MLibDataClass::CheckPageRowMonotonic(geometry_, 0, eSVPageHubPosition, 1, bku::emsPositive, "Rack Travel", status);
  MLibDataClass::CheckOrdinatesEqual(geometry_, "Strut Length", "Rack Travel", status);
  int32_t zero = 0;
  if (!FindZeroRackOrdinate(zero)) status += "* Input suspension data tables don't contain a 0 rack steer ordinate value" + crlf;
  MLibDataClass::CheckPageColumnsMonotonic(geometry_, eSVPageHubPosition, 1, bku::emsNegative, "Hub Position", status);
  MLibDataClass::CheckPageFirstRowInBounds(geometry_, eSVPageVelocityRatio, "Velocity ratio", status, bku::evcGreaterThan, Variant(0));
  const struct {
    int32_t page;
    const char* name;
  } antis[] = {{eSVPageAntiDive, "Anti-dive angle magnitude"},
               {eSVPageAntiLift, "Anti-lift angle magnitude"},
               {eSVPageAntiRise, "Anti-rise angle magnitude"},
               {eSVPageAntiSquat, "Anti-squat angle magnitude"}};
  for (const auto& a : antis)
    MLibDataClass::CheckPageFirstRowInBounds(geometry_, a.page, a.name, status, bku::evcBetween, Variant(-45), Variant(45));
  MLibDataClass::CheckPageFirstRowInBounds(geometry_, eSVPageAntiRoll, "Anti-roll angle magnitude", status, bku::evcBetween,
                            Variant(-90), Variant(90));
  MLibDataClass::CheckPageFirstRowInBounds(geometry_, eSVPageARBRatio, "Anti-roll bar ratio", status, bku::evcGreaterThan, Variant(0));
  if (steeringGeometryType_ == eSteeringGeometryUserDefined) {
    if (position_ == ePosRL || position_ == ePosRR) {
      if (!FindZeroSteerRackOrdinate(zero))
        status += "* Rear Steering data table doesn't contain a 0 rack steer ordinate value" + crlf;
    } else {
      CheckInBounds(Variant(ms_), "Steer Data Table Rack Travel ordinate count", status, bku::evcGreaterThan, Variant(1));
    }
    MLibDataClass::CheckColumnMonotonic(steering_, 0, 1, bku::emsPositive, "Steer Data Table Strut Length ordinates",
                                        status);
    MLibDataClass::CheckRowMonotonic(steering_, 0, 1, bku::emsPositive, "Steer Data Table Rack Travel ordinates", status);
    MLibDataClass::CheckRowsMonotonic(steering_, 1, bku::emsPositive, "Road Wheel Angle", status);
  }
}

}  // namespace velmora
