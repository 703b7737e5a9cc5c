// The engine component: defaults, torque-map and fuel tables with their units and shapes, the
// maximum-power rpm of Refresh, the powertrain type, change tracking, cloning and the path event.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "powertrain/Engine.h"

using platform::Bounds;
using platform::DoubleArray;
using testing_support::RaisedBy;
using velmora::Engine;
using velmora::TorqueMapList;

namespace {

/// A map (0..rows, 0..cols, 0..pages): rpm 1000 * r, throttle t / cols, torque base + 10 r + t + 100 p.
DoubleArray Map(int32_t rows, int32_t cols, int32_t pages, double base = 0) {
  // Index 0 of each dimension is kept for ordinates, so torque cells start at (1, 1, 1). With
  // pages = 0 the loop never runs, which gives the refusal tests a map without pages.
  DoubleArray map(Bounds{0, rows}, Bounds{0, cols}, Bounds{0, pages});
  for (int32_t p = 1; p <= pages; ++p) {
    map(0, 0, p) = p;
    for (int32_t r = 1; r <= rows; ++r) map(r, 0, p) = 1000.0 * r;
    // The throttle ordinates spread evenly from 0 to 1: three columns give 0, 0.5 and 1. A single
    // column divides by 1 instead of 0 and gets ordinate 0.
    for (int32_t t = 1; t <= cols; ++t) map(0, t, p) = static_cast<double>(t - 1) / (cols > 1 ? cols - 1 : 1);
    // At the small sizes used here every torque cell tells its own place: in Map(3, 2, 2) the cell
    // (3, 2, 2) holds 30 + 2 + 200 = 232. Another base shifts the whole body, so that maps of one
    // shape can be told apart.
    for (int32_t r = 1; r <= rows; ++r)
      for (int32_t t = 1; t <= cols; ++t) map(r, t, p) = base + 10.0 * r + t + 100.0 * p;
  }
  return map;
}

// Exact equality of shape and of every element, ordinates and index 0 included. There is no
// tolerance, so it suits tables stored and read back without a unit conversion.
bool SameTable(const DoubleArray& a, const DoubleArray& b) {
  if (a.Rank() != b.Rank()) return false;
  // The bounds have to agree before the elements are walked as one flat run. Otherwise a 2 x 3 and
  // a 3 x 2 table could pass as equal, or the walk could run past the end of the smaller one.
  for (int d = 1; d <= a.Rank(); ++d)
    if (a.LBound(d) != b.LBound(d) || a.UBound(d) != b.UBound(d)) return false;
  std::size_t total = 1;
  for (int d = 1; d <= a.Rank(); ++d) total *= static_cast<std::size_t>(a.Count(d));
  for (std::size_t n = 0; n < total; ++n)
    if (a.data()[n] != b.data()[n]) return false;
  return true;
}

}  // namespace

// A new engine is not empty: it has one map of one page, with a single rpm row and a single
// throttle column.
TEST(Engine, NewEngineHoldsTheDefaults) {
  Engine e;
  EXPECT_EQ(e.RPMDataCount(), 1);
  EXPECT_EQ(e.ThrottleDataCount(), 1);
  EXPECT_EQ(e.TorquePageCount(), 1);
  EXPECT_EQ(e.MapCount(), 1);
  EXPECT_EQ(e.MaxPowerRpm(), 0);
  EXPECT_TRUE(e.IsInUse());
  EXPECT_FALSE(e.IsDirty());
  EXPECT_EQ(e.PowertrainType(), velmora::ePowertrainConventional);
  EXPECT_EQ(e.OutputModifier(), 1);
  EXPECT_EQ(e.MaxRpm(), 0);
  EXPECT_FALSE(e.AltEngineUse());
  const DoubleArray page = e.TorqueDataTable();
  ASSERT_EQ(page.UBound(1), 1);
  ASSERT_EQ(page.UBound(2), 1);
  EXPECT_EQ(page(0, 0), 1);  // the page ordinate
  EXPECT_EQ(page(1, 1), 0);
  const DoubleArray bsfc = e.BSFCDataTable();
  EXPECT_EQ(bsfc.UBound(1), 1);
  EXPECT_EQ(bsfc.UBound(2), 1);
}

// Two things make an engine dirty: data that differ from the last clean point, and a mark set
// through SetIsDirty(true). SetIsDirty(false) drops the mark and makes the present data the new
// clean point.
TEST(Engine, IsDirtyFollowsEditsAndTheLet) {
  Engine e;
  e.SetMaxRpm(8000);
  EXPECT_TRUE(e.IsDirty());
  e.SetIsDirty(false);
  EXPECT_FALSE(e.IsDirty());
  e.SetIsDirty(true);  // a committed edit stays dirty, whatever the data
  EXPECT_TRUE(e.IsDirty());
  e.SetIsDirty(false);
  // The clean point taken just before holds Max rpm 8000 and modifier 1. Going to 0.9 and back to
  // 1 therefore ends clean, although the engine still differs from a new one.
  e.SetOutputModifier(0.9);
  EXPECT_TRUE(e.IsDirty());
  e.SetOutputModifier(1);
  EXPECT_FALSE(e.IsDirty());  // back to the data of the last clean point
}

// Storing one two-dimensional table drops all maps and pages: three maps of four pages become one
// map of one page, with the table's own 18 rows and 2 columns.
TEST(Engine, TorqueDataTableLetReplacesEveryMap) {
  Engine e;
  e.SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, {Map(5, 3, 4), Map(5, 3, 4, 1), Map(5, 3, 4, 2)});
  ASSERT_EQ(e.MapCount(), 3);
  DoubleArray table(Bounds{0, 18}, Bounds{0, 2});
  for (int32_t r = 1; r <= 18; ++r) {
    table(r, 0) = 500.0 * r;
    table(r, 2) = 100 + r;
  }
  table(0, 2) = 1;
  table(0, 0) = 7;  // the corner of the given table is not a page ordinate
  e.SetTorqueDataTable(velmora::eUCTorque_N_m, table);
  EXPECT_EQ(e.MapCount(), 1);
  EXPECT_EQ(e.TorquePageCount(), 1);
  EXPECT_EQ(e.RPMDataCount(), 18);
  EXPECT_EQ(e.ThrottleDataCount(), 2);
  const DoubleArray map = e.TorqueDataTables();
  EXPECT_EQ(map.UBound(3), 1);
  EXPECT_EQ(map(0, 0, 1), 1);
  EXPECT_EQ(map(18, 2, 1), 118);
  EXPECT_EQ(map(18, 2, 0), 0);  // page 0 holds nothing
}

// A refused table must leave the engine as it was, so both maps are kept beforehand and compared
// whole at the end.
TEST(Engine, TorqueDataTablesLetRefusesTablesWithoutPagesOrOfAnotherShape) {
  Engine e;
  e.SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, {Map(3, 2, 2), Map(3, 2, 2, 5)});
  const TorqueMapList before = e.TorqueDataTablesMulti();

  const platform::Error noPage = RaisedBy([&] { e.SetTorqueDataTables(velmora::eUCTorque_N_m, Map(3, 2, 0)); });
  EXPECT_EQ(noPage.Number(), platform::err::kInvalidPropertyValue);
  EXPECT_EQ(noPage.Source(), "Engine.TorqueDataTables");
  EXPECT_EQ(noPage.Description(), "Third dimension of array must be at least 1");

  // With a second map, map 0 must keep the shape every map shares.
  const platform::Error shape = RaisedBy([&] { e.SetTorqueDataTables(velmora::eUCTorque_N_m, Map(4, 2, 2)); });
  EXPECT_EQ(shape.Number(), platform::err::kInvalidPropertyValue);
  EXPECT_EQ(shape.Source(), "Engine.TorqueDataTables");

  EXPECT_EQ(e.RPMDataCount(), 3);
  EXPECT_EQ(e.ThrottleDataCount(), 2);
  EXPECT_EQ(e.TorquePageCount(), 2);
  const TorqueMapList after = e.TorqueDataTablesMulti();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_TRUE(SameTable(after[0], before[0]));
  EXPECT_TRUE(SameTable(after[1], before[1]));
}

// Page ordinates are not taken from the caller: 9 and 0 come back as 1 and 2. Map 1 is compared
// with a freshly built table to show that only map 0 was replaced.
TEST(Engine, TorqueDataTablesLetReplacesMapZeroAndNumbersItsPages) {
  Engine e;
  e.SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, {Map(3, 2, 2), Map(3, 2, 2, 5)});
  DoubleArray replacement = Map(3, 2, 2, 50);
  replacement(0, 0, 1) = 9;
  replacement(0, 0, 2) = 0;
  e.SetTorqueDataTables(velmora::eUCTorque_N_m, replacement);
  const TorqueMapList maps = e.TorqueDataTablesMulti();
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0](0, 0, 1), 1);
  EXPECT_EQ(maps[0](0, 0, 2), 2);
  EXPECT_EQ(maps[0](3, 2, 2), replacement(3, 2, 2));
  EXPECT_TRUE(SameTable(maps[1], Map(3, 2, 2, 5)));

  // A single-map engine takes any shape.
  Engine single;
  single.SetTorqueDataTables(velmora::eUCTorque_N_m, Map(6, 4, 3));
  EXPECT_EQ(single.RPMDataCount(), 6);
  EXPECT_EQ(single.ThrottleDataCount(), 4);
  EXPECT_EQ(single.TorquePageCount(), 3);
}

TEST(Engine, TorqueDataTablesMultiRoundTripKeepsEveryMap) {
  Engine e;
  e.SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, {Map(4, 3, 2), Map(4, 3, 2, 7), Map(4, 3, 2, -3)});
  const TorqueMapList maps = e.TorqueDataTablesMulti();
  Engine copy;
  copy.SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, maps);
  EXPECT_EQ(copy.MapCount(), 3);
  EXPECT_FALSE(copy.IsDifferent(e));
  const TorqueMapList again = copy.TorqueDataTablesMulti();
  for (std::size_t m = 0; m < 3; ++m) EXPECT_TRUE(SameTable(again[m], maps[m])) << m;
}

// No refused list may leave a trace. An empty list, a second map with three columns instead of two
// and a second map without a page are all turned away, and the engine still has its single default
// map.
TEST(Engine, TorqueDataTablesMultiLetRefusesEmptyAndMixedLists) {
  Engine e;
  EXPECT_EQ(RaisedBy([&] { e.SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, {}); }).Number(),
            platform::err::kInvalidPropertyValue);
  EXPECT_EQ(RaisedBy([&] { e.SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, {Map(3, 2, 1), Map(3, 3, 1)}); }).Number(),
            platform::err::kInvalidPropertyValue);
  EXPECT_EQ(RaisedBy([&] { e.SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, {Map(3, 2, 1), Map(3, 2, 0)}); }).Number(),
            platform::err::kInvalidPropertyValue);
  EXPECT_EQ(e.MapCount(), 1);
  EXPECT_EQ(e.RPMDataCount(), 1);
}

TEST(Engine, TablesConvertOnlyTheirBodyBetweenUnits) {
  Engine e;
  DoubleArray map = Map(2, 2, 2);
  // Cell (2, 2, 2) is 20 + 2 + 200 = 222 lbf.ft and reads back as about 301 N.m, the unit of a
  // table asked for without one.
  e.SetTorqueDataTables(velmora::eUCTorque_lb_ft, map);
  const DoubleArray internal = e.TorqueDataTables();
  // 1 lbf.ft is 1.3558 N.m; the rpm, throttle and page ordinates pass unchanged.
  EXPECT_NEAR(internal(2, 2, 2), map(2, 2, 2) * 1.35582, 0.001);
  EXPECT_EQ(internal(2, 0, 2), map(2, 0, 2));
  EXPECT_EQ(internal(0, 2, 2), map(0, 2, 2));
  EXPECT_EQ(internal(0, 0, 2), 2);
  const DoubleArray back = e.TorqueDataTables(velmora::eUCTorque_lb_ft);
  EXPECT_NEAR(back(2, 2, 2), map(2, 2, 2), 1e-9);
  EXPECT_NEAR(e.TorqueDataTable(velmora::eUCTorque_N_mm)(1, 1), internal(1, 1, 1) * 1000, 1e-9);
  EXPECT_NEAR(e.TorqueDataTablesMulti(velmora::eUCTorque_lb_ft)[0](1, 2, 1), map(1, 2, 1), 1e-9);

  DoubleArray fuel(Bounds{0, 2}, Bounds{0, 2});
  fuel(1, 0) = 1000;
  fuel(2, 0) = 2000;
  fuel(0, 1) = 0.5;
  fuel(0, 2) = 1;
  fuel(1, 1) = 0.5;
  // Fuel tables follow the same rule: 0.5 lb/hp.h is read back as about 304.1 g/kW.h, while the
  // rpm in column 0 and the throttle in row 0 stay as given.
  e.SetBSFCDataTable(velmora::eUCBSFC_lb_per_bhp_h, fuel);
  const DoubleArray stored = e.BSFCDataTable();
  EXPECT_NEAR(stored(1, 1), 0.5 * 608.277, 0.01);  // 1 lb/hp.h is 608.28 g/kW.h
  EXPECT_EQ(stored(2, 0), 2000);
  EXPECT_EQ(stored(0, 2), 1);
  EXPECT_NEAR(e.BSFCDataTable(velmora::eUCBSFC_lb_per_bhp_h)(1, 1), 0.5, 1e-12);

  e.SetInertiaEngine(velmora::eUCRotationalInertia_kg_mm2, 120000);
  EXPECT_NEAR(e.InertiaEngine(), 0.12, 1e-12);
  EXPECT_NEAR(e.InertiaEngine(velmora::eUCRotationalInertia_kg_mm2), 120000, 1e-6);

  // The fuel table has no pages, so a three-dimensional array is refused.
  EXPECT_EQ(RaisedBy([&] { e.SetBSFCDataTable(velmora::eUCBSFC_g_per_kW_h, Map(1, 1, 1)); }).Number(),
            platform::err::kInvalidPropertyValue);
}

TEST(Engine, RefreshFindsTheRpmOfMaximumPowerOfEachMap) {
  struct Case {
    const char* what;
    std::vector<double> rpm;
    std::vector<double> fullThrottleLastPage;
    int32_t maxRpm;
    int32_t expected;
  };
  // The row with the largest rpm x torque wins. In the first case 6000 x 190 = 1 140 000 beats
  // 8000 x 120 = 960 000. In the second 8000 x 170 is the largest, but the result is held at the
  // limit of 7000. In the third all products are 400 000 and the first row stays. Without a
  // product above 0 the result is 0.
  const Case cases[] = {
      {"peak inside", {2000, 4000, 6000, 8000}, {100, 200, 190, 120}, 9000, 6000},
      {"peak above the limit", {2000, 4000, 6000, 8000}, {100, 150, 180, 170}, 7000, 7000},
      {"equal products: the lower rpm", {2000, 4000, 8000}, {200, 100, 50}, 9000, 2000},
      {"never above 0", {2000, 4000}, {-10, 0}, 9000, 0},
  };
  for (const Case& c : cases) {
    const int32_t rows = static_cast<int32_t>(c.rpm.size());
    DoubleArray map(Bounds{0, rows}, Bounds{0, 2}, Bounds{0, 2});
    for (int32_t p = 1; p <= 2; ++p) {
      map(0, 2, p) = 1;
      for (int32_t r = 1; r <= rows; ++r) {
        map(r, 0, p) = c.rpm[static_cast<std::size_t>(r - 1)];
        // Page 1 peaks elsewhere: only the last column of the last page counts.
        map(r, 2, p) = p == 2 ? c.fullThrottleLastPage[static_cast<std::size_t>(r - 1)] : 1000.0 * (rows - r + 1);
        // Far more torque than at full throttle: if this column were read, the highest rpm would
        // win and the first case would give 8000 instead of 6000.
        map(r, 1, p) = 5000;
      }
    }
    Engine e;
    e.SetMaxRpm(c.maxRpm);
    e.SetTorqueDataTables(velmora::eUCTorque_N_m, map);
    e.Refresh();
    EXPECT_EQ(e.MaxPowerRpm(), c.expected) << c.what;
  }

  // Two maps: each gets the rpm of its own maximum.
  Engine two;
  two.SetMaxRpm(9000);
  DoubleArray strong = Map(3, 2, 1);
  DoubleArray weak = Map(3, 2, 1);
  strong(1, 2, 1) = 50;
  strong(2, 2, 1) = 80;
  strong(3, 2, 1) = 90;  // 3000 x 90 is the best
  // Torque falls with rpm here, yet 2000 x 30 = 60 000 is more than 1000 x 40 = 40 000 or 3000 x
  // 10 = 30 000: power decides, not torque.
  weak(1, 2, 1) = 40;
  weak(2, 2, 1) = 30;
  weak(3, 2, 1) = 10;  // 2000 x 30 is the best
  two.SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, {strong, weak});
  two.Refresh();
  EXPECT_EQ(two.MaxPowerRpmOfMap(0), 3000);
  EXPECT_EQ(two.MaxPowerRpmOfMap(1), 2000);
  // Map numbers run from 0 to MapCount - 1, so 2 is the first one beyond two maps.
  EXPECT_EQ(RaisedBy([&] { (void)two.MaxPowerRpmOfMap(2); }).Number(), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(RaisedBy([&] { (void)two.MaxPowerRpmOfMap(-1); }).Number(), platform::err::kSubscriptOutOfRange);
}

TEST(Engine, PowertrainTypeDecidesIsInUseAndRefusesUnknownTypes) {
  Engine e;
  e.SetPowertrainType(velmora::ePowertrainAllElectric);
  EXPECT_FALSE(e.IsInUse());
  e.Refresh();
  EXPECT_FALSE(e.IsInUse());
  // A refused type has to be named in the message and must leave both the stored type and IsInUse
  // as they were.
  for (const int32_t bad : {5, -1}) {
    const platform::Error error = RaisedBy([&] { e.SetPowertrainType(bad); });
    EXPECT_EQ(error.Number(), velmora::err::kArgumentOutOfRange);
    EXPECT_EQ(error.Source(), "Engine.PowertrainType");
    EXPECT_NE(error.Description().find(std::to_string(bad)), std::string::npos) << error.Description();
    EXPECT_EQ(e.PowertrainType(), velmora::ePowertrainAllElectric);
    EXPECT_FALSE(e.IsInUse());
  }
  e.SetPowertrainType(velmora::ePowertrainFullMotorGenerator);
  EXPECT_TRUE(e.IsInUse());

  // The type is the event's: a State let, an Initialise and a clone keep it.
  e.SetPowertrainType(velmora::ePowertrainAllElectric);
  Engine other;
  other.SetMaxRpm(7777);
  // The other engine still has the type of a new one, so a State that carried the type would show
  // here.
  e.SetState(other.State());
  EXPECT_EQ(e.MaxRpm(), 7777);
  EXPECT_EQ(e.PowertrainType(), velmora::ePowertrainAllElectric);
  e.Initialise();
  EXPECT_EQ(e.PowertrainType(), velmora::ePowertrainAllElectric);
  EXPECT_FALSE(e.IsInUse());
  EXPECT_EQ(e.Clone()->PowertrainType(), velmora::ePowertrainAllElectric);
  EXPECT_FALSE(e.Clone()->IsInUse());
}

TEST(Engine, CloneCopiesDataAndDirtinessAndIsRefreshed) {
  auto sample = Engine::CreateSampleEngine();
  sample->SetMaxRpm(7000);
  // The edit does not refresh the sample, so a value above 0 in the clone can only come from the
  // cloning itself.
  ASSERT_EQ(sample->MaxPowerRpm(), 0);  // not refreshed yet
  sample->SetAltEngineReady(true);
  auto clone = sample->Clone();
  EXPECT_FALSE(clone->IsDifferent(*sample));
  EXPECT_EQ(clone->Description(), "test engine");
  EXPECT_TRUE(clone->IsDirty());
  EXPECT_FALSE(clone->AltEngineReady());
  EXPECT_FALSE(clone->AltEngineUse());
  EXPECT_EQ(clone->MaxPowerRpm(), 7000);  // 8000 rpm is the best row of the last page, held at MaxRpm

  sample->SetIsDirty(false);
  EXPECT_FALSE(sample->Clone()->IsDirty());
}

TEST(Engine, ComparisonLooksAtEveryDataItemButNotThePathOrTheType) {
  auto a = Engine::CreateSampleEngine();
  auto b = Engine::CreateSampleEngine();
  EXPECT_FALSE(a->IsDifferent(*b));
  b->SetPowertrainType(velmora::ePowertrainAllElectric);
  b->SetAltEngineReady(true);
  EXPECT_FALSE(a->IsDifferent(*b));

  struct Change {
    const char* what;
    void (*apply)(Engine&);
  };
  // The numeric steps are small on purpose: torque moved by 0.002 must count, while the 0.0004
  // further down rounds away at three places. The description differs only in the case of one
  // letter.
  const Change changes[] = {
      {"description", [](Engine& e) { e.SetDescription("Test engine"); }},
      {"airbox beyond 5 places", [](Engine& e) { e.SetAirboxEfficiency(0.10002); }},
      {"inertia beyond 6 places", [](Engine& e) { e.SetInertiaEngine(velmora::eUCRotationalInertia_kg_m2, 0.000082); }},
      {"max rpm", [](Engine& e) { e.SetMaxRpm(8501); }},
      {"min rpm", [](Engine& e) { e.SetMinRpm(3999); }},
      {"output modifier", [](Engine& e) { e.SetOutputModifier(0.99); }},
      {"density switch", [](Engine& e) { e.SetNoEnvCompensation(true); }},
      {"torque beyond 3 places", [](Engine& e) {
         DoubleArray m = e.TorqueDataTables();
         m(2, 2, 3) += 0.002;
         e.SetTorqueDataTables(velmora::eUCTorque_N_m, m);
       }},
      {"a second map", [](Engine& e) {
         // The same map twice, so the number of maps is all that differs.
         const TorqueMapList maps = e.TorqueDataTablesMulti();
         e.SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, {maps[0], maps[0]});
       }},
      {"fuel beyond 5 places", [](Engine& e) {
         DoubleArray f = e.BSFCDataTable();
         f(3, 2) += 0.00002;
         e.SetBSFCDataTable(velmora::eUCBSFC_g_per_kW_h, f);
       }},
  };
  for (const Change& c : changes) {
    // A new sample for each change keeps a difference from one case out of the next.
    auto changed = Engine::CreateSampleEngine();
    c.apply(*changed);
    EXPECT_TRUE(a->IsDifferent(*changed)) << c.what;
  }
  // Within the places compared, a change is no difference.
  auto close = Engine::CreateSampleEngine();
  close->SetAirboxEfficiency(0.100004);
  DoubleArray m = close->TorqueDataTables();
  m(2, 2, 3) += 0.0004;
  close->SetTorqueDataTables(velmora::eUCTorque_N_m, m);
  EXPECT_FALSE(a->IsDifferent(*close));
}

TEST(Engine, FilepathChangedIsRaisedWheneverThePathIsStored) {
  testing_support::ScratchFolder dir;
  Engine e;
  std::vector<std::string> seen;
  e.FilepathChanged.Subscribe([&](const std::string& path) { seen.push_back(path); });
  e.SetMaxRpm(8000);
  ASSERT_TRUE(e.DataWrite(dir.File("a.eng")));
  ASSERT_TRUE(e.DataRead(dir.File("a.eng")));
  e.Initialise();
  Engine other;
  ASSERT_TRUE(other.DataRead(dir.File("a.eng")));
  // A text's own "FILEPATH" is stored by State let.
  e.SetState(other.State());
  // The entries come from DataWrite, DataRead, Initialise, which clears the path, and SetState.
  // The repeated path shows that the event is raised even when the path stays the same. The other
  // engine's reading adds no entry, as only this engine is subscribed to.
  const std::vector<std::string> expected = {dir.File("a.eng"), dir.File("a.eng"), "", dir.File("a.eng")};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(e.Filepath(), dir.File("a.eng"));
}
