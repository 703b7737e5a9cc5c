// The trim set: its ".trm" file ("TRIM 2.1" written, "TRIM 2.0" read without a grid), comparison,
// validation, the lookups and selections by name and the summed deltas.
#include "vehicle/AeroTrimSet.h"

#include <algorithm>
#include <utility>

#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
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

/// The availability flag of a grid value field: its fourth value, any non-zero number or the word
/// True or False (in any letter case), as every flag of a file reads.
bool IsTrue(const Variant& texts, const Variant& number) {
  if (texts.IsArray() && texts.Array().Count() >= 4) {
    const std::string text = texts.Array()(texts.Array().LBound() + 3).ToString();
    if (platform::EqualsIgnoreCase(text, "True")) return true;
    if (platform::EqualsIgnoreCase(text, "False")) return false;
  }
  return number.ToDouble() != 0.0;
}

bool Differ(double a, double b) noexcept { return MLibDataClass::NumbersDiffer(a, b, kDeltaDecimals); }

}  // namespace

void AeroTrimSet::ResetData() {
  list_.ReDim(Bounds{0, 0});
  frontNames_.ReDim(Bounds{0, 0});
  rearNames_.ReDim(Bounds{0, 0});
  grid_.ReDim(Bounds{0, 0}, Bounds{0, 0});
}

void AeroTrimSet::TakeData(DataComponent&& other) {
  const double czf = deltaCzf_, czr = deltaCzr_, cx = deltaCx_;
  Component<AeroTrimSet>::TakeData(std::move(other));
  deltaCzf_ = czf;
  deltaCzr_ = czr;
  deltaCx_ = cx;
}

void AeroTrimSet::SetTrimListItems(const ItemArray& items) {
  RequireRank(items.Rank(), 1);
  list_ = items;
}

void AeroTrimSet::SetTrimGridItems(const ItemArray& items) {
  RequireRank(items.Rank(), 2);
  grid_ = items;
}

void AeroTrimSet::SetTrimGridNamesFront(const platform::StringArray& names) { frontNames_ = WithoutSeparators(names); }

void AeroTrimSet::SetTrimGridNamesRear(const platform::StringArray& names) { rearNames_ = WithoutSeparators(names); }

void AeroTrimSet::Refresh() {
  double czf = 0, czr = 0, cx = 0;
  const auto add = [&](const ItemRef& ref) {
    const AeroTrimItem& item = ItemOf(ref);
    if (!item.IsSelected()) return;
    czf += item.CzF();
    czr += item.CzR();
    cx += item.Cx();
  };
  for (int32_t i = 1; i <= list_.UBound(); ++i) add(list_(i));
  for (int32_t f = 1; f <= grid_.UBound(1); ++f)
    for (int32_t r = 1; r <= grid_.UBound(2); ++r) add(grid_(f, r));
  deltaCzf_ = czf;
  deltaCzr_ = czr;
  deltaCx_ = cx;
}

bool AeroTrimSet::TrimListItemByName(const std::string& name, ItemRef& item) const {
  bool found = false;
  for (int32_t i = 1; i <= list_.UBound(); ++i) {
    if (ItemOf(list_(i)).Name() == name) {
      item = list_(i);
      found = true;
    }
  }
  return found;
}

bool AeroTrimSet::TrimGridItemByNames(const std::string& frontName, const std::string& rearName, ItemRef& item) const {
  const int32_t f = LastIndexOf(frontNames_, frontName);
  const int32_t r = LastIndexOf(rearNames_, rearName);
  if (f == 0 || r == 0) return false;
  item = grid_(f, r);
  return true;
}

bool AeroTrimSet::TrimListSelect(const platform::StringArray& names, std::string& missing) {
  missing.clear();
  for (int32_t i = 1; i <= list_.UBound(); ++i) ItemOf(list_(i)).SetIsSelected(false);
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
  for (int32_t f = 1; f <= grid_.UBound(1); ++f)
    for (int32_t r = 1; r <= grid_.UBound(2); ++r) ItemOf(grid_(f, r)).SetIsSelected(false);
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

void AeroTrimSet::WriteFields(bku::CFileStream& fs) const {
  const int32_t n = list_.UBound();
  fs.AddField("LIST COUNT", Variant(n));
  for (int32_t i = 1; i <= n; ++i) {
    const AeroTrimItem& item = ItemOf(list_(i));
    fs.AddField(aero_file::IndexedKey("ITEM DESCRIPTION", i), Variant(item.Name()));
    fs.AddField(aero_file::IndexedKey("DCLF", i), Variant(item.CzF()));
    fs.AddField(aero_file::IndexedKey("DCLR", i), Variant(item.CzR()));
    fs.AddField(aero_file::IndexedKey("DCD", i), Variant(item.Cx()));
  }
  const int32_t frontCount = grid_.UBound(1);
  const int32_t rearCount = grid_.UBound(2);
  fs.AddField("AERO GRID FRONT COUNT", Variant(frontCount));
  fs.AddField("AERO GRID REAR COUNT", Variant(rearCount));
  for (int32_t f = 1; f <= frontCount; ++f) {
    for (int32_t r = 1; r <= rearCount; ++r) {
      const AeroTrimItem& cell = ItemOf(grid_(f, r));
      platform::VariantArray values(Bounds{0, 3});
      values(0) = Variant(cell.Cx());
      values(1) = Variant(cell.CzF());
      values(2) = Variant(cell.CzR());
      values(3) = Variant(int32_t{cell.IsAvailable() ? -1 : 0});
      fs.AddField(GridValueKey(f, r), Variant(std::move(values)));
    }
  }
  for (int32_t f = 1; f <= frontCount; ++f)
    fs.AddField("AERO GRID FRONT NAME " + std::to_string(f), Variant(frontNames_(f)));
  for (int32_t r = 1; r <= rearCount; ++r)
    fs.AddField("AERO GRID REAR NAME " + std::to_string(r), Variant(rearNames_(r)));
}

void AeroTrimSet::ReadFields(const ReadContext& context) {
  bku::CFileStream& fs = context.stream;
  const int32_t n = aero_file::ReadWholeNumber(fs, "LIST COUNT", 0);
  list_.ReDim(Bounds{0, n});
  for (int32_t i = 1; i <= n; ++i) {
    auto item = std::make_shared<AeroTrimItem>();
    item->SetName(aero_file::ReadText(fs, aero_file::IndexedKey("ITEM DESCRIPTION", i)));
    item->SetCzF(aero_file::ReadNumber(fs, aero_file::IndexedKey("DCLF", i), 0));
    item->SetCzR(aero_file::ReadNumber(fs, aero_file::IndexedKey("DCLR", i), 0));
    item->SetCx(aero_file::ReadNumber(fs, aero_file::IndexedKey("DCD", i), 0));
    list_(i) = std::move(item);
  }
  // The grid came with version 2.1; a 2.0 text keeps the empty grid of the defaults.
  if (MLibDataClass::CompareVersionNumbers(MLibDataClass::VersionNumberOf(context.version), "2.1") < 0) return;
  const int32_t frontCount = aero_file::ReadWholeNumber(fs, "AERO GRID FRONT COUNT", 1);
  const int32_t rearCount = aero_file::ReadWholeNumber(fs, "AERO GRID REAR COUNT", 1);
  grid_.ReDim(Bounds{0, frontCount}, Bounds{0, rearCount});
  for (int32_t f = 1; f <= frontCount; ++f) {
    for (int32_t r = 1; r <= rearCount; ++r) {
      const std::string key = GridValueKey(f, r);
      const Variant v = fs.GetFieldNumber(key);
      if (!v.IsArray() || v.Array().Rank() != 1 || v.Array().Count() < 4)
        platform::Raise(platform::err::kSubscriptOutOfRange, "", "The field \"" + key + "\" must hold four numbers");
      const platform::VariantArray& values = v.Array();
      const int32_t first = values.LBound();
      auto cell = std::make_shared<AeroTrimItem>();
      cell->SetCx(values(first).ToDouble());
      cell->SetCzF(values(first + 1).ToDouble());
      cell->SetCzR(values(first + 2).ToDouble());
      cell->SetIsAvailable(IsTrue(fs.GetFieldString(key), values(first + 3)));
      grid_(f, r) = std::move(cell);
    }
  }
  frontNames_.ReDim(Bounds{0, frontCount});
  rearNames_.ReDim(Bounds{0, rearCount});
  for (int32_t f = 1; f <= frontCount; ++f)
    frontNames_(f) = aero_file::ReadText(fs, "AERO GRID FRONT NAME " + std::to_string(f));
  for (int32_t r = 1; r <= rearCount; ++r)
    rearNames_(r) = aero_file::ReadText(fs, "AERO GRID REAR NAME " + std::to_string(r));
}

bool AeroTrimSet::DataDiffers(const DataComponent& other) const {
  const auto& o = static_cast<const AeroTrimSet&>(other);
  if (list_.UBound() != o.list_.UBound()) return true;
  for (int32_t i = 1; i <= list_.UBound(); ++i) {
    const AeroTrimItem& a = ItemOf(list_(i));
    const AeroTrimItem& b = ItemOf(o.list_(i));
    if (a.Name() != b.Name() || Differ(a.CzF(), b.CzF()) || Differ(a.CzR(), b.CzR()) || Differ(a.Cx(), b.Cx()))
      return true;
  }
  const auto namesDiffer = [](const platform::StringArray& a, const platform::StringArray& b) {
    if (a.UBound() != b.UBound()) return true;
    for (int32_t i = 1; i <= a.UBound(); ++i)
      if (a(i) != b(i)) return true;
    return false;
  };
  if (namesDiffer(frontNames_, o.frontNames_) || namesDiffer(rearNames_, o.rearNames_)) return true;
  if (grid_.UBound(1) != o.grid_.UBound(1) || grid_.UBound(2) != o.grid_.UBound(2)) return true;
  for (int32_t f = 1; f <= grid_.UBound(1); ++f) {
    for (int32_t r = 1; r <= grid_.UBound(2); ++r) {
      const AeroTrimItem& a = ItemOf(grid_(f, r));
      const AeroTrimItem& b = ItemOf(o.grid_(f, r));
      if (Differ(a.Cx(), b.Cx()) || Differ(a.CzF(), b.CzF()) || Differ(a.CzR(), b.CzR()) ||
          a.IsAvailable() != b.IsAvailable())
        return true;
    }
  }
  return false;
}

void AeroTrimSet::Validate(std::string& problems) const {
  if (grid_.UBound(1) != frontNames_.UBound())
    problems += std::string("* Number of front trim grid item names must number of front items in grid") + kCrLf;
  if (rearNames_.UBound() != grid_.UBound(2))
    problems += std::string("* Number of rear trim grid item names must number of rear items in grid") + kCrLf;
  for (int32_t i = 1; i <= frontNames_.UBound(); ++i)
    if (frontNames_(i).empty())
      problems += "* Front grid item name (row " + platform::NumberText(i) + ") must not be blank" + kCrLf;
  for (int32_t j = 1; j <= rearNames_.UBound(); ++j)
    if (rearNames_(j).empty())
      problems += "* Rear grid item name (col " + platform::NumberText(j) + ") must not be blank" + kCrLf;
  for (int32_t k = 1; k <= list_.UBound(); ++k)
    if (ItemOf(list_(k)).Name().empty())
      problems += "* List item name (index " + platform::NumberText(k) + ") must not be blank" + kCrLf;
}

}  // namespace velmora
