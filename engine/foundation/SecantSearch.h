// A safeguarded secant root search for smooth, nearly linear residuals that are evaluated many times
// from a good start: Newton steps on the last known slope until the root is bracketed, then secant steps
// kept inside the bracket with regula falsi and bisection as fallbacks. Every search is bounded by its
// step limits; arithmetic that overflows raises error 6.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Error.h"

namespace velmora::MMaths {

/// Settings and outcome of one SecantRoot search.
struct SecantSearch {
  double xTolerance = 0.0;  ///< The root is taken when the bracket is no wider than this
  double fTolerance = 0.0;  ///< x is the root when |f| is no more than this
  double firstStep = 0.0;   ///< Size of the first step when no slope is known (taken downhill)
  double slopeSign = 1.0;   ///< Sign that df/dx has where the search works (+1 rising, -1 falling)
  double maxStep = std::numeric_limits<double>::infinity();  ///< Largest step before the root is bracketed
  /// Slope df/dx to start from (0: none known); on return the last secant slope measured.
  double slope = 0.0;
  int32_t maxSteps = 0;  ///< Evaluations allowed after the first while bracketing, and again while refining
  int32_t steps = 0;     ///< Out: evaluations made after the first
  bool bracketed = false;  ///< Out: a sign change was found
};

namespace secant_detail {
[[noreturn]] inline void RaiseOverflow() { platform::Raise(platform::err::kOverflow, "MMaths.SecantRoot"); }
inline double Finite(double v) {
  if (!std::isfinite(v)) RaiseOverflow();
  return v;
}
inline double Sign(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }
}  // namespace secant_detail

/// Searches the root of f from `x`. `evaluate(double& x, double& f)` evaluates f at x (it may move x, onto
/// a limit of its range) and returns false when the evaluation failed. True: `x` is the root and the
/// last evaluation was made there. False: the search failed (the first evaluation failed, two failed in a
/// row while bracketing, one failed inside the bracket, or a step limit was reached).
///
/// Before a bracket is known each step is a Newton step on the last slope measured (or on `slope`), no
/// longer than `maxStep`; without a usable slope it is `firstStep` downhill, doubled on each step that did
/// not lower |f|. A failed evaluation is retried once at a tenth of the step from the last good point.
/// Inside a bracket each step is the secant of the last two points when it falls inside, else the regula
/// falsi of the ends, and a bisection when two steps have not halved the bracket.
template <class Evaluate>
bool SecantRoot(SecantSearch& s, double& x, Evaluate&& evaluate) {
  using secant_detail::Finite;
  using secant_detail::Sign;
  s.steps = 0;
  s.bracketed = false;
  double f = 0.0;
  if (!evaluate(x, f)) return false;
  Finite(f);
  if (std::fabs(f) <= s.fTolerance) return true;

  double xGood = x;  // the last point evaluated
  double fGood = f;
  double xPrev = 0.0;  // the point before it
  double fPrev = 0.0;
  bool havePrev = false;
  double lo = 0.0, flo = 0.0, hi = 0.0, fhi = 0.0;  // the bracket, lo < hi
  double widthBefore = std::numeric_limits<double>::infinity();  // bracket width two refining steps ago
  double widthLast = std::numeric_limits<double>::infinity();
  int32_t hunting = 0;
  int32_t refining = 0;
  double lastStep = 0.0;
  bool retry = false;  // the next step is the reduced retry of a failed one
  double retryStep = 0.0;
  for (;;) {
    double next = 0.0;
    if (!s.bracketed) {
      if (hunting >= s.maxSteps) return false;
      ++hunting;
      double step = 0.0;
      if (retry) {
        step = retryStep;
      } else if (std::isfinite(s.slope) && s.slope * s.slopeSign > 0.0) {
        step = -fGood / s.slope;
        if (std::fabs(step) > s.maxStep) step = s.maxStep * Sign(step);
      } else {
        // No slope to trust: downhill by the first step, then doubling.
        const double size = lastStep == 0.0 ? s.firstStep : std::min(2.0 * std::fabs(lastStep), s.maxStep);
        step = -s.slopeSign * Sign(fGood) * size;
      }
      if (step == 0.0) return false;
      next = Finite(xGood + step);
      lastStep = step;
    } else {
      if (refining >= s.maxSteps) return false;
      ++refining;
      const double width = hi - lo;
      double candidate = std::numeric_limits<double>::quiet_NaN();
      if (havePrev && fGood != fPrev) candidate = xGood - fGood * (xGood - xPrev) / (fGood - fPrev);
      if (!(candidate > lo && candidate < hi)) candidate = lo - flo * (hi - lo) / (fhi - flo);
      if (!(candidate > lo && candidate < hi) || widthBefore <= 2.0 * width) candidate = lo + width / 2.0;
      widthBefore = widthLast;
      widthLast = width;
      next = Finite(candidate);
    }
    double fn = 0.0;
    ++s.steps;
    if (!evaluate(next, fn)) {
      if (s.bracketed || retry) return false;
      retry = true;
      retryStep = (next - xGood) / 10.0;
      continue;
    }
    retry = false;
    Finite(fn);
    if (next != xGood) {
      const double slope = (fn - fGood) / (next - xGood);
      if (std::isfinite(slope) && slope != 0.0) s.slope = slope;
    }
    if (!s.bracketed) {
      if (Sign(fn) != Sign(fGood)) {
        s.bracketed = true;
        if (next < xGood) {
          lo = next, flo = fn, hi = xGood, fhi = fGood;
        } else {
          lo = xGood, flo = fGood, hi = next, fhi = fn;
        }
      } else if (std::fabs(fn) < std::fabs(fGood)) {
        lastStep = next - xGood;  // a step that helped is not doubled
      }
    } else if (Sign(fn) == Sign(flo)) {
      lo = next, flo = fn;
    } else {
      hi = next, fhi = fn;
    }
    xPrev = xGood, fPrev = fGood, havePrev = true;
    xGood = next, fGood = fn;
    if (std::fabs(fn) <= s.fTolerance || (s.bracketed && hi - lo <= s.xTolerance)) {
      x = next;
      return true;
    }
  }
}

}  // namespace velmora::MMaths
