// Exact-sign predicates: a filtered floating-point evaluation with an exact fallback in
// floating-point expansions (sums of non-overlapping doubles).
#include "gridding/Predicates.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace bksurface {

namespace {

// x + y = a + b exactly, x the rounded sum.
inline void TwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bv = x - a;
  const double av = x - bv;
  y = (a - av) + (b - bv);
}

// x + y = a - b exactly.
inline void TwoDiff(double a, double b, double& x, double& y) {
  x = a - b;
  const double bv = a - x;
  const double av = x + bv;
  y = (a - av) + (bv - b);
}

// x + y = a * b exactly.
inline void TwoProduct(double a, double b, double& x, double& y) {
  x = a * b;
  y = std::fma(a, b, -x);
}

// An exact number as a sum of non-overlapping doubles in increasing magnitude, zeros dropped.
using Expansion = std::vector<double>;

Expansion Difference(double a, double b) {
  double x = 0, y = 0;
  TwoDiff(a, b, x, y);
  Expansion e;
  if (y != 0.0) e.push_back(y);
  if (x != 0.0 || e.empty()) e.push_back(x);
  return e;
}

// e + f: the two merged by magnitude, then carried through a chain of exact sums.
Expansion Sum(const Expansion& e, const Expansion& f) {
  std::vector<double> merged;
  merged.reserve(e.size() + f.size());
  std::size_t i = 0, j = 0;
  while (i < e.size() || j < f.size()) {
    if (j >= f.size() || (i < e.size() && std::fabs(e[i]) <= std::fabs(f[j]))) {
      merged.push_back(e[i++]);
    } else {
      merged.push_back(f[j++]);
    }
  }
  Expansion h;
  h.reserve(merged.size());
  double q = merged.empty() ? 0.0 : merged[0];
  for (std::size_t k = 1; k < merged.size(); ++k) {
    double sum = 0, err = 0;
    TwoSum(q, merged[k], sum, err);
    if (err != 0.0) h.push_back(err);
    q = sum;
  }
  if (q != 0.0 || h.empty()) h.push_back(q);
  return h;
}

Expansion Negated(Expansion e) {
  for (double& v : e) v = -v;
  return e;
}

// e * b.
Expansion Scale(const Expansion& e, double b) {
  Expansion h;
  h.reserve(2 * e.size());
  double q = 0, err = 0;
  TwoProduct(e[0], b, q, err);
  if (err != 0.0) h.push_back(err);
  for (std::size_t k = 1; k < e.size(); ++k) {
    double p1 = 0, p0 = 0;
    TwoProduct(e[k], b, p1, p0);
    double sum = 0;
    TwoSum(q, p0, sum, err);
    if (err != 0.0) h.push_back(err);
    TwoSum(p1, sum, q, err);
    if (err != 0.0) h.push_back(err);
  }
  if (q != 0.0 || h.empty()) h.push_back(q);
  return h;
}

Expansion Product(const Expansion& e, const Expansion& f) {
  Expansion result{0.0};
  for (const double component : f) result = Sum(result, Scale(e, component));
  return result;
}

double SignOf(const Expansion& e) { return e.empty() ? 0.0 : e.back(); }

}  // namespace

namespace predicates_detail {

double Orient2dExact(double ax, double ay, double bx, double by, double cx, double cy) {
  const Expansion acx = Difference(ax, cx), acy = Difference(ay, cy);
  const Expansion bcx = Difference(bx, cx), bcy = Difference(by, cy);
  return SignOf(Sum(Product(acx, bcy), Negated(Product(acy, bcx))));
}

double InCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  const Expansion adx = Difference(ax, dx), ady = Difference(ay, dy);
  const Expansion bdx = Difference(bx, dx), bdy = Difference(by, dy);
  const Expansion cdx = Difference(cx, dx), cdy = Difference(cy, dy);
  const Expansion alift = Sum(Product(adx, adx), Product(ady, ady));
  const Expansion blift = Sum(Product(bdx, bdx), Product(bdy, bdy));
  const Expansion clift = Sum(Product(cdx, cdx), Product(cdy, cdy));
  const Expansion bc = Sum(Product(bdx, cdy), Negated(Product(cdx, bdy)));
  const Expansion ca = Sum(Product(cdx, ady), Negated(Product(adx, cdy)));
  const Expansion ab = Sum(Product(adx, bdy), Negated(Product(bdx, ady)));
  return SignOf(Sum(Sum(Product(alift, bc), Product(blift, ca)), Product(clift, ab)));
}

}  // namespace predicates_detail

}  // namespace bksurface
