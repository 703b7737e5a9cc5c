// One group of a suspension inventory (its springs or its anti-roll bars) as the inventory editor
// holds it, plain code without Qt: the items in the order of the inventory (an added one last; the
// list shows them sorted by name), each with the text shown for its value and,
// while that text is unchanged, the exact value it came with; adding, replacing and deleting items; the
// names held more than once; and the item list to store.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "suspension/SuspInventory.h"

namespace velmoraui::editors {

struct InventoryEntry {
  std::string name;
  std::string text;              ///< the value as shown, in the user's units and display format
  std::optional<double> exact;   ///< the value it came with [internal units]; none for an added item
};

class InventoryGroup {
public:
  /// Why an item was not added.
  enum class AddResult { Added, EmptyName, NumericName };

  /// Shows the items (1 to the upper bound); `show` gives the text of a value in internal units. Every
  /// item is kept, also a second one of a name.
  void Load(const velmora::InventoryItemArray& items, const std::function<std::string(double)>& show);
  /// Adds an item, replacing the first one of exactly that name; a value text that is no number enters
  /// as "0". An empty name or one that is a number is refused.
  AddResult Add(const std::string& name, const std::string& valueText);
  /// Removes the entry at an index.
  void RemoveAt(std::size_t index);
  /// The index of the first entry of exactly that name; none when there is none.
  std::optional<std::size_t> Find(const std::string& name) const;
  /// The names held by more than one entry, each once.
  std::vector<std::string> RepeatedNames() const;
  /// The items to store, in the entries' order at 1 to n: an entry whose text is the one it came with keeps its
  /// exact value, any other is read from its text by `read` (user's units to internal ones).
  velmora::InventoryItemArray Store(const std::function<double(const std::string&)>& read) const;
  const std::vector<InventoryEntry>& Entries() const noexcept { return entries_; }

private:
  void Insert(InventoryEntry entry);
  std::vector<InventoryEntry> entries_;
};

}  // namespace velmoraui::editors
