// Colour map list.
#include "format/ColorMap.h"

#include <string>

#include "format/NamedColors.h"
#include "format/PropertyBag.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

// Keeps a list of colour levels in ascending order of value and stores it in a property bag. Add
// finds the place for each new level, and Item and Remove check the index before touching the
// list. Reading builds a complete new list first and swaps it in at the end, with the stored count
// checked by ReadItemCount beforehand.
[[noreturn]] void RaiseBadIndex(int32_t index, int32_t count) {
  platform::Raise(platform::err::kSubscriptOutOfRange, "bkSurface.ColorMap",
                  "Subscript out of range: colour level " + std::to_string(index) + " of " + std::to_string(count));
}

}  // namespace

int32_t ReadItemCount(const PropertyBag& bag, std::string_view key, int32_t occurrence, std::string_view className) {
  const int32_t count = bag.ReadLong(key, 0, occurrence);
  // The bag's size bounds the count before a caller reserves memory or loops on it: a count of 5
  // in a bag of 3 entries is refused.
  if (count < 0 || static_cast<std::size_t>(count) > bag.Count())
    platform::Raise(platform::err::kSubscriptOutOfRange, "bkSurface." + std::string(className),
                    "Subscript out of range: \"" + std::string(key) + "\" holds the count " + std::to_string(count) +
                        ", the bag holds " + std::to_string(bag.Count()) + " entries");
  return count;
}

ColorMap::ColorMap() {
  levels_.push_back(std::make_shared<ColorLevel>());
  levels_.back()->SetLevel(bkcColorSilver, 0.0);
  levels_.push_back(std::make_shared<ColorLevel>());
  levels_.back()->SetLevel(bkcColorWhiteSmoke, 1.0);
}

std::shared_ptr<ColorLevel> ColorMap::Add(double value, OleColor color) {
  auto level = std::make_shared<ColorLevel>();
  level->SetLevel(color, value);
  // Stops at the first level equal to or above the value. With levels 0, 0.5 and 1, adding 0.5
  // replaces index 1, while adding 0.7 inserts at index 2.
  std::size_t at = 0;
  while (at < levels_.size() && !(levels_[at]->Value() == value) && !(levels_[at]->Value() > value)) ++at;
  // Replacing puts in a new object, so a holder of the old level's pointer keeps that level
  // unchanged.
  if (at < levels_.size() && levels_[at]->Value() == value)
    levels_[at] = level;
  else
    levels_.insert(levels_.begin() + static_cast<std::ptrdiff_t>(at), level);
  PropertyChanged.Raise("Count");
  return level;
}

const std::shared_ptr<ColorLevel>& ColorMap::Item(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseBadIndex(index, Count());
  return levels_[static_cast<std::size_t>(index)];
}

void ColorMap::Remove(int32_t index) {
  if (index < 0 || index >= Count()) RaiseBadIndex(index, Count());
  levels_.erase(levels_.begin() + index);
  PropertyChanged.Raise("Count");
}

void ColorMap::RemoveAll() {
  levels_.clear();
  PropertyChanged.Raise("Count");
}

void ColorMap::SetIsStriped(bool striped) {
  isStriped_ = striped;
  PropertyChanged.Raise("IsStriped");
}

void ColorMap::SetStripeColor(OleColor color) {
  stripeColor_ = color;
  PropertyChanged.Raise("StripeColor");
}

void ColorMap::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteLong(Key(prefix, "Count"), Count());
  // Numbering follows list order from 0; ReadProperties rebuilds the same keys, so the two must
  // agree.
  for (std::size_t i = 0; i < levels_.size(); ++i) levels_[i]->WriteProperties(Key(prefix, "Color" + std::to_string(i)), bag);
}

void ColorMap::ReadProperties(std::string_view prefix, const PropertyBag& bag, int32_t countOccurrence) {
  const int32_t count = ReadItemCount(bag, Key(prefix, "Count"), countOccurrence, "ColorMap");
  std::vector<std::shared_ptr<ColorLevel>> levels;
  levels.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    levels.push_back(std::make_shared<ColorLevel>());
    levels.back()->ReadProperties(Key(prefix, "Color" + std::to_string(i)), bag);
  }
  // Reached only when every level was read; the old levels leave with the local vector.
  levels_.swap(levels);
}

}  // namespace bksurface
