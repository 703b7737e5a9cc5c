// The engine's file text: "ENGINE 2.3" written; "ENGINE 2.0" to "ENGINE 2.2" read, with the three
// layouts of the torque data (a single full-throttle curve, one 2-D table, 3-D maps page by page).
#include <string>

#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "platform/Variant.h"
#include "powertrain/Engine.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

const char* const kTorqueData = "TORQUE DATA";

/// The file name of map m: "TORQUE DATA", then "TORQUE DATA MAP 1" and so on.
std::string MapName(std::size_t m) { return m == 0 ? std::string(kTorqueData) : kTorqueData + std::string(" MAP ") + std::to_string(m); }

/// Reads the fields of one text by name; a missing field keeps the default, a value that is no number is an error.
class FieldSource {
public:
  explicit FieldSource(bku::CFileStream& fs) : fs_(fs) {}
  double Number(const char* name, double defaultValue = 0) {
    double value = defaultValue;
    MLibDataClass::ReadNumberField(fs_, name, value);
    return value;
  }
  /// A whole number, rounded half to even.
  int32_t Whole(const char* name, double defaultValue = 0) { return platform::ToLongRounded(Number(name, defaultValue)); }
  /// A flag: any non-zero number is true; the words True and False read as well.
  bool Flag(const char* name) {
    bool value = false;
    MLibDataClass::ReadFlagField(fs_, name, value);
    return value;
  }
  /// The two numbers of a field holding a pair; a missing field gives (0, 0).
  void Pair(const std::string& name, double& first, double& second) {
    first = 0;
    second = 0;
    const platform::Variant v = fs_.GetFieldString(name);
    if (v.IsEmpty() || v.IsMissing() || (v.IsString() && v.StringRef().empty())) return;
    if (!v.IsArray() || v.Array().Count() < 2)
      platform::Raise(platform::err::kTypeMismatch, "", "The field \"" + name + "\" must hold two numbers");
    const platform::VariantArray& parts = v.Array();
    first = Parse(name, parts(parts.LBound(1)).ToString());
    second = Parse(name, parts(parts.LBound(1) + 1).ToString());
  }
  /// A 2-D table; absent: the single cell (0, 0) holding 0. A table field that cannot be read is an error.
  platform::DoubleArray Table(const std::string& name) {
    const platform::Variant t = fs_.GetTable2d(name);
    if (!t.IsArray() && fs_.FieldExists(name)) MLibDataClass::RaiseUnreadableField(name);
    return MServices::VariantToTable2d(t);
  }

private:
  double Parse(const std::string& name, const std::string& text) {
    const std::string separator = fs_.GetFieldString("DEC SEP", platform::Variant(".")).ToString();
    double value = 0;
    if (!platform::TryParseNumber(text, value, separator.empty() ? '.' : separator[0]))
      platform::Raise(platform::err::kTypeMismatch, "",
                      "The field \"" + name + "\" holds \"" + text + "\", which is not a number");
    return value;
  }

  bku::CFileStream& fs_;
};

}  // namespace

void Engine::WriteFields(bku::CFileStream& fs) const {
  using platform::Variant;
  // The engine's own values, also while the external model stands in: State is what a copy or a dump keeps.
  fs.AddField("AIRBOX EFF", Variant(airboxEfficiency_));
  fs.AddField("I ENGINE", Variant(inertiaEngine_));
  fs.AddField("MAX RPM", Variant(maxRpm_));
  fs.AddField("MIN RPM", Variant(minRpm_));
  fs.AddField("ENGINE MOD", Variant(outputModifier_));
  fs.AddField("NO ENV COMP", Variant(noEnvCompensation_ ? -1 : 0));
  fs.AddField("RPM DATA COUNT", Variant(rpmCount_));
  fs.AddField("THROTTLE DATA COUNT", Variant(throttleCount_));
  fs.AddField("TORQUE TABLE PAGE COUNT", Variant(pageCount_));
  fs.AddField("TORQUE MAP COUNT", Variant(MapCount()));
  for (std::size_t m = 0; m < maps_.size(); ++m) {
    if (!fs.AddTable3d(MapName(m), Variant::FromDoubles(maps_[m]), 0, 0, 0))
      platform::Raise(platform::err::kInvalidPropertyValue, "", "The table \"" + MapName(m) + "\" could not be written");
  }
  if (!fs.AddTable2d("BSFC DATA", Variant::FromDoubles(bsfc_)))
    platform::Raise(platform::err::kInvalidPropertyValue, "", "The table \"BSFC DATA\" could not be written");
}

void Engine::ReadFields(const ReadContext& context) {
  FieldSource f(context.stream);
  maxRpm_ = f.Whole("MAX RPM");
  minRpm_ = f.Whole("MIN RPM");
  inertiaEngine_ = f.Number("I ENGINE");
  airboxEfficiency_ = f.Number("AIRBOX EFF");
  outputModifier_ = f.Number("ENGINE MOD", 1);
  if (outputModifier_ == 0) outputModifier_ = 1;
  noEnvCompensation_ = f.Flag("NO ENV COMP");
  ReadTorqueData(context.stream, context.version);
  if (context.stream.FieldExists("BSFC DATA")) SetBSFCDataTable(eUCBSFC_g_per_kW_h, f.Table("BSFC DATA"));
}

void Engine::ReadTorqueData(bku::CFileStream& fs, const std::string& version) {
  FieldSource f(fs);
  const int32_t throttles = f.Whole("THROTTLE DATA COUNT", -1);
  if (throttles < 0) {
    // Single full-throttle curve: rows "TABLE1" to "TABLEn" of rpm and torque; closed throttle gives 0.
    const int32_t n = f.Whole("TABLE COUNT");
    platform::DoubleArray table(platform::Bounds{0, 0}, platform::Bounds{0, 0});
    if (n > 0) {
      table.ReDim(platform::Bounds{0, n}, platform::Bounds{0, 2});
      table(0, 1) = 0;
      table(0, 2) = 1;
      for (int32_t i = 1; i <= n; ++i) f.Pair("TABLE" + std::to_string(i), table(i, 0), table(i, 2));
    }
    SetTorqueDataTable(eUCTorque_N_m, table);
    return;
  }
  const int32_t rows = f.Whole("RPM DATA COUNT");
  if (MLibDataClass::CompareVersionNumbers(MLibDataClass::VersionNumberOf(version), "2.0") == 0) {
    // Version 2.0: one 2-D table, one map of one page.
    SetTorqueDataTable(eUCTorque_N_m, f.Table(kTorqueData));
    return;
  }
  const int32_t pages = f.Whole("TORQUE TABLE PAGE COUNT");
  const int32_t count = f.Whole("TORQUE MAP COUNT", 1);
  if (count < 1)
    platform::Raise(platform::err::kInvalidPropertyValue, "", "The field \"TORQUE MAP COUNT\" must be at least 1");
  if (pages < 1)
    platform::Raise(platform::err::kInvalidPropertyValue, "", "The field \"TORQUE TABLE PAGE COUNT\" must be at least 1");
  TorqueMapList maps;
  maps.reserve(static_cast<std::size_t>(count));
  for (int32_t m = 0; m < count; ++m) {
    const std::string name = MapName(static_cast<std::size_t>(m));
    const platform::Variant table = fs.GetTable3d(name, rows, throttles, pages);
    if (!table.IsArray()) MLibDataClass::RaiseUnreadableField(name);
    maps.push_back(MServices::VariantToTable3d(table));  // stored as read, page ordinates included
  }
  StoreMaps(std::move(maps));
}

}  // namespace velmora
