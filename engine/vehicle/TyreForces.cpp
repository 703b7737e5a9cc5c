// The tyre model: Refresh with its derived tables (deflection curves, friction coefficients and peaks,
// slip-angle limit) and the solver's queries of radius, vertical force, rolling, lateral force, friction
// ellipse and aligning torque. The queries allocate nothing and build no text.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <optional>
#include <string>

#include "external/ExtGeneric.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "external/ModuleEventLinks.h"
#include "external/ComponentEnvironment.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MMaths.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "utilities/CInterpolate.h"
#include "utilities/CMathUtils.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora {

namespace {

const bku::CInterpolate& Interpolator() {
  static const bku::CInterpolate interpolate;
  return interpolate;
}

const bku::CMathUtils& MathUtils() {
  static const bku::CMathUtils math;
  return math;
}

/// The lines of a deflection curve x[0..n-1] against the loads y[0..n-1], appended to `lines`: OneDLinearInterpolate
/// with extrapolation on a rising curve, each line with the span of deflections it answers (half-open [lo, hi):
/// d <= v is d < next(v)) and OneDLinearInterpolateFromPoints's slope, not a number where that would raise.
void AppendDeflectionLines(const double* x, const double* y, int32_t n, std::vector<Tyre::DeflectionLine>& lines) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // The next double above v (v itself when infinite): std::nextafter's answer, without its call.
  const auto after = [](double v) {
    if (!(v < kInfinity)) return v;
    if (v == 0.0) return std::numeric_limits<double>::denorm_min();
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    return std::bit_cast<double>(v > 0.0 ? bits + 1 : bits - 1);
  };
  const auto line = [&](int32_t first, int32_t second, double lo, double hi) {
    const double dx = x[second] - x[first];
    const double dy = y[second] - y[first];
    double s = dy / dx;
    if (dx == 0.0 || !std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(s))
      s = std::numeric_limits<double>::quiet_NaN();
    lines.push_back({lo, hi, x[first], y[first], s});
  };
  // Below the second point, the line of the first interval (the line through the first point towards the second).
  line(0, 1, -kInfinity, after(x[1]));
  for (int32_t i = 1; i <= n - 2; ++i)
    line(i, i + 1, i == 1 ? after(x[1]) : x[i], i == n - 2 ? after(x[n - 1]) : x[i + 1]);
  // Above the last point, the line of the last interval taken from the last point.
  line(n - 1, n - 2, after(x[n - 1]), kInfinity);
}

}  // namespace

// --- Refresh ---------------------------------------------------------------------------------------------

void Tyre::Refresh() {
  FindAligningPagesShared();
  if (fullAltUse_) return;  // the library holds the model
  std::optional<platform::Error> failure;
  const auto run = [&](auto&& step) {
    try {
      step();
    } catch (...) {
      const platform::Error e = platform::CurrentError();
      if (e.Number() == err::kComponentFilesUnreadable)
        platform::Raise(e.Number(), "Tyre.RefreshLateralForceData", "Alt tyre model");
      if (!failure) failure = e;
    }
  };
  run([this] { RefreshLoadedRadiusData(); });
  run([this] { RefreshLateralForceData(); });
  // A table that cannot be built is reported now rather than failing the queries during a run.
  if (failure) {
    const std::string who = corner_ != 0 ? TyreName() : std::string("Tyre");
    platform::Raise(err::kDerivedTablesFailed, "Tyre.Refresh",
                    who + ": the derived tables could not be built: " + failure->Description());
  }
}

void Tyre::TakeRefreshOf(const Tyre& refreshed) {
  // What RefreshLateralForceData sets, and RefreshLoadedRadiusData unless the spring rate is fixed.
  slipAngleMax_ = refreshed.slipAngleMax_;
  lateralCounts_ = refreshed.lateralCounts_;
  lateralForceScaled_ = refreshed.lateralForceScaled_;
  lateralMu_ = refreshed.lateralMu_;
  lateralMuServable_ = refreshed.lateralMuServable_;
  lateralMuPagesShared_ = refreshed.lateralMuPagesShared_;
  peakMu_ = refreshed.peakMu_;
  peakPagesShared_ = refreshed.peakPagesShared_;
  peaksOnLateralMuOrdinates_ = refreshed.peaksOnLateralMuOrdinates_;
  peaksLocated_ = refreshed.peaksLocated_;
  FindAligningPagesShared();  // of this tyre's own aligning-torque table
  if (data_.isFixedSpringRate) return;
  deflectionLoadAxis_ = refreshed.deflectionLoadAxis_;
  deflectionSpeedAxis_ = refreshed.deflectionSpeedAxis_;
  deflectionCamberAxis_ = refreshed.deflectionCamberAxis_;
  deflectionCurves_ = refreshed.deflectionCurves_;
  deflectionLines_ = refreshed.deflectionLines_;
  DeflectionCurvesChanged();
}

void Tyre::FindAligningPagesShared() {
  const TableCounts& n = data_.aligningTorqueCounts;
  aligningPagesShared_ = MMaths::PagesShareOrdinates(data_.aligningTorque, n.rows, n.cols, n.pages);
  // Read only while aligningPagesShared_ holds, which every change of the table clears.
  aligningRowsRise_ = aligningPagesShared_ && n.rows >= 2 && MMaths::RowsRise(data_.aligningTorque, 1, n.rows);
}

void Tyre::DeflectionCurvesChanged() noexcept {
  const int32_t speeds = deflectionSpeedAxis_.IsAllocated() ? deflectionSpeedAxis_.Count(1) : 0;
  const int32_t cambers = deflectionCamberAxis_.IsAllocated() ? deflectionCamberAxis_.Count(1) : 0;
  const int32_t n = deflectionLoadAxis_.IsAllocated() ? deflectionLoadAxis_.Count(1) : 0;
  deflectionSpeedCount_ = speeds;
  deflectionLoadCount_ = n;
  deflectionCurvesReady_ = false;
  deflectionAxesRise_ = false;
  if (speeds < 1 || cambers < 1 || n < 2) return;
  if (deflectionLines_.size() != deflectionCurves_.size() * static_cast<std::size_t>(n)) return;
  // The brackets lie on the axes: every curve a lookup can read is one of the first speeds × cambers.
  const std::size_t used = static_cast<std::size_t>(speeds) * static_cast<std::size_t>(cambers);
  if (deflectionCurves_.size() < used) return;
  for (std::size_t index = 0; index < used; ++index) {
    const platform::DoubleArray& curve = deflectionCurves_[index];
    if (curve.Rank() != 1 || curve.Count(1) != n || curve.LBound(1) != 0) return;
  }
  deflectionCurvesReady_ = true;
  const auto rises = [](const platform::DoubleArray& axis, int32_t count) {
    if (axis.LBound(1) != 0) return false;
    const double* x = axis.data();
    for (int32_t i = 0; i < count; ++i) {
      if (!std::isfinite(x[i]) || (i > 0 && !(x[i] > x[i - 1]))) return false;
    }
    return true;
  };
  deflectionAxesRise_ = rises(deflectionSpeedAxis_, speeds) && rises(deflectionCamberAxis_, cambers);
}

void Tyre::RefreshLoadedRadiusData() {
  if (partialAltUse_) {
    bool loaded = false;
    try {
      // The component is a bare file title in the project folder.
      const std::string path =
          MLibDataClass::ComponentFilePath(wired::ProjectFolder(WiredEnvironment()), data_.loadedRadiusComponentName, "stt");
      loaded = Library().DataRead(Client(), corner_, path);
    } catch (...) {
      const platform::Error e = platform::CurrentError();
      if (e.Number() != err::kArgumentOutOfRange) throw;
    }
    if (!loaded) platform::Raise(err::kComponentFilesUnreadable, "Tyre.RefreshLoadedRadiusData", "Alt tyre model");
    return;
  }
  if (data_.isFixedSpringRate) return;

  const platform::DoubleArray& r = data_.loadedRadius;
  const int32_t speeds = data_.loadedRadiusCounts.rows;
  const int32_t loads = data_.loadedRadiusCounts.cols;
  const int32_t cambers = data_.loadedRadiusCounts.pages;
  const auto fail = [](const std::string& why) {
    platform::Raise(err::kDerivedTablesFailed, "Tyre.RefreshLoadedRadiusData", why);
  };
  if (speeds < 1 || cambers < 1 || loads < 2)
    fail("the loaded radius table needs one speed, one camber and two vertical loads or more");

  platform::DoubleArray loadAxis({0, loads - 1});
  platform::DoubleArray speedAxis({0, speeds - 1});
  platform::DoubleArray camberAxis({0, cambers - 1});
  std::vector<platform::DoubleArray> curves;
  curves.reserve(static_cast<std::size_t>(speeds) * static_cast<std::size_t>(cambers));
  for (int32_t j = 1; j <= loads; ++j) loadAxis(j - 1) = r(0, j, 1);
  for (int32_t i = 1; i <= speeds; ++i) speedAxis(i - 1) = r(i, 0, 1);
  for (int32_t k = 1; k <= cambers; ++k) {
    camberAxis(k - 1) = r(0, 0, k);
    for (int32_t i = 1; i <= speeds; ++i) {
      platform::DoubleArray curve({0, loads - 1});
      for (int32_t j = 1; j <= loads; ++j) {
        curve(j - 1) = r(i, 1, k) - r(i, j, k);
        // The vertical force is read back from the deflection, which must therefore rise with the load.
        if (j > 1 && !(curve(j - 1) > curve(j - 2)))
          fail("the loaded radius must fall as the vertical load rises (camber " + platform::NumberText(r(0, 0, k)) +
               ", speed " + platform::NumberText(r(i, 0, k)) + ")");
      }
      curves.push_back(std::move(curve));
    }
  }
  std::vector<DeflectionLine> lines;
  lines.reserve(curves.size() * static_cast<std::size_t>(loads));
  for (const platform::DoubleArray& curve : curves) AppendDeflectionLines(curve.data(), loadAxis.data(), loads, lines);
  deflectionLoadAxis_ = std::move(loadAxis);
  deflectionSpeedAxis_ = std::move(speedAxis);
  deflectionCamberAxis_ = std::move(camberAxis);
  deflectionCurves_ = std::move(curves);
  deflectionLines_ = std::move(lines);
  DeflectionCurvesChanged();
}

void Tyre::RefreshLateralForceData() {
  const platform::DoubleArray& f = data_.lateralForce;
  const TableCounts n = data_.lateralForceCounts;
  const double m = data_.slipAngleModifier;

  const double slipAngleMax = n.pages < 1 ? 0.0 : std::min(std::fabs(f(1, 0, 1)), std::fabs(f(n.rows, 0, 1))) * m;

  platform::DoubleArray s = f;
  for (int32_t k = 1; k <= n.pages; ++k)
    for (int32_t i = 1; i <= n.rows; ++i) s(i, 0, k) *= m;

  platform::DoubleArray mu({0, n.rows}, {0, n.cols}, {0, n.pages});
  for (int32_t k = 1; k <= n.pages; ++k) {
    for (int32_t j = 1; j <= n.cols; ++j) {
      const double load = s(0, j, k);
      for (int32_t i = 1; i <= n.rows; ++i) mu(i, j, k) = load == 0.0 ? 0.0 : s(i, j, k) / load;
    }
    mu(0, 0, k) = s(0, 0, k);
    for (int32_t i = 1; i <= n.rows; ++i) mu(i, 0, k) = s(i, 0, k);
    for (int32_t j = 1; j <= n.cols; ++j) mu(0, j, k) = s(0, j, k);
  }

  // Peaks: rows vertical load, columns camber; page 1 direction -1 (largest), page 2 direction +1 (smallest).
  platform::DoubleArray peak({0, n.cols}, {0, n.pages}, {1, 2});
  for (int32_t k = 1; k <= n.pages; ++k) {
    peak(0, k, 1) = s(0, 0, k);
    peak(0, k, 2) = s(0, 0, k);
  }
  for (int32_t j = 1; j <= n.cols; ++j) {
    peak(j, 0, 1) = s(0, j, 1);
    peak(j, 0, 2) = s(0, j, 1);
  }
  peak(0, 0, 1) = -1;
  peak(0, 0, 2) = 1;
  for (int32_t k = 1; k <= n.pages; ++k) {
    for (int32_t j = 1; j <= n.cols; ++j) {
      double largest = 0;
      double smallest = 0;
      for (int32_t i = 1; i <= n.rows; ++i) {
        const double v = mu(i, j, k);
        if (i == 1 || v > largest) largest = v;
        if (i == 1 || v < smallest) smallest = v;
      }
      peak(j, k, 1) = largest;
      peak(j, k, 2) = smallest;
    }
  }

  slipAngleMax_ = slipAngleMax;
  lateralCounts_ = n;
  lateralForceScaled_ = std::move(s);
  lateralMu_ = std::move(mu);
  lateralMuServable_ = MMaths::Table3dServable(lateralMu_, n.rows, n.cols, n.pages);
  lateralMuPagesShared_ = MMaths::PagesShareOrdinates(lateralMu_, n.rows, n.cols, n.pages);
  peakMu_ = std::move(peak);
  peakPagesShared_ = MMaths::PagesShareOrdinates(peakMu_, n.cols, n.pages, 2);
  peaksLocated_ = MMaths::TwoPagesLocated(peakMu_, 1.0, -1.0, n.cols, n.pages, 2);
  peaksOnLateralMuOrdinates_ =
      lateralMuPagesShared_ && peakPagesShared_ && peaksLocated_.Serves() && PeaksOnLateralMuOrdinates();
}

// --- radius, vertical force and rolling ---------------------------------------------------------------------

double Tyre::LoadedRadius(double speed, double load, double camber, platform::DoubleArray& sv) const {
  if (load < 0) load = 0;
  if (fullAltUse_) return Library().FindLoadedRadiusEx(Client(), corner_, speed, load, camber, sv);
  if (partialAltUse_) return Library().FindLoadedRadius(Client(), corner_, speed, load, sv);
  if (data_.isFixedSpringRate) {
    if (load == 0) return data_.rollingRadius;
    if (data_.springRate == 0) platform::Raise(platform::err::kDivisionByZero, "Tyre.LoadedRadius");
    return data_.rollingRadius - load / data_.springRate;
  }
  int32_t status = 0;
  const TableCounts& n = data_.loadedRadiusCounts;
  return MMaths::Interpolate3dTableDbl(data_.loadedRadius, speed, load, camber, n.rows, n.cols, n.pages, status);
}

double Tyre::LoadedRadius(double speed, double load, double camber, platform::DoubleArray& sv,
                          MMaths::Table3dPageKeep& keep) const {
  if (fullAltUse_ || partialAltUse_ || data_.isFixedSpringRate) return LoadedRadius(speed, load, camber, sv);
  if (load < 0) load = 0;
  int32_t status = 0;
  const TableCounts& n = data_.loadedRadiusCounts;
  return MMaths::Interpolate3dTableDbl(data_.loadedRadius, speed, load, camber, n.rows, n.cols, n.pages, status, keep);
}

bool Tyre::FreeRadiusRange(double& lowest, double& highest) const {
  constexpr double kLargest = 1e300;
  const auto usable = [](double v) { return std::isfinite(v) && std::fabs(v) <= kLargest; };
  if (fullAltUse_ || partialAltUse_) return false;
  if (data_.isFixedSpringRate) {
    if (!usable(data_.rollingRadius)) return false;
    lowest = highest = data_.rollingRadius;  // the answer at no load
    return true;
  }
  // The lookup at no load reads, on every page, every speed row of the load columns about no load (the first
  // load ordinate not below it and the one before, or the end column): it interpolates between their values
  // (clipped beyond the ordinates, never extrapolated), so its answers lie among them but for rounding.
  const platform::DoubleArray& t = data_.loadedRadius;
  const TableCounts& n = data_.loadedRadiusCounts;
  const int32_t rows = std::max(n.rows, 1);
  const int32_t cols = std::max(n.cols, 1);
  const int32_t pages = std::max(n.pages, 1);
  if (t.Rank() != 3 || !t.Contains(0, 0, 1) || !t.Contains(rows, cols, pages)) return false;
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (int32_t k = 1; k <= pages; ++k) {
    if (!usable(t.data()[t.OffsetUnchecked(0, 0, k)])) return false;
    for (int32_t i = 1; i <= rows; ++i)
      if (!usable(t.data()[t.OffsetUnchecked(i, 0, k)])) return false;
    int32_t first = 1;
    int32_t last = 1;
    for (int32_t j = 1; j <= cols; ++j) {
      const double ordinate = t.data()[t.OffsetUnchecked(0, j, k)];
      if (!usable(ordinate)) return false;
    }
    if (n.cols >= 2 && !(0.0 <= t.data()[t.OffsetUnchecked(0, 1, k)])) {
      first = last = n.cols;
      for (int32_t j = 2; j <= n.cols; ++j) {
        if (0.0 <= t.data()[t.OffsetUnchecked(0, j, k)]) {
          first = j - 1;
          last = j;
          break;
        }
      }
    }
    for (int32_t j = first; j <= last; ++j) {
      for (int32_t i = 1; i <= rows; ++i) {
        const double v = t.data()[t.OffsetUnchecked(i, j, k)];
        if (!usable(v)) return false;
        low = std::min(low, v);
        high = std::max(high, v);
      }
    }
  }
  // Each of the three blends rounds a few times: far less than this margin.
  const double margin = 1e-9 * std::max(std::fabs(low), std::fabs(high));
  lowest = low - margin;
  highest = high + margin;
  return true;
}

double Tyre::TyreForce(double speed, double deflection, double camber, platform::DoubleArray& sv) const {
  if (speed < 0) speed = 0;
  if (deflection <= 0) return 0;
  if (fullAltUse_)
    return Library().FindNormalLoadEx(Client(), corner_, speed, deflection, camber, sv);
  if (partialAltUse_) return Library().FindNormalForce(Client(), corner_, speed, deflection, sv);
  if (data_.isFixedSpringRate) return deflection * data_.springRate;
  return LoadFromDeflection(camber, speed, deflection);
}

void Tyre::Bracket(const platform::DoubleArray& axis, double x, int32_t& first, int32_t& second) {
  const int32_t n = axis.Count(1);
  first = 0;
  second = 0;
  if (n < 2) return;
  int32_t index = 0;
  if (MathUtils().ArrayLocate(axis.data(), 0, n, x, index)) {
    first = index;
    second = index + 1;
  } else if (x >= axis(n - 1)) {
    first = n - 1;
    second = n - 1;
  }
}

double Tyre::LoadFromDeflection(double camber, double speed, double deflection) const {
  int32_t first = 0;
  int32_t second = 0;
  Bracket(deflectionCamberAxis_, camber, first, second);
  const double load1 = LoadFromDeflectionOnPage(first, speed, deflection);
  const double camber1 = deflectionCamberAxis_(first);
  const double camber2 = deflectionCamberAxis_(second);
  if (camber1 == camber2) return load1;
  const double load2 = LoadFromDeflectionOnPage(second, speed, deflection);
  if (load1 == load2) return load1;
  return Interpolator().OneDLinearInterpolateFromPoints(camber1, camber2, load1, load2, camber);
}

double Tyre::LoadFromDeflectionOnPage(int32_t page, double speed, double deflection) const {
  int32_t first = 0;
  int32_t second = 0;
  Bracket(deflectionSpeedAxis_, speed, first, second);
  const bku::CInterpolate& interpolate = Interpolator();
  const double load1 =
      interpolate.OneDLinearInterpolate(bku::eInterpExtrapolate, DeflectionCurve(page, first), deflectionLoadAxis_, deflection);
  if (first == second) return load1;
  const double speed1 = deflectionSpeedAxis_(first);
  const double speed2 = deflectionSpeedAxis_(second);
  if (speed1 == speed2) return load1;
  const double load2 = interpolate.OneDLinearInterpolate(bku::eInterpExtrapolate, DeflectionCurve(page, second),
                                                         deflectionLoadAxis_, deflection);
  return interpolate.OneDLinearInterpolateFromPoints(speed1, speed2, load1, load2, speed);
}

Tyre::ForceLookup::ForceLookup(const Tyre& tyre, double speed, double camber, platform::DoubleArray& sv)
    : tyre_(&tyre), speed_(speed), camber_(camber), sv_(&sv) {
  if (tyre.fullAltUse_ || tyre.partialAltUse_ || tyre.data_.isFixedSpringRate) return;
  if (speed < 0) speed = 0;
  // Curves the refresh checked when it drew them need only their brackets found; others are checked here.
  const bool checked = tyre.deflectionCurvesReady_;
  int32_t speeds = 0, n = 0, c1 = 0, c2 = 0, s1 = 0, s2 = 0;
  if (checked) {
    if (std::isnan(speed) || std::isnan(camber)) return;
    speeds = tyre.deflectionSpeedCount_;
    n = tyre.deflectionLoadCount_;
  } else {
    speeds = tyre.deflectionSpeedAxis_.IsAllocated() ? tyre.deflectionSpeedAxis_.Count(1) : 0;
    const int32_t cambers = tyre.deflectionCamberAxis_.IsAllocated() ? tyre.deflectionCamberAxis_.Count(1) : 0;
    n = tyre.deflectionLoadAxis_.IsAllocated() ? tyre.deflectionLoadAxis_.Count(1) : 0;
    if (speeds < 1 || cambers < 1 || n < 2 || std::isnan(speed) || std::isnan(camber)) return;
    // The refresh draws every curve's lines with the curves (n each).
    if (tyre.deflectionLines_.size() != tyre.deflectionCurves_.size() * static_cast<std::size_t>(n)) return;
  }
  if (checked && tyre.deflectionAxesRise_) {
    BracketRising(tyre.deflectionCamberAxis_.data(), tyre.deflectionCamberAxis_.Count(1), camber, c1, c2);
    BracketRising(tyre.deflectionSpeedAxis_.data(), speeds, speed, s1, s2);
  } else {
    Bracket(tyre.deflectionCamberAxis_, camber, c1, c2);
    Bracket(tyre.deflectionSpeedAxis_, speed, s1, s2);
  }
  const double camber1 = tyre.deflectionCamberAxis_(c1);
  const double camber2 = tyre.deflectionCamberAxis_(c2);
  const double speed1 = tyre.deflectionSpeedAxis_(s1);
  const double speed2 = tyre.deflectionSpeedAxis_(s2);
  blendCamber_ = camber1 != camber2;
  blendSpeed_ = s1 != s2 && speed1 != speed2;
  const int32_t pages[2] = {c1, c2};
  const int32_t rows[2] = {s1, s2};
  for (int32_t p = 0; p < 2; ++p) {
    for (int32_t r = 0; r < 2; ++r) {
      // DeflectionCurve's curve (the brackets lie on the axes).
      const std::size_t index =
          static_cast<std::size_t>(pages[p]) * static_cast<std::size_t>(speeds) + static_cast<std::size_t>(rows[r]);
      if (!checked) {
        if (index >= tyre.deflectionCurves_.size()) return;
        const platform::DoubleArray& curve = tyre.deflectionCurves_[index];
        // The refresh builds only curves whose deflections rise strictly; a value that is not finite makes
        // the short way's result not finite, and TyreForce answers.
        if (curve.Rank() != 1 || curve.Count(1) != n || curve.LBound(1) != 0) return;
      }
      curves_[2 * p + r].x = tyre.deflectionCurves_[index].data();
      curves_[2 * p + r].lines = tyre.deflectionLines_.data() + index * static_cast<std::size_t>(n);
      curves_[2 * p + r].n = n;
    }
  }
  speed_ = speed;
  speedStep_ = speed2 - speed1;
  speedWeight_ = speed_ - speed1;
  camberStep_ = camber2 - camber1;
  camberWeight_ = camber_ - camber1;
  // A blend across ordinates whose step is not finite is TyreForce's to answer (or refuse).
  fast_ = (!blendSpeed_ || std::isfinite(speedStep_)) && (!blendCamber_ || std::isfinite(camberStep_));
}

int32_t Tyre::ForceLookup::Curve::LineOf(double d, int32_t start, int32_t& found) const {
  // OneDLinearInterpolate with extrapolation on a rising curve: inside, the interval of the largest ordinate not
  // above d (the first interval while d lies within it); outside, the end interval, taken from its outer point.
  if (d < x[0]) return 0;  // the first interval's line
  if (d > x[n - 1]) return n - 1;
  if (!(d > x[1])) return 0;
  int32_t i = start;
  while (i < n - 2 && x[i + 1] <= d) ++i;
  while (x[i] > d) --i;
  found = i;
  return i;
}

double Tyre::ForceLookup::Curve::Find(double d, int32_t start) const {
  const DeflectionLine& line = lines[LineOf(d, start, hint)];
  lo = line.lo;
  hi = line.hi;
  anchorX = line.anchorX;
  anchorY = line.anchorY;
  slope = line.slope;
  return line.slope * (d - line.anchorX) + line.anchorY;
}

double Tyre::ForceLookup::Searched(double d) const {
  const double load = Blended<false>(d);
  // Each curve's span holds d now, and so does their intersection.
  const auto meet = [this](const Curve& curve) {
    lo_ = std::max(lo_, curve.lo);
    hi_ = std::min(hi_, curve.hi);
  };
  lo_ = curves_[0].lo;
  hi_ = curves_[0].hi;
  if (blendSpeed_) meet(curves_[1]);
  if (blendCamber_) {
    meet(curves_[2]);
    if (blendSpeed_) meet(curves_[3]);
  }
  return load;
}

double Tyre::ForceLookup::Peeked(double d) const {
  // As Blended<false>, each curve's search starting from the first curve's interval (the one it finds, where it
  // searches), nothing kept.
  const Curve& lead = curves_[0];
  int32_t start = lead.hint;
  double y = 0;
  if (lead.lo <= d && d < lead.hi) {
    y = lead.Cached(d);
  } else {
    const DeflectionLine& line = lead.lines[lead.LineOf(d, start, start)];
    y = line.slope * (d - line.anchorX) + line.anchorY;
  }
  if (blendSpeed_) y = Blend(y, curves_[1].Peek(d, start), speedStep_, speedWeight_);
  if (blendCamber_) {
    double y2 = curves_[2].Peek(d, start);
    if (blendSpeed_) y2 = Blend(y2, curves_[3].Peek(d, start), speedStep_, speedWeight_);
    if (y != y2) y = Blend(y, y2, camberStep_, camberWeight_);
  }
  return y;
}

const platform::DoubleArray& Tyre::DeflectionCurve(int32_t page, int32_t row) const {
  const int32_t speeds = deflectionSpeedAxis_.IsAllocated() ? deflectionSpeedAxis_.Count(1) : 0;
  const int32_t cambers = deflectionCamberAxis_.IsAllocated() ? deflectionCamberAxis_.Count(1) : 0;
  if (page < 0 || page >= cambers || row < 0 || row >= speeds) platform::RaiseSubscriptOutOfRange();
  return deflectionCurves_[static_cast<std::size_t>(page) * static_cast<std::size_t>(speeds) +
                           static_cast<std::size_t>(row)];
}

double Tyre::FindRollingRadius(double speed, double load, double camber, platform::DoubleArray& sv) const {
  if (fullAltUse_)
    return Library().FindRollingRadius(Client(), corner_, speed, load, camber, sv);
  if (data_.isFixedRollingRadius || partialAltUse_) return RollingRadius(eUCDisplacement_mm);
  int32_t status = 0;
  const TableCounts& n = data_.rollingRadiusCounts;
  return MMaths::Interpolate3dTableDbl(data_.rollingRadiusTable, speed, load, camber, n.rows, n.cols, n.pages, status);
}

double Tyre::FindRollingResistance(double speed, double load, double camber, platform::DoubleArray& sv) const {
  const ModuleEventLinks* links = owner_ != nullptr ? owner_->EventLinks() : nullptr;
  const ExtGeneric* module = links != nullptr ? links->generic : nullptr;
  if (module != nullptr && module->RollingResistanceHookAvailable()) {
    double resistance = 0;
    MGenericDll* generic = module->Library();
    if (generic != nullptr && generic->CallRollingResistanceHook(corner_, speed, load, camber, sv, resistance))
      return resistance;
    // A hook that answers nothing is reported: a resistance of 0 would pass unnoticed.
    platform::Raise(err::kExternalDataIncompatible, "Tyre.FindRollingResistance",
                    "The generic library gave no rolling resistance for the " + TyreName());
  }
  if (fullAltUse_) return Library().FindRollingResistance(Client(), corner_, speed, load, camber, sv);
  return load * data_.rollingResistanceCoeff;
}

double Tyre::SlipRatio(double speed, double load) const noexcept {
  (void)speed;
  (void)load;
  return data_.slipRatioFixed;
}

double Tyre::WheelSpeedWithSlip(double speed, double load) const noexcept {
  if (fullAltUse_) return speed;
  return speed * (1 + SlipRatio(speed, load));
}

// --- lateral model -------------------------------------------------------------------------------------------

double Tyre::LateralMuSAE(double alpha, double load, double camber) const {
  const bool left = side_ == 1;
  if (left) alpha = -alpha;
  if (load <= 0) return 0;
  int32_t status = 0;
  const TableCounts& n = lateralCounts_;
  double mu = MMaths::Interpolate3dTableDbl(lateralMu_, alpha, load, camber, n.rows, n.cols, n.pages, status);
  if (status == MMaths::kColumnBelow || status == MMaths::kColumnAbove) mu *= FEScaleFactor(load);
  return left ? -mu : mu;
}

double Tyre::LateralForce(double alpha, double load, double camber) const {
  return LateralMuSAE(alpha, load, camber) * load;
}

double Tyre::LateralMuCell(int32_t row, int32_t column, int32_t page) const { return lateralMu_(row, column, page); }

double Tyre::FEScaleFactor(double load) const {
  if (load <= 0) return 0;
  const double lo = lateralForceScaled_(0, 1, 1);
  const double hi = lateralForceScaled_(0, lateralCounts_.cols, 1);
  if (lo <= load && load <= hi) return 1;
  const double end = load < lo ? lo : hi;
  return std::pow(load / end, data_.feLossCoefficient);
}

double Tyre::FEShapeFactor(double load, double camber) const {
  if (data_.isFixedFEShapeFactor) return data_.feShapeFactorFixed;
  int32_t status = 0;
  return MMaths::InterpolateTableDbl(data_.shapeFactor, load, camber, data_.shapeFactorCounts.rows,
                                     data_.shapeFactorCounts.cols, status);
}

double Tyre::LateralMuMaxSAE(double load, double direction, double camber) const {
  if (side_ == 1) direction = -direction;
  const double page = direction < 0 ? -1.0 : 1.0;
  int32_t status = 0;
  const double peak =
      MMaths::Interpolate3dTableDbl(peakMu_, load, camber, page, lateralCounts_.cols, lateralCounts_.pages, 2, status);
  return peak * FEScaleFactor(load);
}

Tyre::Ellipse Tyre::EllipseAt(double load, double camber) const {
  Ellipse e;
  FindEllipse(load, camber, e);
  return e;
}

bool Tyre::PeaksOnLateralMuOrdinates() const {
  // The peaks' rows are the loads (the coefficients' columns), their columns the cambers (the coefficients'
  // pages); the tables' pages share their ordinates, so the first page of each is compared.
  const TableCounts& n = lateralCounts_;
  const int32_t cols = std::max(n.cols, 1);
  const int32_t pages = std::max(n.pages, 1);
  if (!lateralMu_.Contains(0, cols, pages) || !peakMu_.Contains(cols, pages, 1)) return false;
  const auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
  for (int32_t j = 1; j <= cols; ++j)
    if (!same(peakMu_(j, 0, 1), lateralMu_(0, j, 1))) return false;
  for (int32_t k = 1; k <= pages; ++k)
    if (!same(peakMu_(0, k, 1), lateralMu_(0, 0, k))) return false;
  return true;
}

void Tyre::FindEllipse(double load, double camber, Ellipse& e, const MMaths::Table3dRowLookup* located) const {
  e.shape = FEShapeFactor(load, camber);
  e.peakPositive = 0;
  e.peakNegative = 0;
  if (load > 0) {
    // LateralMuMaxSAE in each direction: both look up the peaks at the same load and camber, so a page the
    // second reads again is taken from the first's, and the load's scale factor is the first's.
    const double positivePage = side_ == 1 ? -1.0 : 1.0;
    if (peaksOnLateralMuOrdinates_ && located != nullptr && located->Serves()) {
      // The lateral table prepared at this load and camber has located them on the peaks' own ordinates: the
      // load is its column, the camber its page. The two directions' pages were bracketed by the refresh.
      const MMaths::Table3dRowLookup::Location at = located->Located();
      double up = 0;
      double down = 0;
      peaksLocated_(peakMu_, at.column, at.columnFraction, at.page, at.pageWeight, up, down);
      // The load lies within the loads' range (where the scale factor is 1) unless its column is clipped.
      const double scale = located->ColumnClipped() ? FEScaleFactor(load) : 1.0;
      e.peakPositive = (side_ == 1 ? down : up) * scale;
      e.peakNegative = (side_ == 1 ? up : down) * scale;
    } else if (peakPagesShared_) {
      // The two directions' pages share their loads and cambers (as the refresh builds them): both looked up at
      // once, the load and camber located once.
      double positive = 0;
      double negative = 0;
      MMaths::Interpolate3dTableDblAtTwoPages(peakMu_, load, camber, positivePage, -positivePage, lateralCounts_.cols,
                                              lateralCounts_.pages, 2, positive, negative);
      const double scale = FEScaleFactor(load);
      e.peakPositive = positive * scale;
      e.peakNegative = negative * scale;
    } else {
      MMaths::Table3dPageKeep pages;
      int32_t status = 0;
      const double positive = MMaths::Interpolate3dTableDbl(peakMu_, load, camber, positivePage, lateralCounts_.cols,
                                                            lateralCounts_.pages, 2, status, pages);
      const double scale = FEScaleFactor(load);
      e.peakPositive = positive * scale;
      const double negative = MMaths::Interpolate3dTableDbl(peakMu_, load, camber, -positivePage, lateralCounts_.cols,
                                                            lateralCounts_.pages, 2, status, pages);
      e.peakNegative = negative * scale;
    }
  }
  const double a = (std::fabs(e.peakPositive) + std::fabs(e.peakNegative)) / 2 * e.shape;  // half width
  e.halfWidth2 = a * a;
  e.centre = (e.peakPositive + e.peakNegative) / 2;
  e.known = true;
}

double Tyre::LongitudinalForceMaxCombined(double load, double camber, double lateralForce, ETyreStatus& status) const {
  return LongitudinalForceOfEllipse(load, EllipseAt(load, camber), lateralForce, status);
}

ETyreStatus Tyre::FindLatLongMaxForces(double alpha, double load, double camber, platform::DoubleArray& sv,
                                       double& lateralForce, double& longitudinalForce) const {
  Ellipse ellipse;
  return FindLatLongMaxForces(alpha, load, camber, ellipse, sv, lateralForce, longitudinalForce);
}

ETyreStatus Tyre::FindLatLongMaxForcesFully(double alpha, double load, double camber, Ellipse& ellipse,
                                            platform::DoubleArray& sv, double& lateralForce,
                                            double& longitudinalForce) const {
  if (fullAltUse_) {
    const int32_t code =
        Library().FindLatLongMaxForces(Client(), corner_, alpha, load, camber, sv, lateralForce, longitudinalForce);
    if (longitudinalForce > 0 && code > 0) return eTyreStatusOk;
    if (longitudinalForce >= 0 && code >= 0) return eTyreStatusLimit;
    return eTyreStatusSaturated;
  }
  if (!ellipse.known) {
    // The lateral table is prepared first (preparing raises nothing; a load of 0 or below leaves it unprepared),
    // so the first lateral force of a search is taken from it as the others are; then the ellipse.
    if (load > 0) {
      const TableCounts& n = lateralCounts_;
      ellipse.lateralMu.Prepare(lateralMu_, load, camber, n.rows, n.cols, n.pages, lateralMuServable_,
                                lateralMuPagesShared_);
    } else {
      ellipse.lateralMu = MMaths::Table3dRowLookup();
    }
    ellipse.scale = ellipse.lateralMu.Serves() && ellipse.lateralMu.ColumnClipped() ? FEScaleFactor(load) : 1;
  }
  lateralForce =
      ellipse.lateralMu.Serves() ? LateralForceOfTable(alpha, load, ellipse) : LateralForce(alpha, load, camber);
  if (!ellipse.known) FindEllipse(load, camber, ellipse, &ellipse.lateralMu);
  ETyreStatus status = eTyreStatusOk;
  longitudinalForce = LongitudinalForceOfEllipse(load, ellipse, lateralForce, status);
  return status;
}

double Tyre::SlipAngleMax() const {
  if (fullAltUse_) return Library().GetSlipAngleMax(Client(), corner_);
  return slipAngleMax_;
}

double Tyre::FindAligningTorque(double alpha, double load, double camber, platform::DoubleArray& sv) const {
  if (fullAltUse_)
    return Library().FindAligningTorque(Client(), corner_, alpha, load, camber, sv);
  const TableCounts& n = data_.aligningTorqueCounts;
  if (n.pages <= 1 && n.cols <= 1) return 0;
  int32_t status = 0;
  // Where the camber pages share their slip angles and loads (as the last Refresh found them), the slip angle and
  // load are located once for both pages read; where the slip angles also rise, the slip angle by bisection, in a
  // table whose subscripts PagesShareOrdinates has checked.
  if (aligningPagesShared_ && aligningRowsRise_)
    return MMaths::Interpolate3dTableDblOnSharedRisingPages(data_.aligningTorque, alpha, load, camber, n.rows, n.cols,
                                                            n.pages, status, true);
  if (aligningPagesShared_)
    return MMaths::Interpolate3dTableDblOnSharedPages(data_.aligningTorque, alpha, load, camber, n.rows, n.cols,
                                                      n.pages, status);
  return MMaths::Interpolate3dTableDbl(data_.aligningTorque, alpha, load, camber, n.rows, n.cols, n.pages, status);
}

}  // namespace velmora
