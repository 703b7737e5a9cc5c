// SurfaceRenderer: the render passes of a frame, an internal part of Surface: the frame in its
// fixed order (clear, lighting, strips, projection, box fit, axis box, clip planes, plots, label
// thinning, markers, label boxes, cursor), the axis box with its tick labels and titles, texts in
// window pixels and in the box, the header and legend strips, the label boxes and the cursor.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "control/labels/CLabelsManager.h"
#include "format/FormatTypes.h"
#include "gridding/CLabel.h"

namespace bksurface {

class CFontMap;
class Contouring;
class DataSet;
class Line;
class Surface;

class SurfaceRenderer {
public:
  explicit SurfaceRenderer(Surface& control) noexcept : s_(control) {}
  SurfaceRenderer(const SurfaceRenderer&) = delete;
  SurfaceRenderer& operator=(const SurfaceRenderer&) = delete;

  /// One frame into the current context. An error abandons the frame: what it pushed is popped,
  /// a display list being compiled is ended, and the error is raised on.
  void RenderFrame();
  void FitAxisBox();
  /// The foreground colour as the current GL colour.
  void SetColorFore() const;
  // Axis box.
  void DrawFaces();
  void DrawLabelSet(const LabelGroup& labels, CFontMap* fontMap, int32_t hAlign, int32_t vAlign, int32_t hOffset,
                    int32_t vOffset);

  // Text, strips, label boxes, legend and cursor (window pixels; the captured viewport decides).
  void DrawTextAtWindow(std::string_view text, CFontMap* fontMap, double x, double y, double z, int32_t hAlign,
                        int32_t vAlign, int32_t hOffset, int32_t vOffset, double angle);
  void DrawText3D(std::string_view text, CFontMap* fontMap, double x, double y, double z, int32_t hAlign,
                  int32_t vAlign, int32_t hOffset, int32_t vOffset, double angle);
  /// A contour label's box (fill, edge) and text about the window point (x, y); returns the reach of
  /// what it drew (a negative radius when it drew nothing).
  WindowReach DrawLabelBox(std::string_view text, CFontMap* fontMap, double x, double y, double z, int32_t hAlign,
                           int32_t vAlign, int32_t hOffset, int32_t vOffset, double angle, bool fillVisible,
                           OleColor fillColor, bool edgeVisible, const Line& edgeLine, int32_t margin);
  void DrawLegendStrip(int32_t& width, int32_t& height);
  void DrawHeaderStrip(int32_t& width, int32_t& height);
  void DrawContourLabelBoxes();
  void DrawDataSetLabelBoxes(const DataSet& dataSet);
  void DrawLegend(const bksurface::Contouring& contouring, int32_t left, int32_t bottom, int32_t width, int32_t height);
  void DrawCursor(double x, double y, double z);
  /// The window's pixels as drawing space: both matrices pushed, an orthographic projection of the whole
  /// window and a viewport over it; the pop restores the matrices and the plot's viewport.
  void PushWindowPixelSpace();
  void PopWindowPixelSpace();
  /// Axis 0, 1 or 2 along the box edge at the two other coordinates.
  void DrawBoxAxis(int which, double c1, double c2, bool keepFirstLabel, bool keepLastLabel, LabelGroup& labels);

private:
  Surface& s_;
  // The label boxes' pixel tests, kept from frame to frame.
  std::vector<const CLabel*> shownLabels_;
  std::vector<PixelQuery> labelQueries_;
};

}  // namespace bksurface
