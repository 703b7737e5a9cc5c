// Helpers of the data set tests: arrays, small grids and point sets, a recorder of the collection's
// events, a test interpolator and contour stages that record what the refresh asks of them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gridding/DataSet.h"
#include "gridding/DataSets.h"
#include "gridding/IInterpolator.h"
#include "platform/SafeArray.h"

namespace dataset_test {

using platform::DoubleArray;

inline DoubleArray Values(std::vector<double> v, int32_t lower = 0) { return DoubleArray::FromVector(std::move(v), lower); }

/// A grid z(ix, iy) = f(x(ix), y(iy)) over the given axes, indexed from 0.
inline DoubleArray GridOf(const std::vector<double>& x, const std::vector<double>& y,
                          const std::function<double(double, double)>& f) {
  DoubleArray z({0, static_cast<int32_t>(x.size()) - 1}, {0, static_cast<int32_t>(y.size()) - 1});
  for (std::size_t i = 0; i < x.size(); ++i)
    for (std::size_t j = 0; j < y.size(); ++j) z(static_cast<int32_t>(i), static_cast<int32_t>(j)) = f(x[i], y[j]);
  return z;
}

/// Evenly spaced values from a to b.
inline std::vector<double> Spaced(double a, double b, int32_t n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = n == 1 ? a : a + (b - a) * i / (n - 1);
  return v;
}

/// A 130 x 130 grid over [0, 4] x [0, 4] of rings on a slope: large enough for the data set to work on
/// several threads, its levels' lines running in every direction across the runs' seams.
inline void SetWavyGrid(bksurface::DataSet& ds) {
  const std::vector<double> axis = Spaced(0, 4, 130);
  ds.DataAsRectangularGridSet(Values(axis), 130, Values(axis), 130, GridOf(axis, axis, [](double x, double y) {
                                return std::sin(2.1 * x) * std::cos(1.7 * y) + 0.2 * x - 0.1 * y;
                              }));
}

/// Scattered points.
struct Points {
  std::vector<double> x, y, z;
  int32_t Count() const { return static_cast<int32_t>(x.size()); }
  void Add(double px, double py, double pz) {
    x.push_back(px);
    y.push_back(py);
    z.push_back(pz);
  }
  void SetInto(bksurface::DataSet& ds) const { ds.DataAsSparseGridSet(Count(), Values(x), Values(y), Values(z)); }
};

/// Points spread pseudo-randomly (a fixed linear congruential sequence) over [x0, x1] x [y0, y1]
/// with heights from f.
inline Points Scattered(int32_t n, double x0, double x1, double y0, double y1,
                        const std::function<double(double, double)>& f, uint32_t seed = 12345) {
  Points p;
  uint32_t s = seed;
  const auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) / 16777216.0;
  };
  for (int32_t i = 0; i < n; ++i) {
    const double x = x0 + (x1 - x0) * next(), y = y0 + (y1 - y0) * next();
    p.Add(x, y, f(x, y));
  }
  return p;
}

/// Records the collection's two events.
struct EventLog {
  std::vector<int32_t> dataChanged;
  std::vector<std::pair<std::string, std::string>> viewChanged;
  explicit EventLog(bksurface::DataSets& sets) {
    sets.DataChanged.Subscribe([this](int32_t i) { dataChanged.push_back(i); });
    sets.ViewChanged.Subscribe(
        [this](const std::string& p, const std::string& n) { viewChanged.emplace_back(p, n); });
  }
  void Clear() {
    dataChanged.clear();
    viewChanged.clear();
  }
};

/// The five flags of a data set, in the order of the stages.
struct Flags {
  bool resampled, internal, lines, fill, labels;
  bool operator==(const Flags&) const = default;
};
inline Flags FlagsOf(const bksurface::DataSet& ds) {
  return Flags{ds.ResampledDataDirty(), ds.InternalDataDirty(), ds.ContourLinesDirty(), ds.ContourFillDirty(),
               ds.ContourLabelsDirty()};
}
inline std::ostream& operator<<(std::ostream& os, const Flags& f) {
  return os << "{resampled " << f.resampled << ", internal " << f.internal << ", lines " << f.lines << ", fill "
            << f.fill << ", labels " << f.labels << "}";
}

/// An interpolator for the tests: a grid of IntervalCount + 1 nodes per axis over the resampling
/// rectangle whose heights are the plane z = a + b x + c y (so a plane's points come back exactly).
class PlaneInterpolator : public bksurface::IInterpolator {
public:
  struct Log {
    int inits = 0;
    int32_t inputCount = -1;
  };
  PlaneInterpolator(double a, double b, double c, std::shared_ptr<Log> log) : a_(a), b_(b), c_(c), log_(std::move(log)) {}
  void Init(bksurface::Resampling& settings) override {
    settings_ = &settings;
    ++log_->inits;
  }
  void SetInputData(int32_t count, const DoubleArray& x, const DoubleArray& y, const DoubleArray& z) override {
    IInterpolator::SetInputData(count, x, y, z);
    log_->inputCount = count;
  }
  void GetOutputData(DoubleArray& x, DoubleArray& y, DoubleArray& z) override {
    const int32_t n = settings_->IntervalCount();
    x = DoubleArray({0, n});
    y = DoubleArray({0, n});
    z = DoubleArray({0, n}, {0, n});
    for (int32_t i = 0; i <= n; ++i) {
      x(i) = settings_->XMin() + i * settings_->XInterval();
      y(i) = settings_->YMin() + i * settings_->YInterval();
    }
    for (int32_t i = 0; i <= n; ++i)
      for (int32_t j = 0; j <= n; ++j) z(i, j) = a_ + b_ * x(i) + c_ * y(j);
  }

private:
  double a_, b_, c_;
  std::shared_ptr<Log> log_;
  bksurface::Resampling* settings_ = nullptr;
};

/// Contour stages that record which ran, and clear and mark the flags as the contour code does.
class RecordingStages : public bksurface::IContourStages {
public:
  std::vector<std::pair<int32_t, std::string>> calls;  // data set index, stage
  void RefreshContourLines(bksurface::DataSet& ds, const bksurface::Contours&) override {
    calls.emplace_back(ds.Index(), "lines");
    ds.SetContourLabelsDirty(true);
    ds.SetContourFillDirty(true);
    ds.SetContourLinesDirty(false);
  }
  void RefreshContourFill(bksurface::DataSet& ds, const bksurface::Contours&) override {
    calls.emplace_back(ds.Index(), "fill");
    ds.SetContourFillDirty(false);
  }
  void RefreshContourLabels(bksurface::DataSet& ds) override {
    calls.emplace_back(ds.Index(), "labels");
    ds.SetContourLabelsDirty(false);
  }
};

/// Signed area of a triangle record (counter-clockwise positive).
inline double SignedArea(const bksurface::TriangleRecord& t) {
  return 0.5 * ((t.X[1] - t.X[0]) * (t.Y[2] - t.Y[0]) - (t.X[2] - t.X[0]) * (t.Y[1] - t.Y[0]));
}

/// The pieces of a line list from head to tail.
inline std::vector<bksurface::CLine> Pieces(const bksurface::CLineList& list) {
  std::vector<bksurface::CLine> out;
  for (bksurface::CLinePtr p = list.GetHead(); p; p = p->Next) out.emplace_back(*p);
  return out;
}

/// Whether two line lists hold the same pieces in the same order: every coordinate and both flags
/// bit for bit.
inline ::testing::AssertionResult SamePieces(const bksurface::CLineList& a, const bksurface::CLineList& b) {
  const std::vector<bksurface::CLine> p = Pieces(a), q = Pieces(b);
  if (p.size() != q.size()) return ::testing::AssertionFailure() << p.size() << " pieces against " << q.size();
  for (std::size_t i = 0; i < p.size(); ++i) {
    const bksurface::CLine &l = p[i], &m = q[i];
    if (!(l.X1 == m.X1 && l.Y1 == m.Y1 && l.Z1 == m.Z1 && l.X2 == m.X2 && l.Y2 == m.Y2 && l.Z2 == m.Z2 &&
          l.OutsideDataHull == m.OutsideDataHull && l.OutsideUserHull == m.OutsideUserHull))
      return ::testing::AssertionFailure() << "piece " << i << " differs";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace dataset_test
