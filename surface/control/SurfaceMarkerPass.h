// SurfaceMarkerPass: the render pass of the flat data markers, an internal part of Surface. It
// draws each data set's visible views' markers in window pixels over the plots, at the points the
// control's pixel test finds uncovered; with a test that answers in batches it queues a view's
// points, tests them together and draws the visible ones as one run.
#pragma once

#include <cstdint>
#include <vector>

#include "control/labels/CLabelsManager.h"
#include "format/FormatTypes.h"

namespace bksurface {

class Line;
class Marker;
class Surface;
class View;

class SurfaceMarkerPass {
public:
  explicit SurfaceMarkerPass(Surface& control) noexcept : s_(control) {}
  SurfaceMarkerPass(const SurfaceMarkerPass&) = delete;
  SurfaceMarkerPass& operator=(const SurfaceMarkerPass&) = delete;

  /// The flat data markers of every data set in the positions Main, Bottom and Top (the flattened
  /// position on the far Z face only), each between the pixel test's begin and end.
  void Draw();
  /// One flat marker of the view's DataMarkersMaster at a normalised point: in window pixels,
  /// centred on its projection, when that falls in the captured viewport and the pixel test finds
  /// the point uncovered.
  void DrawMarker(const View& view, double x, double y, double z);

private:
  /// The flat shapes, in pixels around the marker's centre; each pushes and pops every attribute.
  void DrawMarkerSquare(double left, double right, double top, double bottom, bool fillVisible, OleColor fillColor,
                        bool edgeVisible, const Line& edgeLine);
  void DrawMarkerTriangle(double left, double right, double top, double bottom, bool fillVisible, OleColor fillColor,
                          bool edgeVisible, const Line& edgeLine);
  void DrawMarkerCircle(double left, double right, double top, double bottom, bool fillVisible, OleColor fillColor,
                        bool edgeVisible, const Line& edgeLine);
  void DrawMarkerPlus(double left, double right, double top, double bottom, const Line& edgeLine);
  void DrawMarkerCross(double left, double right, double top, double bottom, const Line& edgeLine);
  /// One flat marker centred on a window position (steps after the pixel test).
  void DrawMarkerAtWindow(const Marker& marker, double winX, double winY);
  /// The marker's shape at the window-space origin, sized from the target.
  void DrawMarkerShape(const Marker& marker);
  /// The queued markers the batched pixel test found visible, in one window space.
  void DrawMarkerRun(const Marker& marker);

  Surface& s_;
  /// Set while DrawMarker queues its points for a batched test.
  bool queueMarkers_ = false;
  /// Set while a run of markers draws inside one push of the state: the shapes push nothing.
  bool shapeStateSaved_ = false;
  /// Set while such a run draws in window pixels set up once for it.
  bool inWindowSpace_ = false;
  std::vector<PixelQuery> markerQueries_;
  std::vector<uint8_t> markerVisible_;
};

}  // namespace bksurface
