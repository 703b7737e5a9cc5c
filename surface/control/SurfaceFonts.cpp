// The control's font maps.
#include "control/SurfaceFonts.h"

#include "control/axes/Axes.h"
#include "control/render/DeviceContext.h"
#include "control/render/MSurface.h"
#include "format/Caption.h"

namespace bksurface {

void SurfaceFonts::Reset() {
  // The maps go with the cache: the pointers to them must not outlive it.
  manager_.Reset();
  labels_ = titles_ = header_ = nullptr;
  context_ = nullptr;
  dirty_ = true;
}

// Starts from Reset and stops at the first map that cannot be made. Since dirty_ and context_ are
// set only at the end, a partial build stays dirty and BuiltFor answers false for it.
void SurfaceFonts::Rebuild(const DeviceContext& device, const Axes& axes, const Caption& header) {
  Reset();
  manager_.Initialize(device);
  labels_ = manager_.CreateFontMap(axes.LabelsFontMaster());
  if (!labels_) return;
  titles_ = manager_.CreateFontMap(axes.TitleFontMaster());
  if (!titles_) return;
  header_ = manager_.CreateFontMap(header.Font());
  if (!header_) return;
  dirty_ = false;
  context_ = MSurface::CurrentRenderContext();
  pixelsY_ = device.LogPixelsY;
}

// The null test matters when no context is current: without it, a build made with none would match
// a later moment with none.
bool SurfaceFonts::BuiltFor(const DeviceContext& device) const noexcept {
  return labels_ && titles_ && header_ && context_ != nullptr && context_ == MSurface::CurrentRenderContext() &&
         pixelsY_ == device.LogPixelsY;
}

CFontMap* SurfaceFonts::MapOr(const Font& font, CFontMap* fallback) {
  CFontMap* map = manager_.CreateFontMap(font);
  return map ? map : fallback;
}

}  // namespace bksurface
