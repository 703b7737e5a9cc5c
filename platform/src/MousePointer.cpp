// Pointer guard and the host's pointer hook.
#include "platform/MousePointer.h"

#include <utility>

namespace platform {

namespace {

// The hook lives for the process, like the platform's message sink; the guards run on the host's
// user-interface thread only.
MousePointerHook& Hook() {
  static MousePointerHook hook;
  return hook;
}

int32_t CurrentPointer() { return Hook().current ? Hook().current() : pointer::kDefault; }

void ShowPointer(int32_t p) {
  if (Hook().show) Hook().show(p);
}

}  // namespace

MousePointerHook SetMousePointerHook(MousePointerHook hook) { return std::exchange(Hook(), std::move(hook)); }

void CMousePointer::SetPointer(int32_t p) {
  if (!saved_) saved_ = CurrentPointer();
  ShowPointer(p);
}

CMousePointer::~CMousePointer() {
  if (!saved_) return;
  // A destructor may run while an error unwinds the stack; a hook that broke its promise not to
  // raise must not end the program over a pointer shape.
  try {
    ShowPointer(*saved_);
  } catch (...) {
  }
}

}  // namespace platform
