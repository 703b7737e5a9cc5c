// The sweep catalogue: its rows in order with their kinds and units, lookups by name, the group and units
// texts, and every parameter's value reaching its own member of the module the program holds, with the
// percentage and whole-number rules, refusals that leave the module as it was, and the give-back of a
// module from memory.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "EventFiles.h"
#include "TestSupport.h"
#include "../UiTestSupport.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "foundation/ComponentFields.h"
#include "foundation/UnitsConverter.h"
#include "powertrain/Engine.h"
#include "suspension/Suspension.h"
#include "sweeps/core/SweepParams.h"
#include "sweeps/core/SweepValueTable.h"
#include "track/Environment.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Catch;
using velmoraui::CSweepParam;
using velmoraui::CSweepParams;
using velmoraui::MSweep::GroupName;

// Each test gets its own program with an event already opened, so the modules that the rows read
// and write hold loaded data. Tests change those modules freely, because nothing is carried over
// to the next test.
class SweepParams : public ui_testing::ProgramTest {
protected:
  // The order matters: the base class prepares the program and the home folder, the event folder
  // must exist before the files are written into it, and the event is opened last. Bump rubbers
  // are switched on because a later test expects the component name "rubber" in a bump rubber row.
  // A failed open is a fatal failure here, so the test body does not run on empty modules.
  void SetUp() override {
    ProgramTest::SetUp();
    Started();
    fs::create_directories(home_.File("event"));
    testing_support::EventFileOptions options;
    options.bumpRubbers = true;
    eventFile_ = testing_support::WriteEventFiles(home_.File("event/"), options);
    ASSERT_TRUE(program_->EventOpen(eventFile_));
  }
  CSweepParams& Params() { return program_->SweepParams(); }
  CSweepParam& Param(const char* name) {
    CSweepParam* p = Params().Item(name);
    if (p == nullptr) ADD_FAILURE() << "no parameter " << name;
    return *p;
  }
  const velmoraui::ModuleRefs& M() { return program_->Modules(); }
  std::string eventFile_;
};

// Pins the catalogue as a whole: size, first and last row, order, numbering and the split into
// kinds. Adding, moving or renumbering a row means changing the figures here on purpose.
TEST_F(SweepParams, CatalogueRowsInOrderWithKindsAndUnits) {
  const std::vector<CSweepParam*> all = Params().Params();
  ASSERT_EQ(Params().Count(), 191);
  ASSERT_EQ(all.size(), 191u);
  EXPECT_EQ(all.front()->Name(), "Aero module file");
  EXPECT_EQ(all.front()->Number(), 1);
  EXPECT_EQ(all.back()->Name(), "Track module file");
  EXPECT_EQ(all.back()->Number(), 701);
  // The first ten chassis numbers are not ascending (121, 128, 129, then 109). The catalogue keeps
  // its row order, so sorting it by number would fail here.
  std::vector<int32_t> chassisStart;
  for (CSweepParam* p : all)
    if (p->Group() == 1 && chassisStart.size() < 10) chassisStart.push_back(p->Number());
  EXPECT_EQ(chassisStart, (std::vector<int32_t>{101, 102, 103, 118, 119, 120, 121, 128, 129, 109}));

  std::map<int32_t, int> kinds;
  std::set<int32_t> numbers;
  int32_t lastGroup = 0;
  for (CSweepParam* p : all) {
    ++kinds[p->ParamType()];
    // A set's insert reports false in its second member when the number is already there, which is
    // how a repeated number is caught.
    EXPECT_TRUE(numbers.insert(p->Number()).second) << "number twice: " << p->Number();
    // Group numbers may repeat or rise but not fall from one row to the next, which keeps a
    // group's rows in one unbroken block.
    EXPECT_GE(p->Group(), lastGroup) << p->Name() << ": groups follow each other";
    lastGroup = p->Group();
    // Integer division takes the group out of the number: 403 gives 4, 701 gives 7, and the aero
    // module file's 1 gives 0. A row numbered outside its group's hundred would fail.
    EXPECT_EQ(p->Number() / 100, p->Group()) << p->Name();
    // A units class is meant for rows of kind 1. Whole numbers, module files and component names
    // must carry 0.
    if (p->ParamType() != 1) {
      EXPECT_EQ(p->UnitsType(), 0) << p->Name();
    }
    // The module-file parameter of a group is its number ending in 01.
    EXPECT_EQ(p->ParamType() == 3, p->Number() % 100 == 1) << p->Name();
  }
  // The four counts add up to the catalogue size: 165 + 2 + 8 + 16 = 191. The 8 module-file rows
  // are one for each group from 0 to 7, which follows from the unique numbers and the rule on
  // numbers ending in 01.
  EXPECT_EQ(kinds[1], 165);
  EXPECT_EQ(kinds[2], 2);
  EXPECT_EQ(kinds[3], 8);
  EXPECT_EQ(kinds[4], 16);
  // A few rows' exact texts and classes, where a slip is easy.
  EXPECT_EQ(Param("Anti-life angle").Number(), 403);
  EXPECT_EQ(Param("Unsprung mass offset (Grid-Setup) R").Number(), 127);
  EXPECT_EQ(Param("Fixed aero %F").UnitsType(), 4);
  EXPECT_EQ(Param("Min time in gear").UnitsType(), 23);
  EXPECT_EQ(Param("Tyre rolling resistance coefficient RR").Number(), 529);
}

// A name is matched whole and without regard to case: "aero MODULE file" finds the first row,
// while the same name short of its last letter finds none. No match, or an empty name, gives null
// and does not raise.
TEST_F(SweepParams, LookupByNameAndDuplicates) {
  EXPECT_EQ(Params().Item("aero MODULE file"), Params().Params().front());
  EXPECT_EQ(Params().Item(""), nullptr);
  EXPECT_EQ(Params().Item("Aero module fil"), nullptr);
  EXPECT_EQ(Params().Item("No such parameter"), nullptr);
  // The name differs from an existing row in case alone, and 999 is a number no row has, so a
  // clash of numbers cannot explain the refusal. The count afterwards shows that the refused row
  // was not left behind in the catalogue.
  const testing_support::Raised e = Catch([&] { Params().CreateParam("TRACK MODULE FILE", 999, 7, 3, 0); });
  EXPECT_NE(e.number, 0);
  EXPECT_EQ(Params().Count(), 191);
}

TEST_F(SweepParams, GroupAndUnitsTexts) {
  // Both sides of the valid range 0 to 7 are tried: 8 and -1 must give a text and not read outside
  // the names.
  const std::vector<std::pair<int32_t, std::string>> groups = {
      {0, "Aero"}, {1, "Chassis"}, {2, "Engine"}, {3, "Gearbox"}, {4, "Suspension"},
      {5, "Tyres"}, {6, "Environment"}, {7, "Track"}, {8, "(unknown)"}, {-1, "(unknown)"}};
  for (const auto& [group, name] : groups) EXPECT_EQ(GroupName(group), name) << group;

  // The expected texts are built from the converter's current names and not from fixed words, so
  // the checks hold whatever units the user has chosen. Rates and ratios wrap such a name in fixed
  // text, as in "deg/" before the name for class 8, and this fixed part is what can slip.
  velmora::UnitsConverter& units = program_->Units();
  EXPECT_EQ(Param("Fuel vol offset (Grid-Setup)").UnitsName(), "vol");
  EXPECT_EQ(Param("Fuel density").UnitsName(), units.UnitsName(15) + "/vol");
  EXPECT_EQ(Param("Rack ratio").UnitsName(), "deg/" + units.UnitsName(8));
  EXPECT_EQ(Param("ARB ratio R").UnitsName(), "deg/" + units.UnitsName(8));
  EXPECT_EQ(Param("Throttle roll on rate").UnitsName(), units.UnitsName(4) + "/sec");
  EXPECT_EQ(Param("Brake roll off rate").UnitsName(), units.UnitsName(14) + "/sec");
  EXPECT_EQ(Param("Wheelbase").UnitsName(), units.UnitsName(8));
}

// Follows one mass through a change of display units. The module is read in kilograms by an
// explicit unit, so its reading does not depend on the choice, while the row must answer in
// pounds: 100 kg would show as about 220.46.
TEST_F(SweepParams, DisplayUnitsFollowTheUsersChoice) {
  velmora::UnitsConverter& units = program_->Units();
  CSweepParam& mass = Param("Total mass (Setup) FL");
  const double kg = M().Chassis()->TotalMassSetup(velmora::ePosFL, velmora::eUCMass_kg);
  units.SetUnits(15, velmora::eUCMass_lb);
  const double lb = mass.Value().ToDouble();
  EXPECT_NEAR(lb, kg / 0.45359237, 1e-6 * kg);
  // CExtVal goes from the held value to the shown one and CIntVal goes back, so one after the
  // other must return the start. The tolerances scale with the value because the conversion
  // rounds.
  EXPECT_NEAR(mass.CExtVal(kg), lb, 1e-9 * lb);
  EXPECT_NEAR(mass.CIntVal(mass.CExtVal(kg)), kg, 1e-9 * kg);
  // Writing back the number that was shown must leave the mass as it was. If the write took it as
  // kilograms, the corner would become about 2.2 times heavier.
  mass.SetValue(platform::Variant(lb));
  EXPECT_NEAR(M().Chassis()->TotalMassSetup(velmora::ePosFL, velmora::eUCMass_kg), kg, 1e-9 * kg);
}

// Every numeric parameter writes its own member and no other: a new value set through one row is read
// back through it, and every other row of its group reads as before.
TEST_F(SweepParams, EveryNumericRowReachesItsOwnMember) {
  // The environment derives its pressure from the altitude or the altitude from the pressure, by its
  // switch: each is swept with the switch that lets it stand, and moves the other.
  const std::map<std::string, std::pair<bool, std::string>> coupled = {{"Altitude", {true, "Pressure"}},
                                                                       {"Pressure", {false, "Altitude"}}};
  const std::vector<CSweepParam*> all = Params().Params();
  for (CSweepParam* p : all) {
    // Kinds above 2 hold file and component names, which have no number to step.
    if (p->ParamType() > 2) continue;
    SCOPED_TRACE(p->Name());
    const auto couple = coupled.find(p->Name());
    if (couple != coupled.end()) {
      M().Environment()->SetUseAltitude(couple->second.first);
      // The refresh comes before the readings are taken, so the derived value has already settled
      // under the new switch. Otherwise the snapshot would hold numbers from the old setting and
      // blame the row for the difference.
      M().Environment()->Refresh();
    }
    // The snapshot is taken anew for each row written. A restore may leave a rounding difference
    // behind, and a single snapshot from the start would then fail the exact comparison below.
    std::map<const CSweepParam*, double> before;
    for (CSweepParam* q : all)
      if (q->Group() == p->Group() && q->ParamType() <= 2) before[q] = q->Value().ToDouble();
    const double old = before[p];
    // The new value must differ from the old. A whole number moves by 7 so that it stays whole, a
    // zero becomes 0.75 because scaling it would leave it at zero, and the rest grow by 3 percent:
    // 200 becomes 206.
    const double value = p->ParamType() == 2 ? old + 7 : (old == 0 ? 0.75 : old * 1.03);
    const testing_support::Raised e = Catch([&] { p->SetValue(platform::Variant(value)); });
    ASSERT_EQ(e.number, 0) << e.description;
    EXPECT_NEAR(p->Value().ToDouble(), value, 1e-9 * std::max(1.0, std::fabs(value)));
    // The other rows are compared exactly, without a tolerance: a member that was not written has
    // no reason to move even in its last digit. The one exemption is the partner of the altitude
    // or pressure row, which is derived from it.
    for (const auto& [q, v] : before) {
      if (q != p && !(couple != coupled.end() && q->Name() == couple->second.second)) {
        EXPECT_EQ(q->Value().ToDouble(), v) << "also changed: " << q->Name();
      }
    }
    // The old value goes back so that the next row starts from the loaded data and not from a pile
    // of earlier changes.
    p->SetValue(platform::Variant(old));
    EXPECT_NEAR(p->Value().ToDouble(), old, 1e-9 * std::max(1.0, std::fabs(old)));
  }
}

// A parameter that is a declared field finds the component's declaration through its handle: the key,
// caption and check the component declares, and the units class the catalogue shows.
TEST_F(SweepParams, DeclaredFieldsCarryTheComponentsDeclaration) {
  int32_t declared = 0;
  for (const CSweepParam* p : Params().Params()) {
    // A null declaration is allowed here, since a row need not stand for a declared field. The
    // count kept below stops this skip from hiding a general failure.
    const velmora::FieldInfo* f = p->Field();
    if (f == nullptr) continue;
    SCOPED_TRACE(p->Name());
    ++declared;
    EXPECT_NE(std::string(f->key), "");
    // A negative units class in the declaration means the field has none, and the row then shows
    // the plain scalar class.
    EXPECT_EQ(p->UnitsType(), f->unitsClass < 0 ? static_cast<int32_t>(velmora::eUCScalar_fp) : f->unitsClass);
    EXPECT_TRUE(f->kind == velmora::FieldKind::Number || f->kind == velmora::FieldKind::Integer);
  }
  // Without this floor the loop above would pass even if no row found its declaration, since all
  // of them would be skipped.
  EXPECT_GE(declared, 30) << "the chassis, gearbox, engine and tyre values are declared fields";
  // A row made from a value's handle finds the declaration that holds it.
  for (const velmoraui::SweepValueRow& row : velmoraui::SweepValueRows()) {
    // A row without a handle has no function here and is passed over. Where there is one, it is
    // called, and a null answer means that the handle's value lies in no declared field.
    if (row.field != nullptr) {
      EXPECT_NE(row.field(), nullptr) << row.name << ": no declared field holds its value";
    }
  }
  // One expected declaration. Bounds are written as the component holds them, so a percentage row
  // such as "% front braking" has the bound 0 to 1 here and not 0 to 100.
  struct Expected {
    const char* name;
    const char* key;
    const char* caption;
    velmora::FieldCheck check;
  };
  using C = velmora::FieldCheck;
  for (const Expected& e : {Expected{"Wheelbase", "WHEELBASE", "&Wheelbase:", C::Above(0)},
                            Expected{"Track R", "R TRACK", "&Track:", C::Above(0)},
                            Expected{"Axle rotational inertia F", "I AXLE F", "&Axle rotational inertia:", C::AtLeast(0)},
                            Expected{"Total mass (Setup) RL", "CORNER MASS6", "&Total mass (Setup):", {}},
                            Expected{"Fuel density", "FUEL DENSITY", "Fuel &density:", {}},
                            Expected{"% front braking", "PF BRAKING", "% fr&ont braking:", C::AboveUpTo(0, 1)},
                            Expected{"Airbox efficiency", "AIRBOX EFF", "&Airbox efficiency:", C::Within(0, 1)},
                            Expected{"Max rpm", "MAX RPM", "Ma&x rpm:", C::AtLeast(1)},
                            Expected{"Mechanical efficiency", "P EFF", "Overall  &efficiency:", C::AboveUpTo(0, 1)},
                            Expected{"Downforce modifier front", "CLF MOD", "Czf:", {}},
                            Expected{"Drag modifier", "CD MOD", "Cx:", {}},
                            Expected{"Overall grip modifier", "GRIP MOD", "Overall &grip modifier:", C::Above(0)},
                            Expected{"Tyre longitudinal slip FR", "SLIP RATIO REF", "L&ongitudinal slip:", C::AtLeast(0)},
                            Expected{"Wind tunnel offset Czr", "CLR WT OFFSET", "Czr:", {}},
                            Expected{"Tyre shape factor RR", "SHAPE FACTOR", "&Shape factor:", C::Above(0)}}) {
    SCOPED_TRACE(e.name);
    const velmora::FieldInfo* f = Param(e.name).Field();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::string(f->key), e.key);
    EXPECT_EQ(std::string(f->caption), e.caption);
    EXPECT_EQ(f->until, nullptr) << "the entry still written";
    // Bounds are compared through their texts. A row of the table with an empty check leaves the
    // bound out of the comparison.
    if (e.check.Any()) {
      EXPECT_EQ(f->check.Text(), e.check.Text());
    }
  }
  // A module-file row and a number without a declaration both answer null, so callers of Field
  // must be ready for it.
  EXPECT_EQ(Param("Chassis module file").Field(), nullptr);
  EXPECT_EQ(Param("Fixed aero %F").Field(), nullptr);
}

// A parameter's values are shown to its field's decimals and checked against its field's bound, both in the
// units the parameter gives its values in: a fraction held is bounded as a percentage.
TEST_F(SweepParams, ValuesAreShownAndCheckedAsTheirFieldsDeclareThem) {
  struct Case {
    const char* name;
    double value;
    const char* shown;
    const char* problem;  // "" when the field takes the value
  };
  // The bound is scaled to the shown units before the check. Front braking is held as a fraction
  // above 0 and up to 1, so 100 passes, 100.5 is refused with "at most 100" in the message, and
  // 0.5 passes as half a percent. Limits are tried on the edge itself: max rpm takes 1, while a
  // rolling resistance of 0.1 is refused because it must stay below 0.1.
  const std::vector<Case> cases = {
      {"Wheelbase", 2.5, "2.5", ""},
      {"Wheelbase", 0, "0", "\"Wheelbase\" (WHEELBASE) must be greater than 0: the start is 0"},
      {"Wheelbase", -1.23456789, "-1.23457", "\"Wheelbase\" (WHEELBASE) must be greater than 0: the start is -1.23457"},
      {"% front braking", 100, "100", ""},
      {"% front braking", 100.5, "100.5",
       "\"% front braking\" (PF BRAKING) must be greater than 0 and at most 100: the start is 100.5"},
      {"% front braking", 0.5, "0.5", ""},
      {"Mechanical efficiency", 94, "94", ""},
      {"Mechanical efficiency", 94.4, "94.4", ""},  // the field's decimals would read another number
      {"Mechanical efficiency", 0, "0", "\"Mechanical efficiency\" (P EFF) must be greater than 0 and at most 100: "
                                        "the start is 0"},
      {"Min time in gear", 0.05, "0.050", ""},
      {"Max rpm", 0, "0", "\"Max rpm\" (MAX RPM) must be at least 1: the start is 0"},
      {"Max rpm", 1, "1", ""},
      {"Cornering drag", 12.5, "12.5", ""},
      {"Relative Humidity", 101, "101", "\"Relative Humidity\" (RELATIVE HUMIDITY) must be from 0 to 100: the start is 101"},
      {"Cornering drag", 150, "150.0", "\"Cornering drag\" (CORNER DRAG) must be from 0 to 100: the start is 150.0"},
      // Without a declaration: the number's own text, and no bound.
      {"Fixed aero Cx", 0, "0", "\"Fixed aero Cx\" (CD) must be greater than 0: the start is 0"},
      {"Tyre rolling resistance coefficient RL", 0.1, "0.1",
       "\"Tyre rolling resistance coefficient RL\" (ROLLING RESISTANCE COEFF) must be less than 0.1: the start is 0.1"},
      {"Anti-squat angle", -2.5, "-2.5", ""},
      {"Fixed aero %F", 0.123456789, "0.123456789", ""},
      {"Fixed aero %F", -1e9, "-1000000000", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    EXPECT_EQ(Param(c.name).NumberShown(c.value), c.shown);
    // The second argument is how the message refers to the number: "the start" gives "the start is
    // 0". An empty result means that the value is accepted.
    EXPECT_EQ(Param(c.name).CheckProblem(c.value, "the start"), c.problem);
  }
  // Rows without a declaration give an empty check and not an error, so callers can ask for the
  // bound of any row here without looking at its field first.
  EXPECT_FALSE(Param("Fixed aero %F").ShownCheck().Any());
  EXPECT_FALSE(Param("Chassis module file").ShownCheck().Any());
}

// A modifier held as a fraction is shown times 100, so 0.95 reads 95 and writing 102.5 stores
// 1.025. The fixed aero balance is held as a percentage already, so 45 passes through unscaled in
// both directions, in spite of the similar look of the two rows.
TEST_F(SweepParams, PercentWholeNumberAndRefreshRules) {
  M().Aero()->SetDownforceModifier(0.95);
  EXPECT_DOUBLE_EQ(Param("Downforce modifier overall").Value().ToDouble(), 95);
  Param("Downforce modifier overall").SetValue(platform::Variant(102.5));
  EXPECT_DOUBLE_EQ(M().Aero()->DownforceModifier(), 1.025);
  Param("Fixed aero %F").SetValue(platform::Variant(45.0));
  EXPECT_DOUBLE_EQ(M().Aero()->FixedBalance(), 45);
  EXPECT_DOUBLE_EQ(Param("Fixed aero %F").Value().ToDouble(), 45);

  // Halves go to the even neighbour: 7500.5 becomes 7500 and 7501.5 becomes 7502. Rounding halves
  // up would give 7501 for the first, and cutting the fraction off would give 7501 for the second.
  const std::vector<std::pair<double, int32_t>> rpms = {{7500.5, 7500}, {7501.5, 7502}, {7499.4, 7499}};
  for (const auto& [in, out] : rpms) {
    Param("Max rpm").SetValue(platform::Variant(in));
    EXPECT_EQ(M().Engine()->MaxRpm(), out) << in;
    EXPECT_EQ(Param("Max rpm").Value().Type(), platform::VarType::Integer);
  }
  // A numeric text is a number; the write is followed by the module's refresh (the air density follows).
  const double density = M().Environment()->Density();
  Param("Temperature").SetValue(platform::Variant(std::string("40")));
  EXPECT_DOUBLE_EQ(Param("Temperature").Value().ToDouble(), 40);
  EXPECT_LT(M().Environment()->Density(), density) << "the environment was not refreshed";
}

TEST_F(SweepParams, AValueThatCannotBeSetRaisesAndChangesNothing) {
  const double wheelbase = M().Chassis()->Wheelbase();
  // Four ways of not being a number: text that does not parse, empty text, an empty variant and
  // NaN. NaN has a numeric type, so a check of the type alone would let it through.
  for (const platform::Variant& bad : {platform::Variant(std::string("abc")), platform::Variant(std::string()),
                                       platform::Variant(), platform::Variant(std::nan(""))}) {
    const testing_support::Raised e = Catch([&] { Param("Wheelbase").SetValue(bad); });
    EXPECT_NE(e.number, 0) << "a value that is not a number is not 0";
    EXPECT_EQ(M().Chassis()->Wheelbase(), wheelbase);
  }
  // A missing module file raises error 53, and the engine must still name its old file afterwards.
  // The path is therefore copied before the attempt.
  const std::string enginePath = M().Engine()->Filepath();
  const testing_support::Raised e = Catch([&] { Param("Engine module file").SetValue(platform::Variant(home_.File("missing.eng"))); });
  EXPECT_EQ(e.number, 53);
  EXPECT_EQ(M().Engine()->Filepath(), enginePath);
  // A component that cannot be read: the refresh raises, and so does the write.
  const testing_support::Raised c = Catch([&] { Param("Tyre component FL").SetValue(platform::Variant(std::string("no such tyre"))); });
  EXPECT_NE(c.number, 0);
}

// Guards against a row wired to a neighbour: the wrong corner, axle, axis or kind of stiffness.
// Each part changes one value and then looks at those most easily mistaken for it.
TEST_F(SweepParams, EachRowReadsItsOwnCornerAndFiles) {
  M().TyreSet()->Tyres(velmora::ePosRL).SetSpringRate(321.5);
  // The row answers in the user's units, so the tyre is asked for its rate in the current unit of
  // class 21 and not compared with 321.5 directly.
  EXPECT_DOUBLE_EQ(Param("Tyre rate RL").Value().ToDouble(), M().TyreSet()->Tyres(velmora::ePosRL).SpringRate(program_->Units().Units(21)));
  EXPECT_NE(Param("Tyre rate FL").Value().ToDouble(), Param("Tyre rate RL").Value().ToDouble());
  // A tyre's value held as a fraction: written in percent to its own corner only.
  const double slipFR = M().TyreSet()->Tyres(velmora::ePosFR).SlipRatioFixed();
  Param("Tyre longitudinal slip RR").SetValue(platform::Variant(7.5));
  EXPECT_DOUBLE_EQ(M().TyreSet()->Tyres(velmora::ePosRR).SlipRatioFixed(), 0.075);
  EXPECT_DOUBLE_EQ(M().TyreSet()->Tyres(velmora::ePosFR).SlipRatioFixed(), slipFR);
  EXPECT_DOUBLE_EQ(Param("Tyre longitudinal slip RR").Value().ToDouble(), 7.5);
  // An axle's compliance stiffness is its own element of the axis table: its own field, its own value.
  std::set<std::string> stiffnessKeys;
  for (const char* name : {"Camber Y stiffness F", "Camber Y stiffness R", "Toe Y stiffness R", "Toe Z stiffness R"}) {
    // Fatal, because the next line reads the key through this pointer.
    ASSERT_NE(Param(name).Field(), nullptr) << name;
    // A set drops repeats, so two rows that resolve to the same field would leave fewer than four
    // keys.
    stiffnessKeys.insert(Param(name).Field()->key);
  }
  EXPECT_EQ(stiffnessKeys.size(), 4u) << "two rows found the same field";
  velmora::Suspension& sus = *M().Suspension();
  const int32_t perDeg = velmora::eUCAngularSpringRate_N_per_deg;
  // Readings taken before the write: the same axis on the other axle, the other axis on the same
  // axle, and camber in place of toe. In these calls 1 goes with Y and 2 with Z.
  const double camberYR = sus.CamberStiffnessForce(1, velmora::ePosR, perDeg);
  const double toeYF = sus.ToeStiffnessForce(1, velmora::ePosF, perDeg);
  const double toeZR = sus.ToeStiffnessForce(2, velmora::ePosR, perDeg);
  const double toeYR = sus.ToeStiffnessForce(1, velmora::ePosR, perDeg);
  const double shown = Param("Toe Y stiffness R").Value().ToDouble();
  Param("Toe Y stiffness R").SetValue(platform::Variant(shown + 123.0));
  EXPECT_NEAR(Param("Toe Y stiffness R").Value().ToDouble(), shown + 123.0, 1e-9 * (1 + std::fabs(shown)));
  // Only a rise is asked for here. The 123 was added in the row's shown units, while this reading
  // is in newtons per degree, so the two steps need not be the same number.
  EXPECT_GT(sus.ToeStiffnessForce(1, velmora::ePosR, perDeg), toeYR);
  EXPECT_DOUBLE_EQ(sus.ToeStiffnessForce(1, velmora::ePosF, perDeg), toeYF);
  EXPECT_DOUBLE_EQ(sus.ToeStiffnessForce(2, velmora::ePosR, perDeg), toeZR);
  EXPECT_DOUBLE_EQ(sus.CamberStiffnessForce(1, velmora::ePosR, perDeg), camberYR);
  EXPECT_EQ(Param("Chassis module file").Value().ToString(), M().Chassis()->Filepath());
  EXPECT_EQ(Param("Tyre component RR").Value().ToString(), M().TyreSet()->TyreComponentName(velmora::ePosRR));
  EXPECT_EQ(Param("Bump rubber component FL").Value().ToString(), "rubber");
  // Reading the module file named by its own parameter reads it again.
  Param("Chassis module file").SetValue(Param("Chassis module file").Value());
  EXPECT_FALSE(M().Chassis()->IsDirty());
}

// The give-back puts a module and its components back from memory: unsaved edits survive, the module
// names its own file, and its dirtiness is as it was.
TEST_F(SweepParams, GiveBackFromMemoryKeepsUnsavedEdits) {
  // The access holds two functions that fetch the modules and the converter when called. Both the
  // keep and the give-back are handed it, and it captures the fixture, so it must not outlive the
  // test.
  const velmoraui::SweepEngineAccess access{[this]() -> const velmoraui::ModuleRefs& { return M(); },
                                            [this]() -> velmora::UnitsConverter& { return program_->Units(); }};
  velmora::TyreSet& tyres = *M().TyreSet();
  tyres.Tyres(velmora::ePosFR).SetSpringRate(250);  // an edit never saved
  tyres.SetGripModifierGlobal(0.9);
  // The module's text and the tyre's text are recorded separately, because an edit to a tyre is
  // the component's own state and has its own dirty flag.
  const std::string moduleState = tyres.State();
  const std::string tyreState = tyres.Tyres(velmora::ePosFR).State();
  const bool dirty = tyres.IsDirty();
  const bool tyreDirty = tyres.Tyres(velmora::ePosFR).IsDirty();
  // Group 5 is the tyres. The keep is made after the unsaved edits and before the writes below, so
  // the edits belong to what it gives back.
  const velmoraui::SweepModuleKeep keep(access, 5);

  // Three different kinds of change follow: a value in a component, a value in the module itself,
  // and the component swapped for another. The swap comes last and replaces the very tyre that was
  // edited, so the give-back has to restore the old name and the old contents together.
  Param("Tyre rate FR").SetValue(platform::Variant(400.0));
  Param("Overall grip modifier").SetValue(platform::Variant(120.0));
  // The file must exist before the row is written, because naming a component makes the module
  // read it, and a component that cannot be read raises.
  fs::copy_file(home_.File("event/tyre.td1"), home_.File("event/other.td1"));
  Param("Tyre component FR").SetValue(platform::Variant(std::string("other")));
  ASSERT_EQ(tyres.TyreComponentName(velmora::ePosFR), "other");

  keep.GiveBack(access);
  EXPECT_EQ(tyres.State(), moduleState);
  EXPECT_EQ(tyres.Tyres(velmora::ePosFR).State(), tyreState) << "the unsaved tyre edit is lost";
  EXPECT_DOUBLE_EQ(tyres.Tyres(velmora::ePosFR).SpringRate(), 250);
  EXPECT_EQ(tyres.IsDirty(), dirty);
  EXPECT_EQ(tyres.Tyres(velmora::ePosFR).IsDirty(), tyreDirty);
  EXPECT_EQ(tyres.Filepath(), M().TyreSet()->Filepath());
}

// The aero module reads a renamed component at its refresh: the give-back takes its map back from memory,
// so a map file that has gone since changes nothing.
TEST_F(SweepParams, GiveBackOfAnAeroComponentReadsNoFile) {
  const velmoraui::SweepEngineAccess access{[this]() -> const velmoraui::ModuleRefs& { return M(); },
                                            [this]() -> velmora::UnitsConverter& { return program_->Units(); }};
  velmora::Aero& aero = *M().Aero();
  const std::string name = "map";
  velmora::AeroVariable written;
  testing_support::event_files::BuildAeroMap(written, 5);
  ASSERT_TRUE(written.DataWrite(home_.File("event/map.ext")));
  // Setting the name alone does not load the map; the refresh does. The check that nothing is
  // pending makes sure that the map recorded next is the one from the file.
  aero.SetAeroVariableComponentName(name);
  aero.Refresh();
  ASSERT_FALSE(aero.AeroVariablePending());
  const std::string mapState = aero.AeroVariable().State();
  const std::string moduleState = aero.State();
  const velmoraui::SweepModuleKeep keep(access, 0);
  // Copied while the original is still there, so the sweep has a second component to switch to.
  // The original is deleted after the switch, which leaves the kept copy in memory as the source
  // for the give-back.
  fs::copy_file(home_.File("event/" + name + ".ext"), home_.File("event/other.ext"));
  Param("Variable aero component").SetValue(platform::Variant(std::string("other")));
  ASSERT_EQ(aero.AeroVariableComponentName(), "other");
  fs::remove(home_.File("event/" + name + ".ext"));

  EXPECT_NO_THROW(keep.GiveBack(access));
  EXPECT_EQ(aero.AeroVariableComponentName(), name);
  EXPECT_EQ(aero.State(), moduleState);
  EXPECT_EQ(aero.AeroVariable().State(), mapState);
  // Giving back the name but leaving the map pending would send a later refresh to the deleted
  // file.
  EXPECT_FALSE(aero.AeroVariablePending());
}

TEST_F(SweepParams, GiveBackOfAModuleFileSwept) {
  const velmoraui::SweepEngineAccess access{[this]() -> const velmoraui::ModuleRefs& { return M(); },
                                            [this]() -> velmora::UnitsConverter& { return program_->Units(); }};
  velmora::Chassis& chassis = *M().Chassis();
  const std::string path = chassis.Filepath();
  chassis.SetWheelbase(3123.0);  // unsaved
  // Group 1 is the chassis, kept while it holds 3123 unsaved.
  const velmoraui::SweepModuleKeep keep(access, 1);
  // The file to sweep to gets a different wheelbase, 2000, so the final check can tell the kept
  // value from the one that was read. This edit comes after the keep and so plays no part in the
  // give-back.
  chassis.SetWheelbase(2000.0);
  ASSERT_TRUE(chassis.DataWrite(home_.File("event/other.chs")));
  Param("Chassis module file").SetValue(platform::Variant(home_.File("event/other.chs")));
  ASSERT_EQ(chassis.Filepath(), home_.File("event/other.chs"));
  keep.GiveBack(access);
  EXPECT_EQ(chassis.Filepath(), path) << "the chassis names its own file again";
  EXPECT_DOUBLE_EQ(chassis.Wheelbase(), 3123.0) << "the unsaved edit survives";
  // The chassis was dirty when it was kept, so it must be dirty again. Otherwise the user could
  // close the program without being told of the unsaved wheelbase.
  EXPECT_TRUE(chassis.IsDirty());
}

}  // namespace
