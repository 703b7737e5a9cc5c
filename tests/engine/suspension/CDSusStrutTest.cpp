// The strut model: strut point counts, strut force, the strut and hub-to-strut tables with fixed
// characteristics and with geometry, their lookups, build failures and the "VST-" dump.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "utilities/CLog.h"

using testing_support::Catch;
using testing_support::Raised;

using platform::Bounds;
using platform::DoubleArray;
using velmora::CDSusStrut;
using velmora::Suspension;

namespace {

constexpr int32_t kFL = velmora::ePosFL;

// A suspension whose front-left corner has the given travels, spring 100 N/mm, damper preload 50 N,
// setup strut length 200 mm and a fixed velocity ratio 1.5, refreshed.
std::unique_ptr<Suspension> Corner(double bump, double droop, bool fixed = true) {
  auto s = std::make_unique<Suspension>();
  s->SetBumpTravel(kFL, bump);
  s->SetDroopTravel(kFL, droop);
  s->SetSpringRate(kFL, 100);
  s->SetDamperPreload(kFL, 50);
  s->SetStrutLengthSetup(kFL, 200);
  s->SetVelocityRatioFixed(kFL, 1.5);
  s->SetIsFixedCharacteristics(fixed);
  s->Refresh();
  return s;
}

// Geometry over strut lengths 195 to 205 mm and rack travels -20, 0, 20 mm: hub falling 1.2 mm per mm of
// strut length, rising 0.05 mm per mm of rack; velocity ratio 1.2 at zero rack, changing by `ratioSlope` per mm.
DoubleArray Geometry(const std::vector<double>& racks = {-20, 0, 20}, double ratioSlope = 0) {
  const double lengths[] = {195, 200, 205};
  const int32_t m = static_cast<int32_t>(racks.size());
  DoubleArray t(Bounds{0, 3}, Bounds{0, m}, Bounds{0, 12});
  for (int32_t k = 1; k <= 12; ++k) {
    for (int32_t i = 1; i <= 3; ++i) t(i, 0, k) = lengths[i - 1];
    for (int32_t j = 1; j <= m; ++j) t(0, j, k) = racks[j - 1];
    for (int32_t i = 1; i <= 3; ++i)
      for (int32_t j = 1; j <= m; ++j)
        t(i, j, k) = k == 1   ? (205 - lengths[i - 1]) * 1.2 + 0.05 * racks[j - 1]
                     : k == 2 ? 1.2 + ratioSlope * racks[j - 1]
                              : 1.0;
  }
  return t;
}

// The strut lengths of the strut table, full bump first.
std::vector<double> Lengths(const CDSusStrut& strut) {
  std::vector<double> out;
  const CDSusStrut::Tables& t = strut.StrutTables();
  for (int32_t e = 1; e <= t.nStrut; ++e) out.push_back(t.strut(e, 0, velmora::eStrutPageStrutForce));
  return out;
}

}  // namespace

TEST(CDSusStrut, OnePointPerMillimetreWithoutARepeatedFullBumpRow) {
  const struct {
    double bump, droop;
    int32_t points;
  } cases[] = {{30, 2, 33}, {30, 3, 34}, {31, 2, 34}, {30.4, 2, 34}, {1.2, 0, 3}, {0.3, 1.7, 3}, {30.1, 2.9, 34}};
  for (const auto& c : cases) {
    auto s = Corner(c.bump, c.droop);
    CDSusStrut& strut = s->Strut(kFL);
    strut.BuildStrutTable(*s, 300, 1000, 1.5, false);
    EXPECT_EQ(strut.StrutTables().nStrut, c.points) << c.bump << " + " << c.droop;
    const std::vector<double> lengths = Lengths(strut);
    EXPECT_DOUBLE_EQ(lengths.front(), 200 - c.bump) << "point 1 at full bump";
    EXPECT_DOUBLE_EQ(lengths.back(), 200 + c.droop) << "the last point at full droop";
    for (std::size_t e = 1; e < lengths.size(); ++e)
      EXPECT_LT(lengths[e - 1], lengths[e]) << c.bump << " + " << c.droop << " at point " << e + 1;
  }
}

TEST(CDSusStrut, TooLittleTravelFailsAndKeepsTheTablesInUse) {
  auto s = Corner(30, 2);
  CDSusStrut& strut = s->Strut(kFL);
  strut.BuildStrutTable(*s, 300, 1000, 1.5, false);
  const double before = strut.WheelForce(190, 0);
  const struct {
    double bump, droop;
    const char* count;
  } cases[] = {{0.8, 0, "  2"}, {1, 0, "  2"}, {0.3, 0.7, "  2"}, {0, 0, "  1"}};
  for (const auto& c : cases) {
    strut.SetBumpTravel(c.bump);
    strut.SetDroopTravel(c.droop);
    const Raised r = Catch([&] { strut.BuildStrutTable(*s, 300, 5000, 1.5, false); });
    EXPECT_EQ(r.number, velmora::err::kDerivedTablesFailed);
    EXPECT_EQ(r.source, "CDSusStrut.BuildStrutTable");
    EXPECT_EQ(r.description, std::string("There was a problem building the strut tables. Error was: More points than") +
                                 c.count + " are needed to build a credible suspension strut");
    EXPECT_EQ(strut.StrutTables().nStrut, 33);
    EXPECT_EQ(strut.SpringForceAtFullDroop(), 1000);
    EXPECT_EQ(strut.WheelForce(190, 0), before);
  }
}

TEST(CDSusStrut, FixedCharacteristicsHubPositionsFollowTheFixedRatio) {
  auto s = Corner(30, 2);
  CDSusStrut& strut = s->Strut(kFL);
  strut.SetRideHeightSetupRef(40);
  strut.BuildStrutTable(*s, 300, 1000, 1.5, false);
  const CDSusStrut::Tables& t = strut.StrutTables();
  ASSERT_EQ(t.nRack, 1);
  const int32_t row = 33 - 12;  // strut length 190 mm
  EXPECT_EQ(t.strut(row, 0, velmora::eStrutPageHubPosition), 190);
  EXPECT_DOUBLE_EQ(t.strut(row, 1, velmora::eStrutPageHubPosition), 15);
  for (double rack : {-50.0, 0.0, 30.0}) EXPECT_DOUBLE_EQ(strut.StrutLengthAtHubPosition(15, rack), 190);
  EXPECT_EQ(strut.HubPositionSetup(), 0);
  EXPECT_EQ(strut.RideHeightOffset(), 300 - 40);
  // Wheel force is strut force over the velocity ratio; the per-rack values hold for every rack travel.
  EXPECT_DOUBLE_EQ(strut.WheelForce(190, 0), strut.StrutForce(190) / 1.5);
  for (double rack : {-40.0, 0.0, 25.0}) {
    EXPECT_DOUBLE_EQ(strut.WheelForceFullBump(rack), strut.StrutForce(170) / 1.5);
    EXPECT_DOUBLE_EQ(strut.HubPositionFullBump(rack), 45);
    EXPECT_DOUBLE_EQ(strut.HubPositionFullDroop(rack), -3);
  }
}

TEST(CDSusStrut, StrutForceIsHeldAtFullBumpButNotAtFullDroop) {
  auto s = Corner(30, 2);
  CDSusStrut& strut = s->Strut(kFL);
  strut.BuildStrutTable(*s, 300, 1000, 1.5, false);
  // Preload 50 N, spring 1000 N at full droop (202 mm) plus 100 N/mm of compression.
  EXPECT_DOUBLE_EQ(strut.StrutForce(202), 1050);
  EXPECT_DOUBLE_EQ(strut.StrutForce(190), 1050 + 1200);
  EXPECT_DOUBLE_EQ(strut.StrutForce(170), 1050 + 3200);
  EXPECT_DOUBLE_EQ(strut.StrutForce(160), strut.StrutForce(170));
  EXPECT_DOUBLE_EQ(strut.StrutForce(207), 1050 - 500);
  EXPECT_DOUBLE_EQ(strut.SpringForce(3), 1300);
  EXPECT_EQ(strut.PreloadForce(), 50);
}

TEST(CDSusStrut, BumpRubberTouchesWithinItsFreeHeightOfFullBump) {
  auto s = Corner(30, 2);
  CDSusStrut& strut = s->Strut(kFL);
  DoubleArray pairs(Bounds{0, 1}, Bounds{0, 1});
  pairs(1, 0) = 400;
  pairs(1, 1) = 2;
  strut.BumpRubber().SetForceDisplacementTable(pairs);
  strut.BumpRubber().SetFreeHeight(10);
  strut.BuildStrutTable(*s, 300, 0, 1.5, false);
  // Total travel 32 mm: the rubber touches at a compression of 22 mm (strut length 180 mm).
  EXPECT_DOUBLE_EQ(strut.StrutForce(180), 50 + 2200);
  EXPECT_DOUBLE_EQ(strut.StrutForce(179), 50 + 2300 + 200);
  EXPECT_DOUBLE_EQ(strut.StrutForce(170), 50 + 3200 + 2000);
  EXPECT_DOUBLE_EQ(strut.StrutTables().strut(1, 1, velmora::eStrutPageStrutForce), 50 + 3200 + 2000);
}

TEST(CDSusStrut, GeometryHubPositionsAreInterpolatedAndExtendedWithTheRatio) {
  // Droop 5 mm ends at the geometry's last strut length (205 mm); droop 10 mm goes 5 mm beyond it.
  for (double droop : {5.0, 10.0}) {
    SCOPED_TRACE(droop);
    auto s = Corner(10, droop, false);
    CDSusStrut& strut = s->Strut(kFL);
    s->SuspVariable(kFL).SetSuspensionDataTables(Geometry());
    strut.BuildStrutTable(*s, 300, 1000, 1.5, false);
    const CDSusStrut::Tables& t = strut.StrutTables();
    ASSERT_EQ(t.nRack, 3);
    ASSERT_EQ(t.nStrut, 11 + static_cast<int32_t>(droop));
    EXPECT_EQ(t.zeroRackColumn, 2);
    EXPECT_DOUBLE_EQ(strut.HubPositionSetup(), 6);
    EXPECT_DOUBLE_EQ(strut.RideHeightOffset(), 300 - 6);
    // Row e lies at strut length 189 + e: outside 195 to 205 mm the hub goes on at the velocity ratio 1.2.
    for (int32_t e = 1; e <= t.nStrut; ++e) {
      const double length = 189 + e;
      for (int32_t r = 1; r <= 3; ++r) {
        const double rack = t.rackTravels(r - 1);
        EXPECT_NEAR(t.strut(e, r, velmora::eStrutPageHubPosition), (205 - length) * 1.2 + 0.05 * rack, 1e-9)
            << length << " " << rack;
        EXPECT_NEAR(t.strut(e, r, velmora::eStrutPageWheelForce), strut.StrutForce(length) / 1.2, 1e-9);
      }
    }
    // The hub-to-strut table inverts the hub positions, also beyond the geometry's own rows.
    EXPECT_EQ(t.nHub, 5);
    for (double length : {190.0, 193.5, 200.0, 204.0, 200.0 + droop})
      for (double rack : {-20.0, -5.0, 0.0, 20.0})
        EXPECT_NEAR(strut.StrutLengthAtHubPosition((205 - length) * 1.2 + 0.05 * rack, rack), length, 1e-9)
            << length << " " << rack;
    // The per-rack limits extend linearly beyond the rack points.
    EXPECT_NEAR(strut.HubPositionFullBump(40), 18 + 2, 1e-9);
    EXPECT_NEAR(strut.HubPositionFullDroop(-40), (5 - droop) * 1.2 - 2, 1e-9);
  }
}

TEST(CDSusStrut, BothFullHubPositionsTogetherAreEachOnesOwnAnswerAndRaiseAsItDoes) {
  // Three rack columns (located once for both ends) and one (held at every rack travel): at and between the rack
  // points, beyond both ends, at -0, where the extrapolation overflows and at a rack travel that is not a number,
  // the pair is the two lookups' answers bit for bit, or raises the error the first of them raises.
  auto geometric = Corner(10, 5.0, false);
  geometric->SuspVariable(kFL).SetSuspensionDataTables(Geometry());
  geometric->Strut(kFL).BuildStrutTable(*geometric, 300, 1000, 1.5, false);
  auto fixed = Corner(30, 2);
  fixed->Strut(kFL).BuildStrutTable(*fixed, 300, 1000, 1.5, false);
  const double nan = std::nan("");
  for (velmora::Suspension* s : {geometric.get(), fixed.get()}) {
    const CDSusStrut& strut = s->Strut(kFL);
    SCOPED_TRACE(strut.StrutTables().nRack);
    const double first = strut.StrutTables().rackTravels(0);
    for (const double rack : {first, first - 7.5, -20.0, -5.0, -0.0, 0.0, 0.25, 13.0, 20.0, 33.0, 1e307, -1e307,
                              1e308, nan}) {
      SCOPED_TRACE(rack);
      double droop = 0.0;
      double bump = 0.0;
      int32_t pairError = 0;
      try {
        strut.HubPositionsFull(rack, droop, bump);
      } catch (const platform::Error& e) {
        pairError = e.Number();
      }
      int32_t ownError = 0;
      double ownDroop = 0.0;
      double ownBump = 0.0;
      try {
        ownDroop = strut.HubPositionFullDroop(rack);
        ownBump = strut.HubPositionFullBump(rack);
      } catch (const platform::Error& e) {
        ownError = e.Number();
      }
      EXPECT_EQ(pairError, ownError);
      if (ownError != 0) continue;
      EXPECT_EQ(std::bit_cast<uint64_t>(droop), std::bit_cast<uint64_t>(ownDroop));
      EXPECT_EQ(std::bit_cast<uint64_t>(bump), std::bit_cast<uint64_t>(ownBump));
    }
  }
}

TEST(CDSusStrut, GeometryWithoutAZeroRackOrdinateCannotBeBuilt) {
  auto s = Corner(10, 5, false);
  CDSusStrut& strut = s->Strut(kFL);
  s->SuspVariable(kFL).SetSuspensionDataTables(Geometry({-30, -10, 10, 30}));
  const Raised r = Catch([&] { strut.BuildStrutTable(*s, 300, 1000, 1.5, false); });
  EXPECT_EQ(r.number, velmora::err::kDerivedTablesFailed);
  EXPECT_EQ(r.source, "CDSusStrut.BuildStrutTable");
  EXPECT_EQ(r.description,
            "There was a problem building the strut tables. Error was: Input suspension data tables don't contain a 0 "
            "rack steer ordinate value");
  EXPECT_EQ(strut.StrutTables().nStrut, 0) << "nothing was taken into use";
}

TEST(CDSusStrut, ASetupStrutLengthOutsideTheGeometryIsLoggedAndExtrapolated) {
  testing_support::ScratchFolder dir;
  testing_support::TestEngine engine;  // the build logs to the run log of the suspension's engine state
  bku::CLog& log = engine.RunLog();
  log.Initialise(dir.File("log.txt"), 50000, false, false, platform::Variant("test"));
  log.StartLogging();
  std::vector<std::string> lines;
  log.EntryLogged.Subscribe([&](const std::string& line, bku::ELogAction) { lines.push_back(line); });
  const struct {
    double setup;
    const char* warning;
  } cases[] = {
      {210, "Front Left Setup strut length is longer than max value in input data. Hub position will be "
            "extrapolated, other values will be clipped."},
      {190, "Front LeftSetup strut length is less than min value in input data. Hub position will be extrapolated, "
            "other values will be clipped."},
  };
  for (const auto& c : cases) {
    lines.clear();
    auto s = Corner(10, 5, false);
    s->SetEnvironment(&engine);
    s->SetStrutLengthSetup(kFL, c.setup);
    s->Refresh();
    s->SuspVariable(kFL).SetSuspensionDataTables(Geometry());
    s->Strut(kFL).BuildStrutTable(*s, 300, 1000, 1.5, false);
    EXPECT_DOUBLE_EQ(s->Strut(kFL).HubPositionSetup(), (205 - c.setup) * 1.2);
    ASSERT_EQ(lines.size(), 1u) << c.setup;
    EXPECT_NE(lines[0].find(c.warning), std::string::npos) << lines[0];
  }
}

TEST(CDSusStrut, DumpListsEveryPointFromFullDroopInTheZeroRackColumn) {
  testing_support::ScratchFolder dir;
  testing_support::DecimalSeparatorScope dot('.');
  testing_support::TestEngine engine;  // the dump goes to the diagnostics folder of the suspension's engine state
  engine.SetDiagnosticsFolder(dir.File("diag/"));
  auto s = Corner(10, 5, false);
  s->SetEnvironment(&engine);
  s->SuspVariable(kFL).SetSuspensionDataTables(Geometry());
  s->Strut(kFL).BuildStrutTable(*s, 300, 1000, 1.5, true);
  const std::string text = testing_support::ReadBytes(dir.File("diag/VST-Front Left.txt"));
  ASSERT_FALSE(text.empty());
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  // The file writer ends the text with one more line end.
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[0], "idx\tSD\tHD\tSF\tHF\tSL\tVR\tHK\tSK");
  // Full droop: no compression, no hub travel, force 1050 N (wheel 875 N), strut length 205 mm, no rates yet.
  EXPECT_EQ(lines[1], "0\t0\t0\t1050\t875\t205\t1.2\t0\t0");
  // One millimetre in: the strut rate is the spring's, the wheel rate that over the velocity ratio squared.
  EXPECT_EQ(lines[2], "1\t1\t1.2\t1150\t958.333\t204\t1.2\t69.4444\t100");
  EXPECT_EQ(lines[16].substr(0, 6), "15\t15\t");
}

// A suspension made alone has no diagnostics folder: its build writes no dump, neither into the working
// folder nor anywhere else.
TEST(CDSusStrut, ASuspensionWithoutAnEngineStateWritesNoDump) {
  testing_support::ScratchFolder dir;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  auto s = Corner(10, 5, false);
  s->SuspVariable(kFL).SetSuspensionDataTables(Geometry());
  const auto r = testing_support::Catch([&] { s->Strut(kFL).BuildStrutTable(*s, 300, 1000, 1.5, true); });
  std::filesystem::current_path(before);
  EXPECT_EQ(r.number, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  EXPECT_GT(s->Strut(kFL).StrutTables().nStrut, 0) << "the tables are built all the same";
}

TEST(CDSusStrut, DumpWheelRateUsesTheZeroRackColumnThroughout) {
  testing_support::ScratchFolder dir;
  testing_support::DecimalSeparatorScope dot('.');
  testing_support::TestEngine engine;
  engine.SetDiagnosticsFolder(dir.Path());
  // The velocity ratio is 1.0 in the first rack column and 1.2 in the zero column: the wheel rate must come
  // from the forces and hub positions of the same column.
  auto s = Corner(10, 5, false);
  s->SetEnvironment(&engine);
  s->SuspVariable(kFL).SetSuspensionDataTables(Geometry({-20, 0, 20}, 0.01));
  s->Strut(kFL).BuildStrutTable(*s, 300, 1000, 1.5, true);
  const std::string text = testing_support::ReadBytes(dir.File("VST-Front Left.txt"));
  const std::size_t second = text.find("\r\n1\t");
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_EQ(text.substr(second + 2, text.find("\r\n", second + 2) - second - 2),
            "1\t1\t1.2\t1150\t958.333\t204\t1.2\t69.4444\t100");
}

TEST(CDSusStrut, AComponentMadeWhenAskedForIsWhatAStrutMadeWithItHolds) {
  // Positions 1 to 7, each given before the components are asked for, and the front-left given again after.
  for (int32_t p = velmora::ePosF; p <= velmora::ePosRR; ++p) {
    SCOPED_TRACE(p);
    CDSusStrut made;
    made.SetPosition(p);
    CDSusStrut asked{CDSusStrut::ComponentsWhenAsked{}};
    asked.SetPosition(p);
    EXPECT_EQ(asked.BumpRubber().State(), made.BumpRubber().State());
    EXPECT_STREQ(asked.BumpRubber().Name(), made.BumpRubber().Name());
    EXPECT_FALSE(asked.BumpRubber().IsDirty());
    EXPECT_EQ(asked.SuspVariable().State(), made.SuspVariable().State());
    EXPECT_STREQ(asked.SuspVariable().Name(), made.SuspVariable().Name());
    EXPECT_EQ(asked.SuspVariable().Position(), p);
    EXPECT_FALSE(asked.SuspVariable().IsDirty());
    // Made once: asked again, the same object.
    EXPECT_EQ(asked.SharedSuspVariable().get(), &asked.SuspVariable());
    asked.SetPosition(kFL);
    EXPECT_EQ(asked.SuspVariable().Position(), kFL);
    EXPECT_STREQ(asked.BumpRubber().Name(), "FL BumpRubber");
  }
}

TEST(CDSusStrut, TakingTheComponentsOfAnotherSharesThoseItMadeAndGivesNewOnesForTheRest) {
  for (const bool rubberMade : {false, true}) {
    for (const bool geometryMade : {false, true}) {
      SCOPED_TRACE(testing::Message() << "rubber made " << rubberMade << ", geometry made " << geometryMade);
      CDSusStrut read{CDSusStrut::ComponentsWhenAsked{}};
      read.SetPosition(velmora::ePosRL);
      if (rubberMade) read.BumpRubber().SetDescription("read");
      if (geometryMade) read.SuspVariable().SetDescription("read");
      CDSusStrut held;
      held.SetPosition(velmora::ePosRL);
      held.BumpRubber().SetDescription("held before");
      held.SuspVariable().SetDescription("held before");
      const velmora::SuspBumpRubber* oldRubber = &held.BumpRubber();
      const velmora::SuspVariable* oldGeometry = &held.SuspVariable();
      held.TakeComponents(read);
      EXPECT_NE(&held.BumpRubber(), oldRubber);
      EXPECT_NE(&held.SuspVariable(), oldGeometry);
      EXPECT_EQ(held.BumpRubber().Description(), rubberMade ? "read" : "");
      EXPECT_EQ(held.SuspVariable().Description(), geometryMade ? "read" : "");
      EXPECT_EQ(&held.BumpRubber() == &read.BumpRubber(), rubberMade);
      EXPECT_EQ(&held.SuspVariable() == &read.SuspVariable(), geometryMade);
      EXPECT_EQ(held.SuspVariable().Position(), velmora::ePosRL);
      EXPECT_STREQ(held.BumpRubber().Name(), "RL BumpRubber");
    }
  }
}
