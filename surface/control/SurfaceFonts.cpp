// The control's font maps.
#include "control/SurfaceFonts.h"

#include "control/axes/Axes.h"
#include "format/Caption.h"

namespace bksurface {

void SurfaceFonts::Reset() {
  // The maps go with the cache: the pointers to them must not outlive it.
  manager_.Reset();
  labels_ = titles_ = header_ = nullptr;
  dirty_ = true;
}

void SurfaceFonts::Rebuild(const DeviceContext& device, const Axes& axes, const Caption& header) {
  Reset();
  manager_.Initialize(device);
  labels_ = manager_.CreateFontMap(axes.LabelsFontMaster());
  if (!labels_) return;
  titles_ = manager_.CreateFontMap(axes.TitleFontMaster());
  if (!titles_) return;
  header_ = manager_.CreateFontMap(header.Font());
  if (header_) dirty_ = false;
}

CFontMap* SurfaceFonts::MapOr(const Font& font, CFontMap* fallback) {
  CFontMap* map = manager_.CreateFontMap(font);
  return map ? map : fallback;
}

}  // namespace bksurface
