// The suspension inventory: item lists, lookups by exact name, the "SUSP INVENTORY 1.1" file with
// the version it was loaded from, comparison and validation.
#include "suspension/SuspInventory.h"

#include "external/StartMain.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "utilities/CFileStream.h"
#include "utilities/CMathUtils.h"

namespace velmora {

namespace {

using platform::Bounds;
using platform::Variant;

constexpr const char* kCrLf = "\r\n";
constexpr const char* kVersion10 = "SUSP INVENTORY 1.0";
// Standard error "Object variable not set", for an empty entry of an item list.
constexpr int32_t kObjectNotSet = 91;

InventoryItemArray EmptyList() { return InventoryItemArray(Bounds{0, 0}); }

std::string ItemKey(const char* prefix, int32_t i) {
  return std::string(prefix) + platform::SignedNumberText(static_cast<double>(i));
}

void WriteItems(bku::CFileStream& fs, const InventoryItemArray& items, const char* countKey, const char* itemKey) {
  const int32_t n = items.UBound(1);
  fs.AddField(countKey, Variant(n));
  for (int32_t i = 1; i <= n; ++i) {
    const std::shared_ptr<InventoryItem>& item = items(i);
    if (!item) platform::Raise(kObjectNotSet, "");
    fs.AddField(ItemKey(itemKey, i), Variant::List({Variant(item->Name()), Variant(item->Value())}));
  }
}

InventoryItemArray ReadItems(bku::CFileStream& fs, const char* countKey, const char* itemKey) {
  const int32_t n = fs.GetFieldNumber(countKey).ToLong();
  InventoryItemArray items(Bounds{0, n});
  for (int32_t i = 1; i <= n; ++i) {
    const std::string key = ItemKey(itemKey, i);
    const Variant texts = fs.GetFieldString(key);
    // A missing item field, or one without a name and a value, cannot be read.
    if (!texts.IsArray() || !texts.Array().Contains(1)) platform::RaiseSubscriptOutOfRange();
    auto item = std::make_shared<InventoryItem>();
    item->SetName(texts.Array()(0).ToString());
    item->SetValue(fs.GetFieldNumber(key).Array()(1).ToDouble());
    items(i) = std::move(item);
  }
  return items;
}

const InventoryItem* FindItem(const InventoryItemArray& items, const std::string& name) noexcept {
  for (int32_t i = 1; i <= items.UBound(1); ++i) {
    const InventoryItem* item = items(i).get();
    if (item != nullptr && item->Name() == name) return item;
  }
  return nullptr;
}

bool ItemsDiffer(const InventoryItemArray& a, const InventoryItemArray& b, const bku::CMathUtils& math) {
  if (a.UBound(1) != b.UBound(1)) return true;
  for (int32_t i = 1; i <= a.UBound(1); ++i) {
    if (!a(i) || !b(i)) platform::Raise(kObjectNotSet, "");
    if (a(i)->Name() != b(i)->Name()) return true;
    if (!math.NumbersAreEqual(Variant(a(i)->Value()), Variant(b(i)->Value()), 3)) return true;
  }
  return false;
}

void ValidateItems(const InventoryItemArray& items, const char* kind, std::string& status) {
  for (int32_t i = 1; i <= items.UBound(1); ++i) {
    if (!items(i)) platform::Raise(kObjectNotSet, "");
    const std::string index = std::to_string(i);
    if (items(i)->Name().empty())
      status += std::string("* ") + kind + " Inventory item name (index " + index + ") must not be blank" + kCrLf;
    if (!(items(i)->Value() > 0))
      status += std::string("* ") + kind + " Inventory item value (index " + index + ") must be greater than 0" + kCrLf;
  }
}

}  // namespace

void SuspInventory::ResetData() {
  loadedVersion_.clear();
  versionFromFile_ = false;
  springs_ = EmptyList();
  arbs_ = EmptyList();
}

std::unique_ptr<DataComponent> SuspInventory::NewObject() const {
  // The objects this inventory is compared with (its snapshot, its copies) carry its loaded version.
  auto fresh = std::make_unique<SuspInventory>();
  fresh->loadedVersion_ = loadedVersion_;
  return fresh;
}

std::unique_ptr<SuspInventory> SuspInventory::Clone() const {
  auto copy = std::make_unique<SuspInventory>();
  try {
    copy->SetState(State());
  } catch (...) {
  }
  copy->loadedVersion_ = loadedVersion_;
  try {
    copy->Refresh();
  } catch (...) {
  }
  try {
    copy->SetIsDirty(IsDirty());
  } catch (...) {
  }
  return copy;
}

SuspInventory& SuspInventory::operator=(SuspInventory&& other) noexcept {
  DataComponent::operator=(std::move(other));
  if (other.versionFromFile_) loadedVersion_ = std::move(other.loadedVersion_);
  springs_ = std::move(other.springs_);
  arbs_ = std::move(other.arbs_);
  return *this;
}

void SuspInventory::Written() { loadedVersion_ = std::string(kFileVersion); }

void SuspInventory::SetSpringInventoryItems(const InventoryItemArray& items) {
  if (items.Rank() != 1) platform::RaiseSubscriptOutOfRange();
  springs_ = items;
}

void SuspInventory::SetARBInventoryItems(const InventoryItemArray& items) {
  if (items.Rank() != 1) platform::RaiseSubscriptOutOfRange();
  arbs_ = items;
}

const InventoryItem* SuspInventory::FindSpringItem(const std::string& name) const noexcept {
  return FindItem(springs_, name);
}

const InventoryItem* SuspInventory::FindARBItem(const std::string& name) const noexcept { return FindItem(arbs_, name); }

void SuspInventory::WriteFields(bku::CFileStream& fs) const {
  WriteItems(fs, springs_, "SPRING INVENTORY COUNT", "SPRING INVENTORY ITEM ");
  WriteItems(fs, arbs_, "ARB INVENTORY COUNT", "ARB INVENTORY ITEM ");
}

void SuspInventory::ReadFields(const ReadContext& context) {
  springs_ = ReadItems(context.stream, "SPRING INVENTORY COUNT", "SPRING INVENTORY ITEM ");
  arbs_ = ReadItems(context.stream, "ARB INVENTORY COUNT", "ARB INVENTORY ITEM ");
  if (context.fromFile) {
    loadedVersion_ = context.version;
    versionFromFile_ = true;
  }
}

bool SuspInventory::DataDiffers(const DataComponent& other) const {
  const auto& o = static_cast<const SuspInventory&>(other);
  if (loadedVersion_ != o.loadedVersion_) return true;
  const auto math = StartMain::Get().Utilities().LibMathUtils();
  if (springs_.UBound(1) != o.springs_.UBound(1) || arbs_.UBound(1) != o.arbs_.UBound(1)) return true;
  return ItemsDiffer(springs_, o.springs_, *math) || ItemsDiffer(arbs_, o.arbs_, *math);
}

void SuspInventory::Validate(std::string& status) const {
  if (loadedVersion_ == kVersion10) {
    status += std::string("* Suspension Inventory component is version 1.0: ARB rates may have been written as linear "
                          "not torsional rate values. Check ARB rates are torsional, correct if necessary and re-save "
                          "component.") +
              kCrLf;
  }
  MLibDataClass::CheckInBounds(Variant(SpringItemCount()), "Spring item count", status, bku::evcGreaterThan, Variant(0));
  MLibDataClass::CheckInBounds(Variant(ARBItemCount()), "ARB item count", status, bku::evcGreaterThan, Variant(0));
  ValidateItems(springs_, "Spring", status);
  ValidateItems(arbs_, "ARB", status);
}

}  // namespace velmora
