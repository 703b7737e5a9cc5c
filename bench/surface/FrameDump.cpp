// Writes frames of the plot control into one file (each a line "name width height" and the window
// picture's rows, three bytes a pixel), for a byte comparison of the pictures of two builds: a lit
// 200 x 200 and a 41 x 41 grid with fill, lines and contour labels (boxes filled and edged), labels
// on and off, each as the first frame, 12 rotations, a zoom, 2-D, new data in 2-D and 3-D, labels
// toggled, a mesh with blended colours lit and unlit, transparency (also rotated), no lines, and a
// clipped user hull (rotated and in 2-D). A change made for speed that keeps every picture keeps the
// file: build this program at both commits and compare its output with cmp.
//   bench_surface_FrameDump frames.bin
#include <cmath>
#include <cstdio>

#include "control/Surface.h"
#include "platform/SafeArray.h"

namespace {

using platform::DoubleArray;

FILE* out = nullptr;
int frames = 0;

void Dump(const bksurface::Surface& s, const char* name) {
  const bksurface::DeviceImage& w = s.Window();
  std::fprintf(out, "%s %d %d\n", name, w.Width(), w.Height());
  for (int32_t y = 0; y < w.Height(); ++y) std::fwrite(w.Row(y), 1, static_cast<std::size_t>(w.Width()) * 3, out);
  ++frames;
}

struct Grid {
  DoubleArray x, y, z;
  Grid(int32_t n, double phase) : x({0, n - 1}), y({0, n - 1}), z({0, n - 1}, {0, n - 1}) {
    for (int32_t i = 0; i < n; ++i) x(i) = y(i) = i * 10.0 / (n - 1);
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) z(i, j) = std::sin(x(i) * 0.9 + phase) * std::cos(y(j) * 0.7) + 0.05 * x(i);
  }
};

void Frames(int32_t nodes, bool labels) {
  bksurface::Surface s;
  s.InitProperties();
  s.Resize(1280, 960);
  s.SetLightingOn(true);
  s.Header().SetText("Frame dump");
  bksurface::DataSet& d = s.DataSets().Item(0);
  bksurface::View& v = d.ViewMain();
  v.SetContourLabelsVisible(labels);
  v.SetContourLabelsFillVisible(true);
  v.SetContourLabelsEdgeVisible(true);
  const Grid first(nodes, 0.0), second(nodes, 0.7);
  const auto refresh = [&](const char* name) {
    s.Refresh();
    Dump(s, name);
  };
  const auto replay = [&](const char* name) {
    s.SetRedrawNeeded(true);
    s.Paint();
    Dump(s, name);
  };
  d.DataAsRectangularGridSet(first.x, nodes, first.y, nodes, first.z);
  refresh("first");
  for (int32_t a = 0; a < 12; ++a) {
    s.SetRotationZ(30 + 29 * a);
    s.SetRotationX(40 + 7 * a);
    replay("rotated");
  }
  s.SetZoom(1.7);
  replay("zoomed");
  s.SetZoom(1.0);
  s.SetPlotType(bksurface::bkcPlotType2D);
  refresh("2-D");
  d.DataAsRectangularGridSet(second.x, nodes, second.y, nodes, second.z);
  refresh("2-D new data");
  v.SetContourLabelsVisible(!labels);
  refresh("2-D labels toggled");
  v.SetContourLabelsVisible(labels);
  s.SetPlotType(bksurface::bkcPlotType3D);
  refresh("3-D new data");
  v.SetContourLabelsVisible(!labels);
  refresh("3-D labels toggled");
  v.SetContourLabelsVisible(labels);
  v.SetMeshVisible(true);
  s.Contouring().SetInterpolateColors(true);
  refresh("mesh, blended colours");
  s.SetLightingOn(false);
  refresh("mesh, blended colours, unlit");
  s.SetLightingOn(true);
  v.SetMeshVisible(false);
  s.Contouring().SetInterpolateColors(false);
  v.SetTransparencyOn(true);
  v.SetTransparency(0.4);
  refresh("transparent");
  s.SetRotationZ(200);
  replay("transparent, rotated");
  v.SetTransparencyOn(false);
  v.SetContourLinesVisible(false);
  refresh("no lines");
  v.SetContourLinesVisible(true);
  DoubleArray hx({0, 3}), hy({0, 3});
  const double px[4] = {2.5, 8.5, 7.5, 1.5}, py[4] = {0.8, 1.8, 9.1, 7.9};
  for (int32_t i = 0; i < 4; ++i) hx(i) = px[i], hy(i) = py[i];
  d.UserHullSet(4, hx, hy);
  v.SetUserHullClipping(true);
  v.SetUserHullVisible(true);
  refresh("clipped user hull");
  s.SetRotationZ(120);
  replay("clipped user hull, rotated");
  s.SetPlotType(bksurface::bkcPlotType2D);
  refresh("clipped user hull, 2-D");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  for (const int32_t nodes : {200, 41})
    for (const bool labels : {true, false}) Frames(nodes, labels);
  const bool written = std::fclose(out) == 0;
  std::printf("%d frames\n", frames);
  return written ? 0 : 1;
}
