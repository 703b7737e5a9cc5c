// The suspension mechanics self-tests: the corner solver on the test suspension against a hand balance of
// its front corners, the entry's three names and the engine it leaves, the strut-table test failing by name
// on a broken or missing reference, and the shipped reference dumps against the reference suspension's data.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "TestSupport.h"
#include "foundation/MLibDataClass.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "solver/CornerState.h"
#include "solver/MSuspension.h"
#include "solver/MSuspensionSelfTests.h"
#include "solver/StateRow.h"
#include "solver/VerticalContext.h"
#include "suspension/CDSusStrut.h"
#include "suspension/Suspension.h"
#include "vehicle/Tyre.h"

using namespace velmora;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
  return names;
}

// A copy of the shipped reference folder and a scratch folder of its own, while it lives, and a self-test run
// on them.
class ReferenceCopy {
public:
  ReferenceCopy() {
    shipped_ = MLibDataClass::DefaultSelfTestFolder();
    for (const std::string& name : Listing(shipped_)) std::filesystem::copy_file(shipped_ + name, dir_.File(name));
  }
  ReferenceCopy(const ReferenceCopy&) = delete;
  ReferenceCopy& operator=(const ReferenceCopy&) = delete;

  std::string File(const std::string& name) const { return dir_.File(name); }
  std::string Path() const { return dir_.Path(); }
  const std::string& Shipped() const { return shipped_; }
  std::string Scratch() const { return scratch_.Path(); }
  /// A run of the self-tests on the copy, noting the reasons of failures into `reasons` (none: not noted).
  MLibDataClass::SelfTestRun Run(MLibDataClass::SelfTestReasons* reasons = nullptr) const {
    return MLibDataClass::SelfTestRun(dir_.Path(), scratch_.Path(), reasons);
  }
  void Edit(const std::string& name, const std::string& from, const std::string& to) const {
    std::string text = ReadBytes(File(name));
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << name;
    text.replace(at, from.size(), to);
    WriteBytes(File(name), text);
  }

private:
  ScratchFolder dir_;
  ScratchFolder scratch_;
  std::string shipped_;
};

class SuspensionMechanicsSelfTests : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  void SetUp() override {
    engine_.SetProjectFolder(project_.Path());
    engine_.SetDiagnosticsFolder(diagnostics_.Path());
  }

  // Runs the entry on the reference copy and answers the reason noted for a test, if any.
  std::string Run(const ReferenceCopy& folder, bku::TestList& failed, bku::TestList& passed) {
    MLibDataClass::SelfTestReasons reasons;
    MSuspension::TestsRun(engine_, folder.Run(&reasons), failed, passed);
    return reasons.empty() ? std::string() : reasons.front().first + ": " + reasons.front().second;
  }

  ScratchFolder project_;
  ScratchFolder diagnostics_;
};

const bku::TestList kNames = {"MSuspension.SelfTest_CalcCornerState3", "MSuspension.SelfTest_CalcAxleStates",
                              "MSuspension.SelfTest_BuildVirtualStrut"};

// --- the corner solver against a hand balance ------------------------------------------------------

// The front corner of the test suspension by hand: 140 kg at the corner of which 25 kg unsprung, a spring
// of 400 N/mm set to carry the sprung weight at the setup ride height of 30 mm (velocity ratio 1), an
// installation rate of 4000 N/mm and the test tyre (unloaded radius 338 mm, 334 N/mm). With the hub h mm
// above full droop and a bar force B, the hub force F = 245.16625 + 1127.76475 + 400 (h - 2) + B, and the
// wheel centre stands where the tyre carries F: 338 - F / 334 = ride height + offset - 2 + h + F / 4000.
struct HandCorner {
  static constexpr double kWeight = 140 * kGravity;
  static constexpr double kUnsprung = 25 * kGravity;
  static constexpr double kTyreRate = 334;
  static constexpr double kInstallRate = 4000;
  static constexpr double kRadius = 338;
  // Ride-height offset of the strut: the hub height at setup less the setup ride height.
  static double Offset() { return kRadius - kWeight / kTyreRate - kWeight / kInstallRate - 30; }
  static double HubForce(double h, double bar) { return kWeight + 400 * (h - 2) + bar; }
  // The hub displacement that balances the corner at a ride height, with a bar of `barRate` N/mm against
  // the other hub at `otherHub`.
  static double Hub(double rideHeight, double barRate = 0, double otherHub = 0) {
    const double k = 1 / kTyreRate + 1 / kInstallRate;
    // kRadius - (rideHeight + Offset() - 2 + h) = k (kWeight - 800 + (400 + barRate) h - barRate otherHub)
    const double free = kRadius - rideHeight - Offset() + 2;
    return (free - k * (kWeight - 800 - barRate * otherHub)) / (1 + k * (400 + barRate));
  }
};

TEST_F(SuspensionMechanicsSelfTests, TheCornerSolverMeetsTheHandBalanceOfTheTestSuspension) {
  const ReferenceCopy folder;
  const MLibDataClass::SelfTestRun run = folder.Run();
  const std::unique_ptr<Suspension> suspension = MSuspension::CreateTestSuspension(run);
  const std::unique_ptr<Tyre> tyre = Tyre::CreateTestingTyre(run);
  EXPECT_NEAR(suspension->Strut(ePosFL).RideHeightOffset() + suspension->Strut(ePosFL).HubPositionFullDroop(0),
              HandCorner::Offset() - 2, 1e-6)
      << "the setup hub height comes from the test tyre under the setup corner load";
  suspension->SetARBTorsionalRate(ePosF, 300, eUCTorsionalSpringRate_N_m_per_deg);
  suspension->SetARBRatio(ePosF, std::sqrt(0.18 / 3.141592654), eUCDisplacement_mm);
  suspension->Refresh();
  platform::DoubleArray vector(platform::Bounds{1, ch::kCount});
  VerticalContext c;
  c.suspension = suspension.get();
  c.fixedCharacteristics = true;
  c.stateVector = &vector;
  const struct {
    int32_t corner;
    double rideHeight;
    double otherHub;
  } cases[] = {{ePosFL, 30, 2}, {ePosFL, 20, 2}, {ePosFR, 20, 2}, {ePosFR, 25, 0}, {ePosFL, 35, 4}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "corner " << k.corner << " at " << k.rideHeight << " mm");
    CornerStateSet set{};
    StateRow row{};
    std::string status;
    const int32_t other = k.corner == ePosFL ? ePosFR : ePosFL;
    set[other].HubDisp = k.otherHub;
    set[k.corner].ForceUnspr = HandCorner::kUnsprung;
    set[k.corner].RideHeight = k.rideHeight;
    ASSERT_TRUE(MSuspension::CalcCornerState3(c, k.corner, 0, 0, 0, 0, *tyre, set, row, status)) << status;
    const CornerState& s = set[k.corner];
    const double h = HandCorner::Hub(k.rideHeight, 300, k.otherHub);
    const double force = HandCorner::HubForce(h, 300 * (h - k.otherHub));
    EXPECT_NEAR(s.HubDisp, h, 0.02);
    EXPECT_NEAR(s.VStrutDisp, h, 0.02) << "velocity ratio 1";
    EXPECT_NEAR(s.ForceARB, 300 * (s.HubDisp - k.otherHub), 1e-6) << "N.m/deg times mm through the linear bar ratio";
    EXPECT_NEAR(s.ForceTotal, force, 10) << "within the search's force tolerance";
    EXPECT_NEAR(s.TyreDisp, s.ForceTotal / HandCorner::kTyreRate, 1e-6);
    EXPECT_NEAR(s.InstallDisp, (s.ForceUnspr + s.FVstrut + s.ForceARB) / HandCorner::kInstallRate, 1e-9);
    EXPECT_NEAR(MSuspension::WheelCentreHeight(s), HandCorner::kRadius - s.TyreDisp, 1e-9);
  }
}

// --- the entry -------------------------------------------------------------------------------------

TEST_F(SuspensionMechanicsSelfTests, ACorrectEngineFilesTheThreeNamesAndLeavesNoLogOrScratchBehind) {
  const ReferenceCopy folder;
  testing_support::TestEngine& engine = engine_;
  const std::set<std::string> before = Listing(folder.Path());
  bku::TestList failed;
  bku::TestList passed;
  const std::string reason = Run(folder, failed, passed);
  EXPECT_EQ(failed, bku::TestList{}) << reason;
  EXPECT_EQ(passed, kNames);
  EXPECT_EQ(Listing(folder.Path()), before) << "nothing is written into the reference folder (no converted geometry)";
  EXPECT_EQ(Listing(diagnostics_.Path()), std::set<std::string>{}) << "no log.txt and no strut dump in the diagnostics folder";
  EXPECT_EQ(Listing(project_.Path()), std::set<std::string>{});
  EXPECT_EQ(engine.ProjectFolder(), project_.Path());
  EXPECT_EQ(engine.DiagnosticsFolder(), diagnostics_.Path());
  EXPECT_FALSE(std::filesystem::exists(engine.RunLog().Filepath())) << "the log the fixture opened is removed";
  EXPECT_EQ(Listing(folder.Scratch()).count("log.txt"), 0u);
}

TEST_F(SuspensionMechanicsSelfTests, TheStrutTableTestFailsByNameOnABrokenOrMissingDumpWhileTheOthersPass) {
  // The reference dumps are compared in the order of the corners; a case change alone is no difference.
  struct Case {
    const char* what;
    const char* dump;  // the reference dump to break
    bool remove;
    bool fails;
  };
  const Case cases[] = {{"a value of the front left dump", "self test VST-Front Left.txt", false, true},
                        {"a value of the rear right dump, the last compared", "self test VST-Rear Right.txt", false, true},
                        {"the front right dump is missing", "self test VST-Front Right.txt", true, true},
                        {"only the letter case of the head differs", "self test VST-Rear Left.txt", false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const ReferenceCopy folder;
    if (k.remove) {
      std::filesystem::remove(folder.File(k.dump));
    } else if (k.fails) {
      std::string text = ReadBytes(folder.File(k.dump));
      // The strut force of the fifth row: one digit of it changed.
      std::size_t at = 0;
      for (int line = 0; line < 6; ++line) at = text.find('\n', at) + 1;
      for (int tab = 0; tab < 3; ++tab) at = text.find('\t', at) + 1;
      text[at] = text[at] == '9' ? '8' : static_cast<char>(text[at] + 1);
      WriteBytes(folder.File(k.dump), text);
    } else {
      folder.Edit(k.dump, "idx\tSD\tHD\tSF", "IDX\tsd\tHd\tsF");
    }
    engine_.Units().SetUnits(eUCDistance, eUCDistance_ft);
    bku::TestList failed;
    bku::TestList passed;
    const std::string reason = Run(folder, failed, passed);
    if (!k.fails) {
      EXPECT_EQ(passed, kNames) << reason;
      continue;
    }
    EXPECT_EQ(failed, bku::TestList{"MSuspension.SelfTest_BuildVirtualStrut"});
    EXPECT_EQ(passed, bku::TestList(kNames.begin(), kNames.begin() + 2));
    EXPECT_NE(reason.find(k.dump), std::string::npos) << reason;
    EXPECT_EQ(engine_.ProjectFolder(), project_.Path()) << "the project folder is given back on failure";
    EXPECT_EQ(engine_.DiagnosticsFolder(), diagnostics_.Path());
    EXPECT_EQ(Listing(diagnostics_.Path()), std::set<std::string>{}) << "no log.txt whatever the outcome";
    EXPECT_EQ(engine_.Units().Units(eUCDistance), eUCDistance_ft) << "no units file in the project: untouched";
  }
}

TEST_F(SuspensionMechanicsSelfTests, AMissingReferenceComponentFailsTheStrutTestByNameWithTheFile) {
  for (const char* file : {"self test ref susp.sus", "self test ref chassis.cha", "self test ref tyreset.tyr",
                           "self test ref rocker.roc"}) {
    SCOPED_TRACE(file);
    const ReferenceCopy folder;
    std::filesystem::remove(folder.File(file));
    bku::TestList failed;
    bku::TestList passed;
    const std::string reason = Run(folder, failed, passed);
    EXPECT_EQ(failed, bku::TestList{"MSuspension.SelfTest_BuildVirtualStrut"});
    EXPECT_EQ(passed.size(), 2u) << "the numeric tests need no reference file";
    EXPECT_NE(reason.find(std::filesystem::path(file).stem().string()), std::string::npos) << reason;
    EXPECT_EQ(engine_.ProjectFolder(), project_.Path());
  }
}

TEST_F(SuspensionMechanicsSelfTests, TheUnitsOfTheProjectAreReadAgainAfterTheStrutTest) {
  const ReferenceCopy folder;
  testing_support::TestEngine& engine = engine_;
  engine.Units().SetUnits(eUCDistance, eUCDistance_ft);
  engine.Units().UnitsWrite(project_.File("units.dat"));
  engine.Units().SetUnits(eUCDistance, eUCDistance_m);
  bku::TestList failed;
  bku::TestList passed;
  Run(folder, failed, passed);
  EXPECT_EQ(passed, kNames);
  EXPECT_EQ(engine.Units().Units(eUCDistance), eUCDistance_ft);
}

// --- the shipped reference dumps against the reference suspension -----------------------------------

// A dump's rows: idx, SD (strut travel from full droop), HD (hub travel), SF (strut force), HF (wheel force),
// SL (strut length), VR (velocity ratio), HK and SK (wheel and strut rates).
std::vector<std::vector<double>> DumpRows(const std::string& path) {
  std::istringstream in(ReadBytes(path));
  std::string line;
  std::getline(in, line);
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::istringstream cells(line);
    std::vector<double> row;
    double v = 0;
    while (cells >> v) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// The reference rocker's velocity ratio at a strut length (linear between its points).
double RockerRatio(double length) {
  const double lengths[] = {280, 300, 320, 340, 360, 380, 400};
  const double ratios[] = {1.06, 1.04, 1.02, 1, 0.99, 1.01, 1.03};
  for (int i = 0; i < 6; ++i)
    if (length <= lengths[i + 1]) return ratios[i] + (ratios[i + 1] - ratios[i]) * (length - lengths[i]) / 20;
  return ratios[6];
}

TEST(SuspensionMechanicsReference, TheShippedDumpsFollowTheReferenceSuspensionsStrutsByHand) {
  // From "self test ref susp.sus": setup strut length, bump and droop travel, spring rate and preload of each
  // corner; from "self test ref chassis.cha" the corner's setup mass and its axle's unsprung mass [kg].
  const struct {
    const char* position;
    double setupLength, bump, droop, springRate, springPreload, cornerMass, unsprungAxleMass;
  } corners[] = {{"Front Left", 309.9, 25.1, 3.8, 315.283770230199, 0, 212.7, 46},
                 {"Front Right", 309.9, 25.1, 3.3, 367.945476175336, 0, 213.7, 46},
                 {"Rear Left", 393.7, 51.6, 4.6, 280.274032758292, 0, 297.3, 66},
                 {"Rear Right", 393.7, 51.6, 0, 315.283770230199, 39.9999965402851, 298.3, 66}};
  // Each axle's centre spring (294.19947455384 N/mm, 3 mm droop gap, ratio 1) carries its share at setup.
  const double centreShare = 3 * 294.19947455384 / 2;
  const std::string folder = MLibDataClass::DefaultSelfTestFolder();
  for (const auto& k : corners) {
    SCOPED_TRACE(k.position);
    const std::vector<std::vector<double>> rows = DumpRows(folder + "self test VST-" + k.position + ".txt");
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(std::ceil(k.bump + k.droop - 1e-9)) + 1) << "a point per mm of travel";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::vector<double>& r = rows[i];
      ASSERT_EQ(r.size(), 9u);
      EXPECT_EQ(r[0], static_cast<double>(i));
      EXPECT_NEAR(r[1], std::min<double>(static_cast<double>(i), k.bump + k.droop), 1e-4) << "travel from full droop";
      EXPECT_NEAR(r[1] + r[5], k.setupLength + k.droop, 1e-3) << "strut length and travel";
      EXPECT_NEAR(r[6], RockerRatio(r[5]), 1e-5) << "the rocker's ratio at the strut length";
      EXPECT_NEAR(r[4] * r[6], r[3], std::fabs(r[3]) * 2e-5 + 1e-3) << "wheel force = strut force / ratio";
      if (i > 0) {
        // No bump rubber: the strut force grows with the spring alone (within the dump's six digits).
        const double step = r[1] - rows[i - 1][1];
        EXPECT_NEAR((r[3] - rows[i - 1][3]) / step, k.springRate, 1e-5 * (std::fabs(r[3]) + std::fabs(rows[i - 1][3])) / step);
        EXPECT_GT(r[2], rows[i - 1][2]) << "the hub rises as the strut closes";
      }
    }
    EXPECT_NEAR(rows.front()[2], 0, 1e-9) << "hub travel counts from full droop";
    // At the setup strut length the strut carries the sprung weight of its corner less the centre spring's
    // share, through the ratio there; a spring preload comes on top.
    const std::size_t below = static_cast<std::size_t>(k.droop);
    const double setupForce = rows[below][3] + (k.droop - rows[below][1]) * k.springRate;
    const double wheelLoad = (k.cornerMass - k.unsprungAxleMass / 2) * kGravity - centreShare;
    EXPECT_NEAR(setupForce, RockerRatio(k.setupLength) * wheelLoad + k.springPreload, 0.05);
  }
}

}  // namespace
