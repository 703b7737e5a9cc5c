// Per-position drawing: the display list and its layers.
#include "control/plot/Plot.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "control/axes/Axes.h"
#include "control/axes/CCoordMapper.h"
#include "control/format/Contouring.h"
#include "control/format/View.h"
#include "control/render/LineStyles.h"
#include "control/render/MLibGDI.h"
#include "control/render/MSurface.h"
#include "gridding/CAdjacencyTable.h"
#include "gridding/CLineList.h"
#include "gridding/DataSets.h"
#include "gridding/MLibMaths.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

// A data set reports this Z maximum (in magnitude) until it holds data.
constexpr double kNoDataZ = 1.79769313486231e308;
constexpr double kNoDataTolerance = 2.2204460492503102e-14;

void Vertex(const CCoordMapper& m, double x, double y, double z) {
  glVertex3d(m.CXNEVToGNEV(x), m.CYNEVToGNEV(y), m.CZNEVToGNEV(z));
}

void Color(OleColor color, GLubyte alpha) {
  glColor4ub(MLibGDI::ColorRed(color), MLibGDI::ColorGreen(color), MLibGDI::ColorBlue(color), alpha);
}

void Color3(OleColor color) {
  glColor3ub(MLibGDI::ColorRed(color), MLibGDI::ColorGreen(color), MLibGDI::ColorBlue(color));
}

// OpenGL refuses a line width of 0 or less (and records an error); such a line is left at the
// width before it, and its stipple is emptied by the line style where one is applied.
void LineWidth(int32_t width) {
  if (width > 0) glLineWidth(static_cast<GLfloat>(width));
}

template <class Test>
bool AnyView(const DataSets& dataSets, int32_t position, Test test) {
  for (const auto& dataSet : dataSets) {
    const View* view = dataSet->GetView(position);
    if (view && view->Visible() && test(*view)) return true;
  }
  return false;
}

}  // namespace

void Plot::DeleteDisplayList() noexcept {
  // A list belongs to the context it was compiled in; without that context it went with it.
  if (displayList_ != 0 && owner_ != nullptr && MSurface::CurrentRenderContext() == owner_)
    glDeleteLists(displayList_, 1);
  displayList_ = 0;
  owner_ = nullptr;
  displayListValid_ = false;
}

bool Plot::AnyViewVisible(const DataSets& dataSets) const {
  return AnyView(dataSets, position_, [](const View&) { return true; });
}

bool Plot::AnyViewShowsLabels(const DataSets& dataSets) const {
  return AnyView(dataSets, position_, [](const View& v) { return v.ContourLabelsVisible(); });
}

bool Plot::AnyViewShowsContourFill(const DataSets& dataSets) const {
  return AnyView(dataSets, position_, [](const View& v) { return v.ContourFillVisible(); });
}

bool Plot::AnyViewTransparent(const DataSets& dataSets) const {
  return AnyView(dataSets, position_, [](const View& v) { return v.TransparencyOn(); });
}

void Plot::Draw(IPlotHost& host) {
  if (!displayListValid_) BuildDisplayList(host);
  glCallList(displayList_);
  if (AnyViewShowsLabels(host.PlotDataSets())) host.UpdateContourLabelsScreenInfo(position_);
}

void Plot::BuildDisplayList(IPlotHost& host) {
  DeleteDisplayList();
  displayList_ = glGenLists(1);
  owner_ = MSurface::CurrentRenderContext();
  glNewList(displayList_, GL_COMPILE);
  try {
    DrawDataSets(host, true);
    DrawDataSets(host, false);
  } catch (...) {
    // The list is ended and dropped, so that the next frame compiles afresh from a clean state.
    glEndList();
    DeleteDisplayList();
    throw;
  }
  glEndList();
  displayListValid_ = true;
}

void Plot::DrawDataSets(IPlotHost& host, bool opaquePass) {
  const DataSets& dataSets = host.PlotDataSets();
  for (int32_t i = 0; i < dataSets.Count(); ++i) {
    const DataSet& dataSet = dataSets.Item(i);
    const View* view = dataSet.GetView(position_);
    if (!view) continue;
    if (view->Visible() && view->TransparencyOn() != opaquePass) DrawDataSetView(host, dataSet, *view);
  }
}

void Plot::DrawDataSetView(IPlotHost& host, const DataSet& dataSet, const View& view) {
  CCoordMapper mapper;
  mapper.Init(dataSet, host.PlotAxes());
  const Contouring& contouring = host.PlotContouring();
  if (view.DataMarkersMaster().Visible()) DrawMarkers3D(host.PlotAxes(), dataSet, view, mapper);
  if (view.ContourFillVisible())
    DrawContourFill(contouring, dataSet, host.PlotLightingOn(), contouring.InterpolateColors(), view, mapper);
  if (view.ContourLinesVisible()) DrawContourLines(contouring, dataSet, view, mapper);
  if (view.MeshVisible()) DrawMesh(dataSet, view, mapper);

  glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_LINE_STIPPLE);
  glDepthMask(GL_FALSE);
  const struct {
    bool visible;
    const Line& line;
    const CLineList* list;
  } hulls[2] = {
      {view.DataHullVisible(), view.DataHullLine(), dataSet.GetDataHullLines().get()},
      {view.UserHullVisible(), view.UserHullLine(), dataSet.GetUserHullLines().get()},
  };
  for (const auto& hull : hulls) {
    if (!hull.visible) continue;
    MSurface::SetLineStipple(hull.line.DrawStyle());
    if (hull.line.Width() > 0) {
      glLineWidth(static_cast<GLfloat>(hull.line.Width()));
      Color3(hull.line.Color());
      DrawLineListStrip(hull.list, mapper);
    }
  }
  glPopAttrib();
}

// ---- Contour fill ----

namespace {

// The adjacency table of a fill with, when asked, the vertex record of every corner in the order
// band, triangle, corner, so that drawing looks no corner up again.
std::unique_ptr<CAdjacencyTable> BuildTable(const std::vector<TriangleList>& fill,
                                            std::vector<const CAdjacencyRecord*>* corners) {
  auto table = std::make_unique<CAdjacencyTable>();
  int64_t count = 0;
  for (const TriangleList& band : fill) count += 3 * static_cast<int64_t>(band.Count);
  // Neighbouring triangles share their corners: about one vertex for every two triangles.
  table->Reserve(static_cast<int32_t>(std::min<int64_t>(count / 6 + 16, 1 << 26)));
  if (corners) corners->reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < fill.size(); ++i) {
    const TriangleList& band = fill[i];
    for (int32_t j = 0; j < band.Count; ++j) {
      const TriangleRecord& t = band.Triangles[static_cast<std::size_t>(j)];
      for (std::size_t k = 0; k < 3; ++k) {
        const CAdjacencyRecordPtr record = table->AddVertex(j, static_cast<int32_t>(i), t.X[k], t.Y[k], t.Z[k]);
        if (corners) corners->push_back(record.get());  // the table holds the record
      }
    }
  }
  return table;
}

// The unit sum of the face normals of the triangles at every vertex; entryOf(band, triangle, corner)
// gives the corner's vertex record (or none).
template <class EntryOf>
void VertexNormals(int32_t n, const std::vector<TriangleList>& fill, EntryOf entryOf, std::vector<double>& nx,
                   std::vector<double>& ny, std::vector<double>& nz) {
  if (n < 1) return;
  const auto size = static_cast<std::size_t>(n) + 1;
  nx.assign(size, 0.0);
  ny.assign(size, 0.0);
  nz.assign(size, 0.0);
  std::vector<char> done(size, 0);
  for (std::size_t i = 0; i < fill.size(); ++i) {
    const TriangleList& band = fill[i];
    for (int32_t j = 0; j < band.Count; ++j) {
      for (std::size_t k = 0; k < 3; ++k) {
        const CAdjacencyRecord* entry = entryOf(i, j, k);
        if (!entry) continue;
        const auto id = static_cast<std::size_t>(entry->VertexId());
        if (done[id]) continue;
        double sx = 0.0, sy = 0.0, sz = 0.0;
        for (int32_t m = 0; m < entry->PolygonCount(); ++m) {
          int32_t triangle = 0, bandIndex = 0;
          entry->GetPolygonId(m, triangle, bandIndex);
          const TriangleRecord& u =
              fill[static_cast<std::size_t>(bandIndex)].Triangles[static_cast<std::size_t>(triangle)];
          sx += u.NormalX;
          sy += u.NormalY;
          sz += u.NormalZ;
        }
        MLibMaths::UnitVector3d(sx, sy, sz, nx[id], ny[id], nz[id]);
        done[id] = 1;
      }
    }
  }
}

}  // namespace


void Plot::DrawContourFill(const Contouring& contouring, const DataSet& dataSet, bool lightingOn,
                           bool interpolateColors, const View& view, const CCoordMapper& mapper) {
  if (std::fabs(std::fabs(dataSet.ZMax()) - kNoDataZ) < kNoDataTolerance) return;

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(0.9f, static_cast<GLfloat>(view.MeshLine().Width()));
  double opacity = 1.0;
  if (view.TransparencyOn()) {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    opacity = view.Transparency();
  }
  const GLubyte alpha = static_cast<GLubyte>(platform::RoundHalfEven(opacity * 255.0));
  const std::vector<TriangleList>& fill = dataSet.ContourFill();
  glShadeModel(lightingOn || interpolateColors ? GL_SMOOTH : GL_FLAT);

  // Lit: one vertex table per fill, each corner's record kept from building it, so that the
  // normals and the drawing look nothing up again.
  std::unique_ptr<CAdjacencyTable> table;
  std::vector<const CAdjacencyRecord*> corners;
  std::vector<double> nx, ny, nz;
  int32_t n = 0;
  if (lightingOn) {
    table = BuildTable(fill, &corners);
    n = table->GetVertexCount();
    std::size_t next = 0;
    VertexNormals(
        n, fill, [&](std::size_t, int32_t, std::size_t) { return corners[next++]; }, nx, ny, nz);
  }
  const bool vertexNormals = lightingOn && n > 0;
  std::size_t corner = 0;

  glBegin(GL_TRIANGLES);
  for (const TriangleList& band : fill) {
    for (int32_t j = 0; j < band.Count; ++j, corner += 3) {
      const TriangleRecord& t = band.Triangles[static_cast<std::size_t>(j)];
      if (view.UserHullClipping() && t.OutsideUserHull) continue;
      const double c = (t.Z[0] + t.Z[1] + t.Z[2]) / 3.0;
      for (std::size_t k = 0; k < 3; ++k) {
        if (k == 0) {
          if (!interpolateColors) Color(contouring.FindColor(mapper.CZNEVToEV(c), true), alpha);
          if (!vertexNormals) glNormal3d(t.NormalX, t.NormalY, t.NormalZ);
        }
        if (vertexNormals) {
          if (const CAdjacencyRecord* entry = corners[corner + k]) {
            const auto id = static_cast<std::size_t>(entry->VertexId());
            glNormal3d(nx[id], ny[id], nz[id]);
          }
        }
        if (interpolateColors) Color(contouring.FindColor(mapper.CZNEVToEV(t.Z[k]), c < t.Z[k]), alpha);
        Vertex(mapper, t.X[k], t.Y[k], t.Z[k]);
      }
    }
  }
  glEnd();
  glPopAttrib();
}

std::unique_ptr<CAdjacencyTable> Plot::BuildAdjacencyTable(const std::vector<TriangleList>& fill) {
  return BuildTable(fill, nullptr);
}

void Plot::ComputeVertexNormals(const CAdjacencyTable& table, const std::vector<TriangleList>& fill,
                                std::vector<double>& nx, std::vector<double>& ny, std::vector<double>& nz) {
  VertexNormals(
      table.GetVertexCount(), fill,
      [&](std::size_t i, int32_t j, std::size_t k) {
        const TriangleRecord& t = fill[i].Triangles[static_cast<std::size_t>(j)];
        return table.FindVertexEntry(t.X[k], t.Y[k], t.Z[k]).get();
      },
      nx, ny, nz);
}

// ---- Lines ----

void Plot::DrawLineListClipped(const CLineList& list, const View& view, const CCoordMapper& mapper) {
  bool open = false;
  for (CLinePtr line = list.GetHead(); line; line = CLineList::GetNext(*line)) {
    const bool shown = !(line->OutsideUserHull && view.UserHullClipping());
    if (shown && open) {
      Vertex(mapper, line->X2, line->Y2, line->Z2);
    } else if (shown) {
      glBegin(GL_LINE_STRIP);
      Vertex(mapper, line->X1, line->Y1, line->Z1);
      Vertex(mapper, line->X2, line->Y2, line->Z2);
      open = true;
    } else if (open) {
      glEnd();
      open = false;
    }
  }
  if (open) glEnd();
}

void Plot::DrawLineListStrip(const CLineList* list, const CCoordMapper& mapper) {
  glBegin(GL_LINE_STRIP);
  if (list) {
    for (CLinePtr line = list->GetHead(); line; line = CLineList::GetNext(*line))
      Vertex(mapper, line->X1, line->Y1, line->Z1);
    if (const CLinePtr tail = list->GetTail()) Vertex(mapper, tail->X2, tail->Y2, tail->Z2);
  }
  glEnd();
}

void Plot::DrawMesh(const DataSet& dataSet, const View& view, const CCoordMapper& mapper) {
  const Line& line = view.MeshLine();
  Color3(line.Color());
  glPushAttrib(GL_LINE_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT);
  glDepthMask(GL_FALSE);
  glEnable(GL_LINE_STIPPLE);
  MSurface::SetLineStipple(line.DrawStyle());
  if (line.Width() > 0) {
    LineWidth(line.Width());
    for (const auto& list : dataSet.GetMeshLines())
      if (list) DrawLineListClipped(*list, view, mapper);
  }
  glPopAttrib();
}

void Plot::DrawContourLines(const Contouring& contouring, const DataSet& dataSet, const View& view,
                            const CCoordMapper& mapper) {
  const std::vector<ContourLevelLines>& table = dataSet.ContourLines();
  if (table.empty()) return;
  if (table.size() == 1) {
    bool empty = true;
    for (const auto& list : table[0]) empty = empty && (!list || !list->GetHead());
    if (empty) return;
  }
  Line scratch;
  glPushAttrib(GL_DEPTH_BUFFER_BIT);
  glDepthMask(GL_FALSE);
  if (view.UseMasterProperties()) MSurface::ApplyLineStyle(view.ContourLinesMaster());
  const Contours& contours = contouring.Contours();
  for (int32_t i = 0; i < contours.Count(); ++i) {
    const Contour& contour = *contours.Item(i);
    if (!view.UseMasterProperties()) {
      LineFormat format;
      format.width = contour.LineWidth();
      format.drawStyle = contour.LineDrawStyle();
      format.color = contour.ColorBelow();
      scratch.SetFormat(format);
      MSurface::ApplyLineStyle(scratch);
    }
    if (static_cast<std::size_t>(i) >= table.size())
      platform::Raise(platform::err::kSubscriptOutOfRange, std::string(kSource));
    for (const auto& list : table[static_cast<std::size_t>(i)])
      if (list) DrawLineListClipped(*list, view, mapper);
  }
  glPopAttrib();
}

}  // namespace bksurface
