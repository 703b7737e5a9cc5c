// Cutting the track into segments (element geometry, segment placement, the flying-lap start) and the
// per-segment queries that the models ask during a run. Queries read precomputed records only.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/EngineErrors.h"
#include "foundation/MLibTransform.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "track/Track.h"
#include "utilities/CTrigonometry.h"

namespace velmora {

namespace {

// The geometry's own constants.
constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185308;
constexpr double kDegree = 0.017453293;  // [rad]

const char* const kPreProcessing = "Pre-processing track data...";

// Length and, for an arc, centre of element e, which runs from the end of element e - 1 by number.
void ElementGeometry(std::vector<TrackPiece>& elements, std::size_t e, const bku::CTrigonometry& trig) {
  // Element 1 starts from record 0, which is no element but a blank record at the origin.
  // Neighbours are taken by number here, regardless of the start element.
  const TrackPiece& p0 = elements[e - 1];
  TrackPiece& el = elements[e];
  const double dx = el.X - p0.X;
  const double dy = el.Y - p0.Y;
  const double chord = std::sqrt(dx * dx + dy * dy);
  const double k = el.Curvature;
  if (k == 0.0) {
    el.Length = chord;
    return;
  }
  // The arc of radius 1/|k| from P0 to P1, anticlockwise for k > 0, never more than half a circle.
  const double theta = 2.0 * trig.ArcSin(chord * k / 2.0);
  // The arc tangent covers only half a circle, so the signs of dx and dy choose the quadrant. For
  // dx = -1 and dy = 1 it gives -pi/4, and adding pi makes 3 pi/4. A vertical chord is handled
  // apart because dy / dx would divide by 0.
  double phi;  // chord direction in [0, 2 pi)
  if (dx > 0.0)
    phi = dy >= 0.0 ? std::atan(dy / dx) : std::atan(dy / dx) + kTwoPi;
  else if (dx < 0.0)
    phi = std::atan(dy / dx) + kPi;
  else
    phi = dy >= 0.0 ? kPi / 2.0 : 3.0 * kPi / 2.0;
  // The direction of travel at P0 is the chord direction less half the arc angle, and the centre
  // lies a quarter turn to its left. For a chord from (0, 0) to (100, 0) and k = 0.01, alpha is 60
  // degrees and the centre (50, 86.6). A negative k makes the division point the other way, which
  // puts the centre on the right.
  const double alpha = phi + kPi / 2.0 - theta / 2.0;
  el.CentreX = p0.X + std::cos(alpha) / k;
  el.CentreY = p0.Y + std::sin(alpha) / k;
  // The angle has the sign of k, so the quotient is positive. A chord of 100 m at k = 0.01 spans
  // 1.0472 rad and gives an arc of 104.72 m.
  el.Length = std::fabs(theta / k);
}

// The direction convention of headings: anticlockwise from +Y, from the arc tangent's base angle.
double DirectionFromBase(double base, double dx, double dy) {
  // The arc tangent cannot tell a direction from its opposite, so the sign of dx picks the half
  // turn. Travel along +X has base 0 and gives 270, along -X it gives 90. Straight up gives 360,
  // not 0, and so does a step without any movement.
  return (dx > 0.0 || (dx == 0.0 && dy >= 0.0)) ? base + 270.0 : base + 90.0;
}

}  // namespace

int32_t Track::PreviousElement(int32_t anElement) const {
  // Elements are numbered from 1 and the lap is closed, so the element before 1 is the last one.
  return anElement == 1 ? data_.elementCount : anElement - 1;
}

int32_t Track::NextElement(int32_t anElement) const {
  // A remainder by 0 is undefined in C++, so an empty track is refused first. With 5 elements, 3
  // leads to 4 and 5 leads back to 1.
  if (data_.elementCount == 0) platform::Raise(platform::err::kDivisionByZero, "Track.NextElement");
  return (anElement % data_.elementCount) + 1;
}

// Rebuilds all derived records from the element table. It reads the elements, checks the settings,
// measures each element, decides how many segments each one gets, cuts and places the segments in
// lap order, and finally prepares the flying-lap start, the element directions and the apex
// lookup. The results are collected in local variables and moved into the members at the very end,
// so an error on the way leaves the previous results in use.
void Track::Refresh() {
  const char* kSource = "Track.Refresh";
  const int32_t n = data_.elementCount;

  // Element records from the table.
  std::vector<TrackPiece> elements(static_cast<std::size_t>(n) + 1);
  for (int32_t e = 1; e <= n; ++e) {
    // Table rows count from 0 and element records from 1; record 0 stays blank and serves as the
    // origin.
    const int32_t r = e - 1;
    TrackPiece& el = elements[static_cast<std::size_t>(e)];
    el.X = data_.elementTable(r, eColX);
    el.Y = data_.elementTable(r, eColY);
    el.Grade = data_.elementTable(r, eColGrade);
    el.Bank = data_.elementTable(r, eColBank);
    el.Grip = data_.elementTable(r, eColGrip);
    try {
      el.Gear = platform::ToLongRounded(data_.elementTable(r, eColGear));
      el.EngineMap = platform::ToLongRounded(data_.elementTable(r, eColEngineMap));
      el.EnergyFunction = platform::ToLongRounded(data_.elementTable(r, eColEnergyFunction));
    } catch (...) {
      const platform::Error error = platform::CurrentError();
      platform::Raise(error.Number(), kSource,
                      "Element " + std::to_string(e) + " of the track: its gear, engine map or energy function is "
                      "not a whole number within range (" + error.Description() + ")");
    }
    const double radius = data_.elementTable(r, eColRadius);
    // A radius of 0 stands for a straight and becomes curvature 0. Otherwise the sign is kept, so
    // a radius of -50 m gives -0.02 per metre.
    el.Curvature = radius != 0.0 ? 1.0 / radius : 0.0;
    const double verticalRadius = data_.elementTable(r, eColVerticalRadius);
    el.VerticalCurvature = verticalRadius != 0.0 ? 1.0 / verticalRadius : 0.0;
    el.WindSpeed = data_.elementTable(r, eColWindSpeed);
    el.WindDirection = data_.elementTable(r, eColWindDirection);
    el.OffsetCzF = data_.elementTable(r, eColOffsetCzF);
    el.OffsetCzR = data_.elementTable(r, eColOffsetCzR);
    el.OffsetCx = data_.elementTable(r, eColOffsetCx);
    el.EnergyData = data_.elementTable(r, eColEnergyData);
  }

  // This comes before the checks of resolution and start element, so an empty track refreshes
  // without an error whatever those settings are.
  if (n == 0) {
    // No elements, no segments: nothing of an earlier table survives.
    ClearDerived();
    return;
  }

  // What would make the cutting fail is refused before anything is announced or changed.
  if (data_.resolution == 0)
    platform::Raise(platform::err::kDivisionByZero, kSource,
                    "The track cannot be cut into segments: its resolution is 0");
  if (data_.resolution < 0)
    platform::Raise(err::kArgumentOutOfRange, kSource,
                    "The track cannot be cut into segments: its resolution is " + std::to_string(data_.resolution));
  if (data_.resolution > kMaxSegments)
    platform::Raise(err::kArgumentOutOfRange, kSource,
                    "The track cannot be cut into segments: its resolution is " + std::to_string(data_.resolution) +
                        ", more than the " + std::to_string(kMaxSegments) + " segments a lap may hold");
  // The lap walk below ends when it comes back to the start element. NextElement answers only 1 to
  // n, so a start outside that range would never be met again.
  if (data_.startElement < 1 || data_.startElement > n)
    platform::Raise(platform::err::kSubscriptOutOfRange, kSource,
                    "The start element " + std::to_string(data_.startElement) + " is not one of the track's " +
                        std::to_string(n) + " elements");

  StatusMessageChange.Raise(kPreProcessing);
  std::vector<TrackPiece> segments;
  std::vector<double> directions;
  std::vector<int32_t> apex;
  int32_t segmentCount = 0;
  int32_t startSegmentIndex = 0;
  double lapLength = 0;
  // Everything that can fail after the status message was raised runs inside this block, so that
  // the message is cleared on failure too.
  try {
    const bku::CTrigonometry trig;
    for (int32_t e = 1; e <= n; ++e) {
      ElementGeometry(elements, static_cast<std::size_t>(e), trig);
      TrackPiece& el = elements[static_cast<std::size_t>(e)];
      lapLength += el.Length;
      // Lengths are not negative, so the running sum can be 0 only while element 1 has no length.
      // A later element of zero length passes and receives one segment of length 0.
      if (lapLength == 0.0)
        platform::Raise(err::kDerivedTablesFailed, kSource,
                        "The track cannot be cut into segments: element 1 has zero length (its end point is the "
                        "origin)");
      // An element's distance is measured at its end, whereas a segment's distance, set further
      // down, is measured at its start.
      el.Distance = el.Length + elements[static_cast<std::size_t>(e) - 1].Distance;
    }
    // One test of the sum is enough, since a length that is infinite or not a number carries
    // through to it.
    if (!std::isfinite(lapLength))
      platform::Raise(platform::err::kOverflow, kSource,
                      "The track cannot be cut into segments: its length is too large to compute");

    // Segments per element, walked in lap order from the start element.
    const double target = lapLength / data_.resolution;
    std::vector<int32_t> perElement(static_cast<std::size_t>(n) + 1, 0);
    // The sum has 64 bits because many 32-bit counts together could overflow before the limit is
    // tested.
    int64_t total = 0;
    for (int32_t e = 1; e <= n; ++e) {
      // Rounding down makes the segments of an element at least as long as the target, unless the
      // element itself is shorter. With a lap of 1000 m and a resolution of 100 the target is 10
      // m: an element of 35 m gets 3 segments of 11.67 m, one of 4 m gets a single segment. The
      // total can therefore differ from the resolution.
      const double ratio = std::floor(elements[static_cast<std::size_t>(e)].Length / target);
      // Written as a negation so that a ratio that is not a number is refused too; the conversion
      // to a 32-bit integer below needs a value in range.
      if (!(ratio < 2147483647.0)) platform::Raise(platform::err::kOverflow, kSource);
      const int32_t count = ratio >= 1.0 ? static_cast<int32_t>(ratio) : 1;
      perElement[static_cast<std::size_t>(e)] = count;
      total += count;
    }
    // An element shorter than the target length still takes a segment, so a table of many short elements
    // can ask for more than its resolution.
    if (total > kMaxSegments)
      platform::Raise(err::kArgumentOutOfRange, kSource,
                      "The track cannot be cut into segments: its " + std::to_string(n) + " elements at resolution " +
                          std::to_string(data_.resolution) + " make " + std::to_string(total) + " segments, more than the " +
                          std::to_string(kMaxSegments) + " a lap may hold");
    segmentCount = static_cast<int32_t>(total);
    // Segments are numbered from 1. Record 0 is the start point, from which the first segment is
    // placed.
    segments.assign(static_cast<std::size_t>(segmentCount) + 1, TrackPiece{});

    // The chain of last segment numbers has to begin at 0 in front of the start element. With 4
    // elements of 2 segments each and start element 3, elements 3, 4, 1 and 2 end at segments 2,
    // 4, 6 and 8. The 0 set here is overwritten when the walk reaches this element.
    elements[static_cast<std::size_t>(PreviousElement(data_.startElement))].LastSegment = 0;
    int32_t s = 0;
    int32_t e = data_.startElement;
    // The test stands at the end because the walk begins at the very element that ends it; a track
    // of one element is still walked once.
    do {
      TrackPiece& el = elements[static_cast<std::size_t>(e)];
      const int32_t pieces = perElement[static_cast<std::size_t>(e)];
      el.LastSegment = elements[static_cast<std::size_t>(PreviousElement(e))].LastSegment + pieces;
      const double length = el.Length / pieces;
      for (int32_t j = 0; j < pieces; ++j) {
        ++s;
        TrackPiece& seg = segments[static_cast<std::size_t>(s)];
        const TrackPiece& before = segments[static_cast<std::size_t>(s) - 1];
        seg.Bank = el.Bank;
        seg.CentreX = el.CentreX;
        seg.CentreY = el.CentreY;
        seg.Gear = el.Gear;
        seg.EngineMap = el.EngineMap;
        seg.Grade = el.Grade;
        seg.Grip = el.Grip;
        seg.Curvature = el.Curvature;
        seg.VerticalCurvature = el.VerticalCurvature;
        seg.OffsetCzF = el.OffsetCzF;
        seg.OffsetCzR = el.OffsetCzR;
        seg.OffsetCx = el.OffsetCx;
        seg.WindSpeed = el.WindSpeed;
        seg.WindDirection = el.WindDirection;
        // Only the first segment of an element carries the energy entry, so cutting the element
        // more finely does not repeat it.
        seg.EnergyData = j == 0 ? el.EnergyData : 0.0;
        seg.EnergyFunction = j == 0 ? el.EnergyFunction : 0;
        seg.Length = length;
        seg.ParentElement = e;
        // Start of the segment, counted from the start of the lap: segments of 10 m lie at 0, 10
        // and 20 m. The first gets 0 because the start record has no length.
        seg.Distance = before.Distance + before.Length;
      }
      e = NextElement(e);
    } while (e != data_.startElement);

    // Placing the segments: the start point is where the start element begins.
    TrackPiece& start = segments[0];
    if (data_.startElement != 1) {
      // The last segment belongs to the element before the start element, and that element's end
      // point is where the lap begins. For start element 1 the start record stays at the origin,
      // where the geometry of element 1 begins.
      const TrackPiece& before = elements[static_cast<std::size_t>(segments[static_cast<std::size_t>(segmentCount)].ParentElement)];
      start.X = before.X;
      start.Y = before.Y;
    }
    for (std::size_t k = 1; k <= static_cast<std::size_t>(segmentCount); ++k) {
      TrackPiece& seg = segments[k];
      // Each segment continues from the end point of the one before, so they have to be placed in
      // ascending order.
      const TrackPiece& q = segments[k - 1];
      const double length = seg.Length;
      if (seg.Curvature != 0.0) {
        const double radius = 1.0 / seg.Curvature;
        // The angle in degrees has the sign of the radius, which turns the point the right way
        // round the centre. A segment of 10 m on a radius of 100 m turns by about 5.73 degrees.
        const double angle = length * 360.0 / (kTwoPi * radius);
        MLibTransform::RotatePoint(seg.CentreX, seg.CentreY, q.X, q.Y, angle, seg.X, seg.Y);
      } else {
        const std::size_t p = static_cast<std::size_t>(seg.ParentElement);
        const TrackPiece& el = elements[p];
        double ux = 0, uy = 0;
        // An element without length has no direction. Its step stays 0 and the segment ends where
        // the previous one did.
        if (el.Length > 0.0) {
          ux = (el.X - elements[p - 1].X) / el.Length;
          uy = (el.Y - elements[p - 1].Y) / el.Length;
        }
        seg.X = q.X + ux * length;
        seg.Y = q.Y + uy * length;
      }
      // The grade in radians stands in for its sine, which is close for small angles: 2 degrees
      // over 10 m raise the road by 0.349 m. Heights are relative to the start point.
      seg.Z = q.Z + seg.Grade * length * kDegree;
    }

    // The flying lap starts after the tightest element (the lowest-numbered of equals).
    int32_t tightest = 1;
    for (int32_t k = 2; k <= n; ++k)
      if (std::fabs(elements[static_cast<std::size_t>(k)].Curvature) >
          std::fabs(elements[static_cast<std::size_t>(tightest)].Curvature))
        tightest = k;
    // The index is the last segment of the tightest element, not the one after it. On a track
    // without any curve element 1 is taken.
    startSegmentIndex = elements[static_cast<std::size_t>(tightest)].LastSegment;

    // Each element's direction of travel, from the end of the element before it in lap order.
    directions.assign(static_cast<std::size_t>(n) + 1, 0.0);
    for (int32_t k = 1; k <= n; ++k) {
      const TrackPiece& el = elements[static_cast<std::size_t>(k)];
      // Here the neighbour is taken around the lap, so the direction of element 1 is measured from
      // the end of the last element, not from the origin as in ElementGeometry.
      const TrackPiece& before = elements[static_cast<std::size_t>(PreviousElement(k))];
      const double dx = el.X - before.X;
      const double dy = el.Y - before.Y;
      const double base = dx != 0.0 ? std::atan(dy / dx) * 180.0 / kPi : 90.0;
      directions[static_cast<std::size_t>(k)] = DirectionFromBase(base, dx, dy);
    }

    // For the apex search: from each segment, the first segment on (itself included, around the lap)
    // whose curvature magnitude is above that of the segment after it.
    apex.assign(static_cast<std::size_t>(segmentCount) + 1, 0);
    int32_t nearest = 0;
    // Walking backwards carries the nearest fall in curvature to the segments before it. The first
    // pass only finds the value that reaches across the lap's end; the second records. For
    // magnitudes 0, 0.01, 0.02, 0.01, 0 the entries are 3, 3, 3, 4, 3, where segment 5 gets its 3
    // from the first pass. If the magnitude never falls, the entries stay 0.
    for (int pass = 0; pass < 2; ++pass)
      for (int32_t k = segmentCount; k >= 1; --k) {
        const int32_t after = k == segmentCount ? 1 : k + 1;
        if (std::fabs(segments[static_cast<std::size_t>(k)].Curvature) >
            std::fabs(segments[static_cast<std::size_t>(after)].Curvature))
          nearest = k;
        if (pass == 1) apex[static_cast<std::size_t>(k)] = nearest;
      }
  } catch (...) {
    // Clears the progress message and passes the error on; the members have not been touched yet.
    StatusMessageChange.Raise("");
    throw;
  }

  // The derived members are replaced together, after the last calculation that can fail, because
  // the queries use the counts and indices of one to address another.
  elements_ = std::move(elements);
  segments_ = std::move(segments);
  elementDirection_ = std::move(directions);
  apex_ = std::move(apex);
  segmentCount_ = segmentCount;
  startSegmentIndex_ = startSegmentIndex;
  trackLength_ = lapLength;
  StatusMessageChange.Raise("");
}

// ---------------------------------------------------------------------------------------------
// Queries

const TrackPiece& Track::SegmentAt(int32_t s) const {
  // Index 0 is allowed and answers the start point record.
  if (s < 0 || s > segmentCount_) platform::RaiseSubscriptOutOfRange();
  return segments_[static_cast<std::size_t>(s)];
}

namespace {
inline double DistanceOut(const UnitsConverter& converter, double v, int32_t units) {
  return units == eUCDistance_m ? v : converter.CExtVal(v, eUCDistance, units);
}
// A curvature [1/m] in 1/unit: divided by the unit's count per metre.
inline double InverseDistanceOut(const UnitsConverter& converter, double v, int32_t units) {
  // In a unit of which 1000 make a metre, a curvature of 0.01 per metre becomes 0.00001 per unit.
  return units == eUCDistance_m ? v : v / converter.CExtVal(1.0, eUCDistance, units);
}
}  // namespace

double Track::SegmentX(int32_t anSegmentIndex, int32_t aeUnitsName) const {
  return DistanceOut(Units(), SegmentAt(anSegmentIndex).X, aeUnitsName);
}

double Track::SegmentY(int32_t anSegmentIndex, int32_t aeUnitsName) const {
  return DistanceOut(Units(), SegmentAt(anSegmentIndex).Y, aeUnitsName);
}

double Track::SegmentZ(int32_t anSegmentIndex, int32_t aeUnitsName) const {
  return DistanceOut(Units(), SegmentAt(anSegmentIndex).Z, aeUnitsName);
}

double Track::SegmentLength(int32_t anSegmentIndex, int32_t aeUnitsName) const {
  return DistanceOut(Units(), SegmentAt(anSegmentIndex).Length, aeUnitsName);
}

double Track::SegmentDistance(int32_t anSegmentIndex, int32_t aeUnitsName) const {
  // Distance at which the segment starts, so segment 1 answers 0.
  return DistanceOut(Units(), SegmentAt(anSegmentIndex).Distance, aeUnitsName);
}

double Track::SegmentInvRadius(int32_t anSegmentIndex, int32_t aeUnitsName) const {
  // The curvature is handed out instead of the radius, so a straight answers 0 and needs no
  // infinite value.
  return InverseDistanceOut(Units(), SegmentAt(anSegmentIndex).Curvature, aeUnitsName);
}

double Track::SegmentInvVerticalRadius(int32_t anSegmentIndex, int32_t aeUnitsName) const {
  return InverseDistanceOut(Units(), SegmentAt(anSegmentIndex).VerticalCurvature, aeUnitsName);
}

double Track::SegmentWindSpeed(int32_t anSegmentIndex, int32_t aeUnitsName) const {
  const double v = SegmentAt(anSegmentIndex).WindSpeed;
  return aeUnitsName == eUCSpeed_m_per_s ? v : Units().CExtVal(v, eUCSpeed, aeUnitsName);
}

double Track::SegmentWindDirection(int32_t anSegmentIndex, int32_t aeUnitsName) const {
  const double v = SegmentAt(anSegmentIndex).WindDirection;
  return aeUnitsName == eUCAngle_deg ? v : Units().CExtVal(v, eUCAngle, aeUnitsName);
}

double Track::SegmentBanking(int32_t anSegmentIndex) const { return SegmentAt(anSegmentIndex).Bank; }

double Track::SegmentGradient(int32_t anSegmentIndex) const { return SegmentAt(anSegmentIndex).Grade; }

double Track::SegmentGripModifierLocal(int32_t anSegmentIndex) const { return SegmentAt(anSegmentIndex).Grip; }

double Track::SegmentOffsetCx(int32_t anSegmentIndex) const { return SegmentAt(anSegmentIndex).OffsetCx; }

double Track::SegmentOffsetCzF(int32_t anSegmentIndex) const { return SegmentAt(anSegmentIndex).OffsetCzF; }

double Track::SegmentOffsetCzR(int32_t anSegmentIndex) const { return SegmentAt(anSegmentIndex).OffsetCzR; }

int32_t Track::SegmentGear(int32_t anSegmentIndex) const { return SegmentAt(anSegmentIndex).Gear; }

int32_t Track::SegmentEngineMap(int32_t anSegmentIndex) const { return SegmentAt(anSegmentIndex).EngineMap; }

int32_t Track::SegmentEnergyFunction(int32_t anSegmentIndex) const {
  return SegmentAt(anSegmentIndex).EnergyFunction;
}

double Track::SegmentEnergyData(int32_t anSegmentIndex) const { return SegmentAt(anSegmentIndex).EnergyData; }

double Track::SegmentParentElement(int32_t anSegmentIndex) const {
  return static_cast<double>(SegmentAt(anSegmentIndex).ParentElement);
}

double Track::SegmentHeading(int32_t anSegmentIndex) const {
  // The first segment has no segment of its own element before it: it takes the second one's heading.
  const int32_t s = anSegmentIndex == 1 ? 2 : anSegmentIndex;
  const TrackPiece& here = SegmentAt(s);
  const TrackPiece& before = SegmentAt(PreviousSegment(s));
  // The step between the two end points is the chord of the segment, so on an arc this is the
  // chord's direction and not the tangent at its end.
  const double dx = here.X - before.X;
  const double dy = here.Y - before.Y;
  const double base = dx != 0.0 ? std::atan(dy / dx) / kDegree : (kPi / 2.0) / kDegree;
  return DirectionFromBase(base, dx, dy);
}

platform::DoubleArray Track::SegmentDataTable() const {
  // Row 0 is not filled, so that row numbers match segment numbers, and one column beyond the
  // element columns takes the distance.
  platform::DoubleArray t(platform::Bounds{0, segmentCount_}, platform::Bounds{0, kElementColumns});
  for (int32_t s = 1; s <= segmentCount_; ++s) {
    const TrackPiece& seg = segments_[static_cast<std::size_t>(s)];
    t(s, eColX) = seg.X;
    t(s, eColY) = seg.Y;
    t(s, eColGrade) = seg.Grade;
    // The two radius columns hold curvatures here, unlike in the element table, where they hold
    // radii.
    t(s, eColRadius) = seg.Curvature;
    t(s, eColBank) = seg.Bank;
    t(s, eColGrip) = seg.Grip;
    t(s, eColGear) = seg.Gear;
    t(s, eColVerticalRadius) = seg.VerticalCurvature;
    t(s, eColEngineMap) = seg.EngineMap;
    t(s, eColWindSpeed) = seg.WindSpeed;
    t(s, eColWindDirection) = seg.WindDirection;
    t(s, eColOffsetCzF) = seg.OffsetCzF;
    t(s, eColOffsetCzR) = seg.OffsetCzR;
    t(s, eColOffsetCx) = seg.OffsetCx;
    t(s, eColEnergyFunction) = seg.EnergyFunction;
    t(s, eColEnergyData) = seg.EnergyData;
    t(s, kElementColumns) = seg.Distance;
  }
  return t;
}

int32_t Track::StartSegment(int32_t anElementIdx) const {
  // The number of elements comes from the records of the last Refresh, not from the current table,
  // so that it fits the segments. With no records at all it is -1 and each index is refused.
  const int32_t records = static_cast<int32_t>(elements_.size()) - 1;
  if (anElementIdx < 1 || anElementIdx > records) platform::RaiseSubscriptOutOfRange();
  const int32_t before = anElementIdx == 1 ? records : anElementIdx - 1;
  // An element begins one segment after the end of the element before it. For the start element
  // that is the lap's last segment, so NextSegment has to lead from there back to segment 1.
  return NextSegment(elements_[static_cast<std::size_t>(before)].LastSegment);
}

int32_t Track::FindApexSegment(int32_t anSegment) const {
  // Called only for its range check; the record is not used.
  SegmentAt(anSegment);
  if (segmentCount_ == 0) platform::RaiseSubscriptOutOfRange();  // there is no segment after it
  // The walk passes over equal magnitudes and stops before the magnitude falls; a lap whose magnitude
  // never falls is walked once, back to where it started (or, from the start record, to the last segment).
  const int32_t from = anSegment == 0 ? 1 : anSegment;
  const int32_t found = apex_[static_cast<std::size_t>(from)];
  // An entry of 0 means that the curvature magnitude falls nowhere on the lap.
  if (found != 0) return found;
  return anSegment == 0 ? segmentCount_ : anSegment;
}

int32_t Track::currentElement(int32_t anSegment) const {
  // After a complete Refresh each segment's element is the one whose segment range holds it.
  if (anSegment < 1 || anSegment > segmentCount_)
    platform::Raise(err::kDerivedTablesFailed, "Track.currentElement", "Segment not identified in element array");
  // The parent element was noted when the segment was cut, so no search through the elements is
  // needed.
  return segments_[static_cast<std::size_t>(anSegment)].ParentElement;
}

double Track::SegmentDirection(int32_t anSegment) const {
  // The direction belongs to the element, so its segments share one value even on an arc;
  // SegmentHeading follows the individual segment.
  return elementDirection_[static_cast<std::size_t>(currentElement(anSegment))];
}

}  // namespace velmora
