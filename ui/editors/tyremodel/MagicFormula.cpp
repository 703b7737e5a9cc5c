// Coefficient rows and the pure-slip equations of the tyre-model import.
#include "editors/tyremodel/MagicFormula.h"

#include <cmath>

#include "platform/Error.h"

namespace velmoraui::tyremodel {

namespace {

using C = Coef;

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
constexpr C kBasics52[] = {C::R0, C::Fz0, C::LFz0, C::LCx, C::Lmux, C::LEx, C::LKx, C::LHx, C::LVx, C::Lgax,
                           C::LCy, C::Lmuy, C::LEy, C::LKy, C::LHy, C::LVy, C::Lgay, C::Lt, C::LMr, C::Lgaz};
constexpr C kBasics60[] = {C::R0, C::Fz0, C::LFz0, C::LCx, C::Lmux, C::LEx, C::LKx, C::LHx, C::LVx, C::LCy,
                           C::Lmuy, C::LEy, C::LKy, C::LKyC, C::LKzC, C::LHy, C::LVy, C::Lt, C::LMr};
constexpr C kBasics61[] = {C::R0, C::Fz0, C::Pi0, C::Pi, C::LFz0, C::LCx, C::Lmux, C::LEx, C::LKx, C::LHx, C::LVx,
                           C::LCy, C::Lmuy, C::LEy, C::LKy, C::LKyC, C::LKzC, C::LHy, C::LVy, C::Lt, C::LMr};
// --- lateral ---
constexpr C kLateral5[] = {C::pCy1, C::pDy1, C::pDy2, C::pDy3, C::pEy1, C::pEy2, C::pEy3, C::pEy4, C::pKy1,
                           C::pKy2, C::pKy3, C::pHy1, C::pHy2, C::pHy3, C::pVy1, C::pVy2, C::pVy3, C::pVy4};
constexpr C kLateral60[] = {C::pCy1, C::pDy1, C::pDy2, C::pDy3, C::pEy1, C::pEy2, C::pEy3, C::pEy4,
                            C::pEy5, C::pKy1, C::pKy2, C::pKy3, C::pKy4, C::pKy5, C::pKy6, C::pKy7,
                            C::pHy1, C::pHy2, C::pHy3, C::pVy1, C::pVy2, C::pVy3, C::pVy4};
constexpr C kLateral61[] = {C::pCy1, C::pDy1, C::pDy2, C::pDy3, C::pEy1, C::pEy2, C::pEy3, C::pEy4, C::pEy5,
                            C::pKy1, C::pKy2, C::pKy3, C::pKy4, C::pKy5, C::pKy6, C::pKy7, C::pHy1, C::pHy2,
                            C::pHy3, C::pVy1, C::pVy2, C::pVy3, C::pVy4, C::ppy1, C::ppy2, C::ppy3, C::ppy4, C::ppy5};
// --- longitudinal ---
constexpr C kLong50[] = {C::pCx1, C::pDx1, C::pDx2, C::pEx1, C::pEx2, C::pEx3, C::pEx4,
                         C::pKx1, C::pKx2, C::pKx3, C::pHx1, C::pHx2, C::pVx1, C::pVx2};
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

const std::span<const Coef> kRows[kModelVersionCount][kCoefTableCount] = {
  {kBasics50, kLateral5, kLong50, kAlign5},
  {kBasics52, kLateral5, kLong5260, kAlign5},
  {kBasics60, kLateral60, kLong5260, kAlign60},
  {kBasics61, kLateral61, kLong61, kAlign61},
};

// Checked steps: a result that is not finite is an overflow (error 6) or an undefined value (error 6
// too: the platform's checked arithmetic answers both with "Overflow"); a division by zero is error 11.
[[gnu::cold, noreturn]] void RaiseOverflow() { platform::Raise(platform::err::kOverflow, ""); }
inline double F(double v) {
  if (!std::isfinite(v)) [[unlikely]]
    RaiseOverflow();
  return v;
}
[[gnu::cold, noreturn]] void RaiseDivide(double a) {
  platform::Raise(a == 0.0 ? platform::err::kOverflow : platform::err::kDivisionByZero, "");
}
inline double Div(double a, double b) {
  if (b == 0.0) [[unlikely]]
    RaiseDivide(a);
  return F(a / b);
}
inline double Sin(double x) { return F(std::sin(F(x))); }
inline double Cos(double x) { return F(std::cos(F(x))); }
inline double Atan(double x) { return std::atan(F(x)); }
inline double Sgn(double x) noexcept { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

}  // namespace

std::string_view ModelVersionName(int32_t version) {
  static constexpr std::string_view kVersionNames[] = {"MF-Tyre 5.0/5.1", "MF-Tyre 5.2", "MF-Tyre 6.0",
                                                       "MF-Tyre 6.1"};
  return version >= 0 && version < kModelVersionCount ? kVersionNames[version] : std::string_view();
}

std::string_view CoefName(Coef c) {
  const auto i = static_cast<int32_t>(c);
  return i >= 0 && i < kCoefCount ? kNames[static_cast<std::size_t>(i)] : std::string_view();
}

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

bool Offers(int32_t version, Coef c) {
  for (Coef row : TableRows(version, TableOf(c)))
    if (row == c) return true;
  return false;
}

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

SignFactors SignFactorsOf(int32_t convention) noexcept {
  if (convention == eSignSAE) return SignFactors{-1, 1, 1, -1};
  return SignFactors{1, -1, -1, 1};
}

double DegToRad(double degrees) noexcept { return degrees * kPi / 180.0; }

MagicFormula::Common MagicFormula::CommonOf(double load, double camber) const {
  Common k{};
  k.fz = F(load * s_.fz);
  k.dfz = Div(F(k.fz - fz0s_), fz0s_);
  k.dpi = version_ == eMF61 && c_[C::Pi0] != 0.0 ? Div(F(c_[C::Pi] - c_[C::Pi0]), c_[C::Pi0]) : 0.0;
  k.gamma = F(DegToRad(camber));
  return k;
}

double MagicFormula::PeakLateral(const Common& k) const {
  const double gy = F(k.gamma * c_[C::Lgay]);
  const double muy = F(F(F(c_[C::pDy1] + F(c_[C::pDy2] * k.dfz)) * F(1.0 - F(c_[C::pDy3] * F(gy * gy)))) *
                       F(F(1.0 + F(c_[C::ppy3] * k.dpi) + F(c_[C::ppy4] * F(k.dpi * k.dpi))) * c_[C::Lmuy]));
  return F(muy * k.fz);
}

MagicFormula::Lateral MagicFormula::LateralOf(const Common& k, double alpha) const {
  Lateral l{};
  const double dfz = k.dfz, dpi = k.dpi, fz = k.fz;
  l.gy = F(k.gamma * c_[C::Lgay]);
  const double gy2 = F(l.gy * l.gy);
  l.cy = F(c_[C::pCy1] * c_[C::LCy]);
  l.dy = PeakLateral(k);
  const double stiffnessLoad = F(F(F(c_[C::pKy2] + F(c_[C::pKy5] * gy2)) * F(1.0 + F(c_[C::ppy2] * dpi))) * fz0s_);
  l.kya = F(F(F(F(c_[C::pKy1] * fz0s_) * F(1.0 + F(c_[C::ppy1] * dpi))) * F(1.0 - F(c_[C::pKy3] * std::fabs(l.gy)))) *
            F(Sin(F(c_[C::pKy4] * Atan(Div(fz, stiffnessLoad)))) * c_[C::LKy]));
  l.by = Div(l.kya, F(l.cy * l.dy));
  if (!Is6x()) {
    l.shy = F(F(F(c_[C::pHy1] + F(c_[C::pHy2] * dfz)) * c_[C::LHy]) + F(c_[C::pHy3] * l.gy));
    l.svy = F(fz * F(F(F(F(c_[C::pVy1] + F(c_[C::pVy2] * dfz)) * c_[C::LVy]) +
                       F(F(c_[C::pVy3] + F(c_[C::pVy4] * dfz)) * l.gy)) * c_[C::Lmuy]));
  } else {
    const double svyg = F(F(F(F(fz * F(c_[C::pVy3] + F(c_[C::pVy4] * dfz))) * l.gy) * c_[C::LKyC]) * c_[C::Lmuy]);
    l.svy = F(F(F(F(fz * F(c_[C::pVy1] + F(c_[C::pVy2] * dfz))) * c_[C::LVy]) * c_[C::Lmuy]) + svyg);
    const double kyg0 =
        F(F(F(fz * F(c_[C::pKy6] + F(c_[C::pKy7] * dfz))) * F(1.0 + F(c_[C::ppy5] * dpi))) * c_[C::LKyC]);
    l.shy = F(F(F(c_[C::pHy1] + F(c_[C::pHy2] * dfz)) * c_[C::LHy]) + Div(F(F(kyg0 * l.gy) - svyg), l.kya));
  }
  const double ay = F(alpha + l.shy);
  const double ey = F(F(F(c_[C::pEy1] + F(c_[C::pEy2] * dfz)) *
                        F(F(1.0 + F(c_[C::pEy5] * gy2)) - F(F(c_[C::pEy3] + F(c_[C::pEy4] * l.gy)) * Sgn(ay)))) *
                      c_[C::LEy]);
  const double bay = F(l.by * ay);
  l.fy0 = F(F(l.dy * Sin(F(l.cy * Atan(F(bay - F(ey * F(bay - Atan(bay)))))))) + l.svy);
  return l;
}

double MagicFormula::CalcFy(double load, double camber, double slip) const {
  const Common k = CommonOf(load, camber);
  const double alpha = F(DegToRad(F(slip * s_.alpha)));
  return F(LateralOf(k, alpha).fy0 * s_.fy);
}

double MagicFormula::CalcMz(double load, double camber, double slip) const {
  const Common k = CommonOf(load, camber);
  const double dfz = k.dfz, dpi = k.dpi, fz = k.fz;
  const double alpha = F(DegToRad(F(slip * s_.alpha)));
  const Lateral l = LateralOf(k, alpha);
  const double gz = F(k.gamma * c_[C::Lgaz]);
  const double sht = F(F(c_[C::qHz1] + F(c_[C::qHz2] * dfz)) + F(F(c_[C::qHz3] + F(c_[C::qHz4] * dfz)) * gz));
  const double at = F(alpha + sht);
  const double bt = Div(F(F(F(F(c_[C::qBz1] + F(c_[C::qBz2] * dfz)) + F(c_[C::qBz3] * F(dfz * dfz))) *
                            F(F(1.0 + F(c_[C::qBz4] * gz)) + F(c_[C::qBz5] * std::fabs(gz)))) * c_[C::LKy]),
                        c_[C::Lmuy]);
  const double ct = c_[C::qCz1];
  const double dt = F(F(F(F(F(fz * F(c_[C::qDz1] + F(c_[C::qDz2] * dfz))) * F(1.0 - F(c_[C::ppz1] * dpi))) *
                          F(F(1.0 + F(c_[C::qDz3] * gz)) + F(c_[C::qDz4] * F(gz * gz)))) *
                        Div(c_[C::R0], c_[C::Fz0])) * c_[C::Lt]);
  const double btct = F(F(bt * ct) * at);
  const double et = F(F(F(c_[C::qEz1] + F(c_[C::qEz2] * dfz)) + F(c_[C::qEz3] * F(dfz * dfz))) *
                      F(1.0 + F(F(F(c_[C::qEz4] + F(c_[C::qEz5] * gz)) * F(2.0 / kPi)) * Atan(btct))));
  const double bat = F(bt * at);
  const double t = F(F(dt * Cos(F(ct * Atan(F(bat - F(et * F(bat - Atan(bat)))))))) * Cos(alpha));
  const double br = F(Div(F(c_[C::qBz9] * c_[C::LKy]), c_[C::Lmuy]) + F(F(c_[C::qBz10] * l.by) * l.cy));
  const double dr =
      F(F(F(F(fz * c_[C::R0]) * c_[C::Lmuy]) *
          F(F(F(F(c_[C::qDz6] + F(c_[C::qDz7] * dfz)) * c_[C::LMr]) +
              F(F(F(F(c_[C::qDz8] + F(c_[C::qDz9] * dfz)) * F(1.0 + F(c_[C::ppz2] * dpi))) * gz) * c_[C::LKzC])) +
            F(F(F(F(c_[C::qDz10] + F(c_[C::qDz11] * dfz)) * gz) * std::fabs(gz)) * c_[C::LKzC]))));
  const double shf = F(l.shy + Div(l.svy, l.kya));
  const double ar = F(alpha + shf);
  const double mzr = F(F(dr * Cos(Atan(F(br * ar)))) * Cos(alpha));
  double fyTrail = l.fy0;
  if (Is6x()) fyTrail = LateralOf(CommonOf(load, 0.0), alpha).fy0;
  return F(F(F(-t * fyTrail) + mzr) * s_.mz);
}

double MagicFormula::CalcShapeFactor(double load, double camber) const {
  const Common k = CommonOf(load, camber);
  const double gx = F(k.gamma * c_[C::Lgax]);
  const double mux = F(F(F(F(c_[C::pDx1] + F(c_[C::pDx2] * k.dfz)) * F(1.0 - F(c_[C::pDx3] * F(gx * gx)))) *
                         F(F(1.0 + F(c_[C::ppx3] * k.dpi)) + F(c_[C::ppx4] * F(k.dpi * k.dpi)))) *
                       c_[C::Lmux]);
  const double dx = F(mux * k.fz);
  const double dy = PeakLateral(k);
  if (dy == 0.0) return 0.0;
  return std::fabs(Div(dx, dy));
}

}  // namespace velmoraui::tyremodel
