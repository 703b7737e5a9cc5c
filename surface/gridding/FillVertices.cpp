// The vertex numbering of a contour fill: a flat index of its distinct corners, built in runs on
// threads and joined as one pass numbers them, and the vertices' normals.
#include "gridding/FillVertices.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "gridding/CAdjacencyTable.h"
#include "gridding/MLibMaths.h"
#include "gridding/ParallelChunks.h"
#include "gridding/PointCells.h"

namespace bksurface {

namespace {

using point_cells::Cell;
using point_cells::CellOf;
using point_cells::KeyOf;

// A fill's corners are numbered on threads in runs of at least this many triangles, at most this
// many runs.
constexpr int64_t kFillTrianglesPerChunk = 16384;
constexpr int32_t kMostFillChunks = 8;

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
  struct Vertex {
    double x, y, z;
    int32_t next;  // the vertex filed before it in the same bucket, or -1
    uint64_t key;  // its cell
  };

  // Bits of the cell marks per bucket.
  static constexpr std::size_t kMarksPerBucket = 8;
  static constexpr std::size_t kRecent = 8;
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

}  // namespace

int32_t NumberFillVertices(const std::vector<TriangleList>& fill, std::vector<int32_t>& corners, std::vector<double>& nx,
                           std::vector<double>& ny, std::vector<double>& nz, int32_t threads) {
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

}  // namespace bksurface
