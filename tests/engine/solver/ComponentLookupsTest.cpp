// The prepared lookups the corner solver makes its evaluations with (tyre vertical force, strut wheel force and
// strut length, anti-roll bar force) give the components' own answers bit for bit on the sample single-seater,
// wherever a search walks: inside and outside the tables, on and between their ordinates, back and forth. So does
// the kept lookup of a tyre's free radius, on the sample's tyres and on tables of other shapes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "SampleCar.h"
#include "TestSupport.h"
#include "solver/VerticalLookups.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

using testing_support::Bits;
using namespace velmora;

namespace {

/// A walk of offsets [mm] from a centre: far out both ways, whole and part millimetres, back and forth.
const std::vector<double> kWalk = {0, 0.5, 1, 3.25, 2, -1, -7.5, 12, 40, 11.999, -60, 0.001, 5, 5, -2.5, 25, -0.25};

class ComponentLookups : public solver_testing::SampleCar {};

TEST_F(ComponentLookups, TyreForceAtOneSpeedAndCamber) {
  // Speeds and cambers on the table's ordinates, between them and beyond; deflections from none to far past
  // the last load.
  platform::DoubleArray sv(platform::Bounds{1, 298});
  for (int32_t corner : {ePosFL, ePosRR}) {
    const Tyre& tyre = Event().TyreSetModule().Tyres(corner);
    for (const double speed : {-5.0, 0.0, 25.0, 40.0, 63.0, 80.0, 120.0}) {
      for (const double camber : {-6.0, -4.0, -3.1, -2.0, 0.0, 1.5}) {
        const Tyre::ForceLookup lookup(tyre, speed, camber, sv);
        for (const double d : kWalk) {
          const double deflection = 12 + d;
          EXPECT_EQ(Bits(lookup(deflection)), Bits(tyre.TyreForce(speed, deflection, camber, sv)))
              << corner << " " << speed << " " << camber << " " << deflection;
        }
      }
    }
  }
}

TEST_F(ComponentLookups, StrutWheelForceAndLengthAtOneRackTravel) {
  for (int32_t corner : {ePosFL, ePosFR, ePosRL}) {
    const CDSusStrut& strut = Event().SuspensionModule().Strut(corner);
    for (const double rack : {-55.0, -40.0, -12.5, 0.0, 7.0, 40.0, 60.0}) {
      const MMaths::RowLookup wheelForce = strut.WheelForceLookup(rack);
      const CDSusStrut::StrutLengthLookup length(strut, rack);
      const double hubSetup = strut.HubPositionSetup();
      for (const double d : kWalk) {
        const double l = strut.StrutLengthSetup() + d;
        EXPECT_EQ(Bits(wheelForce(l)), Bits(strut.WheelForce(l, rack))) << corner << " " << rack << " " << l;
        EXPECT_EQ(Bits(length(hubSetup + d)), Bits(strut.StrutLengthAtHubPosition(hubSetup + d, rack)))
            << corner << " " << rack << " " << d;
        // Asides between the walk's steps (the corner's rates measured either side of its hub): each the
        // component's answer, whether it falls in the walk's last span or away from it, and the walk goes on
        // exact from where it was.
        for (const double aside : {d + 0.25, d - 0.25, -d - 3.5}) {
          const double la = strut.StrutLengthSetup() + aside;
          EXPECT_EQ(Bits(wheelForce.Aside(la)), Bits(strut.WheelForce(la, rack))) << corner << " " << rack << " " << la;
          EXPECT_EQ(Bits(length.Aside(hubSetup + aside)), Bits(strut.StrutLengthAtHubPosition(hubSetup + aside, rack)))
              << corner << " " << rack << " " << aside;
        }
      }
    }
  }
}

TEST_F(ComponentLookups, AntiRollBarForceWhileThePartnerKeepsItsLength) {
  // Left and right corners of both axles; a call with another partner length than the one prepared for
  // (the solver never makes one) is still ForceAntiRollBar's answer.
  const Suspension& s = Event().SuspensionModule();
  platform::DoubleArray sv(platform::Bounds{1, 298});
  for (int32_t corner : {ePosFL, ePosFR, ePosRL, ePosRR}) {
    const double setup = s.Strut(corner).StrutLengthSetup();
    const bool left = corner == ePosFL || corner == ePosRL;
    for (const double rack : {-40.0, 3.0, 50.0}) {
      const double partner = setup - 4.5;
      const Suspension::AntiRollBarLookup lookup(s, corner, partner, rack);
      for (const double d : kWalk) {
        for (const double other : {partner, partner + 1}) {
          const double l = left ? setup + d : other;
          const double r = left ? other : setup + d;
          double inFast = -1, inGeneral = -2;
          const double fast = lookup(0, 0, inFast, sv, l, r);
          const double general = s.ForceAntiRollBar(corner, 0, 0, inGeneral, sv, l, r, rack);
          EXPECT_EQ(Bits(fast), Bits(general)) << corner << " " << rack << " " << d << " " << other;
          EXPECT_EQ(Bits(inFast), Bits(inGeneral));
        }
      }
    }
  }
}

TEST_F(ComponentLookups, AntiRollBarBindingsFollowThePartnerOnASpanOfTheirOwn) {
  // A corner's solutions bind the prepared lookup to each partner length in turn: the partner's lengths walk
  // their own span, the corner's own lengths theirs. Bindings to partner lengths far apart, repeated, a bit
  // apart and back, with the own length walking between them, answer as ForceAntiRollBar, as a lookup made
  // for the partner length does, and as Rebind does from the same prepared lookup, bit for bit.
  const Suspension& s = Event().SuspensionModule();
  platform::DoubleArray sv(platform::Bounds{1, 298});
  for (int32_t corner : {ePosFL, ePosRR}) {
    const double setup = s.Strut(corner).StrutLengthSetup();
    const bool left = corner == ePosFL || corner == ePosRL;
    const Suspension::AntiRollBarLookup prepared(s, corner, 3.0);
    for (const double p : kWalk) {
      for (const double partner : {setup + p, std::nextafter(setup + p, 1e300), setup - p}) {
        const Suspension::AntiRollBarLookup::Binding bar = prepared.Bind(partner);
        const Suspension::AntiRollBarLookup made(s, corner, partner, 3.0);
        const Suspension::AntiRollBarLookup rebound = prepared.Rebind(partner);
        for (const double d : {p, -p, 0.25}) {
          const double l = left ? setup + d : partner;
          const double r = left ? partner : setup + d;
          double inGeneral = -2, inBound = -1, inMade = -3, inRebound = -4;
          const double general = s.ForceAntiRollBar(corner, 0, 0, inGeneral, sv, l, r, 3.0);
          EXPECT_EQ(Bits(prepared(bar, 0, 0, inBound, sv, l, r)), Bits(general)) << corner << " " << partner << " " << d;
          EXPECT_EQ(Bits(made(0, 0, inMade, sv, l, r)), Bits(general)) << corner << " " << partner << " " << d;
          EXPECT_EQ(Bits(rebound(0, 0, inRebound, sv, l, r)), Bits(general)) << corner << " " << partner << " " << d;
          EXPECT_EQ(Bits(inBound), Bits(inGeneral));
          EXPECT_EQ(Bits(inMade), Bits(inGeneral));
          EXPECT_EQ(Bits(inRebound), Bits(inGeneral));
        }
      }
    }
  }
}

TEST_F(ComponentLookups, AntiRollBarLookupOnSharedPagesAtEveryKindOfRackTravel) {
  // The bar pages of the sample's geometry share their ordinates, so a lookup told so locates the rack travel once
  // for both. At rack travels on the geometry's rack columns, between them, beyond both ends and at both zeros
  // (either sign, as the right corners read the columns turned), on all four corners, it answers as
  // ForceAntiRollBar and as the lookup that checks its pages itself, bit for bit, bound to partner lengths about
  // the set-up with the own length walking.
  const Suspension& s = Event().SuspensionModule();
  platform::DoubleArray sv(platform::Bounds{1, 298});
  for (int32_t corner : {ePosFL, ePosFR, ePosRL, ePosRR}) {
    const SuspVariable& geometry = s.Strut(corner).SuspVariable();
    ASSERT_TRUE(geometry.PageRowsRise(eSVPageARBInputAngle)) << corner;
    ASSERT_TRUE(geometry.PagesShareOrdinates(eSVPageARBInputAngle, eSVPageARBRatio)) << corner;
    const platform::DoubleArray table = geometry.SuspensionDataTables();
    std::vector<double> racks = {0.0, -0.0};
    const int32_t m = geometry.RackCount();
    for (int32_t j = 1; j <= m; ++j) {
      const double column = table(0, j, eSVPageARBInputAngle);
      racks.insert(racks.end(), {column, -column});
      if (j < m) racks.push_back((column + table(0, j + 1, eSVPageARBInputAngle)) / 2);
    }
    const double first = table(0, 1, eSVPageARBInputAngle);
    const double last = table(0, m, eSVPageARBInputAngle);
    racks.insert(racks.end(), {first - 25, last + 25, -(first - 25), -(last + 25)});
    const double setup = s.Strut(corner).StrutLengthSetup();
    const bool left = corner == ePosFL || corner == ePosRL;
    for (const double rack : racks) {
      const Suspension::AntiRollBarLookup shared(s, corner, rack, true, true);
      const Suspension::AntiRollBarLookup checked(s, corner, rack);
      for (const double partner : {setup, setup - 4.5, setup + 30}) {
        const Suspension::AntiRollBarLookup::Binding bar = shared.Bind(partner);
        const Suspension::AntiRollBarLookup::Binding own = checked.Bind(partner);
        for (const double d : kWalk) {
          const double l = left ? setup + d : partner;
          const double r = left ? partner : setup + d;
          double inGeneral = -2, inShared = -1, inChecked = -3;
          const double general = s.ForceAntiRollBar(corner, 0, 0, inGeneral, sv, l, r, rack);
          EXPECT_EQ(Bits(shared(bar, 0, 0, inShared, sv, l, r)), Bits(general)) << corner << " " << rack << " " << d;
          EXPECT_EQ(Bits(checked(own, 0, 0, inChecked, sv, l, r)), Bits(general)) << corner << " " << rack << " " << d;
          EXPECT_EQ(Bits(inShared), Bits(inGeneral)) << corner << " " << rack << " " << d;
          EXPECT_EQ(Bits(inChecked), Bits(inGeneral));
        }
      }
    }
  }
}

TEST_F(ComponentLookups, AntiRollBarLookupCopiesAnswerForTheirOwnCorner) {
  // A copy of a lookup that holds its own tables must hold its own copy of them: the source's room, reused for
  // the rear corner's lookup, would otherwise answer for that one. A lookup bound from a prepared one, and
  // copies and assignments of either kind, answer as ForceAntiRollBar for the front corner.
  const Suspension& s = Event().SuspensionModule();
  platform::DoubleArray sv(platform::Bounds{1, 298});
  const int32_t corner = ePosFL;
  const double setup = s.Strut(corner).StrutLengthSetup();
  const double partner = setup - 4.5;
  double in = 0;
  ASSERT_NE(s.ForceAntiRollBar(corner, 0, 0, in, sv, setup + 3, partner, 3.0),
            s.ForceAntiRollBar(ePosRL, 0, 0, in, sv, setup + 3, partner, 3.0));

  std::optional<Suspension::AntiRollBarLookup> source(std::in_place, s, corner, partner, 3.0);
  const Suspension::AntiRollBarLookup copy = *source;
  source.reset();
  source.emplace(s, ePosRL, partner, 3.0);
  const Suspension::AntiRollBarLookup prepared(s, corner, 3.0);
  const Suspension::AntiRollBarLookup bound = prepared.Rebind(partner);
  Suspension::AntiRollBarLookup fromShared = *source;
  fromShared = bound;
  Suspension::AntiRollBarLookup fromOwning = bound;
  fromOwning = copy;
  for (const double d : kWalk) {
    const double l = setup + d;
    double inGeneral = 0;
    const double general = s.ForceAntiRollBar(corner, 0, 0, inGeneral, sv, l, partner, 3.0);
    for (const Suspension::AntiRollBarLookup* lookup :
         std::initializer_list<const Suspension::AntiRollBarLookup*>{&copy, &bound, &fromShared, &fromOwning}) {
      double inFast = -1;
      EXPECT_EQ(Bits((*lookup)(0, 0, inFast, sv, l, partner)), Bits(general)) << d;
      EXPECT_EQ(Bits(inFast), Bits(inGeneral)) << d;
    }
  }
}

/// A loaded-radius table of pages at these cambers [deg], each with its own speed ordinates [m/s] (one list per
/// page, or the first list for every page), over these loads [N]; the radii fall with load, rise with speed and
/// camber, and bend, so that no blend of two values is exact by chance.
platform::DoubleArray RadiusTable(const std::vector<double>& cambers, const std::vector<std::vector<double>>& speeds,
                                  const std::vector<double>& loads) {
  std::vector<std::vector<std::vector<double>>> pages;
  for (std::size_t k = 0; k < cambers.size(); ++k) {
    std::vector<std::vector<double>> page{{cambers[k]}};
    page[0].insert(page[0].end(), loads.begin(), loads.end());
    for (const double speed : speeds[speeds.size() == 1 ? 0 : k]) {
      std::vector<double> row{speed};
      for (const double load : loads)
        row.push_back(330.0 + speed / 17.3 + speed * speed / 4111.0 + cambers[k] * 0.713 - load / 297.0 +
                      static_cast<double>(k) / 7.0);
      page.push_back(row);
    }
    pages.push_back(page);
  }
  return testing_support::Table3dFromPages(pages);
}

/// Cambers [deg] about a table's page ordinates: beyond both ends, on each, a page weight either side of the one at
/// or below which the lower page answers alone, between them, and not a number.
std::vector<double> CambersAbout(const std::vector<double>& ordinates) {
  std::vector<double> cambers{ordinates.front() - 1.0, std::numeric_limits<double>::quiet_NaN()};
  for (std::size_t k = 0; k < ordinates.size(); ++k) {
    cambers.push_back(ordinates[k]);
    if (k + 1 == ordinates.size()) break;
    const double step = ordinates[k + 1] - ordinates[k];
    for (const double w : {0.9e-6, 1.1e-6, 0.37, 0.5, 1.0 - 1e-7})
      cambers.push_back(ordinates[k] + w * step);
  }
  cambers.push_back(ordinates.back() + 2.5);
  return cambers;
}

TEST_F(ComponentLookups, TheKeptFreeRadiusIsTheTyresLoadedRadiusAtNoLoad) {
  // Tyres of the sample and of tables of other shapes: pages that share their speeds and pages with speeds of
  // their own, a load axis from no load and one about it (two columns blended), one page, and page ordinates that
  // do not rise. Each tyre's kept lookup answers as the tyre at no load, bit for bit, at cambers about every page
  // ordinate (the page weight either side of the one below which one page answers alone) and at speeds that walk
  // the rows back and forth, beyond them and not a number.
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  platform::DoubleArray sv(platform::Bounds{1, 298});
  const std::vector<double> speeds = {13.0, 0.0, -10.0, 40.0, 39.999, 61.5, 80.0, 120.0, kNaN, 5.0, 44.0, 79.0};
  struct Case {
    const char* name;
    std::vector<double> cambers;
    std::vector<std::vector<double>> speeds;
    std::vector<double> loads;
  };
  const std::vector<Case> cases = {
      {"pages sharing their speeds", {-4.0, -2.0, 0.5}, {{0.0, 40.0, 80.0}}, {0.0, 1500.0, 3000.0}},
      {"speeds of each page's own", {-4.0, -2.0, 0.5}, {{0.0, 40.0, 80.0}, {0.0, 25.0, 90.0}, {10.0, 50.0, 70.0}},
       {0.0, 1500.0, 3000.0}},
      {"loads about no load", {-3.0, 1.0}, {{0.0, 60.0}}, {-1000.0, 1000.0, 5000.0}},
      {"one page", {-1.5}, {{0.0, 40.0, 80.0}}, {0.0, 2500.0}},
      {"page ordinates that fall back", {0.0, -1.0, 2.0}, {{0.0, 40.0, 80.0}}, {0.0, 2500.0}},
  };
  const auto check = [&](const Tyre& tyre, const std::vector<double>& ordinates) {
    CornerRackKeep keep;
    const FreeRadiusLookup* lookup = keep.FreeRadius(ePosFL, tyre);
    ASSERT_NE(lookup, nullptr);
    for (const double camber : CambersAbout(ordinates))
      for (const double speed : speeds)
        EXPECT_EQ(Bits((*lookup)(speed, camber, sv)), Bits(tyre.LoadedRadius(speed, 0.0, camber, sv)))
            << "speed " << speed << ", camber " << camber;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Tyre tyre;
    tyre.SetIsFixedSpringRate(false);
    tyre.SetLoadedRadiusDataTable(RadiusTable(k.cambers, k.speeds, k.loads));
    check(tyre, k.cambers);
  }
  for (int32_t corner : {ePosFL, ePosRR}) {
    SCOPED_TRACE(corner);
    check(Event().TyreSetModule().Tyres(corner), {-4.0, -2.0, 0.0});
  }
}

TEST_F(ComponentLookups, AFreeRadiusIsKeptOnlyForATableTyreWhoseAnswersAtNoLoadCannotRaiseAndFollowsTheTyre) {
  // No lookup for a tyre of a fixed spring rate or one whose lookups at no load could raise (a value a lookup at
  // no load reads is not a number): the tyre answers. A corner asked with another tyre takes that tyre's lookup,
  // and a cleared keep finds it again.
  platform::DoubleArray sv(platform::Bounds{1, 298});
  Tyre fixed;
  fixed.SetRollingRadius(330);
  fixed.SetSpringRate(250);
  Tyre spoiled;
  spoiled.SetIsFixedSpringRate(false);
  platform::DoubleArray table = RadiusTable({-1.0, 1.0}, {{0.0, 50.0}}, {0.0, 2500.0});
  table(2, 1, 2) = std::numeric_limits<double>::quiet_NaN();
  spoiled.SetLoadedRadiusDataTable(table);
  Tyre first;
  first.SetIsFixedSpringRate(false);
  first.SetLoadedRadiusDataTable(RadiusTable({-1.0, 1.0}, {{0.0, 50.0}}, {0.0, 2500.0}));
  Tyre second;
  second.SetIsFixedSpringRate(false);
  second.SetLoadedRadiusDataTable(RadiusTable({-2.0, 3.0}, {{0.0, 30.0}}, {0.0, 2500.0}));
  ASSERT_NE(first.LoadedRadius(20.0, 0.0, 0.5, sv), second.LoadedRadius(20.0, 0.0, 0.5, sv));

  CornerRackKeep keep;
  EXPECT_EQ(keep.FreeRadius(ePosFL, fixed), nullptr);
  EXPECT_EQ(keep.FreeRadius(ePosFR, spoiled), nullptr);
  for (int32_t round = 0; round < 2; ++round) {
    for (const Tyre* tyre : {&first, &second, &first}) {
      const FreeRadiusLookup* lookup = keep.FreeRadius(ePosRL, *tyre);
      ASSERT_NE(lookup, nullptr);
      EXPECT_EQ(Bits((*lookup)(20.0, 0.5, sv)), Bits(tyre->LoadedRadius(20.0, 0.0, 0.5, sv)));
    }
    keep.Clear();
  }
}

}  // namespace
