// Data set: data and user hulls, the surface triangles and mesh lines of grids and of scattered
// data, the cutting of lines at the hulls, and the surface height at a normalised point.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "gridding/CAdjacencyTable.h"
#include "gridding/DataSet.h"
#include "gridding/MLibCoordGeom.h"
#include "gridding/MLibMaths.h"
#include "gridding/ParallelChunks.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

constexpr const char* kSource = "bkContour.Dataset";
constexpr double kEps = DataSet::kEpsilon;
constexpr double kUnitLimit = 1.0000000000000222;
// A grid's triangles and mesh lines are built on threads in runs of at least this many cells or
// line segments, at most this many runs.
constexpr int64_t kCellsPerChunk = 8192;
constexpr int64_t kSegmentsPerChunk = 4096;
constexpr int32_t kMostChunks = 8;

CLine MakeLine(double x1, double y1, double z1, double x2, double y2, double z2) {
  CLine line;
  line.X1 = x1;
  line.Y1 = y1;
  line.Z1 = z1;
  line.X2 = x2;
  line.Y2 = y2;
  line.Z2 = z2;
  return line;
}

}  // namespace

int32_t HullRecord::EdgeBands::BandOf(double y) const noexcept {
  const double t = (y - minY) / height;
  if (!(t > 0.0)) return 0;
  if (t >= bandCount - 1) return bandCount - 1;
  return static_cast<int32_t>(t);
}

void HullRecord::IndexEdges() {
  Bands.reset();
  const int32_t n = Count;
  if (n < 1) return;
  const double* hy = &Y(0);
  auto bands = std::make_shared<EdgeBands>();
  double minY = hy[0], maxY = hy[0];
  for (int32_t i = 1; i < n; ++i) {
    minY = std::min(minY, hy[i]);
    maxY = std::max(maxY, hy[i]);
  }
  bands->minY = minY;
  bands->bandCount = std::clamp(n / 4, 1, 4096);
  bands->height = maxY > minY ? (maxY - minY) / bands->bandCount : 1.0;
  // Count the edges of every band, then file them, edge by edge so that each band lists them in order.
  std::vector<int32_t> perBand(static_cast<std::size_t>(bands->bandCount) + 1, 0);
  const auto range = [&](int32_t k) {
    const double a = hy[k], b = hy[k + 1 == n ? 0 : k + 1];
    return std::pair<int32_t, int32_t>{bands->BandOf(std::min(a, b)), bands->BandOf(std::max(a, b))};
  };
  for (int32_t k = 0; k < n; ++k) {
    const auto [first, last] = range(k);
    for (int32_t b = first; b <= last; ++b) ++perBand[static_cast<std::size_t>(b) + 1];
  }
  for (std::size_t b = 1; b < perBand.size(); ++b) perBand[b] += perBand[b - 1];
  bands->start = perBand;
  bands->edges.resize(static_cast<std::size_t>(perBand.back()));
  for (int32_t k = 0; k < n; ++k) {
    const auto [first, last] = range(k);
    for (int32_t b = first; b <= last; ++b) bands->edges[static_cast<std::size_t>(perBand[static_cast<std::size_t>(b)]++)] = k;
  }
  Bands = std::move(bands);
}

bool HullRecord::Contains(double x, double y) const {
  const int32_t n = Count;
  if (n < 1) return false;
  if (!X.Contains(0) || !X.Contains(n - 1) || !Y.Contains(0) || !Y.Contains(n - 1))
    platform::RaiseSubscriptOutOfRange();
  const double* px = &X(0);
  const double* py = &Y(0);
  if (!Bands) return MLibCoordGeom::IsPointInPolygon(x, y, px, py, n);
  // The even-odd rule over the edges at the point's height, each taken as the walk takes it.
  const int32_t band = Bands->BandOf(y);
  bool inside = false;
  for (int32_t e = Bands->start[static_cast<std::size_t>(band)]; e < Bands->start[static_cast<std::size_t>(band) + 1];
       ++e) {
    const int32_t j = Bands->edges[static_cast<std::size_t>(e)];
    const int32_t i = j + 1 == n ? 0 : j + 1;
    const double xi = px[i], yi = py[i], xj = px[j], yj = py[j];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

HullRecord DataSet::NormalisedUserHull() const {
  HullRecord hull;
  hull.Count = userHull_.Count;
  hull.Lines = userHull_.Lines;
  hull.X = userHull_.X;
  hull.Y = userHull_.Y;
  for (int32_t i = 0; i < hull.Count; ++i) {
    hull.X(i) = ToNormalisedValue(userHullX_(i), 0);
    hull.Y(i) = ToNormalisedValue(userHullY_(i), 1);
  }
  hull.IndexEdges();
  return hull;
}

void DataSet::BuildGridDataHull(HullRecord& hull) const {
  const int32_t nx = internalX_.UBound() + 1, ny = internalY_.UBound() + 1;
  const int32_t m = 2 * (nx + ny) - 4;
  hull.Count = m;
  hull.X = platform::DoubleArray(platform::Bounds{0, m});
  hull.Y = platform::DoubleArray(platform::Bounds{0, m});
  // Up the first column, along the last row, down the last column and back along the first row.
  int32_t ix = 0, iy = 0;
  for (int32_t i = 0; i < m; ++i) {
    int32_t jx = ix, jy = iy;
    if (ix == 0 && iy < ny - 1)
      jy = iy + 1;
    else if (ix < nx - 1 && iy == ny - 1)
      jx = ix + 1;
    else if (ix == nx - 1 && iy > 0)
      jy = iy - 1;
    else if (iy == 0 && ix >= 1)
      jx = ix - 1;
    const CLine line = MakeLine(internalX_(ix), internalY_(iy), internalZ_(ix, iy), internalX_(jx), internalY_(jy),
                                internalZ_(jx, jy));
    hull.Lines->Add(line);
    hull.X(i) = line.X1;
    hull.Y(i) = line.Y1;
    ix = jx;
    iy = jy;
  }
  hull.X(m) = hull.X(0);
  hull.Y(m) = hull.Y(0);
  hull.IndexEdges();
}

void DataSet::BuildScatteredDataHull(HullRecord& hull) const {
  int32_t s = 0;
  platform::DoubleArray hx, hy, hz;
  triangulation_->GetHullLineAsCoords(s, hx, hy, hz);
  CLineList segments;
  for (int32_t i = 1; i <= s; ++i)
    segments.AddTail(MakeLine(hx(2 * i - 1), hy(2 * i - 1), hz(2 * i - 1), hx(2 * i), hy(2 * i), hz(2 * i)));
  CLineList joined = segments.ExtractConnectedLine();
  // The hull is one closed chain; should it not join up, the polygon is what did.
  int32_t count = 0;
  for (CLinePtr p = joined.GetHead(); p; p = p->Next) ++count;
  hull.Count = count;
  hull.X = platform::DoubleArray(platform::Bounds{0, count});
  hull.Y = platform::DoubleArray(platform::Bounds{0, count});
  int32_t k = 0;
  for (CLinePtr p = joined.GetHead(); p; p = p->Next, ++k) {
    hull.X(k) = p->X1;
    hull.Y(k) = p->Y1;
    hull.Lines->Add(*p);
  }
  if (const CLinePtr tail = joined.GetTail()) {
    hull.X(count) = tail->X2;
    hull.Y(count) = tail->Y2;
  }
  hull.IndexEdges();
}

void DataSet::GetCellTriangleCorners(int32_t kind, int32_t i, int32_t j, std::array<double, 3>& x,
                                     std::array<double, 3>& y, std::array<double, 3>& z) const {
  static constexpr int32_t kCorner[4][2][2] = {
      {{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}};
  if (kind < 0 || kind > 3) return;
  for (int v = 0; v < 2; ++v) {
    const int32_t ci = i + kCorner[kind][v][0], cj = j + kCorner[kind][v][1];
    x[static_cast<std::size_t>(v)] = internalX_(ci);
    y[static_cast<std::size_t>(v)] = internalY_(cj);
    z[static_cast<std::size_t>(v)] = internalZ_(ci, cj);
  }
}

void DataSet::BuildGridMesh(TriangleList& triangles, int32_t mostThreads) const {
  const int32_t most = mostThreads > 0 ? std::min(mostThreads, kMostChunks) : kMostChunks;
  const int32_t nx = internalX_.UBound() + 1, ny = internalY_.UBound() + 1;
  triangles.Triangles.assign(static_cast<std::size_t>(nx - 1) * static_cast<std::size_t>(ny - 1) * 4 + 1,
                             TriangleRecord{});
  // The height at each cell's centre as ZValueAtNormalised gives it, each column's and row's place
  // on its axis found once.
  const bool grid = internalType_ != bkcDataTypeScattered;
  const auto inUnit = [](double v) { return v + kEps >= 0.0 && v <= kUnitLimit; };
  std::vector<MLibMaths::GridAxisCell> rowCells;
  if (grid)
    for (int32_t iy = 0; iy < ny - 1; ++iy)
      rowCells.push_back(MLibMaths::LocateOnGridAxis((internalY_(iy) + internalY_(iy + 1)) / 2.0, internalY_));
  // Columns of cells, and below the grid lines, are worked on threads at once, each writing only
  // its own triangles and lists: the same triangles and lines in the same places as one pass.
  const auto columns = [&](int32_t fromColumn, int32_t toColumn) {
    for (int32_t ix = fromColumn; ix < toColumn; ++ix) {
      const double cx = (internalX_(ix) + internalX_(ix + 1)) / 2.0;
      const MLibMaths::GridAxisCell columnCell =
          grid ? MLibMaths::LocateOnGridAxis(cx, internalX_) : MLibMaths::GridAxisCell{};
      std::size_t at = static_cast<std::size_t>(ix) * static_cast<std::size_t>(ny - 1) * 4;
      for (int32_t iy = 0; iy < ny - 1; ++iy) {
        const double cy = (internalY_(iy) + internalY_(iy + 1)) / 2.0;
        double cz = 0.0;
        if (!grid)
          ZValueAtNormalised(cx, cy, cz);
        else if (!(inUnit(cx) && inUnit(cy)))
          platform::Raise(platform::err::kInvalidProcedureCall, kSource);
        else
          MLibMaths::InterpolateGridCells(columnCell, rowCells[static_cast<std::size_t>(iy)], internalZ_, cz);
        for (int32_t k = 0; k < 4; ++k, ++at) {
          TriangleRecord& t = triangles.Triangles[at];
          GetCellTriangleCorners(k, ix, iy, t.X, t.Y, t.Z);
          t.X[2] = cx;
          t.Y[2] = cy;
          t.Z[2] = cz;
        }
      }
    }
  };
  const int32_t cellColumns = std::max(nx - 1, 0);
  const int32_t cellChunks = ChunkCount(static_cast<int64_t>(cellColumns) * std::max(ny - 1, 0), kCellsPerChunk, most);
  RunChunks(cellChunks, [&](int32_t c) {
    columns(static_cast<int32_t>(ChunkStart(cellColumns, cellChunks, c)),
            static_cast<int32_t>(ChunkStart(cellColumns, cellChunks, c + 1)));
  });
  triangles.Count = 4 * cellColumns * std::max(ny - 1, 0);
}

void DataSet::BuildGridMeshLines(const HullRecord& dataHull, const HullRecord& userHull,
                                 std::vector<std::shared_ptr<CLineList>>& meshLines, int32_t mostThreads) const {
  const int32_t most = mostThreads > 0 ? std::min(mostThreads, kMostChunks) : kMostChunks;
  const int32_t nx = internalX_.UBound() + 1, ny = internalY_.UBound() + 1;
  const int32_t lineCount = nx + ny;
  meshLines.assign(static_cast<std::size_t>(lineCount), nullptr);
  const auto gridLine = [&](int32_t g) {
    auto list = std::make_shared<CLineList>();
    if (g < nx) {
      const int32_t ix = g;
      for (int32_t iy = 0; iy < ny - 1; ++iy)
        AppendLineClipped(*list,
                          MakeLine(internalX_(ix), internalY_(iy), internalZ_(ix, iy), internalX_(ix),
                                   internalY_(iy + 1), internalZ_(ix, iy + 1)),
                          dataHull, userHull);
    } else {
      const int32_t iy = g - nx;
      for (int32_t ix = 0; ix < nx - 1; ++ix)
        AppendLineClipped(*list,
                          MakeLine(internalX_(ix), internalY_(iy), internalZ_(ix, iy), internalX_(ix + 1),
                                   internalY_(iy), internalZ_(ix + 1, iy)),
                          dataHull, userHull);
    }
    meshLines[static_cast<std::size_t>(g)] = std::move(list);
  };
  const int32_t lineChunks =
      ChunkCount(static_cast<int64_t>(lineCount) * std::max(std::max(nx, ny) - 1, 1), kSegmentsPerChunk, most);
  RunChunks(lineChunks, [&](int32_t c) {
    const auto last = static_cast<int32_t>(ChunkStart(lineCount, lineChunks, c + 1));
    for (auto g = static_cast<int32_t>(ChunkStart(lineCount, lineChunks, c)); g < last; ++g) gridLine(g);
  });
}

void DataSet::BuildPendingGridMeshLines() const {
  if (!gridMeshLinesPending_) return;
  std::vector<std::shared_ptr<CLineList>> meshLines;
  BuildGridMeshLines(dataHull_, userHull_, meshLines, gridMeshThreads_);
  meshLines_ = std::move(meshLines);
  gridMeshLinesPending_ = false;
}

void DataSet::BuildScatteredMesh(const HullRecord& dataHull, const HullRecord& userHull, TriangleList& triangles,
                                 std::vector<std::shared_ptr<CLineList>>& meshLines) const {
  for (int32_t i = 0; i < userHull.Count; ++i)
    if (!MLibCoordGeom::IsPointInPolygonInclusive(userHull.X(i), userHull.Y(i), dataHull.X, dataHull.Y,
                                                  dataHull.Count))
      platform::Raise(kUserHullOutsideDataHull, std::string(kSource) + ".DataAsSparseGridSet",
                      "The user hull must be contained by the data hull.");

  int32_t t = 0;
  platform::DoubleArray tx, ty, tz;
  triangulation_->GetTrianglesAsCoords(t, tx, ty, tz);
  triangles.Count = 0;
  triangles.Triangles.assign(static_cast<std::size_t>(t > 0 ? t : 1), TriangleRecord{});
  meshLines.clear();
  meshLines.reserve(static_cast<std::size_t>(t));
  // Every edge is drawn once, with the first triangle that has it: a triangle registers the ends
  // of the edges it draws, and FindEdge answers whether two points already share a triangle.
  CAdjacencyTable drawn;
  for (int32_t j = 0; j < t; ++j) {
    auto list = std::make_shared<CLineList>();
    TriangleRecord& record = triangles.Triangles[static_cast<std::size_t>(j)];
    for (int32_t v = 0; v < 3; ++v) {
      record.X[static_cast<std::size_t>(v)] = tx(j, v);
      record.Y[static_cast<std::size_t>(v)] = ty(j, v);
      record.Z[static_cast<std::size_t>(v)] = tz(j, v);
    }
    int32_t noted[3] = {0, 0, 0};
    int32_t notedCount = 0;
    int32_t firstNew = -1;
    for (int32_t v = 0; v < 3; ++v) {
      const auto a = static_cast<std::size_t>(v), b = static_cast<std::size_t>(v == 2 ? 0 : v + 1);
      if (drawn.FindEdge(record.X[a], record.Y[a], record.Z[a], record.X[b], record.Y[b], record.Z[b])) continue;
      AppendLineClipped(*list, MakeLine(record.X[a], record.Y[a], record.Z[a], record.X[b], record.Y[b], record.Z[b]),
                        dataHull, userHull);
      if (firstNew < 0) {
        firstNew = v;
        noted[0] = static_cast<int32_t>(a);
        noted[1] = static_cast<int32_t>(b);
        notedCount = 2;
      } else {
        noted[2] = firstNew == 0 ? 2 : static_cast<int32_t>(b);
        notedCount = 3;
      }
    }
    for (int32_t k = 0; k < notedCount; ++k) {
      const auto p = static_cast<std::size_t>(noted[k]);
      drawn.AddVertex(j, 0, record.X[p], record.Y[p], record.Z[p]);
    }
    ++triangles.Count;
    meshLines.push_back(std::move(list));
  }
}

namespace {

// The pieces of a cut line in their order along it. Cutting shortens a piece in place and puts what
// it cut off at the tail, so a line cut more than once need not lie in the list in that order.
template <class Visit>
void ForEachPieceAlongLine(const CLineList& pieces, const CLine& line, Visit&& visit, bool backwards) {
  const CLinePtr head = pieces.GetHead();
  std::vector<CLinePtr> ordered;
  for (CLinePtr p = head; p; p = p->Next) ordered.push_back(p);
  const double dx = line.X2 - line.X1, dy = line.Y2 - line.Y1;
  const auto along = [&](const CLinePtr& p) { return (p->X1 - line.X1) * dx + (p->Y1 - line.Y1) * dy; };
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&](const CLinePtr& a, const CLinePtr& b) { return along(a) < along(b); });
  if (backwards)
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) visit(**it);
  else
    for (const CLinePtr& p : ordered) visit(*p);
}

}  // namespace

void DataSet::AddLineClipped(CLineList& target, const CLine& line, const HullRecord& dataHull,
                             const HullRecord& userHull, bool atHead) const {
  CLineList pieces;
  pieces.AddTail(line);
  SplitLinesAtHull(pieces, dataHull);
  SplitLinesAtHull(pieces, userHull);
  const auto flag = [&](CLine& p) {
    p.OutsideDataHull = !IsLineMidpointInHull(p, dataHull);
    p.OutsideUserHull = !IsLineMidpointInHull(p, userHull);
  };
  if (!pieces.GetHead()->Next) {
    // Not cut: the piece itself goes to the target.
    flag(*pieces.GetHead());
    if (atHead) {
      target.MoveListHead(pieces);
    } else {
      target.MoveListTail(pieces);
    }
    return;
  }
  // At the head they go from the last piece to the first, each to the head, so they stand in their order.
  ForEachPieceAlongLine(
      pieces, line,
      [&](CLine& p) {
        flag(p);
        if (atHead) {
          target.AddHead(p);
        } else {
          target.AddTail(p);
        }
      },
      atHead);
}

void DataSet::SplitLinesAtHull(CLineList& list, const HullRecord& hull) const {
  const int32_t n = hull.Count;
  if (n < 1 || list.IsEmpty()) return;
  if (!hull.X.Contains(0) || !hull.X.Contains(n - 1) || !hull.Y.Contains(0) || !hull.Y.Contains(n - 1))
    platform::RaiseSubscriptOutOfRange();
  const double* hx = &hull.X(0);
  const double* hy = &hull.Y(0);
  const auto low = [](double a, double b) { return a < b ? a : b; };
  const auto high = [](double a, double b) { return a < b ? b : a; };
  // Every piece cut off lies inside the box of the piece it came from: an edge outside the box of
  // the whole list meets none of them.
  double boxMinX = hx[0], boxMaxX = hx[0], boxMinY = hy[0], boxMaxY = hy[0];
  bool first = true;
  for (CLinePtr p = list.GetHead(); p; p = p->Next) {
    const double minX = low(p->X1, p->X2), maxX = high(p->X1, p->X2);
    const double minY = low(p->Y1, p->Y2), maxY = high(p->Y1, p->Y2);
    boxMinX = first ? minX : low(boxMinX, minX);
    boxMaxX = first ? maxX : high(boxMaxX, maxX);
    boxMinY = first ? minY : low(boxMinY, minY);
    boxMaxY = first ? maxY : high(boxMaxY, maxY);
    first = false;
  }
  // The edges to try, in the order of the hull: those filed at the list's heights, or all.
  const HullRecord::EdgeBands* bands = hull.Bands.get();
  std::vector<int32_t> candidates;
  const int32_t* edge = nullptr;
  int32_t edgeCount = n;
  if (bands) {
    const int32_t b0 = bands->BandOf(boxMinY), b1 = bands->BandOf(boxMaxY);
    const auto from = static_cast<std::size_t>(bands->start[static_cast<std::size_t>(b0)]);
    const auto to = static_cast<std::size_t>(bands->start[static_cast<std::size_t>(b1) + 1]);
    if (b0 == b1) {
      edge = bands->edges.data() + from;
    } else {
      candidates.assign(bands->edges.begin() + static_cast<std::ptrdiff_t>(from),
                        bands->edges.begin() + static_cast<std::ptrdiff_t>(to));
      std::sort(candidates.begin(), candidates.end());
      candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
      edge = candidates.data();
    }
    edgeCount = b0 == b1 ? static_cast<int32_t>(to - from) : static_cast<int32_t>(candidates.size());
  }
  for (int32_t c = 0; c < edgeCount; ++c) {
    const int32_t i = edge ? edge[c] : c;
    const int32_t j = i + 1 == n ? 0 : i + 1;
    const double ex1 = hx[i], ey1 = hy[i], ex2 = hx[j], ey2 = hy[j];
    const double eMinX = low(ex1, ex2), eMaxX = high(ex1, ex2);
    const double eMinY = low(ey1, ey2), eMaxY = high(ey1, ey2);
    if (!(boxMinX < eMaxX && eMinX < boxMaxX && boxMinY < eMaxY && eMinY < boxMaxY)) continue;
    // Pieces cut off at the tail are walked too.
    for (CLinePtr p = list.GetHead(); p; p = p->Next) {
      CLine& l = *p;
      const double lMinX = low(l.X1, l.X2), lMaxX = high(l.X1, l.X2);
      const double lMinY = low(l.Y1, l.Y2), lMaxY = high(l.Y1, l.Y2);
      if (!(lMinX < eMaxX && eMinX < lMaxX && lMinY < eMaxY && eMinY < lMaxY)) continue;
      double xi = 0.0, yi = 0.0;
      bool collinear = false;
      if (!MLibCoordGeom::LineSegmentsIntersect(l.X1, l.Y1, l.X2, l.Y2, ex1, ey1, ex2, ey2, xi, yi, collinear) ||
          collinear)
        continue;
      if ((std::fabs(xi - l.X1) < kEps && std::fabs(yi - l.Y1) < kEps) ||
          (std::fabs(xi - l.X2) < kEps && std::fabs(yi - l.Y2) < kEps))
        continue;
      // The piece is straight on the surface: its own height at the crossing stands where the
      // surface gives none (a crossing a rounding step off the data).
      const double length = std::hypot(l.X2 - l.X1, l.Y2 - l.Y1);
      const double f = length > 0.0 ? std::hypot(xi - l.X1, yi - l.Y1) / length : 0.0;
      double zi = l.Z1 + f * (l.Z2 - l.Z1);
      ZValueAtNormalised(xi, yi, zi);
      list.AddTail(MakeLine(xi, yi, zi, l.X2, l.Y2, l.Z2));
      l.X2 = xi;
      l.Y2 = yi;
      l.Z2 = zi;
    }
  }
}

bool DataSet::IsLineMidpointInHull(const CLine& line, const HullRecord& hull) {
  if (hull.Count < 1) return true;
  return hull.Contains((line.X1 + line.X2) / 2.0, (line.Y1 + line.Y2) / 2.0);
}

bool DataSet::ZValueAtNormalised(double x, double y, double& z) const {
  if (!(x + kEps >= 0.0 && x <= kUnitLimit && y + kEps >= 0.0 && y <= kUnitLimit))
    platform::Raise(platform::err::kInvalidProcedureCall, kSource);
  if (internalType_ == bkcDataTypeScattered) return triangulation_->GetZValue(x, y, z);
  return MLibMaths::InterpolateGrid(x, y, internalX_, internalY_, internalZ_, z);
}

}  // namespace bksurface
