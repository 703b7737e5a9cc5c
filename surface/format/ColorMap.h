// ColorMap: an ordered list of colour levels (a normalised position and a colour), the user's own
// map and the working map into which Contouring builds its built-in maps.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "format/Contour.h"
#include "format/FormatObject.h"

namespace bksurface {

class PropertyBag;

class ColorMap : public FormatObject {
public:
  /// Two levels: 0 silver, 1 whitesmoke; not striped, stripe colour black.
  ColorMap();

  /// Inserts a level before the first one whose value is greater, or replaces (by a new object)
  /// the first one whose value is equal; raises "Count" in both cases and returns the new level.
  std::shared_ptr<ColorLevel> Add(double value, OleColor color);
  int32_t Count() const noexcept { return static_cast<int32_t>(levels_.size()); }
  /// The level at 0 to Count - 1; error 9 otherwise.
  const std::shared_ptr<ColorLevel>& Item(int32_t index) const;
  /// Removes the level at 0 to Count - 1 (the later ones move down, the same objects) and raises
  /// "Count"; error 9 for any other index, the list unchanged.
  void Remove(int32_t index);
  /// Empties the list; raises "Count".
  void RemoveAll();

  // Internal operations of Contouring.
  /// Empties the list; no event.
  void Clear() noexcept { levels_.clear(); }
  /// When set, Contouring gives every contour's ColorBelow the stripe colour.
  bool IsStriped() const noexcept { return isStriped_; }
  /// Raises "IsStriped".
  void SetIsStriped(bool striped);
  OleColor StripeColor() const noexcept { return stripeColor_; }
  /// Raises "StripeColor".
  void SetStripeColor(OleColor color);
  /// prefix + "Count" (default 0), then level i under prefix + "Color" + i (IsStriped and the stripe
  /// colour are not written).
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// Reads entry `countOccurrence` of prefix + "Count" (default 0) and replaces the list by that
  /// many new levels, each read under its prefix; no event, stripe settings kept. A negative count,
  /// or one beyond the number of entries the bag holds, is error 9 and leaves the list as it was.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag, int32_t countOccurrence = 0);
  /// Takes over the levels of another map (which gets this one's), keeping its own stripe settings.
  void TakeLevelsOf(ColorMap& other) noexcept { levels_.swap(other.levels_); }

private:
  std::vector<std::shared_ptr<ColorLevel>> levels_;
  bool isStriped_ = false;
  OleColor stripeColor_ = 0;
};

/// The item count stored under a key, checked for a list read from a bag: error 9 (source the
/// list's class) for a negative count or one beyond the number of entries the bag holds.
int32_t ReadItemCount(const PropertyBag& bag, std::string_view key, int32_t occurrence, std::string_view className);

}  // namespace bksurface
