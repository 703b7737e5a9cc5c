// CMousePointer: a scope guard that shows a busy pointer while an operation runs and puts the
// previous pointer back when the scope ends, also when it ends by an error. One hook serves the plot
// control and the windowed program alike. The pointer itself belongs to the host, which installs the
// hook; without one nothing is shown and the guard does nothing visible.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

/// The screen's standard pointer numbers.
namespace pointer {
inline constexpr int32_t kDefault = 0;
inline constexpr int32_t kHourglass = 11;
}  // namespace pointer

/// The host's pointer: `current` answers the pointer shown now, `show` shows a pointer. Either may
/// be empty (current then answers kDefault, show does nothing). Hooks must not raise errors.
struct MousePointerHook {
  std::function<int32_t()> current;
  std::function<void(int32_t)> show;
};

/// Installs the host's hook (an empty hook restores the default: nothing shown); returns the previous one.
MousePointerHook SetMousePointerHook(MousePointerHook hook);

class CMousePointer {
public:
  CMousePointer() = default;
  /// Puts back the pointer remembered by the first SetPointer; nothing when SetPointer was never called.
  ~CMousePointer();
  CMousePointer(const CMousePointer&) = delete;
  CMousePointer& operator=(const CMousePointer&) = delete;

  /// Remembers the pointer shown now on the first call only, then shows the given pointer.
  void SetPointer(int32_t pointer);

private:
  std::optional<int32_t> saved_;
};

}  // namespace platform
