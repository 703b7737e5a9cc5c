// Node counts of resampled grids.
#include "gridding/ResampledGridAxes.h"

#include <cmath>
#include <cstdio>

#include "gridding/Resampling.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

// Divides each axis range by its interval and turns the quotient into a node count or last index
// for the resampled grid. Both entry points go through IntervalsOf, which rejects unusable
// intervals and sizes before the quotient is cast to int32_t; they differ only in how they round.
std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// (Max - Min) / Interval of one axis, checked.
double IntervalsOf(const Resampling& s, int axis, const std::string& source) {
  const double min = axis == 0 ? s.XMin() : s.YMin(), max = axis == 0 ? s.XMax() : s.YMax();
  const double interval = axis == 0 ? s.XInterval() : s.YInterval();
  const char* name = axis == 0 ? "X" : "Y";
  const std::string range = std::string("The resampling range in ") + name + " from " + Number(min) + " to " +
                            Number(max);
  // NaN passes the first test, since NaN != 0.0 is true, and is caught by isfinite.
  if (!(interval != 0.0) || !std::isfinite(interval))
    platform::Raise(platform::err::kInvalidProcedureCall, source,
                    range + " has an interval of " + Number(interval) + ": no grid can be formed");
  const double intervals = (max - min) / interval;
  // The bound admits 32767 intervals, which is 32768 nodes. Empty data extents overflow to an
  // infinite difference and are refused too.
  if (!std::isfinite(intervals) || intervals < -0.5 || intervals + 1.0 > kMaxResampledNodes)
    platform::Raise(platform::err::kInvalidProcedureCall, source,
                    range + " by " + Number(interval) + " needs more than " + std::to_string(kMaxResampledNodes) +
                        " nodes");
  return intervals;
}

}  // namespace

int32_t ResampledLastIndex(const Resampling& settings, int axis, const std::string& source) {
  // Halves go to the even neighbour: 2.5 intervals give last index 2.
  return static_cast<int32_t>(platform::RoundHalfEven(IntervalsOf(settings, axis, source)));
}

int32_t ResampledNodeCount(const Resampling& settings, int axis, const std::string& source) {
  const auto nodes = static_cast<int32_t>(std::trunc(IntervalsOf(settings, axis, source) + 0.5));
  // Quotients from -0.5 up to just below 0.5 pass IntervalsOf but truncate to 0 nodes.
  if (nodes < 1)
    platform::Raise(platform::err::kInvalidProcedureCall, source,
                    std::string("The resampling range in ") + (axis == 0 ? "X" : "Y") + " gives no node");
  return nodes;
}

}  // namespace bksurface
