// What one plot draws, without a drawing surface: the zoom state, the X axis and the axes of the first
// four traces, the title and the trace lines (values and the scale entries that place them). The plot
// view builds it; the canvas paints it on any device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "results/PlotGeometry.h"

namespace velmoraui::plot {

/// The labels of one axis: its range [display units], number format, colour (0x00BBGGRR) and names.
struct AxisText {
  double min = 0, max = 0;
  std::string frmt;
  int32_t colour = 0;
  std::string unitsName;
  std::string shortName;
};

/// One trace: values of states 1 to n at positions 0 to n-1 [internal units], placed by two scale entries.
struct TraceLine {
  std::shared_ptr<const std::vector<double>> x, y;
  ScaleEntry sx, sy;
  int32_t first = 0, last = 0;  ///< the states drawn (0: none)
  int32_t colour = 0;           ///< 0x00BBGGRR
};

struct PlotScene {
  bool drawn = false;  ///< a plot was prepared (else the surface stays blank)
  ZoomState zoom;
  AxisText xAxis;
  std::vector<AxisText> yAxes;  ///< traces 1 to 4 with axes
  std::string title;            ///< empty: no title
  std::vector<TraceLine> lines; ///< in drawing order, the overlay first
  bool thickLines = false;
  bool markers = false;
};

/// Where the plot area lies on a device: the margins [plot units], device units per plot unit, the width and
/// height of the text "0" [plot units] and the four axis label columns.
struct PlotLayout {
  bool valid = false;
  Margins margins;
  double kx = 0, ky = 0;
  double digitW = 0, digitH = 0;
  double columnLeft[kAxisTraces + 1] = {};
  double columnWidth[kAxisTraces + 1] = {};
  /// Device position of a plot point.
  double DeviceX(double x) const noexcept { return (x + margins.left) * kx; }
  double DeviceY(double y) const noexcept { return (kPlotHeight + margins.top - y) * ky; }
  /// Plot point of a device position.
  double PlotX(double dx) const noexcept { return kx > 0 ? dx / kx - margins.left : 0; }
  double PlotY(double dy) const noexcept { return ky > 0 ? kPlotHeight + margins.top - dy / ky : 0; }
};

}  // namespace velmoraui::plot
