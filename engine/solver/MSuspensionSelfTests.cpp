// The suspension mechanics self-tests: the corner and axle solvers against the balances of the test
// suspension's front corners, and the strut-table dumps of the reference suspension against the shipped ones.
#include "solver/MSuspensionSelfTests.h"

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "external/EngineServices.h"
#include "foundation/EngineLibrary.h"
#include "foundation/MLibDataClass.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/SafeArray.h"
#include "solver/MSuspension.h"
#include "solver/StateRow.h"
#include "solver/VerticalContext.h"
#include "suspension/CDSusStrut.h"
#include "suspension/Suspension.h"
#include "utilities/CFile.h"
#include "utilities/CMathUtils.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora::MSuspension {

namespace {

/// The weight of the test chassis's front unsprung mass, 25 kg [N].
constexpr double kUnsprungWeightFront = 245.16625;
/// The front anti-roll bar of the bar scenarios [N.m/deg].
constexpr double kBarRate = 300;

// The anti-roll bar ratio with which the bar force is the bar rate times the difference of the hub travels.
double LinearARBRatio() { return std::sqrt(0.18 / 3.141592654); }

const char* CornerName(int32_t corner) {
  static const char* const names[] = {"FL", "FR", "RL", "RR"};
  return names[corner - ePosFL];
}

// A value against the expected one to `places` decimal places; a miss is noted with what was found.
// A value that is no number never matches.
bool Matches(const MLibDataClass::SelfTestRun& run, const bku::CMathUtils& math, const std::string& test,
             const std::string& what, double value, double expected, int32_t places) {
  if (std::isfinite(value) && math.NumbersAreEqual(platform::Variant(value), platform::Variant(expected), places))
    return true;
  run.NoteFailure(test, what + " is " + platform::NumberText(value) + ", expected " + platform::NumberText(expected) +
                            " to " + std::to_string(places) + " places");
  return false;
}

// A solver call that must succeed; its message is the reason when it does not.
bool Solved(const MLibDataClass::SelfTestRun& run, const std::string& test, const std::string& what, bool ok,
            const std::string& status) {
  if (!ok) run.NoteFailure(test, what + " was not solved: " + status);
  return ok;
}

// Points the engine log at the fixture's log of the scratch folder, as a normal engine run would open it.
void InitialiseFixtureLog(EngineServices& engine, const MLibDataClass::SelfTestRun& run) {
  engine.RunLog().Initialise(run.ScratchFolder() + "log.txt", 50000, engine.LogDiagnostics(), false,
                             platform::Variant(engine.ApplicationName() + " " + EngineVersionText()));
}

// What one numeric test works on: the test suspension, a results row and the corner states, all kept
// across the test's scenarios, and the solver context over them.
struct Bench {
  std::unique_ptr<Suspension> suspension;
  std::unique_ptr<TyreSet> tyres;
  StateRow row{};
  platform::DoubleArray vector{platform::Bounds{1, ch::kCount}};
  CornerStateSet set{};
  VerticalContext context;
  std::string status;
  const bku::CMathUtils& math;
  const MLibDataClass::SelfTestRun& run;

  Bench(EngineServices& engine, const MLibDataClass::SelfTestRun& run)
      : math(*engine.Utilities().LibMathUtils()), run(run) {
    InitialiseFixtureLog(engine, run);
    suspension = CreateTestSuspension(run);
    suspension->SetEnvironment(&engine);
    tyres = std::make_unique<TyreSet>();
    tyres->SetEnvironment(&engine);
    for (int32_t corner = ePosFL; corner <= ePosRR; ++corner) tyres->SetTyres(corner, Tyre::CreateTestingTyre(run));
    context.suspension = suspension.get();
    context.tyres = tyres.get();
    bku::CLog& log = engine.RunLog();
    context.log = log.Filepath().empty() ? nullptr : &log;
    context.fixedCharacteristics = suspension->IsFixedCharacteristics();
    context.stateVector = &vector;
  }

  // The front anti-roll bar of the bar scenarios.
  void SetFrontBar() {
    suspension->SetARBTorsionalRate(ePosF, kBarRate, eUCTorsionalSpringRate_N_m_per_deg);
    suspension->SetARBRatio(ePosF, LinearARBRatio(), eUCDisplacement_mm);
  }

  // Ride height from the corner's record, as the strut places the wheel centre: the identity of the record.
  double RideHeightFromRecord(int32_t corner) const {
    const CDSusStrut& strut = suspension->Strut(corner);
    const CornerState& s = set[corner];
    return WheelCentreHeight(s) - s.InstallDisp - s.HubDisp - strut.RideHeightOffset() - strut.HubPositionFullDroop(0);
  }
};

}  // namespace

bool SelfTest_CalcCornerState3(EngineServices& engine, const MLibDataClass::SelfTestRun& run, std::string& name) {
  name = "MSuspension.SelfTest_CalcCornerState3";
  Bench b(engine, run);
  const std::unique_ptr<Tyre> tyre = Tyre::CreateTestingTyre(run);
  enum class Bar { none, refreshed, setAgain };
  enum class Balance { none, unsprungAndStrut, withBar };
  const struct {
    Bar bar;
    int32_t corner;            // the corner solved
    double otherHub;           // hub displacement set on the other front corner (NaN: not set)
    double otherRideHeight;    // ride height set on the other front corner (NaN: not set)
    double rideHeight;         // of the corner solved
    double strut;
    int32_t strutPlaces;
    double tyreDeflection;
    double installation;
    Balance balance;
  } scenarios[] = {
      {Bar::none, ePosFL, 0, NAN, 30, 2, 2, 4.11, 0.34, Balance::unsprungAndStrut},
      {Bar::none, ePosFL, 0, NAN, 20, 6.35, 2, 9.33, 0.78, Balance::unsprungAndStrut},
      // Far below the static ride height the strut ends at full bump: 30 mm bump and 2 mm droop travel.
      {Bar::none, ePosFL, NAN, 30, -40, 32, 2, 41.11, 3.34, Balance::none},
      {Bar::refreshed, ePosFL, 2, NAN, 20, 5.057, 3, 10.52, 0.88, Balance::withBar},
      {Bar::setAgain, ePosFR, 2, NAN, 20, 5.057, 3, 10.52, 0.88, Balance::withBar},
  };
  int32_t number = 0;
  for (const auto& sc : scenarios) {
    ++number;
    const int32_t c = sc.corner;
    const int32_t o = c == ePosFL ? ePosFR : ePosFL;
    if (sc.bar != Bar::none) {
      b.SetFrontBar();
      if (sc.bar == Bar::refreshed) b.suspension->Refresh();
    }
    CornerState& s = b.set[c];
    s.ForceLink = 0;
    s.ForceUnspr = kUnsprungWeightFront;
    if (!std::isnan(sc.otherHub)) b.set[o].HubDisp = sc.otherHub;
    if (!std::isnan(sc.otherRideHeight)) b.set[o].RideHeight = sc.otherRideHeight;
    s.RideHeight = sc.rideHeight;
    const std::string at = std::string("scenario ") + std::to_string(number) + ", " + CornerName(c) + " ";
    if (!Solved(b.run, name, at + "corner",
                CalcCornerState3(b.context, c, 0, 0, 0, 0, *tyre, b.set, b.row, b.status), b.status))
      return false;
    if (sc.balance == Balance::withBar &&
        !Matches(b.run, b.math, name, at + "anti-roll bar force", s.ForceARB,
                 (s.HubDisp - b.set[o].HubDisp) * b.suspension->ARBTorsionalRate(ePosF, eUCTorsionalSpringRate_N_m_per_deg),
                 3))
      return false;
    if (!Matches(b.run, b.math, name, at + "strut displacement", s.VStrutDisp, sc.strut, sc.strutPlaces) ||
        !Matches(b.run, b.math, name, at + "tyre deflection", s.TyreDisp, sc.tyreDeflection, 2) ||
        !Matches(b.run, b.math, name, at + "installation deflection", s.InstallDisp, sc.installation, 2))
      return false;
    if (sc.balance != Balance::none) {
      const double hub = s.ForceUnspr + s.FVstrut + (sc.balance == Balance::withBar ? s.ForceARB : 0.0);
      if (!Matches(b.run, b.math, name, at + "hub force", hub, s.ForceTotal, 0)) return false;
    }
    if (!Matches(b.run, b.math, name, at + "ride height from the wheel centre", b.RideHeightFromRecord(c),
                 s.RideHeight, 2))
      return false;
  }
  return true;
}

bool SelfTest_CalcAxleStates(EngineServices& engine, const MLibDataClass::SelfTestRun& run, std::string& name) {
  name = "MSuspension.SelfTest_CalcAxleStates";
  Bench b(engine, run);
  const PositionValues camber{};
  const struct {
    bool bar;
    double rideHeightFL, rideHeightFR;
    double expected[2][3];  // FL, FR: hub displacement, tyre deflection, installation deflection
  } scenarios[] = {
      {false, 30, 30, {{2, 4.11, 0.34}, {2, 4.11, 0.34}}},
      {false, 20, 20, {{6.35, 9.33, 0.78}, {6.35, 9.33, 0.78}}},
      {true, 20, 30, {{5.36, 10.24, 0.86}, {3, 3.19, 0.27}}},
  };
  int32_t number = 0;
  for (const auto& sc : scenarios) {
    ++number;
    if (sc.bar) {
      b.SetFrontBar();
      b.suspension->Refresh();
    } else {
      for (int32_t c : {ePosFL, ePosFR}) {
        b.set[c].ForceUnspr = kUnsprungWeightFront;
        b.set[c].ForceLink = 0;
      }
    }
    b.set[ePosFL].RideHeight = sc.rideHeightFL;
    b.set[ePosFR].RideHeight = sc.rideHeightFR;
    const double rackTravel = 0;
    const std::string at = "scenario " + std::to_string(number) + ", ";
    if (!Solved(b.run, name, at + "axles", CalcAxleStates(b.context, 0, camber, rackTravel, b.set, b.row, b.status),
                b.status))
      return false;
    for (int32_t c : {ePosFL, ePosFR}) {
      const CornerState& s = b.set[c];
      const double* e = sc.expected[c - ePosFL];
      const std::string corner = at + CornerName(c) + " ";
      if (!Matches(b.run, b.math, name, corner + "hub displacement", s.HubDisp, e[0], 2) ||
          !Matches(b.run, b.math, name, corner + "tyre deflection", s.TyreDisp, e[1], 2) ||
          !Matches(b.run, b.math, name, corner + "installation deflection", s.InstallDisp, e[2], 2))
        return false;
    }
  }
  return true;
}

namespace {

// The engine's project and diagnostics folders for the strut-table test: the project folder the self-test
// folder (the reference suspension finds its components there), the strut-table dumps written into the
// scratch folder. Both folders are given back on every path, and the units of the kept project read again.
class StrutTestFolders {
public:
  StrutTestFolders(EngineServices& engine, const MLibDataClass::SelfTestRun& run)
      : engine_(engine), project_(engine_.ProjectFolder()), diagnostics_(engine_.DiagnosticsFolder()) {
    engine_.SetProjectFolder(run.Folder());
    engine_.SetDiagnosticsFolder(run.ScratchFolder());
  }
  ~StrutTestFolders() {
    engine_.SetDiagnosticsFolder(diagnostics_);
    engine_.SetProjectFolder(project_);
    try {
      const std::string units = project_ + "units.dat";
      if (!project_.empty() && engine_.Utilities().LibFile()->FileExists(units)) engine_.Units().UnitsRead(units);
    } catch (...) {
      // A units file that cannot be read leaves the units as they are.
    }
  }
  StrutTestFolders(const StrutTestFolders&) = delete;
  StrutTestFolders& operator=(const StrutTestFolders&) = delete;

private:
  EngineServices& engine_;
  std::string project_;
  std::string diagnostics_;
};

}  // namespace

bool SelfTest_BuildVirtualStrut(EngineServices& engine, const MLibDataClass::SelfTestRun& run, std::string& name) {
  name = "MSuspension.SelfTest_BuildVirtualStrut";
  const std::string folder = run.Folder();
  bku::CFile& file = *engine.Utilities().LibFile();
  const char* const references[] = {"self test ref susp.sus", "self test ref chassis.cha", "self test ref tyreset.tyr"};
  for (const char* reference : references) {
    if (!file.FileExists(folder + reference)) {
      run.NoteFailure(name, "the reference file " + folder + reference + " is missing");
      return false;
    }
  }
  const StrutTestFolders folders(engine, run);
  Suspension suspension;
  Chassis chassis;
  TyreSet tyres;
  // Their components lie in the project folder, the strut tables go to the diagnostics folder.
  for (DataComponent* component : std::initializer_list<DataComponent*>{&suspension, &chassis, &tyres})
    component->SetEnvironment(&engine);
  suspension.DataRead(folder + references[0]);
  chassis.DataRead(folder + references[1]);
  tyres.DataRead(folder + references[2]);
  suspension.Refresh();
  chassis.Refresh();
  tyres.Refresh();
  suspension.Build(chassis, tyres, true);
  const std::string scratch = run.ScratchFolder();
  for (int32_t corner = ePosFL; corner <= ePosRR; ++corner) {
    const std::string dump = "VST-" + MLibDataClass::PositionName(corner, false) + ".txt";
    const std::string reference = folder + "self test " + dump;
    if (!file.FileExists(reference)) {
      run.NoteFailure(name, "the reference dump " + reference + " is missing");
      return false;
    }
    if (!file.CompareFiles(reference, scratch + dump)) {
      run.NoteFailure(name, "the strut table " + dump + " differs from " + reference);
      return false;
    }
  }
  return true;
}

void TestsRun(EngineServices& engine, const MLibDataClass::SelfTestRun& run, bku::TestList& failed,
              bku::TestList& passed) {
  // A new log object for the tests; the engine's relay of log lines to the entry object stays with it.
  bku::CLog fresh;
  fresh.EntryLogged = engine.RunLog().EntryLogged;
  engine.RunLog() = std::move(fresh);
  engine.RunLog().Initialise(run.ScratchFolder() + "test.log", 5000, true, false,
                             platform::Variant("MSuspension.TestsRun"));
  using Test = bool (*)(EngineServices&, const MLibDataClass::SelfTestRun&, std::string&);
  const struct {
    const char* name;
    Test test;
  } tests[] = {{"MSuspension.SelfTest_CalcCornerState3", SelfTest_CalcCornerState3},
               {"MSuspension.SelfTest_CalcAxleStates", SelfTest_CalcAxleStates},
               {"MSuspension.SelfTest_BuildVirtualStrut", SelfTest_BuildVirtualStrut}};
  for (const auto& t : tests) {
    std::string name = t.name;
    try {
      (t.test(engine, run, name) ? passed : failed).push_back(name);
    } catch (...) {
      // A test that raises has failed with its reason; the next one still runs.
      run.FileError(t.name, failed);
    }
  }
  // The fixture's log, which each test suspension opened; the tests' own log stays with the scratch folder.
  const std::string log = engine.RunLog().Filepath();
  if (!log.empty() && engine.Utilities().LibFile()->FileExists(log)) {
    std::error_code ec;
    std::filesystem::remove(log, ec);
  }
}

}  // namespace velmora::MSuspension
