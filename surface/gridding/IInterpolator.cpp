// Interpolator contract and input holder.
#include "gridding/IInterpolator.h"

#include "platform/Error.h"

namespace bksurface {

// Checks the point arrays in full before storing any of them, so that a raised error leaves the
// earlier points and count together.
void IInterpolator::SetInputData(int32_t count, const platform::DoubleArray& x, const platform::DoubleArray& y,
                                 const platform::DoubleArray& z) {
  if (count < 1) platform::Raise(platform::err::kInvalidProcedureCall, "IInterpolator");
  // Only the two ends are tested: for a count of 5, the elements 0 and 4.
  for (const platform::DoubleArray* a : {&x, &y, &z})
    if (!a->Contains(0) || !a->Contains(count - 1)) platform::RaiseSubscriptOutOfRange();
  x_ = x;
  y_ = y;
  z_ = z;
  count_ = count;
}

void IInterpolator::GetInputData(int32_t& count, platform::DoubleArray& x, platform::DoubleArray& y,
                                 platform::DoubleArray& z) const {
  count = count_;
  x = x_;
  y = y_;
  z = z_;
}

}  // namespace bksurface
