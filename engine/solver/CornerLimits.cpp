#include "solver/CornerLimits.h"

#include <algorithm>
#include <cmath>

namespace velmora::Lap {

void CornerLimits::Keep(double invRadius, double distance, double speed, bool capped) {
  if (invRadius == 0.0 || !(speed > 0.0) || !std::isfinite(speed) || !std::isfinite(invRadius)) return;
  if (!capped) {
    // How far the lap-wide guess was from the limit found, where it was the one the search took.
    const CornerGuess guess = Guess(invRadius, distance);
    if (guess.fitted) {
      misses_ += std::fabs(guess.speed - speed);
      ++missCount_;
    }
  }
  for (Limit& limit : limits_)
    if (limit.invRadius == invRadius && limit.distance == distance) {
      limit.speed = speed;
      limit.capped = capped;
      return;
    }
  limits_.push_back({invRadius, distance, speed, capped});
}

double CornerLimits::FittedSpeed(double k) const {
  // Least squares of the lateral acceleration v² k against v².
  double n = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  // Limits all on one radius fix no law (their lateral accelerations lie on v² k whatever the downforce, and
  // the fit through them is rounding): on that radius their mean speed is the guess, elsewhere there is none.
  double oneRadius = -1.0;
  double speeds = 0.0;
  for (const Limit& limit : limits_) {
    if (limit.capped) continue;
    const double magnitude = std::fabs(limit.invRadius);
    oneRadius = oneRadius < 0.0 || oneRadius == magnitude ? magnitude : 0.0;
    speeds += limit.speed;
    const double x = limit.speed * limit.speed;
    const double y = x * std::fabs(limit.invRadius);
    n += 1.0;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  if (n < 2.0) return 0.0;
  if (oneRadius > 0.0) return oneRadius == k ? speeds / n : 0.0;
  const double det = n * sxx - sx * sx;
  if (!(det > 1e-9 * sxx * n)) return 0.0;
  const double b = (n * sxy - sx * sy) / det;
  const double a = (sy - b * sx) / n;
  if (!(a > 0.0) || !(k > b)) return 0.0;
  const double v = std::sqrt(a / (k - b));
  return std::isfinite(v) ? v : 0.0;
}

CornerGuess CornerLimits::Guess(double invRadius, double distance) const {
  if (invRadius == 0.0 || !std::isfinite(invRadius)) return {};
  const double k = std::fabs(invRadius);
  // The same curvature met nearest, the same radius the other way round nearest, and the two nearest
  // other radii met (by their ratio to this one, then by distance).
  const Limit* same = nullptr;
  const Limit* mirrored = nullptr;
  const Limit* nearest = nullptr;
  const Limit* second = nullptr;
  const auto closer = [distance](const Limit* a, const Limit& b) {
    return a == nullptr || std::fabs(b.distance - distance) < std::fabs(a->distance - distance);
  };
  const auto ratioOf = [k](const Limit& limit) { return std::fabs(std::log(std::fabs(limit.invRadius) / k)); };
  for (const Limit& limit : limits_) {
    if (!(std::fabs(limit.distance - distance) <= kReach)) continue;
    if (limit.invRadius == invRadius) {
      if (closer(same, limit)) same = &limit;
      continue;
    }
    if (limit.capped) continue;
    if (std::fabs(limit.invRadius) == k) {
      if (closer(mirrored, limit)) mirrored = &limit;
      continue;
    }
    const double ratio = ratioOf(limit);
    if (!(ratio <= std::log(kMaxRadiusRatio))) continue;
    const auto before = [&](const Limit* a) {
      return a == nullptr || ratio < ratioOf(*a) || (ratio == ratioOf(*a) && closer(a, limit));
    };
    if (before(nearest)) {
      if (nearest != nullptr && std::fabs(nearest->invRadius) != std::fabs(limit.invRadius)) second = nearest;
      nearest = &limit;
    } else if (std::fabs(limit.invRadius) != std::fabs(nearest->invRadius) && before(second)) {
      second = &limit;
    }
  }
  if (same != nullptr) return {same->speed, 0.0};
  if (mirrored != nullptr) return {mirrored->speed, 0.0};
  if (nearest == nullptr) {
    const double fitted = FittedSpeed(k);
    if (!(fitted > 0.0)) return {};
    const double spread = missCount_ > 0 ? std::max(misses_ / missCount_, 0.01 * fitted) : 0.02 * fitted;
    return {fitted, spread, true};
  }
  const double k1 = std::fabs(nearest->invRadius);
  const double v1 = nearest->speed;
  const double held = v1 * std::sqrt(k1 / k);
  if (second != nullptr) {
    // Held lateral acceleration a + b v² through the two radii, where a speed exists at which it meets v² k
    // and lies within a quarter of the speed the nearest radius's lateral acceleration gives (against a fit
    // through two speeds too close together).
    const double k2 = std::fabs(second->invRadius);
    const double v2 = second->speed;
    if (v1 != v2) {
      const double a1 = v1 * v1 * k1;
      const double b = (v2 * v2 * k2 - a1) / (v2 * v2 - v1 * v1);
      const double a = a1 - b * v1 * v1;
      if (a > 0.0 && k > b) {
        const double v = std::sqrt(a / (k - b));
        if (std::isfinite(v) && v > 0.75 * held && v < 1.25 * held) return {v, 0.0};
      }
    }
  }
  return {held, 0.0};
}

}  // namespace velmora::Lap
