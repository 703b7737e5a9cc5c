// Contour levels from the Z range, colour maps, and the fill colour of a Z value.
#include "format/Contouring.h"

#include <cmath>
#include <string>
#include <vector>

#include "format/PropertyBag.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

// Clamps a blending fraction to [0, 1]; NaN counts as 0.
double Fraction(double s) noexcept {
  // The test is negated because NaN fails every comparison; written as s <= 0.0 it would let NaN
  // through to the next line, which would return 1.0.
  if (!(s > 0.0)) return 0.0;
  return s < 1.0 ? s : 1.0;
}

// Also works downwards: from 200 to 100 with s = 0.25 gives 175. With s from Fraction the result
// stays between the two ends.
int32_t Channel(int32_t lo, int32_t hi, double s) noexcept {
  return static_cast<int32_t>(platform::RoundHalfEven(lo + (hi - lo) * s));
}

OleColor Blend(OleColor lo, OleColor hi, double s) noexcept {
  return Rgb(Channel(RedOf(lo), RedOf(hi), s), Channel(GreenOf(lo), GreenOf(hi), s), Channel(BlueOf(lo), BlueOf(hi), s));
}

// One entry of a built-in map: a position from 0 to 1 and its colour.
struct Stop {
  double position;
  OleColor color;
};

constexpr Stop kRainbow[] = {{0, bkcColorViolet},     {0.14, bkcColorDarkViolet}, {0.28, bkcColorDodgerBlue},
                             {0.42, bkcColorLimeGreen}, {0.56, bkcColorYellow},    {0.71, bkcColorOrange},
                             {0.85, bkcColorRed},       {1, bkcColorIndianRed}};

}  // namespace

// The two enumerated settings are range-checked here, but the interval and the interval count are
// not, so AutoSetContours tests them for being above zero itself.
const FormatProperties<ContouringSettings>& Contouring::Properties() {
  static const FormatProperties<ContouringSettings> properties = [] {
    using F = ContouringSettings;
    FormatProperties<F> p("Contouring");
    p.Add("AutoSetContoursType", &F::autoSetContoursType, bkcAutoSetByIntervalCount)
        .Check(InRange<bkcAutoSetOff, bkcAutoSetByIntervalCount>);
    p.Add("AutoSetInterval", &F::autoSetInterval, 1.0);
    p.Add("AutoSetIntervalCount", &F::autoSetIntervalCount, 10);
    p.Add("ColorMap", &F::colorMapType, bkcColorMapRainbow).Check(InRange<bkcColorMapNone, bkcColorMapLandSeaLight>);
    p.Add("InterpolateColors", &F::interpolateColors, false);
    return p;
  }();
  return properties;
}

void Contouring::SetAutoSetContoursType(int32_t type) { Set(&ContouringSettings::autoSetContoursType, type); }

void Contouring::SetAutoSetInterval(double interval) { Set(&ContouringSettings::autoSetInterval, interval); }

void Contouring::SetAutoSetIntervalCount(int32_t count) { Set(&ContouringSettings::autoSetIntervalCount, count); }

void Contouring::SetColorMapType(int32_t type) { Set(&ContouringSettings::colorMapType, type); }

void Contouring::SetInterpolateColors(bool interpolate) { Set(&ContouringSettings::interpolateColors, interpolate); }

// Uses the level index from StopIndex and the level below it. For z = 15 with i at level 20 and
// level 10 beneath, the result is level 10's Color, or with interpolation the midpoint between
// that and level 20's ColorBelow.
OleColor Contouring::FindColor(double zValue, bool isColorBelow) const noexcept {
  const int32_t n = contours_.Count();
  if (n == 0) return kColorWithoutLevels;
  const int32_t i = contours_.StopIndex(zValue);
  // An index equal to the count means no level stops the value, so the top level's colour applies.
  if (i == n) return contours_.At(n - 1).Color();
  const Contour& at = contours_.At(i);
  // Tested before the i == 0 case so that a value on the lowest level can still get that level's
  // own Color.
  if (std::fabs(zValue - at.Value()) < Contours::kOnLevelTolerance) return isColorBelow ? at.ColorBelow() : at.Color();
  if (i == 0) return at.ColorBelow();
  const Contour& below = contours_.At(i - 1);
  if (!s_.interpolateColors) return below.Color();
  // Two levels of equal value would make this 0/0 or infinite; Fraction turns either into a usable
  // blend.
  const double s = Fraction((zValue - below.Value()) / (at.Value() - below.Value()));
  return Blend(below.Color(), at.ColorBelow(), s);
}

OleColor Contouring::BlendColor(double t, OleColor colorHi, OleColor colorLo, double valueHi, double valueLo) noexcept {
  // Covers equal, reversed and NaN bounds, so the division below always has a positive divisor.
  if (!(valueHi - valueLo > 0.0)) return colorLo;
  return Blend(colorLo, colorHi, Fraction((t - valueLo) / (valueHi - valueLo)));
}

void Contouring::AutoSetContours(double zMin, double zMax) {
  // With automatic levels off the existing levels stay and are only recoloured.
  if (s_.autoSetContoursType != bkcAutoSetByInterval && s_.autoSetContoursType != bkcAutoSetByIntervalCount) {
    ApplyColorMap();
    return;
  }
  // Work out the new levels first: a count that cannot be held fails before anything changes.
  const double range = zMax - zMin;
  double step = 0.0;
  int32_t n = 0;
  const bool byInterval = s_.autoSetContoursType == bkcAutoSetByInterval;
  // An unusable interval or count leaves n at 0, so the list is replaced by an empty one.
  const bool stepUsable = byInterval ? s_.autoSetInterval > 0.0 : s_.autoSetIntervalCount > 0;
  if (stepUsable) {
    step = byInterval ? s_.autoSetInterval : range / s_.autoSetIntervalCount;
    // By count, a zero range gives a zero step, and this test keeps it from reaching the division
    // as 0/0.
    if (byInterval || step > 0.0) {
      // The last level need not meet zMax. Over a range of 10, interval 3 gives 3 steps and ends
      // at 9, interval 6 gives 2 and ends at 12, and interval 4 gives 2.5, rounded to the even 2,
      // ending at 8.
      const double q = platform::RoundHalfEven(range / step);
      // Negated so that NaN is refused too; casting NaN or an out-of-range double to int32_t is
      // undefined.
      if (!(q >= -2147483648.0 && q <= 2147483647.0))
        platform::Raise(platform::err::kOverflow, "bkSurface.Contouring",
                        "Overflow: the contour level count (ZMax - ZMin) / interval cannot be held");
      n = static_cast<int32_t>(q);
    }
  }
  // Past the limit the step is widened so that the capped number of intervals still spans the
  // whole range.
  if (n > kMaxAutoIntervals) {
    n = kMaxAutoIntervals;
    step = range / kMaxAutoIntervals;
  }
  std::vector<std::shared_ptr<Contour>> levels;
  if (n > 0) {
    levels.reserve(static_cast<std::size_t>(n) + 1);
    double v = zMin;
    // n intervals need n + 1 levels, hence k <= n.
    for (int32_t k = 0; k <= n; ++k) {
      levels.push_back(std::make_shared<Contour>());
      // The -1 colours keep a new contour's black until ApplyColorMap runs.
      levels.back()->SetLevel(v, -1, -1);
      v += step;
    }
  }

  // Without a chosen map, the old levels' colours are sampled into the working map. This must come
  // before Replace, because BuildColorMap reads contours_; the flag then lets ApplyColorMap spread
  // those colours over the new levels.
  if (s_.colorMapType == bkcColorMapNone) {
    BuildColorMap();
    colorMapFromContours_ = true;
  }
  contours_.Replace(std::move(levels));
  ApplyColorMap();
}

void Contouring::BuildColorMap() {
  ColorMap& map = workingColorMap_;
  // Add merges into whatever is there, so stops of the previous map would otherwise remain.
  map.RemoveAll();
  auto addStops = [&map](std::initializer_list<Stop> stops) {
    for (const Stop& s : stops) map.Add(s.position, s.color);
  };
  switch (s_.colorMapType) {
    case bkcColorMapNone: {
      const int32_t n = contours_.Count();
      if (n < 1) break;
      const double first = contours_.Item(0)->Value();
      const double range = contours_.Item(n - 1)->Value() - first;
      // A single level, or levels all at one value, cannot be scaled to 0 to 1 and leaves the map
      // empty.
      if (!(range > 0.0)) break;
      for (int32_t i = 0; i < n; ++i) {
        const double v = contours_.Item(i)->Value();
        // Levels at 0, 5 and 20 become stops at 0, 0.25 and 1, each with its level's own Color.
        map.Add((v - first) / range, FindColor(v, false));
      }
      break;
    }
    case bkcColorMapBlueRed:
      addStops({{0, bkcColorRoyalBlue}, {0.5, bkcColorMediumVioletRed}, {1, bkcColorRed}});
      map.SetIsStriped(false);
      break;
    case bkcColorMapRedBlue:
      addStops({{0, bkcColorRed}, {0.5, bkcColorMediumVioletRed}, {1, bkcColorRoyalBlue}});
      map.SetIsStriped(false);
      break;
    case bkcColorMapRainbow:
    case bkcColorMapRainbowStriped:
      for (const Stop& s : kRainbow) map.Add(s.position, s.color);
      if (s_.colorMapType == bkcColorMapRainbowStriped) {
        map.SetIsStriped(true);
        map.SetStripeColor(bkcColorWhiteSmoke);
      } else {
        map.SetIsStriped(false);
      }
      break;
    case bkcColorMapRainbowReverse: {
      constexpr std::size_t last = std::size(kRainbow) - 1;
      // Only the colours are reversed while the positions stay: 0.14, index 1, takes red from
      // index 6.
      for (std::size_t k = 0; k <= last; ++k) map.Add(kRainbow[k].position, kRainbow[last - k].color);
      map.SetIsStriped(false);
      break;
    }
    case bkcColorMapZebraStriped:
      // Any blend of two black stops is black, so the contrast comes from the stripe colour alone.
      addStops({{0, bkcColorBlack}, {1, bkcColorBlack}});
      map.SetIsStriped(true);
      map.SetStripeColor(bkcColorWhiteSmoke);
      break;
    case bkcColorMapLandSeaDark:
      addStops({{0, bkcColorDarkBlue}, {0.5, bkcColorWhite}, {1, bkcColorSaddleBrown}});
      map.SetIsStriped(false);
      break;
    case bkcColorMapLandSeaLight:
      addStops({{0, bkcColorLightSkyBlue}, {0.5, bkcColorWhite}, {1, bkcColorNavajoWhite}});
      map.SetIsStriped(false);
      break;
    default:  // bkcColorMapUser is never built; other values build nothing
      break;
  }
}

// Picks the map, rebuilding a built-in one each time, then scales each level's value to t between
// the first and last level and looks up its colour there.
void Contouring::ApplyColorMap() {
  const ColorMap* map = &workingColorMap_;
  if (s_.colorMapType == bkcColorMapUser) {
    map = &userColorMap_;
  } else if (s_.colorMapType != bkcColorMapNone) {
    BuildColorMap();
  }
  // No map was chosen and none was sampled, so the levels keep the colours they have.
  if (s_.colorMapType == bkcColorMapNone && !colorMapFromContours_) return;
  const int32_t n = contours_.Count();
  const int32_t m = map->Count();
  if (n <= 0 || m <= 0) return;
  const double first = contours_.Item(0)->Value();
  const double range = contours_.Item(n - 1)->Value() - first;
  for (int32_t i = 0; i < n; ++i) {
    Contour& c = *contours_.Item(i);
    // When first and last level coincide, t is 0, which avoids dividing by zero and gives the
    // map's first colour.
    const double t = range == 0.0 ? 0.0 : (c.Value() - first) / range;
    if (t <= 0.0) {
      c.SetColor(map->Item(0)->Color());
      c.SetColorBelow(map->Item(0)->Color());
    } else if (t >= 1.0) {
      c.SetColor(map->Item(m - 1)->Color());
      c.SetColorBelow(map->Item(m - 1)->Color());
    } else {
      for (int32_t j = 1; j < m; ++j) {
        const ColorLevel& hi = *map->Item(j);
        // The first stop at or above t closes the segment. In the rainbow, t = 0.21 falls between
        // 0.14 and 0.28 and blends dark violet and dodger blue half and half.
        if (hi.Value() >= t) {
          const ColorLevel& lo = *map->Item(j - 1);
          const OleColor color = BlendColor(t, hi.Color(), lo.Color(), hi.Value(), lo.Value());
          c.SetColor(color);
          c.SetColorBelow(color);
          break;
        }
      }
    }
    // Comes last because the branches above have just set ColorBelow to the map colour; Color
    // itself is kept.
    if (map->IsStriped()) c.SetColorBelow(map->StripeColor());
  }
}

// The user's own colour map is not reset here.
void Contouring::ApplyDefaults() {
  s_ = Properties().Initial();
  workingColorMap_.Clear();
  contours_.Clear();
}

void Contouring::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  Properties().Write(prefix, bag, s_);
  // The contour list must be written before the working map: they share the prefix, and
  // ReadProperties takes the map's count from occurrence 1 of the "Count" key.
  contours_.WriteProperties(prefix, bag);
  workingColorMap_.WriteProperties(prefix, bag);
  userColorMap_.WriteProperties(Key(prefix, "UserColorMap."), bag);
}

void Contouring::ReadProperties(std::string_view prefix, const PropertyBag& bag) {
  const ContouringSettings settings = Properties().Read(prefix, bag);
  // The lists are read into scratch lists and taken over only when everything has been read.
  bksurface::Contours contours;
  contours.ReadProperties(prefix, bag);
  ColorMap working;
  working.ReadProperties(prefix, bag, 1);
  const std::string userPrefix = Key(prefix, "UserColorMap.");
  // Without a stored user map the current one is kept, not emptied.
  const bool userStored = bag.Contains(Key(userPrefix, "Count"));
  ColorMap user;
  if (userStored) user.ReadProperties(userPrefix, bag);

  s_ = settings;
  contours_.Replace(contours.TakeLevels());
  workingColorMap_.TakeLevelsOf(working);
  if (userStored) userColorMap_.TakeLevelsOf(user);
}

}  // namespace bksurface
