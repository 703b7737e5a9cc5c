// The event's text and its file alone: every declared field through an edit, State and a clone; the
// versions read and refused; absent keys; refused values leaving the event as it was; the path
// recorded in the file; the sample event's self-test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ComponentFieldWalk.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "powertrain/Energy.h"
#include "utilities/CFileStream.h"

using namespace velmora;
using testing_support::Catch;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

class SimEventFile : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state

  };

/// An event text of `version` holding the given fields (name, value), one per line.
std::string EventText(const std::string& version, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string text = "[DEC SEP]\t.\r\n[FILEVERSION]\t" + version + "\r\n";
  for (const auto& [name, value] : fields) text += "[" + name + "]\t" + value + "\r\n";
  return text;
}

/// The value of a field of a text ("<absent>" when it has none).
std::string FieldOf(const std::string& text, const std::string& name) {
  bku::CFileStream fs;
  fs.SetContents(text);
  if (!fs.FieldExists(name)) return "<absent>";
  return fs.GetFieldString(name).ToString();
}

TEST_F(SimEventFile, EveryDeclaredFieldSurvivesItsText) {
  const std::unique_ptr<SimEvent> sample = SimEvent::SampleCreate(engine_);
  sample->SetEnergyModuleName("e.egy");
  sample->SetSSGeneralValues(2, 12);
  testing_support::CheckEveryDeclaredFieldRoundTrips(
      *sample, {
                   // A lap type three above a valid one is out of range and refused on reading.
                   "LAP TYPE",
                   // The switches ask an external library, which this test has none of, and stay off.
                   "USE EXTERNAL AERO DLL", "USE EXTERNAL ENGINE DLL", "USE EXTERNAL TYRE DLL",
                   "USE EXTERNAL GENERIC DLL",
                   // The identifiers are written only while their switch is on.
                   "AERO IDENT", "ENGINE IDENT", "TYRE IDENT", "GENERIC IDENT",
               });
}

TEST_F(SimEventFile, AFreshEventsTextReadsBackEqualAndLeavesOutUnnamedOptionalModules) {
  SimEvent e{engine_};
  const std::string text = e.State();
  EXPECT_EQ(FieldOf(text, "FILEVERSION"), "EVENT 2.2");
  EXPECT_EQ(FieldOf(text, "ENERGY"), "<absent>");
  EXPECT_EQ(FieldOf(text, "ENGINE"), "<absent>");
  EXPECT_EQ(FieldOf(text, "AERO"), "");
  EXPECT_EQ(FieldOf(text, "GENERIC"), "<absent>");
  EXPECT_EQ(FieldOf(text, "SSIterateUTYM"), "-1") << "flags are written as -1 and 0";
  SimEvent read{engine_};
  read.SetState(text);
  std::string status;
  EXPECT_FALSE(read.IsDifferent(e, status));
  EXPECT_EQ(status, "");
  e.SetEngineModuleName("v8.eng");
  EXPECT_EQ(FieldOf(e.State(), "ENGINE"), "v8.eng");
}

TEST_F(SimEventFile, OlderVersionsReadWithTheMissingKeysAtTheirDefaults) {
  for (const char* version : {"EVENT 2.0", "EVENT 2.1", "EVENT 2.2"}) {
    SimEvent e{engine_};
    e.SetRPLatMax(4);
    e.SetRPSpeedMax(33);
    e.SetSSGeneralValues(0, 0.5);
    e.SetState(EventText(version, {{"AERO", "a.aro"}, {"MIN SPEED", "2.5"}}));
    EXPECT_EQ(e.AeroModuleName(), "a.aro") << version;
    EXPECT_DOUBLE_EQ(e.RPSpeedMin(), 2.5);
    EXPECT_DOUBLE_EQ(e.RPLatMax(), 0) << "an absent MAX LAT reads as 0";
    EXPECT_DOUBLE_EQ(e.RPSpeedMax(), 33) << "an absent MAX SPEED keeps the event's value";
    EXPECT_DOUBLE_EQ(e.SSGeneralValues(0), 0.001) << "an absent general value reads as its default";
    EXPECT_EQ(e.ChassisModuleName(), "");
  }
}

// The event reads its fields through one index of its text: each must read as the stream's own field readers
// read it from the same text, whatever the text does with its keys and values.
TEST_F(SimEventFile, EachFieldReadsAsTheStreamsFieldReadersReadIt) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    std::string text;
  };
  const auto decimalComma = [](const Fields& fields) {
    std::string text = EventText("EVENT 2.2", fields);
    text.replace(text.find("[DEC SEP]\t."), 11, "[DEC SEP]\t,");
    return text;
  };
  const Case cases[] = {
      {"keys given twice", EventText("EVENT 2.2", {{"MAX SPEED", "41"}, {"AERO", "a.aro"}, {"LAP TYPE", "6"},
                                                   {"MAX SPEED", "42"}, {"AERO", "b.aro"}, {"LAP TYPE", "7"}})},
      {"values after TABs and before blanks",
       EventText("EVENT 2.2", {{"AERO", "\t\ta.aro  "}, {"MAX SPEED", "\t 41.5 "}, {"SSRetryFromStatic", "\t-1 "}})},
      {"whole numbers that round", EventText("EVENT 2.2", {{"LAP TYPE", "5.4"}, {"SSEquilibriumLoops", "7.5"}})},
      {"a decimal comma", decimalComma({{"MAX SPEED", "41,25"}, {"SSEquilibriumLoops", "12,0"}})},
      {"a list where a text stands", EventText("EVENT 2.2", {{"AERO", "a\tb.aro"}})},
      {"empty values", EventText("EVENT 2.2", {{"AERO", ""}, {"MAX SPEED", ""}, {"LAP TYPE", ""},
                                               {"SSRetryFromStatic", ""}})},
      {"a key in other letters", EventText("EVENT 2.2", {{"max speed", "45"}, {"Aero", "c.aro"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimEvent e{engine_};
    e.SetRPSpeedMax(33);
    e.SetSSRetryFromStatic(true);
    const SimEvent fresh{engine_};  // the defaults
    e.SetState(c.text);
    // What the stream's readers give, from the defaults and from the value an absent MAX SPEED keeps.
    bku::CFileStream fs;
    fs.SetContents(c.text);
    std::string aero;
    MLibDataClass::ReadTextField(fs, "AERO", aero);
    std::string chassis;
    MLibDataClass::ReadTextField(fs, "CHASSIS", chassis);
    double speedMax = 33;
    MLibDataClass::ReadNumberField(fs, "MAX SPEED", speedMax);
    double lapType = fresh.RPLapType();
    MLibDataClass::ReadNumberField(fs, "LAP TYPE", lapType);
    double loops = fresh.SSEquilibriumLoops();
    MLibDataClass::ReadNumberField(fs, "SSEquilibriumLoops", loops);
    bool retry = fresh.SSRetryFromStatic();
    MLibDataClass::ReadFlagField(fs, "SSRetryFromStatic", retry);
    EXPECT_EQ(e.AeroModuleName(), aero);
    EXPECT_EQ(e.ChassisModuleName(), chassis);
    EXPECT_EQ(e.RPSpeedMax(), speedMax);
    EXPECT_EQ(e.RPLapType(), platform::ToLongRounded(lapType));
    EXPECT_EQ(e.SSEquilibriumLoops(), platform::ToLongRounded(loops));
    EXPECT_EQ(e.SSRetryFromStatic(), retry);
  }
}

TEST_F(SimEventFile, RefusedTextsLeaveTheEventAsItWas) {
  struct Case {
    const char* what;
    std::string text;
    int32_t number;
    const char* inDescription;
  };
  const Case cases[] = {
      {"no version", "[AERO]\tb.aro\r\n", err::kIncompatibleFileVersion, "SimEvent\r\n"},
      {"another file type", EventText("TRACK 2.10", {{"AERO", "b.aro"}}), err::kIncompatibleFileVersion, "SimEvent"},
      {"an unknown event version", EventText("EVENT 3.0", {{"AERO", "b.aro"}}), err::kIncompatibleFileVersion,
       "SimEvent"},
      {"a lap type out of range", EventText("EVENT 2.2", {{"AERO", "b.aro"}, {"LAP TYPE", "9"}}),
       err::kArgumentOutOfRange, "LAP TYPE"},
      {"a powertrain type out of range", EventText("EVENT 2.2", {{"POWERTRAIN TYPE", "5"}}), err::kArgumentOutOfRange,
       "POWERTRAIN TYPE"},
      {"a number that is no number", EventText("EVENT 2.2", {{"AERO", "b.aro"}, {"MAX SPEED", "fast"}}),
       platform::err::kTypeMismatch, "MAX SPEED"},
      {"a flag that is no flag", EventText("EVENT 2.2", {{"SSRetryFromStatic", "perhaps"}}), platform::err::kTypeMismatch,
       "SSRetryFromStatic"},
      {"a whole number beyond its range", EventText("EVENT 2.2", {{"SSEquilibriumLoops", "1e12"}}),
       platform::err::kOverflow, "SSEquilibriumLoops"},
      {"a list where a number stands", EventText("EVENT 2.2", {{"AERO", "b.aro"}, {"MAX SPEED", "40\t41"}}),
       platform::err::kTypeMismatch, "\"MAX SPEED\" holds a list"},
      {"a text that runs on into the next key", "[DEC SEP]\t.\r\n[FILEVERSION]\tEVENT 2.2\r\n[AERO][CHASSIS]\tc.cha\r\n",
       platform::err::kTypeMismatch, "\"AERO\" holds \"[\""},
      {"a list where a flag stands", EventText("EVENT 2.2", {{"SSIterateUTYM", "1\t0"}}), platform::err::kTypeMismatch,
       "\"SSIterateUTYM\" holds a list"},
      // texts its State could not write again
      {"a description of two lines", EventText("EVENT 2.2", {{"DESCRIPTION", "wet\r\nrace"}, {"AERO", "b.aro"}}),
       platform::err::kTypeMismatch, "\"DESCRIPTION\""},
      {"a path of two lines", EventText("EVENT 2.2", {{"FILEPATH", "/cars/a\r\nb.evt"}, {"AERO", "b.aro"}}),
       platform::err::kTypeMismatch, "\"FILEPATH\""},
  };
  for (const Case& c : cases) {
    SimEvent e{engine_};
    e.SetAeroModuleName("a.aro");
    e.SetPowertrainType(2);
    e.SetRPSpeedMax(40);
    const std::string before = e.State();
    const auto r = Catch([&] { e.SetState(c.text); });
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.description;
    EXPECT_EQ(r.source, "SimEvent.State") << c.what;
    EXPECT_NE(r.description.find(c.inDescription), std::string::npos) << c.what << ": " << r.description;
    EXPECT_EQ(e.State(), before) << c.what;
    EXPECT_EQ(e.EnergyModule().PowertrainType(), 2) << c.what;
  }
}

TEST_F(SimEventFile, TheFileRecordsThePathItIsWrittenTo) {
  ScratchFolder folder;
  const std::unique_ptr<SimEvent> e = SimEvent::SampleCreate(engine_);
  ASSERT_TRUE(e->DataWrite(folder.File("first.evt")));
  ASSERT_TRUE(e->DataWrite(folder.File("second.evt")));
  EXPECT_EQ(e->Filepath(), folder.File("second.evt"));
  EXPECT_EQ(FieldOf(ReadBytes(folder.File("second.evt")), "FILEPATH"), folder.File("second.evt"));
  EXPECT_FALSE(e->IsDirty());
  // What a file says of its own path is information only: the path read is the event's path.
  SimEvent read{engine_};
  WriteBytes(folder.File("moved.evt"), ReadBytes(folder.File("first.evt")));
  ASSERT_TRUE(read.DataRead(folder.File("moved.evt")));
  EXPECT_EQ(read.Filepath(), folder.File("moved.evt"));
  std::string status;
  EXPECT_FALSE(read.IsDifferent(*e, status));
  EXPECT_FALSE(read.IsDirty());
}

TEST_F(SimEventFile, AFailedWriteChangesNothing) {
  ScratchFolder folder;
  SimEvent e{engine_};
  ASSERT_TRUE(e.DataWrite(folder.File("event.evt")));
  e.SetRPSpeedMax(12);
  std::filesystem::create_directory(folder.File("a folder.evt"));
  const auto r = Catch([&] { e.DataWrite(folder.File("a folder.evt")); });
  EXPECT_NE(r.number, 0);
  EXPECT_EQ(r.source, "SimEvent.DataWrite");
  EXPECT_EQ(e.Filepath(), folder.File("event.evt"));
  EXPECT_TRUE(e.IsDirty());
}

TEST_F(SimEventFile, ReadingAMissingOrBrokenFileNamesItAndLeavesTheEventAsItWas) {
  ScratchFolder folder;
  SimEvent e{engine_};
  e.SetTrackModuleName("kept.trk");
  const std::string before = e.State();
  const auto missing = Catch([&] { e.DataRead(folder.File("none.evt")); });
  EXPECT_EQ(missing.number, platform::err::kFileNotFound);
  EXPECT_EQ(missing.source, "SimEvent.DataRead");
  EXPECT_NE(missing.description.find(folder.File("none.evt")), std::string::npos);
  WriteBytes(folder.File("broken.evt"), EventText("EVENT 2.2", {{"LAP TYPE", "x"}}));
  const auto broken = Catch([&] { e.DataRead(folder.File("broken.evt")); });
  EXPECT_EQ(broken.number, platform::err::kTypeMismatch);
  EXPECT_NE(broken.description.find(folder.File("broken.evt")), std::string::npos) << broken.description;
  EXPECT_NE(broken.description.find("LAP TYPE"), std::string::npos) << broken.description;
  EXPECT_EQ(e.State(), before);
  // A description of two lines is refused before the event is initialised for the file.
  WriteBytes(folder.File("two lines.evt"), EventText("EVENT 2.2", {{"DESCRIPTION", "wet\r\nrace"}, {"TRACK", "t.trk"}}));
  const auto lines = Catch([&] { e.DataRead(folder.File("two lines.evt")); });
  EXPECT_EQ(lines.number, platform::err::kTypeMismatch);
  EXPECT_NE(lines.description.find("\"DESCRIPTION\""), std::string::npos) << lines.description;
  EXPECT_NE(lines.description.find(folder.File("two lines.evt")), std::string::npos) << lines.description;
  EXPECT_EQ(e.State(), before);
}

// A file that ends before its last field does is refused as cut short, naming the file and the key, and
// nothing of it is read; the same text whole (its last line ended) reads.
TEST_F(SimEventFile, AFileCutShortIsRefusedNamingItsKeyAndLeavesTheEventAsItWas) {
  ScratchFolder folder;
  const std::string whole = EventText("EVENT 2.2", {{"DESCRIPTION", "wet"}, {"TRACK", "t.trk"}, {"LAP TYPE", "6"}});
  const std::string head = whole.substr(0, whole.find("[LAP TYPE]"));
  struct Case {
    const char* what;
    std::string bytes;
    const char* key;  // in the description; nullptr for a file that reads
  };
  const Case cases[] = {
      {"cut inside a key", head + "[LAP TY", "[LAP TY"},
      {"cut right after a key", head + "[LAP TYPE]", "[LAP TYPE]"},
      {"cut right after a key's TAB", head + "[LAP TYPE]\t", "[LAP TYPE]"},
      {"cut inside a key after its line end", head + "[LAP TY\r\n", "[LAP TY"},
      {"whole, an empty last value with its line end", head + "[LAP TYPE]\t\r\n", nullptr},
      {"whole", whole, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(folder.File("cut.evt"), c.bytes);
    SimEvent e{engine_};
    e.SetTrackModuleName("kept.trk");
    const std::string before = e.State();
    const auto r = Catch([&] { e.DataRead(folder.File("cut.evt")); });
    if (c.key == nullptr) {
      EXPECT_EQ(r.number, 0) << r.description;
      EXPECT_EQ(e.TrackModuleName(), "t.trk");
      continue;
    }
    EXPECT_EQ(r.number, platform::err::kInputPastEndOfFile) << r.description;
    EXPECT_EQ(r.source, "SimEvent.DataRead");
    EXPECT_NE(r.description.find(folder.File("cut.evt")), std::string::npos) << r.description;
    EXPECT_NE(r.description.find(c.key), std::string::npos) << r.description;
    EXPECT_NE(r.description.find("cut short"), std::string::npos) << r.description;
    EXPECT_EQ(e.State(), before);
  }
  // A State text cut inside a key is refused alike.
  SimEvent e{engine_};
  const std::string before = e.State();
  const auto r = Catch([&] { e.SetState(head + "[LAP TY"); });
  EXPECT_EQ(r.number, platform::err::kInputPastEndOfFile);
  EXPECT_EQ(r.source, "SimEvent.State");
  EXPECT_EQ(e.State(), before);
}

TEST_F(SimEventFile, TheSampleEventPassesItsSelfTest) {
  ScratchFolder folder;
  const MLibDataClass::SelfTestRun run(folder.Path());
  // The reference file delivered with the engine, here written by a second sample.
  ASSERT_TRUE(SimEvent::SampleCreate(engine_)->DataWrite(folder.File("ref self test event.evt")));
  bku::TestList failed, passed;
  SimEvent::TestsRun(engine_, run, failed, passed);
  EXPECT_TRUE(failed.empty());
  ASSERT_EQ(passed.size(), 1u);
  EXPECT_EQ(passed[0], "SelfTest_Serialise_event.evt");
  // A reference that differs fails it.
  std::unique_ptr<SimEvent> other = SimEvent::SampleCreate(engine_);
  other->SetRPSpeedStep(0.7);
  ASSERT_TRUE(other->DataWrite(folder.File("ref self test event.evt")));
  failed.clear();
  passed.clear();
  SimEvent::TestsRun(engine_, run, failed, passed);
  ASSERT_EQ(failed.size(), 1u);
}

}  // namespace
