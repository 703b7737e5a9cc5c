// The busy-pointer guard and the host's pointer hook.
#include "shell/MousePointer.h"

#include <utility>

namespace velmoraui {

namespace {

MousePointerHook& Hook() {
  static MousePointerHook hook;
  return hook;
}

}  // namespace

MousePointerHook SetMousePointerHook(MousePointerHook hook) { return std::exchange(Hook(), std::move(hook)); }

CMousePointer::~CMousePointer() {
  if (saved_ && Hook().show) Hook().show(*saved_);
}

void CMousePointer::SetPointer(int32_t pointer) {
  if (!saved_) saved_ = Hook().current ? Hook().current() : kPointerDefault;
  if (Hook().show) Hook().show(pointer);
}

}  // namespace velmoraui
