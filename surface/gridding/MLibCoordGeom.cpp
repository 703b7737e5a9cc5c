// Coordinate geometry routines.
#include "gridding/MLibCoordGeom.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "gridding/MLibMaths.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

// Answers plane and space geometry questions purely from the arguments: nothing is stored between
// calls, and results come back by value or through references. The triangle routines all go
// through Barycentric, and the triangle tests then let InTriangle judge the three weights. Array
// forms check their subscripts first and then share the arithmetic of the raw pointer forms. A
// rotation takes two calls, BuildTransformationMatrix once and then TransformPoint for each point.
// RunSelfTest drives four self-tests through a function table, and the two polygon ones share
// RunPolygonCases.
constexpr double kEps = MLibCoordGeom::kEpsilon;
constexpr double kDeltaTol = MLibCoordGeom::kDelta;
// The degree factor of the rotation matrix (3.1415926 / 180, not the exact pi / 180).
constexpr double kDegreeFactor = 0.017453292222222222;

// A template so that checked Corners copies and plain pointers run through one formula. Each
// weight is the signed area of the triangle formed by the point and the two other corners, divided
// by the whole signed area, so either winding gives the same weights. For corners (0,0), (1,0),
// (0,1) and the point (0.25, 0.25), d is 1 and the weights are 0.5, 0.25 and 0.25.
template <class Coords>
void Barycentric(double x, double y, const Coords& px, const Coords& py, double& b0, double& b1, double& b2) {
  const double x0 = px[0], x1 = px[1], x2 = px[2];
  const double y0 = py[0], y1 = py[1], y2 = py[2];
  const double d = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
  // d is twice the signed area. Below the tolerance the division would be meaningless, and three
  // weights of -1 make InTriangle answer false.
  if (std::fabs(d) < kEps) {
    b0 = b1 = b2 = -1.0;
    return;
  }
  b0 = ((y2 - y) * (x1 - x) - (y1 - y) * (x2 - x)) / d;
  b1 = ((y0 - y) * (x2 - x) - (y2 - y) * (x0 - x)) / d;
  b2 = ((y1 - y) * (x0 - x) - (y0 - y) * (x1 - x)) / d;
}

// The near-zero test comes first, so a weight such as -1e-17 left by rounding counts as lying on
// the border, not outside. A clearly negative weight ends the test with atVertex still false.
bool InTriangle(double b0, double b1, double b2, bool* atVertex) {
  if (atVertex != nullptr) *atVertex = false;
  int zeros = 0;
  for (const double b : {b0, b1, b2}) {
    if (std::fabs(b) < kDeltaTol) {
      ++zeros;
    } else if (b <= -kDeltaTol) {
      return false;
    }
  }
  // The weights sum to 1, so two zeros put the whole weight on the third corner. One zero means
  // the point is on an edge.
  if (zeros == 2 && atVertex != nullptr) *atVertex = true;
  return true;
}

// The first three elements of a 0-based array, checked (error 9 for a shorter array).
struct Corners {
  double v[3];
  // The subscripts are checked once here, so the arithmetic can then read the copies without
  // further checks.
  explicit Corners(const platform::DoubleArray& a) : v{a(0), a(1), a(2)} {}
  double operator[](int i) const { return v[i]; }
};

int16_t NextCounter(int16_t counter) {
  // Raising here keeps the narrowing cast below from wrapping to a negative entry number.
  if (counter == INT16_MAX) platform::Raise(platform::err::kOverflow, "MLibCoordGeom.RunSelfTest");
  return static_cast<int16_t>(counter + 1);
}

const char* FlagText(bool flag) { return flag ? "True" : "False"; }

}  // namespace

// The elements are those of Rz(c) * Ry(b) * Rx(a) for column vectors, so the turn about x acts
// first. With b = 90 and the other angles 0, m(3, 1) is -1 and (100, 0, 0) goes to about (0, 0,
// -100).
void MLibCoordGeom::BuildTransformationMatrix(double a, double b, double c, platform::DoubleArray& m) {
  const double ra = a * kDegreeFactor;
  const double rb = b * kDegreeFactor;
  const double rc = c * kDegreeFactor;
  const double sa = std::sin(ra), ca = std::cos(ra);
  const double sb = std::sin(rb), cb = std::cos(rb);
  const double sc = std::sin(rc), cc = std::cos(rc);
  // Gives the caller's array the 1-based shape that TransformPoint reads, whatever its bounds were
  // before.
  m.ReDim({1, 3}, {1, 3});
  m(1, 1) = cc * cb;
  m(1, 2) = cc * sb * sa - sc * ca;
  m(1, 3) = cc * sb * ca + sc * sa;
  m(2, 1) = sc * cb;
  m(2, 2) = sc * sb * sa + cc * ca;
  m(2, 3) = sc * sb * ca - cc * sa;
  m(3, 1) = -sb;
  m(3, 2) = sa * cb;
  m(3, 3) = ca * cb;
}

void MLibCoordGeom::TransformPoint(double x, double y, double z, const platform::DoubleArray& m, double& xo,
                                   double& yo, double& zo) {
  // The point arrives by value, so a caller may pass the same variables as input and output, as
  // test_TransformPoint does. Reordering the terms of a sum can change its last bits.
  const double rx = y * m(1, 2) + x * m(1, 1) + z * m(1, 3);
  const double ry = y * m(2, 2) + x * m(2, 1) + z * m(2, 3);
  const double rz = y * m(3, 2) + x * m(3, 1) + z * m(3, 3);
  xo = rx;
  yo = ry;
  zo = rz;
}

void MLibCoordGeom::BarycentricCoordinates(double x, double y, const platform::DoubleArray& px,
                                           const platform::DoubleArray& py, double& b0, double& b1, double& b2) {
  Barycentric(x, y, Corners(px), Corners(py), b0, b1, b2);
}

void MLibCoordGeom::BarycentricCoordinates(double x, double y, const double px[3], const double py[3], double& b0,
                                           double& b1, double& b2) {
  Barycentric(x, y, px, py, b0, b1, b2);
}

bool MLibCoordGeom::PointInPolygonTest(double x, double y, const platform::DoubleArray& px,
                                       const platform::DoubleArray& py, bool* atVertex) {
  // InTriangle clears the flag too, but Corners may raise before that call, and the caller's flag
  // is then already false.
  if (atVertex != nullptr) *atVertex = false;
  double b0 = 0, b1 = 0, b2 = 0;
  Barycentric(x, y, Corners(px), Corners(py), b0, b1, b2);
  return InTriangle(b0, b1, b2, atVertex);
}

bool MLibCoordGeom::PointInPolygonTest(double x, double y, const double px[3], const double py[3], bool* atVertex) {
  double b0 = 0, b1 = 0, b2 = 0;
  Barycentric(x, y, px, py, b0, b1, b2);
  return InTriangle(b0, b1, b2, atVertex);
}

bool MLibCoordGeom::IsPointInPolygon(double x, double y, const platform::DoubleArray& px,
                                     const platform::DoubleArray& py, int32_t n) {
  if (n < 1) return false;
  // The bounds are contiguous, so checking the first and last subscripts covers all n corners.
  // This has to happen before the call below, which reads through bare pointers.
  for (const platform::DoubleArray* a : {&px, &py})
    if (!a->Contains(0) || !a->Contains(n - 1)) platform::RaiseSubscriptOutOfRange();
  return IsPointInPolygon(x, y, &px(0), &py(0), n);
}

// Counts the edges crossed by a ray running from the point towards larger x; an odd count means
// inside. In the square (0,0), (0,1), (1,1), (1,0) the point (0.5, 0.5) crosses only the edge at x
// = 1, so it is inside. Because x is compared with a strict less-than, (0, 0.5) on the left edge
// is inside and (1, 0.5) on the right edge is not.
bool MLibCoordGeom::IsPointInPolygon(double x, double y, const double* px, const double* py, int32_t n) noexcept {
  if (n < 1) return false;
  bool inside = false;
  // j trails i by one corner, and starting at the last corner closes the polygon without a
  // repeated first point.
  int32_t j = n - 1;
  for (int32_t i = 0; i < n; ++i) {
    const double xi = px[i], yi = py[i], xj = px[j], yj = py[j];
    // The second test runs only when the edge crosses the point's height, so yj differs from yi.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    j = i;
  }
  return inside;
}

bool MLibCoordGeom::IsPointInPolygonInclusive(double x, double y, const platform::DoubleArray& px,
                                              const platform::DoubleArray& py, int32_t n) {
  // The cheaper crossing test settles interior points. Only points it rejects, including those on
  // borders it leaves out, go on to the edge search.
  if (IsPointInPolygon(x, y, px, py, n)) return true;
  // Without this, j would start at -1 or lower.
  if (n < 1) return false;
  int32_t j = n - 1;
  for (int32_t i = 0; i < n; ++i) {
    const double xi = px(i), yi = py(i), xj = px(j), yj = py(j);
    const bool betweenX = (xj <= x && x <= xi) || (xi <= x && x <= xj);
    const bool betweenY = (yj <= y && y <= yi) || (yi <= y && y <= yj);
    // The distance is to the infinite line, so the two range tests are needed to keep the point
    // within the edge's own extent. For the edge (3,2) to (0,0), the point (1.5, 1) is in both
    // ranges at distance 0, while (6, 4) is also on the line but fails the ranges. If both corners
    // coincide, the ranges shrink to that single point.
    if (betweenX && betweenY && !(DistancePointToLine(xj, yj, 0.0, xi, yi, 0.0, x, y, 0.0) >= kEps)) return true;
    j = i;
  }
  return false;
}

// Solves P1 + t(P2 - P1) = P3 + s(P4 - P3) by cross products, where den is the cross product of
// the two directions. For (0,0)-(2,2) and (0,2)-(2,0), den is -8 and nt is -4, so t and s are both
// 0.5 and the crossing is (1, 1).
bool MLibCoordGeom::LineSegmentsIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                          double y4, double& xi, double& yi, bool& collinear) {
  collinear = false;
  const double den = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
  const double nt = (y1 - y3) * (x4 - x3) - (x1 - x3) * (y4 - y3);
  if (std::fabs(den) < kEps) {
    // With parallel directions, a nonzero nt means that the first point is off the second
    // segment's line, so the two cannot meet.
    if (std::fabs(nt) >= kEps) return false;
    // Set before the overlap is tested, so collinear can be true while the answer is false. xi and
    // yi stay untouched on this path.
    collinear = true;
    // Collinear points can be compared along a single coordinate. x serves unless the first
    // segment is vertical, where all x values would coincide and y must be used.
    const bool useX = std::fabs(x1 - x2) >= kEps;
    const double u1 = useX ? x1 : y1, u2 = useX ? x2 : y2, u3 = useX ? x3 : y3, u4 = useX ? x4 : y4;
    const double low2 = MLibMaths::Min(u3, u4);
    return MLibMaths::Min(u1, u2) <= low2 && low2 <= MLibMaths::Max(u1, u2);
  }
  const double t = nt / den;
  const double s = ((x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3)) / den;
  // True when the parameter is below 0 or above 1 by at least the tolerance, so segments that only
  // touch at an end still count as meeting.
  const auto outside = [](double p) {
    return (std::fabs(p) >= kEps && p < kEps) || (std::fabs(p - 1.0) >= kEps && p - 1.0 >= kEps);
  };
  if (outside(t) || outside(s)) return false;
  // Written only after both parameters have passed, so a false answer leaves the caller's xi and
  // yi as they were.
  xi = (x2 - x1) * t + x1;
  yi = (y2 - y1) * t + y1;
  return true;
}

// The cross product of P - A with the unit direction of the line has the perpendicular distance as
// its length. For A (1,1,1), B (3,0,4) and P (1,2,1) the unscaled product is (-3, 0, 2), and
// dividing by the direction's length gives sqrt(13/14). UnitVector3d returns zeros for coinciding
// A and B, which makes the product, and so the distance, 0.
double MLibCoordGeom::DistancePointToLine(double xa, double ya, double za, double xb, double yb, double zb, double xp,
                                          double yp, double zp) {
  double dx = 0, dy = 0, dz = 0;
  MLibMaths::VectorDifference3d(xa, ya, za, xb, yb, zb, dx, dy, dz);
  double ux = 0, uy = 0, uz = 0;
  MLibMaths::UnitVector3d(dx, dy, dz, ux, uy, uz);
  double px = 0, py = 0, pz = 0;
  MLibMaths::VectorDifference3d(xp, yp, zp, xa, ya, za, px, py, pz);
  double cx = 0, cy = 0, cz = 0;
  MLibMaths::CrossProduct3d(px, py, pz, ux, uy, uz, cx, cy, cz);
  return MLibMaths::VectorLength3d(cx, cy, cz);
}

void MLibCoordGeom::RunSelfTest(int16_t start, int16_t& counter, platform::StringArray& names,
                                platform::StringArray& results, platform::StringArray& messages) {
  using Test = bool (*)(std::string&);
  // The position in this table fixes the entry: the first test goes to start, the next to start +
  // 1. The three result tables must have room for as many entries as there are tests.
  static constexpr Test kTests[] = {test_DistancePointToLine, test_IsPointInPolygon, test_IsPointInPolygonInclusive,
                                    test_TransformPoint};
  // start - 1 would not fit in 16 bits for this value.
  if (start == INT16_MIN) platform::Raise(platform::err::kOverflow, "MLibCoordGeom.RunSelfTest");
  counter = static_cast<int16_t>(start - 1);
  for (const Test test : kTests) {
    // Stands outside the try block, so a counter overflow ends the whole run instead of being
    // filed as a failed test.
    counter = NextCounter(counter);
    // Declared outside the try block so that the handler can still file the name, which each test
    // sets before doing anything else.
    std::string name;
    try {
      const bool passed = test(name);
      names(counter) = name;
      results(counter) = FlagText(passed);
    } catch (...) {
      const platform::Error error = platform::CurrentError();
      names(counter) = name;
      // Messages are written only when a test throws; a test that merely answers false leaves its
      // message entry unchanged.
      messages(counter) = error.Description();
      results(counter) = FlagText(false);
    }
  }
}

bool MLibCoordGeom::test_DistancePointToLine(std::string& name) {
  name = "MLibCoordGeom.test_DistancePointToLine";
  // The first case has a skew line in space, the second a point on the line itself, where the
  // distance must vanish.
  bool passed = std::fabs(DistancePointToLine(1, 1, 1, 3, 0, 4, 1, 2, 1) - std::pow(13.0 / 14.0, 0.5)) <= kEps;
  passed = passed && DistancePointToLine(1, 1, 0, 3, 1, 0, 2, 1, 0) <= kEps;
  return passed;
}

namespace {

// One point of a point-in-polygon self-test: what each test expects, and whether the strict test checks it.
struct PolygonCase {
  double x;
  double y;
  bool strict;
  bool inclusive;
  // When false, the strict field is never read, as for border points whose strict answer depends
  // on the side they lie on. The inclusive test ignores this flag and checks every case.
  bool strictChecks;
};

// n must match the length of both arrays, since it is what the tests pass as the corner count.
// MakePolygon takes it from the x list, so both lists need equal length.
struct Polygon {
  platform::DoubleArray x;
  platform::DoubleArray y;
  int32_t n;
  std::vector<PolygonCase> cases;
};

Polygon MakePolygon(std::initializer_list<double> xs, std::initializer_list<double> ys,
                    std::vector<PolygonCase> cases) {
  return {platform::DoubleArray::FromList(xs), platform::DoubleArray::FromList(ys), static_cast<int32_t>(xs.size()),
          std::move(cases)};
}

// The polygons and points that both point-in-polygon self-tests use; the triangle has a list of
// its own for each test.
bool RunPolygonCases(bool inclusive) {
  // The strict triangle list pins down which border points the crossing test accepts. At (0, 0)
  // the left side gives 0 < 0, which fails, and the right side 0 < 6, which holds, so one crossing
  // makes it inside. At (6, 0) both comparisons fail and it is outside.
  const Polygon polygons[] = {
      MakePolygon({0, 0, 1, 1}, {0, 1, 1, 0}, {{0.5, 0.5, true, true, true}, {0, 0.5, true, true, true}}),
      MakePolygon({0, 0, 2, 4, 5, 3}, {0, 5, 3, 4, 2, 2},
                  {{1, 2, true, true, true},
                   {-1, 1, false, false, true},
                   {2, 2.9, true, true, true},
                   {3, 2.1, true, true, true},
                   {3, 1.9, false, false, true},
                   {0, 2, false, true, false},
                   {1, 4, false, true, false},
                   {3, 3.5, false, true, false},
                   {4.5, 3, false, true, false},
                   {4, 2, false, true, false},
                   {1.5, 1, false, true, false}}),
      MakePolygon({0, 0, 3, 2, 5, 5}, {0, 5, 3, 5, 5, 0},
                  {{1, 2, true, true, true}, {-1, 1, false, false, true}, {3, 3, true, true, true},
                   {1, 5, false, false, true}}),
      inclusive ? MakePolygon({0, 3, 6}, {0, 3, 0},
                              {{0, 0, false, true, false},
                               {6, 0, false, true, false},
                               {3, 3, false, true, false},
                               {0, 0, false, true, false},
                               {1.5, 1.50001, false, false, false},
                               {4.5, 1.5, false, true, false},
                               {1, 0, false, true, false}})
                : MakePolygon({0, 3, 6}, {0, 3, 0},
                              {{0, 0, true, false, true},
                               {6, 0, false, false, true},
                               {3, 3, false, false, true},
                               {0, 0, true, false, true},
                               {1.5, 1.5000001, false, false, true},
                               {4.5, 1.5, false, false, true},
                               {4.5, 1.5, false, false, true}}),
  };
  bool passed = true;
  for (const Polygon& p : polygons)
    for (const PolygonCase& c : p.cases) {
      if (inclusive) {
        passed = passed && MLibCoordGeom::IsPointInPolygonInclusive(c.x, c.y, p.x, p.y, p.n) == c.inclusive;
      } else if (c.strictChecks) {
        passed = passed && MLibCoordGeom::IsPointInPolygon(c.x, c.y, p.x, p.y, p.n) == c.strict;
      }
    }
  return passed;
}

}  // namespace

bool MLibCoordGeom::test_IsPointInPolygon(std::string& name) {
  name = "MLibCoordGeom.test_IsPointInPolygon";
  return RunPolygonCases(false);
}

bool MLibCoordGeom::test_IsPointInPolygonInclusive(std::string& name) {
  name = "MLibCoordGeom.test_IsPointInPolygonInclusive";
  return RunPolygonCases(true);
}

bool MLibCoordGeom::test_TransformPoint(std::string& name) {
  name = "MLibCoordGeom.test_TransformPoint";
  struct Case {
    double a, b, c;
    double x, y, z;
    double ex, ey, ez;
    // Exact cases use zero angles or a point on the turning axis, where no rounding arises. The
    // others compare within 0.001, because their expected values are rounded to four decimals.
    bool exact;
    // Repeated application checks that rotations compose. Three angles of 90 map (x, y, z) to (z,
    // y, -x), a quarter turn about y, so four passes bring (100, 200, 300) back to itself.
    int times;
  };
  const Case cases[] = {
      {0, 0, 0, 100, 0, 0, 100, 0, 0, true, 1},
      {1, 0, 0, 100, 0, 0, 100, 0, 0, true, 1},
      {0, 1, 0, 100, 0, 0, 99.9848, 0, -1.7452, false, 1},
      {0, 0, 1, 100, 0, 0, 99.9848, 1.7452, 0, false, 1},
      {1, 1, 0, 100, 0, 0, 99.9848, 0, -1.7452, false, 1},
      {0, 45, 45, 100, 0, 0, 50, 50, -70.7107, false, 1},
      {0, 0, 0, 100, 200, 0, 100, 200, 0, true, 1},
      {1, 0, 0, 100, 200, 0, 100, 199.9695, 3.4905, false, 1},
      {0, 1, 0, 100, 200, 0, 99.9848, 200, -1.7452, false, 1},
      {30, 30, 0, 100, 200, 0, 136.6025, 173.2051, 36.6025, false, 1},
      {90, 90, 90, 100, 0, 0, 0, 0, -100, false, 1},
      {90, 90, 90, 0, 100, 0, 0, 100, 0, false, 1},
      {90, 90, 90, 0, 0, 100, 100, 0, 0, false, 1},
      {90, 90, 90, 100, 200, 300, 100, 200, 300, false, 4},
  };
  bool passed = true;
  for (const Case& c : cases) {
    platform::DoubleArray m;
    BuildTransformationMatrix(c.a, c.b, c.c, m);
    double x = c.x, y = c.y, z = c.z;
    for (int k = 0; k < c.times; ++k) TransformPoint(x, y, z, m, x, y, z);
    if (c.exact) {
      passed = passed && x == c.ex && y == c.ey && z == c.ez;
    } else {
      passed = passed && std::fabs(x - c.ex) <= 0.001 && std::fabs(y - c.ey) <= 0.001 && std::fabs(z - c.ez) <= 0.001;
    }
  }
  return passed;
}

}  // namespace bksurface
