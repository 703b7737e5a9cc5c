// CInterpolate's least-squares polynomial fits: the curve fit by polynomials orthonormal over the
// data points (no normal equations), the surface fit by normal equations solved with Gaussian
// elimination and partial pivoting, their evaluation, and the self-tests of both fits.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "utilities/CInterpolate.h"

namespace bku {

namespace {

std::string SourceOf(const char* procedure) { return std::string(kAppTitle) + ".CInterpolate." + procedure; }

// Marked noreturn so that the checks below can sit on one line without a return after them, and
// the compiler knows the code that follows runs with the condition ruled out.
[[noreturn]] void RaiseIn(int32_t number, const char* procedure, std::string description) {
  platform::Raise(number, SourceOf(procedure), std::move(description));
}

// Floating-point results checked as the automation arithmetic does: an infinite or undefined
// value raises overflow (6), a division by zero 11 (0 / 0 is 6), a negative square root 5.
class Checked {
public:
  explicit Checked(const char* procedure) : procedure_(procedure) {}
  // Passes a finite value through unchanged, so it can wrap each step of a running sum. The first
  // step that overflows raises, before later steps can spread an infinity or NaN into the results.
  double operator()(double v) const {
    if (!std::isfinite(v)) platform::Raise(platform::err::kOverflow, SourceOf(procedure_));
    return v;
  }
  double Div(double a, double b) const {
    if (b == 0.0) {
      // 3 / 0 raises division by zero, while 0 / 0 and NaN / 0 raise overflow. The zero test comes
      // before the division, since the quotient alone would end up as overflow in both cases.
      platform::Raise(a == 0.0 || std::isnan(a) ? platform::err::kOverflow : platform::err::kDivisionByZero,
                      SourceOf(procedure_));
    }
    return (*this)(a / b);
  }
  double Sqrt(double v) const {
    // Written as a negated comparison so that NaN, for which every ordered comparison is false, is
    // refused together with negative values.
    if (!(v >= 0.0)) platform::Raise(platform::err::kInvalidProcedureCall, SourceOf(procedure_));
    return (*this)(std::sqrt(v));
  }

private:
  const char* procedure_;
};

// A one-dimensional data array that must hold the indices first to last, all finite.
void RequireData(const platform::DoubleArray& a, const char* name, int32_t first, int32_t last, const char* procedure) {
  const std::string range = std::to_string(first) + " to " + std::to_string(last);
  // Both ends are tested before the loop reads an element. The array may reach beyond the range;
  // values outside first to last are not looked at.
  if (!a.Contains(first) || !a.Contains(last)) {
    RaiseIn(platform::err::kSubscriptOutOfRange, procedure,
            std::string("The ") + name + " data does not hold the indices " + range);
  }
  for (int32_t i = first; i <= last; ++i) {
    if (!std::isfinite(a(i))) {
      RaiseIn(platform::err::kInvalidPropertyValue, procedure,
              std::string("The ") + name + " value at index " + std::to_string(i) + " is not a finite number");
    }
  }
}

// Working storage of the surface evaluation: a few powers on the stack, more on the heap.
class PowerBuffer {
public:
  explicit PowerBuffer(std::size_t n) {
    // Up to 24 elements stay in the array and large_ stays empty, which is also how operator[]
    // tells the two stores apart. Both start as zeros.
    if (n > small_.size()) large_.resize(n);
  }
  double& operator[](std::size_t i) { return large_.empty() ? small_[i] : large_[i]; }

private:
  std::array<double, 24> small_{};
  std::vector<double> large_;
};

// The fit self-tests' expected values are met to within rounding, not bit for bit: powers, square
// roots and the order of the sums leave a few units in the last place.
bool AgreesWith(double value, double expected) { return std::fabs(value - expected) <= 1e-12 * std::fabs(expected); }

}  // namespace

// Builds the fit one degree at a time. p and q hold the current and previous orthonormal
// polynomials at the points, b and a hold their power coefficients, f the fitted values and c the
// power coefficients of the fit. Raising the degree adds one projection and leaves the earlier
// ones untouched. On return arCoeffs(j) belongs to x^(j-1).
void CInterpolate::OneDPolynomialFit(const platform::DoubleArray& arX, const platform::DoubleArray& arY,
                                     int32_t anFitOrder, platform::DoubleArray& arCoeffs, double& arStdDev) const {
  static constexpr const char* kProc = "OneDPolynomialFit";
  const Checked ck(kProc);
  if (arX.Rank() != 1) {
    RaiseIn(platform::err::kSubscriptOutOfRange, kProc,
            arX.IsAllocated() ? "The X data is not one-dimensional" : "The X data is not allocated");
  }
  if (anFitOrder < 0) RaiseIn(platform::err::kInvalidPropertyValue, kProc, "The fit order must be 0 or more");
  const int32_t m = anFitOrder;
  // Y is read at X's indices, so it must cover X's range whatever its own bounds are.
  const int32_t lower = arX.LBound(1);
  const int32_t n = arX.Count(1);
  if (n == 0) RaiseIn(platform::err::kSubscriptOutOfRange, kProc, "The X data has no points");

  arStdDev = 0.0;
  // Sized by the number of points, not by the order: four points and order 2 give elements 1 to 4,
  // of which 1 to 3 are written here. The resize and the zeroed deviation come before the data
  // checks, so a refused fit has already replaced the caller's values.
  arCoeffs.ReDim(platform::Bounds{1, n});
  RequireData(arX, "X", lower, lower + n - 1, kProc);
  RequireData(arY, "Y", lower, lower + n - 1, kProc);
  // This also guards memory: the code below writes arCoeffs up to m + 1, which now cannot pass n.
  if (m >= n) {
    RaiseIn(platform::err::kSubscriptOutOfRange, kProc,
            "A fit of order " + std::to_string(m) + " needs at least " + std::to_string(m + 1) + " points, not " +
                std::to_string(n));
  }

  // Points and working vectors indexed from 1 as the recurrence numbers them.
  std::vector<double> x(n + 1), y(n + 1), p(n + 1), q(n + 1), f(n + 1);
  // Index 0 is spare and m + 1 is the last one used. The zeros these vectors start with matter:
  // they stand for the polynomial before the constant, so the terms with q and a vanish in the
  // first pass of the recurrence.
  std::vector<double> b(m + 2), a(m + 2), c(m + 2);
  for (int32_t i = 1; i <= n; ++i) {
    x[i] = arX(lower + i - 1);
    y[i] = arY(lower + i - 1);
  }
  if (m >= 1) {
    // The orthonormal polynomials degenerate (a normalisation by zero) with fewer distinct X than coefficients.
    std::vector<double> sorted(x.begin() + 1, x.end());
    // std::unique drops equal neighbours, so equal X values must first be brought together. X
    // values 1, 2, 1 sort to 1, 1, 2 and count as 2 distinct, too few for order 2.
    std::sort(sorted.begin(), sorted.end());
    const auto distinct = std::unique(sorted.begin(), sorted.end()) - sorted.begin();
    if (distinct < m + 1) {
      RaiseIn(platform::err::kOverflow, kProc,
              "A fit of order " + std::to_string(m) + " needs at least " + std::to_string(m + 1) +
                  " different X values, not " + std::to_string(distinct));
    }
  }

  // Captures by reference, so each call measures the fitted values f as they stand at that moment.
  // The divisor is n - 1 whatever the order of the fit.
  const auto deviation = [&]() {
    double sum = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
      const double e = ck(f[i] - y[i]);
      sum = ck(e * e + sum);
    }
    if (n == 1) RaiseIn(platform::err::kOverflow, kProc, "The standard deviation of a single point is undefined");
    return ck.Sqrt(ck.Div(sum, n - 1));
  };

  const double s = ck.Sqrt(n);
  // The constant polynomial scaled so that its squares sum to 1 over the points. With four points
  // each value is 0.5.
  for (int32_t i = 1; i <= n; ++i) p[i] = ck.Div(1.0, s);
  double d = s;
  double alpha = 0.0;
  // alpha is the mean of X weighted by p squared, which centres the next polynomial. For X = 1, 2,
  // 3, 4 it is 0.25 * 10 = 2.5.
  for (int32_t i = 1; i <= n; ++i) alpha = ck(p[i] * p[i] * x[i] + alpha);
  double g = 0.0;
  // g is the projection of Y on the current polynomial. For Y = 0, 5, 15, 80 it is 0.5 * 100 = 50,
  // so c[1] becomes 50 * 0.5 = 25, the mean of Y.
  for (int32_t i = 1; i <= n; ++i) g = ck(p[i] * y[i] + g);
  b[1] = ck.Div(1.0, d);
  c[1] = ck(g * b[1]);
  for (int32_t i = 1; i <= n; ++i) f[i] = ck(g * p[i] + f[i]);

  // The loop below starts at degree 1 and is what stores the results for higher orders, so order 0
  // has to store its own. With a single point the coefficient is stored before deviation() raises.
  if (m == 0) {
    arCoeffs(1) = c[1];
    arStdDev = deviation();
    return;
  }
  for (int32_t k = 2; k <= m + 1; ++k) {
    // The previous norm and centre are saved because d and alpha are overwritten in this pass,
    // while the coefficient update further down still needs the old values.
    const double beta = d;
    const double al = alpha;
    d = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
      // The old value is kept until p[i] is formed, since that formula still reads q[i] from two
      // degrees back.
      const double t = p[i];
      p[i] = ck((x[i] - al) * p[i] - beta * q[i]);
      q[i] = t;
      d = ck(p[i] * p[i] + d);
    }
    d = ck.Sqrt(d);
    for (int32_t i = 1; i <= n; ++i) p[i] = ck.Div(p[i], d);
    // alpha and g must be summed after p has been normalised; the next pass and the projection
    // both assume squares that sum to 1.
    alpha = 0.0;
    g = 0.0;
    for (int32_t i = 1; i <= n; ++i) alpha = ck(p[i] * p[i] * x[i] + alpha);
    for (int32_t i = 1; i <= n; ++i) g = ck(y[i] * p[i] + g);
    // Downwards, so that b(j - 1) is still the previous polynomial's coefficient when b(j) is formed.
    for (int32_t j = k; j >= 0; --j) {
      const double old = b[j];
      // Multiplying by x moves a coefficient up one power, hence b[j - 1]. The constant term at j
      // = 1 has nothing below it.
      const double r = j >= 2 ? b[j - 1] : 0.0;
      b[j] = ck.Div(ck(r - al * b[j] - beta * a[j]), d);
      a[j] = old;
    }
    for (int32_t i = 1; i <= n; ++i) f[i] = ck(g * p[i] + f[i]);
    // Entries of b above k are still zero, so running to m + 1 leaves the higher coefficients
    // unchanged. Each pass overwrites the results, and the last one leaves the fit of order m.
    for (int32_t j = 1; j <= m + 1; ++j) {
      c[j] = ck(g * b[j] + c[j]);
      arCoeffs(j) = c[j];
    }
    arStdDev = deviation();
  }
}

double CInterpolate::OneDPolynomialInterpolate(double arX, const platform::DoubleArray& arCoeffs) const {
  static constexpr const char* kProc = "OneDPolynomialInterpolate";
  if (!arCoeffs.IsAllocated()) RaiseIn(platform::err::kSubscriptOutOfRange, kProc, "The coefficients are not allocated");
  const int32_t upper = arCoeffs.UBound(1);
  // An upper bound below 1 means no coefficient to add, and the result is 0. This is decided
  // before the rank and lower bound are checked.
  if (upper < 1) return 0.0;
  if (arCoeffs.Rank() != 1 || arCoeffs.LBound(1) > 1) {
    RaiseIn(platform::err::kSubscriptOutOfRange, kProc, "The coefficients must be one-dimensional and hold index 1");
  }
  if (std::isnan(arX)) RaiseIn(platform::err::kInvalidPropertyValue, kProc, "The X value is not a number");
  double r = 0.0;
  // Sums up to the array's upper bound, not to a fit order. Coefficients 37.5, -50, 15 at 2.5 give
  // 37.5 - 125 + 93.75 = 6.25. std::pow(0, 0) is 1, so the constant term survives at X = 0.
  for (int32_t j = 1; j <= upper; ++j) r = std::pow(arX, j - 1) * arCoeffs(j) + r;
  return Checked(kProc)(r);
}

// Fits the terms y^a x^b with a + b up to the order. One pass over the points collects the
// moments, from which the normal equations are filled, solved and written back as arCoeffs(a, b).
// Both outputs are left alone until the solution is complete.
void CInterpolate::TwoDPolynomialFit(const platform::DoubleArray& arXData, const platform::DoubleArray& arYData,
                                     const platform::DoubleArray& arZData, int32_t anFitOrder,
                                     platform::DoubleArray& arCoeffs, double& arRMSDeviation) const {
  static constexpr const char* kProc = "TwoDPolynomialFit";
  const Checked ck(kProc);
  if (arXData.Rank() != 1) {
    RaiseIn(platform::err::kSubscriptOutOfRange, kProc,
            arXData.IsAllocated() ? "The X data is not one-dimensional" : "The X data is not allocated");
  }
  if (anFitOrder < 0) RaiseIn(platform::err::kInvalidPropertyValue, kProc, "The fit order must be 0 or more");
  const int32_t m = anFitOrder;
  // Counts from index 0, so data starting at index 1 is refused by the check below.
  const int32_t points = arXData.UBound(1) + 1;
  if (points <= 0) RaiseIn(platform::err::kSubscriptOutOfRange, kProc, "The X data has no points");
  RequireData(arXData, "X", 0, points - 1, kProc);
  RequireData(arYData, "Y", 0, points - 1, kProc);
  RequireData(arZData, "Z", 0, points - 1, kProc);
  // Order 3 gives 4 * 5 / 2 = 10 terms. The 64-bit product keeps a huge order from overflowing
  // before it is compared; once it is known not to exceed the points, it fits 32 bits again.
  const int64_t nterms64 = (static_cast<int64_t>(m) + 1) * (static_cast<int64_t>(m) + 2) / 2;
  if (nterms64 > points) {
    // Fewer points than terms leave the normal equations singular.
    RaiseIn(platform::err::kDivisionByZero, kProc,
            "A fit of order " + std::to_string(m) + " needs at least " + std::to_string(nterms64) + " points, not " +
                std::to_string(points));
  }
  const int32_t nterms = static_cast<int32_t>(nterms64);

  // Moment sums S(i, j) = sum of y^(i-1) x^(j-1), M(i, j) = sum of z y^(i-1) x^(j-1), indexed from 1.
  const int32_t ws = 2 * m + 2;
  const int32_t wm = m + 2;
  std::vector<double> sums(static_cast<std::size_t>(ws) * ws), zsums(static_cast<std::size_t>(wm) * wm);
  const auto S = [&](int32_t i, int32_t j) -> double& { return sums[static_cast<std::size_t>(i) * ws + j]; };
  const auto M = [&](int32_t i, int32_t j) -> double& { return zsums[static_cast<std::size_t>(i) * wm + j]; };
  double sz = 0.0;
  for (int32_t k = 0; k < points; ++k) sz = ck(arZData(k) + sz);
  if (m != 0) {
    std::vector<double> t(ws);
    for (int32_t k = 0; k < points; ++k) {
      const double x = arXData(k);
      const double y = arYData(k);
      const double z = arZData(k);
      // While row i is handled, t[j] becomes y^(i-1) x^(j-1). The first row fills in the powers of
      // x, and each later row multiplies once more by y.
      t[1] = 1.0;
      double xp = 1.0;
      for (int32_t i = 2; i <= 2 * m + 1; ++i) {
        xp = ck(xp * x);
        t[i] = xp;
        if (i <= m + 1) M(1, i) = ck(xp * z + M(1, i));
        S(1, i) = ck(xp + S(1, i));
      }
      for (int32_t i = 2; i <= 2 * m + 1; ++i) {
        // The row shortens by one as i grows, which keeps the total degree within 2m, the highest
        // a product of two terms can reach. The right-hand side needs degree m at most.
        for (int32_t j = 1; j <= 2 * m + 2 - i; ++j) {
          t[j] = ck(y * t[j]);
          S(i, j) = ck(t[j] + S(i, j));
        }
        if (i <= m + 1) {
          for (int32_t j = 1; j <= m + 2 - i; ++j) M(i, j) = ck(z * t[j] + M(i, j));
        }
      }
    }
  }
  // The loops above start their first row at x^1, so the two constant moments are set here. For
  // order 0 they are the whole system.
  S(1, 1) = points;
  M(1, 1) = sz;

  // Terms in order: power of y outermost, power of x inside.
  std::vector<int32_t> ya(nterms + 1), xb(nterms + 1);
  for (int32_t pa = 0, r = 1; pa <= m; ++pa) {
    for (int32_t pb = 0; pb <= m - pa; ++pb, ++r) {
      ya[r] = pa;
      xb[r] = pb;
    }
  }
  // Augmented normal equations G, nterms rows by nterms + 1 columns, indexed from 1.
  const int32_t wg = nterms + 2;
  std::vector<double> gm(static_cast<std::size_t>(nterms + 1) * wg);
  const auto G = [&](int32_t r, int32_t c) -> double& { return gm[static_cast<std::size_t>(r) * wg + c]; };
  for (int32_t r = 1; r <= nterms; ++r) {
    // The product of two terms adds their powers, and the moments are indexed one higher. For
    // order 1 the terms are 1, x, y, so G(2, 3) is S(2, 2), the sum of x y.
    for (int32_t c = 1; c <= nterms; ++c) G(r, c) = S(ya[r] + ya[c] + 1, xb[r] + xb[c] + 1);
    G(r, nterms + 1) = M(ya[r] + 1, xb[r] + 1);
  }

  // Tests for a zero pivot ahead of ck.Div so that the error explains the cause: points on one
  // line, for example, cannot fix a plane.
  const auto pivotDivide = [&](double a, double pivot) {
    if (pivot == 0.0) {
      RaiseIn(a == 0.0 ? platform::err::kOverflow : platform::err::kDivisionByZero, kProc,
              "The normal equations are singular: the points do not determine the surface");
    }
    return ck.Div(a, pivot);
  };
  std::vector<double> u(nterms + 1), mult(nterms + 1);
  if (m == 0) {
    u[1] = ck.Div(G(1, 2), G(1, 1));
  } else {
    for (int32_t k = 1; k <= nterms - 1; ++k) {
      // big keeps its sign and is compared by size. The strict comparison leaves the row in place
      // on a tie, and pivotRow = 0 means no swap.
      double big = G(k, k);
      int32_t pivotRow = 0;
      for (int32_t r = k + 1; r <= nterms; ++r) {
        if (std::fabs(big) < std::fabs(G(r, k))) {
          big = G(r, k);
          pivotRow = r;
        }
      }
      if (pivotRow != 0) {
        // Columns left of k are not read again, so the swap starts at k. It includes the
        // right-hand side, which is why the unknowns keep their order.
        for (int32_t c = k; c <= nterms + 1; ++c) std::swap(G(k, c), G(pivotRow, c));
      }
      const double pv = G(k, k);
      // The multipliers are taken for the whole column before the rows change. The entries below
      // the pivot are left as they are, not set to zero, because no later step reads them.
      for (int32_t r = k + 1; r <= nterms; ++r) mult[r] = pivotDivide(-G(r, k), pv);
      for (int32_t c = k + 1; c <= nterms + 1; ++c) {
        for (int32_t r = k + 1; r <= nterms; ++r) G(r, c) = ck(G(k, c) * mult[r] + G(r, c));
      }
    }
    u[nterms] = pivotDivide(G(nterms, nterms + 1), G(nterms, nterms));
    // Back substitution runs upwards, because row r needs the unknowns after it.
    for (int32_t r = nterms - 1; r >= 1; --r) {
      double s = 0.0;
      for (int32_t c = r + 1; c <= nterms; ++c) s = ck(G(r, c) * u[c] + s);
      u[r] = pivotDivide(ck(G(r, nterms + 1) - s), G(r, r));
    }
  }

  arCoeffs.ReDim(platform::Bounds{0, m}, platform::Bounds{0, m});
  // Elements whose powers add up to more than m are not written here, and
  // TwoDPolynomialInterpolate does not read them.
  for (int32_t r = 1; r <= nterms; ++r) arCoeffs(ya[r], xb[r]) = u[r];
  arRMSDeviation = TwoDPolynomialRMSDeviation(arXData, arYData, arZData, arCoeffs);
}

double CInterpolate::TwoDPolynomialInterpolate(const double& arX, const double& arY,
                                               const platform::DoubleArray& arCoeffs) const {
  static constexpr const char* kProc = "TwoDPolynomialInterpolate";
  if (arCoeffs.Rank() != 2) {
    RaiseIn(platform::err::kSubscriptOutOfRange, kProc,
            arCoeffs.IsAllocated() ? "The coefficients are not two-dimensional" : "The coefficients are not allocated");
  }
  if (std::isnan(arX) || std::isnan(arY)) RaiseIn(platform::err::kInvalidPropertyValue, kProc, "The point is not a number");
  const int32_t m = arCoeffs.UBound(1);
  if (m == 0) return Checked(kProc)(arCoeffs(0, 0));

  // m + 1 is the highest index used. The floor of two elements keeps t[1] valid even if the upper
  // bound is negative.
  PowerBuffer t(static_cast<std::size_t>(std::max(m, 0)) + 2);
  double xp = 1.0;
  double s = 0.0;
  t[1] = 1.0;
  for (int32_t i = 2; i <= m + 1; ++i) {
    xp = xp * arX;
    t[i] = xp;
    s = xp * arCoeffs(0, i - 1) + s;
  }
  for (int32_t i = 2; i <= m + 1; ++i) {
    for (int32_t j = 1; j <= m + 2 - i; ++j) {
      // One more factor of y per row, over a range that shrinks with the degree, as in the fit.
      // t[j] thus holds y^(i-1) x^(j-1) when its coefficient is applied.
      t[j] = t[j] * arY;
      s = arCoeffs(i - 1, j - 1) * t[j] + s;
    }
  }
  // With only products and sums, an intermediate overflow stays non-finite to the end.
  return Checked(kProc)(s + arCoeffs(0, 0));
}

// Evaluates the surface at each point of X's index range and divides by the number of points, not
// by one less as the curve fit does.
double CInterpolate::TwoDPolynomialRMSDeviation(const platform::DoubleArray& arXData,
                                                const platform::DoubleArray& arYData,
                                                const platform::DoubleArray& arZData,
                                                const platform::DoubleArray& arCoeffs) const {
  const Checked ck("TwoDPolynomialRMSDeviation");
  const int32_t lower = arXData.LBound(1);
  const int32_t upper = arXData.UBound(1);
  double sum = 0.0;
  for (int32_t i = lower; i <= upper; ++i) {
    const double e = ck(arZData(i) - TwoDPolynomialInterpolate(arXData(i), arYData(i), arCoeffs));
    sum = ck(e * e + sum);
  }
  return ck(std::pow(ck.Div(sum, upper - lower + 1), 0.5));
}

void CInterpolate::SelfTest_OneDFit(TestList& aoFailedTests) {
  // The least-squares quadratic through these points is 15 x^2 - 50 x + 37.5, which is 6.25 at 2.5.
  for (const int32_t lower : {0, 1}) {
    const platform::DoubleArray x = platform::DoubleArray::FromList({1, 2, 3, 4}, lower);
    const platform::DoubleArray y = platform::DoubleArray::FromList({0, 5, 15, 80}, lower);
    platform::DoubleArray coeffs;
    double stdDev = 0.0;
    // Runs with the data starting at 0 and at 1, since the coefficients must come out numbered
    // from 1 either way.
    OneDPolynomialFit(x, y, 2, coeffs, stdDev);
    if (!AgreesWith(OneDPolynomialInterpolate(2.5, coeffs), 6.25)) aoFailedTests.push_back("OneDFit");
  }
}

// Fits a cubic surface to an 11 by 11 grid, 121 points, and evaluates it off the grid. The
// expected number is the value of the fitted surface, not of the sampled function, which is about
// -0.39 there.
void CInterpolate::SelfTest_TwoD(TestList& aoFailedTests) {
  const double pi = 4.0 * std::atan(1.0);
  platform::DoubleArray x(platform::Bounds{0, 120}), y(platform::Bounds{0, 120}), z(platform::Bounds{0, 120});
  int32_t k = 0;
  for (int32_t i = -5; i <= 5; ++i) {
    for (int32_t j = -5; j <= 5; ++j, ++k) {
      x(k) = i;
      y(k) = j;
      z(k) = -std::cos(pi * 3 * i / 10) * std::cos(j * pi / 10);
    }
  }
  platform::DoubleArray coeffs;
  double rms = 0.0;
  TwoDPolynomialFit(x, y, z, 3, coeffs, rms);
  if (!AgreesWith(TwoDPolynomialInterpolate(1.1, 2.2, coeffs), -0.00590613907411203)) aoFailedTests.push_back("TwoD");
}

}  // namespace bku
