// Contour level list.
#include "format/Contours.h"

#include <algorithm>
#include <string>

#include "format/ColorMap.h"
#include "format/PropertyBag.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

// Keeps contour levels as shared objects next to a plain array of their values, so that the search
// reads only numbers. Each change to the list updates both vectors at the same indices, and
// inOrder_ records whether the values ascend without a NaN. StopIndex uses that flag to choose
// between halving and a plain walk, and StopsAt is the stop test both share.
bool StopsAt(double z, double value) noexcept { return std::fabs(z - value) < Contours::kOnLevelTolerance || z < value; }

}  // namespace

int32_t Contours::Add(double value, OleColor color, OleColor colorBelow) {
  auto level = std::make_shared<Contour>();
  level->SetLevel(value, color, colorBelow);
  std::size_t at = 0;
  // Equal values keep their order of insertion: adding 2 to levels 1, 2, 3 gives index 2, after
  // the existing 2.
  if (inOrder_) {
    at = static_cast<std::size_t>(
        std::upper_bound(levels_.begin(), levels_.end(), value, [](double v, const std::shared_ptr<Contour>& c) { return v < c->Value(); }) -
        levels_.begin());
  } else {
    while (at < levels_.size() && !(levels_[at]->Value() > value)) ++at;
  }
  levels_.insert(levels_.begin() + static_cast<std::ptrdiff_t>(at), std::move(level));
  values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(at), value);
  // A NaN compares false with everything and so lands at the end; from then on halving could miss
  // a stop, so searches must walk.
  if (std::isnan(value)) inOrder_ = false;
  return static_cast<int32_t>(at);
}

const std::shared_ptr<Contour>& Contours::Item(int32_t index) const {
  if (index < 0 || index >= Count())
    platform::Raise(platform::err::kSubscriptOutOfRange, "bkSurface.Contours",
                    "Subscript out of range: contour " + std::to_string(index) + " of " + std::to_string(Count()));
  return levels_[static_cast<std::size_t>(index)];
}

void Contours::Remove(int32_t index) {
  // Called only for its range check, which raises before either vector is touched.
  Item(index);
  levels_.erase(levels_.begin() + index);
  values_.erase(values_.begin() + index);
  // Removing from an ascending list keeps it ascending, but removing the offending level from an
  // unordered one may restore the order.
  if (!inOrder_) Reindex();
}

void Contours::Clear() noexcept {
  levels_.clear();
  values_.clear();
  inOrder_ = true;
}

void Contours::Replace(std::vector<std::shared_ptr<Contour>> levels) {
  levels_ = std::move(levels);
  Reindex();
}

void Contours::Reindex() noexcept {
  values_.resize(levels_.size());
  inOrder_ = true;
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    values_[i] = levels_[i]->Value();
    inOrder_ = inOrder_ && !std::isnan(values_[i]) && (i == 0 || values_[i - 1] <= values_[i]);
  }
}

void Contours::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteLong(Key(prefix, "Count"), Count());
  for (std::size_t i = 0; i < levels_.size(); ++i) levels_[i]->WriteProperties(Key(prefix, "Contour" + std::to_string(i)), bag);
}

void Contours::ReadProperties(std::string_view prefix, const PropertyBag& bag) {
  const int32_t count = ReadItemCount(bag, Key(prefix, "Count"), 0, "Contours");
  std::vector<std::shared_ptr<Contour>> levels;
  levels.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    levels.push_back(std::make_shared<Contour>());
    levels.back()->ReadProperties(Key(prefix, "Contour" + std::to_string(i)), bag);
  }
  // Reached only once every level has been read, so a failed read leaves the current list in
  // place.
  Replace(std::move(levels));
}

int32_t Contours::StopIndex(double z) const noexcept {
  const std::size_t n = values_.size();
  if (n == 0) return 0;
  const double* const first = values_.data();
  if (inOrder_) {
    // The walk's stop test holds from some index on in an ascending list: halve the range without
    // branching until one level is left, then see whether the walk stops there or after it.
    const double* base = first;
    std::size_t length = n;
    while (length > 1) {
      const std::size_t half = length / 2;
      // Invariant: the answer lies within the remaining range or just after it. For z = 2.5 in 1,
      // 2, 3 the base moves to 2, then to 3, where the test holds: index 2.
      base = StopsAt(z, base[half - 1]) ? base : base + half;
      length -= half;
    }
    return static_cast<int32_t>(base - first) + (StopsAt(z, *base) ? 0 : 1);
  }
  // A NaN level never stops the walk, and a NaN z passes every level and gives the count.
  for (std::size_t i = 0; i < n; ++i)
    if (StopsAt(z, first[i])) return static_cast<int32_t>(i);
  return static_cast<int32_t>(n);
}

}  // namespace bksurface
