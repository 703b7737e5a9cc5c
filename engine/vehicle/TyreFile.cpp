// The tyre's file and state: the "TYRE DATA 2.5" text (with the older lateral-force layouts and
// versions read), and the hand-over of state, file and path to the external tyre model library
// under full external use.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "external/ExternalLibraries.h"
#include "foundation/FieldIndex.h"
#include "foundation/MLibDataClass.h"
#include "foundation/UnitsClasses.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "utilities/CFileStream.h"
#include "vehicle/Tyre.h"

namespace velmora {

namespace {

using platform::Variant;
using Data = Tyre::Data;

/// The state text of a library slot or a detached tyre that holds none.
constexpr const char* kNoAltState = "<n/a>";

}  // namespace

// --- state -----------------------------------------------------------------------------------------------

std::string Tyre::State() const {
  if (!fullAltUse_) return DataComponent::State();
  try {
    return AltState();
  } catch (...) {
    platform::Reraise("Tyre.State");
  }
}

void Tyre::SetState(const std::string& asState) {
  if (!fullAltUse_) {
    DataComponent::SetState(asState);
    return;
  }
  try {
    SetAltState(asState);
  } catch (...) {
    platform::Reraise("Tyre.State");
  }
}

std::string Tyre::AltState() const {
  if (IsDetached()) {
    if (savedAltState_.empty()) savedAltState_ = kNoAltState;
    return savedAltState_;
  }
  savedAltState_.clear();
  const std::string text = Library().GetState(Client(), corner_);
  return text.empty() ? std::string(kNoAltState) : text;
}

void Tyre::SetAltState(const std::string& text) {
  if (IsDetached()) {
    savedAltState_ = text.empty() ? std::string(kNoAltState) : text;
    return;
  }
  Library().LetState(Client(), corner_, text == kNoAltState ? std::string() : text);
  savedAltState_.clear();
}

void Tyre::SyncAltState() {
  if (!fullAltUse_) return;
  if (IsDetached()) {
    if (savedAltState_.empty()) savedAltState_ = kNoAltState;
    return;
  }
  if (!savedAltState_.empty()) SetState(savedAltState_);  // hands it to the library and empties it
}

// --- files ---------------------------------------------------------------------------------------------

bool Tyre::DataRead(const std::string& asFilePath) {
  if (!fullAltUse_) return DataComponent::DataRead(asFilePath);
  try {
    XMTyre2& library = Library();
    if (!library.DataRead(Client(), corner_, asFilePath)) return false;
    if (IsDetached()) savedAltState_ = library.GetState(Client(), corner_);
    altSnapshot_ = State();
    return true;
  } catch (...) {
    platform::Reraise("Tyre.DataRead");
  }
}

bool Tyre::DataWrite(const std::string& asFilePath) {
  if (!fullAltUse_) return DataComponent::DataWrite(asFilePath);
  try {
    if (!Library().DataWrite(Client(), corner_, asFilePath)) return false;
    altSnapshot_ = State();
    return true;
  } catch (...) {
    platform::Reraise("Tyre.DataWrite");
  }
}

std::string Tyre::Filepath() const {
  if (!fullAltUse_) return DataComponent::Filepath();
  return Library().GetFilepath(Client(), corner_);
}

// --- the file text ----------------------------------------------------------------------------------------

namespace {

Tyre::TableCounts CountsOf(const platform::DoubleArray& table) {
  Tyre::TableCounts counts;
  counts.rows = table.UBound(1);
  counts.cols = table.UBound(2);
  counts.pages = table.Rank() == 3 ? table.UBound(3) : 0;
  return counts;
}

/// A count field: `absent` when it is missing or empty.
int32_t Count(const ReadContext& context, const char* key, int32_t absent) {
  FieldInfo info;
  info.key = key;
  int32_t value = absent;
  fields::ReadInteger(context, info, value);
  return value;
}

/// A count field's number before it is taken as a whole number (the layouts test it against 0).
double CountValue(const ReadContext& context, const char* key) {
  double value = -1;
  MLibDataClass::ReadNumberField(context.stream, key, value);
  return value;
}

/// A 2-D table field, every cell a number the file can hold again.
platform::DoubleArray ReadTable(const ReadContext& context, const char* key) {
  platform::DoubleArray table;
  if (!fields::ReadNumberTable(context, key, table)) MLibDataClass::RaiseUnreadableField(key);
  return table;
}

/// The count fields that shape a table's rows, columns and pages, by their keys.
struct CountKeys {
  const char* rows;
  const char* cols;
  const char* pages;
};

/// The pages 1 to endPage of a table field ("KEY PAGE k"), rows 0 to endRow and columns 0 to endCol; page 0
/// zeros. End indices the text cannot hold are refused before anything is allocated, naming the count fields
/// that ask for them: every cell of a page needs at least one character (page 0, which the table holds too,
/// is counted as a page).
platform::DoubleArray ReadPages(const ReadContext& context, const char* key, const CountKeys& counts, int32_t endRow,
                                int32_t endCol, int32_t endPage) {
  const auto countsText = [&] {
    return std::string("\"") + counts.rows + "\" " + std::to_string(endRow) + ", \"" + counts.cols + "\" " +
           std::to_string(endCol) + " and \"" + counts.pages + "\" " + std::to_string(endPage);
  };
  if (endRow < 0 || endCol < 0 || endPage < 0)
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    std::string("The counts of the field \"") + key + "\" (" + countsText() + ") must not be negative");
  const double cells = (endRow + 1.0) * (endCol + 1.0) * (endPage + 1.0);
  if (cells > static_cast<double>(context.text.size()))
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    std::string("The counts of the field \"") + key + "\" (" + countsText() + ") ask for " +
                        platform::NumberText(cells) + " table cells, more than the text of " +
                        std::to_string(context.text.size()) + " characters can hold");
  platform::DoubleArray table({0, endRow}, {0, endCol}, {0, endPage});
  for (int32_t k = 1; k <= endPage; ++k) {
    const std::string name = std::string(key) + " PAGE " + std::to_string(k);
    platform::DoubleArray page;
    if (!fields::ReadNumberTable(context, name, page, endRow, endCol)) MLibDataClass::RaiseUnreadableField(name);
    if (page.UBound(1) < endRow || page.UBound(2) < endCol)
      platform::Raise(platform::err::kSubscriptOutOfRange, "",
                      "The field \"" + name + "\" holds rows 0 to " + std::to_string(page.UBound(1)) + " and columns 0 to " +
                          std::to_string(page.UBound(2)) + " where its counts ask for " + std::to_string(endRow) +
                          " and " + std::to_string(endCol));
    // The page's rows 0 to endRow (its first index, which runs fastest in storage) are copied column by
    // column: both tables hold them, as the bounds above and the page's first row and column 0 say.
    const std::size_t rows = static_cast<std::size_t>(endRow) + 1;
    for (int32_t j = 0; j <= endCol; ++j)
      std::copy_n(page.data() + page.OffsetUnchecked(0, j), rows, table.data() + table.OffsetUnchecked(0, j, k));
  }
  return table;
}

void WriteCount(bku::CFileStream& fs, const char* key, int32_t value) { fs.AddField(key, Variant(value)); }

/// A 3-D table as its pages 1 to the last; a cell the file cannot hold is refused, not left out.
void WritePages(bku::CFileStream& fs, const char* key, const platform::DoubleArray& table) {
  const double* cells = table.data();
  for (std::size_t n = 0; n < table.size(); ++n)
    if (!fields::IsWritableCell(cells[n]))
      platform::Raise(platform::err::kInvalidPropertyValue, "",
                      std::string("The field \"") + key + "\" holds a cell that cannot be written");
  fs.AddTable3d(key, table, table.UBound(1), table.UBound(2), table.UBound(3));
}

// --- the shape-factor table (written when not fixed; read after the lateral-force table) ---

void WriteShapeFactor(const Data& d, bku::CFileStream& fs) {
  if (d.isFixedFEShapeFactor) return;
  WriteCount(fs, "SHAPE FACTOR VERTICAL LOAD COUNT", d.shapeFactorCounts.rows);
  WriteCount(fs, "SHAPE FACTOR CAMBER COUNT", d.shapeFactorCounts.cols);
  FieldInfo info;
  info.key = "SHAPE FACTOR DATA";
  fields::WriteTable2d(fs, info, d.shapeFactor);
}

void ReadShapeFactor(Data& d, const ReadContext& context) {
  // Without counts of its own the shape-factor table follows the lateral-force loads and cambers.
  Tyre::TableCounts shape;
  shape.pages = 0;
  if (CountValue(context, "SHAPE FACTOR VERTICAL LOAD COUNT") > 0) {
    shape.rows = Count(context, "SHAPE FACTOR VERTICAL LOAD COUNT", -1);
    shape.cols = Count(context, "SHAPE FACTOR CAMBER COUNT", -1);
  } else {
    shape.rows = d.lateralForceCounts.cols;
    shape.cols = d.lateralForceCounts.pages;
  }
  if (d.isFixedFEShapeFactor) {
    // A fixed shape factor leaves zeros of the counts' size: no larger than a table the text could hold.
    if (shape.rows > 0 && shape.cols > 0)
      fields::CheckCountFits(context, "SHAPE FACTOR VERTICAL LOAD COUNT", (shape.rows + 1.0) * (shape.cols + 1.0),
                             "table cells", 1);
    d.shapeFactor = platform::DoubleArray({0, shape.rows}, {0, shape.cols});
    d.shapeFactorCounts = shape;
  } else {
    d.shapeFactor = ReadTable(context, "SHAPE FACTOR DATA");
    d.shapeFactorCounts = CountsOf(d.shapeFactor);
  }
}

// --- the loaded-radius table ---

void WriteLoadedRadius(const Data& d, bku::CFileStream& fs) {
  WriteCount(fs, "LOADED RADIUS CAMBER COUNT", d.loadedRadiusCounts.pages);
  WriteCount(fs, "LOADED RADIUS SPEED COUNT", d.loadedRadiusCounts.rows);
  WriteCount(fs, "LOADED RADIUS VERTICAL LOAD COUNT", d.loadedRadiusCounts.cols);
  WritePages(fs, "LOADED RADIUS TABLE", d.loadedRadius);
}

void ReadLoadedRadius(Data& d, const ReadContext& context) {
  const int32_t cambers = Count(context, "LOADED RADIUS CAMBER COUNT", 1);
  const int32_t speeds = Count(context, "LOADED RADIUS SPEED COUNT", 1);
  const int32_t loads = Count(context, "LOADED RADIUS VERTICAL LOAD COUNT", -1);
  if (loads == -1) {  // no table
    d.loadedRadius = Data::ZeroTable();
    d.loadedRadiusCounts = Tyre::TableCounts{};
    return;
  }
  d.loadedRadius = ReadPages(context, "LOADED RADIUS TABLE",
                              {"LOADED RADIUS SPEED COUNT", "LOADED RADIUS VERTICAL LOAD COUNT", "LOADED RADIUS CAMBER COUNT"},
                              speeds, loads, cambers);
  d.loadedRadiusCounts = CountsOf(d.loadedRadius);
}

// --- the lateral-force table in whichever of its three layouts the text carries ---

void WriteLateralForce(const Data& d, bku::CFileStream& fs) {
  WriteCount(fs, "LATERAL FORCE SLIP ANGLE COUNT", d.lateralForceCounts.rows);
  WriteCount(fs, "LATERAL FORCE VERTICAL LOAD COUNT", d.lateralForceCounts.cols);
  WriteCount(fs, "LATERAL FORCE CAMBER COUNT", d.lateralForceCounts.pages);
  WritePages(fs, "LATERAL FORCE DATA", d.lateralForce);
}

void StoreLateralForce(Data& d, platform::DoubleArray table) {
  d.lateralForceCounts = CountsOf(table);
  d.lateralForce = std::move(table);
}

// Items: (slip angle, force) pairs of one load, mirrored about row "DATA COUNT".
void ReadLateralForceItems(Data& d, const ReadContext& context) {
  const int32_t items = Count(context, "DATA COUNT", 0);
  if (items < 1) {
    StoreLateralForce(d, platform::DoubleArray({0, 0}, {0, 0}, {0, 0}));
    return;
  }
  fields::CheckCountFits(context, "DATA COUNT", items, "items", 8);  // each item at least "[ITEM n]"
  const FieldIndex index(context);
  platform::DoubleArray table({0, 2 * items - 1}, {0, 1}, {0, 1});
  for (int32_t f = 1; f <= items; ++f) {
    const std::string key = "ITEM " + std::to_string(f);
    const std::vector<std::string_view> values = index.Parts(key);
    if (values.size() < 2)
      platform::Raise(platform::err::kTypeMismatch, "",
                      "The field \"" + key + "\" must hold a slip angle and a lateral force");
    double pair[2] = {0, 0};
    for (std::size_t k = 0; k < 2; ++k) {
      const std::string_view text = values[k];
      if (!text.empty() && !index.ParseNumber(text, pair[k]))
        platform::Raise(platform::err::kTypeMismatch, "",
                        "The field \"" + key + "\" holds \"" + std::string(text) + "\", which is not a number");
      if (!fields::IsWritableCell(pair[k]))
        platform::Raise(platform::err::kOverflow, "",
                        "The field \"" + key + "\" holds \"" + std::string(text) + "\", beyond the range of a table cell");
    }
    const double slip = pair[0];
    const double force = pair[1];
    table(items - f + 1, 0, 1) = -slip;
    table(items - f + 1, 1, 1) = force;
    table(items + f - 1, 0, 1) = slip;
    table(items + f - 1, 1, 1) = -force;
  }
  double referenceLoad = 0;
  MLibDataClass::ReadNumberField(context.stream, "REF LOAD", referenceLoad);
  if (!fields::IsWritableCell(referenceLoad))
    platform::Raise(platform::err::kOverflow, "", "The field \"REF LOAD\" holds a load beyond the range of a table cell");
  table(0, 1, 1) = referenceLoad;
  table(0, 0, 1) = 0;
  StoreLateralForce(d, std::move(table));
}

// Counted pages (or, without cambers, one 2-D field) under the current or the older count keys, or the
// mirrored items of the oldest files.
void ReadLateralForce(Data& d, const ReadContext& context) {
  int32_t slips = 0;
  int32_t loads = 0;
  int32_t cambers = 0;
  CountKeys keys{"LATERAL FORCE SLIP ANGLE COUNT", "LATERAL FORCE VERTICAL LOAD COUNT", "LATERAL FORCE CAMBER COUNT"};
  if (CountValue(context, "LATERAL FORCE SLIP ANGLE COUNT") > 0) {
    slips = Count(context, "LATERAL FORCE SLIP ANGLE COUNT", -1);
    loads = Count(context, "LATERAL FORCE VERTICAL LOAD COUNT", 0);
    cambers = Count(context, "LATERAL FORCE CAMBER COUNT", 0);
  } else if (CountValue(context, "SLIP ANGLE DATA COUNT") > 0) {
    keys = {"SLIP ANGLE DATA COUNT", "VERTICAL FORCE DATA COUNT", "CAMBER DATA COUNT"};
    slips = Count(context, "SLIP ANGLE DATA COUNT", -1);
    loads = Count(context, "VERTICAL FORCE DATA COUNT", 0);
    cambers = Count(context, "CAMBER DATA COUNT", 0);
  } else {
    ReadLateralForceItems(d, context);
    return;
  }
  if (cambers >= 1) {
    StoreLateralForce(d, ReadPages(context, "LATERAL FORCE DATA", keys, slips, loads, cambers));
    return;
  }
  // One 2-D field becomes page 1; its corner cell is the camber of that page. The field must hold
  // the counts' rows and columns before a table of their size is made.
  const platform::DoubleArray field = ReadTable(context, "LATERAL FORCE DATA");
  if (slips < 0 || loads < 0 || field.UBound(1) < slips || field.UBound(2) < loads)
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    "The field \"LATERAL FORCE DATA\" holds rows 0 to " + std::to_string(field.UBound(1)) +
                        " and columns 0 to " + std::to_string(field.UBound(2)) + " where its counts ask for " +
                        std::to_string(slips) + " and " + std::to_string(loads));
  platform::DoubleArray table({0, slips}, {0, loads}, {0, 1});
  for (int32_t i = 0; i <= slips; ++i)
    for (int32_t j = 0; j <= loads; ++j) table(i, j, 1) = field(i, j);
  StoreLateralForce(d, std::move(table));
}

// --- the aligning-torque table, read from "TYRE DATA 2.4" on ---

void WriteAligningTorque(const Data& d, bku::CFileStream& fs) {
  WriteCount(fs, "ALIGNING TORQUE SLIP ANGLE COUNT", d.aligningTorqueCounts.rows);
  WriteCount(fs, "ALIGNING TORQUE VERTICAL LOAD COUNT", d.aligningTorqueCounts.cols);
  WriteCount(fs, "ALIGNING TORQUE CAMBER ANGLE COUNT", d.aligningTorqueCounts.pages);
  WritePages(fs, "ALIGNING TORQUE DATA", d.aligningTorque);
}

void ReadAligningTorque(Data& d, const ReadContext& context) {
  if (!context.VersionHolds("2.4", nullptr)) return;  // no aligning-torque data of their own
  const int32_t slips = Count(context, "ALIGNING TORQUE SLIP ANGLE COUNT", 0);
  const int32_t cambers = Count(context, "ALIGNING TORQUE CAMBER ANGLE COUNT", 0);
  const int32_t loads = Count(context, "ALIGNING TORQUE VERTICAL LOAD COUNT", 0);
  d.aligningTorque = ReadPages(context, "ALIGNING TORQUE DATA",
                                {"ALIGNING TORQUE SLIP ANGLE COUNT", "ALIGNING TORQUE VERTICAL LOAD COUNT",
                                 "ALIGNING TORQUE CAMBER ANGLE COUNT"},
                                slips, loads, cambers);
  d.aligningTorqueCounts = CountsOf(d.aligningTorque);
}

// --- the rolling-radius table, written and read when the rolling radius is not fixed ---

void WriteRollingRadius(const Data& d, bku::CFileStream& fs) {
  if (d.isFixedRollingRadius) return;
  WriteCount(fs, "ROLLING RADIUS CAMBER COUNT", d.rollingRadiusCounts.pages);
  WriteCount(fs, "ROLLING RADIUS SPEED COUNT", d.rollingRadiusCounts.rows);
  WriteCount(fs, "ROLLING RADIUS VERTICAL LOAD COUNT", d.rollingRadiusCounts.cols);
  WritePages(fs, "ROLLING RADIUS DATA TABLE", d.rollingRadiusTable);
}

void ReadRollingRadius(Data& d, const ReadContext& context) {
  if (d.isFixedRollingRadius) return;
  const int32_t speeds = Count(context, "ROLLING RADIUS SPEED COUNT", 1);
  const int32_t loads = Count(context, "ROLLING RADIUS VERTICAL LOAD COUNT", 1);
  const int32_t cambers = Count(context, "ROLLING RADIUS CAMBER COUNT", 1);
  d.rollingRadiusTable = ReadPages(
      context, "ROLLING RADIUS DATA TABLE",
      {"ROLLING RADIUS SPEED COUNT", "ROLLING RADIUS VERTICAL LOAD COUNT", "ROLLING RADIUS CAMBER COUNT"}, speeds, loads,
      cambers);
  d.rollingRadiusCounts = CountsOf(d.rollingRadiusTable);
}

bool TablesDiffer(const platform::DoubleArray& a, const platform::DoubleArray& b, int32_t ndp) {
  return fields::TablesDiffer(a, b, ndp);
}

}  // namespace

const FieldList<Tyre::Data>& Tyre::Fields() {
  using F = FieldList<Data>;
  using C = FieldCheck;
  // The checks are the bounds Validate applies while the external model is not in use (a fixed value's
  // while it is fixed); the slip ratio and the slip angle modifier are fractions shown in percent. A
  // flag's caption names its "on" choice.
  static const F fields{
      F::Number("LOSS COEFF", kFELossCoefficient).Compare(5).Caption("&Loss coefficient:").Check(C::AtMost(0)),
      F::Flag("FIXED SHAPE FACTOR", &Data::isFixedFEShapeFactor).Caption("Fixed"),
      F::Number("SHAPE FACTOR", kFEShapeFactorFixed).Compare(5).Caption("&Shape factor:").Check(C::Above(0)),
      // Read by ReadFields once the lateral-force table, whose counts it may follow, is read.
      F::Custom("SHAPE FACTOR VERTICAL LOAD COUNT", WriteShapeFactor, [](Data&, const ReadContext&) {},
                [](const Data& a, const Data& b) {
                  return !a.isFixedFEShapeFactor && TablesDiffer(a.shapeFactor, b.shapeFactor, 5);
                }),
      F::Flag("FIXED SPRING RATE", &Data::isFixedSpringRate).Caption("&Fixed"),
      F::Number("K TYRE", kSpringRate).Compare(3).Caption("&Tyre rate:").Check(C::Above(0)),
      F::Text("LOADED RADIUS COMPONENT NAME", &Data::loadedRadiusComponentName)
          .Caption("&Loaded radius file for external tyre model:"),
      // Custom: a 3-D table shaped by the counts written before it, only while the spring rate is not fixed.
      F::Custom("LOADED RADIUS CAMBER COUNT", WriteLoadedRadius, ReadLoadedRadius,
                [](const Data& a, const Data& b) {
                  return !a.isFixedSpringRate && TablesDiffer(a.loadedRadius, b.loadedRadius, 3);
                }),
      F::Number("ROLLING RESISTANCE COEFF", kRollingResistanceCoeff).Compare(5)
          .Caption("Rolling resistance &coefficient: ").Check(C::Below(0.1)),
      F::Number("SLIP RATIO REF", kSlipRatioFixed).Compare(5)
          .Caption("L&ongitudinal slip:").Check(C::AtLeast(0)),
      F::Number("SLIP ANGLE MODIFIER", kSlipAngleModifier).Compare(5)
          .Caption("Cornering stiffness &modifier:").Check(C::Above(0)),
      // Custom: a 3-D table shaped by the counts written before it.
      F::Custom("LATERAL FORCE SLIP ANGLE COUNT", WriteLateralForce, ReadLateralForce,
                [](const Data& a, const Data& b) { return TablesDiffer(a.lateralForce, b.lateralForce, 3); }),
      // Custom: a 3-D table shaped by the counts written before it.
      F::Custom("ALIGNING TORQUE SLIP ANGLE COUNT", WriteAligningTorque, ReadAligningTorque,
                [](const Data& a, const Data& b) { return TablesDiffer(a.aligningTorque, b.aligningTorque, 3); }),
      F::Flag("FIXED ROLLING RADIUS", &Data::isFixedRollingRadius).Caption("Fixed"),
      F::Number("RADIUS", kRollingRadius).Compare(3).Caption("&Rolling radius:").Check(C::Above(0)),
      // Custom: a 3-D table shaped by the counts written before it, only while the radius is not fixed.
      F::Custom("ROLLING RADIUS CAMBER COUNT", WriteRollingRadius, ReadRollingRadius,
                [](const Data& a, const Data& b) {
                  return !a.isFixedRollingRadius && TablesDiffer(a.rollingRadiusTable, b.rollingRadiusTable, 3);
                }),
  };
  return fields;
}

Tyre::Data Tyre::WithRollingRadiusAsWritten() const {
  Data d = data_;
  d.rollingRadius = RollingRadius(eUCDisplacement_mm);
  return d;
}

void Tyre::WriteFields(bku::CFileStream& fs) const {
  if (!partialAltUse_) {
    Component<Tyre>::WriteFields(fs);
    return;
  }
  Fields().Write(WithRollingRadiusAsWritten(), fs);  // the library's rolling radius
}

void Tyre::ReadFields(const ReadContext& context) {
  aligningPagesShared_ = false;  // the aligning-torque table read is found again by the next Refresh
  Component<Tyre>::ReadFields(context);
  ReadShapeFactor(data_, context);
}

bool Tyre::DataDiffers(const DataComponent& other) const {
  const Tyre& ref = static_cast<const Tyre&>(other);  // the base has checked the class
  if (!partialAltUse_ && !ref.partialAltUse_) return Component<Tyre>::DataDiffers(other);
  return Fields().Differs(WithRollingRadiusAsWritten(), ref.WithRollingRadiusAsWritten());
}

}  // namespace velmora
