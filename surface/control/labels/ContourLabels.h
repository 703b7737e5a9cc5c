// Contour label placement: the labels of a data set's views along its contour lines, placed with
// the axes, the aspect scales and the tick-label font map. The data set keeps what is placed.
#pragma once

#include <cstdint>

#include "gridding/CLabel.h"

namespace bksurface {

class Axes;
class CFontMap;
class DataSet;

/// The most labels one view places: a density so high that the lines would take more stops there,
/// so that no setting can exhaust memory or time.
inline constexpr int32_t kMaxContourLabelsPerView = 50000;

/// Places the labels of every visible view of the data set along its contour lines (one group per
/// level, the text sized with the font map, which may be null: sizes 0) and clears the data set's
/// ContourLabelsDirty. A view that is not visible, or whose density is below 1, keeps one empty
/// element and count 0.
void RefreshContourLabels(DataSet& dataSet, const Axes& axes, double xAspectScale, double yAspectScale,
                          const CFontMap* fontMap);

/// The labels of one view: every level index k = 0, step, 2 step, ... (step = level skipping + 1,
/// or 1 for a negative skipping) gets labels at arc-length intervals of the aspect-scaled box
/// diagonal / density along each polyline, from a random start below one interval; the random
/// sequence restarts at every call. Without a usable X axis (MajorInterval not above 0 or Min not
/// below Max) every level stays empty. A density below 1 writes nothing.
void PlaceContourLabels(const DataSet& dataSet, const Axes& axes, double xAspectScale, double yAspectScale,
                        const CFontMap* fontMap, int32_t density, int32_t levelSkipping, bool rotate, int32_t margin,
                        LabelGroupArray& labels, int32_t& count);

}  // namespace bksurface
