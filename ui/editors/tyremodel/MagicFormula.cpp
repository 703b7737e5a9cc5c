// Coefficient rows and the pure-slip equations of the tyre-model import.
#include "editors/tyremodel/MagicFormula.h"

#include <bitset>
#include <cmath>
#include <string>

#include "platform/Error.h"
#include "platform/NumberText.h"

namespace velmoraui::tyremodel {

namespace {

using C = Coef;

// CoefName indexes this by the enum value, so the order must match Coef exactly. A surplus name
// fails to compile, but a missing one would leave an empty name at the end and shift those after
// the gap.
constexpr std::array<std::string_view, kCoefCount> kNames = {
  "R0", "Fz0", "Pi0", "Pi",
  "LFz0", "LCx", "Lmux", "LEx", "LKx", "LHx", "LVx", "Lgax", "LCy", "Lmuy", "LEy", "LKy", "LKyC", "LKzC", "LHy",
  "LVy", "Lgay", "Lt", "LMr", "Lgaz",
  "pCy1", "pDy1", "pDy2", "pDy3", "pEy1", "pEy2", "pEy3", "pEy4", "pEy5", "pKy1", "pKy2", "pKy3", "pKy4", "pKy5",
  "pKy6", "pKy7", "pHy1", "pHy2", "pHy3", "pVy1", "pVy2", "pVy3", "pVy4", "ppy1", "ppy2", "ppy3", "ppy4", "ppy5",
  "pCx1", "pDx1", "pDx2", "pDx3", "pEx1", "pEx2", "pEx3", "pEx4", "pKx1", "pKx2", "pKx3", "pHx1", "pHx2", "pVx1",
  "pVx2", "ppx1", "ppx2", "ppx3", "ppx4",
  "qBz1", "qBz2", "qBz3", "qBz4", "qBz5", "qBz9", "qBz10", "qCz1", "qDz1", "qDz2", "qDz3", "qDz4", "qDz6", "qDz7",
  "qDz8", "qDz9", "qDz10", "qDz11", "qEz1", "qEz2", "qEz3", "qEz4", "qEz5", "qHz1", "qHz2", "qHz3", "qHz4", "ppz1",
  "ppz2",
};

// --- basics and scaling ---
constexpr C kBasics50[] = {C::R0, C::Fz0, C::LFz0, C::LCx, C::Lmux, C::LEx, C::LKx, C::LHx, C::LVx, C::LCy,
                           C::Lmuy, C::LEy, C::LKy, C::LHy, C::LVy, C::Lgay, C::Lt, C::LMr, C::Lgaz};
// Adds Lgax to the rows of 5.0/5.1.
constexpr C kBasics52[] = {C::R0, C::Fz0, C::LFz0, C::LCx, C::Lmux, C::LEx, C::LKx, C::LHx, C::LVx, C::Lgax,
                           C::LCy, C::Lmuy, C::LEy, C::LKy, C::LHy, C::LVy, C::Lgay, C::Lt, C::LMr, C::Lgaz};
// Here LKyC and LKzC come in, while Lgax, Lgay and Lgaz drop out and fall back to the 1 of
// FixedValue.
constexpr C kBasics60[] = {C::R0, C::Fz0, C::LFz0, C::LCx, C::Lmux, C::LEx, C::LKx, C::LHx, C::LVx, C::LCy,
                           C::Lmuy, C::LEy, C::LKy, C::LKyC, C::LKzC, C::LHy, C::LVy, C::Lt, C::LMr};
// The 6.0 rows plus the two pressures Pi0 and Pi, which feed dpi.
constexpr C kBasics61[] = {C::R0, C::Fz0, C::Pi0, C::Pi, C::LFz0, C::LCx, C::Lmux, C::LEx, C::LKx, C::LHx, C::LVx,
                           C::LCy, C::Lmuy, C::LEy, C::LKy, C::LKyC, C::LKzC, C::LHy, C::LVy, C::Lt, C::LMr};
// --- lateral ---
constexpr C kLateral5[] = {C::pCy1, C::pDy1, C::pDy2, C::pDy3, C::pEy1, C::pEy2, C::pEy3, C::pEy4, C::pKy1,
                           C::pKy2, C::pKy3, C::pHy1, C::pHy2, C::pHy3, C::pVy1, C::pVy2, C::pVy3, C::pVy4};
// Adds pEy5 and pKy4 to pKy7 to the 5.x rows.
constexpr C kLateral60[] = {C::pCy1, C::pDy1, C::pDy2, C::pDy3, C::pEy1, C::pEy2, C::pEy3, C::pEy4,
                            C::pEy5, C::pKy1, C::pKy2, C::pKy3, C::pKy4, C::pKy5, C::pKy6, C::pKy7,
                            C::pHy1, C::pHy2, C::pHy3, C::pVy1, C::pVy2, C::pVy3, C::pVy4};
constexpr C kLateral61[] = {C::pCy1, C::pDy1, C::pDy2, C::pDy3, C::pEy1, C::pEy2, C::pEy3, C::pEy4, C::pEy5,
                            C::pKy1, C::pKy2, C::pKy3, C::pKy4, C::pKy5, C::pKy6, C::pKy7, C::pHy1, C::pHy2,
                            C::pHy3, C::pVy1, C::pVy2, C::pVy3, C::pVy4, C::ppy1, C::ppy2, C::ppy3, C::ppy4, C::ppy5};
// --- longitudinal ---
constexpr C kLong50[] = {C::pCx1, C::pDx1, C::pDx2, C::pEx1, C::pEx2, C::pEx3, C::pEx4,
                         C::pKx1, C::pKx2, C::pKx3, C::pHx1, C::pHx2, C::pVx1, C::pVx2};
// Shared by 5.2 and 6.0; it differs from the 5.0 rows by pDx3, the camber term of the longitudinal
// peak.
constexpr C kLong5260[] = {C::pCx1, C::pDx1, C::pDx2, C::pDx3, C::pEx1, C::pEx2, C::pEx3, C::pEx4,
                           C::pKx1, C::pKx2, C::pKx3, C::pHx1, C::pHx2, C::pVx1, C::pVx2};
constexpr C kLong61[] = {C::pCx1, C::pDx1, C::pDx2, C::pDx3, C::pEx1, C::pEx2, C::pEx3, C::pEx4, C::pKx1, C::pKx2,
                         C::pKx3, C::pHx1, C::pHx2, C::pVx1, C::pVx2, C::ppx1, C::ppx2, C::ppx3, C::ppx4};
// --- aligning ---
constexpr C kAlign5[] = {C::qBz1, C::qBz2, C::qBz3, C::qBz4, C::qBz5, C::qBz9, C::qBz10, C::qCz1, C::qDz1,
                         C::qDz2, C::qDz3, C::qDz4, C::qDz6, C::qDz7, C::qDz8, C::qDz9, C::qEz1, C::qEz2,
                         C::qEz3, C::qEz4, C::qEz5, C::qHz1, C::qHz2, C::qHz3, C::qHz4};
constexpr C kAlign60[] = {C::qBz1, C::qBz2, C::qBz3, C::qBz4, C::qBz5, C::qBz9, C::qBz10, C::qCz1, C::qDz1,
                          C::qDz2, C::qDz3, C::qDz4, C::qDz6, C::qDz7, C::qDz8, C::qDz9, C::qDz10, C::qDz11,
                          C::qEz1, C::qEz2, C::qEz3, C::qEz4, C::qEz5, C::qHz1, C::qHz2, C::qHz3, C::qHz4};
constexpr C kAlign61[] = {C::qBz1, C::qBz2, C::qBz3, C::qBz4, C::qBz5, C::qBz9, C::qBz10, C::qCz1, C::qDz1, C::qDz2,
                          C::qDz3, C::qDz4, C::qDz6, C::qDz7, C::qDz8, C::qDz9, C::qDz10, C::qDz11, C::qEz1,
                          C::qEz2, C::qEz3, C::qEz4, C::qEz5, C::qHz1, C::qHz2, C::qHz3, C::qHz4, C::ppz1, C::ppz2};

// Indexed by version, then by table, in the order of EModelVersion and ECoefTable. Offers and
// QuantityCoefficients read it too, so a row added here also changes the coefficients listed in
// error texts.
const std::span<const Coef> kRows[kModelVersionCount][kCoefTableCount] = {
  {kBasics50, kLateral5, kLong50, kAlign5},
  {kBasics52, kLateral5, kLong5260, kAlign5},
  {kBasics60, kLateral60, kLong5260, kAlign60},
  {kBasics61, kLateral61, kLong61, kAlign61},
};

// Checked steps: a result that is not finite is an overflow (error 6) or an undefined value (error 6
// too: the platform's checked arithmetic answers both with "Overflow"); a division by zero is error 11.
[[gnu::cold, noreturn]] void RaiseOverflow() { platform::Raise(platform::err::kOverflow, ""); }
// Wrapped around each intermediate result, so the step that first leaves the finite range raises,
// before a later atan or division could turn an infinity back into an ordinary number.
inline double F(double v) {
  if (!std::isfinite(v)) [[unlikely]]
    RaiseOverflow();
  return v;
}
// 0 / 0 is undefined and raises the overflow error, while 5 / 0 raises division by zero.
[[gnu::cold, noreturn]] void RaiseDivide(double a) {
  platform::Raise(a == 0.0 ? platform::err::kOverflow : platform::err::kDivisionByZero, "");
}
// The divisor is tested first, so a zero never reaches the division. The quotient is checked as
// well, since 1e300 / 1e-300 overflows with a divisor that is not zero.
inline double Div(double a, double b) {
  if (b == 0.0) [[unlikely]]
    RaiseDivide(a);
  return F(a / b);
}
inline double Sin(double x) { return F(std::sin(F(x))); }
inline double Cos(double x) { return F(std::cos(F(x))); }
// The arctangent of a finite number is finite, so checking the argument is enough.
inline double Atan(double x) { return std::atan(F(x)); }
inline double Sgn(double x) noexcept { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

// Marks an error that already names its quantity. Fail writes it, and Compute and FailedQuantity
// recognise it, so all three must agree on it.
constexpr std::string_view kSourcePrefix = "MagicFormula.";

struct QuantityText {
  std::string_view symbol, name;
};
// Indexed by Quantity, so the entries must follow the enum. The symbols must stay distinct,
// because FailedQuantity finds a quantity by its symbol.
constexpr QuantityText kQuantities[] = {
    {"dfz", "normalised change of load"},
    {"dpi", "normalised change of pressure"},
    {"Dy", "peak lateral force"},
    {"Cy", "lateral shape factor"},
    {"Kya", "cornering stiffness"},
    {"By", "lateral stiffness factor"},
    {"SHy", "horizontal shift of the lateral force"},
    {"SVy", "vertical shift of the lateral force"},
    {"Ey", "lateral curvature factor"},
    {"Fy", "lateral force"},
    {"SHt", "horizontal shift of the pneumatic trail"},
    {"Bt", "trail stiffness factor"},
    {"Dt", "peak pneumatic trail"},
    {"Et", "trail curvature factor"},
    {"t", "pneumatic trail"},
    {"Br", "residual torque stiffness factor"},
    {"Dr", "peak residual torque"},
    {"SHf", "horizontal shift of the residual torque"},
    {"Mzr", "residual torque"},
    {"Mz", "aligning torque"},
    {"Dx", "peak longitudinal force"},
    {"Dx/Dy", "shape factor"},
};
// Catches an entry added on one side alone; it can't notice two entries swapped.
static_assert(std::size(kQuantities) == static_cast<std::size_t>(Quantity::Count));

using CoefBits = std::bitset<static_cast<std::size_t>(kCoefCount)>;

CoefBits Bits(std::initializer_list<Coef> coefficients) {
  CoefBits bits;
  for (Coef c : coefficients) bits.set(static_cast<std::size_t>(c));
  return bits;
}

/// Every coefficient a quantity takes, directly or through the quantities it is worked out from.
CoefBits Takes(Quantity q, bool six) {
  using Q = Quantity;
  // The pressures are included whatever the version; QuantityCoefficients later drops those that
  // the version does not offer.
  const CoefBits load = Bits({C::Fz0, C::LFz0, C::Pi0, C::Pi});  // dfz and dpi, in nearly every quantity
  switch (q) {
    case Q::dfz: return Bits({C::Fz0, C::LFz0});
    case Q::dpi: return Bits({C::Pi0, C::Pi});
    case Q::Dy: return load | Bits({C::pDy1, C::pDy2, C::pDy3, C::ppy3, C::ppy4, C::Lmuy, C::Lgay});
    case Q::Cy: return Bits({C::pCy1, C::LCy});
    case Q::Kya: return load | Bits({C::pKy1, C::pKy2, C::pKy3, C::pKy4, C::pKy5, C::ppy1, C::ppy2, C::LKy, C::Lgay});
    // Composite quantities join the sets of their parts. The recursion ends because no quantity
    // leads back to itself; a new case must keep that so.
    case Q::By: return Takes(Q::Cy, six) | Takes(Q::Dy, six) | Takes(Q::Kya, six);
    case Q::SHy:
      // The 5.x shift is a plain sum of its own terms. The 6.x shift divides by Kya and contains
      // the camber part of SVy, hence the stiffness coefficients, pVy3, pVy4 and Lmuy in its set.
      if (!six) return load | Bits({C::pHy1, C::pHy2, C::pHy3, C::LHy, C::Lgay});
      return Takes(Q::Kya, six) |
             Bits({C::pHy1, C::pHy2, C::LHy, C::pKy6, C::pKy7, C::ppy5, C::LKyC, C::pVy3, C::pVy4, C::Lmuy});
    case Q::SVy:
      return load | Bits({C::pVy1, C::pVy2, C::pVy3, C::pVy4, C::LVy, C::Lmuy, C::Lgay}) |
             (six ? Bits({C::LKyC}) : CoefBits());
    case Q::Ey: return load | Bits({C::pEy1, C::pEy2, C::pEy3, C::pEy4, C::pEy5, C::LEy, C::Lgay});
    case Q::Fy: return Takes(Q::By, six) | Takes(Q::SHy, six) | Takes(Q::SVy, six) | Takes(Q::Ey, six);
    case Q::SHt: return load | Bits({C::qHz1, C::qHz2, C::qHz3, C::qHz4, C::Lgaz});
    case Q::Bt: return load | Bits({C::qBz1, C::qBz2, C::qBz3, C::qBz4, C::qBz5, C::LKy, C::Lmuy, C::Lgaz});
    case Q::Dt: return load | Bits({C::qDz1, C::qDz2, C::qDz3, C::qDz4, C::ppz1, C::R0, C::Lt, C::Lgaz});
    case Q::Et:
      return Takes(Q::Bt, six) | Takes(Q::SHt, six) | Bits({C::qCz1, C::qEz1, C::qEz2, C::qEz3, C::qEz4, C::qEz5});
    case Q::Trail: return Takes(Q::Et, six) | Takes(Q::Dt, six);
    case Q::Br: return Takes(Q::By, six) | Bits({C::qBz9, C::qBz10, C::LKy, C::Lmuy});
    case Q::Dr:
      return load | Bits({C::qDz6, C::qDz7, C::qDz8, C::qDz9, C::qDz10, C::qDz11, C::ppz2, C::R0, C::Lmuy, C::LMr,
                          C::LKzC, C::Lgaz});
    case Q::SHf: return Takes(Q::SHy, six) | Takes(Q::SVy, six) | Takes(Q::Kya, six);
    case Q::Mzr: return Takes(Q::Br, six) | Takes(Q::Dr, six) | Takes(Q::SHf, six);
    case Q::Mz: return Takes(Q::Trail, six) | Takes(Q::Fy, six) | Takes(Q::Mzr, six);
    case Q::Dx: return load | Bits({C::pDx1, C::pDx2, C::pDx3, C::ppx3, C::ppx4, C::Lmux, C::Lgax});
    case Q::ShapeFactor: return Takes(Q::Dx, six) | Takes(Q::Dy, six);
    case Q::Count: break;
  }
  return {};
}

}  // namespace

// A value outside the enum gives an empty text; a negative one becomes a huge unsigned index and
// fails the same test.
std::string_view QuantitySymbol(Quantity q) {
  const auto i = static_cast<std::size_t>(q);
  return i < std::size(kQuantities) ? kQuantities[i].symbol : std::string_view();
}

std::string_view QuantityName(Quantity q) {
  const auto i = static_cast<std::size_t>(q);
  return i < std::size(kQuantities) ? kQuantities[i].name : std::string_view();
}

// Takes describes the equations, and Offers then narrows the set to the version. The result
// follows the enum, so Cy gives LCy before pCy1, and dpi gives nothing in 5.2, which offers
// neither pressure.
std::vector<Coef> QuantityCoefficients(Quantity q, int32_t version) {
  const CoefBits bits = Takes(q, version >= eMF60);
  std::vector<Coef> coefficients;
  for (int32_t c = 0; c < kCoefCount; ++c)
    if (bits.test(static_cast<std::size_t>(c)) && Offers(version, static_cast<Coef>(c)))
      coefficients.push_back(static_cast<Coef>(c));
  return coefficients;
}

// Reverses the source text that Fail builds: "MagicFormula.By" loses its prefix and "By" is looked
// up among the symbols. A foreign source or an unknown symbol gives none.
std::optional<Quantity> FailedQuantity(const platform::Error& error) {
  const std::string& source = error.Source();
  if (source.rfind(kSourcePrefix, 0) != 0) return std::nullopt;
  const std::string_view symbol = std::string_view(source).substr(kSourcePrefix.size());
  for (std::size_t i = 0; i < std::size(kQuantities); ++i)
    if (kQuantities[i].symbol == symbol) return static_cast<Quantity>(i);
  return std::nullopt;
}

// Computations nest, for example Dy within the lateral force within Fy. The innermost quantity to
// see an error names it, and the outer ones let it through, so the message points at the step that
// failed.
template <class Step>
double MagicFormula::Compute(Quantity q, Step&& step) const {
  try {
    return step();
  } catch (const platform::Error& e) {
    if (e.Source().rfind(kSourcePrefix, 0) == 0) throw;
    // Called from within the handler because Fail takes no error argument and asks the platform
    // for the current one.
    Fail(q);
  }
}

// Keeps the error number and replaces source and text, listing the coefficients with the values in
// use. The strings are built here, on the failure path, so a successful evaluation pays nothing
// for them.
void MagicFormula::Fail(Quantity q) const {
  const platform::Error e = platform::CurrentError();
  std::string takes;
  for (Coef c : QuantityCoefficients(q, version_))
    takes += (takes.empty() ? "" : ", ") + std::string(CoefName(c)) + " = " + platform::NumberText(c_[c]);
  std::string text = e.Description() + " working out the " + std::string(QuantityName(q)) + " " +
                     std::string(QuantitySymbol(q));
  if (!takes.empty()) text += ", which takes " + takes;
  platform::Raise(e.Number(), std::string(kSourcePrefix) + std::string(QuantitySymbol(q)), text);
}

std::string_view ModelVersionName(int32_t version) {
  static constexpr std::string_view kVersionNames[] = {"MF-Tyre 5.0/5.1", "MF-Tyre 5.2", "MF-Tyre 6.0",
                                                       "MF-Tyre 6.1"};
  return version >= 0 && version < kModelVersionCount ? kVersionNames[version] : std::string_view();
}

std::string_view CoefName(Coef c) {
  const auto i = static_cast<int32_t>(c);
  return i >= 0 && i < kCoefCount ? kNames[static_cast<std::size_t>(i)] : std::string_view();
}

// Compares with the last coefficient of each block of the enum, so pCy1, which lies after Lgaz and
// not after ppy5, is lateral. A new coefficient must go inside its own block, and one added at a
// block's end must replace the bound here.
int32_t TableOf(Coef c) {
  if (c <= C::Lgaz) return eTableBasics;
  if (c <= C::ppy5) return eTableLateral;
  if (c <= C::ppx4) return eTableLongitudinal;
  return eTableAligning;
}

std::span<const Coef> TableRows(int32_t version, int32_t table) {
  if (version < 0 || version >= kModelVersionCount || table < 0 || table >= kCoefTableCount) return {};
  return kRows[version][table];
}

// Looks just in the table the coefficient belongs to, so a row listed under another table would
// not be found. A version out of range offers nothing.
bool Offers(int32_t version, Coef c) {
  for (Coef row : TableRows(version, TableOf(c)))
    if (row == c) return true;
  return false;
}

// The equations read the same coefficients in several versions, so an absent one needs a neutral
// value. A scaling factor of 1 leaves its product unchanged, and a 0 removes its term: with ppy1 =
// 0, the factor 1 + ppy1 * dpi is 1.
double FixedValue(Coef c) {
  switch (c) {
    case C::pKy4: return 2.0;
    case C::Lgax:
    case C::Lgay:
    case C::Lgaz:
    case C::LKyC:
    case C::LKzC: return 1.0;
    default: return 0.0;
  }
}

// Any value other than eSignSAE is treated as ISO.
SignFactors SignFactorsOf(int32_t convention) noexcept {
  if (convention == eSignSAE) return SignFactors{-1, 1, 1, -1};
  return SignFactors{1, -1, -1, 1};
}

double DegToRad(double degrees) noexcept { return degrees * kPi / 180.0; }

// Prepares the inputs that the other equations share. The load receives its sign factor here, so
// callers must pass the load as they got it.
MagicFormula::Common MagicFormula::CommonOf(double load, double camber) const {
  using Q = Quantity;
  Common k{};
  k.fz = F(load * s_.fz);
  // Relative to the scaled nominal load: 5000 N against 4000 N gives 0.25. A scaled nominal load
  // of zero raises an error naming dfz.
  k.dfz = Compute(Q::dfz, [&] { return Div(F(k.fz - fz0s_), fz0s_); });
  // Pressure counts in 6.1 alone, and a reference pressure of 0 switches it off instead of
  // dividing by zero. With Pi0 = 200000 and Pi = 220000, dpi is 0.1.
  k.dpi = version_ == eMF61 && c_[C::Pi0] != 0.0
              ? Compute(Q::dpi, [&] { return Div(F(c_[C::Pi] - c_[C::Pi0]), c_[C::Pi0]); })
              : 0.0;
  k.gamma = F(DegToRad(camber));
  return k;
}

// Separate from LateralOf so that CalcShapeFactor can get the peak without a slip angle. With pDy1
// = 1, pDy2 = -0.1, dfz = 0.25, no camber or pressure change and Lmuy = 1, the friction is 0.975,
// and 5000 N gives 4875 N.
double MagicFormula::PeakLateral(const Common& k) const {
  return Compute(Quantity::Dy, [&] {
    const double gy = F(k.gamma * c_[C::Lgay]);
    const double muy = F(F(F(c_[C::pDy1] + F(c_[C::pDy2] * k.dfz)) * F(1.0 - F(c_[C::pDy3] * F(gy * gy)))) *
                         F(F(1.0 + F(c_[C::ppy3] * k.dpi) + F(c_[C::ppy4] * F(k.dpi * k.dpi))) * c_[C::Lmuy]));
    return F(muy * k.fz);
  });
}

// The order matters: By needs Cy, Dy and Kya, the 6.x horizontal shift needs Kya and the camber
// part of SVy, and Ey needs the sign of the shifted slip.
MagicFormula::Lateral MagicFormula::LateralOf(const Common& k, double alpha) const {
  using Q = Quantity;
  Lateral l{};
  const double dfz = k.dfz, dpi = k.dpi, fz = k.fz;
  l.gy = F(k.gamma * c_[C::Lgay]);
  const double gy2 = F(l.gy * l.gy);
  l.cy = Compute(Q::Cy, [&] { return F(c_[C::pCy1] * c_[C::LCy]); });
  l.dy = PeakLateral(k);
  // The stiffness rises with load along a sine of an arctangent. With pKy4 = 2 it peaks where the
  // load equals stiffnessLoad: atan(1) is a quarter of pi, doubled to a half, whose sine is 1.
  l.kya = Compute(Q::Kya, [&] {
    const double stiffnessLoad = F(F(F(c_[C::pKy2] + F(c_[C::pKy5] * gy2)) * F(1.0 + F(c_[C::ppy2] * dpi))) * fz0s_);
    return F(F(F(F(c_[C::pKy1] * fz0s_) * F(1.0 + F(c_[C::ppy1] * dpi))) * F(1.0 - F(c_[C::pKy3] * std::fabs(l.gy)))) *
             F(Sin(F(c_[C::pKy4] * Atan(Div(fz, stiffnessLoad)))) * c_[C::LKy]));
  });
  // Chosen so that By * Cy * Dy equals Kya, the slope of the curve at its origin. At zero load
  // both Dy and Kya are 0, so this is 0 / 0 and raises the overflow error naming By.
  l.by = Compute(Q::By, [&] { return Div(l.kya, F(l.cy * l.dy)); });
  if (!Is6x()) {
    l.shy = Compute(Q::SHy, [&] { return F(F(F(c_[C::pHy1] + F(c_[C::pHy2] * dfz)) * c_[C::LHy]) + F(c_[C::pHy3] * l.gy)); });
    l.svy = Compute(Q::SVy, [&] {
      return F(fz * F(F(F(F(c_[C::pVy1] + F(c_[C::pVy2] * dfz)) * c_[C::LVy]) +
                        F(F(c_[C::pVy3] + F(c_[C::pVy4] * dfz)) * l.gy)) * c_[C::Lmuy]));
    });
  } else {
    // The camber part of the vertical shift is kept apart because the horizontal shift below
    // subtracts it again.
    const double svyg = Compute(Q::SVy, [&] {
      return F(F(F(F(fz * F(c_[C::pVy3] + F(c_[C::pVy4] * dfz))) * l.gy) * c_[C::LKyC]) * c_[C::Lmuy]);
    });
    l.svy = Compute(Q::SVy, [&] {
      return F(F(F(F(fz * F(c_[C::pVy1] + F(c_[C::pVy2] * dfz))) * c_[C::LVy]) * c_[C::Lmuy]) + svyg);
    });
    // Dividing by Kya turns a camber force into an equivalent slip angle, so a cornering stiffness
    // of zero raises an error here.
    l.shy = Compute(Q::SHy, [&] {
      const double kyg0 =
          F(F(F(fz * F(c_[C::pKy6] + F(c_[C::pKy7] * dfz))) * F(1.0 + F(c_[C::ppy5] * dpi))) * c_[C::LKyC]);
      return F(F(F(c_[C::pHy1] + F(c_[C::pHy2] * dfz)) * c_[C::LHy]) + Div(F(F(kyg0 * l.gy) - svyg), l.kya));
    });
  }
  const double ay = F(alpha + l.shy);
  // The curvature differs between the two sides of the curve through the sign of the shifted slip;
  // at exactly 0 the pEy3 and pEy4 terms vanish.
  const double ey = Compute(Q::Ey, [&] {
    return F(F(F(c_[C::pEy1] + F(c_[C::pEy2] * dfz)) *
               F(F(1.0 + F(c_[C::pEy5] * gy2)) - F(F(c_[C::pEy3] + F(c_[C::pEy4] * l.gy)) * Sgn(ay)))) *
             c_[C::LEy]);
  });
  // With Ey = 0 this is Dy * sin(Cy * atan(By * ay)) + SVy. Ey bends the curve away from that as
  // the slip grows, since bay - atan(bay) is tiny near the origin.
  l.fy0 = Compute(Q::Fy, [&] {
    const double bay = F(l.by * ay);
    return F(F(l.dy * Sin(F(l.cy * Atan(F(bay - F(ey * F(bay - Atan(bay)))))))) + l.svy);
  });
  return l;
}

// The slip angle takes its sign before conversion and the force takes its sign at the end. With a
// factor of -1, a slip of 2 degrees enters as about -0.0349 rad.
double MagicFormula::CalcFy(double load, double camber, double slip) const {
  const Common k = CommonOf(load, camber);
  const double alpha = F(DegToRad(F(slip * s_.alpha)));
  return Compute(Quantity::Fy, [&] { return F(LateralOf(k, alpha).fy0 * s_.fy); });
}

// Adds two parts: the lateral force acting on the pneumatic trail, and a residual torque. One
// LateralOf call supplies the force and also the stiffnesses and shifts that the residual part
// reuses.
double MagicFormula::CalcMz(double load, double camber, double slip) const {
  using Q = Quantity;
  const Common k = CommonOf(load, camber);
  const double dfz = k.dfz, dpi = k.dpi, fz = k.fz;
  const double alpha = F(DegToRad(F(slip * s_.alpha)));
  const Lateral l = LateralOf(k, alpha);
  const double gz = F(k.gamma * c_[C::Lgaz]);
  const double sht = Compute(Q::SHt, [&] {
    return F(F(c_[C::qHz1] + F(c_[C::qHz2] * dfz)) + F(F(c_[C::qHz3] + F(c_[C::qHz4] * dfz)) * gz));
  });
  const double at = F(alpha + sht);
  const double bt = Compute(Q::Bt, [&] {
    return Div(F(F(F(F(c_[C::qBz1] + F(c_[C::qBz2] * dfz)) + F(c_[C::qBz3] * F(dfz * dfz))) *
                   F(F(1.0 + F(c_[C::qBz4] * gz)) + F(c_[C::qBz5] * std::fabs(gz)))) * c_[C::LKy]),
               c_[C::Lmuy]);
  });
  const double ct = c_[C::qCz1];
  // The radius is divided by the unscaled Fz0, not by the scaled nominal load used for dfz, so an
  // Fz0 of 0 raises an error naming Dt.
  const double dt = Compute(Q::Dt, [&] {
    return F(F(F(F(F(fz * F(c_[C::qDz1] + F(c_[C::qDz2] * dfz))) * F(1.0 - F(c_[C::ppz1] * dpi))) *
                 F(F(1.0 + F(c_[C::qDz3] * gz)) + F(c_[C::qDz4] * F(gz * gz)))) *
               Div(c_[C::R0], c_[C::Fz0])) * c_[C::Lt]);
  });
  // Needs the trail's stiffness and shifted slip from above. The factor 2 / kPi brings the
  // arctangent into the range of about -1 to 1, so qEz4 states the largest change without camber.
  const double et = Compute(Q::Et, [&] {
    const double btct = F(F(bt * ct) * at);
    return F(F(F(c_[C::qEz1] + F(c_[C::qEz2] * dfz)) + F(c_[C::qEz3] * F(dfz * dfz))) *
             F(1.0 + F(F(F(c_[C::qEz4] + F(c_[C::qEz5] * gz)) * F(2.0 / kPi)) * Atan(btct))));
  });
  // A cosine, so the trail is greatest where the shifted slip is 0; there it equals Dt *
  // cos(alpha).
  const double t = Compute(Q::Trail, [&] {
    const double bat = F(bt * at);
    return F(F(dt * Cos(F(ct * Atan(F(bat - F(et * F(bat - Atan(bat)))))))) * Cos(alpha));
  });
  const double br = Compute(Q::Br, [&] {
    return F(Div(F(c_[C::qBz9] * c_[C::LKy]), c_[C::Lmuy]) + F(F(c_[C::qBz10] * l.by) * l.cy));
  });
  // The bracket adds a part without camber scaled by LMr, a part linear in camber, and a part in
  // gz * |gz|, which grows quadratically but keeps the camber's sign.
  const double dr = Compute(Q::Dr, [&] {
    return F(F(F(F(fz * c_[C::R0]) * c_[C::Lmuy]) *
               F(F(F(F(c_[C::qDz6] + F(c_[C::qDz7] * dfz)) * c_[C::LMr]) +
                   F(F(F(F(c_[C::qDz8] + F(c_[C::qDz9] * dfz)) * F(1.0 + F(c_[C::ppz2] * dpi))) * gz) * c_[C::LKzC])) +
                 F(F(F(F(c_[C::qDz10] + F(c_[C::qDz11] * dfz)) * gz) * std::fabs(gz)) * c_[C::LKzC]))));
  });
  const double shf = Compute(Q::SHf, [&] { return F(l.shy + Div(l.svy, l.kya)); });
  // cos(atan(x)) equals 1 / sqrt(1 + x * x), so the residual torque fades as slip moves away from
  // its shifted centre: at br * ar = 1 it is about 0.707 of the peak.
  const double mzr = Compute(Q::Mzr, [&] {
    const double ar = F(alpha + shf);
    return F(F(dr * Cos(Atan(F(br * ar)))) * Cos(alpha));
  });
  double fyTrail = l.fy0;
  // In 6.x the trail acts on the lateral force at zero camber, so the lateral equations run a
  // second time. The original load goes in, not k.fz, because CommonOf applies the sign factor
  // itself.
  if (Is6x()) fyTrail = LateralOf(CommonOf(load, 0.0), alpha).fy0;
  // The trail part opposes the lateral force: t = 0.03, a force of 4000 and a residual torque of
  // 10 give -120 + 10 = -110 before the sign factor.
  return Compute(Q::Mz, [&] { return F(F(F(-t * fyTrail) + mzr) * s_.mz); });
}

double MagicFormula::CalcShapeFactor(double load, double camber) const {
  using Q = Quantity;
  const Common k = CommonOf(load, camber);
  const double dx = Compute(Q::Dx, [&] {
    const double gx = F(k.gamma * c_[C::Lgax]);
    const double mux = F(F(F(F(c_[C::pDx1] + F(c_[C::pDx2] * k.dfz)) * F(1.0 - F(c_[C::pDx3] * F(gx * gx)))) *
                           F(F(1.0 + F(c_[C::ppx3] * k.dpi)) + F(c_[C::ppx4] * F(k.dpi * k.dpi)))) *
                         c_[C::Lmux]);
    return F(mux * k.fz);
  });
  const double dy = PeakLateral(k);
  // Tested ahead of the division, which would raise an error. A load of 0 makes the peak 0 and so
  // ends here.
  if (dy == 0.0) return 0.0;
  // The absolute value keeps the ratio positive when the peaks differ in sign: 5200 over -4000
  // gives 1.3.
  return Compute(Q::ShapeFactor, [&] { return std::fabs(Div(dx, dy)); });
}

}  // namespace velmoraui::tyremodel
