// The aero map: its tables and units, the ".ext" file ("EXTENDED 2.0" written, "EXTENDED 1.2" read),
// the read path that tells a first-generation map from a tagged one, comparison, validation, and the
// lookup map with its clamped bilinear lookup.
#include "vehicle/AeroVariable.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "foundation/ComponentTables.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MMaths.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Variant.h"
#include "utilities/CFile.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

using platform::Bounds;
using platform::Variant;

constexpr const char* kCrLf = "\r\n";
constexpr const char* kTablesKey = "AERO DATA TABLES";
/// Pages of the map: downforce coefficient, drag coefficient, front balance.
constexpr int32_t kPageCount = 3;

/// True when the file's text carries no version field at all: a first-generation map.
bool IsUntaggedFile(const std::string& path) {
  std::string bytes;
  if (!platform::ReadFileBytes(path, bytes)) return false;  // the component read reports it
  bku::CFileStream fs;
  fs.SetContents(platform::Cp1252ToUtf8(bytes));
  return !fs.FieldExists("FILEVERSION") && !fs.FieldExists("FILE VERSION");
}

}  // namespace

platform::DoubleArray AeroVariable::AeroDataTables(int32_t aeDisplacementUnits) const {
  return MLibDataClass::CExtTable3d(Units(), data_.tables, eUCDisplacement, aeDisplacementUnits, eUCDisplacement,
                                    aeDisplacementUnits, eUCScalar_fp, 0, eUCScalar_fp, 0);
}

void AeroVariable::SetAeroDataTables(const platform::DoubleArray& table, int32_t aeDisplacementUnits) {
  if (table.Rank() != 3) platform::RaiseSubscriptOutOfRange();
  platform::DoubleArray converted = MLibDataClass::CIntTable3d(
      Units(), table, eUCDisplacement, aeDisplacementUnits, eUCDisplacement, aeDisplacementUnits, eUCScalar_fp, 0,
      eUCScalar_fp, 0);
  data_.rowCount = table.UBound(1);
  data_.columnCount = table.UBound(2);
  data_.tables = std::move(converted);
}

bool AeroVariable::DataRead(const std::string& asFilePath) {
  bool untagged = false;
  try {
    bku::CFile file;
    untagged = file.FileExists(asFilePath) && IsUntaggedFile(asFilePath);
  } catch (...) {
    platform::Reraise("AeroVariable.DataRead");
  }
  // A tagged file keeps the component read's own error, whatever it is.
  if (!untagged) return DataComponent::DataRead(asFilePath);
  AeroVariable imported;
  imported.Legacy_Import_Original(asFilePath);
  TakeData(std::move(imported));
  TakeSnapshot();
  SetFilepath(asFilePath);
  return true;
}

void AeroVariable::Legacy_Import_Tables(Data& d, const platform::DoubleArray& lift, const platform::DoubleArray& drag,
                                        const platform::DoubleArray& balance) {
  const int32_t n = balance.UBound(2);  // front ride heights
  const int32_t m = balance.UBound(1);  // rear ride heights
  const platform::DoubleArray* old[kPageCount] = {&lift, &drag, &balance};
  platform::DoubleArray table(Bounds{0, n}, Bounds{0, m}, Bounds{0, kPageCount});
  for (int32_t p = 1; p <= kPageCount; ++p)
    for (int32_t i = 0; i <= n; ++i)
      for (int32_t j = 0; j <= m; ++j) table(i, j, p) = (*old[p - 1])(j, i);
  // Lengths are already in millimetres, the unit the map holds.
  d.rowCount = n;
  d.columnCount = m;
  d.tables = std::move(table);
}

namespace {

using Data = AeroVariable::Data;

const char* const kLegacyKeys[kPageCount] = {"EXTENDED CL DATA", "EXTENDED CD DATA", "EXTENDED BAL DATA"};

}  // namespace

const FieldList<AeroVariable::Data>& AeroVariable::Fields() {
  using F = FieldList<Data>;
  static const F fields{
      F::Number("FWingAngleRef", &Data::frontWingAngleRef).Compare(3),
      F::Number("FWingClfRate", &Data::frontWingCzfRate).Compare(5),
      F::Number("FWingClrRate", &Data::frontWingCzrRate).Compare(5),
      F::Number("FWingCdRate", &Data::frontWingCxRate).Compare(5),
      // Version 1.2: three 2-D tables of the older orientation, turned into the map.
      F::Custom(
           "EXTENDED CL DATA", [](const Data&, bku::CFileStream&) {},
           [](Data& d, const ReadContext& context) {
             if (context.VersionHolds("2.0", nullptr)) return;
             platform::DoubleArray old[kPageCount];
             for (int32_t p = 0; p < kPageCount; ++p) {
               FieldInfo info;
               info.key = kLegacyKeys[p];
               info.required = true;
               fields::ReadTable2d(context, info, old[p]);
             }
             Legacy_Import_Tables(d, old[0], old[1], old[2]);
           },
           nullptr)
          .Until("1.2"),
      // The counts shape the tables that follow: each must be one the text can hold.
      F::Custom(
          "AERO DATA TABLES ROW COUNT",
          [](const Data& d, bku::CFileStream& fs) {
            fs.AddField("AERO DATA TABLES ROW COUNT", Variant(d.rowCount));
            fs.AddField("AERO DATA TABLES COL COUNT", Variant(d.columnCount));
          },
          [](Data& d, const ReadContext& context) {
            if (!context.VersionHolds("2.0", nullptr)) return;
            int32_t counts[2] = {0, 0};
            const char* const keys[2] = {"AERO DATA TABLES ROW COUNT", "AERO DATA TABLES COL COUNT"};
            for (int k = 0; k < 2; ++k) {
              FieldInfo info;
              info.key = keys[k];
              fields::ReadInteger(context, info, counts[k]);
              if (counts[k] < 0)
                platform::Raise(platform::err::kSubscriptOutOfRange, "",
                                "The field \"" + std::string(keys[k]) + "\" must not be negative");
            }
            // Every cell of the three pages needs at least one character of the text; the larger count
            // is named.
            const double cells = (counts[0] + 1.0) * (counts[1] + 1.0) * kPageCount;
            const int named = counts[1] > counts[0] ? 1 : 0;
            fields::CheckCountFits(context, keys[named], counts[named], cells);
            d.rowCount = counts[0];
            d.columnCount = counts[1];
          },
          nullptr),
      F::Table3d(kTablesKey, &Data::tables,
                 [](const Data& d) { return std::array<int32_t, 3>{d.rowCount, d.columnCount, kPageCount}; })
          .Compare(5)
          .Required()
          .Since("2.0"),
  };
  return fields;
}

void AeroVariable::Validate(std::string& problems) const {
  if (data_.rowCount < 2 || data_.columnCount < 2)
    problems += std::string("* Front and rear ride height count must be at least 1") + kCrLf;
  MLibDataClass::CheckOrdinatesEqual(data_.tables, "Front Ride Height", "Rear Ride Height", problems);
  MLibDataClass::CheckPageRowMonotonic(data_.tables, 0, 1, 1, bku::emsPositive, "Aero Data Table Rear Ride Height ordinates",
                                       problems);
  MLibDataClass::CheckPageColumnMonotonic(data_.tables, 0, 1, 1, bku::emsPositive,
                                          "Aero Data Table Front Ride Height ordinates", problems);
}

void AeroVariable::Refresh() {
  const double d = frontWingAngle_ - data_.frontWingAngleRef;
  frontWingDeltaCzf_ = d * data_.frontWingCzfRate;
  frontWingDeltaCzr_ = d * data_.frontWingCzrRate;
  frontWingDeltaCx_ = d * data_.frontWingCxRate;
  const int32_t rowCount = data_.rowCount;
  const int32_t columnCount = data_.columnCount;
  const platform::DoubleArray& tables = data_.tables;
  // The lookup map holds the rear ride height along its first index, so that each page's lookup runs
  // along contiguous columns of front ride height. Until it is made whole the lookup reads it as the interpolation
  // does.
  lookupGrid_ = false;
  lookup_.ReDim(Bounds{0, columnCount}, Bounds{0, rowCount}, Bounds{1, kPageCount});
  for (int32_t p = 1; p <= kPageCount; ++p)
    for (int32_t i = 0; i <= rowCount; ++i)
      for (int32_t j = 0; j <= columnCount; ++j) lookup_(j, i, p) = tables(i, j, p);
  // The pages' ride heights, as a lookup at rear and front ride heights reads them.
  const auto same = [this](int32_t j, int32_t i, int32_t p) {
    return std::bit_cast<uint64_t>(lookup_(j, i, p)) == std::bit_cast<uint64_t>(lookup_(j, i, 1));
  };
  lookupAxesShared_ = true;
  for (int32_t p = 2; p <= kPageCount; ++p) {
    for (int32_t j = 1; j <= columnCount; ++j) lookupAxesShared_ = lookupAxesShared_ && same(j, 0, p);
    for (int32_t i = 1; i <= rowCount; ++i) lookupAxesShared_ = lookupAxesShared_ && same(0, i, p);
  }
  // Both ride heights running strictly upwards in finite steps: each lies in one interval of its ordinates, the one
  // the interpolation's search from the first ordinate ends in, and a search from any other interval finds it.
  const auto rise = [](int32_t count, auto ordinate) {
    for (int32_t k = 1; k <= count; ++k) {
      if (!std::isfinite(ordinate(k))) return false;
      if (k > 1 && !(ordinate(k) > ordinate(k - 1) && std::isfinite(ordinate(k) - ordinate(k - 1)))) return false;
    }
    return true;
  };
  lookupGrid_ = lookupAxesShared_ && rowCount >= 2 && columnCount >= 2 &&
                rise(columnCount, [this](int32_t j) { return lookup_(j, 0, 1); }) &&
                rise(rowCount, [this](int32_t i) { return lookup_(0, i, 1); });
  rearCell_ = 1;
  frontCell_ = 1;
  if (!lookupGrid_) return;
  gridRows_ = rowCount;
  gridColumns_ = columnCount;
  for (int32_t p = 1; p <= kPageCount; ++p) lookupPages_[p - 1] = lookup_.OffsetUnchecked(0, 0, p);
  lookupColumnStride_ = static_cast<std::ptrdiff_t>(lookup_.OffsetUnchecked(0, 1, 1) - lookupPages_[0]);
  frontLow_ = lookup_(0, 1, 1);
  frontHigh_ = lookup_(0, rowCount, 1);
  rearLow_ = lookup_(1, 0, 1);
  rearHigh_ = lookup_(columnCount, 0, 1);
}

namespace {

/// Clamps a ride height to its first and last ordinates, the last first (`clipped` set where it moved; a height
/// that is not a number stays as it is).
inline void ClipToOrdinates(double& x, double low, double high, bool& clipped) {
  if (x > high) {
    x = high;
    clipped = true;
  }
  if (x < low) {
    x = low;
    clipped = true;
  }
}

/// Locates a ride height x (a number no higher than the last ordinate) on rising ordinates at[k * stride], k = 1 to
/// n with n at least 2, as the interpolation does: at or below the first, interval 1 with no fraction; otherwise the
/// interval k with at[k] < x <= at[k + 1], searched from `cell` and kept there, and the fraction towards k + 1.
[[gnu::always_inline]] inline int32_t PlaceOnGrid(const double* at, std::ptrdiff_t stride, double x, int32_t& cell,
                                                  double& fraction) {
  const auto ordinate = [&](int32_t k) { return at[k * stride]; };
  fraction = 0.0;
  if (x <= ordinate(1)) return 1;
  int32_t k = cell;
  while (!(x <= ordinate(k + 1))) ++k;
  while (!(ordinate(k) < x)) --k;
  cell = k;
  fraction = (x - ordinate(k)) / (ordinate(k + 1) - ordinate(k));
  return k;
}

}  // namespace

void AeroVariable::AeroCoeffsAtRideHeights(double arFrontRideHeight, double arRearRideHeight, double& cz, double& cx,
                                           double& balance, bool& clipped) const {
  clipped = false;
  double front = arFrontRideHeight;
  double rear = arRearRideHeight;
  // The grid answers for the counts it was made with; a map given other counts since reads as the interpolation
  // reads it (and meets its errors).
  if (lookupGrid_ && data_.rowCount == gridRows_ && data_.columnCount == gridColumns_ && std::isfinite(front) &&
      std::isfinite(rear)) {
    // The interpolation's own arithmetic on the cells found from the last lookup's.
    ClipToOrdinates(front, frontLow_, frontHigh_, clipped);
    ClipToOrdinates(rear, rearLow_, rearHigh_, clipped);
    const double* const data = lookup_.data();
    const double* const first = data + lookupPages_[0];
    const std::ptrdiff_t stride = lookupColumnStride_;
    double t = 0.0;
    double u = 0.0;
    const int32_t f = PlaceOnGrid(first, 1, rear, rearCell_, t);
    const int32_t g = PlaceOnGrid(first, stride, front, frontCell_, u);
    std::array<double, kPageCount> values{};
    for (int32_t p = 0; p < kPageCount; ++p) {
      const double* const column = data + lookupPages_[p] + g * stride;
      const double a = t == 0.0 ? column[f] : column[f] + t * (column[f + 1] - column[f]);
      double b = 0.0;
      if (u != 0.0) {
        const double* const next = column + stride;
        b = t == 0.0 ? next[f] : next[f] + t * (next[f + 1] - next[f]);
      }
      values[p] = a + u * (b - a);
    }
    if (std::isfinite(values[0]) && std::isfinite(values[1]) && std::isfinite(values[2])) {
      cz = values[0];
      cx = values[1];
      balance = values[2];
      return;
    }
    // A value that is not finite: the interpolation meets it again and raises its error.
    front = arFrontRideHeight;
    rear = arRearRideHeight;
    clipped = false;
  }
  ClipToOrdinates(front, lookup_(0, 1, 1), lookup_(0, data_.rowCount, 1), clipped);
  ClipToOrdinates(rear, lookup_(1, 0, 1), lookup_(data_.columnCount, 0, 1), clipped);
  int32_t status = 0;
  if (lookupAxesShared_) {
    std::array<double, kPageCount> values{};
    MMaths::InterpolatePagesDbl(lookup_, 1, kPageCount, rear, front, data_.columnCount, data_.rowCount, values.data(),
                                status);
    cz = values[0];
    cx = values[1];
    balance = values[2];
    return;
  }
  cz = MMaths::InterpolatePageDbl(lookup_, 1, rear, front, data_.columnCount, data_.rowCount, status);
  cx = MMaths::InterpolatePageDbl(lookup_, 2, rear, front, data_.columnCount, data_.rowCount, status);
  balance = MMaths::InterpolatePageDbl(lookup_, 3, rear, front, data_.columnCount, data_.rowCount, status);
}

}  // namespace velmora
