// Closed road courses made from a seed, for the tests and benchmarks that drive a lap on many layouts: arcs of
// 15 to 800 m radius, straights, corners that tighten into a late apex or open after an early one, esses, and
// hills with their crests and dips, written as the track's element table (as the Grand Prix course of
// EventFiles.h is), so that the engine reads a real track. Header-only.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SafeArray.h"
#include "track/Track.h"

namespace testing_support::generated_circuits {

/// Courses the tests and benchmarks drive: seeds 1 to kCourseCount.
inline constexpr int32_t kCourseCount = 20;

/// Least and most turn radius of any arc [m]. The least is one the sample single-seater drives, within a few
/// tenths of a degree of its steering's lock: it holds some 16.2 m/s on a 15 m circle.
inline constexpr double kMinRadius = 15.0;
inline constexpr double kMaxRadius = 800.0;

/// A small random number generator of our own (SplitMix64): the same course from the same seed with every
/// compiler and standard library (the standard distributions are not specified bit for bit).
class CourseRandom {
public:
  explicit CourseRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next() noexcept {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// Uniform in [0, 1).
  double Unit() noexcept { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  /// Uniform in [a, b).
  double Between(double a, double b) noexcept { return a + (b - a) * Unit(); }
  /// Spread evenly over the logarithm between a and b (both above 0).
  double LogBetween(double a, double b) noexcept { return a * std::exp(std::log(b / a) * Unit()); }
  /// One of 0 to n - 1.
  int32_t Pick(int32_t n) noexcept { return std::min(n - 1, static_cast<int32_t>(Unit() * n)); }
  bool Chance(double p) noexcept { return Unit() < p; }

private:
  uint64_t state_;
};

/// How a corner's radius runs over its turn.
enum class CornerKind : int32_t {
  kConstant,    ///< one radius
  kTightening,  ///< from a wide entry down to a late apex, opening a little after it
  kOpening,     ///< from an early apex out to a wide exit
  kCompound     ///< tightening to an apex halfway and opening after it
};

/// One corner of a course: its radii [m] (magnitudes), turn [deg] (positive left), where its apex lies (share of
/// the turn) and the arcs it is written in.
struct CornerPlan {
  CornerKind kind = CornerKind::kConstant;
  double entryRadius = 0;
  double apexRadius = 0;
  double exitRadius = 0;
  double angle = 0;
  double apexAt = 0.5;
  int32_t arcs = 1;
  double bank = 0;  ///< [deg], into the turn
  /// The radius [m] (magnitude) at a share u of the turn.
  double RadiusAt(double u) const {
    if (u < apexAt) return entryRadius + (apexRadius - entryRadius) * u / apexAt;
    return apexRadius + (exitRadius - apexRadius) * (u - apexAt) / (1 - apexAt);
  }
};

/// A course as generated: its element table and what shaped it.
struct GeneratedCourse {
  int32_t seed = 0;
  int32_t attempts = 0;  ///< layouts drawn until one closed
  platform::DoubleArray table;
  int32_t elements = 0;
  double length = 0;  ///< [m]
  int32_t corners = 0;
  int32_t tightening = 0;
  int32_t opening = 0;  ///< opening corners and the opening half of compound ones
  double minRadius = 0;  ///< [m]
  double maxRadius = 0;  ///< [m]
  double climb = 0;      ///< the highest point above the lowest [m]
  double lapTurn = 0;    ///< the heading's turn over the lap [deg], +360 anticlockwise
  std::string Name() const { return "seed " + std::to_string(seed); }
};

namespace detail {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
/// Straights are written in pieces of at most this length [m] (their grade follows the hills).
constexpr double kStraightPiece = 20.0;
/// A free straight closing the lap is at least and at most this long [m].
constexpr double kFreeMin = 80.0;
constexpr double kFreeMax = 1600.0;

/// A section of the layout: a straight of a length [m], or a corner.
struct Section {
  bool straight = true;
  double length = 0;
  CornerPlan corner;
};

/// The pose at the end of a walk: position [m] and heading [rad] from +x.
struct Pose {
  double x = 0, y = 0, heading = 0;
};

/// One element as walked: its end, signed radius [m] (0 straight), length [m], the section it belongs to.
struct Piece {
  double x = 0, y = 0, radius = 0, length = 0;
  int32_t section = 0;
  bool first = false;  ///< the first element of its section
};

inline CornerPlan DrawCorner(CourseRandom& rnd, double direction) {
  CornerPlan c;
  const double pick = rnd.Unit();
  c.kind = pick < 0.35 ? CornerKind::kConstant
                       : (pick < 0.65 ? CornerKind::kTightening : (pick < 0.85 ? CornerKind::kOpening : CornerKind::kCompound));
  c.apexRadius = rnd.LogBetween(kMinRadius, c.kind == CornerKind::kConstant ? kMaxRadius : 350.0);
  const double wide = std::min(kMaxRadius, c.apexRadius * rnd.Between(1.6, 4.5));
  switch (c.kind) {
    case CornerKind::kConstant:
      c.entryRadius = c.exitRadius = c.apexRadius;
      c.apexAt = 0.5;
      break;
    case CornerKind::kTightening:
      c.entryRadius = wide;
      c.exitRadius = std::min(kMaxRadius, c.apexRadius * rnd.Between(1.1, 1.8));
      c.apexAt = rnd.Between(0.6, 0.85);
      break;
    case CornerKind::kOpening:
      c.entryRadius = std::min(kMaxRadius, c.apexRadius * rnd.Between(1.1, 1.6));
      c.exitRadius = wide;
      c.apexAt = rnd.Between(0.15, 0.35);
      break;
    case CornerKind::kCompound:
      c.entryRadius = wide;
      c.exitRadius = std::min(kMaxRadius, c.apexRadius * rnd.Between(1.6, 4.5));
      c.apexAt = rnd.Between(0.4, 0.6);
      break;
  }
  // Tight corners turn far (a hairpin), fast ones little.
  const double most = c.apexRadius < 40 ? 180 : (c.apexRadius < 150 ? 120 : 75);
  const double least = c.apexRadius < 40 ? 60 : (c.apexRadius < 150 ? 30 : 15);
  c.angle = direction * rnd.Between(least, most);
  c.bank = rnd.Chance(0.5) ? rnd.Between(0.0, 2.5) : 0.0;
  return c;
}

/// The elements of the layout walked from the origin heading along +x, each arc of a corner at the radius of
/// its middle.
inline std::vector<Piece> Walk(const std::vector<Section>& sections, Pose* end) {
  std::vector<Piece> out;
  Pose p;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const Section& sec = sections[s];
    if (sec.straight) {
      const int32_t n = std::max(1, static_cast<int32_t>(std::ceil(sec.length / kStraightPiece - 1e-9)));
      for (int32_t k = 0; k < n; ++k) {
        p.x += sec.length / n * std::cos(p.heading);
        p.y += sec.length / n * std::sin(p.heading);
        out.push_back({p.x, p.y, 0.0, sec.length / n, static_cast<int32_t>(s), k == 0});
      }
      continue;
    }
    const CornerPlan& c = sec.corner;
    const double sign = c.angle > 0 ? 1.0 : -1.0;
    const double turn = c.angle * kDegree / c.arcs;
    for (int32_t k = 0; k < c.arcs; ++k) {
      const double r = sign * c.RadiusAt((k + 0.5) / c.arcs);
      const double cx = p.x - r * std::sin(p.heading);
      const double cy = p.y + r * std::cos(p.heading);
      p.heading += turn;
      p.x = cx + r * std::sin(p.heading);
      p.y = cy - r * std::cos(p.heading);
      out.push_back({p.x, p.y, r, std::fabs(r * turn), static_cast<int32_t>(s), k == 0});
    }
  }
  if (end != nullptr) *end = p;
  return out;
}

/// The heading [rad] at the start of each section of the layout.
inline std::vector<double> SectionHeadings(const std::vector<Section>& sections) {
  std::vector<double> h;
  double heading = 0;
  for (const Section& s : sections) {
    h.push_back(heading);
    if (!s.straight) heading += s.corner.angle * kDegree;
  }
  return h;
}

/// A hill (height above 0) or a dip (below) of raised-cosine shape, its middle at a distance round the lap [m].
struct Hill {
  double middle = 0, width = 0, height = 0;
};

/// Elevation [m] and its second derivative along the lap [1/m] at a lap distance d of a lap of length L.
inline void Elevation(const std::vector<Hill>& hills, double lap, double d, double& z, double& curvature) {
  z = 0;
  curvature = 0;
  for (const Hill& h : hills) {
    double off = std::fmod(d - h.middle, lap);
    if (off < -0.5 * lap) off += lap;
    if (off >= 0.5 * lap) off -= lap;
    if (std::fabs(off) >= 0.5 * h.width) continue;
    const double w = 2 * kPi / h.width;
    z += 0.5 * h.height * (1 + std::cos(w * off));
    curvature -= 0.5 * h.height * w * w * std::cos(w * off);
  }
}

/// One layout drawn from the generator, closed in heading and position; false where this draw cannot close
/// (the caller draws again).
inline bool DrawLayout(CourseRandom& rnd, std::vector<Section>& sections) {
  sections.clear();
  const double lapDirection = rnd.Chance(0.5) ? 1.0 : -1.0;
  const int32_t groups = 8 + rnd.Pick(8);
  // The main straight first (a flying lap's boost onset), then corner groups each followed by a straight.
  sections.push_back({true, rnd.Between(500, 1100), {}});
  for (int32_t g = 0; g < groups; ++g) {
    const double pick = rnd.Unit();
    const double direction = rnd.Chance(0.72) ? lapDirection : -lapDirection;
    if (pick < 0.7) {
      sections.push_back({false, 0, DrawCorner(rnd, direction)});
    } else if (pick < 0.88) {
      // Esses: two corners of opposite turn, back to back.
      sections.push_back({false, 0, DrawCorner(rnd, direction)});
      sections.push_back({false, 0, DrawCorner(rnd, -direction)});
    } else {
      // A complex: two corners the same way with a short straight between.
      sections.push_back({false, 0, DrawCorner(rnd, direction)});
      sections.push_back({true, rnd.Between(20, 80), {}});
      sections.push_back({false, 0, DrawCorner(rnd, direction)});
    }
    const bool longStraight = rnd.Chance(0.2);
    sections.push_back({true, longStraight ? rnd.Between(600, 1000) : rnd.LogBetween(60, 500), {}});
  }
  // The heading closes: the corners turning the lap's way are scaled so that the lap turns once.
  double with = 0, against = 0;
  for (const Section& s : sections)
    if (!s.straight) (s.corner.angle * lapDirection > 0 ? with : against) += s.corner.angle;
  const double scale = (lapDirection * 360.0 - against) / with;
  if (!(scale > 0.6 && scale < 1.6)) return false;
  for (Section& s : sections) {
    if (s.straight) continue;
    CornerPlan& c = s.corner;
    if (c.angle * lapDirection > 0) c.angle *= scale;
    if (std::fabs(c.angle) > 200) return false;
    // Arcs of at most 2.5 degrees where the radius runs, 4 where it is one; no arc over 45 m.
    const double step = c.kind == CornerKind::kConstant ? 4.0 : 2.5;
    const double longest = std::max(c.entryRadius, std::max(c.apexRadius, c.exitRadius)) * std::fabs(c.angle) * kDegree;
    c.arcs = std::max({3, static_cast<int32_t>(std::ceil(std::fabs(c.angle) / step)),
                       static_cast<int32_t>(std::ceil(longest / 45.0))});
  }
  // The position closes: two straights are given the lengths that bring the walk back to the origin. The end
  // point is linear in the straights' lengths (their headings do not depend on them), so the pair that needs
  // the least change from the lengths drawn is solved exactly.
  const std::vector<double> headings = SectionHeadings(sections);
  std::vector<std::size_t> straights;
  for (std::size_t s = 0; s < sections.size(); ++s)
    if (sections[s].straight) straights.push_back(s);
  Pose end;
  Walk(sections, &end);
  double bestCost = 1e300;
  double bestA = 0, bestB = 0;
  std::size_t pairA = 0, pairB = 0;
  for (std::size_t i = 0; i < straights.size(); ++i) {
    for (std::size_t j = i + 1; j < straights.size(); ++j) {
      const std::size_t a = straights[i], b = straights[j];
      const double ax = std::cos(headings[a]), ay = std::sin(headings[a]);
      const double bx = std::cos(headings[b]), by = std::sin(headings[b]);
      const double det = ax * by - ay * bx;
      if (std::fabs(det) < 0.3) continue;
      // The end without these two straights, then the lengths that cancel it.
      const double rx = end.x - sections[a].length * ax - sections[b].length * bx;
      const double ry = end.y - sections[a].length * ay - sections[b].length * by;
      const double la = (-rx * by + ry * bx) / det;
      const double lb = (-ry * ax + rx * ay) / det;
      if (!(la >= kFreeMin && la <= kFreeMax && lb >= kFreeMin && lb <= kFreeMax)) continue;
      const double cost = std::fabs(std::log(la / sections[a].length)) + std::fabs(std::log(lb / sections[b].length));
      if (cost < bestCost) {
        bestCost = cost;
        bestA = la;
        bestB = lb;
        pairA = a;
        pairB = b;
      }
    }
  }
  if (!(bestCost < 1e300)) return false;
  sections[pairA].length = bestA;
  sections[pairB].length = bestB;
  return true;
}

}  // namespace detail

/// The course of a seed: a layout drawn from it (drawn again until one closes, 3 to 7.5 km long) and the hills laid
/// over it. The same seed gives the same table, bit for bit.
inline GeneratedCourse GenerateCourse(int32_t seed) {
  using namespace detail;
  CourseRandom rnd(0x5EED0000ull + static_cast<uint64_t>(seed));
  GeneratedCourse course;
  course.seed = seed;
  std::vector<Section> sections;
  std::vector<Piece> pieces;
  for (;;) {
    ++course.attempts;
    if (!DrawLayout(rnd, sections)) continue;
    pieces = Walk(sections, nullptr);
    double length = 0;
    for (const Piece& p : pieces) length += p.length;
    if (length >= 3000 && length <= 7500) {
      course.length = length;
      break;
    }
  }
  // Hills and dips of raised-cosine shape, 150 to 700 m long, none steeper than about 6 degrees.
  std::vector<Hill> hills;
  const int32_t hillCount = 3 + rnd.Pick(5);
  for (int32_t k = 0; k < hillCount; ++k) {
    Hill h;
    h.middle = rnd.Between(0, course.length);
    h.width = rnd.LogBetween(150, 700);
    h.height = (rnd.Chance(0.5) ? 1 : -1) * rnd.Between(0.3, 1.0) * 0.033 * h.width;
    hills.push_back(h);
  }
  // The boost onsets on the two longest straights, each ended at the corner after it.
  std::vector<std::size_t> order;
  for (std::size_t s = 0; s < sections.size(); ++s)
    if (sections[s].straight) order.push_back(s);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return sections[a].length > sections[b].length; });
  std::vector<int32_t> energy(sections.size(), 0);
  for (std::size_t k = 0; k < 2 && k < order.size(); ++k) {
    energy[order[k]] = 1;
    for (std::size_t s = order[k] + 1; s < sections.size(); ++s)
      if (!sections[s].straight) {
        if (energy[s] == 0) energy[s] = 1000;
        break;
      }
  }
  const auto count = static_cast<int32_t>(pieces.size());
  platform::DoubleArray table(platform::Bounds{0, count - 1}, platform::Bounds{0, velmora::Track::kElementColumns - 1});
  double d = 0, zLow = 0, zHigh = 0;
  course.minRadius = 1e300;
  for (int32_t i = 0; i < count; ++i) {
    const Piece& p = pieces[static_cast<std::size_t>(i)];
    const Section& sec = sections[static_cast<std::size_t>(p.section)];
    double z0 = 0, z1 = 0, zm = 0, k0 = 0, k1 = 0, km = 0;
    Elevation(hills, course.length, d, z0, k0);
    Elevation(hills, course.length, d + 0.5 * p.length, zm, km);
    Elevation(hills, course.length, d + p.length, z1, k1);
    d += p.length;
    zLow = std::min(zLow, z1);
    zHigh = std::max(zHigh, z1);
    const bool last = i == count - 1;
    table(i, velmora::Track::eColX) = last ? 0.0 : p.x;
    table(i, velmora::Track::eColY) = last ? 0.0 : p.y;
    table(i, velmora::Track::eColRadius) = p.radius;
    // The grade is the element's mean slope, so that the elevation the track builds from it comes back to where
    // it started; the vertical radius is the elevation's at the element's middle (a dip positive).
    table(i, velmora::Track::eColGrade) = (z1 - z0) / p.length / kDegree;
    table(i, velmora::Track::eColVerticalRadius) = std::fabs(km) > 1.0 / 20000 ? 1.0 / km : 0.0;
    table(i, velmora::Track::eColBank) = p.radius > 0 ? sec.corner.bank : (p.radius < 0 ? -sec.corner.bank : 0.0);
    table(i, velmora::Track::eColGrip) = 1;
    const int32_t code = p.first ? energy[static_cast<std::size_t>(p.section)] : 0;
    table(i, velmora::Track::eColEnergyFunction) = code;
    table(i, velmora::Track::eColEnergyData) = code == 1 ? 120000 : 0;
    if (p.radius != 0) {
      course.minRadius = std::min(course.minRadius, std::fabs(p.radius));
      course.maxRadius = std::max(course.maxRadius, std::fabs(p.radius));
    }
  }
  course.table = table;
  course.elements = count;
  course.climb = zHigh - zLow;
  for (const Section& s : sections) {
    if (s.straight) continue;
    ++course.corners;
    course.lapTurn += s.corner.angle;
    if (s.corner.kind == CornerKind::kTightening || s.corner.kind == CornerKind::kCompound) ++course.tightening;
    if (s.corner.kind == CornerKind::kOpening || s.corner.kind == CornerKind::kCompound) ++course.opening;
  }
  return course;
}

/// The course of a seed cut into `segments` segments.
inline void BuildGeneratedCircuit(velmora::Track& track, int32_t seed, int32_t segments) {
  track.SetElementDataTable(GenerateCourse(seed).table);
  track.SetResolution(segments);
}

}  // namespace testing_support::generated_circuits
