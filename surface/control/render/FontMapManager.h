// CFontMapManager: the plot control's cache of texture fonts. Building a font map rasterises and
// uploads 256 glyphs, so each is built once per font and kept until the maps become invalid:
// when the off-screen surface (and its rendering context) goes or is made again, when the picture
// is drawn for another device, when the fonts of the axes or the header change.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "control/render/DeviceContext.h"

namespace bksurface {

class CFontMap;
class Font;

class CFontMapManager {
public:
  /// An empty cache for the headless device.
  CFontMapManager();
  /// Clears the cache.
  ~CFontMapManager();
  CFontMapManager(const CFontMapManager&) = delete;
  CFontMapManager& operator=(const CFontMapManager&) = delete;

  /// Takes the device on which new maps are built, then clears the cache.
  void Initialize(const DeviceContext& device);
  /// Forgets the device, then clears the cache.
  void Reset();
  /// The cached map of a font that looks the same (equal bold, italic, name with its letter case,
  /// and size), else a newly built one, else null (nothing cached: the next request tries again).
  /// Call with the surface's rendering context current. The map stays the cache's.
  CFontMap* CreateFontMap(const Font& font);

  /// Number of cached maps.
  int32_t Count() const noexcept { return static_cast<int32_t>(entries_.size()); }
  /// The device new maps are built on; the headless device before Initialize and after Reset.
  const DeviceContext& Device() const noexcept { return device_; }

private:
  struct FontMapEntry {
    std::unique_ptr<CFontMap> Map;
    /// The looks the map was built for (bold, italic, name, size), copied when it was built.
    std::unique_ptr<bksurface::Font> Font;
  };

  CFontMap* FindFontMap(const Font& font) const;
  CFontMap* NewFontMap(const Font& font);
  void Clear() noexcept;

  DeviceContext device_;
  std::vector<FontMapEntry> entries_;
};

}  // namespace bksurface
