// The tyre's file and state: the "TYRE DATA 2.5" text (with the older lateral-force layouts and
// versions read), and the hand-over of state, file and path to the external tyre model library
// under full external use.
#include <string>

#include "external/ExternalLibraries.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "platform/Variant.h"
#include "utilities/CFileStream.h"
#include "vehicle/Tyre.h"

namespace velmora {

namespace {

using platform::Variant;

/// The state text of a library slot or a detached tyre that holds none.
constexpr const char* kNoAltState = "<n/a>";

[[noreturn]] void RaiseField(const std::string& key, const std::string& what) {
  platform::Raise(platform::err::kTypeMismatch, "", "The field \"" + key + "\" " + what);
}

// A number field: its default when absent or empty, 0 when its text is not a number.
double ReadNumber(bku::CFileStream& fs, const std::string& key, double defaultValue) {
  const Variant v = fs.GetFieldNumber(key, Variant(defaultValue));
  if (v.IsArray()) RaiseField(key, "holds more than one value");
  return v.ToDouble();
}

int32_t ReadCount(bku::CFileStream& fs, const std::string& key, double defaultValue) {
  return Variant(ReadNumber(fs, key, defaultValue)).ToLong();
}

// A flag field: a number (0 false, any other true) or True/False; absent or empty gives the default.
bool ReadFlag(bku::CFileStream& fs, const std::string& key, bool defaultValue) {
  const Variant v = fs.GetFieldString(key);
  if (v.IsArray()) RaiseField(key, "holds more than one value");
  const std::string text = v.ToString();
  if (text.empty()) return defaultValue;
  try {
    return Variant(text).ToBool();
  } catch (...) {
    RaiseField(key, "does not hold a truth value: \"" + text + "\"");
  }
}

std::string ReadText(bku::CFileStream& fs, const std::string& key) {
  const Variant v = fs.GetFieldString(key, Variant(std::string()));
  if (!v.IsArray()) return v.ToString();
  std::string joined;  // a text holding TABs reads back as a list
  const platform::VariantArray& parts = v.Array();
  for (int32_t i = parts.LBound(); i <= parts.UBound(); ++i) {
    if (i > parts.LBound()) joined.push_back('\t');
    joined += parts(i).ToString();
  }
  return joined;
}

platform::DoubleArray ReadTable2d(bku::CFileStream& fs, const std::string& key) {
  const Variant t = fs.GetTable2d(key);
  if (!t.IsArray()) MLibDataClass::RaiseUnreadableField(key);
  return MServices::VariantToTable2d(t);
}

// The pages 1 to endPage of a table field, rows 0 to endRow and columns 0 to endCol; page 0 zeros.
platform::DoubleArray ReadTable3d(bku::CFileStream& fs, const std::string& key, int32_t endRow, int32_t endCol,
                                  int32_t endPage) {
  const Variant t = fs.GetTable3d(key, endRow, endCol, endPage);
  if (!t.IsArray()) MLibDataClass::RaiseUnreadableField(key);
  return MServices::VariantToTable3d(t);
}

void AddNumber(bku::CFileStream& fs, const char* key, double value) { fs.AddField(key, Variant(value)); }
void AddCount(bku::CFileStream& fs, const char* key, int32_t value) { fs.AddField(key, Variant(value)); }
void AddFlag(bku::CFileStream& fs, const char* key, bool value) { fs.AddField(key, Variant(int32_t{value ? -1 : 0})); }

void AddPages(bku::CFileStream& fs, const char* key, const platform::DoubleArray& table) {
  fs.AddTable3d(key, Variant::FromDoubles(table), table.UBound(1), table.UBound(2), table.UBound(3));
}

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

void Tyre::WriteFields(bku::CFileStream& fs) const {
  const Data& d = data_;
  AddNumber(fs, "LOSS COEFF", d.feLossCoefficient);
  AddFlag(fs, "FIXED SHAPE FACTOR", d.isFixedFEShapeFactor);
  AddNumber(fs, "SHAPE FACTOR", d.feShapeFactorFixed);
  if (!d.isFixedFEShapeFactor) {
    AddCount(fs, "SHAPE FACTOR VERTICAL LOAD COUNT", d.shapeFactorCounts.rows);
    AddCount(fs, "SHAPE FACTOR CAMBER COUNT", d.shapeFactorCounts.cols);
    fs.AddTable2d("SHAPE FACTOR DATA", Variant::FromDoubles(FEShapeFactorTable(eUCForce_N)));
  }
  AddFlag(fs, "FIXED SPRING RATE", d.isFixedSpringRate);
  AddNumber(fs, "K TYRE", SpringRate(eUCSpringRate_N_per_mm));
  fs.AddField("LOADED RADIUS COMPONENT NAME", Variant(d.loadedRadiusComponentName));
  AddCount(fs, "LOADED RADIUS CAMBER COUNT", d.loadedRadiusCounts.pages);
  AddCount(fs, "LOADED RADIUS SPEED COUNT", d.loadedRadiusCounts.rows);
  AddCount(fs, "LOADED RADIUS VERTICAL LOAD COUNT", d.loadedRadiusCounts.cols);
  AddPages(fs, "LOADED RADIUS TABLE", LoadedRadiusDataTable(eUCForce_N, eUCSpeed_m_per_s, eUCDisplacement_mm));
  AddNumber(fs, "ROLLING RESISTANCE COEFF", d.rollingResistanceCoeff);
  AddNumber(fs, "SLIP RATIO REF", d.slipRatioFixed);
  AddNumber(fs, "SLIP ANGLE MODIFIER", d.slipAngleModifier);
  AddCount(fs, "LATERAL FORCE SLIP ANGLE COUNT", d.lateralForceCounts.rows);
  AddCount(fs, "LATERAL FORCE VERTICAL LOAD COUNT", d.lateralForceCounts.cols);
  AddCount(fs, "LATERAL FORCE CAMBER COUNT", d.lateralForceCounts.pages);
  AddPages(fs, "LATERAL FORCE DATA", LateralForceDataTable(eUCForce_N));
  AddCount(fs, "ALIGNING TORQUE SLIP ANGLE COUNT", d.aligningTorqueCounts.rows);
  AddCount(fs, "ALIGNING TORQUE VERTICAL LOAD COUNT", d.aligningTorqueCounts.cols);
  AddCount(fs, "ALIGNING TORQUE CAMBER ANGLE COUNT", d.aligningTorqueCounts.pages);
  AddPages(fs, "ALIGNING TORQUE DATA", AligningTorqueDataTable(eUCForce_N, eUCTorque_N_m));
  AddFlag(fs, "FIXED ROLLING RADIUS", d.isFixedRollingRadius);
  AddNumber(fs, "RADIUS", RollingRadius(eUCDisplacement_mm));
  if (!d.isFixedRollingRadius) {
    AddCount(fs, "ROLLING RADIUS CAMBER COUNT", d.rollingRadiusCounts.pages);
    AddCount(fs, "ROLLING RADIUS SPEED COUNT", d.rollingRadiusCounts.rows);
    AddCount(fs, "ROLLING RADIUS VERTICAL LOAD COUNT", d.rollingRadiusCounts.cols);
    AddPages(fs, "ROLLING RADIUS DATA TABLE", RollingRadiusDataTable(eUCForce_N, eUCSpeed_m_per_s, eUCDisplacement_mm));
  }
}

void Tyre::ReadFields(const ReadContext& context) {
  bku::CFileStream& fs = context.stream;
  Data& d = data_;
  d.feLossCoefficient = ReadNumber(fs, "LOSS COEFF", 0);
  d.rollingResistanceCoeff = ReadNumber(fs, "ROLLING RESISTANCE COEFF", 0);
  d.slipRatioFixed = ReadNumber(fs, "SLIP RATIO REF", 0);
  d.slipAngleModifier = ReadNumber(fs, "SLIP ANGLE MODIFIER", 1);

  ReadLateralForce(fs);

  d.isFixedFEShapeFactor = ReadFlag(fs, "FIXED SHAPE FACTOR", true);
  d.feShapeFactorFixed = ReadNumber(fs, "SHAPE FACTOR", 0);
  // Without counts of its own the shape-factor table follows the lateral-force loads and cambers.
  TableCounts shape;
  shape.pages = 0;
  if (ReadNumber(fs, "SHAPE FACTOR VERTICAL LOAD COUNT", -1) > 0) {
    shape.rows = ReadCount(fs, "SHAPE FACTOR VERTICAL LOAD COUNT", -1);
    shape.cols = ReadCount(fs, "SHAPE FACTOR CAMBER COUNT", -1);
  } else {
    shape.rows = d.lateralForceCounts.cols;
    shape.cols = d.lateralForceCounts.pages;
  }
  if (d.isFixedFEShapeFactor) {
    d.shapeFactor = platform::DoubleArray({0, shape.rows}, {0, shape.cols});
    d.shapeFactorCounts = shape;
  } else {
    SetFEShapeFactorTable(ReadTable2d(fs, "SHAPE FACTOR DATA"), eUCForce_N);
  }

  d.isFixedSpringRate = ReadFlag(fs, "FIXED SPRING RATE", true);
  SetSpringRate(ReadNumber(fs, "K TYRE", 0), eUCSpringRate_N_per_mm);
  d.loadedRadiusComponentName = ReadText(fs, "LOADED RADIUS COMPONENT NAME");

  const int32_t radiusCambers = ReadCount(fs, "LOADED RADIUS CAMBER COUNT", 1);
  const int32_t radiusSpeeds = ReadCount(fs, "LOADED RADIUS SPEED COUNT", 1);
  const int32_t radiusLoads = ReadCount(fs, "LOADED RADIUS VERTICAL LOAD COUNT", -1);
  if (radiusLoads == -1) {
    d.loadedRadius = platform::DoubleArray({0, 1}, {0, 1}, {0, 1});
    d.loadedRadiusCounts = TableCounts{};
  } else {
    SetLoadedRadiusDataTable(ReadTable3d(fs, "LOADED RADIUS TABLE", radiusSpeeds, radiusLoads, radiusCambers),
                             eUCForce_N, eUCSpeed_m_per_s, eUCDisplacement_mm);
  }

  // Files before "TYRE DATA 2.4" carry no aligning-torque data of their own.
  if (MLibDataClass::CompareVersionNumbers(MLibDataClass::VersionNumberOf(context.version), "2.4") >= 0) {
    const int32_t slips = ReadCount(fs, "ALIGNING TORQUE SLIP ANGLE COUNT", 0);
    const int32_t cambers = ReadCount(fs, "ALIGNING TORQUE CAMBER ANGLE COUNT", 0);
    const int32_t loads = ReadCount(fs, "ALIGNING TORQUE VERTICAL LOAD COUNT", 0);
    SetAligningTorqueDataTable(ReadTable3d(fs, "ALIGNING TORQUE DATA", slips, loads, cambers), eUCForce_N,
                               eUCTorque_N_m);
  }

  d.isFixedRollingRadius = ReadFlag(fs, "FIXED ROLLING RADIUS", true);
  SetRollingRadius(ReadNumber(fs, "RADIUS", 0), eUCDisplacement_mm);
  if (!d.isFixedRollingRadius) {
    const int32_t speeds = ReadCount(fs, "ROLLING RADIUS SPEED COUNT", 1);
    const int32_t loads = ReadCount(fs, "ROLLING RADIUS VERTICAL LOAD COUNT", 1);
    const int32_t cambers = ReadCount(fs, "ROLLING RADIUS CAMBER COUNT", 1);
    SetRollingRadiusDataTable(ReadTable3d(fs, "ROLLING RADIUS DATA TABLE", speeds, loads, cambers), eUCForce_N,
                              eUCSpeed_m_per_s, eUCDisplacement_mm);
  }
}

// The lateral-force table in whichever of its three layouts the text carries: counted pages (or, without
// cambers, one 2-D field) under the current or the older count keys, or the mirrored items of the oldest files.
void Tyre::ReadLateralForce(bku::CFileStream& fs) {
  int32_t slips = 0;
  int32_t loads = 0;
  int32_t cambers = 0;
  bool counted = false;
  if (ReadNumber(fs, "LATERAL FORCE SLIP ANGLE COUNT", -1) > 0) {
    slips = ReadCount(fs, "LATERAL FORCE SLIP ANGLE COUNT", -1);
    loads = ReadCount(fs, "LATERAL FORCE VERTICAL LOAD COUNT", 0);
    cambers = ReadCount(fs, "LATERAL FORCE CAMBER COUNT", 0);
    counted = true;
  } else if (ReadNumber(fs, "SLIP ANGLE DATA COUNT", -1) > 0) {
    slips = ReadCount(fs, "SLIP ANGLE DATA COUNT", -1);
    loads = ReadCount(fs, "VERTICAL FORCE DATA COUNT", 0);
    cambers = ReadCount(fs, "CAMBER DATA COUNT", 0);
    counted = true;
  }

  if (counted) {
    if (cambers >= 1) {
      SetLateralForceDataTable(ReadTable3d(fs, "LATERAL FORCE DATA", slips, loads, cambers), eUCForce_N);
      return;
    }
    // One 2-D field becomes page 1; its corner cell is the camber of that page.
    const platform::DoubleArray field = ReadTable2d(fs, "LATERAL FORCE DATA");
    platform::DoubleArray table({0, slips}, {0, loads}, {0, 1});
    for (int32_t i = 0; i <= slips; ++i)
      for (int32_t j = 0; j <= loads; ++j) table(i, j, 1) = field(i, j);
    SetLateralForceDataTable(table, eUCForce_N);
    return;
  }

  // Items: (slip angle, force) pairs of one load, mirrored about row "DATA COUNT".
  const int32_t items = ReadCount(fs, "DATA COUNT", 0);
  if (items < 1) {
    SetLateralForceDataTable(platform::DoubleArray({0, 0}, {0, 0}, {0, 0}), eUCForce_N);
    return;
  }
  platform::DoubleArray table({0, 2 * items - 1}, {0, 1}, {0, 1});
  for (int32_t f = 1; f <= items; ++f) {
    const std::string key = "ITEM " + std::to_string(f);
    const Variant pair = fs.GetFieldNumber(key);
    if (!pair.IsArray() || pair.Array().Count(1) < 2) RaiseField(key, "must hold a slip angle and a lateral force");
    const platform::VariantArray& values = pair.Array();
    const double slip = values(values.LBound(1)).ToDouble();
    const double force = values(values.LBound(1) + 1).ToDouble();
    table(items - f + 1, 0, 1) = -slip;
    table(items - f + 1, 1, 1) = force;
    table(items + f - 1, 0, 1) = slip;
    table(items + f - 1, 1, 1) = -force;
  }
  table(0, 1, 1) = ReadNumber(fs, "REF LOAD", 0);
  table(0, 0, 1) = 0;
  SetLateralForceDataTable(table, eUCForce_N);
}

}  // namespace velmora
