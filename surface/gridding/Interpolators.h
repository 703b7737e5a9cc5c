// How a data set gets the interpolator of its resampler type.
#pragma once

#include <functional>
#include <memory>

#include "gridding/IInterpolator.h"
#include "gridding/Resampling.h"

namespace bksurface {

/// Makes a new interpolator for a resampler type other than none; the data set then calls Init,
/// SetInputData and GetOutputData on it and releases it.
using InterpolatorFactory = std::function<std::unique_ptr<IInterpolator>(EResamplerType)>;

/// The interpolators of this library: 1 CInterpolatorInverseDistance, 2 CInterpolatorKriging,
/// 3 CInterpolatorNNGridR. Any other type raises error 5 from "bkContour.Dataset" naming it, so a
/// data set that asks for one fails its refresh with that error and keeps its resampled data out of
/// date.
std::unique_ptr<IInterpolator> CreateInterpolator(EResamplerType type);

}  // namespace bksurface
