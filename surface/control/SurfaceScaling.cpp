// The plot control's axis scaling and axis text metrics.
#include <algorithm>
#include <cmath>

#include "control/Surface.h"
#include "control/render/FontMap.h"
#include "gridding/MLibMaths.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

// Keeps the figures that the frame and the axes depend on: data ranges, the X to Y proportions and
// the pixel sizes of axis texts. The results are stored in Surface, where FitAxisBox and
// GetTickVector read them, so the measuring and updating methods must run before a frame uses
// their values. A change of range or contour levels also discards the cached contour lines and
// display lists, which would otherwise show the old state.
constexpr double kRangeTolerance = 2.2204460492503102e-14;

}  // namespace

// The limits start inverted, so the first data set replaces both. Without data sets the axes
// receive that inverted pair, with the minimum above the maximum.
void SurfaceScaling::SetAxisDataRanges() {
  double minX = MLibMaths::kLargestDouble, minY = minX, minZ = minX;
  double maxX = -MLibMaths::kLargestDouble, maxY = maxX, maxZ = maxX;
  for (int32_t i = 0; i < s_.dataSets_.Count(); ++i) {
    const DataSet& d = s_.dataSets_.Item(i);
    minX = MLibMaths::Min(minX, d.XMin());
    minY = MLibMaths::Min(minY, d.YMin());
    minZ = MLibMaths::Min(minZ, d.ZMin());
    maxX = MLibMaths::Max(maxX, d.XMax());
    maxY = MLibMaths::Max(maxY, d.YMax());
    maxZ = MLibMaths::Max(maxZ, d.ZMax());
  }
  s_.axes_.XAxis().SetDataRange(minX, maxX);
  s_.axes_.YAxis().SetDataRange(minY, maxY);
  s_.axes_.ZAxis().SetDataRange(minZ, maxZ);
}

void SurfaceScaling::CheckAxisRanges() const {
  const Axis* axes[3] = {&s_.axes_.XAxis(), &s_.axes_.YAxis(), &s_.axes_.ZAxis()};
  const char* letters[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    // Equal limits pass, and so does a minimum that exceeds the maximum by less than the
    // tolerance, which absorbs rounding. The axes are checked in the order X, Y, Z.
    if (axes[i]->Max() - axes[i]->Min() <= -kRangeTolerance)
      platform::Raise(Surface::kAxisRangeError, std::string(Surface::kSource),
                      std::string(letters[i]) + " Axis minimum is greater than maximum");
  }
}

// Divides each range by the smaller one: 20 in x and 10 in y give 2 and 1. A difference or
// quotient that would not be safe to compute is replaced by the largest double.
void SurfaceScaling::UpdateXYAspectScales() {
  const Axis& x = s_.axes_.XAxis();
  const Axis& y = s_.axes_.YAxis();
  const double rx = MLibMaths::IsSubtractionSafe(x.Max(), x.Min()) ? std::fabs(x.Max() - x.Min()) : MLibMaths::kLargestDouble;
  const double ry = MLibMaths::IsSubtractionSafe(y.Max(), y.Min()) ? std::fabs(y.Max() - y.Min()) : MLibMaths::kLargestDouble;
  const double m = MLibMaths::Min(rx, ry);
  double scales[2] = {
      MLibMaths::IsDivisionSafe(rx, m) ? rx / m : MLibMaths::kLargestDouble,
      MLibMaths::IsDivisionSafe(ry, m) ? ry / m : MLibMaths::kLargestDouble,
  };
  for (double& s : scales) {
    // A scale above 10^6 keeps its leading digits between 10^5 and 10^6; 0 / 0 (two zero ranges) is 1.
    if (!(s > 0.0)) s = 1.0;
    // For 3.2e8 the exponent e is 8, so the scale is divided by 10^3 and becomes 3.2e5.
    const double e = std::trunc(std::log(s) / std::log(10.0));
    if (e > 5.0) s = s / std::pow(10.0, e - 5.0);
  }
  s_.xAspectScale_ = scales[0];
  s_.yAspectScale_ = scales[1];
}

void SurfaceScaling::GetXYAspectScales(double& xScale, double& yScale) const noexcept {
  xScale = s_.xAspectScale_;
  yScale = s_.yAspectScale_;
}

// New levels make the existing contour lines stale, and with them the display lists of all three
// plots.
void SurfaceScaling::ApplyZRangeToContouring() {
  s_.contouring_.AutoSetContours(s_.axes_.ZAxis().Min(), s_.axes_.ZAxis().Max());
  s_.dataSets_.InvalidateContourLines();
  InvalidateAllPlots();
}

// Only sets flags and drops cached results; nothing is recalculated here.
void SurfaceScaling::InvalidateScaling() {
  s_.scalingDirty_ = s_.contourLevelsDirty_ = true;
  s_.dataSets_.InvalidateContourLines();
  InvalidateAllPlots();
}

void SurfaceScaling::InvalidateAllPlots() {
  s_.plotMain_.InvalidateDisplayLists();
  s_.plotBottom_.InvalidateDisplayLists();
  s_.plotTop_.InvalidateDisplayLists();
}

void SurfaceScaling::MeasureAxisLabels() {
  const Axis* axes[3] = {&s_.axes_.XAxis(), &s_.axes_.YAxis(), &s_.axes_.ZAxis()};
  for (int i = 0; i < 3; ++i) {
    int32_t w = 0, h = 0;
    if (CFontMap* map = s_.fonts_.MapOr(axes[i]->LabelsFont(), s_.fonts_.Labels())) axes[i]->GetLabelExtents(*map, w, h);
    // The X axis overwrites the previous frame's maxima, so they can shrink again. An axis without
    // a font map counts as 0 by 0.
    if (i == 0) {
      s_.maxLabelWidth_ = w;
      s_.maxLabelHeight_ = h;
    } else {
      s_.maxLabelWidth_ = std::max(s_.maxLabelWidth_, w);
      s_.maxLabelHeight_ = std::max(s_.maxLabelHeight_, h);
    }
    if (i == 2) s_.zLabelWidth_ = w;
  }
}

void SurfaceScaling::MeasureAxisTitles() {
  const Axis* axes[3] = {&s_.axes_.XAxis(), &s_.axes_.YAxis(), &s_.axes_.ZAxis()};
  for (int i = 0; i < 3; ++i) {
    int32_t w = 0, h = 0;
    if (CFontMap* map = s_.fonts_.MapOr(axes[i]->TitleFont(), s_.fonts_.Titles())) map->GetTextExtent(axes[i]->Title(), w, h);
    s_.maxTitleWidth_ = i == 0 ? w : std::max(s_.maxTitleWidth_, w);
    s_.maxTitleHeight_ = i == 0 ? h : std::max(s_.maxTitleHeight_, h);
  }
}

// Half the tallest label plus 2 pixels: a height of 12 gives 8. It relies on MeasureAxisLabels
// having run.
int32_t SurfaceScaling::GetTickLabelGap() const {
  return platform::ToLongRounded(s_.maxLabelHeight_ * 0.5 + 2.0);
}

int32_t SurfaceScaling::MaxLabelWidth() const noexcept { return s_.maxLabelWidth_; }
int32_t SurfaceScaling::MaxLabelHeight() const noexcept { return s_.maxLabelHeight_; }
int32_t SurfaceScaling::ZLabelWidth() const noexcept { return s_.zLabelWidth_; }
int32_t SurfaceScaling::MaxTitleWidth() const noexcept { return s_.maxTitleWidth_; }
int32_t SurfaceScaling::MaxTitleHeight() const noexcept { return s_.maxTitleHeight_; }

}  // namespace bksurface
