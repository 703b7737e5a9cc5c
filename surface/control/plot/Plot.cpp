// Per-position drawing: the display list and its layers.
#include "control/plot/Plot.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "control/axes/Axes.h"
#include "control/axes/CCoordMapper.h"
#include "format/Contouring.h"
#include "format/View.h"
#include "control/render/LineStyles.h"
#include "control/render/MLibGDI.h"
#include "control/render/MSurface.h"
#include "gridding/CAdjacencyTable.h"
#include "gridding/CLineList.h"
#include "gridding/DataSets.h"
#include "gridding/FillVertices.h"
#include "gridding/MLibMaths.h"
#include "gridding/ParallelChunks.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

// A data set reports this Z maximum (in magnitude) until it holds data.
constexpr double kNoDataZ = 1.79769313486231e308;
constexpr double kNoDataTolerance = 2.2204460492503102e-14;
// A fill's arrays are built on threads in runs of at least this many triangles, at most this many
// runs.
constexpr int64_t kFillTrianglesPerChunk = 16384;
constexpr int32_t kMostFillChunks = 8;

void Vertex(const CCoordMapper& m, double x, double y, double z) {
  glVertex3d(m.CXNEVToGNEV(x), m.CYNEVToGNEV(y), m.CZNEVToGNEV(z));
}

// A colour byte as OpenGL turns glColor4ub's bytes into its floats.
float UnitOfByte(GLubyte value) { return static_cast<float>(value) / 255.0F; }

// The fill's state, pushed with every attribute group; glPopAttrib ends it.
void BeginContourFill(bool lightingOn, bool interpolateColors, const View& view) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(0.9f, static_cast<GLfloat>(view.MeshLine().Width()));
  if (view.TransparencyOn()) {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glShadeModel(lightingOn || interpolateColors ? GL_SMOOTH : GL_FLAT);
}

void Color3(OleColor color) {
  glColor3ub(MLibGDI::ColorRed(color), MLibGDI::ColorGreen(color), MLibGDI::ColorBlue(color));
}

// OpenGL refuses a line width of 0 or less (and records an error); such a line is left at the
// width before it, and its stipple is emptied by the line style where one is applied.
void LineWidth(int32_t width) {
  if (width > 0) glLineWidth(static_cast<GLfloat>(width));
}

// The fills of the list being compiled on this thread: their arrays are built on worker threads
// while the rest of the list is compiled, and waited for before the list counts as built.
struct PendingFills {
  std::vector<std::unique_ptr<BackgroundWork>> works;
};
thread_local PendingFills* tPendingFills = nullptr;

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
  if (owner_ != nullptr && MSurface::CurrentRenderContext() == owner_)
    for (const Piece& piece : pieces_)
      if (piece.list != 0) glDeleteLists(piece.list, 1);
  pieces_.clear();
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
  for (const Piece& piece : pieces_) {
    if (piece.list != 0) glCallList(piece.list);
    if (piece.fill) DrawFillArrays(*piece.fill);
  }
  if (AnyViewShowsLabels(host.PlotDataSets())) host.UpdateContourLabelsScreenInfo(position_);
}

void Plot::BuildDisplayList(IPlotHost& host) {
  DeleteDisplayList();
  displayList_ = glGenLists(1);
  pieces_.push_back(Piece{displayList_, nullptr});
  owner_ = MSurface::CurrentRenderContext();
  PendingFills pending;
  tPendingFills = &pending;
  struct Unset {
    ~Unset() { tPendingFills = nullptr; }
  } unset;
  glNewList(displayList_, GL_COMPILE);
  try {
    DrawDataSets(host, true);
    DrawDataSets(host, false);
    // The fills' arrays, built meanwhile; an error raised building one fails the compilation.
    for (const auto& work : pending.works) work->Wait();
  } catch (...) {
    // The list is ended and dropped, so that the next frame compiles afresh from a clean state
    // (the fills still being built are waited for first).
    pending.works.clear();
    glEndList();
    DeleteDisplayList();
    throw;
  }
  glEndList();
  displayListValid_ = true;
}

void Plot::CompileFillBetweenLists(FillArrays fill) {
  glEndList();
  pieces_.back().fill = std::make_shared<const FillArrays>(std::move(fill));
  const uint32_t next = glGenLists(1);
  pieces_.push_back(Piece{next, nullptr});
  glNewList(next, GL_COMPILE);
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
  if (view.ContourFillVisible() && !(std::fabs(std::fabs(dataSet.ZMax()) - kNoDataZ) < kNoDataTolerance)) {
    // DrawContourFill's state and arrays, the state compiled around the arrays.
    const bool lightingOn = host.PlotLightingOn(), interpolateColors = contouring.InterpolateColors();
    BeginContourFill(lightingOn, interpolateColors, view);
    // The arrays are built on worker threads while the lines, mesh and hulls are compiled; lit,
    // the data set's vertex numbering is taken here first, so that they only read it.
    if (lightingOn) dataSet.ContourFillVertices();
    auto arrays = std::make_shared<FillArrays>();
    const auto build = [arrays, &contouring, &dataSet, lightingOn, interpolateColors, &view, mapper] {
      *arrays = BuildFillArrays(contouring, dataSet, lightingOn, interpolateColors, view, mapper);
    };
    if (tPendingFills)
      tPendingFills->works.push_back(std::make_unique<BackgroundWork>(build));
    else
      build();
    // The piece before the list that is opened now draws the fill.
    CompileFillBetweenLists(FillArrays{});
    pieces_[pieces_.size() - 2].fill = std::move(arrays);
    glPopAttrib();
  }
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

// The adjacency table of a fill: every corner as a vertex used by (triangle, band).
std::unique_ptr<CAdjacencyTable> BuildTable(const std::vector<TriangleList>& fill) {
  auto table = std::make_unique<CAdjacencyTable>();
  int64_t count = 0;
  for (const TriangleList& band : fill) count += 3 * static_cast<int64_t>(band.Count);
  // Neighbouring triangles share their corners: about one vertex for every two triangles.
  table->Reserve(static_cast<int32_t>(std::min<int64_t>(count / 6 + 16, 1 << 26)));
  for (std::size_t i = 0; i < fill.size(); ++i) {
    const TriangleList& band = fill[i];
    for (int32_t j = 0; j < band.Count; ++j) {
      const TriangleRecord& t = band.Triangles[static_cast<std::size_t>(j)];
      for (std::size_t k = 0; k < 3; ++k) table->AddVertex(j, static_cast<int32_t>(i), t.X[k], t.Y[k], t.Z[k]);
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
  BeginContourFill(lightingOn, interpolateColors, view);
  DrawFillArrays(BuildFillArrays(contouring, dataSet, lightingOn, interpolateColors, view, mapper));
  glPopAttrib();
}

namespace {

// The arrays of one run of a fill's triangles, its vertices numbered from 0. A vertex of a lit fill
// that is the first of its vertex number in the run is listed in `firsts`: in one pass over the
// whole fill it may be an array vertex of an earlier run.
struct FillRun {
  Plot::FillArrays arrays;
  std::vector<std::pair<uint32_t, int32_t>> firsts;  // (run vertex, vertex number)
  std::vector<uint32_t> latest;                       // per vertex number the run's latest vertex
};

bool SameArrayVertex(const Plot::FillArrays& a, uint32_t i, const Plot::FillArrays& b, uint32_t j) {
  return std::equal(a.positions.begin() + 3 * i, a.positions.begin() + 3 * i + 3, b.positions.begin() + 3 * j) &&
         std::equal(a.colors.begin() + 4 * i, a.colors.begin() + 4 * i + 4, b.colors.begin() + 4 * j);
}

}  // namespace

Plot::FillArrays Plot::BuildFillArrays(const Contouring& contouring, const DataSet& dataSet, bool lightingOn,
                                       bool interpolateColors, const View& view, const CCoordMapper& mapper,
                                       int32_t threads) {
  const double opacity = view.TransparencyOn() ? view.Transparency() : 1.0;
  const GLubyte alpha = static_cast<GLubyte>(platform::RoundHalfEven(opacity * 255.0));
  const std::vector<TriangleList>& fill = dataSet.ContourFill();

  // Lit: each corner's vertex number and each vertex's normal, formed once for the fill by its
  // data set (on worker threads when the contouring asked for them as the fill was made).
  static const FillVertices kNone;
  const FillVertices& numbering = lightingOn ? dataSet.ContourFillVertices() : kNone;
  const std::vector<int32_t>& corners = numbering.corners;
  const std::vector<double>&nx = numbering.nx, &ny = numbering.ny, &nz = numbering.nz;
  const int32_t n = numbering.count;
  const bool vertexNormals = lightingOn && n > 0;

  std::size_t count = 0;
  std::vector<std::pair<std::size_t, int32_t>> bandStart;  // the first triangle of every band
  for (std::size_t i = 0; i < fill.size(); ++i) {
    bandStart.emplace_back(count / 3, static_cast<int32_t>(i));
    count += 3 * static_cast<std::size_t>(std::max(fill[i].Count, 0));
  }
  const auto triangles = static_cast<int64_t>(count / 3);

  // The triangles from..to - 1 of the fill into a run's arrays. A corner equal in every value to
  // the latest array vertex of its vertex number reuses it.
  const auto buildRun = [&](std::size_t from, std::size_t to, FillRun& run) {
    FillArrays& out = run.arrays;
    out.indices.reserve(3 * (to - from));
    const std::size_t expected =
        vertexNormals ? std::min<std::size_t>(static_cast<std::size_t>(n), to - from) + 3 * (to - from) / 8
                      : 3 * (to - from);
    out.positions.reserve(3 * expected);
    out.normals.reserve(3 * expected);
    out.colors.reserve(4 * expected);
    std::vector<uint32_t>& latest = run.latest;
    latest.assign(vertexNormals ? static_cast<std::size_t>(n) : 0, UINT32_MAX);
    std::array<float, 4> color{};
    const auto setColor = [&](OleColor c) {
      color = {UnitOfByte(MLibGDI::ColorRed(c)), UnitOfByte(MLibGDI::ColorGreen(c)), UnitOfByte(MLibGDI::ColorBlue(c)),
               UnitOfByte(alpha)};
    };
    std::array<float, 3> normal{};
    if (from >= to) return;
    auto b = std::upper_bound(bandStart.begin(), bandStart.end(), std::make_pair(from, INT32_MAX)) - 1;
    for (std::size_t at = from; at < to; ++b) {
      const TriangleList& band = fill[static_cast<std::size_t>(b->second)];
      const std::size_t end = std::min(to, b->first + static_cast<std::size_t>(std::max(band.Count, 0)));
      for (; at < end; ++at) {
        const TriangleRecord& t = band.Triangles[at - b->first];
        if (view.UserHullClipping() && t.OutsideUserHull) continue;
        const double c = (t.Z[0] + t.Z[1] + t.Z[2]) / 3.0;
        if (!interpolateColors) setColor(contouring.FindColor(mapper.CZNEVToEV(c), true));
        if (!vertexNormals)
          normal = {static_cast<float>(t.NormalX), static_cast<float>(t.NormalY), static_cast<float>(t.NormalZ)};
        for (std::size_t k = 0; k < 3; ++k) {
          if (interpolateColors) setColor(contouring.FindColor(mapper.CZNEVToEV(t.Z[k]), c < t.Z[k]));
          const std::array<float, 3> position = {static_cast<float>(mapper.CXNEVToGNEV(t.X[k])),
                                                 static_cast<float>(mapper.CYNEVToGNEV(t.Y[k])),
                                                 static_cast<float>(mapper.CZNEVToGNEV(t.Z[k]))};
          std::size_t id = 0;
          if (vertexNormals) {
            id = static_cast<std::size_t>(corners[3 * at + k]);
            const uint32_t last = latest[id];
            if (last != UINT32_MAX && std::equal(position.begin(), position.end(), out.positions.begin() + 3 * last) &&
                std::equal(color.begin(), color.end(), out.colors.begin() + 4 * last)) {
              out.indices.push_back(last);
              continue;
            }
            normal = {static_cast<float>(nx[id]), static_cast<float>(ny[id]), static_cast<float>(nz[id])};
          }
          const auto index = static_cast<uint32_t>(out.positions.size() / 3);
          out.positions.insert(out.positions.end(), position.begin(), position.end());
          out.normals.insert(out.normals.end(), normal.begin(), normal.end());
          out.colors.insert(out.colors.end(), color.begin(), color.end());
          out.indices.push_back(index);
          if (vertexNormals) {
            if (latest[id] == UINT32_MAX) run.firsts.emplace_back(index, static_cast<int32_t>(id));
            latest[id] = index;
          }
        }
      }
    }
  };

  const int32_t chunks = threads > 0 ? static_cast<int32_t>(std::clamp<int64_t>(triangles, 1, threads))
                                     : ChunkCount(triangles, kFillTrianglesPerChunk, kMostFillChunks);
  std::vector<FillRun> runs(static_cast<std::size_t>(chunks));
  RunChunks(chunks, [&](int32_t c) {
    buildRun(static_cast<std::size_t>(ChunkStart(triangles, chunks, c)),
             static_cast<std::size_t>(ChunkStart(triangles, chunks, c + 1)), runs[static_cast<std::size_t>(c)]);
  });
  if (chunks == 1) return std::move(runs[0].arrays);

  // Runs built at once, joined as one pass would have built them: run after run, a run's first
  // vertex of a vertex number that equals the latest array vertex of that number in the runs before
  // it is that vertex; every other vertex of the run is new, numbered as it comes.
  struct Latest {
    uint32_t index = UINT32_MAX;  // in the whole fill's arrays
    uint32_t run = 0, vertex = 0;  // where its values are
  };
  std::vector<Latest> latest(vertexNormals ? static_cast<std::size_t>(n) : 0);
  std::vector<std::vector<uint32_t>> numbers(runs.size());  // per run vertex its index in the fill
  std::vector<std::vector<char>> kept(runs.size());         // per run vertex whether it is a new one
  std::vector<uint32_t> firstIndex(runs.size() + 1, 0);  // where each run's indices go
  uint32_t next = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const FillRun& run = runs[r];
    const auto vertices = static_cast<uint32_t>(run.arrays.positions.size() / 3);
    std::vector<uint32_t>& number = numbers[r];
    number.assign(vertices, UINT32_MAX);
    kept[r].assign(vertices, 1);
    for (const auto& [vertex, id] : run.firsts) {
      const Latest& before = latest[static_cast<std::size_t>(id)];
      if (before.index != UINT32_MAX && SameArrayVertex(run.arrays, vertex, runs[before.run].arrays, before.vertex)) {
        number[vertex] = before.index;
        kept[r][vertex] = 0;
      }
    }
    for (uint32_t v = 0; v < vertices; ++v)
      if (kept[r][v]) number[v] = next++;
    for (const auto& [vertex, id] : run.firsts) {
      const uint32_t last = run.latest[static_cast<std::size_t>(id)];
      latest[static_cast<std::size_t>(id)] = kept[r][last] ? Latest{number[last], static_cast<uint32_t>(r), last}
                                                           : latest[static_cast<std::size_t>(id)];
    }
    firstIndex[r + 1] = firstIndex[r] + static_cast<uint32_t>(run.arrays.indices.size());
  }
  FillArrays out;
  out.positions.resize(3 * static_cast<std::size_t>(next));
  out.normals.resize(3 * static_cast<std::size_t>(next));
  out.colors.resize(4 * static_cast<std::size_t>(next));
  out.indices.resize(firstIndex.back());
  RunChunks(chunks, [&](int32_t c) {
    const auto r = static_cast<std::size_t>(c);
    const FillArrays& part = runs[r].arrays;
    const std::vector<uint32_t>& number = numbers[r];
    for (std::size_t v = 0; v < number.size(); ++v) {
      if (!kept[r][v]) continue;
      const std::size_t to = number[v];
      std::copy_n(part.positions.begin() + 3 * v, 3, out.positions.begin() + 3 * to);
      std::copy_n(part.normals.begin() + 3 * v, 3, out.normals.begin() + 3 * to);
      std::copy_n(part.colors.begin() + 4 * v, 4, out.colors.begin() + 4 * to);
    }
    std::transform(part.indices.begin(), part.indices.end(), out.indices.begin() + firstIndex[r],
                   [&](uint32_t i) { return number[i]; });
  });
  return out;
}

void Plot::DrawFillArrays(const FillArrays& fill) {
  if (fill.indices.empty()) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, fill.positions.data());
  glNormalPointer(GL_FLOAT, 0, fill.normals.data());
  glColorPointer(4, GL_FLOAT, 0, fill.colors.data());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(fill.indices.size()), GL_UNSIGNED_INT, fill.indices.data());
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

int32_t Plot::FillVertexNormals(const std::vector<TriangleList>& fill, std::vector<int32_t>& corners,
                                std::vector<double>& nx, std::vector<double>& ny, std::vector<double>& nz,
                                int32_t threads) {
  return NumberFillVertices(fill, corners, nx, ny, nz, threads);
}

std::unique_ptr<CAdjacencyTable> Plot::BuildAdjacencyTable(const std::vector<TriangleList>& fill) {
  return BuildTable(fill);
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
