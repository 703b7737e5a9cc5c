// The cornering limits a lap has found so far, kept by the curvature and the place they were found at, from
// which a cornering search nearby takes its first guess.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::Lap {

/// A guess of the cornering limit: the speed [m/s] (0 for none) and how far from it the limit may lie [m/s]
/// (0 where it should lie within the search's tolerance).
struct CornerGuess {
  double speed = 0.0;
  double spread = 0.0;
  bool fitted = false;  ///< from the lateral acceleration fitted to the whole lap's limits
};

/// Cornering speeds found on a lap, one per curvature and place. A guess on a curvature is the speed found
/// nearest on the same radius (the same way round first); on a radius not met near, the speed at which the
/// lateral acceleration the car held on the nearest radii met near would take it round, the grip rising with
/// the square of the speed as between the two nearest (the downforce's share), or held as on the nearest
/// one where only one is known. Near means within `kReach` along the lap (not across the line): another
/// corner's banking, gradient and gear make its limits a rougher guess. A corner with no limit met near
/// takes the lateral acceleration a + b v² fitted to every limit of the lap by least squares (limits all on one
/// radius fix no such law: they guess their mean speed on that radius and nothing elsewhere), its spread
/// the mean miss of such guesses so far on the lap, at least a hundredth of the speed (at first a fiftieth).
/// Only a guess: the search checks it with its own trials.
class CornerLimits {
public:
  /// The distance along the lap [m] within which a speed found counts.
  static constexpr double kReach = 150.0;
  /// Radii met near further than this factor from the one asked about count only in the lap-wide fit.
  static constexpr double kMaxRadiusRatio = 1.25;

  void Clear() noexcept {
    limits_.clear();
    misses_ = 0.0;
    missCount_ = 0;
  }
  /// Keeps the speed [m/s] found on the curvature [1/m] (not 0) at a distance along the lap [m], in place of
  /// one kept on the same curvature at the same place. A speed held to a cap below the limit (`capped`) is
  /// a guess on its own curvature only.
  void Keep(double invRadius, double distance, double speed, bool capped = false);
  /// The guess [m/s] on the curvature [1/m] at a distance along the lap [m], 0 where there is none (a
  /// straight, or no radius met near it).
  CornerGuess Guess(double invRadius, double distance) const;

private:
  /// The speed on the curvature's magnitude from the lap's fitted lateral acceleration, 0 where none.
  double FittedSpeed(double k) const;

  struct Limit {
    double invRadius;
    double distance;
    double speed;
    bool capped;
  };
  std::vector<Limit> limits_;
  double misses_ = 0.0;    ///< Sum of the lap-wide guesses' misses [m/s]
  int32_t missCount_ = 0;  ///< Lap-wide guesses checked
};

}  // namespace velmora::Lap
