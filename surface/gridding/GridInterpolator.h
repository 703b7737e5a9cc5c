// What the three resamplers' interpolators share: the input holder made on first use, the
// resampling settings, the out-of-date flag and the grid that GetOutputData hands out.
#pragma once

#include <cstdint>
#include <memory>

#include "gridding/IInterpolator.h"
#include "platform/SafeArray.h"

namespace bksurface {

class GridInterpolator : public IInterpolator {
public:
  /// Keeps the settings (the subclass takes its own child of them) and marks the grid out of date.
  void Init(Resampling& settings) override {
    settings_ = &settings;
    outOfDate_ = true;
  }
  /// Stored in the input holder; marks the grid out of date.
  void SetInputData(int32_t count, const platform::DoubleArray& x, const platform::DoubleArray& y,
                    const platform::DoubleArray& z) override;
  void GetInputData(int32_t& count, platform::DoubleArray& x, platform::DoubleArray& y,
                    platform::DoubleArray& z) const override;
  /// Copies of the grid, computed first when out of date (an error then leaves it out of date).
  void GetOutputData(platform::DoubleArray& x, platform::DoubleArray& y, platform::DoubleArray& z) override;
  /// Whether the grid must be computed again.
  bool OutOfDate() const noexcept { return outOfDate_; }

protected:
  Resampling& Settings() const;
  /// The holder, made on first use.
  IInterpolator& Holder() const;

  bool outOfDate_ = true;
  platform::DoubleArray gridX_, gridY_, gridZ_;

private:
  Resampling* settings_ = nullptr;
  mutable std::unique_ptr<IInterpolator> holder_;
};

}  // namespace bksurface
