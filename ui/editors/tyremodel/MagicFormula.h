// The pure-slip Magic Formula of the tyre-model import: the coefficients of the four MF-Tyre versions
// ("MF-Tyre 5.0/5.1", "MF-Tyre 5.2", "MF-Tyre 6.0", "MF-Tyre 6.1"), the rows each version offers in its
// four coefficient tables with the fixed values of the coefficients it lacks, and the lateral force,
// aligning torque and shape factor for one load, camber and slip angle. The arithmetic is checked: a
// division by zero raises error 11, an overflow or an undefined result error 6, each naming the quantity
// being worked out and the coefficients it takes with their values (source "MagicFormula.<symbol>");
// nothing infinite or undefined is returned. An evaluation that succeeds allocates nothing. No Qt here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace platform {
class Error;
}

namespace velmoraui::tyremodel {

/// The model versions, by the index of the model list.
enum EModelVersion : int32_t {
  eMF50 = 0,  ///< "MF-Tyre 5.0/5.1"
  eMF52 = 1,  ///< "MF-Tyre 5.2"
  eMF60 = 2,  ///< "MF-Tyre 6.0"
  eMF61 = 3,  ///< "MF-Tyre 6.1"
};
inline constexpr int32_t kModelVersionCount = 4;

/// The names of the model list, by version.
std::string_view ModelVersionName(int32_t version);

/// Every coefficient of the import, under the name its table shows.
enum class Coef : int32_t {
  R0, Fz0, Pi0, Pi,
  LFz0, LCx, Lmux, LEx, LKx, LHx, LVx, Lgax, LCy, Lmuy, LEy, LKy, LKyC, LKzC, LHy, LVy, Lgay, Lt, LMr, Lgaz,
  pCy1, pDy1, pDy2, pDy3, pEy1, pEy2, pEy3, pEy4, pEy5, pKy1, pKy2, pKy3, pKy4, pKy5, pKy6, pKy7,
  pHy1, pHy2, pHy3, pVy1, pVy2, pVy3, pVy4, ppy1, ppy2, ppy3, ppy4, ppy5,
  pCx1, pDx1, pDx2, pDx3, pEx1, pEx2, pEx3, pEx4, pKx1, pKx2, pKx3, pHx1, pHx2, pVx1, pVx2,
  ppx1, ppx2, ppx3, ppx4,
  qBz1, qBz2, qBz3, qBz4, qBz5, qBz9, qBz10, qCz1, qDz1, qDz2, qDz3, qDz4, qDz6, qDz7, qDz8, qDz9,
  qDz10, qDz11, qEz1, qEz2, qEz3, qEz4, qEz5, qHz1, qHz2, qHz3, qHz4, ppz1, ppz2,
  Count
};
inline constexpr int32_t kCoefCount = static_cast<int32_t>(Coef::Count);

/// The coefficient's name as its table shows it ("LFz0").
std::string_view CoefName(Coef c);

/// The four coefficient tables, by their index in the dialog.
enum ECoefTable : int32_t {
  eTableBasics = 0,        ///< basics and scaling factors
  eTableLateral = 1,       ///< lateral, pure slip
  eTableLongitudinal = 2,  ///< longitudinal, pure slip
  eTableAligning = 3,      ///< aligning torque, pure slip
};
inline constexpr int32_t kCoefTableCount = 4;

/// The table a coefficient belongs to.
int32_t TableOf(Coef c);
/// The rows of a table in a version, top row first. An empty span for a version or table out of range.
std::span<const Coef> TableRows(int32_t version, int32_t table);
/// Whether a version offers a coefficient in its tables.
bool Offers(int32_t version, Coef c);
/// The value a coefficient holds in a version that does not offer it: 2 for pKy4, 1 for the camber and
/// camber-stiffness scaling factors (Lgax, Lgay, Lgaz, LKyC, LKzC), 0 for every other.
double FixedValue(Coef c);

/// One double per coefficient.
struct CoefficientSet {
  std::array<double, kCoefCount> values{};
  double& operator[](Coef c) noexcept { return values[static_cast<std::size_t>(c)]; }
  double operator[](Coef c) const noexcept { return values[static_cast<std::size_t>(c)]; }
};

/// The sign convention the coefficients are stated in.
enum ESignConvention : int32_t { eSignISO = 0, eSignSAE = 1 };

/// The four sign factors of a convention, each exactly +1 or -1.
struct SignFactors {
  double fz = 1;     ///< normal load, on the way in
  double alpha = -1; ///< slip angle, on the way in
  double fy = -1;    ///< lateral force, on the way out
  double mz = 1;     ///< aligning torque, on the way out
};
SignFactors SignFactorsOf(int32_t convention) noexcept;

/// The circle constant the model uses throughout (not the full-precision value).
inline constexpr double kPi = 3.141592654;
/// degrees * kPi / 180.
double DegToRad(double degrees) noexcept;

/// The quantities the equations work out, each named in the error of a step that fails.
enum class Quantity : int32_t {
  dfz, dpi, Dy, Cy, Kya, By, SHy, SVy, Ey, Fy,           // lateral
  SHt, Bt, Dt, Et, Trail, Br, Dr, SHf, Mzr, Mz,           // aligning
  Dx, ShapeFactor,                                        // shape factor
  Count
};
/// The quantity's symbol ("By") and what it is ("lateral stiffness factor").
std::string_view QuantitySymbol(Quantity q);
std::string_view QuantityName(Quantity q);
/// The coefficients a quantity takes in a version, directly or through the quantities it is worked out from:
/// those the version offers, in table order.
std::vector<Coef> QuantityCoefficients(Quantity q, int32_t version);
/// The quantity an evaluation was working out when it raised `error`; none for an error of anything else.
std::optional<Quantity> FailedQuantity(const platform::Error& error);

/// The evaluations over one coefficient set, version and sign convention. Each depends only on its
/// arguments; none keeps state between calls.
class MagicFormula {
public:
  /// `fz0Scaled` is LFz0 * Fz0 as the coefficient check worked it out.
  MagicFormula(int32_t version, const CoefficientSet& coefficients, double fz0Scaled, SignFactors signs) noexcept
      : version_(version), c_(coefficients), fz0s_(fz0Scaled), s_(signs) {}

  /// Pure-slip lateral force [N] times the lateral-force sign factor; load in N, angles in degrees.
  double CalcFy(double load, double camber, double slip) const;
  /// Pure-slip aligning torque [N.m] times the aligning-torque sign factor.
  double CalcMz(double load, double camber, double slip) const;
  /// Peak longitudinal over peak lateral force, never negative; 0 when the peak lateral force is exactly 0.
  double CalcShapeFactor(double load, double camber) const;

  int32_t Version() const noexcept { return version_; }

private:
  struct Lateral {
    double gy, cy, dy, kya, by, shy, svy, fy0;
  };
  /// Fz, dfz, dpi and the camber in radians.
  struct Common {
    double fz, dfz, dpi, gamma;
  };
  Common CommonOf(double load, double camber) const;
  /// `step()` as quantity `q`: an error it raises is raised again naming `q` and its coefficients (an error
  /// already naming a quantity, of a step inside, passes unchanged).
  template <class Step>
  double Compute(Quantity q, Step&& step) const;
  [[noreturn]] void Fail(Quantity q) const;
  Lateral LateralOf(const Common& k, double alpha) const;
  double PeakLateral(const Common& k) const;
  bool Is6x() const noexcept { return version_ >= eMF60; }

  int32_t version_;
  CoefficientSet c_;
  double fz0s_;
  SignFactors s_;
};

}  // namespace velmoraui::tyremodel
