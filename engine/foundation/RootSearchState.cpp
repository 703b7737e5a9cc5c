// The hunting and Ridders root steppers. Arithmetic that overflows (or turns invalid) raises error 6,
// as the checked arithmetic of the rest of the engine does, instead of steering the search with inf or NaN.
#include "foundation/RootSearchState.h"

#include <cmath>
#include <limits>

#include "platform/Error.h"

namespace velmora::MMaths {

namespace {

constexpr const char* kHunting = "MMaths.RootBracketByHunting";
constexpr const char* kRidders = "MMaths.RootGuessByRidders";
/// The x Ridders hands back after a restart, before it has a point to ask for.
constexpr double kRiddersMarker = -123456.0;

[[noreturn]] void RaiseOverflow(const char* source) { platform::Raise(platform::err::kOverflow, source); }

double Finite(double v, const char* source) {
  if (!std::isfinite(v)) RaiseOverflow(source);
  return v;
}

/// Adds one requested evaluation to Count.
void AddCount(RootSearchState& s, const char* source) {
  if (s.Count == std::numeric_limits<int32_t>::max()) RaiseOverflow(source);
  ++s.Count;
}

/// Adds one requested evaluation; false when the count now exceeds the limit.
bool CountEvaluation(RootSearchState& s, const char* source) {
  AddCount(s, source);
  return s.Count <= s.MaxCount;
}

double Sign(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

/// Asks for the midpoint of the current bracket.
bool RequestMidpoint(RootSearchState& s, double& x) {
  s.XMid = Finite((s.XA + s.XB) / 2.0, kRidders);
  x = s.XMid;
  AddCount(s, kRidders);
  s.Stage = kStageRiddersMidpoint;
  return true;
}

}  // namespace

bool RootBracketByHunting(RootSearchState& s, double& x, double f, std::string& message) {
  if (s.Restart) {
    s.Count = 0;
    s.Stage = kStageNew;
    s.Restart = false;
    s.Bracketed = false;
    s.Converged = false;
    s.EvalFailed = false;
    s.AtLimit = false;
    s.LimitMetDown = false;
    s.LimitMetUp = false;
  }
  if (s.Stage != kStageHunting) {
    // The caller evaluates f at the starting point first.
    s.Stage = kStageHunting;
    return true;
  }

  if (s.EvalFailed) {
    if (s.Count == 0) return false;  // the starting point itself failed
    s.EvalFailed = false;
    if (s.StepRetried) return false;  // two failures in a row
    s.Step /= 10.0;
    x = Finite(s.XLast + s.Step, kHunting);
    s.StepRetried = true;
    return CountEvaluation(s, kHunting);
  }

  if (std::fabs(f) <= s.FTolerance) {
    s.Converged = true;
    return true;
  }

  if (s.Count == 0) {
    s.XLast = x;
    s.FLast = f;
    x = Finite(x + s.Step, kHunting);
    return CountEvaluation(s, kHunting);
  }

  if (Finite(f * s.FLast, kHunting) <= 0.0) {
    s.Bracketed = true;
    if (x <= s.XLast) {
      s.XA = x;
      s.FA = f;
      s.XB = s.XLast;
      s.FB = s.FLast;
    } else {
      s.XA = s.XLast;
      s.FA = s.FLast;
      s.XB = x;
      s.FB = f;
    }
    return true;
  }

  // Same sign on both points.
  s.StepRetried = false;
  if (s.AtLimit) {
    if (s.Step > 0.0) {
      s.LimitMetUp = true;
    } else {
      s.LimitMetDown = true;
    }
    if (s.LimitMetUp && s.LimitMetDown) return false;
  }
  if (std::fabs(s.FLast) > std::fabs(f)) {
    if (s.AtLimit) return false;  // |f| still falls, but the root lies beyond the limit
    s.XLast = x;
    s.FLast = f;
    s.Step = Finite(s.Step * s.StepGrowth, kHunting);
    x = Finite(x + s.Step, kHunting);
  } else {
    // |f| did not fall: turn round, one old step beyond the previous starting point.
    s.XLast = x;
    s.FLast = f;
    s.Step = -s.Step;
    x = Finite(x + 2.0 * s.Step, kHunting);
  }
  s.AtLimit = false;
  return CountEvaluation(s, kHunting);
}

bool RootGuessByRidders(RootSearchState& s, double& x, double f, std::string& message) {
  if (s.Restart) {
    s.Count = 0;
    s.Stage = kStageNew;
    s.Restart = false;
    s.Converged = false;
    s.EvalFailed = false;
    x = kRiddersMarker;
  }
  if (s.EvalFailed) return false;

  if (s.Stage == kStageRiddersMidpoint) {
    s.FMid = f;
    if (std::fabs(f) <= s.FTolerance) {
      s.Converged = true;
      return true;
    }
    const double radicand = Finite(s.FMid * s.FMid - Finite(s.FA * s.FB, kRidders), kRidders);
    if (radicand < 0.0) platform::Raise(platform::err::kInvalidProcedureCall, kRidders);
    const double root = std::sqrt(radicand);
    if (root == 0.0) {
      s.Converged = true;
      return true;
    }
    const double x4 = Finite(s.XMid + (s.XMid - s.XA) * Sign(s.FA - s.FB) * s.FMid / root, kRidders);
    if (std::fabs(x - x4) <= s.XTolerance) {
      s.Converged = true;  // x, the midpoint, is the root
      return true;
    }
    x = x4;
    AddCount(s, kRidders);
    s.Stage = kStageRiddersPoint;
    return true;
  }

  if (s.Stage == kStageRiddersPoint) {
    if (std::fabs(f) <= s.FTolerance) {
      s.Converged = true;
      return true;
    }
    // Keep the sign change inside the bracket.
    if (Finite(s.FMid * f, kRidders) < 0.0) {
      s.XA = s.XMid;
      s.FA = s.FMid;
      s.XB = x;
      s.FB = f;
    } else if (Finite(s.FA * f, kRidders) < 0.0) {
      s.XB = x;
      s.FB = f;
    } else if (Finite(s.FB * f, kRidders) < 0.0) {
      s.XA = x;
      s.FA = f;
    }
    if (std::fabs(s.XB - s.XA) <= s.XTolerance) {
      s.Converged = true;  // x, the Ridders point, is the root
      return true;
    }
    if (s.Count > s.MaxCount) return false;
    return RequestMidpoint(s, x);
  }

  // A new search: refine only a sign change; an end that already meets FTolerance is the root.
  if (Finite(s.FA * s.FB, kRidders) < 0.0) return RequestMidpoint(s, x);
  if (std::fabs(s.FA) <= s.FTolerance) {
    x = s.XA;
    s.Converged = true;
    return true;
  }
  if (std::fabs(s.FB) <= s.FTolerance) {
    x = s.XB;
    s.Converged = true;
    return true;
  }
  return false;
}

}  // namespace velmora::MMaths
