// The node counts of a resampled grid, formed from the resampling rectangle and its intervals with
// the checks that turn an empty or oversized rectangle into a clear error.
#pragma once

#include <cstdint>
#include <string>

namespace bksurface {

class Resampling;

/// Nodes per axis a resampled grid may have.
inline constexpr int32_t kMaxResampledNodes = 32768;

/// Last node index along X (axis 0) or Y (axis 1) of the inverse-distance and kriging grids:
/// Round((Max - Min) / Interval), so that every interval count gives IntervalCount + 1 nodes from
/// the minimum to the maximum. An interval of 0, a count that is not a number or one beyond
/// kMaxResampledNodes nodes raises error 5 from `source` naming the resampling range.
int32_t ResampledLastIndex(const Resampling& settings, int axis, const std::string& source);

/// Nodes along X or Y of the natural-neighbour grid: (Max - Min) / Interval + 0.5 truncated
/// (normally IntervalCount), with the same checks.
int32_t ResampledNodeCount(const Resampling& settings, int axis, const std::string& source);

}  // namespace bksurface
