// The trim set: its ".trm" file ("TRIM 2.1" written, "TRIM 2.0" read without a grid), comparison,
// validation, the lookups and selections by name and the summed deltas.
#include "vehicle/AeroTrimSet.h"

#include <algorithm>
#include <utility>

#include "foundation/FieldIndex.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "utilities/CFileStream.h"
#include "vehicle/AeroFileFields.h"

namespace velmora {

namespace {

using platform::Bounds;
using platform::Variant;

constexpr const char* kCrLf = "\r\n";
/// Error number of a missing item where one is expected.
constexpr int32_t kObjectNotSet = 91;
/// Decimal places to which the deltas are compared.
constexpr int kDeltaDecimals = 5;

/// The item a reference holds; error 91 for an empty reference.
AeroTrimItem& ItemOf(const AeroTrimSet::ItemRef& ref) {
  if (!ref) platform::Raise(kObjectNotSet, "");
  return *ref;
}

std::string GridValueKey(int32_t f, int32_t r) {
  return "AERO GRID VALUE " + std::to_string(f) + ":" + std::to_string(r);
}

void RequireRank(int rank, int wanted) {
  if (rank != wanted) platform::RaiseSubscriptOutOfRange();
}

/// A copy of the names with every "~" at indices 1 and up turned into "-".
platform::StringArray WithoutSeparators(const platform::StringArray& names) {
  RequireRank(names.Rank(), 1);
  platform::StringArray out = names;
  for (int32_t i = std::max(1, out.LBound()); i <= out.UBound(); ++i)
    std::replace(out(i).begin(), out(i).end(), AeroTrimSet::kSelectionSeparator, '-');
  return out;
}

/// The index of the last name equal to `name` among indices 1 and up; 0 when none.
int32_t LastIndexOf(const platform::StringArray& names, const std::string& name) {
  int32_t found = 0;
  for (int32_t i = 1; i <= names.UBound(); ++i)
    if (names(i) == name) found = i;
  return found;
}

bool Differ(double a, double b) noexcept { return MLibDataClass::NumbersDiffer(a, b, kDeltaDecimals); }

}  // namespace

void AeroTrimSet::SetTrimListItems(const ItemArray& items) {
  RequireRank(items.Rank(), 1);
  data_.list = items;
}

void AeroTrimSet::SetTrimGridItems(const ItemArray& items) {
  RequireRank(items.Rank(), 2);
  data_.grid = items;
}

void AeroTrimSet::SetTrimGridNamesFront(const platform::StringArray& names) {
  data_.frontNames = WithoutSeparators(names);
}

void AeroTrimSet::SetTrimGridNamesRear(const platform::StringArray& names) { data_.rearNames = WithoutSeparators(names); }

void AeroTrimSet::Refresh() {
  double czf = 0, czr = 0, cx = 0;
  const auto add = [&](const ItemRef& ref) {
    const AeroTrimItem& item = ItemOf(ref);
    if (!item.IsSelected()) return;
    czf += item.CzF();
    czr += item.CzR();
    cx += item.Cx();
  };
  for (int32_t i = 1; i <= data_.list.UBound(); ++i) add(data_.list(i));
  for (int32_t f = 1; f <= data_.grid.UBound(1); ++f)
    for (int32_t r = 1; r <= data_.grid.UBound(2); ++r) add(data_.grid(f, r));
  deltaCzf_ = czf;
  deltaCzr_ = czr;
  deltaCx_ = cx;
}

bool AeroTrimSet::TrimListItemByName(const std::string& name, ItemRef& item) const {
  bool found = false;
  for (int32_t i = 1; i <= data_.list.UBound(); ++i) {
    if (ItemOf(data_.list(i)).Name() == name) {
      item = data_.list(i);
      found = true;
    }
  }
  return found;
}

bool AeroTrimSet::TrimGridItemByNames(const std::string& frontName, const std::string& rearName, ItemRef& item) const {
  const int32_t f = LastIndexOf(data_.frontNames, frontName);
  const int32_t r = LastIndexOf(data_.rearNames, rearName);
  if (f == 0 || r == 0) return false;
  item = data_.grid(f, r);
  return true;
}

bool AeroTrimSet::TrimListSelect(const platform::StringArray& names, std::string& missing) {
  missing.clear();
  for (int32_t i = 1; i <= data_.list.UBound(); ++i) ItemOf(data_.list(i)).SetIsSelected(false);
  for (int32_t i = 1; i <= names.UBound(); ++i) {
    ItemRef item;
    if (TrimListItemByName(names(i), item)) ItemOf(item).SetIsSelected(true);
    else missing += std::string(kCrLf) + "\t" + names(i);
  }
  Refresh();
  return missing.empty();
}

bool AeroTrimSet::TrimGridSelect(const platform::StringArray& selections, std::string& missing) {
  missing.clear();
  for (int32_t f = 1; f <= data_.grid.UBound(1); ++f)
    for (int32_t r = 1; r <= data_.grid.UBound(2); ++r) ItemOf(data_.grid(f, r)).SetIsSelected(false);
  for (int32_t i = 1; i <= selections.UBound(); ++i) {
    const std::string& entry = selections(i);
    const std::size_t split = entry.find(kSelectionSeparator);
    // A selection names a cell only as front name, one "~" and rear name; anything else names none
    // and is reported with the selections that name no cell.
    bool found = false;
    if (split != std::string::npos && entry.find(kSelectionSeparator, split + 1) == std::string::npos) {
      ItemRef item;
      if (TrimGridItemByNames(entry.substr(0, split), entry.substr(split + 1), item)) {
        ItemOf(item).SetIsSelected(true);
        found = true;
      }
    }
    if (!found) missing += std::string(kCrLf) + "\t" + entry;
  }
  Refresh();
  return missing.empty();
}

// --- the file ------------------------------------------------------------------------------------

namespace {

using Data = AeroTrimSet::Data;

/// Writes a number or a text field of an item, refusing a value its field cannot hold.
void PutNumber(bku::CFileStream& fs, const std::string& key, double value) {
  FieldInfo info;
  info.key = key.c_str();
  fields::WriteNumber(fs, info, value);
}

void PutText(bku::CFileStream& fs, const std::string& key, const std::string& value) {
  FieldInfo info;
  info.key = key.c_str();
  fields::WriteText(fs, info, value);
}

// The list: its count, then the name and the three deltas of each item, item by item.
void WriteList(const Data& d, bku::CFileStream& fs) {
  const int32_t n = d.list.UBound();
  fs.AddField("LIST COUNT", Variant(n));
  for (int32_t i = 1; i <= n; ++i) {
    const AeroTrimItem& item = ItemOf(d.list(i));
    PutText(fs, aero_file::IndexedKey("ITEM DESCRIPTION", i), item.Name());
    PutNumber(fs, aero_file::IndexedKey("DCLF", i), item.CzF());
    PutNumber(fs, aero_file::IndexedKey("DCLR", i), item.CzR());
    PutNumber(fs, aero_file::IndexedKey("DCD", i), item.Cx());
  }
}

void ReadList(Data& d, const ReadContext& context) {
  const FieldIndex index(context);
  const int32_t n = index.ReadCount("LIST COUNT", 0);
  d.list.ReDim(Bounds{0, n});
  for (int32_t i = 1; i <= n; ++i) {
    auto item = std::make_shared<AeroTrimItem>();
    std::string name;
    double czf = 0, czr = 0, cx = 0;
    index.ReadText(aero_file::IndexedKey("ITEM DESCRIPTION", i), name);
    index.ReadNumber(aero_file::IndexedKey("DCLF", i), czf);
    index.ReadNumber(aero_file::IndexedKey("DCLR", i), czr);
    index.ReadNumber(aero_file::IndexedKey("DCD", i), cx);
    item->SetName(std::move(name));
    item->SetCzF(czf);
    item->SetCzR(czr);
    item->SetCx(cx);
    d.list(i) = std::move(item);
  }
}

bool ListDiffers(const Data& a, const Data& b) {
  if (a.list.UBound() != b.list.UBound()) return true;
  for (int32_t i = 1; i <= a.list.UBound(); ++i) {
    const AeroTrimItem& x = ItemOf(a.list(i));
    const AeroTrimItem& y = ItemOf(b.list(i));
    if (x.Name() != y.Name() || Differ(x.CzF(), y.CzF()) || Differ(x.CzR(), y.CzR()) || Differ(x.Cx(), y.Cx()))
      return true;
  }
  return false;
}

// The grid: its two counts, the four values of every cell (front by front, rear within it), then the
// front names and the rear names.
void WriteGrid(const Data& d, bku::CFileStream& fs) {
  const int32_t frontCount = d.grid.UBound(1);
  const int32_t rearCount = d.grid.UBound(2);
  fs.AddField("AERO GRID FRONT COUNT", Variant(frontCount));
  fs.AddField("AERO GRID REAR COUNT", Variant(rearCount));
  for (int32_t f = 1; f <= frontCount; ++f) {
    for (int32_t r = 1; r <= rearCount; ++r) {
      const AeroTrimItem& cell = ItemOf(d.grid(f, r));
      platform::VariantArray values(Bounds{0, 3});
      values(0) = Variant(cell.Cx());
      values(1) = Variant(cell.CzF());
      values(2) = Variant(cell.CzR());
      values(3) = Variant(int32_t{cell.IsAvailable() ? -1 : 0});
      fs.AddField(GridValueKey(f, r), Variant(std::move(values)));
    }
  }
  for (int32_t f = 1; f <= frontCount; ++f) PutText(fs, "AERO GRID FRONT NAME " + std::to_string(f), d.frontNames(f));
  for (int32_t r = 1; r <= rearCount; ++r) PutText(fs, "AERO GRID REAR NAME " + std::to_string(r), d.rearNames(r));
}

void ReadGrid(Data& d, const ReadContext& context) {
  // The grid came with version 2.1; a 2.0 text keeps the empty grid of the defaults.
  if (!context.VersionHolds("2.1", nullptr)) return;
  const FieldIndex index(context);
  // Every cell needs its own value field.
  const int32_t frontCount = index.ReadCount("AERO GRID FRONT COUNT", 1);
  const int32_t rearCount = index.ReadCount("AERO GRID REAR COUNT", 1);
  index.CheckCount("AERO GRID FRONT COUNT", static_cast<double>(frontCount) * static_cast<double>(rearCount));
  d.grid.ReDim(Bounds{0, frontCount}, Bounds{0, rearCount});
  for (int32_t f = 1; f <= frontCount; ++f) {
    for (int32_t r = 1; r <= rearCount; ++r) {
      const std::string key = GridValueKey(f, r);
      const std::vector<std::string_view> values = index.Parts(key);
      if (values.size() < 4)
        platform::Raise(platform::err::kSubscriptOutOfRange, "", "The field \"" + key + "\" must hold four numbers");
      auto cell = std::make_shared<AeroTrimItem>();
      cell->SetCx(index.NumberOf(key, values[0]));
      cell->SetCzF(index.NumberOf(key, values[1]));
      cell->SetCzR(index.NumberOf(key, values[2]));
      // Any non-zero number, or the word True or False in any letter case, as every flag of a file reads.
      cell->SetIsAvailable(index.FlagOf(key, values[3]));
      d.grid(f, r) = std::move(cell);
    }
  }
  d.frontNames.ReDim(Bounds{0, frontCount});
  d.rearNames.ReDim(Bounds{0, rearCount});
  for (int32_t f = 1; f <= frontCount; ++f) index.ReadText("AERO GRID FRONT NAME " + std::to_string(f), d.frontNames(f));
  for (int32_t r = 1; r <= rearCount; ++r) index.ReadText("AERO GRID REAR NAME " + std::to_string(r), d.rearNames(r));
}

bool NamesDiffer(const platform::StringArray& a, const platform::StringArray& b) {
  if (a.UBound() != b.UBound()) return true;
  for (int32_t i = 1; i <= a.UBound(); ++i)
    if (a(i) != b(i)) return true;
  return false;
}

bool GridDiffers(const Data& a, const Data& b) {
  if (NamesDiffer(a.frontNames, b.frontNames) || NamesDiffer(a.rearNames, b.rearNames)) return true;
  if (a.grid.UBound(1) != b.grid.UBound(1) || a.grid.UBound(2) != b.grid.UBound(2)) return true;
  for (int32_t f = 1; f <= a.grid.UBound(1); ++f) {
    for (int32_t r = 1; r <= a.grid.UBound(2); ++r) {
      const AeroTrimItem& x = ItemOf(a.grid(f, r));
      const AeroTrimItem& y = ItemOf(b.grid(f, r));
      if (Differ(x.Cx(), y.Cx()) || Differ(x.CzF(), y.CzF()) || Differ(x.CzR(), y.CzR()) ||
          x.IsAvailable() != y.IsAvailable())
        return true;
    }
  }
  return false;
}

}  // namespace

const FieldList<AeroTrimSet::Data>& AeroTrimSet::Fields() {
  using F = FieldList<Data>;
  static const F fields{
      // Custom: the trim list, a count and then one numbered group of fields per item.
      F::Custom("LIST COUNT", WriteList, ReadList, ListDiffers),
      // Custom: the trim grid, its two counts and then one field per front and rear setting.
      F::Custom("AERO GRID FRONT COUNT", WriteGrid, ReadGrid, GridDiffers),
  };
  return fields;
}

void AeroTrimSet::Validate(std::string& problems) const {
  if (data_.grid.UBound(1) != data_.frontNames.UBound())
    problems += std::string("* Number of front trim grid item names must number of front items in grid") + kCrLf;
  if (data_.rearNames.UBound() != data_.grid.UBound(2))
    problems += std::string("* Number of rear trim grid item names must number of rear items in grid") + kCrLf;
  for (int32_t i = 1; i <= data_.frontNames.UBound(); ++i)
    if (data_.frontNames(i).empty())
      problems += "* Front grid item name (row " + platform::NumberText(i) + ") must not be blank" + kCrLf;
  for (int32_t j = 1; j <= data_.rearNames.UBound(); ++j)
    if (data_.rearNames(j).empty())
      problems += "* Rear grid item name (col " + platform::NumberText(j) + ") must not be blank" + kCrLf;
  for (int32_t k = 1; k <= data_.list.UBound(); ++k)
    if (ItemOf(data_.list(k)).Name().empty())
      problems += "* List item name (index " + platform::NumberText(k) + ") must not be blank" + kCrLf;
}

}  // namespace velmora
