// Point sets shared by the kriging tests: reproducible scattered points and lattice points.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace kriging_test {

/// Scattered (x, y, z) points as three parallel arrays.
struct Points {
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> z;
  /// Number of points.
  std::int32_t Count() const { return static_cast<std::int32_t>(x.size()); }
  /// Appends one point.
  void Add(double px, double py, double pz) {
    x.push_back(px);
    y.push_back(py);
    z.push_back(pz);
  }
};

/// n points uniform in [x0, x1] x [y0, y1] with z uniform in [1, 2], from a fixed seed.
inline Points Scattered(std::int32_t n, unsigned seed = 7, double x0 = 0.0, double x1 = 1.0, double y0 = 0.0,
                        double y1 = 1.0) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Points points;
  for (std::int32_t i = 0; i < n; ++i) {
    const double x = x0 + (x1 - x0) * unit(generator);
    const double y = y0 + (y1 - y0) * unit(generator);
    points.Add(x, y, 1.0 + unit(generator));
  }
  return points;
}

/// Evenly spaced axis of `count` values from `first` to `last`.
inline std::vector<double> Axis(std::int32_t count, double first, double last) {
  std::vector<double> axis(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    axis[static_cast<std::size_t>(i)] = count == 1 ? first : first + (last - first) * i / (count - 1);
  }
  return axis;
}

/// `n` distinct nodes of the lattice axisX x axisY, picked from a fixed seed, with random z in [1, 2].
inline Points LatticeSubset(const std::vector<double>& axisX, const std::vector<double>& axisY, std::int32_t n,
                            unsigned seed = 11) {
  std::vector<std::size_t> nodes(axisX.size() * axisY.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i] = i;
  std::mt19937 generator(seed);
  std::shuffle(nodes.begin(), nodes.end(), generator);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Points points;
  for (std::int32_t k = 0; k < n; ++k) {
    const std::size_t node = nodes[static_cast<std::size_t>(k)];
    points.Add(axisX[node % axisX.size()], axisY[node / axisX.size()], 1.0 + unit(generator));
  }
  return points;
}

}  // namespace kriging_test
