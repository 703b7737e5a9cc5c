// Font map cache.
#include "control/render/FontMapManager.h"

#include "format/Font.h"
#include "format/MLibFontUtils.h"
#include "control/render/FontMap.h"

namespace bksurface {

// Keeps one glyph atlas per distinct font look: CreateFontMap searches the entries one by one and
// builds on a miss, and a change of device empties the list, since an atlas is sized for the
// device it was built on.
CFontMapManager::CFontMapManager() = default;

CFontMapManager::~CFontMapManager() { Clear(); }

void CFontMapManager::Initialize(const DeviceContext& device) {
  device_ = device;
  Clear();
}

void CFontMapManager::Reset() {
  device_ = DeviceContext{};
  Clear();
}

CFontMap* CFontMapManager::CreateFontMap(const Font& font) {
  if (CFontMap* map = FindFontMap(font)) return map;
  return NewFontMap(font);
}

CFontMap* CFontMapManager::FindFontMap(const Font& font) const {
  for (const FontMapEntry& entry : entries_)
    if (!MPropertyPageUtils::FontsDiffer(*entry.Font, font)) return entry.Map.get();
  return nullptr;
}

CFontMap* CFontMapManager::NewFontMap(const Font& font) {
  try {
    auto map = std::make_unique<CFontMap>();
    if (!map->Create(device_, font)) return nullptr;
    auto key = std::make_unique<Font>();
    MPropertyPageUtils::CopyFont(font, *key);
    // Map and copied key go in together once Create has succeeded, so a failed build leaves no
    // entry behind. The pointer returned below survives later growth of the vector, because growth
    // moves the unique_ptr and not the map it owns.
    entries_.push_back(FontMapEntry{std::move(map), std::move(key)});
    return entries_.back().Map.get();
  } catch (...) {
    return nullptr;  // out of memory: nothing cached, the caller's fallback map is used
  }
}

void CFontMapManager::Clear() noexcept {
  for (FontMapEntry& entry : entries_) entry.Map->Destroy();
  entries_.clear();
}

}  // namespace bksurface
