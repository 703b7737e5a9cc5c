// One group of the inventory editor.
#include "editors/vehicle/InventoryGroup.h"

#include <algorithm>
#include <memory>

#include "editors/framework/FieldText.h"

namespace velmoraui::editors {

// Holds one group's inventory entries as editable text between Load, which fills them from an item
// array, and Store, which builds a new array from them. An entry loaded from an item also keeps
// its exact number, which Store prefers to the text. Insert does not check names, so loaded
// duplicates stay until removed, and RepeatedNames finds them.
void InventoryGroup::Insert(InventoryEntry entry) { entries_.push_back(std::move(entry)); }

// Replaces all entries. Slot 0 and empty slots are skipped, and an array that is not
// one-dimensional leaves the group empty.
void InventoryGroup::Load(const velmora::InventoryItemArray& items, const std::function<std::string(double)>& show) {
  entries_.clear();
  if (items.Rank() != 1) return;
  for (int32_t i = std::max(1, items.LBound(1)); i <= items.UBound(1); ++i) {
    const std::shared_ptr<velmora::InventoryItem>& item = items(i);
    if (!item) continue;
    Insert(InventoryEntry{item->Name(), show(item->Value()), item->Value()});
  }
}

// An existing entry of that name is removed first, so the new one goes to the end. A value that is
// no strict number becomes "0".
InventoryGroup::AddResult InventoryGroup::Add(const std::string& name, const std::string& valueText) {
  if (name.empty()) return AddResult::EmptyName;
  if (fieldtext::StrictNumber(name)) return AddResult::NumericName;
  if (const std::optional<std::size_t> old = Find(name)) RemoveAt(*old);
  Insert(InventoryEntry{name, fieldtext::StrictNumber(valueText) ? valueText : std::string("0"), std::nullopt});
  return AddResult::Added;
}

void InventoryGroup::RemoveAt(std::size_t index) {
  if (index < entries_.size()) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::optional<std::size_t> InventoryGroup::Find(const std::string& name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return i;
  return std::nullopt;
}

// Each repeated name is listed once: a, b, a, a gives just a.
std::vector<std::string> InventoryGroup::RepeatedNames() const {
  std::vector<std::string> repeated;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    for (std::size_t j = i + 1; j < entries_.size(); ++j)
      if (entries_[i].name == entries_[j].name &&
          std::find(repeated.begin(), repeated.end(), entries_[i].name) == repeated.end())
        repeated.push_back(entries_[i].name);
  return repeated;
}

// Items start at slot 1, as Load expects: two entries give bounds 0 to 2, with slot 0 unfilled.
velmora::InventoryItemArray InventoryGroup::Store(const std::function<double(const std::string&)>& read) const {
  velmora::InventoryItemArray items(platform::Bounds{0, static_cast<int32_t>(entries_.size())});
  int32_t k = 0;
  for (const InventoryEntry& e : entries_) {
    auto item = std::make_shared<velmora::InventoryItem>();
    item->SetName(e.name);
    item->SetValue(e.exact ? *e.exact : read(e.text));
    items(++k) = std::move(item);
  }
  return items;
}

}  // namespace velmoraui::editors
