// Per-position drawing: the display list and its layers.
#include "control/plot/Plot.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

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
#include "gridding/MLibMaths.h"
#include "gridding/ParallelChunks.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

// A data set reports this Z maximum (in magnitude) until it holds data.
constexpr double kNoDataZ = 1.79769313486231e308;
constexpr double kNoDataTolerance = 2.2204460492503102e-14;
// A lit fill's corners are numbered on threads in runs of at least this many triangles, at most
// this many runs.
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
    CompileFillBetweenLists(BuildFillArrays(contouring, dataSet, lightingOn, interpolateColors, view, mapper));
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

// The distinct corners of a fill, points equal when X, Y and Z each differ by less than the
// adjacency table's tolerance, numbered in the order of first use as the table numbers them. Flat
// arrays instead of a record per vertex: a lit fill of a 200 x 200 grid has some 300,000 corners.
// Points are filed under the cell of a 1e-6 grid; a coordinate within a band of a cell boundary is
// also looked for in the cell beside it, so points equal within the tolerance are one vertex. The
// last few vertices used are tried first. (A point within the tolerance of two vertices, which
// then lie within twice the tolerance of each other, may be given either.)
// The cells are hashed into buckets, each a chain of the vertices filed there, latest first; a
// bit per cell hash, in an array small enough to stay in the cache, tells of most cells without a
// vertex that they have none, so that adding a new vertex seldom waits for the buckets' memory.
class FillVertexIndex {
public:
  explicit FillVertexIndex(std::size_t corners) {
    std::size_t buckets = 1024;
    // Neighbouring triangles share their corners: about one vertex for every six corners.
    while (buckets < corners / 3 + 16) buckets *= 2;
    Size(buckets);
    vertices_.reserve(corners / 6 + 16);
  }

  /// The number of the vertex equal to (x, y, z), a new one when there is none.
  int32_t Add(double x, double y, double z) {
    // Neighbouring triangles come one after another: most corners are among the last few.
    for (const int32_t v : recent_) {
      if (v < 0) continue;
      const Vertex& p = vertices_[static_cast<std::size_t>(v)];
      if (Same(p.x, x) && Same(p.y, y) && Same(p.z, z)) return v;
    }
    const int32_t id = Find(x, y, z);
    recent_[next_] = id;
    next_ = (next_ + 1) % kRecent;
    return id;
  }

  int32_t Count() const { return static_cast<int32_t>(vertices_.size()); }
  /// The point vertex v was made for (the first corner numbered v).
  void Point(int32_t v, double& x, double& y, double& z) const {
    const Vertex& p = vertices_[static_cast<std::size_t>(v)];
    x = p.x;
    y = p.y;
    z = p.z;
  }

  /// As Add, without trying the last vertices used first.
  int32_t Find(double x, double y, double z) {
    const Probe probe(x, y, z);
    const int32_t found = Lookup(probe);
    if (found >= 0) return found;
    if (2 * (vertices_.size() + 1) > heads_.size()) Size(2 * heads_.size());
    const auto id = static_cast<int32_t>(vertices_.size());
    vertices_.push_back({x, y, z, -1, probe.keys[0]});
    File(id);
    return id;
  }

  /// A point and the keys of the cells it is looked for in: its own cell's first, then those
  /// beside it where a coordinate lies within the tolerance of a cell boundary.
  struct Probe {
    double x, y, z;
    std::array<uint64_t, 8> keys{};
    int count = 0;
    Probe(double px, double py, double pz) : x(px), y(py), z(pz) {
      const Cell cx = CellOf(x), cy = CellOf(y), cz = CellOf(z);
      const int64_t xs[2] = {cx.index, cx.index + cx.alternative};
      const int64_t ys[2] = {cy.index, cy.index + cy.alternative};
      const int64_t zs[2] = {cz.index, cz.index + cz.alternative};
      for (int i = 0; i < (cx.alternative != 0 ? 2 : 1); ++i)
        for (int j = 0; j < (cy.alternative != 0 ? 2 : 1); ++j)
          for (int k = 0; k < (cz.alternative != 0 ? 2 : 1); ++k)
            keys[static_cast<std::size_t>(count++)] = KeyOf(xs[i], ys[j], zs[k]);
    }
  };

  /// The vertex equal to the probe's point, or -1 when there is none; the index is not changed.
  int32_t Lookup(const Probe& probe) const {
    for (int c = 0; c < probe.count; ++c) {
      const uint64_t key = probe.keys[static_cast<std::size_t>(c)];
      if (!Marked(key)) continue;
      // The latest vertex of the cell first, as the table's chains hold them.
      for (int32_t v = heads_[static_cast<std::size_t>(key) & bucketMask_]; v >= 0;
           v = vertices_[static_cast<std::size_t>(v)].next) {
        const Vertex& p = vertices_[static_cast<std::size_t>(v)];
        if (p.key == key && Same(p.x, probe.x) && Same(p.y, probe.y) && Same(p.z, probe.z)) return v;
      }
    }
    return -1;
  }

private:
  struct Cell {
    int64_t index;
    int alternative;  // -1, 0 or +1
  };
  struct Vertex {
    double x, y, z;
    int32_t next;  // the vertex filed before it in the same bucket, or -1
    uint64_t key;  // its cell
  };

  static constexpr double kCellsPerUnit = 1'000'000.0;
  // The tolerance in cells, with room for rounding.
  static constexpr double kBoundaryBand = 1e-6;
  // Bits of the cell marks per bucket.
  static constexpr std::size_t kMarksPerBucket = 8;

  static Cell CellOf(double v) {
    const double scaled = v * kCellsPerUnit;
    // Far outside the range of whole cells (or not a number): one shared cell, compared exactly.
    if (!(std::fabs(scaled) < 4.0e18)) return {INT64_MIN, 0};
    // floor() by conversion: below 4e18 in magnitude the truncated value is exact, and the
    // processor's baseline has no rounding instruction to inline.
    auto whole = static_cast<int64_t>(scaled);
    if (static_cast<double>(whole) > scaled) --whole;
    const double floor = static_cast<double>(whole);
    const double within = scaled - floor;
    return {whole, within < kBoundaryBand ? -1 : (within > 1.0 - kBoundaryBand ? 1 : 0)};
  }
  static constexpr std::size_t kRecent = 8;
  static uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
  }
  static uint64_t KeyOf(int64_t ix, int64_t iy, int64_t iz) {
    return Mix(Mix(Mix(static_cast<uint64_t>(ix)) ^ static_cast<uint64_t>(iy)) ^ static_cast<uint64_t>(iz));
  }
  static bool Same(double a, double b) { return std::fabs(a - b) < CAdjacencyTable::kEpsilon; }

  // The mark of a cell: the key's top bits (its bucket is told by the low ones).
  std::size_t MarkOf(uint64_t key) const { return static_cast<std::size_t>(key >> markShift_); }
  bool Marked(uint64_t key) const {
    const std::size_t m = MarkOf(key);
    return (marks_[m / 64] >> (m % 64)) & 1U;
  }
  // Files vertex v (the latest) at the head of its bucket and marks its cell.
  void File(int32_t v) {
    Vertex& p = vertices_[static_cast<std::size_t>(v)];
    int32_t& head = heads_[static_cast<std::size_t>(p.key) & bucketMask_];
    p.next = head;
    head = v;
    const std::size_t m = MarkOf(p.key);
    marks_[m / 64] |= uint64_t{1} << (m % 64);
  }
  // Buckets (a power of two) and marks afresh, the vertices filed again in the order of their
  // numbers, so that each chain keeps its latest vertex first.
  void Size(std::size_t buckets) {
    heads_.assign(buckets, -1);
    bucketMask_ = buckets - 1;
    const std::size_t marks = buckets * kMarksPerBucket;
    marks_.assign(marks / 64, 0);
    markShift_ = 64;
    for (std::size_t m = marks; m > 1; m /= 2) --markShift_;
    for (std::size_t v = 0; v < vertices_.size(); ++v) File(static_cast<int32_t>(v));
  }

  std::vector<int32_t> heads_;   // per bucket its latest vertex, -1 for none
  std::size_t bucketMask_ = 0;
  std::vector<uint64_t> marks_;  // a bit per cell hash: set once a vertex was filed under one
  int markShift_ = 64;
  std::vector<Vertex> vertices_;
  std::array<int32_t, kRecent> recent_ = {-1, -1, -1, -1, -1, -1, -1, -1};  // the last vertices used
  std::size_t next_ = 0;                                                    // the entry to replace next
};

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

  // Lit: each corner's vertex number and each vertex's normal, formed once for the fill.
  std::vector<int32_t> corners;
  std::vector<double> nx, ny, nz;
  int32_t n = 0;
  if (lightingOn) n = FillVertexNormals(fill, corners, nx, ny, nz);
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
  std::size_t count = 0;
  for (const TriangleList& band : fill) count += 3 * static_cast<std::size_t>(std::max(band.Count, 0));
  corners.clear();
  const auto triangles = static_cast<int64_t>(count / 3);
  const int32_t chunks = threads > 0 ? static_cast<int32_t>(std::clamp<int64_t>(triangles, 1, threads))
                                     : ChunkCount(triangles, kFillTrianglesPerChunk, kMostFillChunks);
  int32_t n = 0;
  if (chunks == 1) {
    FillVertexIndex index(count);
    corners.reserve(count);
    for (const TriangleList& band : fill)
      for (int32_t j = 0; j < band.Count; ++j) {
        const TriangleRecord& t = band.Triangles[static_cast<std::size_t>(j)];
        for (std::size_t k = 0; k < 3; ++k) corners.push_back(index.Add(t.X[k], t.Y[k], t.Z[k]));
      }
    n = index.Count();
  } else {
    // Runs of triangles are numbered at once, each by an index of its own in the order of first
    // use. Then every vertex of a run is looked for in the indices of the runs before it (on
    // threads, the indices only read): one found keeps the number of the earliest run that has
    // it, one found in none is numbered as it comes, run after run, so the numbers are those of
    // one pass over the corners.
    corners.resize(count);
    std::vector<std::pair<std::size_t, int32_t>> bandStart;  // the first triangle of every band
    std::size_t first = 0;
    for (std::size_t i = 0; i < fill.size(); ++i) {
      bandStart.emplace_back(first, static_cast<int32_t>(i));
      first += static_cast<std::size_t>(std::max(fill[i].Count, 0));
    }
    std::vector<std::unique_ptr<FillVertexIndex>> parts(static_cast<std::size_t>(chunks));
    RunChunks(chunks, [&](int32_t c) {
      const auto from = static_cast<std::size_t>(ChunkStart(triangles, chunks, c));
      const auto to = static_cast<std::size_t>(ChunkStart(triangles, chunks, c + 1));
      auto part = std::make_unique<FillVertexIndex>(3 * (to - from));
      // The band holding triangle `from`, and the triangle's place in it.
      auto b = std::upper_bound(bandStart.begin(), bandStart.end(), std::make_pair(from, INT32_MAX)) - 1;
      std::size_t at = from;
      while (at < to) {
        const TriangleList& band = fill[static_cast<std::size_t>(b->second)];
        const std::size_t end = std::min(to, b->first + static_cast<std::size_t>(std::max(band.Count, 0)));
        for (; at < end; ++at) {
          const TriangleRecord& t = band.Triangles[at - b->first];
          for (std::size_t k = 0; k < 3; ++k) corners[3 * at + k] = part->Add(t.X[k], t.Y[k], t.Z[k]);
        }
        ++b;
      }
      parts[static_cast<std::size_t>(c)] = std::move(part);
    });
    // Per vertex of run c >= 1: (run, vertex) of the earliest earlier run that has it, or (-1, -1).
    // A vertex of run c is looked for in up to c indices: run c is cut into c slices, so that the
    // pieces of work are of about one size.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> found(static_cast<std::size_t>(chunks));
    std::vector<std::pair<int32_t, int32_t>> slices;  // (run, slice)
    for (int32_t c = 1; c < chunks; ++c) {
      found[static_cast<std::size_t>(c)].assign(static_cast<std::size_t>(parts[static_cast<std::size_t>(c)]->Count()),
                                                {-1, -1});
      for (int32_t piece = 0; piece < c; ++piece) slices.emplace_back(c, piece);
    }
    std::atomic<std::size_t> nextSlice{0};
    RunChunks(chunks, [&](int32_t) {
      for (std::size_t s; (s = nextSlice.fetch_add(1, std::memory_order_relaxed)) < slices.size();) {
        const auto [c, piece] = slices[s];
        const FillVertexIndex& part = *parts[static_cast<std::size_t>(c)];
        std::vector<std::pair<int32_t, int32_t>>& match = found[static_cast<std::size_t>(c)];
        const auto from = static_cast<int32_t>(ChunkStart(part.Count(), c, piece));
        const auto to = static_cast<int32_t>(ChunkStart(part.Count(), c, piece + 1));
        for (int32_t v = from; v < to; ++v) {
          double x = 0, y = 0, z = 0;
          part.Point(v, x, y, z);
          const FillVertexIndex::Probe probe(x, y, z);
          for (int32_t r = 0; r < c; ++r) {
            const int32_t u = parts[static_cast<std::size_t>(r)]->Lookup(probe);
            if (u >= 0) {
              match[static_cast<std::size_t>(v)] = {r, u};
              break;
            }
          }
        }
      }
    });
    // The whole fill's numbers, run by run: run 0's are its own.
    std::vector<std::vector<int32_t>> numbers(static_cast<std::size_t>(chunks));
    for (int32_t c = 0; c < chunks; ++c) {
      std::vector<int32_t>& number = numbers[static_cast<std::size_t>(c)];
      number.resize(static_cast<std::size_t>(parts[static_cast<std::size_t>(c)]->Count()));
      for (std::size_t v = 0; v < number.size(); ++v) {
        const std::pair<int32_t, int32_t> at = c == 0 ? std::pair<int32_t, int32_t>{-1, -1} : found[static_cast<std::size_t>(c)][v];
        number[v] = at.first < 0 ? n++ : numbers[static_cast<std::size_t>(at.first)][static_cast<std::size_t>(at.second)];
      }
    }
    parts.clear();
    RunChunks(chunks, [&](int32_t c) {
      if (c == 0) return;
      const auto from = static_cast<std::size_t>(3 * ChunkStart(triangles, chunks, c));
      const auto to = static_cast<std::size_t>(3 * ChunkStart(triangles, chunks, c + 1));
      const std::vector<int32_t>& number = numbers[static_cast<std::size_t>(c)];
      for (std::size_t i = from; i < to; ++i) corners[i] = number[static_cast<std::size_t>(corners[i])];
    });
  }
  if (n < 1) return 0;
  // The face normals are summed per vertex in the order band, triangle, corner: the order in which
  // the adjacency table lists a vertex's triangles, so the sums round as they do there.
  const auto size = static_cast<std::size_t>(n) + 1;
  nx.assign(size, 0.0);
  ny.assign(size, 0.0);
  nz.assign(size, 0.0);
  if (chunks == 1) {
    std::size_t corner = 0;
    for (const TriangleList& band : fill)
      for (int32_t j = 0; j < band.Count; ++j) {
        const TriangleRecord& t = band.Triangles[static_cast<std::size_t>(j)];
        for (std::size_t k = 0; k < 3; ++k, ++corner) {
          const auto id = static_cast<std::size_t>(corners[corner]);
          nx[id] += t.NormalX;
          ny[id] += t.NormalY;
          nz[id] += t.NormalZ;
        }
      }
    for (std::size_t id = 0; id < static_cast<std::size_t>(n); ++id)
      MLibMaths::UnitVector3d(nx[id], ny[id], nz[id], nx[id], ny[id], nz[id]);
    return n;
  }
  // On threads, each taking a run of vertices: every vertex's triangles are listed in the order of
  // its corners, and its sum adds them in that order from 0, as the pass above does.
  std::vector<const TriangleRecord*> records;
  records.reserve(static_cast<std::size_t>(triangles));
  for (const TriangleList& band : fill)
    for (int32_t j = 0; j < band.Count; ++j) records.push_back(&band.Triangles[static_cast<std::size_t>(j)]);
  std::vector<uint32_t> start(size + 1, 0);  // where each vertex's triangles begin in `at`
  for (const int32_t id : corners) ++start[static_cast<std::size_t>(id) + 2];
  for (std::size_t v = 2; v < start.size(); ++v) start[v] += start[v - 1];
  std::vector<uint32_t> at(count);
  for (std::size_t corner = 0; corner < count; ++corner)
    at[start[static_cast<std::size_t>(corners[corner]) + 1]++] = static_cast<uint32_t>(corner / 3);
  RunChunks(chunks, [&](int32_t c) {
    const auto from = static_cast<std::size_t>(ChunkStart(n, chunks, c));
    const auto to = static_cast<std::size_t>(ChunkStart(n, chunks, c + 1));
    for (std::size_t id = from; id < to; ++id) {
      double sx = 0.0, sy = 0.0, sz = 0.0;
      for (uint32_t i = start[id]; i < start[id + 1]; ++i) {
        const TriangleRecord& t = *records[at[i]];
        sx += t.NormalX;
        sy += t.NormalY;
        sz += t.NormalZ;
      }
      MLibMaths::UnitVector3d(sx, sy, sz, nx[id], ny[id], nz[id]);
    }
  });
  return n;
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
