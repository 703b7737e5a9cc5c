// Tests of the vectorised kriging kernels at every instruction-set level this processor runs:
// the exponential against the C library's in long double, distances bit for bit, variogram
// values and weighted sums against long-double references, across counts that leave partial
// blocks, and the levels against each other.
#include "kriging/KrigingKernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using kriging::KernelLevel;
using kriging::VariogramParameters;

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

std::vector<KernelLevel> Levels() {
  std::vector<KernelLevel> levels;
  for (KernelLevel level : {KernelLevel::kBaseline, KernelLevel::kAvx2, KernelLevel::kAvx512}) {
    if (kriging::KernelLevelSupported(level)) levels.push_back(level);
  }
  return levels;
}

std::string Name(KernelLevel level) { return "level " + std::to_string(static_cast<int>(level)); }

VariogramParameters Parameters(double c0, double c, double range) { return {c0, c, c0 + c, range, 1.0 / range}; }

// The semivariogram as the model defines it, in long double.
long double ReferenceGamma(int model, const VariogramParameters& p, long double h) {
  const long double r = h / static_cast<long double>(p.range);
  const long double c0 = p.c0;
  const long double c = p.c;
  switch (model) {
    case 0:
      return h < p.range ? c0 + c * r : c0 + c;
    case 1:
      return h < p.range ? c0 + c * (1.5L * r - 0.5L * r * r * r) : c0 + c;
    case 2:
      return h <= 0.0L ? 0.0L : c0 + c * (1.0L - std::exp(-3.0L * r));
    case 3:
      return c0 + c * (1.0L - std::exp(-3.0L * r * r));
    default:
      return 0.0L;
  }
}

TEST(KrigingKernels, BaselineIsAlwaysSupportedAndTheBestLevelIsSupported) {
  EXPECT_TRUE(kriging::KernelLevelSupported(KernelLevel::kBaseline));
  EXPECT_TRUE(kriging::KernelLevelSupported(kriging::BestKernelLevel()));
  if (kriging::KernelLevelSupported(KernelLevel::kAvx512)) {
    EXPECT_EQ(kriging::BestKernelLevel(), KernelLevel::kAvx512);
  }
}

TEST(KrigingKernels, ExponentialIsWithinTwoUnitsInTheLastPlace) {
  struct Interval {
    double from;
    double to;
  };
  // The reduction's own interval, its edges at multiples of ln 2 / 2, tiny arguments, and the
  // range down to the floor.
  const Interval intervals[] = {{-0.35, 0.0}, {-1e-12, 0.0}, {-1.1, -0.3}, {-30.0, -1.0}, {-708.0, -600.0}};
  for (KernelLevel level : Levels()) {
    for (const Interval& interval : intervals) {
      const std::size_t count = 10007;
      std::vector<double> x(count);
      for (std::size_t i = 0; i < count; ++i) x[i] = interval.from + (interval.to - interval.from) * i / (count - 1);
      std::vector<double> out(count);
      kriging::NegativeExponentials(level, x.data(), out.data(), count);
      double worst = 0.0;
      for (std::size_t i = 0; i < count; ++i) {
        const long double exact = std::exp(static_cast<long double>(x[i]));
        worst = std::max(worst, static_cast<double>(std::fabs((out[i] - exact) / exact)));
      }
      EXPECT_LE(worst, 2.0 * kEpsilon) << Name(level) << " on [" << interval.from << ", " << interval.to << "]";
    }
  }
}

TEST(KrigingKernels, ExponentialSpecialArguments) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const double x[] = {0.0, -0.0, nan, -infinity, -709.0, -1e300, -708.0};
  const double floor = std::exp(-708.0);
  for (KernelLevel level : Levels()) {
    double out[7] = {};
    kriging::NegativeExponentials(level, x, out, 7);
    EXPECT_EQ(out[0], 1.0) << Name(level);
    EXPECT_EQ(out[1], 1.0) << Name(level);
    EXPECT_TRUE(std::isnan(out[2])) << Name(level);
    // Below the floor the value stays at e^-708: tiny and normal, so 1 - e is exactly 1 either way.
    for (int i = 3; i < 6; ++i) {
      EXPECT_NEAR(out[i], floor, 4.0 * kEpsilon * floor) << Name(level) << " x " << x[i];
      EXPECT_EQ(1.0 - out[i], 1.0) << Name(level);
    }
    EXPECT_NEAR(out[6], floor, 2.0 * kEpsilon * floor) << Name(level);
  }
}

// Points uniform in [-1, 2]^2 from a fixed seed.
struct Cloud {
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> w;
};

Cloud MakeCloud(std::size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Cloud cloud;
  for (std::size_t i = 0; i < n; ++i) {
    cloud.x.push_back(-1.0 + 3.0 * unit(generator));
    cloud.y.push_back(-1.0 + 3.0 * unit(generator));
    cloud.w.push_back(unit(generator) - 0.5);
  }
  return cloud;
}

// Counts below, at and around the block of 16, and a long one.
const std::size_t kCounts[] = {0, 1, 2, 7, 15, 16, 17, 31, 33, 47, 2001};

TEST(KrigingKernels, DistancesAreTheUnfusedEuclideanDistanceBitForBit) {
  const Cloud cloud = MakeCloud(2001, 3);
  for (KernelLevel level : Levels()) {
    for (std::size_t count : kCounts) {
      // One slot beyond the count shows a write past the end.
      std::vector<double> out(count + 1, -7.0);
      const double x0 = 0.3;
      const double y0 = -0.6;
      kriging::PointDistances(level, x0, y0, cloud.x.data(), cloud.y.data(), count, out.data());
      for (std::size_t i = 0; i < count; ++i) {
        const double dx = cloud.x[i] - x0;
        const double dy = cloud.y[i] - y0;
        // Each product rounded on its own, as the kernels do.
        const volatile double squaredX = dx * dx;
        const volatile double squaredY = dy * dy;
        ASSERT_EQ(out[i], std::sqrt(squaredX + squaredY)) << Name(level) << " count " << count << " point " << i;
      }
      EXPECT_EQ(out[count], -7.0) << Name(level) << " count " << count;
    }
  }
}

struct ModelCase {
  int model;
  double c0;
  double c;
  double range;
};

const ModelCase kModels[] = {
    {0, 1.0, 2.0, 1.0}, {0, 0.0, 1.5, 2.5}, {1, 0.5, 1.0, 0.7}, {1, 0.0, 3.0, 4.0}, {2, 0.0, 1.0, 0.4},
    {2, 1.0, 2.0, 3.0}, {3, 0.2, 1.0, 0.5}, {3, 0.0, 2.0, 2.0}, {7, 1.0, 2.0, 1.0}, {-1, 1.0, 2.0, 1.0},
};

TEST(KrigingKernels, VariogramValuesMatchTheModelsInLongDouble) {
  // Distances from 0 through the range to far beyond it, the range itself and its neighbours.
  std::vector<double> h;
  for (int i = 0; i <= 400; ++i) h.push_back(0.0125 * i);
  for (double v : {0.7, 1.0, 2.5, 4.0}) {
    h.push_back(v);
    h.push_back(std::nextafter(v, 0.0));
    h.push_back(std::nextafter(v, 10.0));
  }
  h.push_back(1e-300);
  h.push_back(1e5);
  h.push_back(std::numeric_limits<double>::infinity());
  for (KernelLevel level : Levels()) {
    for (const ModelCase& m : kModels) {
      const VariogramParameters p = Parameters(m.c0, m.c, m.range);
      for (std::size_t count : {h.size(), std::size_t{17}, std::size_t{5}}) {
        std::vector<double> gamma(count + 1, -7.0);
        kriging::VariogramValues(level, m.model, p, h.data(), gamma.data(), count);
        for (std::size_t i = 0; i < count; ++i) {
          const long double expected = ReferenceGamma(m.model, p, h[i]);
          // A few roundings of values of the sill's size.
          EXPECT_NEAR(gamma[i], static_cast<double>(expected), 4.0 * kEpsilon * (std::fabs(m.c0) + std::fabs(m.c)))
              << Name(level) << " model " << m.model << " range " << m.range << " h " << h[i];
        }
        EXPECT_EQ(gamma[count], -7.0) << Name(level) << " count " << count;
      }
    }
  }
}

TEST(KrigingKernels, WeightedSumsMatchALongDoubleSumForEveryCount) {
  const Cloud cloud = MakeCloud(2001, 9);
  for (KernelLevel level : Levels()) {
    for (const ModelCase& m : kModels) {
      const VariogramParameters p = Parameters(m.c0, m.c, m.range);
      for (std::size_t count : kCounts) {
        for (const auto& node : {std::pair{0.25, 0.75}, std::pair{cloud.x[0], cloud.y[0]}, std::pair{5.0, -3.0}}) {
          long double expected = 0.0L;
          long double magnitude = 0.0L;
          for (std::size_t i = 0; i < count; ++i) {
            const long double h = std::hypot(static_cast<long double>(cloud.x[i]) - node.first,
                                             static_cast<long double>(cloud.y[i]) - node.second);
            const long double term = cloud.w[i] * ReferenceGamma(m.model, p, h);
            expected += term;
            magnitude += std::fabs(term);
          }
          const double sum = kriging::WeightedVariogramSum(level, m.model, p, cloud.x.data(), cloud.y.data(),
                                                           cloud.w.data(), count, node.first, node.second);
          EXPECT_NEAR(sum, static_cast<double>(expected), 8.0 * kEpsilon * static_cast<double>(magnitude) + 1e-300)
              << Name(level) << " model " << m.model << " count " << count << " node " << node.first;
        }
      }
    }
  }
}

TEST(KrigingKernels, EveryLevelGivesTheSameValuesToRounding) {
  const Cloud cloud = MakeCloud(2001, 13);
  const std::vector<KernelLevel> levels = Levels();
  for (const ModelCase& m : kModels) {
    const VariogramParameters p = Parameters(m.c0, m.c, m.range);
    const double baseline = kriging::WeightedVariogramSum(KernelLevel::kBaseline, m.model, p, cloud.x.data(),
                                                          cloud.y.data(), cloud.w.data(), 2001, 0.4, 0.1);
    for (KernelLevel level : levels) {
      const double sum = kriging::WeightedVariogramSum(level, m.model, p, cloud.x.data(), cloud.y.data(),
                                                       cloud.w.data(), 2001, 0.4, 0.1);
      EXPECT_NEAR(sum, baseline, 1e-13 * std::fabs(baseline) + 1e-300) << Name(level) << " model " << m.model;
      // Without fused steps outside the exponential, the models without one agree bit for bit.
      if (m.model == 0 || m.model == 1) {
        EXPECT_EQ(sum, baseline) << Name(level) << " model " << m.model;
      }
    }
  }
}

}  // namespace

namespace {

// The duplicate search: a point is near only when closer than the tolerance in x and in y, at
// every position of a block and of the tail after the whole blocks.
TEST(KrigingKernels, AnyPointNearFindsAPointCloseInBothCoordinatesAtEveryPosition) {
  constexpr double kTolerance = 1e-30;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Offset {
    const char* name;
    double dx;
    double dy;
    bool near;
  };
  const Offset offsets[] = {
      {"the same point", 0.0, 0.0, true},
      {"within the tolerance in both", 5e-31, -5e-31, true},
      {"exactly the tolerance away in x", 1e-30, 0.0, false},
      {"exactly the tolerance away in y", 0.0, -1e-30, false},
      {"near in x only", 0.0, 0.25, false},
      {"near in y only", 0.25, 0.0, false},
  };
  for (KernelLevel level : Levels()) {
    for (std::size_t count : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 50u}) {
      // Points on a line well apart from one another and from the probe, one of them moved next to it.
      std::vector<double> x(count);
      std::vector<double> y(count);
      for (std::size_t i = 0; i < count; ++i) {
        x[i] = 1.0 + static_cast<double>(i);
        y[i] = -2.0 - static_cast<double>(i);
      }
      // At the origin, where a tolerance's offset is not lost to rounding.
      const double x0 = 0.0;
      const double y0 = 0.0;
      EXPECT_FALSE(kriging::AnyPointNear(level, x.data(), y.data(), count, x0, y0, kTolerance))
          << Name(level) << " count " << count;
      for (std::size_t at = 0; at < count; ++at) {
        for (const Offset& o : offsets) {
          const double keptX = x[at];
          const double keptY = y[at];
          x[at] = x0 + o.dx;
          y[at] = y0 + o.dy;
          EXPECT_EQ(kriging::AnyPointNear(level, x.data(), y.data(), count, x0, y0, kTolerance), o.near)
              << Name(level) << " count " << count << " at " << at << ": " << o.name;
          x[at] = keptX;
          y[at] = keptY;
        }
      }
      // A NaN is near nothing, as a probe and as a point.
      EXPECT_FALSE(kriging::AnyPointNear(level, x.data(), y.data(), count, nan, y[0], kTolerance)) << Name(level);
      x[count - 1] = nan;
      y[count - 1] = y0;
      EXPECT_FALSE(kriging::AnyPointNear(level, x.data(), y.data(), count, x0, y0, kTolerance)) << Name(level);
    }
    EXPECT_FALSE(kriging::AnyPointNear(level, nullptr, nullptr, 0, 0.0, 0.0, kTolerance)) << Name(level);
  }
}

}  // namespace

namespace {

// The grid's estimates take the squared offsets from a node's column and row computed once for
// many nodes: the squares are the unfused products, and the sum from them is the direct sum's bit
// for bit, at every level, under every model, for every count, at a node on a point and off them.
TEST(KrigingKernels, TheSumFromSquaredOffsetsIsTheDirectSumBitForBit) {
  const Cloud cloud = MakeCloud(2001, 21);
  std::vector<double> dx2(cloud.x.size());
  std::vector<double> dy2(cloud.y.size());
  for (KernelLevel level : Levels()) {
    for (const auto& node : {std::pair{0.3, -0.45}, std::pair{cloud.x[5], cloud.y[5]}, std::pair{4.0, 7.5}}) {
      kriging::SquaredOffsets(level, cloud.x.data(), cloud.x.size(), node.first, dx2.data());
      kriging::SquaredOffsets(level, cloud.y.data(), cloud.y.size(), node.second, dy2.data());
      for (std::size_t i = 0; i < cloud.x.size(); ++i) {
        const double dx = cloud.x[i] - node.first;
        ASSERT_EQ(dx2[i], dx * dx) << Name(level) << " point " << i;
      }
      for (const ModelCase& m : kModels) {
        const VariogramParameters p = Parameters(m.c0, m.c, m.range);
        for (std::size_t count : kCounts) {
          const double direct = kriging::WeightedVariogramSum(level, m.model, p, cloud.x.data(), cloud.y.data(),
                                                              cloud.w.data(), count, node.first, node.second);
          const double squares =
              kriging::WeightedVariogramSumOfSquares(level, m.model, p, dx2.data(), dy2.data(), cloud.w.data(), count);
          EXPECT_EQ(std::bit_cast<std::uint64_t>(squares), std::bit_cast<std::uint64_t>(direct))
              << Name(level) << " model " << m.model << " count " << count << " node " << node.first;
        }
      }
    }
  }
}

}  // namespace

namespace {

// The weighted sums take their steps on several blocks at once: whatever the number of whole
// blocks and the tail, a sum is bit for bit the one of the kernels' own distances and variogram
// values, each block's terms added into sixteen lanes in order and the lanes summed in order, at
// every level, under every model, from the points and from the squared offsets alike.
TEST(KrigingKernels, WeightedSumsAreTheLaneSumsOfTheKernelsOwnValuesBitForBit) {
  constexpr std::size_t kLanes = 16;
  const Cloud cloud = MakeCloud(2001, 29);
  std::vector<std::size_t> counts;
  for (std::size_t count = 0; count <= 6 * kLanes + 3; ++count) counts.push_back(count);
  counts.push_back(2001);
  std::vector<double> h(cloud.x.size());
  std::vector<double> gamma(cloud.x.size());
  std::vector<double> dx2(cloud.x.size());
  std::vector<double> dy2(cloud.y.size());
  for (KernelLevel level : Levels()) {
    for (const auto& node : {std::pair{0.35, 0.6}, std::pair{cloud.x[2], cloud.y[2]}}) {
      kriging::PointDistances(level, node.first, node.second, cloud.x.data(), cloud.y.data(), cloud.x.size(),
                              h.data());
      kriging::SquaredOffsets(level, cloud.x.data(), cloud.x.size(), node.first, dx2.data());
      kriging::SquaredOffsets(level, cloud.y.data(), cloud.y.size(), node.second, dy2.data());
      for (const ModelCase& m : kModels) {
        const VariogramParameters p = Parameters(m.c0, m.c, m.range);
        kriging::VariogramValues(level, m.model, p, h.data(), gamma.data(), h.size());
        for (std::size_t count : counts) {
          double lanes[kLanes] = {};
          for (std::size_t i = 0; i < count; ++i) lanes[i % kLanes] += cloud.w[i] * gamma[i];
          double expected = 0.0;
          for (double lane : lanes) expected += lane;
          const double direct = kriging::WeightedVariogramSum(level, m.model, p, cloud.x.data(), cloud.y.data(),
                                                              cloud.w.data(), count, node.first, node.second);
          const double squares =
              kriging::WeightedVariogramSumOfSquares(level, m.model, p, dx2.data(), dy2.data(), cloud.w.data(), count);
          EXPECT_EQ(std::bit_cast<std::uint64_t>(direct), std::bit_cast<std::uint64_t>(expected))
              << Name(level) << " model " << m.model << " count " << count << " node " << node.first;
          EXPECT_EQ(std::bit_cast<std::uint64_t>(squares), std::bit_cast<std::uint64_t>(expected))
              << Name(level) << " model " << m.model << " count " << count << " node " << node.first;
        }
      }
    }
  }
}

}  // namespace
