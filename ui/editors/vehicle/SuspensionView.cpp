// The suspension editor's plain parts.
#include "editors/vehicle/SuspensionView.h"

#include "foundation/ComponentFields.h"

namespace velmoraui::editors::suspension_view {

// Remembers one bump rubber height per position and builds the gap text and the missing-items
// message. The cache calls its loader only when a position holds nothing or another name. A rubber
// edited under the same name therefore keeps its old height until Clear.
std::optional<double> BumpRubberCache::FreeHeight(int position, const std::string& name, const Loader& load) {
  if (position < 1 || position >= static_cast<int>(entries_.size())) return std::nullopt;
  Entry& entry = entries_[static_cast<std::size_t>(position)];
  if (entry.held && entry.name == name) return entry.freeHeight;
  const std::optional<double> height = load(name);
  if (!height) return std::nullopt;
  // Reached only after a successful load: a failed one leaves the old entry, and the next call
  // tries again.
  entry = Entry{true, name, *height};
  return height;
}

void BumpRubberCache::Clear() { entries_.fill(Entry{}); }

// A free height above the travel gives a negative gap: 60 - 75 = -15.
std::string BumpGapText(double bumpTravel, double freeHeight, int32_t decimals) {
  return velmora::ShownNumberText(bumpTravel - freeHeight, decimals);
}

std::string MissingInventoryItemsMessage(const std::vector<std::string>& missing) {
  if (missing.empty()) return "";
  std::string list;
  for (const std::string& name : missing) list += "\t" + name + "\r\n";
  return "The following inventory items were previously selected but could not be found in the Suspension "
         "Inventory component:\r\n" +
         list + "\r\nThey will be removed.\r\n\r\nThis can happen if you have edited the component since the "
                "selection was made or selected a different component.";
}

}  // namespace velmoraui::editors::suspension_view
