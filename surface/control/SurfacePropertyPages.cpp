// The property sheet belongs to the host (the Qt pages library installs it); the control only
// opens it.
#include <utility>

#include "control/Surface.h"

namespace bksurface {

namespace {
PropertyPagesHook& Hook() {
  static PropertyPagesHook hook;
  return hook;
}
}  // namespace

PropertyPagesHook SetPropertyPagesHook(PropertyPagesHook hook) { return std::exchange(Hook(), std::move(hook)); }

void Surface::ShowPropertyPages() {
  if (const PropertyPagesHook hook = Hook()) hook(*this);
}

}  // namespace bksurface
