// The pointer guard and the host's pointer hook.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/MousePointer.h"

using platform::CMousePointer;
using platform::MousePointerHook;
namespace pointer = platform::pointer;

namespace {

// A screen whose pointer the hook reads and sets, installed for one test.
class FakeScreen {
public:
  // Swaps in a hook that works on this object and keeps the previous one for the destructor. The
  // lambdas hold this, so the hook must not outlive the screen.
  explicit FakeScreen(int32_t shown) : shown_(shown) {
    old_ = platform::SetMousePointerHook(MousePointerHook{[this] { return shown_; },
                                                           [this](int32_t p) {
                                                             shown_ = p;
                                                             history.push_back(p);
                                                           }});
  }
  ~FakeScreen() { platform::SetMousePointerHook(old_); }
  int32_t Shown() const { return shown_; }
  // Holds only pointers set through the hook, not the starting one, so an empty history means no
  // guard touched the pointer.
  std::vector<int32_t> history;

private:
  int32_t shown_;
  MousePointerHook old_;
};

TEST(MousePointer, NestedGuardsPutBackEachPreviousPointer) {
  // Declared before the guards, so it is destroyed after them and their restores still reach it.
  FakeScreen screen(pointer::kDefault);
  {
    CMousePointer outer;
    outer.SetPointer(3);
    {
      CMousePointer inner;
      inner.SetPointer(pointer::kHourglass);
      EXPECT_EQ(screen.Shown(), pointer::kHourglass);
    }
    EXPECT_EQ(screen.Shown(), 3);
  }
  EXPECT_EQ(screen.Shown(), pointer::kDefault);
  // The outer guard sets 3 and the inner 11; then the inner puts back 3 and the outer 0.
  EXPECT_EQ(screen.history, (std::vector<int32_t>{3, 11, 3, 0}));
}

TEST(MousePointer, OnlyTheFirstSetPointerRemembersAndAnErrorStillRestores) {
  FakeScreen screen(5);
  try {
    CMousePointer guard;
    guard.SetPointer(pointer::kHourglass);
    guard.SetPointer(2);  // the hourglass is not what comes back
    // Unwinding destroys the guard before the handler is entered, so 5 is back by the check below.
    throw std::runtime_error("the operation failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(screen.Shown(), 5);
}

TEST(MousePointer, AGuardNeverSetRestoresNothing) {
  FakeScreen screen(7);
  { CMousePointer guard; }
  EXPECT_TRUE(screen.history.empty());
}

TEST(MousePointer, WithoutAHookNothingIsShownAndNothingFails) {
  const MousePointerHook old = platform::SetMousePointerHook({});
  {
    CMousePointer guard;
    EXPECT_NO_THROW(guard.SetPointer(pointer::kHourglass));
  }
  // A hook that breaks its promise and raises does not end the program when the guard restores.
  platform::SetMousePointerHook(MousePointerHook{[] { return 0; }, [](int32_t p) {
                                                    // Only 0, the pointer the getter reports, raises:
                                                    // setting the hourglass succeeds and the restore
                                                    // throws.
                                                    if (p == 0) throw std::runtime_error("no screen");
                                                  }});
  // The guard lives inside the checked block so that its destructor runs there too.
  EXPECT_NO_THROW({
    CMousePointer guard;
    guard.SetPointer(pointer::kHourglass);
  });
  platform::SetMousePointerHook(old);
}

}  // namespace
