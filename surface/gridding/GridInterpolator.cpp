// Shared part of the resamplers' interpolators.
#include "gridding/GridInterpolator.h"

#include "platform/Error.h"

namespace bksurface {

// Forwards the input points to a separate plain IInterpolator and keeps the computed grid in this
// object's own arrays. New input only sets a flag, so several changes in a row cost one
// computation, which the next GetOutputData starts through the subclass's RefreshGrid.
void GridInterpolator::SetInputData(int32_t count, const platform::DoubleArray& x, const platform::DoubleArray& y,
                                    const platform::DoubleArray& z) {
  // Goes first: an error raised for bad input skips the flag, so a current grid stays current.
  Holder().SetInputData(count, x, y, z);
  outOfDate_ = true;
}

void GridInterpolator::GetInputData(int32_t& count, platform::DoubleArray& x, platform::DoubleArray& y,
                                    platform::DoubleArray& z) const {
  Holder().GetInputData(count, x, y, z);
}

void GridInterpolator::GetOutputData(platform::DoubleArray& x, platform::DoubleArray& y, platform::DoubleArray& z) {
  // The flag is not cleared here; until a RefreshGrid override clears it, every call computes
  // again.
  if (outOfDate_) RefreshGrid();
  x = gridX_;
  y = gridY_;
  z = gridZ_;
}

Resampling& GridInterpolator::Settings() const {
  if (!settings_) platform::Raise(platform::err::kInvalidProcedureCall, "IInterpolator", "The interpolator has no settings: Init was not called");
  return *settings_;
}

IInterpolator& GridInterpolator::Holder() const {
  if (!holder_) holder_ = std::make_unique<IInterpolator>();
  return *holder_;
}

}  // namespace bksurface
