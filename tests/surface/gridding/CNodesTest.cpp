// Node list: repeats dropped, points kept clockwise around the first while possible, sorted
// clockwise around their mean otherwise, and the growth of its arrays.
#include "gridding/CNodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "TestSupport.h"

namespace {

using bksurface::CNodes;
using Point = std::array<double, 3>;

std::vector<Point> Points(CNodes& nodes) {
  std::vector<Point> points;
  for (int32_t i = 0; i < nodes.Count(); ++i) {
    Point p{};
    nodes.GetNode(i, p[0], p[1], p[2]);
    points.push_back(p);
  }
  return points;
}

CNodes Filled(std::initializer_list<Point> points) {
  CNodes nodes;
  for (const Point& p : points) nodes.Add(p[0], p[1], p[2]);
  return nodes;
}

// Whether the points run clockwise around their mean, each turn less than a full circle.
bool Clockwise(const std::vector<Point>& points) {
  double cx = 0, cy = 0;
  for (const Point& p : points) cx += p[0], cy += p[1];
  cx /= points.size();
  cy /= points.size();
  double total = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % points.size()];
    double turn = std::atan2(b[1] - cy, b[0] - cx) - std::atan2(a[1] - cy, a[0] - cx);
    while (turn > std::numbers::pi) turn -= 2 * std::numbers::pi;
    while (turn < -std::numbers::pi) turn += 2 * std::numbers::pi;
    if (turn >= 0) return false;
    total += turn;
  }
  return std::fabs(total + 2 * std::numbers::pi) < 1e-9;
}

TEST(CNodes, KeepsPointsClockwiseAroundTheFirst) {
  CNodes nodes = Filled({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(Points(nodes), (std::vector<Point>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}));
  // A convex polygon's corners added in any order come back clockwise, starting at the first added.
  const std::vector<Point> hexagon = {{2, 0, 1}, {1, 1.7, 2}, {-1, 1.7, 3}, {-2, 0, 4}, {-1, -1.7, 5}, {1, -1.7, 6}};
  const int orders[][6] = {{0, 1, 2, 3, 4, 5}, {0, 3, 1, 5, 2, 4}, {4, 0, 2, 5, 1, 3}};
  for (const auto& order : orders) {
    CNodes polygon;
    for (const int k : order) polygon.Add(hexagon[k][0], hexagon[k][1], hexagon[k][2]);
    const std::vector<Point> got = Points(polygon);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], hexagon[static_cast<std::size_t>(order[0])]);
    EXPECT_TRUE(Clockwise(got)) << order[0] << order[1];
  }
}

TEST(CNodes, DropsRepeatsWithinTheTolerance) {
  struct Case {
    Point second;
    int32_t count;
  };
  const Case cases[] = {
      {{0.5, 0.5, 1}, 1},           {{0.5 + 1e-14, 0.5, 1 - 1e-14}, 1}, {{0.5, 0.5, 2}, 2},
      {{0.5 + 3e-14, 0.5, 1}, 2},   {{0.5, 0.5 - 3e-14, 1}, 2},
  };
  for (const Case& c : cases) {
    CNodes nodes = Filled({{0.5, 0.5, 1}, c.second});
    EXPECT_EQ(nodes.Count(), c.count) << c.second[0] << " " << c.second[1] << " " << c.second[2];
  }
  // A repeat of a later point is found as well, in line with point 0 and that point.
  CNodes nodes = Filled({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 0}, {1, 1, 0}});
  EXPECT_EQ(nodes.Count(), 3);
  // ...and so is a repeat while the list is unordered.
  CNodes unordered = Filled({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 3, 0}, {2, 2, 0}, {0, 3, 0}});
  EXPECT_EQ(unordered.Count(), 4);
}

TEST(CNodes, PointsInLineWithTheFirstAreSortedAroundTheirMean) {
  // (0.5, 0) lies in line with (0, 0) and (1, 0): the list is sorted by descending angle around the mean.
  CNodes nodes = Filled({{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}});
  const std::vector<Point> got = Points(nodes);
  EXPECT_EQ(got, (std::vector<Point>{{1, 0, 0}, {0.5, 0, 0}, {0, 0, 0}, {0.5, 1, 0}}));
  // The example: the triangle's three corners once sorted start below the positive x axis.
  CNodes triangle = Filled({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0.5, 0}});
  const std::vector<Point> sorted = Points(triangle);
  EXPECT_EQ(sorted, (std::vector<Point>{{1, 0, 0}, {0, 0, 0}, {0, 0.5, 0}, {0, 1, 0}}));
  // Many random points on a circle, added in random order with two in line through the first.
  std::mt19937 generator(3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  CNodes circle;
  circle.Add(1, 0, 0);
  circle.Add(-1, 0, 0);
  for (int i = 0; i < 40; ++i) {
    const double a = unit(generator) * 2 * std::numbers::pi;
    circle.Add(std::cos(a), std::sin(a), 0);
  }
  EXPECT_EQ(circle.Count(), 42);
  EXPECT_TRUE(Clockwise(Points(circle)));
}

TEST(CNodes, CapacityGrowsByFiveAndRemoveAllKeepsIt) {
  CNodes nodes;
  EXPECT_EQ(nodes.Capacity(), 0);
  nodes.Add(0, 0, 0);
  EXPECT_EQ(nodes.Capacity(), 5);
  for (int i = 1; i < 5; ++i) nodes.Add(std::cos(i), std::sin(i), 0);
  EXPECT_EQ(nodes.Capacity(), 5);
  nodes.Add(5, 5, 5);
  EXPECT_EQ(nodes.Count(), 6);
  EXPECT_EQ(nodes.Capacity(), 10);
  EXPECT_EQ(nodes.XData().Count(), 10);
  nodes.RemoveAll();
  EXPECT_EQ(nodes.Count(), 0);
  EXPECT_EQ(nodes.Capacity(), 10);
  nodes.Add(7, 8, 9);
  double x = 0, y = 0, z = 0;
  nodes.GetNode(0, x, y, z);
  EXPECT_EQ(x, 7.0);
  EXPECT_EQ(z, 9.0);
  EXPECT_EQ(nodes.YData()(0), 8.0);
  nodes.FreeAll();
  EXPECT_EQ(nodes.Count(), 0);
  EXPECT_EQ(nodes.Capacity(), 0);
  EXPECT_EQ(nodes.XData().Count(), 1);
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { nodes.GetNode(1, x, y, z); }), 9);
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { nodes.GetNode(-1, x, y, z); }), 9);
  nodes.Alloc(3);
  EXPECT_EQ(nodes.Capacity(), 3);
  EXPECT_EQ(nodes.XData().Count(), 3);
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { nodes.Alloc(-1); }), 9);
}

}  // namespace
