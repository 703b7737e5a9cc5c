// SurfaceFonts: the control's font maps, an internal part of Surface. It keeps the cache of one map
// per look of a font and the three default maps built from the masters (tick labels, titles,
// header) on the device of a paint; the maps belong to the context current when they were built.
#pragma once

#include <cstdint>

#include "control/render/FontMapManager.h"

namespace bksurface {

class Axes;
class Caption;
class CFontMap;
struct DeviceContext;
class Font;

class SurfaceFonts {
public:
  /// Drops every map (the pointers to the default maps go with the cache) and marks them out of date.
  void Reset();
  /// Builds the default maps of the axes' label and title masters and of the header's font on the
  /// device (a context must be current); they stay out of date until all three exist.
  void Rebuild(const DeviceContext& device, const Axes& axes, const Caption& header);
  /// The map of a font from the cache, or the fallback when none can be made.
  CFontMap* MapOr(const Font& font, CFontMap* fallback);
  CFontMap* Labels() const noexcept { return labels_; }
  CFontMap* Titles() const noexcept { return titles_; }
  CFontMap* Header() const noexcept { return header_; }
  /// Whether the maps must be built (again) before they are next drawn with.
  bool Dirty() const noexcept { return dirty_; }
  void MarkDirty() noexcept { dirty_ = true; }
  /// Whether all three default maps were built, and not reset since, in the context now current for
  /// a device of the same resolution: building them again for it would give the same maps.
  bool BuiltFor(const DeviceContext& device) const noexcept;
  /// Marks maps that are BuiltFor the pass's device as up to date.
  void MarkBuilt() noexcept { dirty_ = false; }
  CFontMapManager& Manager() noexcept { return manager_; }

private:
  CFontMapManager manager_;
  CFontMap* labels_ = nullptr;
  CFontMap* titles_ = nullptr;
  CFontMap* header_ = nullptr;
  bool dirty_ = false;
  const void* context_ = nullptr;  // the context of the last complete build, none after a reset
  int32_t pixelsY_ = 0;            // the resolution of that build's device
};

}  // namespace bksurface
