// Contours: the contour levels shared by every data set, in ascending order of value (several
// levels may share a value). The gridding side reads Count and each Item's Value; Contouring colours
// the levels and looks up the colour of a Z value.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "format/Contour.h"

namespace bksurface {

class PropertyBag;

class Contours {
public:
  /// Absolute tolerance within which a Z value lies on a level.
  static constexpr double kOnLevelTolerance = 2.22044604925031E-14;

  Contours() = default;
  Contours(const Contours&) = delete;
  Contours& operator=(const Contours&) = delete;

  /// Inserts a new level after every level whose value is not greater (the levels after it move up,
  /// the same objects with their line formats); the new level takes the value and the colours that
  /// are not negative (the others stay 0). Returns the new level's index.
  int32_t Add(double value, OleColor color, OleColor colorBelow);
  int32_t Count() const noexcept { return static_cast<int32_t>(levels_.size()); }
  /// The level at 0 to Count - 1; error 9 otherwise.
  const std::shared_ptr<Contour>& Item(int32_t index) const;
  /// Removes the level at 0 to Count - 1 (the later ones move down, the same objects); error 9 for
  /// any other index, the list unchanged.
  void Remove(int32_t index);
  /// Empties the list.
  void RemoveAll() noexcept { Clear(); }

  // Internal operations of Contouring and the control.
  /// Empties the list.
  void Clear() noexcept;
  /// Replaces every level by the given ones (in ascending order of value).
  void Replace(std::vector<std::shared_ptr<Contour>> levels);
  /// Hands out every level, leaving the list empty.
  std::vector<std::shared_ptr<Contour>> TakeLevels() noexcept {
    inOrder_ = true;
    values_.clear();
    return std::exchange(levels_, {});
  }
  /// The level at an index known to lie in 0 to Count - 1.
  const Contour& At(int32_t index) const noexcept { return *levels_[static_cast<std::size_t>(index)]; }
  /// prefix + "Count" (default 0), then level i under prefix + "Contour" + i.
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// The first entry of prefix + "Count" (default 0), and that many new levels, each read under its
  /// prefix. A negative count, or one beyond the number of entries the bag holds, is error 9 and
  /// leaves the list as it was. The values are taken as stored, in the stored order.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag);

  /// The index at which a walk up the list stops for a Z value: the first level that the value lies
  /// on (within kOnLevelTolerance) or below; Count when it lies above every level. A binary search
  /// while the list is in ascending order (always, unless a bag held levels out of order or not a
  /// number), else the walk itself: both give the same index. Allocates nothing.
  int32_t StopIndex(double z) const noexcept;
  /// Whether the values ascend (none is NaN).
  bool InOrder() const noexcept { return inOrder_; }

private:
  void Reindex() noexcept;

  std::vector<std::shared_ptr<Contour>> levels_;
  // The levels' values side by side for the search; a level's value changes only through the list.
  std::vector<double> values_;
  bool inOrder_ = true;
};

}  // namespace bksurface
