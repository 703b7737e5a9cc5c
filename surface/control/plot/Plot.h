// Plot: what the control keeps per plot position (0 Main, 1 Top, 2 Bottom) of the drawing of the
// data sets' views there: whether its display list is out of date, and which views are shown.
// The geometry of the display list belongs to the renderer.
#pragma once

#include <cstdint>

#include "control/format/FormatObject.h"

namespace bksurface {

class DataSets;

class Plot : public FormatObject {
public:
  explicit Plot(int32_t position) noexcept : position_(position) {}

  int32_t Position() const noexcept { return position_; }
  /// Nothing to set: a plot holds no formatting of its own.
  void ApplyDefaults() noexcept {}
  /// The display list must be built again before it is next drawn.
  void InvalidateDisplayLists() noexcept { displayListValid_ = false; }
  /// Forgets the display list (its context went) and marks it for rebuilding.
  void DeleteDisplayList() noexcept {
    displayList_ = 0;
    displayListValid_ = false;
  }
  bool DisplayListValid() const noexcept { return displayListValid_; }
  /// The renderer's record of a built list.
  void SetDisplayList(uint32_t name) noexcept {
    displayList_ = name;
    displayListValid_ = true;
  }
  uint32_t DisplayList() const noexcept { return displayList_; }

  /// True as soon as some data set's view of this position is visible.
  bool AnyViewVisible(const DataSets& dataSets) const;
  /// True when some data set's view of this position is visible and shows contour labels.
  bool AnyViewShowsLabels(const DataSets& dataSets) const;

private:
  int32_t position_;
  uint32_t displayList_ = 0;
  bool displayListValid_ = false;
};

}  // namespace bksurface
