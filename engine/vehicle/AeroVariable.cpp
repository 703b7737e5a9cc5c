// The aero map: its tables and units, the ".ext" file ("EXTENDED 2.0" written, "EXTENDED 1.2" read),
// the read path that tells a first-generation map from a tagged one, comparison, validation, and the
// lookup map with its clamped bilinear lookup.
#include "vehicle/AeroVariable.h"

#include <utility>

#include "external/StartMain.h"
#include "foundation/ComponentTables.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MMaths.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Variant.h"
#include "utilities/CFile.h"
#include "utilities/CFileStream.h"
#include "vehicle/AeroFileFields.h"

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

/// The pages 1 to 3 of the tables field, each holding rows 0..rows and columns 0..columns. Each page is
/// checked before the table is made, so that the counts of a text cannot ask for more than it holds.
platform::DoubleArray ReadPages(bku::CFileStream& fs, int32_t rows, int32_t columns) {
  if (rows < 0 || columns < 0)
    platform::Raise(platform::err::kSubscriptOutOfRange, "", "The aero map's row and column counts must not be negative");
  platform::DoubleArray pages[kPageCount];
  for (int32_t k = 1; k <= kPageCount; ++k) {
    const std::string key = std::string(kTablesKey) + " PAGE " + std::to_string(k);
    pages[k - 1] = aero_file::ReadTable2d(fs, key);
    if (!pages[k - 1].Contains(rows, columns))
      platform::Raise(platform::err::kSubscriptOutOfRange, "",
                      "The field \"" + key + "\" holds fewer rows or columns than its counts");
  }
  platform::DoubleArray tables(Bounds{0, rows}, Bounds{0, columns}, Bounds{0, kPageCount});
  for (int32_t k = 1; k <= kPageCount; ++k)
    for (int32_t j = 0; j <= columns; ++j)
      for (int32_t i = 0; i <= rows; ++i) tables(i, j, k) = pages[k - 1](i, j);
  return tables;
}

}  // namespace

void AeroVariable::ResetData() {
  frontWingAngleRef_ = 0;
  frontWingCxRate_ = 0;
  frontWingCzfRate_ = 0;
  frontWingCzrRate_ = 0;
  rowCount_ = 1;
  columnCount_ = 1;
  tables_.ReDim(Bounds{0, 1}, Bounds{0, 1}, Bounds{0, kPageCount});
}

void AeroVariable::TakeData(DataComponent&& other) {
  const double angle = frontWingAngle_;
  const double czf = frontWingDeltaCzf_, czr = frontWingDeltaCzr_, cx = frontWingDeltaCx_;
  platform::DoubleArray lookup = std::move(lookup_);
  Component<AeroVariable>::TakeData(std::move(other));
  frontWingAngle_ = angle;
  frontWingDeltaCzf_ = czf;
  frontWingDeltaCzr_ = czr;
  frontWingDeltaCx_ = cx;
  lookup_ = std::move(lookup);
}

platform::DoubleArray AeroVariable::AeroDataTables(int32_t aeDisplacementUnits) const {
  return MLibDataClass::CExtTable3d(Units(), tables_, eUCDisplacement, aeDisplacementUnits, eUCDisplacement,
                                    aeDisplacementUnits, eUCScalar_fp, 0, eUCScalar_fp, 0);
}

void AeroVariable::SetAeroDataTables(const platform::DoubleArray& table, int32_t aeDisplacementUnits) {
  if (table.Rank() != 3) platform::RaiseSubscriptOutOfRange();
  platform::DoubleArray converted = MLibDataClass::CIntTable3d(
      Units(), table, eUCDisplacement, aeDisplacementUnits, eUCDisplacement, aeDisplacementUnits, eUCScalar_fp, 0,
      eUCScalar_fp, 0);
  rowCount_ = table.UBound(1);
  columnCount_ = table.UBound(2);
  tables_ = std::move(converted);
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

void AeroVariable::WriteFields(bku::CFileStream& fs) const {
  fs.AddField("FWingAngleRef", Variant(frontWingAngleRef_));
  fs.AddField("FWingClfRate", Variant(frontWingCzfRate_));
  fs.AddField("FWingClrRate", Variant(frontWingCzrRate_));
  fs.AddField("FWingCdRate", Variant(frontWingCxRate_));
  fs.AddField("AERO DATA TABLES ROW COUNT", Variant(rowCount_));
  fs.AddField("AERO DATA TABLES COL COUNT", Variant(columnCount_));
  fs.AddTable3d(kTablesKey, Variant::FromDoubles(tables_), 0, 0, 0);
}

void AeroVariable::ReadFields(const ReadContext& context) {
  bku::CFileStream& fs = context.stream;
  frontWingAngleRef_ = aero_file::ReadNumber(fs, "FWingAngleRef", 0);
  frontWingCzfRate_ = aero_file::ReadNumber(fs, "FWingClfRate", 0);
  frontWingCzrRate_ = aero_file::ReadNumber(fs, "FWingClrRate", 0);
  frontWingCxRate_ = aero_file::ReadNumber(fs, "FWingCdRate", 0);
  if (MLibDataClass::CompareVersionNumbers(MLibDataClass::VersionNumberOf(context.version), "1.2") == 0) {
    Legacy_Import_Tables(aero_file::ReadTable2d(fs, "EXTENDED CL DATA"), aero_file::ReadTable2d(fs, "EXTENDED CD DATA"),
                         aero_file::ReadTable2d(fs, "EXTENDED BAL DATA"));
    return;
  }
  const int32_t rows = aero_file::ReadWholeNumber(fs, "AERO DATA TABLES ROW COUNT", 0);
  const int32_t columns = aero_file::ReadWholeNumber(fs, "AERO DATA TABLES COL COUNT", 0);
  tables_ = ReadPages(fs, rows, columns);
  rowCount_ = rows;
  columnCount_ = columns;
}

void AeroVariable::Legacy_Import_Tables(const platform::DoubleArray& lift, const platform::DoubleArray& drag,
                                        const platform::DoubleArray& balance) {
  const int32_t n = balance.UBound(2);  // front ride heights
  const int32_t m = balance.UBound(1);  // rear ride heights
  const platform::DoubleArray* old[kPageCount] = {&lift, &drag, &balance};
  platform::DoubleArray table(Bounds{0, n}, Bounds{0, m}, Bounds{0, kPageCount});
  for (int32_t p = 1; p <= kPageCount; ++p)
    for (int32_t i = 0; i <= n; ++i)
      for (int32_t j = 0; j <= m; ++j) table(i, j, p) = (*old[p - 1])(j, i);
  SetAeroDataTables(table, eUCDisplacement_mm);
}

bool AeroVariable::DataDiffers(const DataComponent& other) const {
  const auto& o = static_cast<const AeroVariable&>(other);
  return MLibDataClass::NumbersDiffer(frontWingAngleRef_, o.frontWingAngleRef_, 3) ||
         MLibDataClass::NumbersDiffer(frontWingCxRate_, o.frontWingCxRate_, 5) ||
         MLibDataClass::NumbersDiffer(frontWingCzfRate_, o.frontWingCzfRate_, 5) ||
         MLibDataClass::NumbersDiffer(frontWingCzrRate_, o.frontWingCzrRate_, 5) ||
         MLibDataClass::TablesDiffer(tables_, o.tables_, 5);
}

void AeroVariable::Validate(std::string& problems) const {
  if (rowCount_ < 2 || columnCount_ < 2)
    problems += std::string("* Front and rear ride height count must be at least 1") + kCrLf;
  MLibDataClass::CheckOrdinatesEqual(tables_, "Front Ride Height", "Rear Ride Height", problems);
  MLibDataClass::CheckPageRowMonotonic(tables_, 0, 1, 1, bku::emsPositive, "Aero Data Table Rear Ride Height ordinates",
                                       problems);
  MLibDataClass::CheckPageColumnMonotonic(tables_, 0, 1, 1, bku::emsPositive,
                                          "Aero Data Table Front Ride Height ordinates", problems);
}

void AeroVariable::Refresh() {
  const double d = frontWingAngle_ - frontWingAngleRef_;
  frontWingDeltaCzf_ = d * frontWingCzfRate_;
  frontWingDeltaCzr_ = d * frontWingCzrRate_;
  frontWingDeltaCx_ = d * frontWingCxRate_;
  // The lookup map holds the rear ride height along its first index, so that each page's lookup runs
  // along contiguous columns of front ride height.
  lookup_.ReDim(Bounds{0, columnCount_}, Bounds{0, rowCount_}, Bounds{1, kPageCount});
  for (int32_t p = 1; p <= kPageCount; ++p)
    for (int32_t i = 0; i <= rowCount_; ++i)
      for (int32_t j = 0; j <= columnCount_; ++j) lookup_(j, i, p) = tables_(i, j, p);
}

void AeroVariable::AeroCoeffsAtRideHeights(double arFrontRideHeight, double arRearRideHeight, double& cz, double& cx,
                                           double& balance, bool& clipped) const {
  clipped = false;
  double front = arFrontRideHeight;
  double rear = arRearRideHeight;
  const double frontLow = lookup_(0, 1, 1);
  const double frontHigh = lookup_(0, rowCount_, 1);
  if (front > frontHigh) {
    front = frontHigh;
    clipped = true;
  }
  if (front < frontLow) {
    front = frontLow;
    clipped = true;
  }
  const double rearLow = lookup_(1, 0, 1);
  const double rearHigh = lookup_(columnCount_, 0, 1);
  if (rear > rearHigh) {
    rear = rearHigh;
    clipped = true;
  }
  if (rear < rearLow) {
    rear = rearLow;
    clipped = true;
  }
  int32_t status = 0;
  cz = MMaths::InterpolatePageDbl(lookup_, 1, rear, front, columnCount_, rowCount_, status);
  cx = MMaths::InterpolatePageDbl(lookup_, 2, rear, front, columnCount_, rowCount_, status);
  balance = MMaths::InterpolatePageDbl(lookup_, 3, rear, front, columnCount_, rowCount_, status);
}

}  // namespace velmora
