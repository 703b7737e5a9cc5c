// The engine's file text: "ENGINE 2.3" written; "ENGINE 2.0" to "ENGINE 2.2" read, with the three
// layouts of the torque data (a single full-throttle curve, one 2-D table, 3-D maps page by page).
#include <string>

#include "foundation/FieldIndex.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "foundation/UnitsClasses.h"
#include "platform/Error.h"
#include "platform/Variant.h"
#include "powertrain/Engine.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

const char* const kTorqueData = "TORQUE DATA";

/// The file name of map m: "TORQUE DATA", then "TORQUE DATA MAP 1" and so on.
std::string MapName(std::size_t m) { return m == 0 ? std::string(kTorqueData) : kTorqueData + std::string(" MAP ") + std::to_string(m); }

/// A whole-number field (`absent` when it is missing or empty).
int32_t Whole(const ReadContext& context, const char* key, int32_t absent) {
  FieldInfo info;
  info.key = key;
  int32_t value = absent;
  fields::ReadInteger(context, info, value);
  return value;
}

/// A 2-D table field read by the stream's reader; absent: the single cell (0, 0) holding 0. A table
/// field that cannot be read, or that holds a number its table cannot be written with, is refused.
platform::DoubleArray Table(const FieldIndex& index, const std::string& name) {
  platform::DoubleArray table;
  if (!index.Table2dNumbers(name, table)) {
    if (index.Exists(name)) MLibDataClass::RaiseUnreadableField(name);
    table = platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, 0});
  }
  fields::CheckCellsWritable(name, table);
  return table;
}

}  // namespace

void Engine::WriteTorqueData(const Data& d, bku::CFileStream& fs) {
  using platform::Variant;
  fs.AddField("RPM DATA COUNT", Variant(d.rpmCount));
  fs.AddField("THROTTLE DATA COUNT", Variant(d.throttleCount));
  fs.AddField("TORQUE TABLE PAGE COUNT", Variant(d.pageCount));
  fs.AddField("TORQUE MAP COUNT", Variant(static_cast<int32_t>(d.maps.size())));
  for (std::size_t m = 0; m < d.maps.size(); ++m) {
    const std::string name = MapName(m);
    FieldInfo info;
    info.key = name.c_str();
    fields::WriteTable3d(fs, info, d.maps[m]);
  }
}

void Engine::ReadTorqueData(Data& d, const ReadContext& context) {
  const FieldIndex index(context);
  const int32_t throttles = Whole(context, "THROTTLE DATA COUNT", -1);
  if (throttles < 0) {
    // Single full-throttle curve: rows "TABLE1" to "TABLEn" of rpm and torque; closed throttle gives 0.
    // A missing row reads as zeros, but every row needs a field of its own to be counted.
    const int32_t n = index.ReadCount("TABLE COUNT", 0);
    platform::DoubleArray table(platform::Bounds{0, 0}, platform::Bounds{0, 0});
    if (n > 0) {
      table.ReDim(platform::Bounds{0, n}, platform::Bounds{0, 2});
      table(0, 1) = 0;
      table(0, 2) = 1;
      for (int32_t i = 1; i <= n; ++i) {
        const std::string name = "TABLE" + std::to_string(i);
        const std::vector<std::string_view> pair = index.Parts(name);
        if (pair.empty()) continue;
        if (pair.size() < 2)
          platform::Raise(platform::err::kTypeMismatch, "", "The field \"" + name + "\" must hold two numbers");
        platform::DoubleArray row(platform::Bounds{0, 0}, platform::Bounds{0, 1});
        row(0, 0) = index.NumberOf(name, pair[0]);
        row(0, 1) = index.NumberOf(name, pair[1]);
        fields::CheckCellsWritable(name, row);
        table(i, 0) = row(0, 0);
        table(i, 2) = row(0, 1);
      }
    }
    StorePage(d, table);
    return;
  }
  const int32_t rows = Whole(context, "RPM DATA COUNT", 0);
  if (!context.VersionHolds("2.1", nullptr)) {
    // Version 2.0: one 2-D table, one map of one page.
    const platform::DoubleArray page = Table(index, kTorqueData);
    StorePage(d, page);
    return;
  }
  const int32_t pages = Whole(context, "TORQUE TABLE PAGE COUNT", 0);
  const int32_t count = Whole(context, "TORQUE MAP COUNT", 1);
  if (count < 1)
    platform::Raise(platform::err::kInvalidPropertyValue, "", "The field \"TORQUE MAP COUNT\" must be at least 1");
  if (pages < 1)
    platform::Raise(platform::err::kInvalidPropertyValue, "", "The field \"TORQUE TABLE PAGE COUNT\" must be at least 1");
  // Every page of every map is a table field of its own.
  index.CheckCount("TORQUE MAP COUNT", count, pages);
  TorqueMapList maps;
  maps.reserve(static_cast<std::size_t>(count));
  for (int32_t m = 0; m < count; ++m) {
    const std::string name = MapName(static_cast<std::size_t>(m));
    platform::DoubleArray map;  // stored as read, page ordinates included
    if (!index.Table3dNumbers(name, rows, throttles, pages, map)) MLibDataClass::RaiseUnreadableField(name);
    fields::CheckCellsWritable(name, map, 1);
    maps.push_back(std::move(map));
  }
  StoreMaps(d, std::move(maps));
}

bool Engine::TorqueDataDiffers(const Data& a, const Data& b) {
  if (a.rpmCount != b.rpmCount || a.throttleCount != b.throttleCount || a.maps.size() != b.maps.size()) return true;
  for (std::size_t m = 0; m < a.maps.size(); ++m)
    if (MLibDataClass::TablesDiffer(a.maps[m], b.maps[m], 3)) return true;
  return false;
}

const FieldList<Engine::Data>& Engine::Fields() {
  using F = FieldList<Data>;
  // The engine's own values, also while the external model stands in: State is what a copy or a dump keeps.
  static const F fields{
      F::Number("AIRBOX EFF", &Data::airboxEfficiency).Units(eUCScalar_percent).Compare(5)
          .Caption("&Airbox efficiency:").Check(FieldCheck::Within(0, 1)),
      F::Number("I ENGINE", kInertiaEngine).Compare(6).Caption("&Rotational inertia:").Check(FieldCheck::AtLeast(0)),
      F::Integer("MAX RPM", &Data::maxRpm).Caption("Ma&x rpm:").Check(FieldCheck::AtLeast(1)),
      F::Integer("MIN RPM", &Data::minRpm).Caption("M&in rpm:").Check(FieldCheck::AtLeast(1)),
      F::Number("ENGINE MOD", &Data::outputModifier).Units(eUCScalar_percent).Compare(5).Caption("Output &modifier:")
          .Check(FieldCheck::Above(0)),
      F::Flag("NO ENV COMP", &Data::noEnvCompensation).Caption("Do not apply environmental &compensation"),
      // Custom: the torque maps, their counts and then one 3-D table per map.
      F::Custom("RPM DATA COUNT", WriteTorqueData, ReadTorqueData, TorqueDataDiffers),
      F::Table2d("BSFC DATA", &Data::bsfc).Units(eUCBSFC).Compare(5),
  };
  return fields;
}

void Engine::ReadFields(const ReadContext& context) {
  Component<Engine>::ReadFields(context);
  if (data_.outputModifier == 0) data_.outputModifier = 1;
}

}  // namespace velmora
