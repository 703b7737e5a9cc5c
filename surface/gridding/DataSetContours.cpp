// Data set: contour lines traced level by level and joined into polylines, the contour fill bands
// with their normals and hull outlines, and the cutting of triangle lists along a hull polygon.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "format/Contours.h"
#include "gridding/CAdjacencyTable.h"
#include "gridding/DataSet.h"
#include "gridding/FillVertices.h"
#include "gridding/MLibCoordGeom.h"
#include "gridding/MLibMaths.h"
#include "gridding/ParallelChunks.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

constexpr double kEps = DataSet::kEpsilon;
constexpr double kDelta = MLibCoordGeom::kDelta;
constexpr double kUnitLimit = 1.0000000000000222;
// Bounding boxes are widened by this much [normalised units] before they rule a test out: far
// beyond the tolerances of the point and crossing tests they stand in front of.
constexpr double kBoxMargin = 1e-9;
// The contour fill is cut on threads in runs of at least this many triangles, at most this many runs.
constexpr int64_t kFillTrianglesPerChunk = 8192;
constexpr int32_t kMostFillChunks = 8;
// Contour lines are traced on threads, a level at a time, once the levels cross at least this many
// triangles per thread.
constexpr int64_t kLevelTrianglesPerChunk = 1024;
// The surface's triangles are sorted onto the levels on threads in runs of at least this many.
constexpr int64_t kSortedTrianglesPerChunk = 16384;

struct Box {
  double minX, maxX, minY, maxY;
  bool Overlaps(const Box& o) const noexcept {
    return minX <= o.maxX + kBoxMargin && o.minX <= maxX + kBoxMargin && minY <= o.maxY + kBoxMargin &&
           o.minY <= maxY + kBoxMargin;
  }
  bool Holds(double x, double y) const noexcept {
    return minX - kBoxMargin <= x && x <= maxX + kBoxMargin && minY - kBoxMargin <= y && y <= maxY + kBoxMargin;
  }
};

Box BoxOf(const TriangleRecord& t) noexcept {
  return Box{std::min({t.X[0], t.X[1], t.X[2]}), std::max({t.X[0], t.X[1], t.X[2]}),
             std::min({t.Y[0], t.Y[1], t.Y[2]}), std::max({t.Y[0], t.Y[1], t.Y[2]})};
}

Box BoxOf(double xa, double ya, double xb, double yb) noexcept {
  return Box{std::min(xa, xb), std::max(xa, xb), std::min(ya, yb), std::max(ya, yb)};
}

// Height of the triangle's own plane at (x, y); the mean of the corners for a triangle of no area.
double PlaneHeight(const TriangleRecord& t, double x, double y) noexcept {
  double b0 = 0.0, b1 = 0.0, b2 = 0.0;
  MLibCoordGeom::BarycentricCoordinates(x, y, t.X.data(), t.Y.data(), b0, b1, b2);
  if (b0 == -1.0 && b1 == -1.0 && b2 == -1.0) return (t.Z[0] + t.Z[1] + t.Z[2]) / 3.0;
  return b0 * t.Z[0] + b1 * t.Z[1] + b2 * t.Z[2];
}

// Twice the signed area (counter-clockwise positive).
double SignedArea2(const TriangleRecord& t) noexcept {
  return (t.X[1] - t.X[0]) * (t.Y[2] - t.Y[0]) - (t.X[2] - t.X[0]) * (t.Y[1] - t.Y[0]);
}

void SetLine(CLine& line, double x1, double y1, double z1, double x2, double y2, double z2) noexcept {
  line.X1 = x1;
  line.Y1 = y1;
  line.Z1 = z1;
  line.X2 = x2;
  line.Y2 = y2;
  line.Z2 = z2;
}

}  // namespace

const CContourer& DataSet::Contourer() {
  if (!contourer_) contourer_ = std::make_unique<CContourer>();
  return *contourer_;
}

// ---- Contour lines -----------------------------------------------------------------------

void DataSet::RefreshContourLines(const Contours& contours, int32_t mostThreads) {
  const int32_t n = contours.Count();
  const int32_t t = triangles_.Count;
  std::vector<ContourLevelLines> store;
  if (t < 1 || n < 1) {
    store.assign(1, ContourLevelLines{});
  } else {
    store.resize(static_cast<std::size_t>(n));
    const CContourer& contourer = Contourer();
    const bool flat = std::fabs(bounds_[2].max - bounds_[2].min) <= kEps;
    std::vector<double> levels(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i)
      levels[static_cast<std::size_t>(i)] = flat ? 0.0 : ToNormalisedValue(contours.At(i).Value(), 2);
    // A level outside a triangle's heights cuts nothing: each level meets only the triangles whose
    // heights reach it, listed level by level in the triangles' order.
    const std::vector<std::vector<int32_t>> crossed = TrianglesAtLevels(levels, mostThreads);
    // Each level is traced and joined on its own: the levels are worked on threads at once, each
    // writing only its own lines, the largest first.
    std::vector<int32_t> order(static_cast<std::size_t>(n));
    std::size_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
      order[static_cast<std::size_t>(i)] = i;
      total += crossed[static_cast<std::size_t>(i)].size();
    }
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return crossed[static_cast<std::size_t>(a)].size() > crossed[static_cast<std::size_t>(b)].size();
    });
    std::atomic<std::size_t> next{0};
    const int32_t chunks =
        std::min(ChunkCount(static_cast<int64_t>(total), kLevelTrianglesPerChunk,
                            mostThreads > 0 ? std::min(mostThreads, kMostFillChunks) : kMostFillChunks),
                 n);
    RunChunks(chunks, [&](int32_t) {
      std::vector<ContourSegment> segments;
      segments.reserve(1000);
      CLine piece;
      for (std::size_t o; (o = next.fetch_add(1, std::memory_order_relaxed)) < order.size();) {
        const auto i = static_cast<std::size_t>(order[o]);
        const double level = levels[i];
        segments.clear();
        for (const int32_t k : crossed[i]) {
          const TriangleRecord& tri = triangles_.Triangles[static_cast<std::size_t>(k)];
          if (!contourer.ContourLine(level, tri.X, tri.Y, tri.Z, piece)) continue;
          if (std::fabs(piece.X2 - piece.X1) < kEps && std::fabs(piece.Y2 - piece.Y1) < kEps) continue;
          segments.push_back(ContourSegment{piece.X1, piece.Y1, piece.Z1, piece.X2, piece.Y2, piece.Z2});
        }
        JoinContourSegments(segments, store[i]);
      }
    });
  }
  contourLines_ = std::move(store);
  contourLabelsDirty_ = true;
  // A fill cut beside the lines was marked before both started; its stage keeps its flag.
  if (!fillBesideLines_) contourFillDirty_ = true;
  contourLinesDirty_ = false;
}

std::vector<std::vector<int32_t>> DataSet::TrianglesAtLevels(const std::vector<double>& levels,
                                                              int32_t mostThreads) const {
  const auto n = levels.size();
  // The levels by value (NaN levels last: no height reaches them) ...
  std::vector<int32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    const double va = levels[static_cast<std::size_t>(a)], vb = levels[static_cast<std::size_t>(b)];
    return va < vb || (!std::isnan(va) && std::isnan(vb));
  });
  std::vector<double> sorted(n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = levels[static_cast<std::size_t>(order[i])];
  const auto numbers = static_cast<std::ptrdiff_t>(std::partition_point(sorted.begin(), sorted.end(),
                                                                        [](double v) { return !std::isnan(v); }) -
                                                   sorted.begin());
  // ... then each triangle of a run onto the levels between its lowest and highest height.
  const auto sortRun = [&](int32_t from, int32_t to, std::vector<std::vector<int32_t>>& crossed) {
    crossed.resize(n);
    for (int32_t k = from; k < to; ++k) {
      const TriangleRecord& t = triangles_.Triangles[static_cast<std::size_t>(k)];
      const double lo = std::min({t.Z[0], t.Z[1], t.Z[2]}), hi = std::max({t.Z[0], t.Z[1], t.Z[2]});
      std::ptrdiff_t first = 0, last = static_cast<std::ptrdiff_t>(n);
      // A height that is not a number is on every level for the cutter: such a triangle meets all.
      if (!std::isnan(t.Z[0]) && !std::isnan(t.Z[1]) && !std::isnan(t.Z[2])) {
        first = std::lower_bound(sorted.begin(), sorted.begin() + numbers, lo) - sorted.begin();
        last = std::upper_bound(sorted.begin(), sorted.begin() + numbers, hi) - sorted.begin();
      }
      for (std::ptrdiff_t i = first; i < last; ++i)
        crossed[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])].push_back(k);
    }
  };
  const int32_t t = std::max(triangles_.Count, 0);
  const int32_t chunks = n == 0 ? 1
                                : ChunkCount(t, kSortedTrianglesPerChunk,
                                             mostThreads > 0 ? std::min(mostThreads, kMostFillChunks) : kMostFillChunks);
  std::vector<std::vector<std::vector<int32_t>>> runs(static_cast<std::size_t>(chunks));
  RunChunks(chunks, [&](int32_t c) {
    sortRun(static_cast<int32_t>(ChunkStart(t, chunks, c)), static_cast<int32_t>(ChunkStart(t, chunks, c + 1)),
            runs[static_cast<std::size_t>(c)]);
  });
  if (chunks == 1) {
    runs[0].resize(n);
    return std::move(runs[0]);
  }
  // Level by level, the runs' triangles in the runs' order.
  std::vector<std::vector<int32_t>> crossed(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t size = 0;
    for (const auto& run : runs) size += run[i].size();
    crossed[i].reserve(size);
    for (const auto& run : runs) crossed[i].insert(crossed[i].end(), run[i].begin(), run[i].end());
  }
  return crossed;
}

void DataSet::JoinContourSegments(const std::vector<ContourSegment>& segments, ContourLevelLines& lines) const {
  const auto n = static_cast<int32_t>(segments.size());
  lines.clear();
  // Every segment end is filed once; the segments that touch a vertex are listed on it in order.
  CAdjacencyTable table;
  table.Reserve(n);
  std::vector<CAdjacencyRecordPtr> startOf(static_cast<std::size_t>(n)), endOf(static_cast<std::size_t>(n));
  for (int32_t s = 0; s < n; ++s) {
    const ContourSegment& g = segments[static_cast<std::size_t>(s)];
    startOf[static_cast<std::size_t>(s)] = table.AddVertex(s, 0, g.X1, g.Y1, g.Z1);
    endOf[static_cast<std::size_t>(s)] = table.AddVertex(s, 0, g.X2, g.Y2, g.Z2);
  }
  std::vector<char> used(static_cast<std::size_t>(n), 0);
  // The first segment at the junction that is neither used nor the current one; -1 when none.
  const auto nextAt = [&](const CAdjacencyRecord& junction, int32_t current) {
    for (int32_t m = 0; m < junction.PolygonCount(); ++m) {
      int32_t id = 0, unused = 0;
      junction.GetPolygonId(m, id, unused);
      if (!used[static_cast<std::size_t>(id)] && id != current) return id;
    }
    return int32_t{-1};
  };
  CLine work;
  for (int32_t s = 0; s < n; ++s) {
    if (used[static_cast<std::size_t>(s)]) continue;
    auto chain = std::make_shared<CLineList>();
    const ContourSegment& first = segments[static_cast<std::size_t>(s)];
    SetLine(work, first.X1, first.Y1, first.Z1, first.X2, first.Y2, first.Z2);
    AppendLineClipped(*chain, work);
    used[static_cast<std::size_t>(s)] = 1;

    // Forward from the segment's end: each piece starts where the previous one ended.
    const CAdjacencyRecord* junction = endOf[static_cast<std::size_t>(s)].get();
    int32_t current = s;
    for (int32_t next = nextAt(*junction, current); next >= 0; next = nextAt(*junction, current)) {
      const ContourSegment& g = segments[static_cast<std::size_t>(next)];
      work.X1 = work.X2;
      work.Y1 = work.Y2;
      work.Z1 = work.Z2;
      const CAdjacencyRecord* start = startOf[static_cast<std::size_t>(next)].get();
      if (start->VertexId() != junction->VertexId()) {
        work.X2 = g.X1;
        work.Y2 = g.Y1;
        work.Z2 = g.Z1;
        junction = start;
      } else {
        work.X2 = g.X2;
        work.Y2 = g.Y2;
        work.Z2 = g.Z2;
        junction = endOf[static_cast<std::size_t>(next)].get();
      }
      AppendLineClipped(*chain, work);
      used[static_cast<std::size_t>(next)] = 1;
      current = next;
    }

    // Backward from the segment's start: each piece ends where the one after it starts.
    work.X1 = first.X1;
    work.Y1 = first.Y1;
    work.Z1 = first.Z1;
    junction = startOf[static_cast<std::size_t>(s)].get();
    current = s;
    for (int32_t next = nextAt(*junction, current); next >= 0; next = nextAt(*junction, current)) {
      const ContourSegment& g = segments[static_cast<std::size_t>(next)];
      work.X2 = work.X1;
      work.Y2 = work.Y1;
      work.Z2 = work.Z1;
      const CAdjacencyRecord* end = endOf[static_cast<std::size_t>(next)].get();
      if (end->VertexId() != junction->VertexId()) {
        work.X1 = g.X2;
        work.Y1 = g.Y2;
        work.Z1 = g.Z2;
        junction = end;
      } else {
        work.X1 = g.X1;
        work.Y1 = g.Y1;
        work.Z1 = g.Z1;
        junction = startOf[static_cast<std::size_t>(next)].get();
      }
      PrependLineClipped(*chain, work);
      used[static_cast<std::size_t>(next)] = 1;
      current = next;
    }
    lines.push_back(std::move(chain));
  }
  lines.push_back(nullptr);
}

// ---- Contour fill ------------------------------------------------------------------------

void DataSet::RefreshContourFill(const Contours& contours, int32_t mostThreads) {
  DropContourFillVertices();
  const int32_t t = triangles_.Count;
  if (t < 1) {
    contourFill_.assign(1, TriangleList{0, std::vector<TriangleRecord>(1)});
    contourFillDirty_ = false;
    return;
  }
  // With no level there is one band, from the lowest double to the highest: it holds the whole
  // surface, so that a data set without levels still draws.
  const int32_t n = contours.Count();
  const auto bands = static_cast<std::size_t>(n) + 1;
  std::vector<TriangleList> store(bands);
  std::vector<double> boundary(bands);

  userHull_.Lines->RemoveAll();

  const bool flat = std::fabs(bounds_[2].max - bounds_[2].min) <= kEps;
  const auto initial = static_cast<std::size_t>(n >= 1 ? platform::RoundHalfEven(t / (n / 2.0)) : t) + 1;
  // Triangles are cut independently of one another: without a user hull (whose cutting keeps
  // scratch and outline pieces of the data set's own) runs of them are cut at once on threads, each
  // into bands of its own, joined in the triangles' order.
  const int32_t most = mostThreads > 0 ? std::min(mostThreads, kMostFillChunks) : kMostFillChunks;
  const int32_t threads = ChunkCount(t, kFillTrianglesPerChunk, most);
  const int32_t chunks = userHull_.Count > 0 ? 1 : threads;
  for (std::size_t k = 0; k < bands; ++k) {
    if (chunks == 1) store[k].Triangles.reserve(initial);
    if (k == 0)
      boundary[k] = -MLibMaths::kLargestDouble;
    else
      boundary[k] = flat ? 0.0 : ToNormalisedValue(contours.At(static_cast<int32_t>(k) - 1).Value(), 2);
  }
  const CContourer& contourer = Contourer();
  // A fan triangle that lies clear of the user hull's box needs no cutting along it.
  Box hullBox{0, -1, 0, -1};
  if (userHull_.Count > 0) {
    hullBox = Box{userHull_.X(0), userHull_.X(0), userHull_.Y(0), userHull_.Y(0)};
    for (int32_t i = 1; i < userHull_.Count; ++i) {
      hullBox.minX = std::min(hullBox.minX, userHull_.X(i));
      hullBox.maxX = std::max(hullBox.maxX, userHull_.X(i));
      hullBox.minY = std::min(hullBox.minY, userHull_.Y(i));
      hullBox.maxY = std::max(hullBox.maxY, userHull_.Y(i));
    }
  }
  // The bands' pieces of one triangle, appended to `out` (a list per band) with the scratch given.
  struct Scratch {
    std::vector<CLine> lines;
    std::vector<char> crossed;
    TriangleList buffer;
    CNodes points;
  };
  const auto cutTriangle = [&](const TriangleRecord& tri, Scratch& s, std::vector<std::vector<TriangleRecord>>& out) {
    const double zLow = std::min({tri.Z[0], tri.Z[1], tri.Z[2]}), zHigh = std::max({tri.Z[0], tri.Z[1], tri.Z[2]});
    // A level outside the triangle's heights does not cut it (the cutter would say so too).
    for (std::size_t k = 0; k < bands; ++k)
      s.crossed[k] = zLow <= boundary[k] && boundary[k] <= zHigh &&
                     contourer.ContourLine(boundary[k], tri.X, tri.Y, tri.Z, s.lines[k]);
    for (std::size_t k = 0; k < bands; ++k) {
      const double lower = boundary[k];
      const double upper = k + 1 < bands ? boundary[k + 1] : MLibMaths::kLargestDouble;
      if (!s.crossed[k] && !(k + 1 < bands && s.crossed[k + 1]) && (upper + kEps <= zLow || lower - kEps >= zHigh))
        continue;
      CNodes& points = s.points;
      points.RemoveAll();
      if (s.crossed[k]) {
        points.Add(s.lines[k].X1, s.lines[k].Y1, s.lines[k].Z1);
        points.Add(s.lines[k].X2, s.lines[k].Y2, s.lines[k].Z2);
      }
      if (k + 1 < bands && s.crossed[k + 1]) {
        points.Add(s.lines[k + 1].X1, s.lines[k + 1].Y1, s.lines[k + 1].Z1);
        points.Add(s.lines[k + 1].X2, s.lines[k + 1].Y2, s.lines[k + 1].Z2);
      }
      for (std::size_t v = 0; v < 3; ++v)
        if (lower - kEps < tri.Z[v] && tri.Z[v] < upper + kEps) points.Add(tri.X[v], tri.Y[v], tri.Z[v]);
      const int32_t m = points.Count();
      if (m < 3) continue;
      std::vector<TriangleRecord>& band = out[k];
      double x0 = 0, y0 = 0, z0 = 0;
      points.GetNode(0, x0, y0, z0);
      for (int32_t f = 0; f + 2 < m; ++f) {
        TriangleRecord fan;
        fan.X[0] = x0;
        fan.Y[0] = y0;
        fan.Z[0] = z0;
        points.GetNode(f + 1, fan.X[1], fan.Y[1], fan.Z[1]);
        points.GetNode(f + 2, fan.X[2], fan.Y[2], fan.Z[2]);
        s.buffer.Count = 1;
        s.buffer.Triangles[0] = fan;
        if (userHull_.Count > 0 && hullBox.Overlaps(BoxOf(fan))) CutTrianglesAlongHull(s.buffer, userHull_);
        for (int32_t j = 0; j < s.buffer.Count; ++j) {
          TriangleRecord piece = s.buffer.Triangles[static_cast<std::size_t>(j)];
          piece.OutsideDataHull = !IsTriangleCentroidInHull(piece, dataHull_);
          piece.OutsideUserHull = !IsTriangleCentroidInHull(piece, userHull_);
          band.push_back(piece);
        }
      }
    }
  };
  const auto newScratch = [&] {
    Scratch s;
    s.lines.resize(bands);
    s.crossed.assign(bands, 0);
    s.buffer.Triangles.resize(4);
    return s;
  };
  if (chunks == 1) {
    Scratch s = newScratch();
    std::vector<std::vector<TriangleRecord>> out(bands);
    for (std::size_t k = 0; k < bands; ++k) out[k] = std::move(store[k].Triangles);
    for (int32_t i = 0; i < t; ++i) cutTriangle(triangles_.Triangles[static_cast<std::size_t>(i)], s, out);
    for (std::size_t k = 0; k < bands; ++k) store[k].Triangles = std::move(out[k]);
  } else {
    std::vector<std::vector<std::vector<TriangleRecord>>> parts(static_cast<std::size_t>(chunks));
    RunChunks(chunks, [&](int32_t c) {
      Scratch s = newScratch();
      std::vector<std::vector<TriangleRecord>>& out = parts[static_cast<std::size_t>(c)];
      out.resize(bands);
      const auto first = static_cast<int32_t>(ChunkStart(t, chunks, c));
      const auto last = static_cast<int32_t>(ChunkStart(t, chunks, c + 1));
      for (std::size_t k = 0; k < bands; ++k) out[k].reserve(initial / static_cast<std::size_t>(chunks) + 1);
      for (int32_t i = first; i < last; ++i) cutTriangle(triangles_.Triangles[static_cast<std::size_t>(i)], s, out);
    });
    // Band by band on threads: the runs' pieces in their order, each band sized once for its
    // pieces and the spare record.
    std::atomic<std::size_t> nextBand{0};
    RunChunks(chunks, [&](int32_t) {
      for (std::size_t k; (k = nextBand.fetch_add(1, std::memory_order_relaxed)) < bands;) {
        std::size_t size = 1;
        for (const auto& part : parts) size += part[k].size();
        std::vector<TriangleRecord> joined;
        joined.reserve(size);
        for (auto& part : parts) {
          joined.insert(joined.end(), part[k].begin(), part[k].end());
          std::vector<TriangleRecord>().swap(part[k]);
        }
        store[k].Triangles = std::move(joined);
      }
    });
  }
  for (TriangleList& band : store) band.Count = static_cast<int32_t>(band.Triangles.size());

  // Both outlines become one polyline each; pieces that do not join it are dropped.
  for (HullRecord* hull : {&dataHull_, &userHull_}) {
    CLineList joined = hull->Lines->ExtractConnectedLine();
    *hull->Lines = std::move(joined);
  }
  // Each band ends with one spare all-zero record; the slack goes.
  for (TriangleList& band : store) {
    band.Triangles.push_back(TriangleRecord{});
    band.Triangles.shrink_to_fit();
  }
  contourFill_ = std::move(store);
  ComputeFillNormals(threads);
  contourFillDirty_ = false;
}

void DataSet::ComputeFillNormals(int32_t threads) {
  DropContourFillVertices();
  // Every record's normal depends on it alone: the bands' runs of records are worked on threads.
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // (band, first record)
  constexpr std::size_t kRecordsPerRun = 8192;
  for (std::size_t k = 0; k < contourFill_.size(); ++k) {
    const std::size_t end = std::min(static_cast<std::size_t>(std::max(contourFill_[k].Count, 0)) + 1,
                                     contourFill_[k].Triangles.size());
    for (std::size_t j = 0; j < end; j += kRecordsPerRun) runs.emplace_back(k, j);
  }
  std::atomic<std::size_t> nextRun{0};
  RunChunks(std::clamp<int32_t>(std::min<int32_t>(threads, static_cast<int32_t>(runs.size())), 1, kMostFillChunks),
            [&](int32_t) {
              for (std::size_t r; (r = nextRun.fetch_add(1, std::memory_order_relaxed)) < runs.size();) {
                TriangleList& band = contourFill_[runs[r].first];
                const std::size_t end = std::min({static_cast<std::size_t>(std::max(band.Count, 0)) + 1,
                                                  band.Triangles.size(), runs[r].second + kRecordsPerRun});
                for (std::size_t j = runs[r].second; j < end; ++j) {
                  TriangleRecord& t = band.Triangles[j];
                  const double ax = t.X[0] - t.X[1], ay = t.Y[0] - t.Y[1], az = t.Z[0] - t.Z[1];
                  const double bx = t.X[1] - t.X[2], by = t.Y[1] - t.Y[2], bz = t.Z[1] - t.Z[2];
                  double cx = 0, cy = 0, cz = 0;
                  MLibMaths::CrossProduct3d(ax, ay, az, bx, by, bz, cx, cy, cz);
                  MLibMaths::UnitVector3d(cx, cy, cz, t.NormalX, t.NormalY, t.NormalZ);
                }
              }
            });
}

// ---- Cutting triangles along a hull ------------------------------------------------------

void DataSet::CutTrianglesAlongHull(TriangleList& triangles, const HullRecord& hull) {
  const int32_t h = hull.Count;
  if (h < 1) return;
  if (!hull.X.Contains(0) || !hull.X.Contains(h - 1) || !hull.Y.Contains(0) || !hull.Y.Contains(h - 1))
    platform::RaiseSubscriptOutOfRange();
  const double* hx = &hull.X(0);
  const double* hy = &hull.Y(0);
  for (int32_t i = 0; i < h; ++i) InsertPointIntoTriangles(triangles, hx[i], hy[i]);
  for (int32_t i = 0; i < h; ++i) {
    const int32_t e = i + 1 == h ? 0 : i + 1;
    const double xa = hx[i], ya = hy[i], xb = hx[e], yb = hy[e];
    const Box edge = BoxOf(xa, ya, xb, yb);
    const int32_t count = triangles.Count;  // pieces the fans add at the end are not visited again
    for (int32_t j = 0; j < count; ++j) {
      bool startAtVertex = false, endAtVertex = false;
      {
        const TriangleRecord& tri = triangles.Triangles[static_cast<std::size_t>(j)];
        if (!edge.Overlaps(BoxOf(tri))) continue;
        if (!CutTriangleBySegment(tri, xa, ya, xb, yb, cutLine_, startAtVertex, endAtVertex)) continue;
      }
      const CLine& l = cutLine_;
      if (std::fabs(l.X1 - l.X2) >= kDelta || std::fabs(l.Y1 - l.Y2) >= kDelta) hull.Lines->Add(l);
      cutNodes_.RemoveAll();
      if (!endAtVertex) cutNodes_.Add(l.X2, l.Y2, l.Z2);
      if (!startAtVertex) cutNodes_.Add(l.X1, l.Y1, l.Z1);
      if (cutNodes_.Count() > 0) SplitTriangleFan(triangles, j, cutNodes_);
    }
  }
}

void DataSet::InsertPointIntoTriangles(TriangleList& triangles, double x, double y) {
  // Only points the surface has a height for are inserted; outside the unit square it has none.
  if (!(x + kEps >= 0.0 && x <= kUnitLimit && y + kEps >= 0.0 && y <= kUnitLimit)) return;
  int32_t found = -1;
  double z = 0.0;
  for (int32_t j = 0; j < triangles.Count; ++j) {
    const TriangleRecord& tri = triangles.Triangles[static_cast<std::size_t>(j)];
    if (!BoxOf(tri).Holds(x, y)) continue;
    bool atVertex = false;
    if (!MLibCoordGeom::PointInPolygonTest(x, y, tri.X.data(), tri.Y.data(), &atVertex) || atVertex) continue;
    if (ZValueAtNormalised(x, y, z)) {
      found = j;
      break;
    }
  }
  if (found < 0) return;
  insertNodes_.RemoveAll();
  insertNodes_.Add(x, y, z);
  SplitTriangleFan(triangles, found, insertNodes_);
  insertNodes_.RemoveAll();
}

void DataSet::SplitTriangleFan(TriangleList& triangles, int32_t j, CNodes& nodes) {
  const TriangleRecord saved = triangles.Triangles[static_cast<std::size_t>(j)];
  // The fan starts at the first node given (the cut point); the list's order may move it once
  // three of its points lie in line, as a point on an edge always does with that edge's ends.
  double cx = 0, cy = 0, cz = 0;
  if (nodes.Count() > 0) nodes.GetNode(0, cx, cy, cz);
  for (std::size_t v = 0; v < 3; ++v) nodes.Add(saved.X[v], saved.Y[v], saved.Z[v]);
  const int32_t m = nodes.Count();
  // Room for every fan triangle after the count, and for a degenerate one written past the last.
  const std::size_t needed = static_cast<std::size_t>(triangles.Count) + static_cast<std::size_t>(m) + 1;
  if (triangles.Triangles.size() < needed) triangles.Triangles.resize(needed);

  // The fan's corners: for a point inside the triangle, the point and the three vertices clockwise
  // around it, closing with the first; otherwise the boundary of the convex piece, clockwise from
  // the cut point, open.
  std::array<std::array<double, 3>, 8> corner{};
  int32_t corners = 0;
  bool closing = false;
  double b0 = 0, b1 = 0, b2 = 0;
  MLibCoordGeom::BarycentricCoordinates(cx, cy, saved.X.data(), saved.Y.data(), b0, b1, b2);
  if (b0 > kDelta && b1 > kDelta && b2 > kDelta && m == 4) {
    const bool counterClockwise = SignedArea2(saved) > 0.0;
    corner[0] = {cx, cy, cz};
    const std::size_t order[3] = {0, counterClockwise ? 2u : 1u, counterClockwise ? 1u : 2u};
    for (std::size_t k = 0; k < 3; ++k) corner[k + 1] = {saved.X[order[k]], saved.Y[order[k]], saved.Z[order[k]]};
    corners = 4;
    closing = true;
  } else {
    int32_t first = 0;
    corners = std::min<int32_t>(m, static_cast<int32_t>(corner.size()));
    std::array<std::array<double, 3>, 8> ring{};
    for (int32_t k = 0; k < corners; ++k) {
      nodes.GetNode(k, ring[static_cast<std::size_t>(k)][0], ring[static_cast<std::size_t>(k)][1],
                    ring[static_cast<std::size_t>(k)][2]);
      if (ring[static_cast<std::size_t>(k)][0] == cx && ring[static_cast<std::size_t>(k)][1] == cy &&
          ring[static_cast<std::size_t>(k)][2] == cz)
        first = k;
    }
    for (int32_t k = 0; k < corners; ++k) corner[static_cast<std::size_t>(k)] = ring[static_cast<std::size_t>((first + k) % corners)];
  }

  const int32_t fans = closing ? corners - 1 : corners - 2;
  int32_t target = j;
  int32_t kept = 0;
  for (int32_t k = 0; k < fans; ++k) {
    const std::size_t b = static_cast<std::size_t>(k + 1);
    const std::size_t c = static_cast<std::size_t>(closing && k + 2 == corners ? 1 : k + 2);
    TriangleRecord fan = saved;
    for (std::size_t v = 0; v < 3; ++v) {
      const std::array<double, 3>& p = corner[v == 0 ? 0 : (v == 1 ? b : c)];
      fan.X[v] = p[0];
      fan.Y[v] = p[1];
      fan.Z[v] = p[2];
    }
    triangles.Triangles[static_cast<std::size_t>(target)] = fan;
    if (std::fabs(SignedArea2(fan)) >= kDelta) {
      ++kept;
      if (kept == 1) {
        target = triangles.Count;
      } else {
        ++triangles.Count;
        ++target;
      }
    } else if (kept == 0) {
      triangles.Triangles[static_cast<std::size_t>(j)] = saved;
    }
  }
}

bool DataSet::CutTriangleBySegment(const TriangleRecord& triangle, double xa, double ya, double xb, double yb,
                                   CLine& line, bool& startAtVertex, bool& endAtVertex) const {
  for (int32_t k = 0; k < 3; ++k) {
    double xs = 0, ys = 0;
    bool collinear = false, atVertex = false;
    if (!IntersectTriangleEdge(triangle, k, xa, ya, xb, yb, xs, ys, collinear, atVertex) || collinear) continue;
    for (int32_t j = 0; j < 3; ++j) {
      if (j == k) continue;
      double xe = 0, ye = 0;
      bool collinearEnd = false, endVertex = false;
      if (!IntersectTriangleEdge(triangle, j, xa, ya, xb, yb, xe, ye, collinearEnd, endVertex) || collinearEnd) continue;
      if (!(std::fabs(xe - xs) >= kEps || std::fabs(ye - ys) >= kEps)) continue;
      // The surface's height at both ends, or where it has none (a rounding step off it) the triangle's.
      double z1 = PlaneHeight(triangle, xs, ys), z2 = PlaneHeight(triangle, xe, ye);
      if (xs + kEps >= 0.0 && xs <= kUnitLimit && ys + kEps >= 0.0 && ys <= kUnitLimit) ZValueAtNormalised(xs, ys, z1);
      if (xe + kEps >= 0.0 && xe <= kUnitLimit && ye + kEps >= 0.0 && ye <= kUnitLimit) ZValueAtNormalised(xe, ye, z2);
      SetLine(line, xs, ys, z1, xe, ye, z2);
      startAtVertex = atVertex;
      endAtVertex = endVertex;
      return true;
    }
  }
  return false;
}

bool DataSet::IntersectTriangleEdge(const TriangleRecord& triangle, int32_t k, double xa, double ya, double xb,
                                    double yb, double& xi, double& yi, bool& collinear, bool& atVertex) {
  atVertex = false;
  const auto a = static_cast<std::size_t>(k), b = static_cast<std::size_t>(k == 2 ? 0 : k + 1);
  const bool crosses = MLibCoordGeom::LineSegmentsIntersect(triangle.X[a], triangle.Y[a], triangle.X[b], triangle.Y[b],
                                                            xa, ya, xb, yb, xi, yi, collinear);
  if (crosses && !collinear)
    atVertex = (std::fabs(xi - triangle.X[a]) < kEps && std::fabs(yi - triangle.Y[a]) < kEps) ||
               (std::fabs(xi - triangle.X[b]) < kEps && std::fabs(yi - triangle.Y[b]) < kEps);
  return crosses;
}

bool DataSet::IsTriangleCentroidInHull(const TriangleRecord& triangle, const HullRecord& hull) {
  if (hull.Count < 1) return true;
  return hull.Contains((triangle.X[0] + triangle.X[1] + triangle.X[2]) / 3.0,
                       (triangle.Y[0] + triangle.Y[1] + triangle.Y[2]) / 3.0);
}

// ---- The fill's vertices ----------------------------------------------------------------

const FillVertices& DataSet::ContourFillVertices() const {
  if (fillVerticesWork_) {
    // Taken first, so that an error raised here leaves the numbering to be made afresh.
    const std::unique_ptr<BackgroundWork> work = std::move(fillVerticesWork_);
    std::unique_ptr<FillVertices> made = std::move(fillVerticesMade_);
    work->Wait();
    fillVertices_ = std::move(made);
  }
  if (!fillVertices_) {
    auto made = std::make_unique<FillVertices>();
    made->count = NumberFillVertices(contourFill_, made->corners, made->nx, made->ny, made->nz);
    fillVertices_ = std::move(made);
  }
  return *fillVertices_;
}

void DataSet::PrepareContourFillVertices() {
  if (fillVerticesWork_ || fillVertices_) return;
  fillVerticesMade_ = std::make_unique<FillVertices>();
  FillVertices& made = *fillVerticesMade_;
  fillVerticesWork_ = std::make_unique<BackgroundWork>(
      [this, &made] { made.count = NumberFillVertices(contourFill_, made.corners, made.nx, made.ny, made.nz); });
}

void DataSet::DropContourFillVertices() noexcept {
  fillVerticesWork_.reset();
  fillVerticesMade_.reset();
  fillVertices_.reset();
}

}  // namespace bksurface
