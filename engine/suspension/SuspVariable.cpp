// The suspension geometry component: table conversions, mirrored steering tables, page lookups,
// the ".svr" file with its older layouts, comparison and validation.
#include "suspension/SuspVariable.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "foundation/ComponentFields.h"
#include "foundation/EngineErrors.h"
#include "foundation/EngineLibrary.h"
#include "foundation/FieldIndex.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MMaths.h"
#include "foundation/MServices.h"
#include "foundation/NumericTools.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "suspension/SuspFileFields.h"
#include "suspension/SuspLegacyCurves.h"
#include "utilities/CFile.h"
#include "utilities/CFileStream.h"
#include "utilities/CInterpolate.h"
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

constexpr const char* kPagesKey = "SUSPENSION DATA TABLES";

std::string PageKey(int32_t page) { return std::string(kPagesKey) + " PAGE " + std::to_string(page); }

// Whether every cell can be written to a table field (finite, within single precision).
void RequireWritableCells(const DoubleArray& t, int32_t page) {
  const int32_t rows = t.UBound(1);
  const int32_t columns = t.UBound(2);
  // The cells from (0, 0) on lie within the table when that one does.
  if (rows >= 0 && columns >= 0 && !t.Contains(0, 0, page)) platform::RaiseSubscriptOutOfRange();
  const double* const cells = t.data();
  for (int32_t j = 0; j <= columns; ++j)
    for (int32_t i = 0; i <= rows; ++i) {
      const double v = cells[t.OffsetUnchecked(i, j, page)];
      if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        platform::Raise(platform::err::kInvalidPropertyValue, "",
                        "The field \"" + PageKey(page) +
                            "\" holds a value beyond the range a table cell can be written with");
    }
}

// The page count and the twelve pages, each its own table field.
void WritePages(const SuspVariable::Data& d, bku::CFileStream& fs) {
  fs.AddField("SUSPENSION DATA TYPE COUNT", Variant(static_cast<int32_t>(eSVPageCount)));
  for (int32_t page = 1; page <= d.geometry.UBound(3); ++page) RequireWritableCells(d.geometry, page);
  if (!fs.AddTable3d(kPagesKey, d.geometry, 0, 0, 0))
    platform::Raise(platform::err::kInvalidPropertyValue, "", "The field \"" + PageKey(1) + "\" cannot be written");
}

// The geometry of a text: one legacy table in the 1.x versions, the page tables from 2.0 on (the pages
// beyond the twelve the component keeps are not read). Every table is read strictly and checked against
// the counts before its cells are copied into the pages.
void ReadPages(SuspVariable::Data& d, const ReadContext& context) {
  const std::string number = MLibDataClass::VersionNumberOf(context.version);
  if (MLibDataClass::CompareVersionNumbers(number, "2.0") < 0) return;  // the legacy table is read afterwards
  std::optional<FieldIndex> own;
  const FieldIndex& index = susp_fields::SharedIndex::Of(context.stream, own);
  FieldInfo countInfo;
  countInfo.key = "SUSPENSION DATA TYPE COUNT";
  countInfo.kind = FieldKind::Integer;
  int32_t pages = 0;
  fields::ReadInteger(context, countInfo, pages);
  if (pages < 0)
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    "The field \"SUSPENSION DATA TYPE COUNT\" holds a negative page count");
  if (d.n < 0 || d.m < 0)
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    "The fields \"STRUT LENGTH COUNT\" and \"RACK TRAVEL COUNT\" must not be negative");
  // Every cell of a page needs at least a character of the text: counts beyond that are refused before
  // the pages are allocated.
  if ((static_cast<double>(d.n) + 1) * (static_cast<double>(d.m) + 1) > static_cast<double>(index.TextSize()))
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    "The fields \"STRUT LENGTH COUNT\" and \"RACK TRAVEL COUNT\" count more cells than the text holds");
  const int32_t read = std::min<int32_t>(pages, eSVPageCount);
  // Each page is copied into the geometry as soon as it is read and checked: it holds the counts' cells from
  // (0, 0) on (its rows and columns numbered from 0), and the geometry is made for them. A page of exactly the
  // counts' shape is one run of the geometry's cells. The geometry is made once a page was found to fill it.
  DoubleArray geometry;
  const auto make = [&] { geometry.ReDim(Bounds{0, d.n}, Bounds{0, d.m}, Bounds{0, eSVPageCount}); };
  const std::size_t rows = static_cast<std::size_t>(d.n) + 1;
  const std::size_t pageCells = rows * (static_cast<std::size_t>(d.m) + 1);
  for (int32_t page = 1; page <= read; ++page) {
    const std::string key = PageKey(page);
    const DoubleArray t = index.Table(key);
    if (t.Rank() != 2)
      platform::Raise(platform::err::kSubscriptOutOfRange, "", "The field \"" + key + "\" is missing");
    if (!t.Contains(d.n, d.m))
      platform::Raise(platform::err::kSubscriptOutOfRange, "",
                      "The field \"" + key + "\" holds fewer rows or columns than \"STRUT LENGTH COUNT\" and "
                      "\"RACK TRAVEL COUNT\" say");
    if (!geometry.IsAllocated()) make();
    const double* const from = t.data();
    double* const to = geometry.data() + geometry.OffsetUnchecked(0, 0, page);
    if (t.size() == pageCells) {
      std::copy(from, from + pageCells, to);
      continue;
    }
    for (int32_t j = 0; j <= d.m; ++j)
      std::copy(from + t.OffsetUnchecked(0, j), from + t.OffsetUnchecked(0, j) + rows, to + rows * static_cast<std::size_t>(j));
  }
  if (!geometry.IsAllocated()) make();
  if (MLibDataClass::CompareVersionNumbers(number, "2.2") < 0) {
    // These versions had no anti-roll bar pages: a ratio of 1 and an input angle equal to the hub position.
    MServices::CopyPageOrdinates(geometry, eSVPageHubPosition, eSVPageARBRatio);
    MServices::CopyPageOrdinates(geometry, eSVPageHubPosition, eSVPageARBInputAngle);
    for (int32_t i = 1; i <= d.n; ++i)
      for (int32_t j = 1; j <= d.m; ++j) {
        geometry(i, j, eSVPageARBInputAngle) = geometry(i, j, eSVPageHubPosition);
        geometry(i, j, eSVPageARBRatio) = 1.0;
      }
  }
  d.geometry = std::move(geometry);
}

bool PagesDiffer(const SuspVariable::Data& a, const SuspVariable::Data& b) {
  return MLibDataClass::TablesDiffer(a.geometry, b.geometry, 3);
}

// A legacy table of the oldest layouts: rows of strut length and at least `columns` values.
DoubleArray ReadLegacyTable(const FieldIndex& index, const std::string& key, int32_t columns) {
  DoubleArray t = index.Table(key);
  if (t.Rank() != 2) platform::Raise(platform::err::kSubscriptOutOfRange, "", "The field \"" + key + "\" is missing");
  if (t.UBound(2) < columns - 1)
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    "The field \"" + key + "\" holds fewer than " + std::to_string(columns) + " columns");
  return t;
}

}  // namespace

const FieldList<SuspVariable::Data>& SuspVariable::Fields() {
  using F = FieldList<Data>;
  static const F fields{
      F::Integer("HAND", &Data::hand),
      F::Integer("STEERING GEOMETRY TYPE", &Data::steeringGeometryType),
      // The counts shape the pages, which are compared whole.
      F::Integer("STRUT LENGTH COUNT", &Data::n).Since("2.0").NotCompared(),
      F::Integer("RACK TRAVEL COUNT", &Data::m).Since("2.0").NotCompared(),
      // Custom: the geometry pages, each a table shaped by the counts before them.
      F::Custom("SUSPENSION DATA TYPE COUNT", WritePages, ReadPages, PagesDiffer),
      F::Table2d("STEERING DATA TABLE", &Data::steering)
          .Compare(3)
          .Since("2.1")
          .WrittenWhen([](const Data& d) { return d.steering.UBound(2) >= 1; }),
  };
  return fields;
}

// --- construction and copies ------------------------------------------------------------------

const SuspVariable::Made& SuspVariable::DefaultMade() {
  static const Made made = [] {
    // Made as a read target, which takes no snapshot text (the initialised text is written by a new
    // component, which copies these), then refreshed as a new component is.
    const ParseTargetScope scope;
    SuspVariable v{ReadTarget{}};
    v.Refresh();
    return Made{v.data_, v.leftSteering_, v.rightSteering_};
  }();
  return made;
}

// Equal to Initialise on a constructed component: description and path are empty, and Refresh depends on the
// data alone, which are the defaults: the side tables it would derive are DefaultMade's, shared until written.
SuspVariable::SuspVariable() : data_(DefaultMade().data), sharedSides_(&DefaultMade()) { TakeInitialSnapshot(); }

std::unique_ptr<DataComponent> SuspVariable::NewObject() const {
  std::unique_ptr<SuspVariable> fresh(ParseTargetScope::Active() ? new SuspVariable(ReadTarget{}) : new SuspVariable());
  fresh->SetPosition(position_);
  return fresh;
}

void SuspVariable::TakeData(DataComponent&& other) {
  auto& o = static_cast<SuspVariable&>(other);
  if (o.keepsSteering_) o.data_.steering = data_.steering;
  Component<SuspVariable>::TakeData(std::move(other));
}

void SuspVariable::SetPosition(int32_t anPosition) {
  position_ = anPosition;
  name_ = "SuspVariable " + MLibDataClass::PositionName(anPosition, true);
}

// --- properties -------------------------------------------------------------------------------

void SuspVariable::SetHand(int32_t value) {
  if (value != ePosLH && value != ePosRH) platform::Raise(err::kArgumentOutOfRange, "SuspVariable.Hand", "Invalid argument");
  data_.hand = value;
}

void SuspVariable::SetSteeringGeometryType(int32_t value) {
  if (value == eSteeringGeometryAckermann) {
    platform::Raise(platform::err::kInvalidPropertyValue, kApplicationName,
                    "Ackermann steering type not supported yet.");
  }
  data_.steeringGeometryType = value;
}

DoubleArray SuspVariable::SuspensionDataTables(int32_t aeUnitsName) const {
  DoubleArray t = data_.geometry;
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
  data_.n = t.UBound(1);
  data_.m = t.UBound(2);
  data_.geometry = std::move(t);
}

DoubleArray SuspVariable::SteerDataTable(int32_t aeUnitsName) const {
  DoubleArray t = data_.steering;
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
  data_.steering = std::move(t);
}

void SuspVariable::Refresh() {
  const int32_t ns = SteerStrutCount();
  const int32_t ms = SteerRackCount();
  if (ms < 1) return;
  // The mirror keeps the ordinates and reverses and negates the angles of each row: the other wheel's
  // table when the rack ordinates are symmetric about zero.
  const DoubleArray& steering = data_.steering;
  DoubleArray mirror = steering;
  for (int32_t i = 1; i <= ns; ++i)
    for (int32_t k = 1; k <= ms; ++k) mirror(i, k) = -steering(i, ms + 1 - k);
  if (data_.hand == ePosRH) {
    rightSteering_ = steering;
    leftSteering_ = std::move(mirror);
  } else {
    leftSteering_ = steering;
    rightSteering_ = std::move(mirror);
  }
  sharedSides_ = nullptr;
}

// --- lookups ----------------------------------------------------------------------------------

double SuspVariable::CornerRackTravel(double rackTravel) const noexcept {
  const int32_t hand = data_.hand;
  const bool otherSide = (hand == ePosLH && (position_ == ePosFR || position_ == ePosRR)) ||
                         (hand == ePosRH && (position_ == ePosFL || position_ == ePosRL));
  return otherSide ? -rackTravel : rackTravel;
}

double SuspVariable::Page(int32_t page, double strutLength, double rackTravel) const {
  int32_t code = 0;
  return MMaths::InterpolatePageDbl(data_.geometry, page, strutLength, CornerRackTravel(rackTravel), data_.n, data_.m,
                                    code);
}

double SuspVariable::VelocityRatio(double strutLength, double rackTravel) const {
  int32_t code = 0;
  return MMaths::InterpolatePageDbl(data_.geometry, eSVPageVelocityRatio, strutLength, rackTravel, data_.n, data_.m,
                                    code);
}

SuspVariable::RatioLookup SuspVariable::VelocityRatioLookup() const {
  RatioLookup r;
  r.cells_ = VelocityRatioCells();
  if (!r.cells_.cells_.Serves()) return r;
  // The cells serve: the table holds the counts' rows and columns, whose ordinates are finite and rise strictly.
  const DoubleArray& t = data_.geometry;
  for (int32_t i = 1; i <= data_.n; ++i) {
    const double first = t(i, 1, eSVPageVelocityRatio);
    for (int32_t j = 2; j <= data_.m; ++j)
      if (std::bit_cast<uint64_t>(t(i, j, eSVPageVelocityRatio)) != std::bit_cast<uint64_t>(first)) return r;
  }
  r.column_ = MMaths::RowLookup(t, eSVPageVelocityRatio, t(0, 1, eSVPageVelocityRatio), data_.n, data_.m);
  r.rackFree_ = true;
  return r;
}

double SuspVariable::RoadWheelAngle(double strutLength, double rackTravel, int32_t& edgeCode) const {
  if (data_.steeringGeometryType != eSteeringGeometryUserDefined) return rackTravel;
  const DoubleArray& table = (position_ == ePosFL || position_ == ePosRL) ? LeftSteering() : RightSteering();
  return MMaths::InterpolateTableDbl(table, strutLength, rackTravel, SteerStrutCount(), SteerRackCount(), edgeCode);
}

const DoubleArray* SuspVariable::RoadWheelTable(int32_t& struts, int32_t& racks) const noexcept {
  if (data_.steeringGeometryType != eSteeringGeometryUserDefined) return nullptr;
  struts = SteerStrutCount();
  racks = SteerRackCount();
  return (position_ == ePosFL || position_ == ePosRL) ? &LeftSteering() : &RightSteering();
}

bool SuspVariable::FindZeroRackOrdinate(int32_t& index) const {
  for (index = 1; index <= data_.m; ++index)
    if (std::fabs(data_.geometry(0, index, eSVPageHubPosition)) < kZeroRackTolerance) return true;
  index = data_.m + 1;
  return false;
}

bool SuspVariable::FindZeroSteerRackOrdinate(int32_t& index) const {
  const int32_t ms = SteerRackCount();
  for (index = 1; index <= ms; ++index)
    if (std::fabs(data_.steering(0, index)) < kZeroRackTolerance) return true;
  index = ms + 1;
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
  if (legacy.Rank() != 2 || legacy.LBound(1) != 0 || legacy.LBound(2) != 0 || legacy.UBound(2) < eSVPageAntiRoll - 1)
    platform::RaiseSubscriptOutOfRange();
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
  // The hub position integrated from cells within single precision can lie beyond it (a large ratio over
  // a long strut travel): pages the file cannot hold are refused before anything is taken.
  fields::CheckCellsWritable(kPagesKey, t);
  SetSuspensionDataTables(t, eUCDisplacement_mm);
}

void SuspVariable::LegacySteeringTableSet(const DoubleArray& legacy) {
  if (legacy.Rank() != 2 || legacy.LBound(1) != 0 || legacy.LBound(2) != 0 || legacy.UBound(2) < 1)
    platform::RaiseSubscriptOutOfRange();
  const int32_t r = legacy.UBound(1);
  if (r < 0) platform::RaiseSubscriptOutOfRange();
  DoubleArray t(Bounds{0, 1}, Bounds{0, r + 1});
  for (int32_t j = 1; j <= r + 1; ++j) {
    t(0, j) = legacy(j - 1, 0);
    t(1, j) = legacy(j - 1, 1);
  }
  SetSteerDataTable(t, eUCDisplacement_mm);
}

bool SuspVariable::LegacyFileRead(const std::string& path, bool merge, DoubleArray& legacy, LegacyFileReads* reads) {
  bku::CFile file;
  std::string extension = file.ParseFileExt(path);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int32_t column = 0;
  if (extension == "ROC")
    column = 1;
  else if (extension == "CAM")
    column = 2;
  else
    return false;
  const DoubleArray* read = nullptr;
  if (reads != nullptr) {
    for (const auto& [file, table] : reads->tables)
      if (file == path) read = &table;
  }
  DoubleArray t;
  if (read == nullptr) {
    if (column == 1) {
      SuspRocker rocker;
      rocker.DataRead(path);
      t = rocker.RatioLengthTable(eUCDisplacement_mm);
    } else {
      SuspCamber camber;
      camber.DataRead(path);
      t = camber.CamberLengthTable(eUCDisplacement_mm);
    }
    if (reads != nullptr) reads->tables.emplace_back(path, t);
  } else {
    t = *read;
  }
  const int32_t rows = t.UBound(1) + 1;
  if (!merge) {
    Initialise();
    legacy.ReDim(Bounds{0, rows - 1}, Bounds{0, eSVPageAntiRoll - 1});
    for (int32_t i = 0; i < rows; ++i) {
      legacy(i, 0) = t(i, 1);
      legacy(i, column) = t(i, 0);
    }
    return true;
  }
  if (legacy.Rank() != 2) platform::RaiseSubscriptOutOfRange();
  DoubleArray lengths(Bounds{0, rows - 1});
  DoubleArray values(Bounds{0, rows - 1});
  for (int32_t i = 0; i < rows; ++i) {
    lengths(i) = t(i, 1);
    values(i) = t(i, 0);
  }
  const bku::CInterpolate& interpolate = Interpolation();
  for (int32_t i = legacy.LBound(1); i <= legacy.UBound(1); ++i)
    legacy(i, column) = rows == 1 ? values(0)
                                  : interpolate.OneDLinearInterpolate(bku::eInterpExtrapolate, lengths, values,
                                                                      legacy(i, 0));
  return true;
}

void SuspVariable::LegacyConvert(const std::string& folder, const Variant& velocityRatio, const Variant& camber,
                                 double antiDive, double antiLift, double antiRise, double antiSquat,
                                 double antiRoll, LegacyFileReads* reads) {
  const bool ratioIsTitle = velocityRatio.IsString();
  const bool camberIsTitle = camber.IsString();
  if (!ratioIsTitle && !camberIsTitle)
    platform::Raise(platform::err::kInvalidPropertyValue, "SuspVariable.LegacyConvert",
                    "Neither a rocker nor a camber table file is named");
  const auto path = [&](const Variant& title, const char* extension) {
    return MLibDataClass::ComponentFilePath(folder, title.ToString(), extension);
  };
  DoubleArray legacy;
  if (ratioIsTitle) {
    LegacyFileRead(path(velocityRatio, "roc"), false, legacy, reads);
    if (camberIsTitle) LegacyFileRead(path(camber, "cam"), true, legacy, reads);
  } else {
    LegacyFileRead(path(camber, "cam"), false, legacy, reads);
  }
  for (int32_t i = 0; i <= legacy.UBound(1); ++i) {
    if (!ratioIsTitle)
      legacy(i, 1) = velocityRatio.ToDouble();
    else if (!camberIsTitle)
      legacy(i, 2) = camber.ToDouble();
    legacy(i, 3) = antiDive;
    legacy(i, 4) = antiLift;
    legacy(i, 5) = antiRise;
    legacy(i, 6) = antiSquat;
    legacy(i, 7) = antiRoll;
  }
  SetLegacyTable(legacy, eUCDisplacement_mm);
  // Blanks where the description once had line breaks, which its file field cannot hold.
  const auto text = [](const Variant& v) {
    return v.IsString() ? v.ToString() : platform::NumberTextInvariant(v.ToDouble());
  };
  SetDescription("Automatically created from: Vel ratio = " + text(velocityRatio) + " Camber =" + text(camber));
}

// --- file -------------------------------------------------------------------------------------

void SuspVariable::ReadFields(const ReadContext& context) {
  // The pages, the steering table and the legacy tables are found through one index of the text.
  const susp_fields::SharedIndex shared(context.stream);
  Component<SuspVariable>::ReadFields(context);
  Data& d = data_;
  if (d.hand == 1) d.hand = ePosLH;  // codes of the oldest files
  if (d.hand == 2) d.hand = ePosRH;
  // The setters' checks apply; the message names the field read.
  const auto named = [](const char* key, const std::function<void()>& set) {
    try {
      set();
    } catch (const platform::Error& e) {
      throw platform::Error(e.Number(), e.Source(), e.Description() + " (field \"" + key + "\")");
    }
  };
  named("HAND", [&] { SetHand(d.hand); });
  named("STEERING GEOMETRY TYPE", [&] { SetSteeringGeometryType(d.steeringGeometryType); });

  const std::string number = MLibDataClass::VersionNumberOf(context.version);
  const auto is = [&](const char* v) { return MLibDataClass::CompareVersionNumbers(number, v) == 0; };
  bku::CFileStream& fs = context.stream;
  if (is("1.0")) {
    keepsSteering_ = true;  // the oldest files hold no steering
  } else if (is("1.1") || is("2.0")) {
    if (fs.FieldExists("STEERING TABLE")) {
      std::optional<FieldIndex> own;
      const FieldIndex& index = susp_fields::SharedIndex::Of(fs, own);
      LegacySteeringTableSet(ReadLegacyTable(index, "STEERING TABLE", 2));
    }
  } else if (!fs.FieldExists("STEERING DATA TABLE")) {
    d.steering.ReDim(Bounds{0, 0}, Bounds{0, 0});  // a steering table without rack travels
  } else {
    // The declared reader accepts any table; the steering table is checked like the pages.
    std::optional<FieldIndex> own;
    const FieldIndex& index = susp_fields::SharedIndex::Of(fs, own);
    d.steering = index.Table("STEERING DATA TABLE");
  }
  if (is("1.0") || is("1.1")) {
    std::optional<FieldIndex> own;
    const FieldIndex& index = susp_fields::SharedIndex::Of(fs, own);
    const DoubleArray legacy = ReadLegacyTable(index, "SUSPVAR TABLE", eSVPageAntiRoll);
    named("SUSPVAR TABLE", [&] { SetLegacyTable(legacy, eUCDisplacement_mm); });
  }
}

// --- comparison and validation ----------------------------------------------------------------

void SuspVariable::Validate(std::string& status) const {
  using MLibDataClass::CheckInBounds;
  const std::string crlf = "\r\n";
  const DoubleArray& geometry = data_.geometry;
  const DoubleArray& steering = data_.steering;
  CheckInBounds(Variant(data_.m), "Number of wheel steer ordinates", status, bku::evcGreaterThan, Variant(0));
  CheckInBounds(Variant(data_.n), "Number of strut length ordinates", status, bku::evcGreaterThan, Variant(1));
  MLibDataClass::CheckPageColumnMonotonic(geometry, 0, eSVPageHubPosition, 1, bku::emsPositive, "Strut Length", status);
  MLibDataClass::CheckPageRowMonotonic(geometry, 0, eSVPageHubPosition, 1, bku::emsPositive, "Rack Travel", status);
  MLibDataClass::CheckOrdinatesEqual(geometry, "Strut Length", "Rack Travel", status);
  int32_t zero = 0;
  if (!FindZeroRackOrdinate(zero)) status += "* Input suspension data tables don't contain a 0 rack steer ordinate value" + crlf;
  MLibDataClass::CheckPageColumnsMonotonic(geometry, eSVPageHubPosition, 1, bku::emsNegative, "Hub Position", status);
  MLibDataClass::CheckPageFirstRowInBounds(geometry, eSVPageVelocityRatio, "Velocity ratio", status, bku::evcGreaterThan, Variant(0));
  const struct {
    int32_t page;
    const char* name;
  } antis[] = {{eSVPageAntiDive, "Anti-dive angle magnitude"},
               {eSVPageAntiLift, "Anti-lift angle magnitude"},
               {eSVPageAntiRise, "Anti-rise angle magnitude"},
               {eSVPageAntiSquat, "Anti-squat angle magnitude"}};
  for (const auto& a : antis)
    MLibDataClass::CheckPageFirstRowInBounds(geometry, a.page, a.name, status, bku::evcBetween, Variant(-45), Variant(45));
  MLibDataClass::CheckPageFirstRowInBounds(geometry, eSVPageAntiRoll, "Anti-roll angle magnitude", status, bku::evcBetween,
                            Variant(-90), Variant(90));
  MLibDataClass::CheckPageFirstRowInBounds(geometry, eSVPageARBRatio, "Anti-roll bar ratio", status, bku::evcGreaterThan, Variant(0));
  if (data_.steeringGeometryType == eSteeringGeometryUserDefined) {
    if (position_ == ePosRL || position_ == ePosRR) {
      if (!FindZeroSteerRackOrdinate(zero))
        status += "* Rear Steering data table doesn't contain a 0 rack steer ordinate value" + crlf;
    } else {
      CheckInBounds(Variant(SteerRackCount()), "Steer Data Table Rack Travel ordinate count", status, bku::evcGreaterThan,
                    Variant(1));
    }
    MLibDataClass::CheckColumnMonotonic(steering, 0, 1, bku::emsPositive, "Steer Data Table Strut Length ordinates",
                                        status);
    MLibDataClass::CheckRowMonotonic(steering, 0, 1, bku::emsPositive, "Steer Data Table Rack Travel ordinates", status);
    MLibDataClass::CheckRowsMonotonic(steering, 1, bku::emsPositive, "Road Wheel Angle", status);
  }
}

}  // namespace velmora
