// The tyre set without external libraries: its file, positions, pending tyre names, the tyre files it reads
// from the project folder (bare titles only, any letter case of the extension), sides, clone, comparison,
// dirtiness and validation.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "ComponentFieldWalk.h"
#include "TestSupport.h"
#include "external/ModuleEventLinks.h"
#include "TestEngine.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "utilities/CFileStream.h"
#include "vehicle/TyreSet.h"

using testing_support::ErrorNumberOf;
using testing_support::RaisedBy;
using velmora::Tyre;
using velmora::TyreSet;

namespace {

std::string Fixture(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / "tyre" / name).string();
}

class TyreSetTest : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  void SetUp() override {
    engine_.SetProjectFolder(project.Path());
  }

  /// Copies a fixture into the project folder under another name.
  void Place(const std::string& fixture, const std::string& name) {
    std::filesystem::copy_file(Fixture(fixture), project.File(name));
  }

  testing_support::ScratchFolder project;
};

}  // namespace

TEST_F(TyreSetTest, DefaultsAndPositions) {
  TyreSet s;
  s.SetEnvironment(&engine_);
  EXPECT_STREQ(s.Name(), "TyreSet");
  EXPECT_EQ(s.CorneringDragFactor(), 0);
  EXPECT_EQ(s.GripModifierGlobal(), 1);
  EXPECT_EQ(s.GripModifierAxle(velmora::ePosF), 1);
  EXPECT_EQ(s.GripModifierAxle(velmora::ePosR), 1);
  for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c) {
    EXPECT_EQ(s.ToeIn(c), 0);
    EXPECT_EQ(s.TyreComponentName(c), "");
    EXPECT_EQ(s.Tyres(c).Corner(), c);
  }
  const platform::Error axle = RaisedBy([&] { s.GripModifierAxle(3); });
  EXPECT_EQ(axle.Number(), 381);
  EXPECT_EQ(axle.Description(), "Invalid position argument");
  EXPECT_EQ(axle.Source(), engine_.ApplicationName());
  EXPECT_EQ(ErrorNumberOf([&] { s.SetToeIn(3, 1); }), 381);
  EXPECT_EQ(ErrorNumberOf([&] { s.TyreComponentName(8); }), 381);
  EXPECT_EQ(ErrorNumberOf([&] { s.SetGripModifierAxle(velmora::ePosFL, 1); }), 381);
  EXPECT_EQ(ErrorNumberOf([&] { s.Tyres(8); }), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(ErrorNumberOf([&] { s.SetTyres(3, std::make_unique<Tyre>()); }), platform::err::kSubscriptOutOfRange);
}

TEST_F(TyreSetTest, FileReadAndWriteBack) {
  TyreSet s;
  s.SetEnvironment(&engine_);
  std::vector<std::string> paths;
  s.FilepathChanged.Subscribe([&](const std::string& p) { paths.push_back(p); });
  ASSERT_TRUE(s.DataRead(Fixture("tyreset-2.2.tyr")));
  EXPECT_EQ(s.Description(), "Dry set");
  EXPECT_EQ(s.Filepath(), Fixture("tyreset-2.2.tyr"));
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.back(), Fixture("tyreset-2.2.tyr"));
  EXPECT_DOUBLE_EQ(s.CorneringDragFactor(), 0.15);
  EXPECT_DOUBLE_EQ(s.GripModifierGlobal(), 0.95);
  EXPECT_DOUBLE_EQ(s.GripModifierAxle(1), 1.05);
  EXPECT_DOUBLE_EQ(s.GripModifierAxle(2), 0.98);
  EXPECT_DOUBLE_EQ(s.ToeIn(velmora::ePosRL), -0.05);
  EXPECT_EQ(s.TyreComponentName(velmora::ePosFL), "front");
  EXPECT_EQ(s.TyreComponentName(velmora::ePosRR), "");  // " none"
  // Every named corner waits for its file.
  EXPECT_TRUE(s.TyrePending(velmora::ePosFL));
  EXPECT_TRUE(s.TyrePending(velmora::ePosRL));

  const std::string text = s.State();
  EXPECT_NE(text.find("[CORNER DRAG]\t15\r\n"), std::string::npos);
  EXPECT_NE(text.find("[GRIP MOD]\t95\r\n"), std::string::npos);
  EXPECT_NE(text.find("[GRIP MOD AXLE 1]\t1.05\r\n[GRIP MOD AXLE 2]\t0.98\r\n[TYRE FILE4]\tfront\r\n[TOE IN4]\t0.1\r\n"
                      "[TYRE FILE5]"),
            std::string::npos);
  EXPECT_NE(text.find("[TYRE FILE7]\t\r\n[TOE IN7]\t0\r\n"), std::string::npos);
  TyreSet copy;
  copy.SetEnvironment(&engine_);
  copy.SetState(text);
  EXPECT_FALSE(copy.IsDifferent(s));

  // Missing keys: no drag, modifiers of 1.
  TyreSet bare;
  bare.SetEnvironment(&engine_);
  bare.SetState("[FILEVERSION]\tTYRESET 2.2\r\n");
  EXPECT_EQ(bare.CorneringDragFactor(), 0);
  EXPECT_EQ(bare.GripModifierGlobal(), 1);
  EXPECT_EQ(bare.GripModifierAxle(1), 1);
  EXPECT_EQ(bare.GripModifierAxle(2), 1);

  // No other version is read.
  for (const char* version : {"TYRESET 2.1", "TYRE DATA 2.5"}) {
    const platform::Error e = RaisedBy([&] { bare.SetState(std::string("[FILEVERSION]\t") + version + "\r\n"); });
    EXPECT_EQ(e.Number(), velmora::err::kIncompatibleFileVersion) << version;
    EXPECT_EQ(e.Source(), "TyreSet.State");
    EXPECT_EQ(e.Description().rfind("TyreSet\r\n", 0), 0u);
  }
}

TEST_F(TyreSetTest, NamesMarkCornersPendingOnlyWhenTheyChange) {
  TyreSet s;
  s.SetEnvironment(&engine_);
  s.SetTyreComponentName(velmora::ePosFL, "front");
  EXPECT_TRUE(s.TyrePending(velmora::ePosFL));
  s.SetTyrePending(velmora::ePosFL, false);
  s.SetTyreComponentName(velmora::ePosFL, "front");
  EXPECT_FALSE(s.TyrePending(velmora::ePosFL));
  // A State let marks only the names that change; the tyres are kept.
  s.Tyres(velmora::ePosFR).SetSpringRate(123);
  TyreSet other;
  other.SetEnvironment(&engine_);
  other.SetTyreComponentName(velmora::ePosFL, "front");
  other.SetTyreComponentName(velmora::ePosRR, "rear");
  s.SetState(other.State());
  EXPECT_FALSE(s.TyrePending(velmora::ePosFL));
  EXPECT_TRUE(s.TyrePending(velmora::ePosRR));
  EXPECT_FALSE(s.TyrePending(velmora::ePosFR));
  EXPECT_EQ(s.Tyres(velmora::ePosFR).SpringRate(), 123);
}

TEST_F(TyreSetTest, RefreshReadsPendingTyresAndSetsSides) {
  Place("tyre-2.5.td1", "front.TD1");  // the extension in another letter case
  Place("tyre-2.3.td1", "rear.td1");
  TyreSet s;
  s.SetEnvironment(&engine_);
  ASSERT_TRUE(s.DataRead(Fixture("tyreset-2.2.tyr")));
  s.Tyres(velmora::ePosRR).SetSpringRate(99);  // " none": initialised, not read
  s.SetTyrePending(velmora::ePosRR, true);
  s.Refresh();
  for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c) EXPECT_FALSE(s.TyrePending(c)) << c;
  EXPECT_EQ(s.Tyres(velmora::ePosFL).Filepath(), project.File("front.TD1"));
  EXPECT_EQ(s.Tyres(velmora::ePosFR).Description(), "Front slick, 2.5 layout");
  EXPECT_EQ(s.Tyres(velmora::ePosRL).SpringRate(), 280);
  EXPECT_EQ(s.Tyres(velmora::ePosRR).SpringRate(), 0);
  // Read tyres are refreshed: their lateral queries answer.
  const Tyre& fl = s.Tyres(velmora::ePosFL);
  const Tyre& fr = s.Tyres(velmora::ePosFR);
  ASSERT_TRUE(fl.LateralMuTable().IsAllocated());
  // Left-hand tyres mirror the right-hand ones: FL at alpha answers -(FR at -alpha).
  for (const double alpha : {-4.0, 3.0}) {
    EXPECT_DOUBLE_EQ(fl.LateralMuSAE(alpha, 3000, 0.5), -fr.LateralMuSAE(-alpha, 3000, 0.5));
    EXPECT_NE(fl.LateralMuSAE(alpha, 3000, 0.5), fr.LateralMuSAE(alpha, 3000, 0.5));
  }
  Tyre right;
  right.SetEnvironment(&engine_);
  ASSERT_TRUE(right.DataRead(project.File("rear.td1")));
  right.Refresh();
  EXPECT_DOUBLE_EQ(s.Tyres(velmora::ePosRL).LateralMuSAE(4, 4000, 0), -right.LateralMuSAE(-4, 4000, 0));
  EXPECT_NE(s.Tyres(velmora::ePosRL).LateralMuSAE(4, 4000, 0), right.LateralMuSAE(4, 4000, 0));
}

TEST_F(TyreSetTest, FailedTyreFilesAreListedAndTriedOnce) {
  Place("tyre-2.3.td1", "rear.td1");
  // A tyre file outside the project folder is never read, whatever the name says.
  const std::filesystem::path outside = std::filesystem::path(project.Path()).parent_path().parent_path() / "escaped.td1";
  std::filesystem::copy_file(Fixture("tyre-2.3.td1"), outside, std::filesystem::copy_options::overwrite_existing);
  TyreSet s;
  s.SetEnvironment(&engine_);
  s.SetTyreComponentName(velmora::ePosFL, "missing");
  s.SetTyreComponentName(velmora::ePosFR, "../escaped");
  s.SetTyreComponentName(velmora::ePosRL, "rear");
  s.SetTyreComponentName(velmora::ePosRR, project.Path() + "rear");
  const platform::Error e = RaisedBy([&] { s.Refresh(); });
  std::filesystem::remove(outside);
  EXPECT_EQ(e.Number(), velmora::err::kComponentFilesUnreadable);
  EXPECT_EQ(e.Source(), "TyreSet.ComponentsRead");
  const std::string folder = project.Path();
  EXPECT_EQ(e.Description(),
            "There were problems trying to read the following component file/s for the TyreSet module: \r"
            "\tFront Left Tyre file = " + folder + "missing.td1\r"
            "\tFront Right Tyre file = " + folder + "../escaped.td1\r"
            "\tRear Right Tyre file = " + folder + folder + "rear.td1\r"
            "\rCheck that each file exists in the current project folder, and that it contains valid data\r");
  EXPECT_EQ(s.Tyres(velmora::ePosFR).SpringRate(), 0);
  EXPECT_EQ(s.Tyres(velmora::ePosRL).SpringRate(), 280);  // the good file is read all the same
  // Every tried flag is cleared: the next Refresh tries nothing and sets the sides.
  EXPECT_EQ(ErrorNumberOf([&] { s.Refresh(); }), 0);
}

TEST_F(TyreSetTest, CloneCarriesTheTyresData) {
  Place("tyre-2.5.td1", "front.td1");
  TyreSet s;
  s.SetEnvironment(&engine_);
  s.SetTyreComponentName(velmora::ePosFL, "front");
  s.SetToeIn(velmora::ePosFL, 0.2);
  s.Refresh();
  s.Tyres(velmora::ePosRR).SetSpringRate(275);  // edited in place, no file behind it
  std::filesystem::remove(project.File("front.td1"));
  s.SetIsDirty(false);

  const std::unique_ptr<TyreSet> c = s.Clone();
  EXPECT_FALSE(c->IsDifferent(s));
  EXPECT_FALSE(c->IsDirty());
  EXPECT_FALSE(c->Tyres(velmora::ePosFL).IsDifferent(s.Tyres(velmora::ePosFL)));
  EXPECT_EQ(c->Tyres(velmora::ePosFL).SpringRate(), 250);
  EXPECT_EQ(c->Tyres(velmora::ePosRR).SpringRate(), 275);
  EXPECT_EQ(c->Tyres(velmora::ePosFL).Corner(), velmora::ePosFL);
  EXPECT_NE(&c->Tyres(velmora::ePosFL), &s.Tyres(velmora::ePosFL));
  // Refreshed, with the sides set: the front-left clone answers as the front-left original.
  EXPECT_DOUBLE_EQ(c->Tyres(velmora::ePosFL).LateralMuSAE(3, 3000, 0), s.Tyres(velmora::ePosFL).LateralMuSAE(3, 3000, 0));
  EXPECT_NE(s.Tyres(velmora::ePosFL).LateralMuSAE(3, 3000, 0), 0);

  // A corner pending in the original is pending in the clone, whose Refresh tries it; a failure does not
  // stop the clone.
  s.SetTyreComponentName(velmora::ePosFR, "front");
  const std::unique_ptr<TyreSet> d = s.Clone();
  EXPECT_FALSE(d->TyrePending(velmora::ePosFR));
  EXPECT_TRUE(s.TyrePending(velmora::ePosFR));
  EXPECT_EQ(d->TyreComponentName(velmora::ePosFR), "front");
  EXPECT_EQ(d->Tyres(velmora::ePosFL).SpringRate(), 250);
}

TEST_F(TyreSetTest, ComparisonDirtinessAndValidity) {
  TyreSet a;
  a.SetEnvironment(&engine_);
  TyreSet b;
  b.SetEnvironment(&engine_);
  b.SetToeIn(velmora::ePosRL, 0.0004);
  EXPECT_FALSE(a.IsDifferent(b));
  b.SetToeIn(velmora::ePosRL, 0.002);
  EXPECT_TRUE(a.IsDifferent(b));
  b.SetToeIn(velmora::ePosRL, 0);
  b.SetCorneringDragFactor(0.000001);
  EXPECT_FALSE(a.IsDifferent(b));
  b.SetGripModifierAxle(2, 1.0001);
  EXPECT_TRUE(a.IsDifferent(b));
  b.SetGripModifierAxle(2, 1);
  b.SetTyreComponentName(velmora::ePosFL, " none");
  EXPECT_FALSE(a.IsDifferent(b));  // compared as read: " none" is no name
  b.Tyres(velmora::ePosFL).SetSpringRate(300);  // the tyres' own data are not compared here
  EXPECT_FALSE(a.IsDifferent(b));
  b.Tyres(velmora::ePosFL).SetSpringRate(0);
  b.SetTyreComponentName(velmora::ePosFL, "Front");
  EXPECT_TRUE(a.IsDifferent(b));

  // The set unsaved and its tyres saved: the set's line only, false.
  std::string text;
  EXPECT_FALSE(b.IsDirtyAll(text));
  EXPECT_EQ(text, "Tyreset Module\r\n");
  text.clear();
  EXPECT_FALSE(a.IsDirtyAll(text));
  EXPECT_EQ(text, "");
  a.Tyres(velmora::ePosRL).SetSpringRate(300);
  EXPECT_TRUE(a.IsDirtyAll(text));
  EXPECT_EQ(text, "Rear Left Tyre Component\r\n");

  std::string status = "untouched";
  EXPECT_FALSE(a.IsValid(status));
  EXPECT_EQ(status,
            "TyreSet Data\r\n----------------\r\n"
            "* Front Left Tyre component name must not be empty \r\n"
            "* Front Right Tyre component name must not be empty \r\n"
            "* Rear Left Tyre component name must not be empty \r\n"
            "* Rear Right Tyre component name must not be empty \r\n");
  for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c) a.SetTyreComponentName(c, "t");
  status = "untouched";
  EXPECT_TRUE(a.IsValid(status));
  EXPECT_EQ(status, "untouched");
  a.SetCorneringDragFactor(1.5);
  a.SetGripModifierGlobal(0);
  a.SetGripModifierAxle(1, -1);
  a.SetGripModifierAxle(2, 0);
  EXPECT_FALSE(a.IsValid(status));
  EXPECT_EQ(status,
            "TyreSet Data\r\n----------------\r\n"
            "* Cornering drag must be equal to or between  0 and 1\r\n"
            "* Overall grip modifier must be greater than  0\r\n"
            "* Axle grip modifier front must be greater than  0\r\n"
            "* Axle grip modifier rear must be greater than  0\r\n");
}

TEST_F(TyreSetTest, TyresLetMakesTheSetTheOwner) {
  TyreSet s;
  s.SetEnvironment(&engine_);
  auto t = std::make_unique<Tyre>();
  t->SetEnvironment(&engine_);
  t->SetSpringRate(222);
  Tyre* placed = t.get();
  s.SetTyres(velmora::ePosRL, std::move(t));
  EXPECT_EQ(&s.Tyres(velmora::ePosRL), placed);
  EXPECT_EQ(placed->Corner(), velmora::ePosRL);
  EXPECT_TRUE(placed->IsDetached());  // no event wired the set
  velmora::ModuleEventLinks links;
  links.tyreSet = &s;
  bool current = false;
  links.isCurrent = [&] { return current; };
  s.SetEventLinks(&links);
  EXPECT_TRUE(placed->IsDetached());  // the set's event is not its engine's current event
  current = true;
  EXPECT_FALSE(placed->IsDetached());
  links.tyreSet = nullptr;
  EXPECT_TRUE(placed->IsDetached());  // the links are of another tyre set
  s.SetEventLinks(nullptr);
  // Initialise replaces the tyres.
  s.Initialise();
  EXPECT_EQ(s.Tyres(velmora::ePosRL).SpringRate(), 0);
}

TEST_F(TyreSetTest, AnotherVersionIsNamedAsTheStreamNamesAVersionWithoutOlderOnes) {
  // The required list is one blank, the version and a blank, as for every stream without older versions.
  TyreSet s;
  s.SetEnvironment(&engine_);
  const std::string path = Fixture("tyreset-2.1.tyr");
  const platform::Error e = RaisedBy([&] { s.DataRead(path); });
  EXPECT_EQ(e.Number(), velmora::err::kIncompatibleFileVersion);
  EXPECT_EQ(e.Source(), "TyreSet.DataRead");
  const std::string message =
      "Wrong file version\r\n\r\nFile version required =  TYRESET 2.2 \r\nFile version available = TYRESET 2.1 ";
  EXPECT_EQ(e.Description().rfind("TyreSet\r\n" + message, 0), 0u) << e.Description();
  bku::CFileStream fs;
  fs.Initialise("TYRESET 2.2", {});
  fs.SetContents(testing_support::ReadBytes(path));
  std::string status;
  const platform::Variant omitted = platform::Variant::Missing();
  EXPECT_FALSE(fs.IsCompatibleVersion(true, omitted, platform::Variant("TYRESET 2.2"), omitted, status));
  EXPECT_EQ(status, message);
  EXPECT_EQ(s.CorneringDragFactor(), 0) << "nothing is read";
}

TEST_F(TyreSetTest, ANumberThatIsNoNumberIsRefusedNamingTheFieldAndFile) {
  const std::string text = testing_support::ReadBytes(Fixture("tyreset-2.2.tyr"));
  struct Case {
    const char* from;
    const char* to;
    const char* mentions;
  };
  // Each of these read as 0 before.
  const Case cases[] = {{"[GRIP MOD]\t95", "[GRIP MOD]\tlots", "The field \"GRIP MOD\" holds \"lots\""},
                        {"[TOE IN6]\t-0.05", "[TOE IN6]\t-0.05deg", "The field \"TOE IN6\" holds \"-0.05deg\""},
                        {"[CORNER DRAG]\t15", "[CORNER DRAG]\t15\t16", "The field \"CORNER DRAG\" holds a list"}};
  for (const Case& c : cases) {
    std::string bad = text;
    bad.replace(bad.find(c.from), std::string(c.from).size(), c.to);
    testing_support::WriteBytes(project.File("bad.tyr"), bad);
    TyreSet s;
    s.SetEnvironment(&engine_);
    s.SetDescription("kept");
    const platform::Error e = RaisedBy([&] { s.DataRead(project.File("bad.tyr")); });
    EXPECT_EQ(e.Number(), platform::err::kTypeMismatch) << c.to;
    EXPECT_NE(e.Description().find(c.mentions), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find(project.File("bad.tyr")), std::string::npos) << e.Description();
    EXPECT_EQ(s.Description(), "kept");
    EXPECT_EQ(s.GripModifierGlobal(), 1);
  }
}

TEST_F(TyreSetTest, ATyreNameOverSeveralLinesIsRefusedBeforeTheSetTakesAnything) {
  std::string text = testing_support::ReadBytes(Fixture("tyreset-2.2.tyr"));
  text.replace(text.find("[TYRE FILE5]\tfront"), 18, "[TYRE FILE5]\tfront\r\nrear");
  testing_support::WriteBytes(project.File("lines.tyr"), text);
  TyreSet s;
  s.SetEnvironment(&engine_);
  ASSERT_TRUE(s.DataRead(Fixture("tyreset-2.2.tyr")));
  const std::string before = s.State();
  const platform::Error e = RaisedBy([&] { s.DataRead(project.File("lines.tyr")); });
  EXPECT_EQ(e.Number(), platform::err::kTypeMismatch);
  EXPECT_NE(e.Description().find("The field \"TYRE FILE5\" holds a line break"), std::string::npos)
      << e.Description();
  EXPECT_EQ(s.State(), before);
}

TEST_F(TyreSetTest, EveryDeclaredFieldSurvivesStateCloneAndComparison) {
  TyreSet s;
  s.SetEnvironment(&engine_);
  ASSERT_TRUE(s.DataRead(Fixture("tyreset-2.2.tyr")));
  testing_support::CheckEveryDeclaredFieldRoundTrips(s);
}

namespace {

/// What a tyre holds once its corner's file was read and it was refreshed: its text, description, path and
/// unsaved changes, its switch and what its queries answer from the derived tables (the deflection curves too).
std::string TyrePortrait(const Tyre& t) {
  std::string out = t.State() + "\n" + t.Description() + "\n" + t.Filepath() + "\ndirty " +
                    std::to_string(t.IsDirty()) + " alt " + std::to_string(t.AltTyreUse()) + "\n";
  if (!t.LateralMuTable().IsAllocated()) return out + "no lateral table";
  platform::DoubleArray sv;
  // A query that raises (a tyre whose deflection curves could not be built) answers its error.
  const auto answer = [](auto&& query) {
    std::string text;
    const testing_support::Raised raised = testing_support::Catch([&] { text = std::to_string(query()); });
    return raised.number != 0 ? "error " + std::to_string(raised.number) : text;
  };
  for (const double load : {1500.0, 4000.0})
    for (const double alpha : {-6.0, 2.5})
      out += answer([&] { return t.LateralMuSAE(alpha, load, 0.5); }) + " " +
             answer([&] { return t.LateralForce(alpha, load, 0); }) + " " +
             answer([&] { return t.LoadedRadius(30, load, 0.5, sv); }) + "\n";
  for (const double deflection : {5.0, 15.0})
    out += answer([&] { return t.LoadFromDeflection(0.5, 30, deflection); }) + "\n";
  return out + std::to_string(t.SlipAngleMax());
}

}  // namespace

// Corners that name one file (an axle's, as a rule) are read once: a corner whose file an earlier corner read
// takes that read, and the derived tables of its Refresh when they were built. Each must then be what reading
// its own file would have made of it, whatever the tyres held before, and a file that cannot be read, or whose
// derived tables cannot be built, fails every corner naming it.
TEST_F(TyreSetTest, ACornerTakingAnEarlierCornersReadOfItsFileIsWhatItsOwnReadWouldMake) {
  Place("tyre-2.5.td1", "front.td1");
  Place("tyre-2.3.td1", "rear.td1");
  Place("spring rate not a number.td1", "broken.td1");
  // Read, but its derived tables cannot be built: its loaded radius rises with the load at 80 km/h.
  std::string rising = testing_support::ReadBytes(Fixture("tyre-2.5.td1"));
  const std::string fallingRow = "80\t332\t325\t310";
  ASSERT_NE(rising.find(fallingRow), std::string::npos);
  rising.replace(rising.find(fallingRow), fallingRow.size(), "80\t332\t335\t310");
  testing_support::WriteBytes(project.File("rising.td1"), rising);
  struct Case {
    const char* name;
    std::array<const char*, 4> before;  // the files the tyres read first (none: new tyres)
    std::array<const char*, 4> names;
    bool fails = false;
  };
  const std::vector<Case> cases{
      {"an axle to a file", {}, {"front", "front", "rear", "rear"}},
      {"one file for all", {}, {"rear", "rear", "rear", "rear"}},
      {"the files crossed", {}, {"front", "rear", "rear", "front"}},
      {"tyres that held the same file before", {"rear", "rear", "front", "front"}, {"front", "front", "rear", "rear"}},
      {"tyres that held other files before", {"front", "rear", "front", "rear"}, {"rear", "rear", "front", "front"}},
      {"a file that cannot be read", {}, {"broken", "broken", "rear", "rear"}, true},
      {"a file whose derived tables cannot be built", {}, {"rising", "rising", "front", "front"}, true},
      {"such a file over tyres that held another", {"front", "front", "rear", "rear"}, {"rear", "rear", "rising", "rising"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read together, and corner by corner (one pending corner to each Refresh: no read to take), each with no
    // read kept from before; then together again, taking the reads the first set kept (of the files that
    // read and refreshed).
    TyreSet together;
    TyreSet alone;
    TyreSet kept;
    for (TyreSet* s : {&together, &alone, &kept}) {
      s->SetEnvironment(&engine_);
      for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p) {
        const char* before = c.before[static_cast<std::size_t>(p - velmora::ePosFL)];
        if (before != nullptr) s->SetTyreComponentName(p, before);
      }
      ASSERT_EQ(ErrorNumberOf([&] { s->Refresh(); }), 0);
      for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p)
        s->SetTyreComponentName(p, c.names[static_cast<std::size_t>(p - velmora::ePosFL)]);
    }
    velmora::MLibDataClass::ForgetKeptReads();
    const testing_support::Raised failed = testing_support::Catch([&] { together.Refresh(); });
    // The front left corner's read is kept where its file read and refreshed, and only then.
    const std::string firstName = c.names[0];
    const std::string firstFile = project.File(firstName + ".td1");
    const bool firstKept = velmora::MLibDataClass::KeptRead(firstFile, kept.Tyres(velmora::ePosFL).Filepath(),
                                                            kept.Tyres(velmora::ePosFL),
                                                            testing_support::ReadBytes(firstFile)) != nullptr;
    EXPECT_EQ(firstKept, firstName != "broken" && firstName != "rising");
    const testing_support::Raised failedKept = testing_support::Catch([&] { kept.Refresh(); });
    std::string failedAlone;
    for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p) {
      for (int32_t q = velmora::ePosFL; q <= velmora::ePosRR; ++q) alone.SetTyrePending(q, q == p);
      velmora::MLibDataClass::ForgetKeptReads();
      failedAlone += testing_support::Catch([&] { alone.Refresh(); }).description;
    }
    // Each failed corner is listed as its own read lists it.
    EXPECT_EQ(failed.number != 0, c.fails);
    EXPECT_EQ(failedAlone.empty(), !c.fails);
    EXPECT_EQ(failedKept.number, failed.number);
    EXPECT_EQ(failedKept.description, failed.description);
    for (const char* corner : {"Front Left", "Front Right", "Rear Left", "Rear Right"})
      EXPECT_EQ(failed.description.find(corner) != std::string::npos, failedAlone.find(corner) != std::string::npos)
          << corner;
    for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p) {
      SCOPED_TRACE(p);
      EXPECT_EQ(TyrePortrait(together.Tyres(p)), TyrePortrait(alone.Tyres(p)));
      EXPECT_EQ(TyrePortrait(kept.Tyres(p)), TyrePortrait(alone.Tyres(p))) << "taken from a kept read";
      // Its own data: an edit of one corner leaves the corner it took the read from as it was.
      together.Tyres(p).SetSpringRate(123);
      alone.Tyres(p).SetSpringRate(123);
      EXPECT_EQ(TyrePortrait(together.Tyres(p)), TyrePortrait(alone.Tyres(p))) << "after an edit";
    }
  }
}

// A tyre file read once is taken from the read kept of it while it holds the same bytes, whatever became of
// the tyres that read it: a file changed since (the same size, one digit of a table), one that can no longer be
// read, and tyres that held another file before are read anew, each as a set that kept nothing reads it.
TEST_F(TyreSetTest, AKeptReadIsTakenOnlyForTheSameBytesPathAndPathBefore) {
  Place("tyre-2.5.td1", "front.td1");
  Place("tyre-2.3.td1", "rear.td1");
  const std::string original = testing_support::ReadBytes(project.File("front.td1"));
  const std::string fallingRow = "80\t332\t325\t310";
  ASSERT_NE(original.find(fallingRow), std::string::npos);
  std::string changed = original;
  changed.replace(changed.find(fallingRow), fallingRow.size(), "80\t332\t324\t310");
  // Reads a set's corners from `names` (after `before`, when given) and answers its error's description and
  // its tyres' portraits; `fresh`: with no read kept on this thread. The tyres are edited afterwards.
  const auto read = [&](std::array<const char*, 4> names, bool fresh, std::array<const char*, 4> before = {}) {
    TyreSet s;
    s.SetEnvironment(&engine_);
    for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p)
      if (const char* b = before[static_cast<std::size_t>(p - velmora::ePosFL)]; b != nullptr) s.SetTyreComponentName(p, b);
    EXPECT_EQ(ErrorNumberOf([&] { s.Refresh(); }), 0);
    for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p)
      s.SetTyreComponentName(p, names[static_cast<std::size_t>(p - velmora::ePosFL)]);
    if (fresh) velmora::MLibDataClass::ForgetKeptReads();
    std::string out = testing_support::Catch([&] { s.Refresh(); }).description + "\n";
    for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p) {
      out += TyrePortrait(s.Tyres(p)) + "\n";
      s.Tyres(p).SetSpringRate(123);
      s.Tyres(p).SetDescription("edited");
    }
    return out;
  };
  const std::array<const char*, 4> axles{"front", "front", "rear", "rear"};
  velmora::MLibDataClass::ForgetKeptReads();
  const std::string first = read(axles, true);
  EXPECT_EQ(read(axles, false), first) << "the same files again, the tyres that read them edited since";

  // Each read with the reads kept comes before the one with nothing kept, which keeps reads of its own.
  testing_support::WriteBytes(project.File("front.td1"), changed);
  const std::string afterChangeKept = read(axles, false);
  const std::string afterChange = read(axles, true);
  EXPECT_NE(afterChange, first) << "the change shows in a read of its own";
  EXPECT_EQ(afterChangeKept, afterChange) << "a changed file is read anew";

  std::filesystem::remove(project.File("front.td1"));
  std::filesystem::create_directory(project.File("front.td1"));
  const std::string goneKept = read(axles, false);
  const std::string gone = read(axles, true);
  EXPECT_NE(gone.find("Front Left"), std::string::npos) << gone;
  EXPECT_EQ(goneKept, gone) << "a file that is no longer one fails as it does for a set that kept nothing";
  std::filesystem::remove(project.File("front.td1"));
  testing_support::WriteBytes(project.File("front.td1"), original);

  // Tyres that held another file before read it as a set that kept nothing reads it (the path before is part
  // of the read's snapshot).
  const std::array<const char*, 4> rearFirst{"rear", "rear", "rear", "rear"};
  const std::string fromRear = read(axles, true, rearFirst);
  velmora::MLibDataClass::ForgetKeptReads();
  EXPECT_EQ(read(axles, false), first);
  EXPECT_EQ(read(axles, false, rearFirst), fromRear);

  // A file whose read shows the user a message (its description cut short, the next field behind its tag) is
  // read anew each time, so that each read shows it.
  const std::size_t from = original.find("[DESCRIPTION]\t") + 14;
  const std::size_t to = original.find("[FILEPATH]");
  ASSERT_LT(from, to);
  testing_support::WriteBytes(project.File("front.td1"), original.substr(0, from) + original.substr(to));
  const auto readTelling = [&](bool fresh) {
    const unsigned long long shown = platform::MessagesShownOnThisThread();
    const std::string out = read(axles, fresh);
    return std::to_string(platform::MessagesShownOnThisThread() - shown) + " messages\n" + out;
  };
  const std::string told = readTelling(true);
  EXPECT_NE(told.substr(0, 11), "0 messages\n") << told;
  EXPECT_EQ(readTelling(false), told) << "a read that showed a message, read again";
}
