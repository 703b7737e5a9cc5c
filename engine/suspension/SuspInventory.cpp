// The suspension inventory: item lists, lookups by exact name, the "SUSP INVENTORY 1.1" file with
// the version it was loaded from, comparison and validation.
#include "suspension/SuspInventory.h"

#include "foundation/FieldIndex.h"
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

// The writer, the reader and VisitFields all form item keys here, so a change to the number's
// format changes the file's keys and stops existing files from being found.
std::string ItemKey(const char* prefix, int32_t i) {
  return std::string(prefix) + platform::SignedNumberText(static_cast<double>(i));
}

void WriteItems(bku::CFileStream& fs, const InventoryItemArray& items, const char* countKey, const char* itemKey) {
  // Items count from 1, so the upper bound is also the number of items and entry 0 is not written.
  const int32_t n = items.UBound(1);
  fs.AddField(countKey, Variant(n));
  for (int32_t i = 1; i <= n; ++i) {
    const std::shared_ptr<InventoryItem>& item = items(i);
    // An empty entry stops the write with error 91; the count and the items before it are already
    // in the stream by then.
    if (!item) platform::Raise(kObjectNotSet, "");
    susp_fields::WriteTextAndNumber(fs, ItemKey(itemKey, i), item->Name(), item->Value());
  }
}

// A count, then one field of name and value per item: the count is checked against the fields the
// text holds before anything is allocated, and the items are found through one index.
InventoryItemArray ReadItems(const ReadContext& context, const char* countKey, const char* itemKey) {
  // `own` holds the index when no shared one fits the stream. It is declared at function level
  // because `index` may refer into it until the last item is read.
  std::optional<FieldIndex> own;
  const FieldIndex& index = susp_fields::SharedIndex::Of(context.stream, own);
  FieldInfo count;
  count.key = countKey;
  count.kind = FieldKind::Integer;
  const int32_t n = susp_fields::ReadCount(context, index, count);
  InventoryItemArray items(Bounds{0, n});
  for (int32_t i = 1; i <= n; ++i) {
    const std::string key = ItemKey(itemKey, i);
    const std::vector<std::string_view> parts = susp_fields::RequireParts(index, key, 2);
    auto item = std::make_shared<InventoryItem>();
    item->SetName(std::string(parts[0]));
    // The check is made on the name as the item holds it, so a name that could not be saved again
    // is refused while reading.
    susp_fields::RequireWritableText(key, item->Name());
    item->SetValue(index.NumberOf(key, parts[1]));
    items(i) = std::move(item);
  }
  return items;
}

// Names must match exactly, including case, and the first of several equal names wins. Empty
// entries are passed over rather than raising, in keeping with noexcept. The pointer returned is
// not owning, so it is good only while the item is still held elsewhere; null means no match.
const InventoryItem* FindItem(const InventoryItemArray& items, const std::string& name) noexcept {
  for (int32_t i = 1; i <= items.UBound(1); ++i) {
    const InventoryItem* item = items(i).get();
    if (item != nullptr && item->Name() == name) return item;
  }
  return nullptr;
}

// Items are compared by place, so the same items in another order count as different, and two
// lists without items are equal. An empty entry raises error 91, but only if no difference was
// found before it.
bool ItemsDiffer(const InventoryItemArray& a, const InventoryItemArray& b) {
  if (a.UBound(1) != b.UBound(1)) return true;
  for (int32_t i = 1; i <= a.UBound(1); ++i) {
    if (!a(i) || !b(i)) platform::Raise(kObjectNotSet, "");
    if (a(i)->Name() != b(i)->Name()) return true;
    if (MLibDataClass::NumbersDiffer(a(i)->Value(), b(i)->Value(), 3)) return true;
  }
  return false;
}

void ValidateItems(const InventoryItemArray& items, const char* kind, std::string& status) {
  for (int32_t i = 1; i <= items.UBound(1); ++i) {
    if (!items(i)) platform::Raise(kObjectNotSet, "");
    const std::string index = std::to_string(i);
    if (items(i)->Name().empty())
      status += std::string("* ") + kind + " Inventory item name (index " + index + ") must not be blank" + kCrLf;
    // Written as a negated comparison so that a value that is not a number is reported along with
    // 0 and negative ones. An item with a blank name and a bad value adds two lines.
    if (!(items(i)->Value() > 0))
      status += std::string("* ") + kind + " Inventory item value (index " + index + ") must be greater than 0" + kCrLf;
  }
}

}  // namespace

const FieldList<SuspInventory::Data>& SuspInventory::Fields() {
  using F = FieldList<Data>;
  static const F fields{
      // Custom: each inventory is a count and then one numbered field per item.
      F::Custom(
          "SPRING INVENTORY COUNT",
          [](const Data& d, bku::CFileStream& fs) {
            // The count key and item prefix here must be the same as those given to ReadItems
            // below, or a saved list could not be read back.
            WriteItems(fs, d.springs, "SPRING INVENTORY COUNT", "SPRING INVENTORY ITEM ");
          },
          [](Data& d, const ReadContext& c) { d.springs = ReadItems(c, "SPRING INVENTORY COUNT", "SPRING INVENTORY ITEM "); },
          [](const Data& a, const Data& b) { return ItemsDiffer(a.springs, b.springs); }),
      F::Custom(
          "ARB INVENTORY COUNT",
          [](const Data& d, bku::CFileStream& fs) {
            WriteItems(fs, d.arbs, "ARB INVENTORY COUNT", "ARB INVENTORY ITEM ");
          },
          [](Data& d, const ReadContext& c) { d.arbs = ReadItems(c, "ARB INVENTORY COUNT", "ARB INVENTORY ITEM "); },
          [](const Data& a, const Data& b) { return ItemsDiffer(a.arbs, b.arbs); }),
  };
  return fields;
}

// The version belongs to the data that was loaded, so it is dropped with them; otherwise the
// version 1.0 notice in Validate would outlive a reset.
void SuspInventory::ResetData() {
  Component<SuspInventory>::ResetData();
  loadedVersion_.clear();
  versionFromFile_ = false;
}

std::unique_ptr<DataComponent> SuspInventory::NewObject() const {
  // The objects this inventory is compared with (its snapshot, its copies) carry its loaded version.
  auto fresh = std::make_unique<SuspInventory>();
  // DataDiffers treats unequal versions as a difference, so without this line an inventory loaded
  // from a file would differ from a new object holding the same items.
  fresh->loadedVersion_ = loadedVersion_;
  return fresh;
}

// Each step has its own try block, so a failure in one does not stop those after it, and the
// caller gets an object even when the state could not be taken over. The version is assigned
// directly, after SetState, and the dirty flag comes last so that the source's flag is the one
// left standing.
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

void SuspInventory::TakeData(DataComponent&& other) {
  auto& o = static_cast<SuspInventory&>(other);
  // The version is taken over only when `other` read it from a file; data from elsewhere leaves
  // this object's version alone. It is done before the base call, which is given `other` as an
  // object it may move from.
  if (o.versionFromFile_) loadedVersion_ = std::move(o.loadedVersion_);
  Component<SuspInventory>::TakeData(std::move(other));
}

// After a save the data count as current, which ends the version 1.0 notice in Validate.
void SuspInventory::Written() { loadedVersion_ = std::string(kFileVersion); }

void SuspInventory::VisitFields(FieldVisitor& visitor) {
  visitedKeys_.Clear();
  const auto visit = [&](InventoryItemArray& items, const char* itemKey, int32_t unitsClass) {
    for (int32_t i = 1; i <= items.UBound(1); ++i) {
      // An empty entry is skipped here, whereas writing, comparing and validating raise error 91
      // for it.
      if (!items(i)) continue;
      InventoryItem& item = *items(i);
      // The visitor works on local copies, and whatever it leaves in them is stored in the item
      // afterwards. Name and value share one key text and differ in field kind.
      std::string name = item.Name();
      double value = item.Value();
      visitor.Text(visitedKeys_.Item(ItemKey(itemKey, i), FieldKind::Text, 3), name);
      visitor.Number(visitedKeys_.Item(ItemKey(itemKey, i), FieldKind::Number, 3, unitsClass), value);
      item.SetName(std::move(name));
      item.SetValue(value);
    }
  };
  // The two lists differ in units class: springs carry a linear rate, bars a torsional one.
  visit(data_.springs, "SPRING INVENTORY ITEM ", eUCSpringRate);
  visit(data_.arbs, "ARB INVENTORY ITEM ", eUCTorsionalSpringRate);
}

void SuspInventory::SetSpringInventoryItems(const InventoryItemArray& items) {
  // Only the number of dimensions is checked at this point; blank names, values and empty entries
  // come to light in ValidateItems.
  if (items.Rank() != 1) platform::RaiseSubscriptOutOfRange();
  data_.springs = items;
}

void SuspInventory::SetARBInventoryItems(const InventoryItemArray& items) {
  if (items.Rank() != 1) platform::RaiseSubscriptOutOfRange();
  data_.arbs = items;
}

const InventoryItem* SuspInventory::FindSpringItem(const std::string& name) const noexcept {
  return FindItem(data_.springs, name);
}

const InventoryItem* SuspInventory::FindARBItem(const std::string& name) const noexcept {
  return FindItem(data_.arbs, name);
}

void SuspInventory::ReadFields(const ReadContext& context) {
  // This must be a named local: it has to live through the base call, during which ReadItems runs
  // for both lists and picks up the one index. As an unnamed temporary it would be gone before the
  // first list was read.
  const susp_fields::SharedIndex index(context.stream);  // the springs' and the bars' lists
  Component<SuspInventory>::ReadFields(context);
  // The version is recorded after the fields were read without error, so a failed read leaves the
  // previous one. A read that is not from a file does not touch it.
  if (context.fromFile) {
    loadedVersion_ = context.version;
    versionFromFile_ = true;
  }
}

bool SuspInventory::DataDiffers(const DataComponent& other) const {
  const auto& o = static_cast<const SuspInventory&>(other);
  // Equal items loaded from different file versions still count as different. This test and the
  // counts come first because they are cheap and need no item to be opened.
  if (loadedVersion_ != o.loadedVersion_) return true;
  if (SpringItemCount() != o.SpringItemCount() || ARBItemCount() != o.ARBItemCount()) return true;
  return Component<SuspInventory>::DataDiffers(other);
}

void SuspInventory::Validate(std::string& status) const {
  // The notice depends on the version last recorded, not on the rates themselves, so correcting
  // the values does not remove it; saving does, through Written.
  if (loadedVersion_ == kVersion10) {
    status += std::string("* Suspension Inventory component is version 1.0: ARB rates may have been written as linear "
                          "not torsional rate values. Check ARB rates are torsional, correct if necessary and re-save "
                          "component.") +
              kCrLf;
  }
  // Each list needs at least one item, so an inventory with springs but no bars is reported.
  MLibDataClass::CheckInBounds(Variant(SpringItemCount()), "Spring item count", status, bku::evcGreaterThan, Variant(0));
  MLibDataClass::CheckInBounds(Variant(ARBItemCount()), "ARB item count", status, bku::evcGreaterThan, Variant(0));
  ValidateItems(data_.springs, "Spring", status);
  ValidateItems(data_.arbs, "ARB", status);
}

}  // namespace velmora
