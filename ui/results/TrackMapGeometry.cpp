/*
 * Turns the segment table into the shapes and row numbers the track map needs. Init copies the
 * table into rows and lap distances, which the other methods only read, so it has to run before
 * they give anything useful. Fit derives the scale in track units; its width then sizes the
 * markers, and its edges decide which corner is free for the wind arrow. Rows are numbered from 1
 * throughout, and 0 means no row. Energy codes carry two bit sets in one number, split by the
 * helpers at the top.
 */
#include "results/TrackMapGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/Error.h"

namespace velmoraui::trackmap {
namespace {

constexpr int32_t kColumnX = 0, kColumnY = 1, kColumnCurvature = 3, kColumnCode = 14;
// The order settles which bit colours a code holding several: 6 (4 + 2) takes the colour of bit 4.
constexpr int32_t kBitOrder[] = {1, 4, 2, 8, 16};

int32_t BitColour(int32_t bit) {
  switch (bit) {
    case 1: return 32768;     // dark green: boost
    case 4: return 128;       // dark red: regeneration
    case 2: return 8421376;   // teal: lift
    case 8: return 8388608;   // navy: motor
    case 16: return 8388736;  // purple: priority
    default: return 0;
  }
}

// The part below 1000 is the set switched on: 4002 has bit 2 on and bit 4 cancelled.
int32_t OnSet(int32_t code) { return code % 1000; }
// The thousands are the cancelled set: a start set of 500 or more must not carry into it.
int32_t OffSet(int32_t code) { return code / 1000; }

}  // namespace

// A bit switched on wins over a cancelled one: 4002 gives teal, while 4000 gives dark red with
// isCancel set.
int32_t EnergyFunctionColour(int32_t code, bool& isCancel) {
  isCancel = false;
  if (code == 0) return 0;
  for (int32_t bit : kBitOrder)
    if (OnSet(code) & bit) return BitColour(bit);
  isCancel = true;
  for (int32_t bit : kBitOrder)
    if (OffSet(code) & bit) return BitColour(bit);
  // Neither set holds a known bit, as with code 32, so the flag must not stay set.
  isCancel = false;
  return 0;
}

// Can be inverted because the five bit colours differ from each other and none is 0.
int32_t EnergyBitOfColour(int32_t colour) {
  for (int32_t bit : kBitOrder)
    if (BitColour(bit) == colour) return bit;
  return 0;
}

std::array<Stroke, 3> WindArrow(double angleDegrees) {
  const double a = angleDegrees * 0.017453293;
  const double c = std::cos(a), s = std::sin(a);
  // Rotates counter-clockwise with y up: at 90 degrees the tip (0, 8) lands on (-8, 0), pointing
  // left.
  const auto turn = [&](double x, double y) { return Point{x * c - y * s, x * s + y * c}; };
  return {Stroke{turn(0, 8), turn(0, -8)}, Stroke{turn(-2, 3), turn(0, 8)}, Stroke{turn(2, 3), turn(0, 8)}};
}

void TrackMapGeometry::Init(const platform::DoubleArray& table, int32_t startRow) {
  if (table.Rank() != 2) platform::RaiseSubscriptOutOfRange();
  const int32_t n = table.empty() ? 0 : table.UBound(1);
  const int32_t firstColumn = table.empty() ? 0 : table.LBound(2), lastColumn = table.empty() ? -1 : table.UBound(2);
  const auto has = [&](int32_t column) { return column >= firstColumn && column <= lastColumn; };
  // Filled aside and moved in at the end, so an error on the way leaves the previous geometry
  // whole.
  std::vector<Row> rows;
  std::vector<double> distances;
  const int32_t firstRow = table.empty() ? 1 : table.LBound(1);
  rows.reserve(static_cast<std::size_t>(std::max(n, 0)));
  // Rows below the table's lower bound are added as empty ones, which keeps row numbers equal to
  // table indexes.
  for (int32_t i = 1; i <= n; ++i) {
    Row r;
    if (i >= firstRow) {
      if (has(kColumnX) && has(kColumnY)) {
        r.hasPoint = std::isfinite(table(i, kColumnX)) && std::isfinite(table(i, kColumnY));
        r.p = {table(i, kColumnX), table(i, kColumnY)};
      }
      if (has(kColumnCurvature) && std::isfinite(table(i, kColumnCurvature))) r.curvature = table(i, kColumnCurvature);
      if (has(kColumnCode)) {
        const double code = table(i, kColumnCode);
        // The limit keeps the rounded value within int32_t.
        if (std::isfinite(code) && std::fabs(code) < 2e9) r.code = static_cast<int32_t>(std::nearbyint(code));
      }
    }
    rows.push_back(r);
    // The lap distance is read from the table's last column, whichever number that has.
    distances.push_back(i >= firstRow && lastColumn >= firstColumn ? table(i, lastColumn) : 0.0);
  }
  if (n < 2) distances.assign(1, 0.0);
  rows_ = std::move(rows);
  distances_ = std::move(distances);
  start_ = startRow;
}

Scale TrackMapGeometry::Fit(double pictureWidth, double pictureHeight) const {
  Scale s;
  if (rows_.empty() || !(pictureWidth > 0) || !(pictureHeight > 0)) return s;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  for (const Row& r : rows_) {
    if (!r.hasPoint) continue;
    xmin = std::min(xmin, r.p.x);
    xmax = std::max(xmax, r.p.x);
    ymin = std::min(ymin, r.p.y);
    ymax = std::max(ymax, r.p.y);
  }
  double h = ymax - ymin, w = xmax - xmin;
  // A flat extent becomes 1, as h / w and the scale must not divide by or end up as zero.
  if (h == 0) h = 1;
  if (w == 0) w = 1;
  const double a = pictureHeight / pictureWidth;
  // A track 100 wide and 200 high from the origin in a square picture takes this branch: height
  // -240, top 220, width 240, left -70.
  if (h / w > a) {
    s.height = -1.2 * h;
    s.top = -((s.height - h) / 2 - ymin);
    s.width = 1.2 * h / a;
    s.left = xmin - (s.width - w) / 2;
  } else {
    s.width = 1.2 * w;
    s.left = -((s.width - w) / 2 - xmin);
    s.height = -a * 1.2 * w;
    s.top = -((s.height - h) / 2 - ymin);
  }
  s.valid = std::isfinite(s.left) && std::isfinite(s.top) && std::isfinite(s.width) && std::isfinite(s.height);
  return s;
}

bool TrackMapGeometry::MarkerOf(int32_t row, double scaleWidth, Marker& marker) const {
  const int32_t n = RowCount();
  if (row < 1 || row > n || n < 2) return false;
  const Row& r = At(row);
  if (r.code == 0 || !r.hasPoint) return false;
  // The direction comes from the row before; row 1 has none and uses the step to row 2.
  const Row& a = row == 1 ? At(1) : At(row - 1);
  const Row& b = row == 1 ? At(2) : At(row);
  if (!a.hasPoint || !b.hasPoint) return false;
  double dx = a.p.x - b.p.x, dy = a.p.y - b.p.y;  // back along the lap
  // Coinciding points give no direction, so one is assumed to keep the square root below from
  // being zero.
  if (dx == 0 && dy == 0) dy = 1;
  const double g = scaleWidth / (25 * std::sqrt(dx * dx + dy * dy));
  bool off = false;
  marker.colour = EnergyFunctionColour(r.code, off);
  marker.switchedOff = off;
  marker.from = r.p;
  // With y up, curvature 0 or below puts the marker to the right of travel, positive curvature to
  // the left.
  marker.to = r.curvature <= 0 ? Point{r.p.x - g * dy, r.p.y + g * dx} : Point{r.p.x + g * dy, r.p.y - g * dx};
  marker.discRadius = scaleWidth / 80;
  return true;
}

int32_t TrackMapGeometry::CursorRow(double distance, int32_t segment) const {
  const int32_t n = RowCount();
  if (n == 0) return 0;
  int32_t row = 0;
  if (distance != kNoDistance) {
    const double lap = distances_.back();
    // The negated tests also hide the cursor for a NaN distance or lap.
    if (!(distance <= lap) || !(lap > 0)) return 0;
    const double offset = start_ >= 1 && start_ <= static_cast<int32_t>(distances_.size())
                              ? distances_[static_cast<std::size_t>(start_ - 1)]
                              : 0.0;
    // With distances 0, 10, 20, 30 and start row 3, distance 15 becomes 35, wraps to 5 and falls
    // in row 1.
    double d = std::fmod(distance + offset, lap);
    if (d < 0) d += lap;
    // The row whose interval [its distance, the next row's) holds d; before the first row's distance the
    // lap's last row, which runs on to the lap's end.
    const auto it = std::upper_bound(distances_.begin(), distances_.end(), d);
    // The zero-based position of the first greater distance is the number of the row before it;
    // this relies on ascending distances.
    row = it == distances_.begin() ? n : static_cast<int32_t>(it - distances_.begin());
  } else {
    row = segment;
  }
  return row <= 0 || row > n ? 0 : row;
}

Corner TrackMapGeometry::WindCorner(const Scale& s) const {
  bool taken[4] = {};
  for (const Row& r : rows_) {
    if (!r.hasPoint) {
      for (bool& t : taken) t = true;  // a point that cannot be tested counts in every corner
      continue;
    }
    const double x = r.p.x, y = r.p.y;
    // The height is negative, so adding a quarter of it to the top moves down: y above that line
    // is the top quarter. The indexes follow the order of Corner.
    if (x < s.left + s.width / 4 && y > s.top + s.height / 4) taken[0] = true;
    if (x > s.left + 3 * s.width / 4 && y > s.top + s.height / 4) taken[1] = true;
    if (x < s.left + s.width / 4 && y < s.top + 3 * s.height / 4) taken[2] = true;
    if (x > s.left + 3 * s.width / 4 && y < s.top + 3 * s.height / 4) taken[3] = true;
  }
  for (int i = 0; i < 4; ++i)
    if (!taken[i]) return static_cast<Corner>(i);
  return Corner::TopLeft;
}

int32_t TrackMapGeometry::NearestRow(Point at, int32_t bit) const {
  double best = 1e100;
  int32_t found = 0;
  for (int32_t i = 1; i <= RowCount(); ++i) {
    const Row& r = At(i);
    if (!r.hasPoint) continue;
    // Any matching bit counts, not only the one drawn: code 5 is coloured for bit 1 but also found
    // under bit 4.
    const bool candidate = bit == 0 || (r.code != 0 && ((OnSet(r.code) & bit) || (OffSet(r.code) & bit)));
    if (!candidate) continue;
    // Squared distances rank the rows the same way without a square root.
    const double d = (r.p.x - at.x) * (r.p.x - at.x) + (r.p.y - at.y) * (r.p.y - at.y);
    if (d < best) {
      best = d;
      found = i;
    }
  }
  return found;
}

}  // namespace velmoraui::trackmap
