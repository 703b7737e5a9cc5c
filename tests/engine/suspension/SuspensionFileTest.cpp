// The suspension file: every version written back as the current one byte for byte, the older
// key numbers, anti-roll bar data and rocker and camber tables with their conversion into geometry
// kept in memory until saved, refused versions and values, and every declared field's round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "ComponentFieldWalk.h"
#include "SuspensionFiles.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspLegacyCurves.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "utilities/CFileStream.h"
#include "vehicle/Chassis.h"

using suspension_files::DataFile;
using suspension_files::Edited;
using suspension_files::ProjectFolder;
using suspension_files::Saved;
using testing_support::Catch;
using testing_support::Raised;
using velmora::Suspension;

namespace {

// A chassis of the event being read: tracks 1600 mm front and 1550 mm rear.
std::unique_ptr<velmora::Chassis> EventChassis(double front = 1600, double rear = 1550) {
  auto c = std::make_unique<velmora::Chassis>();
  c->SetTrack(velmora::ePosF, front);
  c->SetTrack(velmora::ePosR, rear);
  return c;
}

// The keys of a file text, in order.
std::vector<std::string> Keys(const std::string& text) {
  std::vector<std::string> keys;
  for (std::size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1))
    keys.push_back(text.substr(at + 1, text.find(']', at) - at - 1));
  return keys;
}

// A current text with the fields given replaced (`edits` pairs of old and new field lines).
std::string CurrentText(std::initializer_list<std::pair<std::string, std::string>> edits) {
  std::string text = Suspension::CreateSampleSuspension()->State();
  for (const auto& [from, to] : edits) text = Edited(text, from, to);
  return text;
}

const std::string kOldGeometryFolderFiles[] = {"front rocker.roc", "rear rocker.roc", "front camber.cam", "rear camber.cam"};

}  // namespace

TEST(SuspensionFile, EveryVersionIsReadAndWrittenBackAsTheCurrentOneByteForByte) {
  ProjectFolder project;
  for (const std::string& name : kOldGeometryFolderFiles) project.Copy(name, name);
  const auto chassis = EventChassis();
  for (const char* version : {"2.0", "3.1", "3.2", "3.3", "3.4", "3.5", "3.6", "3.7", "3.8", "3.8 fixed"}) {
    SCOPED_TRACE(version);
    Suspension s;
    s.SetEnvironment(&project.Engine());
    s.SetConversionChassis(chassis.get());
    s.SetState(Saved(std::string("suspension v") + version + ".sus"));
    const std::string written = s.State();
    EXPECT_EQ(written, Saved(std::string("suspension v") + version + " as 3.9.sus"));
    // The written text reads back as itself.
    Suspension back;
    back.SetEnvironment(&project.Engine());
    back.SetState(written);
    EXPECT_EQ(back.State(), written);
    EXPECT_FALSE(back.IsDifferent(s));
  }
  EXPECT_EQ(project.Files().size(), 4u) << "reading converts in memory and writes no file";
}

TEST(SuspensionFile, BothLayoutsReadOnTwoThreadsAtOnceWhileTheirDeclarationsAreFirstMade) {
  // Each test runs in a process of its own, so that this one's two reads make the oldest layout's and the
  // current layout's declarations, with the keys each makes, at the same time: each into an engine of its own.
  const ProjectFolder projects[2];
  for (const ProjectFolder& project : projects)
    for (const std::string& name : kOldGeometryFolderFiles) project.Copy(name, name);
  const std::string versions[2] = {"2.0", "3.8"};
  std::string written[2];
  const auto read = [&](int i) {
    const auto chassis = EventChassis();
    Suspension s;
    s.SetEnvironment(&projects[i].Engine());
    s.SetConversionChassis(chassis.get());
    s.SetState(Saved("suspension v" + versions[i] + ".sus"));
    written[i] = s.State();
  };
  std::thread oldest(read, 0);
  std::thread current(read, 1);
  oldest.join();
  current.join();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(written[i], Saved("suspension v" + versions[i] + " as 3.9.sus")) << versions[i];
}

TEST(SuspensionFile, ACurrentFileHoldsTheCornerAndAxleFieldsAndNamesOnlyWithAnInventory) {
  ProjectFolder project;
  const std::unique_ptr<Suspension> sample = Suspension::CreateSampleSuspension();
  sample->SetEnvironment(&project.Engine());
  const std::vector<std::string> keys = Keys(sample->State());
  std::size_t corner = 0, axle = 0;
  for (const std::string& k : keys) {
    const char last = k.back();
    if (k.find(':') != std::string::npos || (k.size() > 2 && k[k.size() - 2] == ' ' && (last == '1' || last == '2')))
      ++axle;
    else if (k.size() > 2 && k[k.size() - 2] == ' ' && last >= '4' && last <= '7')
      ++corner;
  }
  EXPECT_EQ(corner, 47u);
  EXPECT_EQ(axle, 34u);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "RH STATIC 7"), 0);
  for (const char* name : {"SPRING NAME 4", "ARB NAME 1", "SPRING NAME CENTRE 2"})
    EXPECT_EQ(std::count(keys.begin(), keys.end(), name), 0) << name;

  sample->SetSuspInventoryComponentName("rates");
  sample->SetSpringName(4, "Hard");
  sample->SetARBName(2, "Bar B");
  const std::vector<std::string> withInventory = Keys(sample->State());
  EXPECT_EQ(withInventory.size(), keys.size() + 8);
  Suspension back;
  back.SetEnvironment(&project.Engine());
  back.SetState(sample->State());
  EXPECT_EQ(back.SpringName(4), "Hard");
  EXPECT_EQ(back.ARBName(2), "Bar B");
  back.SetSuspInventoryComponentName("");
  Suspension again;
  again.SetEnvironment(&project.Engine());
  again.SetState(back.State());
  EXPECT_EQ(again.SpringName(4), "") << "not written without an inventory";
}

TEST(SuspensionFile, EveryDeclaredCornerAxleAndModuleFieldRoundTrips) {
  ProjectFolder project;
  // The sample names an inventory, so that the spring and anti-roll bar names are written too; its
  // component files are in the project folder, so that copies read them.
  project.Copy("bumprubber.rub", "ref self test bumprubber.rub");
  project.Copy("suspvar v2.2.svr", "ref self test suspvar.svr");
  project.Copy("suspvar v2.2.svr", "ref self test suspvar RH.svr");
  project.Copy("inventory v1.1.sin", "rates.sin");
  std::unique_ptr<Suspension> sample = Suspension::CreateSampleSuspension();
  sample->SetEnvironment(&project.Engine());
  sample->SetSuspInventoryComponentName("rates");
  for (int32_t p : {1, 2, 4, 5, 6, 7}) sample->SetSpringName(p, "Hard");
  for (int32_t m : {1, 2}) sample->SetARBName(m, "Bar A");
  sample->Refresh();
  int fields = 0;
  struct Counter final : velmora::FieldVisitor {
    int& n;
    explicit Counter(int& count) : n(count) {}
    void Number(const velmora::FieldInfo&, double&) override { ++n; }
    void Integer(const velmora::FieldInfo&, int32_t&) override { ++n; }
    void Flag(const velmora::FieldInfo&, bool&) override { ++n; }
    void Text(const velmora::FieldInfo&, std::string&) override { ++n; }
    void Table(const velmora::FieldInfo&, platform::DoubleArray&) override { ++n; }
  } counter(fields);
  sample->VisitFields(counter);
  EXPECT_EQ(fields, 47 + 2 * 17 + 9 + 8) << "corners, axles, the module's own fields and the names";
  testing_support::CheckEveryDeclaredFieldRoundTrips(*sample);
}

TEST(SuspensionFile, TheOldestVersionNumbersTheCornersByTheirAxle) {
  ProjectFolder project;
  for (const std::string& name : kOldGeometryFolderFiles) project.Copy(name, name);
  Suspension s;
  s.SetEnvironment(&project.Engine());
  s.SetState(Saved("suspension v2.0.sus"));
  for (int32_t p : {1, 4, 5}) EXPECT_EQ(s.BumpTravel(p), 25) << p;
  for (int32_t p : {1, 4, 5}) EXPECT_EQ(s.BumpRubberComponentName(p), "front stop") << p;
  EXPECT_EQ(s.RideHeightSetup(6), 45);
  EXPECT_EQ(s.VelocityRatioFixed(1), 0) << "no centre ratio in the file";
  EXPECT_EQ(s.RackRatio(), 1) << "no rack ratio in the file";
  EXPECT_EQ(s.SuspVariableComponentName(4), "autoconversion Front");
  EXPECT_EQ(s.SuspVariableComponentName(5), "autoconversion Front");
  EXPECT_EQ(s.SuspVariableComponentName(7), "autoconversion Rear");
  EXPECT_FALSE(s.IsFixedCharacteristics());
  // Each corner holds the converted tables itself.
  EXPECT_EQ(s.SuspVariable(5).StrutCount(), 3);
  EXPECT_DOUBLE_EQ(s.SuspVariable(7).VelocityRatio(390, 0), 1.1);
}

TEST(SuspensionFile, AntiRollBarDataFollowTheVersion) {
  ProjectFolder project;
  const double linear = std::sqrt(0.18 / 3.141592654);
  const struct {
    const char* version;
    const char* fixed;
    const char* keys;  // anti-roll bar fields of axle 1 instead of the current ones
    double rate, ratio;
  } cases[] = {
      {"3.7", "-1", "[K ARB 1]\t30\r\n", 30, linear},
      {"3.7", "0", "[K ARB 1]\t30\r\n", 30, linear},
      {"3.8", "-1", "[K ARB 1]\t30\r\n[ARB TORSIONAL RATE 1]\t77\r\n", 30, linear},
      {"3.8", "0", "[K ARB 1]\t30\r\n[ARB TORSIONAL RATE 1]\t77\r\n[ARB RATIO 1]\t5\r\n", 77, 0},
      {"3.9", "0", "", 0, 0},
      {"3.9", "0", "[ARB TORSIONAL RATE 1]\t77\r\n[ARB RATIO 1]\t0.5\r\n[K ARB 1]\t30\r\n", 77, 0.5},
  };
  for (const auto& c : cases) {
    std::string text = CurrentText({{"SUSPENSION 3.9", std::string("SUSPENSION ") + c.version},
                                    {"[FIXED CHAR]\t0", std::string("[FIXED CHAR]\t") + c.fixed},
                                    {"[ARB TORSIONAL RATE 1]\t50.01392\r\n", ""},
                                    {"[ARB RATIO 1]\t0.239365368225232\r\n", c.keys}});
    Suspension s;
    s.SetEnvironment(&project.Engine());
    s.SetState(text);
    EXPECT_EQ(s.ARBTorsionalRate(1), c.rate) << c.version << " " << c.fixed;
    EXPECT_NEAR(s.ARBRatio(1), c.ratio, 1e-12) << c.version << " " << c.fixed;
  }
}

TEST(SuspensionFile, MissingKeysTakeTheirDefaultsAndTheRearRightRideHeightIsNeverRead) {
  ProjectFolder project;
  Suspension s;
  s.SetEnvironment(&project.Engine());
  s.SetState(CurrentText({{"[FIXED CHAR]\t0\r\n", ""},
                          {"[RACK RATIO]\t1\r\n", ""},
                          {"[VEL RATIO CENTRE 2]\t1\r\n", "[RH STATIC 7]\t88\r\n"}}));
  EXPECT_TRUE(s.IsFixedCharacteristics());
  EXPECT_EQ(s.RackRatio(), 1);
  EXPECT_EQ(s.VelocityRatioFixed(2), 0) << "a centre ratio missing from a file is 0";
  EXPECT_EQ(s.VelocityRatioFixed(1), 1);
  EXPECT_EQ(s.State().find("RH STATIC 7"), std::string::npos);
}

TEST(SuspensionFile, RefusedVersionsAndFilesOfAnotherKindChangeNothing) {
  ProjectFolder project;
  const std::string good = Suspension::CreateSampleSuspension()->State();
  for (const char* version : {"SUSPENSION 3.0", "SUSPENSION 4.0", "SUSPENSION 3.10", "SUSPENSION 3", "SUSPVAR 2.2", ""}) {
    Suspension s;
    s.SetEnvironment(&project.Engine());
    s.SetDescription("kept");
    s.SetBumpTravel(4, 12);
    const std::string before = s.State();
    const Raised r = Catch([&] { s.SetState(Edited(good, "SUSPENSION 3.9", version)); });
    EXPECT_EQ(r.number, velmora::err::kIncompatibleFileVersion) << version;
    EXPECT_EQ(r.source, "Suspension.State");
    EXPECT_EQ(r.description.rfind("Suspension\r\n", 0), 0u) << r.description;
    EXPECT_EQ(s.State(), before) << version;
  }
}

// A file that stops inside a value, or inside a table's last row, is cut short: the value may have lost its
// last digits ("315" read as "31") and every field after it. Refused naming the key and the file, the
// suspension as it was.
TEST(SuspensionFile, AFileCutInsideAValueOrARowIsRefusedAsCutShort) {
  ProjectFolder project;
  // The sample suspension as a file: its text and the line end its writer puts after it.
  const std::string whole = Suspension::CreateSampleSuspension()->State() + "\r\n";
  const std::size_t spring = whole.find("[K SPRING 6]\t");
  ASSERT_NE(spring, std::string::npos);
  const std::size_t springEnd = whole.find('\r', spring);
  const struct {
    const char* what;
    std::string text;
    std::string inDescription;
  } cases[] = {
      {"cut inside a spring rate", whole.substr(0, springEnd - 1), "\"[K SPRING 6]\""},
      {"cut after a whole value, its line end lost", whole.substr(0, springEnd), "\"[K SPRING 6]\""},
      {"cut inside a line of no key", whole.substr(0, springEnd + 2) + "315", "\"315\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    project.Write("cut.sus", c.text);
    Suspension s;
    s.SetEnvironment(&project.Engine());
    const std::string before = s.State();
    const Raised r = Catch([&] { s.DataRead(project.File("cut.sus")); });
    EXPECT_EQ(r.number, platform::err::kInputPastEndOfFile) << r.description;
    EXPECT_NE(r.description.find("cut short"), std::string::npos) << r.description;
    EXPECT_NE(r.description.find(c.inDescription), std::string::npos) << r.description;
    EXPECT_NE(r.description.find(project.File("cut.sus")), std::string::npos) << r.description;
    EXPECT_EQ(s.State(), before);
  }
  // The same text whole is not cut short (it goes on to its component files, which this folder lacks).
  project.Write("whole.sus", whole);
  Suspension s;
  s.SetEnvironment(&project.Engine());
  const Raised r = Catch([&] { s.DataRead(project.File("whole.sus")); });
  EXPECT_NE(r.number, platform::err::kInputPastEndOfFile) << r.description;
  EXPECT_EQ(r.description.find("cut short"), std::string::npos) << r.description;
}

TEST(SuspensionFile, AValueNotOfItsKindIsRefusedNamingTheFieldAndTheFile) {
  ProjectFolder project;
  const std::string good = Suspension::CreateSampleSuspension()->State();
  const struct {
    const char* from;
    const char* to;
    const char* field;
  } cases[] = {
      {"[K SPRING 4]\t315.2838", "[K SPRING 4]\t315,2838", "K SPRING 4"},
      {"[FIXED CHAR]\t0", "[FIXED CHAR]\tsometimes", "FIXED CHAR"},
      {"[CAMBER STIFFNESS FORCE 1: 2]\t0.0002", "[CAMBER STIFFNESS FORCE 1: 2]\t2e", "CAMBER STIFFNESS FORCE 1: 2"},
      {"[RACK RATIO]\t1", "[RACK RATIO]\tone", "RACK RATIO"},
      {"[ANTI DIVE]\t1.1", "[ANTI DIVE]\t1.1\t2", "ANTI DIVE"},
      {"SUSPENSION 3.9", "SUSPENSION 3.7\r\n[K ARB 2]\tstiff", "K ARB 2"},
      {"SUSPENSION 3.9", "SUSPENSION 3.2\r\n[FIXED ROCKER 4]\tno", "FIXED ROCKER 4"},
      // A text no field can be written with: the suspension could not be saved after taking it in.
      {"[BUMP RUBBER FILE 6]\tref self test bumprubber", "[BUMP RUBBER FILE 6]\tref self\r\ntest", "BUMP RUBBER FILE 6"},
      {"[DESCRIPTION]\tsample data file", "[DESCRIPTION]\tsample\r\ndata file", "DESCRIPTION"},
  };
  for (const auto& c : cases) {
    project.Write("bad.sus", Edited(good, c.from, c.to) + "\r\n");  // as written to a file
    Suspension s;
    s.SetEnvironment(&project.Engine());
    s.SetBumpTravel(4, 12);
    const std::string before = s.State();
    const Raised r = Catch([&] { s.DataRead(project.File("bad.sus")); });
    EXPECT_EQ(r.number, platform::err::kTypeMismatch) << c.to;
    EXPECT_NE(r.description.find(std::string("\"") + c.field + "\""), std::string::npos) << r.description;
    EXPECT_NE(r.description.find(project.File("bad.sus")), std::string::npos) << r.description;
    EXPECT_EQ(r.source, "Suspension.DataRead");
    EXPECT_EQ(s.State(), before) << c.to;
  }
}

// The fields are found in the text as the stream's own lookup finds them, whatever stands around them:
// the first of a name given twice, a name after a stray "[", a value behind several TABs, a word for a
// flag, an older file's anti-roll bar rate and table titles among fields given twice.
TEST(SuspensionFile, EachFieldIsFoundAsTheStreamFindsIt) {
  const struct {
    const char* from;
    const char* to;
    double spring;  // K SPRING 4 as read
    bool fixed;     // FIXED CHAR as read
  } cases[] = {
      {"[K SPRING 4]\t315.2838", "[K SPRING 4]\t200\r\n[K SPRING 4]\t315.2838", 200, false},
      {"[K SPRING 4]\t315.2838", "[K SPRING 4]\t315.2838\r\n[K SPRING 4]\t200", 315.2838, false},
      {"[K SPRING 4]\t315.2838", "[[K SPRING 4]\t250", 250, false},
      {"[K SPRING 4]\t315.2838", "[K SPRING 4]\t\t\t260  ", 260, false},
      {"[K SPRING 4]\t315.2838", "[K SPRING 4 ]\t1\r\n[K SPRING 4]\t270", 270, false},
      {"[FIXED CHAR]\t0", "[FIXED CHAR]\tTrue\r\n[FIXED CHAR]\t0", 315.2838, true},
  };
  const std::string good = Suspension::CreateSampleSuspension()->State();
  for (const auto& c : cases) {
    Suspension s;
    s.SetState(Edited(good, c.from, c.to));
    EXPECT_DOUBLE_EQ(s.SpringRate(4), c.spring) << c.to;
    EXPECT_EQ(s.IsFixedCharacteristics(), c.fixed) << c.to;
  }
  // An older text: its anti-roll bar rate and rocker table titles are read where the stream reads them.
  ProjectFolder project;
  for (const std::string& name : kOldGeometryFolderFiles) project.Copy(name, name);
  std::string old = Saved("suspension v3.2.sus");
  old = Edited(old, "[FIXED ROCKER 4]\t0", "[FIXED ROCKER 4]\t0\r\n[FIXED ROCKER 4]\t-1");
  old = Edited(old, "[VEL RATIO FILE 4]\tfront rocker", "[[VEL RATIO FILE 4]\tfront rocker\r\n[VEL RATIO FILE 4]\tnone");
  old = Edited(old, "[K ARB 1]\t25.5", "[K ARB 1]\t\t25.5\r\n[K ARB 1]\t99");
  Suspension legacy;
  legacy.SetEnvironment(&project.Engine());
  legacy.SetState(old);
  EXPECT_FALSE(legacy.IsFixedCharacteristics());
  EXPECT_TRUE(legacy.SuspVariableUnsaved(4));
  EXPECT_EQ(legacy.SuspVariable(4).Description(), "Automatically created from: Vel ratio = front rocker Camber =0");
  EXPECT_DOUBLE_EQ(legacy.ARBTorsionalRate(velmora::ePosF), 25.5);
}

// Hostile oldest-version files, each from the saved 2.0 file: a flag holding a word that is no truth
// value is refused with 13 naming it, and a file that stops inside its last field is refused as cut
// short; either way nothing is converted or taken in.
TEST(SuspensionFile, AnOldestFileWithAWordForAFlagOrCutShortIsRefusedAndNothingIsConverted) {
  ProjectFolder project;
  for (const std::string& table : kOldGeometryFolderFiles) project.Write(table, Saved(table));
  const std::string old = Saved("suspension v2.0.sus");
  const std::size_t last = old.rfind("\r\n[", old.size() - 3) + 2;  // the last field's line
  const std::string lastKey = old.substr(last, old.find(']', last) + 1 - last);
  const struct {
    const char* what;
    std::string text;
    int32_t number;
    std::string inDescription;
  } cases[] = {
      {"a word for the rocker flag", Edited(old, "[FIXED ROCKER 4]\t0", "[FIXED ROCKER 4]\tmaybe"),
       platform::err::kTypeMismatch, "\"FIXED ROCKER 4\""},
      {"a word for the camber flag", Edited(old, "[FIXED CAMBER 4]\t0", "[FIXED CAMBER 4]\tmaybe"),
       platform::err::kTypeMismatch, "\"FIXED CAMBER 4\""},
      {"a word for the characteristics flag", Edited(old, "[FIXED ROCKER 4]", "[FIXED CHAR]\tmaybe\r\n[FIXED ROCKER 4]"),
       platform::err::kTypeMismatch, "\"FIXED CHAR\""},
      {"cut inside the last key", old.substr(0, last + 3), platform::err::kInputPastEndOfFile,
       "\"" + old.substr(last, 3) + "\""},
      {"cut right after the last key", old.substr(0, last + lastKey.size()), platform::err::kInputPastEndOfFile,
       "\"" + lastKey + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    project.Write("hostile.sus", c.text);
    const auto chassis = EventChassis();
    Suspension s;
    s.SetEnvironment(&project.Engine());
    s.SetConversionChassis(chassis.get());
    s.SetBumpTravel(4, 12);
    const std::string before = s.State();
    const Raised r = Catch([&] { s.DataRead(project.File("hostile.sus")); });
    EXPECT_EQ(r.number, c.number) << r.description;
    EXPECT_NE(r.description.find(c.inDescription), std::string::npos) << r.description;
    EXPECT_NE(r.description.find(project.File("hostile.sus")), std::string::npos) << r.description;
    EXPECT_EQ(s.State(), before);
    EXPECT_FALSE(s.SuspVariableUnsaved(velmora::ePosFL)) << "nothing was converted";
  }
}

TEST(SuspensionFile, OlderTablesConvertIntoGeometryWithTheFixedValuesAndTheAngles) {
  ProjectFolder project;
  project.Write("cam.cam", "[DEC SEP]\t.\r\n[FILEVERSION]\tCAMBER 1.0\r\n[DATA COUNT]\t2\r\n[ITEM 1]\t250\t-1\r\n"
                           "[ITEM 2]\t270\t-0.5\r\n");
  project.Write("roc.roc", "[DEC SEP]\t.\r\n[FILEVERSION]\tVELRATIO 2.0\r\n[DATA COUNT]\t3\r\n[ITEM 1]\t250\t1\r\n"
                           "[ITEM 2]\t260\t1.1\r\n[ITEM 3]\t270\t1.2\r\n");
  project.Write("wide.cam", "[DEC SEP]\t.\r\n[FILEVERSION]\tCAMBER 1.0\r\n[DATA COUNT]\t2\r\n[ITEM 1]\t240\t-2\r\n"
                            "[ITEM 2]\t280\t-1\r\n");
  velmora::SuspVariable g;
  g.SetPosition(velmora::ePosFL);
  g.LegacyConvert(project.Path(), platform::Variant(1.2), platform::Variant(std::string("cam")), 0, 0, 0, 0, 0);
  const platform::DoubleArray t = g.SuspensionDataTables();
  ASSERT_EQ(g.StrutCount(), 2);
  EXPECT_EQ(g.RackCount(), 1);
  const double expected[][4] = {{250, 24, 1.2, -1}, {270, 0, 1.2, -0.5}};  // length, hub, ratio, camber
  for (int32_t row = 1; row <= 2; ++row) {
    EXPECT_EQ(t(row, 0, 1), expected[row - 1][0]);
    EXPECT_NEAR(t(row, 1, velmora::eSVPageHubPosition), expected[row - 1][1], 1e-9);
    EXPECT_EQ(t(row, 1, velmora::eSVPageVelocityRatio), expected[row - 1][2]);
    EXPECT_EQ(t(row, 1, velmora::eSVPageCamber), expected[row - 1][3]);
    EXPECT_EQ(t(row, 1, velmora::eSVPageARBRatio), 1);
  }
  EXPECT_EQ(g.Description(), "Automatically created from: Vel ratio = 1.2 Camber =cam");
  EXPECT_TRUE(g.IsDirty()) << "converted, not saved";
  EXPECT_EQ(project.Files().size(), 3u) << "nothing written";

  // A rocker's lengths make the rows; the camber is interpolated between, or extended beyond, its two points.
  g.LegacyConvert(project.Path(), platform::Variant(std::string("roc")), platform::Variant(std::string("wide")), 1, 2,
                  3, 4, 5);
  ASSERT_EQ(g.StrutCount(), 3);
  const double camber[] = {-1.75, -1.5, -1.25};
  for (int32_t row = 1; row <= 3; ++row) {
    EXPECT_NEAR(g.CamberAngle(240 + 10 * row, 0), camber[row - 1], 1e-12) << row;
    EXPECT_EQ(g.AntiDive(240 + 10 * row, 0), 1);
    EXPECT_EQ(g.AntiSquat(240 + 10 * row, 0), 4);
    EXPECT_EQ(g.AntiRoll(240 + 10 * row, 0), 5);
  }
  EXPECT_NEAR(g.SuspensionDataTables()(1, 1, velmora::eSVPageHubPosition), 21, 1e-9) << "10 x 1 + 10 x 1.1 above the last row";
}

TEST(SuspensionFile, TheAntiRollConversionUsesTheChassisItIsHandedWhateverTheNumberFormat) {
  ProjectFolder project;
  project.Copy("front camber.cam", "front camber.cam");
  project.Copy("rear camber.cam", "rear camber.cam");
  // FL: ride height 30 + roll centre 20 mm over half the front track.
  const auto wide = EventChassis(1600, 1550);
  const auto narrow = EventChassis(1000, 1000);
  const auto none = EventChassis(0, 0);
  const struct {
    const velmora::Chassis* chassis;
    char separator;
    double frontLeft, rearRight;
  } cases[] = {
      {wide.get(), '.', 3.58, 7.72},    // atan(50 / 800), atan((45 + 60) / 775)
      {wide.get(), ',', 3.58, 7.72},    // the user's number format takes no part
      {narrow.get(), '.', 5.71, 11.86}, // atan(50 / 500), atan(105 / 500)
      {none.get(), '.', 2.86, 5.99},    // a track of 0: half a track of 1000 mm
      {nullptr, '.', 2.86, 5.99},       // no chassis handed over: the same
  };
  for (const auto& c : cases) {
    testing_support::DecimalSeparatorScope separator(c.separator);
    Suspension s;
    s.SetEnvironment(&project.Engine());
    s.SetConversionChassis(c.chassis);
    s.SetState(Saved("suspension v3.1.sus"));
    EXPECT_DOUBLE_EQ(s.SuspVariable(4).AntiRoll(310, 0), c.frontLeft) << c.separator;
    EXPECT_DOUBLE_EQ(s.SuspVariable(7).AntiRoll(390, 0), c.rearRight) << c.separator;
  }
  // A copy converts with the chassis of the original.
  Suspension s;
  s.SetEnvironment(&project.Engine());
  s.SetConversionChassis(narrow.get());
  EXPECT_EQ(s.Clone()->ConversionChassis(), narrow.get());
}

TEST(SuspensionFile, ConvertedGeometryIsWrittenOnlyWhenSavedAndUnderATitleThatReplacesNothing) {
  ProjectFolder project;
  project.Copy("suspension v3.2.sus", "old.sus");
  project.Copy("front rocker.roc", "front rocker.roc");
  project.Copy("rear rocker.roc", "rear rocker.roc");
  for (const char* rubber : {"front stop", "rear stop", "third stop"}) project.Copy("bumprubber.rub", std::string(rubber) + ".rub");
  project.Copy("suspvar v2.2.svr", "autoconversion Front Left.svr");  // someone else's file
  const std::string theirs = project.Read("autoconversion Front Left.svr");
  // A link that leads nowhere, which no write may go through: its title is taken as a file's is.
  std::filesystem::create_symlink(project.File("nowhere.svr"), project.File("autoconversion Rear Left.svr"));
  const auto chassis = EventChassis();
  Suspension s;
  s.SetEnvironment(&project.Engine());
  s.SetConversionChassis(chassis.get());
  const std::vector<std::string> before = project.Files();
  ASSERT_TRUE(s.DataRead(project.File("old.sus")));
  EXPECT_EQ(project.Files(), before) << "reading writes nothing";
  EXPECT_EQ(s.SuspVariableComponentName(4), "autoconversion Front Left 2");
  EXPECT_EQ(s.SuspVariableComponentName(5), "autoconversion Front Right");
  EXPECT_EQ(s.SuspVariableComponentName(6), "autoconversion Rear Left 2");
  for (int32_t c = 4; c <= 7; ++c) EXPECT_TRUE(s.SuspVariableUnsaved(c)) << c;
  EXPECT_FALSE(s.IsDirty());
  std::string status;
  EXPECT_TRUE(s.ListDirtyComponents(status)) << "the converted geometry is unsaved";
  EXPECT_NE(status.find("Front Left SuspVariable Component\r\n"), std::string::npos) << status;
  s.Refresh();  // the converted geometry is in memory: nothing to read
  EXPECT_EQ(s.SuspVariable(6).StrutCount(), 3);

  project.Write("autoconversion Front Right.svr", "made meanwhile");
  ASSERT_TRUE(s.DataWrite(project.File("new.sus")));
  EXPECT_EQ(project.Read("autoconversion Front Left.svr"), theirs);
  EXPECT_EQ(project.Read("autoconversion Front Right.svr"), "made meanwhile");
  EXPECT_EQ(s.SuspVariableComponentName(5), "autoconversion Front Right 2") << "renamed at the save";
  for (const char* written : {"autoconversion Front Left 2.svr", "autoconversion Front Right 2.svr",
                              "autoconversion Rear Left 2.svr", "autoconversion Rear Right.svr"})
    EXPECT_NE(project.Read(written), "") << written;
  EXPECT_FALSE(std::filesystem::exists(project.File("nowhere.svr"))) << "nothing was written through the link";
  for (int32_t c = 4; c <= 7; ++c) EXPECT_FALSE(s.SuspVariableUnsaved(c)) << c;
  status.clear();
  EXPECT_FALSE(s.ListDirtyComponents(status)) << status;
  EXPECT_EQ(status, "");

  // The saved suspension names the saved geometry, which reads back as it was converted.
  Suspension back;
  back.SetEnvironment(&project.Engine());
  ASSERT_TRUE(back.DataRead(project.File("new.sus")));
  EXPECT_FALSE(back.IsDifferent(s));
  for (int32_t c = 4; c <= 7; ++c) {
    EXPECT_FALSE(back.SuspVariable(c).IsDifferent(s.SuspVariable(c))) << c;
    EXPECT_FALSE(back.SuspVariableUnsaved(c));
  }
  EXPECT_EQ(back.SuspVariable(4).Description(), "Automatically created from: Vel ratio = front rocker Camber =0");
  // Saving again writes no further geometry.
  const std::vector<std::string> saved = project.Files();
  ASSERT_TRUE(back.DataWrite(project.File("new.sus")));
  EXPECT_EQ(project.Files(), saved);
}

TEST(SuspensionFile, AConvertedCornersTitleIsOneNoFileOrFolderOfTheProjectFolderTakes) {
  // What the project folder holds besides the older tables, and the titles the front-left and rear-left
  // geometry then get: a geometry file is taken whatever the letter case of its extension, a folder of
  // that name too, but not a name that differs in its title or its extension.
  const struct {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    const char* frontLeft;
    const char* rearLeft;
  } cases[] = {
      {{}, {}, "autoconversion Front Left", "autoconversion Rear Left"},
      {{"autoconversion Front Left.SVR"}, {}, "autoconversion Front Left 2", "autoconversion Rear Left"},
      {{}, {"autoconversion Front Left.svr"}, "autoconversion Front Left 2", "autoconversion Rear Left"},
      {{"autoconversion Front Left.svr", "autoconversion Front Left 2.sVr", "autoconversion Rear Left.svr"}, {},
       "autoconversion Front Left 3", "autoconversion Rear Left 2"},
      {{"Autoconversion Front Left.svr", "autoconversion Front Left.sv", "autoconversion Front Left.svr.bak",
        "autoconversion Front Left2.svr", "autoconversion Rear Left.svrx"},
       {},
       "autoconversion Front Left", "autoconversion Rear Left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frontLeft);
    ProjectFolder project;
    for (const std::string& file : kOldGeometryFolderFiles) project.Copy(file, file);
    for (const std::string& file : c.files) project.Write(file, "someone else's");
    for (const std::string& folder : c.folders) std::filesystem::create_directory(project.File(folder));
    const std::vector<std::string> before = project.Files();
    Suspension s;
    s.SetEnvironment(&project.Engine());
    s.SetState(Saved("suspension v3.2.sus"));
    EXPECT_EQ(s.SuspVariableComponentName(velmora::ePosFL), c.frontLeft);
    EXPECT_EQ(s.SuspVariableComponentName(velmora::ePosRL), c.rearLeft);
    EXPECT_EQ(project.Files(), before) << "reading writes nothing";
  }
}

TEST(SuspensionFile, MissingOrBrokenOlderTablesAndComponentsLeaveTheSuspensionAsItWas) {
  const std::string old = Saved("suspension v3.2.sus");
  const struct {
    const char* name;
    std::function<void(const ProjectFolder&)> prepare;
    int32_t number;
    std::vector<std::string> named;  // texts the description must hold
  } cases[] = {
      {"missing rocker file", [](const ProjectFolder& p) { p.Copy("rear rocker.roc", "rear rocker.roc"); },
       platform::err::kFileNotFound, {"front rocker.roc", "VEL RATIO FILE 4"}},
      {"rocker short of a pair",
       [](const ProjectFolder& p) {
         p.Copy("rear rocker.roc", "rear rocker.roc");
         p.Write("front rocker.roc", Edited(Saved("front rocker.roc"), "[ITEM 3]\t320\t1.06\r\n", ""));
       },
       platform::err::kSubscriptOutOfRange, {"ITEM 3", "front rocker.roc"}},
      {"rocker pair of one value",
       [](const ProjectFolder& p) {
         p.Copy("rear rocker.roc", "rear rocker.roc");
         p.Write("front rocker.roc", Edited(Saved("front rocker.roc"), "[ITEM 2]\t310\t1.05", "[ITEM 2]\t310"));
       },
       platform::err::kSubscriptOutOfRange, {"ITEM 2", "front rocker.roc"}},
      {"rocker of another version",
       [](const ProjectFolder& p) {
         p.Copy("rear rocker.roc", "rear rocker.roc");
         p.Write("front rocker.roc", Edited(Saved("front rocker.roc"), "VELRATIO 2.0", "VELRATIO 1.0"));
       },
       velmora::err::kIncompatibleFileVersion, {"SuspRocker", "front rocker.roc"}},
      {"a camber file named for a rocker",
       [](const ProjectFolder& p) {
         p.Copy("rear rocker.roc", "rear rocker.roc");
         p.Copy("front camber.cam", "front rocker.roc");
       },
       velmora::err::kIncompatibleFileVersion, {"front rocker.roc"}},
      {"missing bump rubber",
       [](const ProjectFolder& p) {
         p.Copy("front rocker.roc", "front rocker.roc");
         p.Copy("rear rocker.roc", "rear rocker.roc");
         p.Copy("bumprubber.rub", "front stop.rub");
       },
       velmora::err::kComponentFilesUnreadable, {"Rear Left Bump Rubber file = ", "rear stop.rub"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectFolder project;
    project.Write("old.sus", old);
    c.prepare(project);
    Suspension s;
    s.SetEnvironment(&project.Engine());
    s.SetDescription("kept");
    s.SetSuspVariableComponentName(4, "mine");
    s.SetSuspVariableChanged(4, false);
    const std::string before = s.State();
    const Raised r = Catch([&] { s.DataRead(project.File("old.sus")); });
    EXPECT_EQ(r.number, c.number) << r.description;
    for (const std::string& text : c.named) EXPECT_NE(r.description.find(text), std::string::npos) << r.description;
    EXPECT_EQ(s.State(), before);
    EXPECT_FALSE(s.SuspVariableChanged(4));
    EXPECT_FALSE(s.SuspVariableUnsaved(4));
    EXPECT_EQ(s.Filepath(), "");
  }
}

TEST(SuspensionFile, ComponentTitlesFromAFileAreBareTitlesInTheProjectFolder) {
  ProjectFolder project;
  project.Copy("bumprubber.rub", "stop.rub");
  project.Copy("bumprubber.rub", "none at all.rub");
  const std::string good = Suspension::CreateSampleSuspension()->State();
  std::string text = good;
  text = Edited(text, "[BUMP RUBBER FILE 4]\tref self test bumprubber", "[BUMP RUBBER FILE 4]\tnone");
  text = Edited(text, "[BUMP RUBBER FILE 5]\tref self test bumprubber", "[BUMP RUBBER FILE 5]\tnone at all");
  text = Edited(text, "[BUMP RUBBER FILE 6]\tref self test bumprubber", "[BUMP RUBBER FILE 6]\t../stop");
  text = Edited(text, "[BUMP RUBBER FILE 7]\tref self test bumprubber", "[BUMP RUBBER FILE 7]\tstop");
  text = Edited(text, "[FIXED CHAR]\t0", "[FIXED CHAR]\t-1");  // the geometry waits
  project.Write("car.sus", text + "\r\n");  // as written to a file
  Suspension s;
  s.SetEnvironment(&project.Engine());
  const Raised r = Catch([&] { s.DataRead(project.File("car.sus")); });
  EXPECT_EQ(r.number, velmora::err::kComponentFilesUnreadable);
  EXPECT_EQ(r.description,
            "There were problems trying to read the following component file/s for the Suspension module: \r"
            "\tRear Left Bump Rubber file = " + project.File("../stop.rub") + " (field \"BUMP RUBBER FILE 6\")\r"
            "\rCheck that each file exists in the current project folder, and that it contains valid data\r"
            "(file \"" + project.File("car.sus") + "\")");
  text = Edited(text, "[BUMP RUBBER FILE 6]\t../stop", "[BUMP RUBBER FILE 6]\t");
  project.Write("car.sus", text + "\r\n");
  ASSERT_TRUE(s.DataRead(project.File("car.sus")));
  EXPECT_EQ(s.BumpRubberComponentName(4), "") << "\"none\" is no title";
  EXPECT_EQ(s.BumpRubber(4).PointCount(), 0);
  EXPECT_EQ(s.BumpRubberComponentName(5), "none at all") << "a title holding \"none\" is a title";
  EXPECT_EQ(s.BumpRubber(5).PointCount(), 3);
  EXPECT_EQ(s.BumpRubber(7).PointCount(), 3);
  EXPECT_TRUE(s.SuspVariableChanged(4)) << "the geometry is read when the tables are switched on";
}

// A file read reads a geometry or bump rubber file named at several corners (and axles) once: each other
// component naming it takes that read. Each must be what its own read of the file gives, at its own
// position and in its own object: for the current geometry version and for the oldest one, whose read keeps
// the steering the component held.
TEST(SuspensionFile, ComponentsNamingOneFileEachHoldWhatTheirOwnReadOfItGives) {
  for (const char* geometryFile : {"suspvar v2.2.svr", "suspvar v1.0.svr"}) {
    SCOPED_TRACE(geometryFile);
    ProjectFolder project;
    project.Copy(geometryFile, "shared geometry.svr");
    project.Copy("bumprubber.rub", "shared stop.rub");
    std::unique_ptr<Suspension> written = Suspension::CreateSampleSuspension();
    written->SetIsFixedCharacteristics(false);
    for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c) written->SetSuspVariableComponentName(c, "shared geometry");
    for (const int32_t p : {velmora::ePosF, velmora::ePosR, velmora::ePosFL, velmora::ePosFR, velmora::ePosRL, velmora::ePosRR})
      written->SetBumpRubberComponentName(p, "shared stop");
    project.Write("shared.sus", written->State());

    Suspension s;
    s.SetEnvironment(&project.Engine());
    ASSERT_TRUE(s.DataRead(project.File("shared.sus")));
    const auto expectAsItsOwnRead = [&](const velmora::DataComponent& held, velmora::DataComponent& alone, int32_t p) {
      EXPECT_EQ(held.State(), alone.State()) << "position " << p;
      EXPECT_EQ(held.Filepath(), alone.Filepath());
      EXPECT_STREQ(held.Name(), alone.Name());
      EXPECT_FALSE(held.IsDirty()) << "position " << p;
      EXPECT_FALSE(held.IsDifferent(alone));
    };
    for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c) {
      velmora::SuspVariable alone;
      alone.SetPosition(c);
      ASSERT_TRUE(alone.DataRead(project.File("shared geometry.svr")));
      alone.Refresh();
      const velmora::SuspVariable& held = s.SuspVariable(c);
      expectAsItsOwnRead(held, alone, c);
      EXPECT_EQ(held.Position(), c);
      // Its side's steering, built from its own position.
      int32_t heldStruts = 0, heldRacks = 0, aloneStruts = 0, aloneRacks = 0;
      const platform::DoubleArray* heldTable = held.RoadWheelTable(heldStruts, heldRacks);
      const platform::DoubleArray* aloneTable = alone.RoadWheelTable(aloneStruts, aloneRacks);
      ASSERT_EQ(heldTable == nullptr, aloneTable == nullptr);
      if (heldTable != nullptr) {
        EXPECT_TRUE(*heldTable == *aloneTable) << "corner " << c;
      }
      EXPECT_EQ(held.CornerRackTravel(10), alone.CornerRackTravel(10)) << "corner " << c;
    }
    for (const int32_t p : {velmora::ePosF, velmora::ePosR, velmora::ePosFL, velmora::ePosFR, velmora::ePosRL, velmora::ePosRR}) {
      velmora::SuspBumpRubber alone;
      alone.SetPosition(p);
      ASSERT_TRUE(alone.DataRead(project.File("shared stop.rub")));
      alone.Refresh();
      expectAsItsOwnRead(s.BumpRubber(p), alone, p);
    }
    // Each holds its own copy: an edit of one corner's leaves the others' as read.
    s.SuspVariable(velmora::ePosFL).SetDescription("edited");
    s.BumpRubber(velmora::ePosF).SetDescription("edited");
    EXPECT_TRUE(s.SuspVariable(velmora::ePosFL).IsDirty());
    for (int32_t c = velmora::ePosFR; c <= velmora::ePosRR; ++c) EXPECT_FALSE(s.SuspVariable(c).IsDirty()) << c;
    for (const int32_t p : {velmora::ePosR, velmora::ePosFL, velmora::ePosFR, velmora::ePosRL, velmora::ePosRR})
      EXPECT_FALSE(s.BumpRubber(p).IsDirty()) << p;
  }
}

// A file read takes the read of a geometry or bump rubber file that an earlier suspension's read kept on this
// thread while the file holds the same bytes, whatever became of the components that read it since: each
// component then holds what a read with nothing kept gives. A file changed since (the same size), or one that
// no longer reads, is read anew, and a refusal is reported as a read with nothing kept reports it; for the
// current geometry version and for the oldest one, whose read keeps the steering the component held.
namespace {

/// Each corner geometry's text, path, name, unsaved changes, steering and road-wheel table, then each bump
/// rubber's text, path, name and unsaved changes.
std::string ComponentsOf(const Suspension& s) {
  std::string out;
  for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c) {
    const velmora::SuspVariable& v = s.SuspVariable(c);
    out += v.State() + "\n" + v.Filepath() + " " + v.Name() + " dirty " + std::to_string(v.IsDirty()) + " " +
           std::to_string(v.CornerRackTravel(10)) + "\n";
    int32_t struts = 0, racks = 0;
    if (const platform::DoubleArray* t = v.RoadWheelTable(struts, racks); t != nullptr)
      for (int32_t i = t->LBound(1); i <= t->UBound(1); ++i)
        for (int32_t j = t->LBound(2); j <= t->UBound(2); ++j) out += std::to_string((*t)(i, j)) + " ";
    out += "\n";
  }
  for (const int32_t p : {velmora::ePosF, velmora::ePosR, velmora::ePosFL, velmora::ePosFR, velmora::ePosRL,
                          velmora::ePosRR}) {
    const velmora::SuspBumpRubber& b = s.BumpRubber(p);
    out += b.State() + "\n" + b.Filepath() + " " + b.Name() + " dirty " + std::to_string(b.IsDirty()) + "\n";
  }
  return out;
}

}  // namespace

TEST(SuspensionFile, AReadTakesAKeptReadOfAComponentFileOnlyWhileTheFileHoldsTheSameBytes) {
  for (const char* geometryFile : {"suspvar v2.2.svr", "suspvar v1.0.svr"}) {
    SCOPED_TRACE(geometryFile);
    ProjectFolder project;
    project.Copy(geometryFile, "front geometry.svr");
    project.Copy("suspvar v2.2.svr", "rear geometry.svr");
    project.Copy("bumprubber.rub", "stop.rub");
    std::unique_ptr<Suspension> written = Suspension::CreateSampleSuspension();
    written->SetIsFixedCharacteristics(false);
    for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c)
      written->SetSuspVariableComponentName(c, c <= velmora::ePosFR ? "front geometry" : "rear geometry");
    for (const int32_t p : {velmora::ePosF, velmora::ePosR, velmora::ePosFL, velmora::ePosFR, velmora::ePosRL, velmora::ePosRR})
      written->SetBumpRubberComponentName(p, "stop");
    project.Write("kept.sus", written->State());

    // What a read of the suspension gives (`fresh`: with no read kept on this thread): its refusal, its text
    // and unsaved changes, and each component's text, path, name, unsaved changes and steering. Its components
    // are edited afterwards.
    const auto read = [&](bool fresh) {
      if (fresh) velmora::MLibDataClass::ForgetKeptReads();
      Suspension s;
      s.SetEnvironment(&project.Engine());
      std::string out = Catch([&] { s.DataRead(project.File("kept.sus")); }).description;
      out += "\n" + s.State() + "\ndirty " + std::to_string(s.IsDirty()) + "\n";
      out += ComponentsOf(s);
      for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c) s.SuspVariable(c).SetDescription("edited");
      s.BumpRubber(velmora::ePosF).SetFreeHeight(99, velmora::eUCDisplacement_mm);
      return out;
    };
    const std::string first = read(true);
    ASSERT_EQ(first.front(), '\n') << "the files read: " << first.substr(0, first.find('\n'));
    EXPECT_EQ(read(false), first) << "the same files again, the components that read them edited since";

    // The same size, one letter of the description and one digit of the height changed.
    std::string geometry = project.Read("front geometry.svr");
    const std::size_t description = geometry.find("[DESCRIPTION]\t") + 14;
    geometry[description] = geometry[description] == 'X' ? 'Y' : 'X';
    project.Write("front geometry.svr", geometry);
    project.Write("stop.rub", Edited(project.Read("stop.rub"), "[HEIGHT]\t30.1", "[HEIGHT]\t30.2"));
    // Each read with the reads kept comes before the one with nothing kept, which keeps reads of its own.
    const std::string changedKept = read(false);
    const std::string changed = read(true);
    EXPECT_NE(changed, first);
    EXPECT_EQ(changedKept, changed) << "changed files are read anew";

    project.Write("front geometry.svr", Edited(geometry, "[FILEVERSION]\tSUSPVAR ", "[FILEVERSION]\tSUSPVAR 9"));
    const std::string refusedKept = read(false);
    const std::string refused = read(true);
    EXPECT_NE(refused.find("front geometry.svr"), std::string::npos) << refused;
    EXPECT_EQ(refusedKept, refused) << "a file that no longer reads is refused as ever";
  }
}

namespace {

/// The text of a file as a module's file read takes it, as the reads it keeps are keyed.
std::string TextOfFile(const std::string& path) {
  std::string text;
  EXPECT_TRUE(bku::CFileStream().FileReadText(path, text)) << path;
  return text;
}

/// How the second read of a kept-read case is made: the engine state its suspension is wired with and whether
/// it holds its components' reads.
struct SuspensionReader {
  testing_support::TestEngine* engine = nullptr;
  bool holdComponentsRead = false;
};

/// What reading `path` into a new suspension gives (`fresh`: with no read kept on this thread): its refusal, text
/// and unsaved changes, the components still to be read and the converted geometry waiting to be written, the
/// inventory, and each component's text, path, name, unsaved changes and steering. Its components are edited
/// afterwards, as a user would edit what was read.
std::string ReadOfSuspension(const std::string& path, const SuspensionReader& reader, bool fresh) {
  if (fresh) velmora::MLibDataClass::ForgetKeptReads();
  Suspension s;
  s.SetEnvironment(reader.engine);
  s.SetHoldComponentsRead(reader.holdComponentsRead);
  const unsigned long long shown = platform::MessagesShownOnThisThread();
  std::string out = Catch([&] { s.DataRead(path); }).description;
  out += " messages " + std::to_string(platform::MessagesShownOnThisThread() - shown);
  out += "\n" + s.State() + "\n" + s.Filepath() + " dirty " + std::to_string(s.IsDirty()) + "\nto read";
  for (int32_t p = velmora::ePosF; p <= velmora::ePosRR; ++p) out += " " + std::to_string(s.BumpRubberChanged(p));
  for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c)
    out += " " + std::to_string(s.SuspVariableChanged(c)) + std::to_string(s.SuspVariableUnsaved(c));
  out += "\ninventory " + s.SuspInventory().State() + " dirty " + std::to_string(s.SuspInventory().IsDirty()) + "\n";
  out += ComponentsOf(s);
  for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c) s.SuspVariable(c).SetDescription("edited");
  s.BumpRubber(velmora::ePosF).SetFreeHeight(99, velmora::eUCDisplacement_mm);
  s.SuspInventory().SetDescription("edited");
  return out;
}

}  // namespace

// A suspension's file read depends on its text, the project folder, whether its components' reads are held and
// the component files it reads. A read kept on this thread is taken only where all of those are what they were
// at the read it keeps; then, and in every case where it is not taken, the suspension holds what a read with
// nothing kept gives (the components still to be read included): a component file changed at the same size,
// one that no longer is a file, a component title that now names another file, another project folder, the
// components' reads held, an inventory named, and an older file whose tables were converted into geometry
// waiting to be written.
TEST(SuspensionFile, ASuspensionTakingAKeptReadOfItsFileIsWhatAReadWithNothingKeptGives) {
  struct Case {
    const char* what;
    std::function<void(const ProjectFolder&)> setUp;                      // the files of the first read
    std::function<void(const ProjectFolder&, SuspensionReader&)> change;  // what changes before the second
    bool keepable;  // the first read is kept
    bool kept;      // the second read takes it
    bool changes = true;  // the change reaches a read with nothing kept
  };
  // The suspension of the current version: a geometry for each axle's corners and one bump rubber for all.
  const auto current = [](const ProjectFolder& project, const std::string& inventory, const std::string& stop,
                          bool fixed = false, bool asState = false) {
    project.Copy("suspvar v2.2.svr", "front geometry.svr");
    project.Copy("suspvar v2.1.svr", "rear geometry.svr");
    project.Copy("bumprubber.rub", stop);
    std::unique_ptr<Suspension> written = Suspension::CreateSampleSuspension();
    written->SetIsFixedCharacteristics(fixed);
    for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c)
      written->SetSuspVariableComponentName(c, c <= velmora::ePosFR ? "front geometry" : "rear geometry");
    for (const int32_t p : {velmora::ePosF, velmora::ePosR, velmora::ePosFL, velmora::ePosFR, velmora::ePosRL,
                            velmora::ePosRR})
      written->SetBumpRubberComponentName(p, "stop");
    if (!inventory.empty()) {
      project.Copy("inventory v1.1.sin", inventory + ".sin");
      written->SetSuspInventoryComponentName(inventory);
    }
    written->SetEnvironment(&project.Engine());
    if (asState) project.Write("kept.sus", written->State());
    else EXPECT_TRUE(written->DataWrite(project.File("kept.sus")));
  };
  const auto plain = [&](const ProjectFolder& project) { current(project, "", "stop.rub"); };
  const auto sameSize = [](const ProjectFolder& project, const std::string& name, const std::string& from,
                           const std::string& to) { project.Write(name, Edited(project.Read(name), from, to)); };
  const ProjectFolder other;  // another project folder: the same titles, a rubber of another height
  const Case cases[] = {
      {"the same files", plain, [](const ProjectFolder&, SuspensionReader&) {}, true, true, false},
      {"the same files, the geometry waiting for its tables to be switched on",
       [&](const ProjectFolder& project) { current(project, "", "stop.rub", true); },
       [](const ProjectFolder&, SuspensionReader&) {}, true, true, false},
      {"a bump rubber whose read shows a message (its description cut short, the next field behind its tag)",
       [&](const ProjectFolder& project) {
         plain(project);
         const std::string rubber = project.Read("stop.rub");
         const std::size_t from = rubber.find("[DESCRIPTION]\t") + 14;
         project.Write("stop.rub", rubber.substr(0, from) + rubber.substr(rubber.find("[FILEPATH]")));
       },
       [](const ProjectFolder&, SuspensionReader&) {}, false, false, false},
      {"the same files, the suspension's read showing a message (its text ends in a field without a value)",
       [&](const ProjectFolder& project) { current(project, "", "stop.rub", false, true); },
       [](const ProjectFolder&, SuspensionReader&) {}, false, false, false},
      {"a geometry file changed at the same size", plain,
       [&](const ProjectFolder& project, SuspensionReader&) {
         sameSize(project, "rear geometry.svr", "PAGE 2]\t\r\n0\t0\r\n250\t2", "PAGE 2]\t\r\n0\t0\r\n250\t3");
       },
       true, false},
      {"a bump rubber changed at the same size", plain,
       [&](const ProjectFolder& project, SuspensionReader&) {
         sameSize(project, "stop.rub", "[HEIGHT]\t30.1", "[HEIGHT]\t30.2");
       },
       true, false},
      {"a geometry file that is no longer a file", plain,
       [](const ProjectFolder& project, SuspensionReader&) {
         std::filesystem::remove(project.File("front geometry.svr"));
         std::filesystem::create_directory(project.File("front geometry.svr"));
       },
       true, false},
      {"a title now naming a file of its exact name",
       [&](const ProjectFolder& project) { current(project, "", "stop.RUB"); },
       [&](const ProjectFolder& project, SuspensionReader&) {
         project.Write("stop.rub", Edited(project.Read("stop.RUB"), "[HEIGHT]\t30.1", "[HEIGHT]\t30.2"));
       },
       true, false},
      {"another project folder", plain,
       [&](const ProjectFolder& project, SuspensionReader& reader) {
         for (const char* name : {"front geometry.svr", "rear geometry.svr"})
           other.Write(name, project.Read(name));
         other.Write("stop.rub", Edited(project.Read("stop.rub"), "[HEIGHT]\t30.1", "[HEIGHT]\t30.2"));
         reader.engine = &other.Engine();
       },
       true, false},
      {"the components' reads held", plain,
       [](const ProjectFolder&, SuspensionReader& reader) { reader.holdComponentsRead = true; }, true,
       false},
      {"an inventory named", [&](const ProjectFolder& project) { current(project, "parts", "stop.rub"); },
       [&](const ProjectFolder& project, SuspensionReader&) {
         sameSize(project, "parts.sin", "[ARB INVENTORY ITEM  1]\tBar A\t350", "[ARB INVENTORY ITEM  1]\tBar A\t360");
       },
       false, false},
      {"an older file's tables converted into geometry",
       [](const ProjectFolder& project) {
         project.Copy("suspension v3.2.sus", "kept.sus");
         for (const std::string& name : kOldGeometryFolderFiles) project.Copy(name, name);
         for (const char* stop : {"front stop.rub", "rear stop.rub", "third stop.rub"}) project.Copy("bumprubber.rub", stop);
       },
       [&](const ProjectFolder& project, SuspensionReader&) {
         sameSize(project, "front rocker.roc", "[ITEM 2]\t310\t1.05", "[ITEM 2]\t310\t1.07");
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectFolder project;
    c.setUp(project);
    SuspensionReader reader{&project.Engine(), false};
    const std::string path = project.File("kept.sus");
    const std::string first = ReadOfSuspension(path, reader, true);
    ASSERT_EQ(first.front(), ' ') << "the files read: " << first.substr(0, first.find('\n'));
    Suspension like;
    like.SetEnvironment(&project.Engine());
    EXPECT_EQ(velmora::MLibDataClass::KeptRead(path, "", like, TextOfFile(path)) != nullptr,
              c.keepable);
    c.change(project, reader);
    like.SetEnvironment(reader.engine);
    like.SetHoldComponentsRead(reader.holdComponentsRead);
    const bool taken = velmora::MLibDataClass::KeptRead(path, "", like, TextOfFile(path)) != nullptr;
    // The read with the reads kept comes before the one with nothing kept, which keeps a read of its own.
    const std::string second = ReadOfSuspension(path, reader, false);
    const std::string fresh = ReadOfSuspension(path, reader, true);
    EXPECT_EQ(second, fresh);
    EXPECT_EQ(taken, c.kept);
    if (c.changes) {
      EXPECT_NE(fresh, first) << "the change reaches a read with nothing kept";
    } else {
      EXPECT_EQ(fresh, first) << "nothing changed";
    }
    if (std::filesystem::is_directory(project.File("front geometry.svr")))
      std::filesystem::remove(project.File("front geometry.svr"));
  }
}

TEST(SuspensionFile, AFileReadHoldsNewComponentsWhereItsFileNamesNoneAndNoneHeldBefore) {
  const int32_t kPositions[] = {velmora::ePosF, velmora::ePosR, velmora::ePosFL, velmora::ePosFR, velmora::ePosRL,
                                velmora::ePosRR};
  struct Case {
    const char* what;
    std::set<int32_t> rubbers;     // the positions whose bump rubber the file names
    std::set<int32_t> geometries;  // the corners whose geometry it names
  };
  const Case cases[] = {
      {"no component", {}, {}},
      {"the front-left geometry and the front axle's rubber", {velmora::ePosF}, {velmora::ePosFL}},
      {"every rubber, the rear geometry", {kPositions[0], kPositions[1], kPositions[2], kPositions[3], kPositions[4],
                                           kPositions[5]}, {velmora::ePosRL, velmora::ePosRR}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectFolder project;
    project.Copy("suspvar v2.2.svr", "geometry.svr");
    project.Copy("bumprubber.rub", "stop.rub");
    const auto write = [&](const std::string& name, const std::set<int32_t>& rubbers, const std::set<int32_t>& corners) {
      std::unique_ptr<Suspension> written = Suspension::CreateSampleSuspension();
      written->SetIsFixedCharacteristics(false);
      for (const int32_t p : kPositions) written->SetBumpRubberComponentName(p, rubbers.count(p) != 0 ? "stop" : "");
      for (int32_t k = velmora::ePosFL; k <= velmora::ePosRR; ++k)
        written->SetSuspVariableComponentName(k, corners.count(k) != 0 ? "geometry" : "");
      project.Write(name, written->State());
    };
    write("every.sus", {std::begin(kPositions), std::end(kPositions)},
          {velmora::ePosFL, velmora::ePosFR, velmora::ePosRL, velmora::ePosRR});
    write("case.sus", c.rubbers, c.geometries);

    Suspension s;
    s.SetEnvironment(&project.Engine());
    ASSERT_TRUE(s.DataRead(project.File("every.sus")));
    std::map<int32_t, const velmora::DataComponent*> before;
    for (const int32_t p : kPositions) before[p] = &s.BumpRubber(p);
    ASSERT_TRUE(s.DataRead(project.File("case.sus")));

    for (const int32_t p : kPositions) {
      velmora::SuspBumpRubber expected;
      expected.SetPosition(p);
      if (c.rubbers.count(p) != 0) {
        ASSERT_TRUE(expected.DataRead(project.File("stop.rub")));
      }
      const velmora::SuspBumpRubber& held = s.BumpRubber(p);
      EXPECT_NE(&held, before[p]) << "rubber " << p;
      EXPECT_EQ(held.State(), expected.State()) << "rubber " << p;
      EXPECT_STREQ(held.Name(), expected.Name());
      EXPECT_FALSE(held.IsDirty()) << "rubber " << p;
    }
    for (int32_t k = velmora::ePosFL; k <= velmora::ePosRR; ++k) {
      velmora::SuspVariable expected;
      expected.SetPosition(k);
      if (c.geometries.count(k) != 0) {
        ASSERT_TRUE(expected.DataRead(project.File("geometry.svr")));
      }
      const velmora::SuspVariable& held = s.SuspVariable(k);
      EXPECT_EQ(held.State(), expected.State()) << "corner " << k;
      EXPECT_EQ(held.Position(), k);
      EXPECT_STREQ(held.Name(), expected.Name());
      EXPECT_FALSE(held.IsDirty()) << "corner " << k;
    }
    EXPECT_FALSE(s.IsDirty());
  }
}
