// Resampling settings of one data set: which resampler, the grid rectangle (following the data's
// extents or set by hand) and its number of intervals, and the three resamplers' own settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/FormatProperties.h"
#include "gridding/InverseDistance.h"
#include "gridding/Kriging.h"
#include "gridding/NNGridR.h"
#include "platform/Event.h"

namespace bksurface {

enum EResamplerType : int32_t {
  bkcResamplerTypeNone = 0,
  bkcResamplerTypeInverseDistance = 1,
  bkcResamplerTypeKriging = 2,
  bkcResamplerTypeNNGridR = 3,
};

class PropertyBag;

/// What the resampling settings keep in the property bag (the data extents and the intervals are
/// not kept), with their children's.
struct ResamplingFormat {
  bool autoRange = false;
  int32_t intervalCount = 0;
  EResamplerType resamplerType = bkcResamplerTypeNone;
  double xMax = 0.0, xMin = 0.0, yMax = 0.0, yMin = 0.0;
  KrigingFormat kriging;
  InverseDistanceFormat inverseDistance;
  NNGridRFormat nnGridR;
  bool operator==(const ResamplingFormat&) const = default;
};

/// A change means a value different from the stored one; setting an equal value does nothing.
/// Every change raises PropertyChanged with the persisted name; so does every change of a child's
/// settings, with the child's name. A new object holds the defaults of its own fields; its children
/// hold zeros until ApplyDefaults.
class Resampling {
public:
  Resampling();
  Resampling(const Resampling&) = delete;
  Resampling& operator=(const Resampling&) = delete;

  platform::Event<const std::string&> PropertyChanged;

  /// The grid rectangle follows the data extents.
  bool AutoRange() const { return autoRange_; }
  void SetAutoRange(bool value);
  /// Intervals per axis; a value below 1 raises error 5 and keeps the old one.
  int32_t IntervalCount() const { return intervalCount_; }
  void SetIntervalCount(int32_t value);
  /// Resampler in use (stored unchecked); raises "ResamperType".
  EResamplerType ResamplerType() const { return resamplerType_; }
  void SetResamplerType(EResamplerType value);
  /// The grid rectangle. With AutoRange on, a change is replaced at once by the data extents.
  double XMax() const { return xMax_; }
  void SetXMax(double value) { SetLimit(xMax_, value, "XMax"); }
  double XMin() const { return xMin_; }
  void SetXMin(double value) { SetLimit(xMin_, value, "XMin"); }
  double YMax() const { return yMax_; }
  void SetYMax(double value) { SetLimit(yMax_, value, "YMax"); }
  double YMin() const { return yMin_; }
  void SetYMin(double value) { SetLimit(yMin_, value, "YMin"); }
  /// (XMax - XMin) / IntervalCount, and the same for y, as last computed.
  double XInterval() const { return xInterval_; }
  /// Lets by the declared property: each value goes to that property's setter above, with its
  /// check, its recalculation and its event (error 5 from "bkSurface.Resampling" for a member the
  /// declaration does not hold). The resamplers' own are lets of their objects.
  void Let(bool ResamplingFormat::*member, bool value);
  void Let(int32_t ResamplingFormat::*member, int32_t value);
  void Let(EResamplerType ResamplingFormat::*member, EResamplerType value);
  void Let(double ResamplingFormat::*member, double value);
  template <class T>
  void Let(T ResamplingFormat::*, const T&) {
    RaiseInvalidValue("Resampling");
  }
  double YInterval() const { return yInterval_; }

  ::bksurface::InverseDistance& InverseDistance() { return inverseDistance_; }
  const ::bksurface::InverseDistance& InverseDistance() const { return inverseDistance_; }
  ::bksurface::Kriging& Kriging() { return kriging_; }
  const ::bksurface::Kriging& Kriging() const { return kriging_; }
  ::bksurface::NNGridR& NNGridR() { return nnGridR_; }
  const ::bksurface::NNGridR& NNGridR() const { return nnGridR_; }

  // For the data set.
  /// Every default (data extents empty, limits 0, AutoRange on, 10 intervals, no resampler) and the
  /// children's defaults; no events.
  void ApplyDefaults();
  /// The extents of the data set's input: when any differs from those stored, all four are stored,
  /// the rectangle follows them (AutoRange on), the intervals are recomputed and "Limits" raised.
  void SetDataLimits(double xMin, double xMax, double yMin, double yMax);
  /// prefix + "AutoRange", "IntervalCount", "ResamperType", "XMax", "XMin", "YMax", "YMin", then the
  /// children under prefix + "Kriging.", prefix + "InverseDistance." and prefix + "NNGridr" (no dot).
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// The same keys, stored unchecked, no event, then the intervals recomputed; a read that fails
  /// changes nothing.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag) { SetFormat(ReadFormat(prefix, bag)); }
  static ResamplingFormat ReadFormat(std::string_view prefix, const PropertyBag& bag) { return Properties().Read(prefix, bag); }
  /// "AutoRange" (true), "IntervalCount" (10), "ResamperType" (none), "XMax", "XMin", "YMax",
  /// "YMin" (0), then the resamplers under "Kriging.", "InverseDistance." and "NNGridr".
  static const FormatProperties<ResamplingFormat>& Properties();
  ResamplingFormat Format() const noexcept;
  /// Stores the values as they are and recomputes the intervals; no event.
  void SetFormat(const ResamplingFormat& format) noexcept;

private:
  /// Stores the settings' own values, not the resamplers'; no event.
  void StoreOwnFormat(const ResamplingFormat& format) noexcept;
  void SetLimit(double& field, double value, const char* name);
  void ApplyAutomaticRectangle();
  void RecomputeIntervals();

  double xInterval_ = 0.0, yInterval_ = 0.0;
  double dataXMin_, dataXMax_, dataYMin_, dataYMax_;
  bool autoRange_ = true;
  int32_t intervalCount_ = 10;
  EResamplerType resamplerType_ = bkcResamplerTypeNone;
  double xMax_ = 0.0, xMin_ = 0.0, yMax_ = 0.0, yMin_ = 0.0;
  ::bksurface::InverseDistance inverseDistance_;
  ::bksurface::Kriging kriging_;
  ::bksurface::NNGridR nnGridR_;
};

}  // namespace bksurface
