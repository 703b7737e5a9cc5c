// What the suspension editor works out without windows: the bump rubber free heights it remembers per
// position, the gap text, and the message that lists the inventory items a suspension names but its
// inventory no longer holds.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmoraui::editors::suspension_view {

/// The free height of the bump rubber last shown at each position 1 to 7, with the name it was read for.
class BumpRubberCache {
public:
  /// Reads a rubber's free height in the user's units; none when it cannot be read.
  using Loader = std::function<std::optional<double>(const std::string& name)>;
  /// The free height of the named rubber at the position: the remembered one when the name is the one
  /// last read there, else what the loader gives (remembered when it gave one). None when it cannot be read.
  std::optional<double> FreeHeight(int position, const std::string& name, const Loader& load);
  /// Forgets every entry.
  void Clear();

private:
  struct Entry {
    bool held = false;
    std::string name;
    double freeHeight = 0;
  };
  std::array<Entry, 8> entries_{};
};

/// The text of the bump travel left before the rubber is touched, to `decimals` places as a travel is
/// shown (velmora::ShownNumberText; kSignificantDecimals: six significant digits).
std::string BumpGapText(double bumpTravel, double freeHeight, int32_t decimals);

/// The information message about the inventory items that are no longer in the inventory; empty when
/// none is missing.
std::string MissingInventoryItemsMessage(const std::vector<std::string>& missing);

}  // namespace velmoraui::editors::suspension_view
