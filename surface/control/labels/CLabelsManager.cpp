// Labels on screen: window positions, thinning and the pixel-visibility tests.
#include "control/labels/CLabelsManager.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "gridding/MLibCoordGeom.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/SafeArray.h"

namespace bksurface {

namespace {

// A 32-bit sum or product of text sizes; error 6 beyond the 32-bit range.
int32_t Checked32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
    platform::Raise(platform::err::kOverflow, "bkSurface.CLabelsManager");
  return static_cast<int32_t>(v);
}

int32_t PaddedDiagonalSquared(const CLabel& label) {
  const int32_t w = Checked32(int64_t{label.TextWidth} + 2 * int64_t{label.Margin});
  const int32_t h = Checked32(int64_t{label.TextHeight} + 2 * int64_t{label.Margin});
  return Checked32(Checked32(int64_t{w} * w) + int64_t{Checked32(int64_t{h} * h)});
}

struct Corners {
  std::array<double, 4> x, y;
};

bool Overlap(const Corners& a, const Corners& b) {
  for (int c = 0; c < 4; ++c) {
    if (MLibCoordGeom::IsPointInPolygon(a.x[c], a.y[c], b.x.data(), b.y.data(), 4) ||
        MLibCoordGeom::IsPointInPolygon(b.x[c], b.y[c], a.x.data(), a.y.data(), 4))
      return true;
    const int c1 = (c + 1) % 4;
    for (int d = 0; d < 4; ++d) {
      const int d1 = (d + 1) % 4;
      double xi = 0, yi = 0;
      bool collinear = false;
      if (MLibCoordGeom::LineSegmentsIntersect(a.x[c], a.y[c], a.x[c1], a.y[c1], b.x[d], b.y[d], b.x[d1], b.y[d1], xi,
                                               yi, collinear) &&
          !collinear)
        return true;
    }
  }
  return false;
}

Corners CornersOf(const CLabel& label) {
  Corners c;
  CLabelsManager::GetLabelCorners(label, c.x, c.y);
  return c;
}

}  // namespace

bool CLabelsManager::LabelGetScreenInfo(CLabel& label) const {
  const ILabelProjection* surface = projection_;
  if (!surface) return false;
  double wx = 0, wy = 0, wz = 0;
  if (!surface->ProjectPoint(label.X, label.Y, label.Z, wx, wy, wz)) return false;
  label.ScreenX = wx;
  label.ScreenY = wy;
  label.ScreenZ = wz;
  if (label.Rotate && label.Line) label.Angle = surface->GetLineScreenAngle(*label.Line, true);
  return true;
}

void CLabelsManager::GetLabelCorners(const CLabel& label, std::array<double, 4>& x, std::array<double, 4>& y) {
  const double w = label.TextWidth / 2.0 + label.Margin;
  const double h = label.TextHeight / 2.0 + label.Margin;
  const double cx[4] = {-w, w, w, -w};
  const double cy[4] = {-h, -h, h, h};
  if (label.Rotate) {
    platform::DoubleArray m;
    MLibCoordGeom::BuildTransformationMatrix(0.0, 0.0, label.Angle, m);
    for (int i = 0; i < 4; ++i) {
      double z = 0;
      MLibCoordGeom::TransformPoint(cx[i], cy[i], 0.0, m, x[i], y[i], z);
      x[i] += label.ScreenX;
      y[i] += label.ScreenY;
    }
    return;
  }
  for (int i = 0; i < 4; ++i) {
    x[i] = cx[i] + label.ScreenX;
    y[i] = cy[i] + label.ScreenY;
  }
}

bool CLabelsManager::IsNearLabel(double d2, double x, double y, const CLabel& other) noexcept {
  const double dx = x - other.ScreenX, dy = y - other.ScreenY;
  return d2 - (dx * dx + dy * dy) > kNearTolerance;
}

bool CLabelsManager::LabelsOverlap(const CLabel& a, const CLabel& b) { return Overlap(CornersOf(a), CornersOf(b)); }

void CLabelsManager::LabelsFilterAlongLine(const LabelGroup& labels) {
  CLabel* prev = nullptr;
  for (const auto& entry : labels) {
    if (!entry) continue;
    CLabel& cur = *entry;
    if (!prev) {
      prev = &cur;
      continue;
    }
    const int32_t sum = Checked32(int64_t{prev->Margin} + prev->TextWidth + cur.TextWidth + cur.Margin);
    const double d = sum / 2.0;
    if (IsNearLabel(d * d, prev->ScreenX, prev->ScreenY, cur) && LabelsOverlap(*prev, cur))
      cur.Hide = true;
    else
      prev = &cur;
  }
}

void CLabelsManager::LabelsFilterAlongLines(const LabelGroupArray& labels) {
  for (const auto& group : labels)
    if (group) LabelsFilterAlongLine(*group);
}

// The labels of all groups filed in a grid of window cells at least as large as the reach of the
// largest label (the diagonal of its padded text), so that a label meets only the labels of the
// cells around it. Each label's rectangle is worked out once.
void CLabelsManager::LabelsFilter(const LabelGroupArray& labels) {
  struct Entry {
    CLabel* label;
    Corners corners;
    double d2;
    bool placed;
  };
  std::size_t total = 0;
  for (const auto& group : labels)
    if (group) total += group->size();
  std::vector<Entry> entries;
  entries.reserve(total);
  std::vector<std::vector<int32_t>> index(labels.size());  // group -> entry numbers
  double reach = 1.0;
  double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
  for (std::size_t g = 0; g < labels.size(); ++g) {
    if (!labels[g]) continue;
    for (const auto& label : *labels[g]) {
      if (!label) {
        index[g].push_back(-1);
        continue;
      }
      Entry e{label.get(), CornersOf(*label), static_cast<double>(PaddedDiagonalSquared(*label)), false};
      e.placed = std::isfinite(label->ScreenX) && std::isfinite(label->ScreenY);
      if (e.placed) {
        reach = std::max(reach, std::sqrt(e.d2));
        minX = std::min(minX, label->ScreenX);
        maxX = std::max(maxX, label->ScreenX);
        minY = std::min(minY, label->ScreenY);
        maxY = std::max(maxY, label->ScreenY);
      }
      index[g].push_back(static_cast<int32_t>(entries.size()));
      entries.push_back(std::move(e));
    }
  }
  if (entries.empty()) return;

  constexpr int64_t kMaxCellsPerSide = 1024;
  int64_t nx = 1, ny = 1;
  double cell = reach;
  if (maxX >= minX) {
    const double span = std::max(maxX - minX, maxY - minY);
    if (span / cell > kMaxCellsPerSide) cell = span / kMaxCellsPerSide;
    nx = std::min<int64_t>(kMaxCellsPerSide, static_cast<int64_t>((maxX - minX) / cell) + 1);
    ny = std::min<int64_t>(kMaxCellsPerSide, static_cast<int64_t>((maxY - minY) / cell) + 1);
  }
  const auto cellX = [&](double x) { return std::clamp<int64_t>(static_cast<int64_t>((x - minX) / cell), 0, nx - 1); };
  const auto cellY = [&](double y) { return std::clamp<int64_t>(static_cast<int64_t>((y - minY) / cell), 0, ny - 1); };
  std::vector<int32_t> start(static_cast<std::size_t>(nx * ny + 1), 0);
  for (const Entry& e : entries)
    if (e.placed) ++start[static_cast<std::size_t>(cellY(e.label->ScreenY) * nx + cellX(e.label->ScreenX) + 1)];
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<int32_t> filed(static_cast<std::size_t>(start.back()));
  {
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t n = 0; n < entries.size(); ++n) {
      const Entry& e = entries[n];
      if (!e.placed) continue;
      const auto c = static_cast<std::size_t>(cellY(e.label->ScreenY) * nx + cellX(e.label->ScreenX));
      filed[static_cast<std::size_t>(fill[c]++)] = static_cast<int32_t>(n);
    }
  }

  // HideOverlapped: the kept label hides every label within its reach that is not nearer than it
  // and overlaps it. Which of those is looked at first does not change what is hidden.
  const auto hideOverlapped = [&](int32_t self) {
    const Entry& l = entries[static_cast<std::size_t>(self)];
    if (!l.placed) return;  // a centre that is no number is near nothing
    const double sx = l.label->ScreenX, sy = l.label->ScreenY, sz = l.label->ScreenZ;
    const double r = std::sqrt(l.d2);
    const int64_t x0 = cellX(sx - r), x1 = cellX(sx + r), y0 = cellY(sy - r), y1 = cellY(sy + r);
    for (int64_t cy = y0; cy <= y1; ++cy)
      for (int64_t cx = x0; cx <= x1; ++cx) {
        const auto c = static_cast<std::size_t>(cy * nx + cx);
        for (int32_t k = start[c]; k < start[c + 1]; ++k) {
          const int32_t other = filed[static_cast<std::size_t>(k)];
          if (other == self) continue;
          Entry& m = entries[static_cast<std::size_t>(other)];
          if (m.label->Hide) continue;
          if (sz - m.label->ScreenZ <= kNearTolerance && IsNearLabel(l.d2, sx, sy, *m.label) &&
              Overlap(m.corners, l.corners))
            m.label->Hide = true;
        }
      }
  };

  const std::size_t g = labels.size();
  for (std::size_t p = 0; p < (g < 2 ? 1u : 2u); ++p)
    for (std::size_t i = p; i < g; i += 2) {
      const std::vector<int32_t>& group = index[i];
      const std::size_t m = group.size();
      for (std::size_t q = 0; q < (m < 2 ? 1u : 2u); ++q)
        for (std::size_t k = q; k < m; k += 2) {
          const int32_t n = group[k];
          if (n < 0 || entries[static_cast<std::size_t>(n)].label->Hide) continue;
          hideOverlapped(n);
        }
    }
}

void CLabelsManager::LabelsFilterHidden(const LabelGroupArray& labels) {
  for (const auto& group : labels) {
    if (!group) continue;
    for (const auto& label : *group) {
      if (!label || label->Hide) continue;
      if (!std::isfinite(label->ScreenX) || !std::isfinite(label->ScreenY)) {
        label->Hide = true;
        continue;
      }
      float depth = 0.0f;
      glReadPixels(static_cast<GLint>(platform::RoundHalfEven(label->ScreenX)),
                   static_cast<GLint>(platform::RoundHalfEven(label->ScreenY)), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT,
                   &depth);
      if (std::fabs(depth - label->ScreenZ) > 5.0 / 100.0) label->Hide = true;
    }
  }
}

void CLabelsManager::UpdateScreenInfo(const LabelGroupArray& labels) const {
  for (const auto& group : labels) {
    if (!group) continue;
    for (const auto& label : *group)
      if (label) label->Hide = !LabelGetScreenInfo(*label);
  }
}

// ---- Pixel visibility ----

namespace {

// The nine pixels around (x0, y0), in the order they are looked at.
constexpr int kNeighbours[9][2] = {{0, 0}, {0, -1}, {1, -1}, {-1, 0}, {-1, -1}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

/// The pixel a window coordinate falls in; coordinates far outside any picture are held at +-1e9.
GLint WindowPixel(double win) noexcept { return static_cast<GLint>(std::trunc(std::clamp(win, -1e9, 1e9))); }

/// Read-backs packed without padding: rows of exactly the width read. The caller saves the
/// client pixel-store state around it.
void PackTightly() {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
}

/// Reads the 3 x 3 pixels around (x0, y0) in one call, rows packed without padding.
void ReadBlock(GLint x0, GLint y0, GLenum format, GLenum type, void* block) {
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  PackTightly();
  glReadPixels(x0 - 1, y0 - 1, 3, 3, format, type, block);
  glPopClientAttrib();
}

void DrawPoint(double x, double y, double z) {
  glBegin(GL_POINTS);
  glVertex3d(x, y, z);
  glEnd();
}

}  // namespace

void CPixelVisibilityStencil::BeginPixelTests() { glClear(GL_STENCIL_BUFFER_BIT); }

bool CPixelVisibilityStencil::PixelVisible(double x, double y, double z, double winX, double winY) {
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 1);
  glStencilOp(GL_KEEP, GL_ZERO, GL_REPLACE);
  DrawPoint(x, y, z);
  const bool visible = StencilSetNear(winX, winY);
  if (visible) {
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    DrawPoint(x, y, z);
  }
  glPopAttrib();
  return visible;
}

bool CPixelVisibilityStencil::StencilSetNear(double winX, double winY) {
  if (!std::isfinite(winX) || !std::isfinite(winY)) return false;
  const auto x0 = WindowPixel(winX);
  const auto y0 = WindowPixel(winY);
  // One read of the 3 x 3 block (rows from y0 - 1 up), tightly packed; pixels outside the
  // picture are not read and keep 0.
  GLubyte block[3][3] = {};
  ReadBlock(x0, y0, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, block);
  for (const auto& n : kNeighbours)
    if (block[n[1] + 1][n[0] + 1] != 0) return true;
  return false;
}

void CPixelVisibilityStencil::PixelsVisible(std::span<const PixelQuery> queries, std::span<uint8_t> visible) {
  const std::size_t n = queries.size();
  for (std::size_t k = 0; k < n; ++k) visible[k] = 0;
  if (n == 0) return;
  GLint bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  if (bits <= 0) return;
  const int32_t largestMark = bits >= 8 ? 255 : (1 << bits) - 1;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);

  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_SCISSOR_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  PackTightly();
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glStencilMask(0xFF);
  glEnable(GL_STENCIL_TEST);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);

  // A point whose position is not finite never is visible; the others wait for a round.
  pending_.assign(n, 0);
  std::size_t left = 0;
  for (std::size_t k = 0; k < n; ++k)
    if (std::isfinite(queries[k].winX) && std::isfinite(queries[k].winY)) pending_[k] = 1, ++left;
  while (left > 0) {
    // The round: pending points on pixels of their own, in order, at most largestMark of them.
    round_.clear();
    roundPixels_.clear();
    for (std::size_t k = 0; k < n && static_cast<int32_t>(round_.size()) < largestMark; ++k) {
      if (!pending_[k]) continue;
      // The centre of the point's block, its truncated window position; the point lands there or,
      // where rounding puts it across a pixel border, beside it.
      const std::array<int32_t, 2> pixel = {WindowPixel(queries[k].winX), WindowPixel(queries[k].winY)};
      // Blocks of one round do not overlap, so a mark found in a point's block is its own.
      const bool crowded = std::any_of(roundPixels_.begin(), roundPixels_.end(), [&](const std::array<int32_t, 2>& p) {
        return std::abs(p[0] - pixel[0]) < 3 && std::abs(p[1] - pixel[1]) < 3;
      });
      if (crowded) continue;
      round_.push_back(k);
      roundPixels_.push_back(pixel);
    }
    glClear(GL_STENCIL_BUFFER_BIT);
    for (std::size_t r = 0; r < round_.size(); ++r) {
      const PixelQuery& q = queries[round_[r]];
      glStencilFunc(GL_ALWAYS, static_cast<GLint>(r + 1), 0xFF);
      DrawPoint(q.x, q.y, q.z);
    }
    // Each point's block within the viewport read on its own (what lies outside reads as no mark):
    // the first read waits for the rasteriser, the others only copy their nine bytes, where one
    // read of the round's bounding rectangle would convert every stencil value between them.
    const int32_t vx0 = viewport[0], vy0 = viewport[1];
    const int32_t vx1 = viewport[0] + viewport[2] - 1, vy1 = viewport[1] + viewport[3] - 1;
    for (std::size_t r = 0; r < round_.size(); ++r) {
      const int32_t x0 = std::max(roundPixels_[r][0] - 1, vx0), x1 = std::min(roundPixels_[r][0] + 1, vx1);
      const int32_t y0 = std::max(roundPixels_[r][1] - 1, vy0), y1 = std::min(roundPixels_[r][1] + 1, vy1);
      bool found = false;
      if (x0 <= x1 && y0 <= y1) {
        const int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
        GLubyte block[9] = {};
        glReadPixels(x0, y0, w, h, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, block);
        for (int32_t k = 0; k < w * h && !found; ++k) found = block[k] == static_cast<uint8_t>(r + 1);
      }
      visible[round_[r]] = found ? 1 : 0;
      pending_[round_[r]] = 0;
      --left;
    }
  }
  glClear(GL_STENCIL_BUFFER_BIT);
  glPopClientAttrib();
  glPopAttrib();
}

namespace {

// The discs drawn so far, each filed under the squares of a grid of the window that its bounding
// square meets, so that a point looks only at the discs near it. A disc too large for the grid
// (or not finite) is looked at by every point.
class ReachGrid {
public:
  void Add(const WindowReach& r) {
    if (!(r.radius <= kLargest) || !std::isfinite(r.x) || !std::isfinite(r.y)) {
      everywhere_ = true;
      return;
    }
    for (int64_t cy = Cell(r.y - r.radius); cy <= Cell(r.y + r.radius); ++cy)
      for (int64_t cx = Cell(r.x - r.radius); cx <= Cell(r.x + r.radius); ++cx) cells_[Key(cx, cy)].push_back(r);
  }
  /// Whether a disc meets the square [left, right] x [bottom, top].
  bool Meets(double left, double bottom, double right, double top) const {
    const auto meets = [&](const WindowReach& r) {
      const double dx = std::max({left - r.x, 0.0, r.x - right});
      const double dy = std::max({bottom - r.y, 0.0, r.y - top});
      return dx * dx + dy * dy <= r.radius * r.radius;
    };
    if (everywhere_) return true;
    for (int64_t cy = Cell(bottom); cy <= Cell(top); ++cy)
      for (int64_t cx = Cell(left); cx <= Cell(right); ++cx) {
        const auto found = cells_.find(Key(cx, cy));
        if (found != cells_.end() && std::any_of(found->second.begin(), found->second.end(), meets)) return true;
      }
    return false;
  }

private:
  static constexpr double kSide = 32.0;
  static constexpr double kLargest = 16.0 * kSide;
  // Window coordinates are held within +-1e9 (a disc's centre lies in the window).
  static int64_t Cell(double v) { return static_cast<int64_t>(std::floor(std::clamp(v, -1e9, 1e9) / kSide)); }
  static uint64_t Key(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(cx) << 32) ^ (static_cast<uint64_t>(cy) & 0xFFFFFFFFULL);
  }
  std::unordered_map<uint64_t, std::vector<WindowReach>> cells_;
  bool everywhere_ = false;  // a disc too large for the grid meets every square
};

}  // namespace

void DrawVisibleInOrder(IPixelVisibility& test, std::span<const PixelQuery> queries,
                        const std::function<WindowReach(std::size_t)>& draw) {
  if (!test.AnswersInBatches()) {
    for (std::size_t k = 0; k < queries.size(); ++k) {
      const PixelQuery& q = queries[k];
      if (test.PixelVisible(q.x, q.y, q.z, q.winX, q.winY)) draw(k);
    }
    return;
  }
  std::vector<uint8_t> visible(queries.size(), 0);
  test.PixelsVisible(queries, visible);
  ReachGrid drawn;
  // Whether a drawing may have changed a pixel of the point's block (pixels x0 - 1 to x0 + 1 and
  // y0 - 1 to y0 + 1, each the unit square from its corner): a disc meets the block's square.
  const auto reached = [&](const PixelQuery& q) {
    if (!std::isfinite(q.winX) || !std::isfinite(q.winY)) return false;
    const double x0 = WindowPixel(q.winX), y0 = WindowPixel(q.winY);
    return drawn.Meets(x0 - 1.0, y0 - 1.0, x0 + 2.0, y0 + 2.0);
  };
  for (std::size_t k = 0; k < queries.size(); ++k) {
    const PixelQuery& q = queries[k];
    const bool shown = reached(q) ? test.PixelVisible(q.x, q.y, q.z, q.winX, q.winY) : visible[k] != 0;
    if (!shown) continue;
    const WindowReach reach = draw(k);
    // A reach that is no number may hold any pixel.
    if (reach.radius >= 0.0 || std::isnan(reach.radius)) drawn.Add(reach);
  }
}

bool CPixelVisibilityRGB::PixelVisible(double x, double y, double z, double winX, double winY) {
  if (!std::isfinite(winX) || !std::isfinite(winY)) return false;
  glPushAttrib(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  GLfloat c[3] = {0, 0, 0};
  glReadPixels(WindowPixel(winX), WindowPixel(winY), 1, 1, GL_RGB, GL_FLOAT, c);
  glColor3d(1.0 - c[0], 1.0 - c[1], 1.0 - c[2]);
  DrawPoint(x, y, z);
  const bool visible = ColourNear(winX, winY, 1.0f - c[0], 1.0f - c[1], 1.0f - c[2]);
  glColor3d(c[0], c[1], c[2]);
  DrawPoint(x, y, z);
  glPopAttrib();
  return visible;
}

bool CPixelVisibilityRGB::ColourNear(double winX, double winY, float r, float g, float b) {
  if (!std::isfinite(winX) || !std::isfinite(winY)) return false;
  constexpr float kTolerance = 2.220446e-14f;
  const auto x0 = WindowPixel(winX);
  const auto y0 = WindowPixel(winY);
  // One read of the 3 x 3 block; pixels outside the picture are not read and keep a colour that
  // matches nothing.
  GLfloat block[3][3][3];
  for (auto& row : block)
    for (auto& pixel : row) pixel[0] = pixel[1] = pixel[2] = std::numeric_limits<GLfloat>::quiet_NaN();
  ReadBlock(x0, y0, GL_RGB, GL_FLOAT, block);
  for (const auto& n : kNeighbours) {
    const GLfloat* c = block[n[1] + 1][n[0] + 1];
    if (std::fabs(c[0] - r) < kTolerance && std::fabs(c[1] - g) < kTolerance && std::fabs(c[2] - b) < kTolerance)
      return true;
  }
  return false;
}

}  // namespace bksurface
