// The component contract: State, files, versions, dirtiness, cloning, validation and sub-component loading.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ComponentFieldWalk.h"
#include "TestSupport.h"
#include "foundation/DataComponent.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "utilities/CFileStream.h"

using testing_support::ErrorNumberOf;
using testing_support::RaisedBy;
using velmora::DataComponent;

namespace {

// A small component with one field of each kind, declared once.
class Sample : public velmora::Component<Sample> {
public:
  // The initial values here are the fields' defaults: the declaration takes them from the members,
  // so a changed value here changes what a reset gives back. The table has no size here and gets
  // it in ResetData.
  struct Data {
    double speed = 10;  // [m/s], compared to 3 decimal places
    int32_t gear = 1;
    bool abs = false;
    std::string label = "default";
    double notCompared = 0;
    double since29 = 7;  // a key that files from 2.9 on hold
    platform::DoubleArray table;
  };
  // The list is built once, on the first call, and shared by all Samples. Its order is the order
  // of the fields in the State text, and the tests also pick entries by position, so a field put
  // in the middle shifts both.
  static const velmora::FieldList<Data>& Fields() {
    using F = velmora::FieldList<Data>;
    static const F fields{
        F::Number("SPEED", &Data::speed).Compare(3),
        F::Integer("GEAR", &Data::gear),
        F::Flag("ABS", &Data::abs),
        F::Text("LABEL", &Data::label),
        F::Number("NOT COMPARED", &Data::notCompared).NotCompared(),
        F::Number("SINCE 2.9", &Data::since29).Since("2.9"),
        F::Table2d("TABLE", &Data::table),
    };
    return fields;
  }

  // Initialise is called here and not left to a base constructor, because during a base
  // constructor the overrides below and data_ do not exist yet.
  Sample() { Initialise(); }
  const char* Name() const override { return "Sample"; }

  Data data_;
  // Counts the Refresh calls, so that a test can see that a clone was refreshed.
  int refreshes = 0;

  void Refresh() override { ++refreshes; }

protected:
  // The version written into the State. Its minor part has two digits on purpose: 2.10 comes after
  // 2.9 only if the parts are compared as whole numbers.
  std::string_view CurrentVersion() const override { return "SAMPLE 2.10"; }
  // "SAMPLE 2.1" is also the beginning of "SAMPLE 2.10" and of the refused "SAMPLE 2.11", so a
  // comparison by prefix would show up in the version test.
  std::vector<std::string> CompatibleVersions() const override { return {"SAMPLE 2.1", "SAMPLE 2.9"}; }
  void ResetData() override {
    Component<Sample>::ResetData();
    // Defaults leave tables as they are, so the size has to be set here, after the base has reset
    // the other fields. The tests use cells up to (2, 1), the last one of these bounds.
    data_.table.ReDim({0, 2}, {0, 1});
  }
  // Problems are added to the text and nothing is thrown for a bad value. The bound itself is
  // outside: a speed of 0 is a problem too.
  void Validate(std::string& problems) const override {
    velmora::MLibDataClass::CheckInBounds(platform::Variant(data_.speed), "Speed", problems, bku::evcGreaterThan,
                                          platform::Variant(0.0));
    if (data_.gear == 99) throw platform::Error(6, "Sample.Validate", "Overflow");
  }
};

}  // namespace

TEST(DataComponent, WriteAndReadBackGivesTheSameData) {
  testing_support::ScratchFolder dir;
  Sample a;
  // A TAB also separates a key from its value in the text, so one inside a value shows that the
  // value is not cut there.
  a.SetDescription("front wing\ttest");
  a.data_.speed = 12.5;
  a.data_.gear = 4;
  a.data_.abs = true;
  a.data_.label = "with\ttab";
  // The last cell, and a negative fraction: a table read back too small or rounded would not
  // match.
  a.data_.table(2, 1) = -3.25;
  ASSERT_TRUE(a.DataWrite(dir.File("a.smp")));
  // Writing makes the target the component's own path, without a separate call.
  EXPECT_EQ(a.Filepath(), dir.File("a.smp"));
  Sample b;
  ASSERT_TRUE(b.DataRead(dir.File("a.smp")));
  EXPECT_FALSE(a.IsDifferent(b));
  EXPECT_EQ(b.Description(), "front wing\ttest");
  EXPECT_EQ(b.data_.gear, 4);
  EXPECT_TRUE(b.data_.abs);
  EXPECT_EQ(b.data_.label, "with\ttab");
  EXPECT_EQ(b.data_.table(2, 1), -3.25);
  EXPECT_EQ(b.Filepath(), dir.File("a.smp"));
  // A read is also the new starting point for IsDirty, although the data now differ from the
  // defaults.
  EXPECT_FALSE(b.IsDirty());
}

TEST(DataComponent, StateStartsWithDescriptionAndFilepath) {
  Sample a;
  const std::string s = a.State();
  // The separator line has to come first, since the numbers after it are read with the separator
  // it names.
  EXPECT_EQ(s.find("[DEC SEP]"), 0u);
  EXPECT_LT(s.find("[FILEVERSION]\tSAMPLE 2.10"), s.find("[DESCRIPTION]"));
  EXPECT_LT(s.find("[DESCRIPTION]"), s.find("[FILEPATH]"));
  EXPECT_LT(s.find("[FILEPATH]"), s.find("[SPEED]"));
  EXPECT_NE(s.find("[ABS]\t0"), std::string::npos);
}

// The State is the text the stream's general writers give for the same fields in the same order (each
// name's key found anew, each value made a Variant), for short and long descriptions and paths, written
// again and again (the later texts are written into room the earlier ones measured) and after the data
// grew; a declared key kept for one name serves no other name its info is given afterwards.
TEST(DataComponent, TheStateIsWhatTheStreamsGeneralWritersGive) {
  // Builds the expected text by hand, field by field. The calls have to follow the order of
  // Sample::Fields(), with the description and the path before them; a field added to Sample needs
  // its line here too.
  const auto general = [](const Sample& a) {
    bku::CFileStream fs;
    fs.Initialise("SAMPLE 2.10", std::vector<std::string>{});
    fs.AddField("DESCRIPTION", platform::Variant(a.Description()));
    fs.AddField("FILEPATH", platform::Variant(a.Filepath()));
    fs.AddField("SPEED", platform::Variant(a.data_.speed));
    fs.AddField("GEAR", platform::Variant(a.data_.gear));
    // A flag is written as a number, -1 for true and 0 for false.
    fs.AddField("ABS", platform::Variant(int32_t{a.data_.abs ? -1 : 0}));
    fs.AddField("LABEL", platform::Variant(a.data_.label));
    fs.AddField("NOT COMPARED", platform::Variant(a.data_.notCompared));
    fs.AddField("SINCE 2.9", platform::Variant(a.data_.since29));
    EXPECT_TRUE(fs.AddTable2d("TABLE", a.data_.table));
    return fs.TakeContents();
  };
  testing_support::ScratchFolder dir;
  Sample a;
  // The lengths go up and down between rounds: the description grows by 40 characters a round,
  // while the label runs 0, 100, 200 and then falls back to 0 in round 3. Text left over from a
  // longer round would therefore be seen.
  for (int round = 0; round < 6; ++round) {
    a.SetDescription(std::string(round * 40, 'd') + "description " + std::to_string(round));
    a.data_.label = std::string(round % 3 * 100, 'l');
    // Eighths are exact in binary, so the speeds 10, 10.125 up to 10.625 have short decimal texts.
    a.data_.speed = 10 + round / 8.0;
    a.data_.abs = round % 2 == 1;
    // The table grows in the middle of the run, so room measured for the small table is too small
    // from here on.
    if (round == 3) a.data_.table.ReDim({0, 40}, {0, 5});
    if (round == 4) {
      // Until this round the path is empty; from here on it holds a file name of over 120
      // characters.
      ASSERT_TRUE(a.DataWrite(dir.File(std::string(120, 'p') + ".smp")));
    }
    EXPECT_EQ(a.State(), general(a)) << round;
    EXPECT_EQ(a.State(), general(a)) << round;
  }
  // An info whose key was kept for "A" and then given "B" writes B's line under B's key: a later line
  // of B replaces it.
  velmora::FieldInfo info;
  info.key = "A";
  // The key is kept while the name is still "A"; changing the name afterwards is what makes the
  // kept key out of date.
  velmora::fields::KeepNameKey(info);
  info.key = "B";
  bku::CFileStream kept, plain;
  kept.Initialise("V", std::vector<std::string>{});
  plain.Initialise("V", std::vector<std::string>{});
  // Number, text and general writer in turn all write the name "B". If one of them used the key
  // kept for "A", its line would not be replaced by the next and the two texts would differ.
  velmora::fields::WriteNumber(kept, info, 1);
  velmora::fields::WriteText(kept, info, "two");
  kept.AddField("B", platform::Variant(3.0));
  plain.AddField("B", platform::Variant(1.0));
  plain.AddField("B", platform::Variant("two"));
  plain.AddField("B", platform::Variant(3.0));
  EXPECT_EQ(kept.GetContents(), plain.GetContents());
}

TEST(DataComponent, MissingFileRaises53AndLeavesTheComponentAsItWas) {
  testing_support::ScratchFolder dir;
  Sample a;
  // An edit that was never saved: a reset or a half-done read would lose the 33.
  a.data_.speed = 33;
  const platform::Error e = RaisedBy([&] { a.DataRead(dir.File("none.smp")); });
  EXPECT_EQ(e.Number(), 53);
  EXPECT_EQ(e.Source(), "Sample.DataRead");
  EXPECT_EQ(e.Description(), "File \"" + dir.File("none.smp") + "\" not found");
  EXPECT_EQ(a.data_.speed, 33);
}

TEST(DataComponent, VersionsAreComparedWholeAndOtherTypesRefused) {
  testing_support::ScratchFolder dir;
  struct Case {
    const char* version;
    bool accepted;
  };
  // Letter case does not matter, but the whole text must match: "SAMPLE 2" is only a beginning of
  // an accepted version, "2.10" lacks the type and "TRACK 2.10" has another one.
  const Case cases[] = {{"SAMPLE 2.10", true}, {"SAMPLE 2.1", true}, {"sample 2.9", true}, {"SAMPLE 2.11", false},
                        {"2.10", false},       {"TRACK 2.10", false}, {"SAMPLE 2", false}};
  for (const Case& c : cases) {
    const std::string text = std::string("[DEC SEP]\t.\r\n[FILEVERSION]\t") + c.version + "\r\n[SPEED]\t44\r\n";
    testing_support::WriteBytes(dir.File("v.smp"), text + "\r\n");
    Sample a;
    a.data_.speed = 5;
    std::string description;
    // Stays 0 if nothing is thrown, which is how an accepted version is told from a refused one
    // below.
    int n = 0;
    try {
      a.DataRead(dir.File("v.smp"));
    } catch (const platform::Error& e) {
      n = e.Number();
      description = e.Description();
    }
    if (c.accepted) {
      EXPECT_EQ(n, 0) << c.version << " " << description;
      EXPECT_EQ(a.data_.speed, 44) << c.version;
    } else {
      EXPECT_EQ(n, velmora::err::kIncompatibleFileVersion) << c.version;
      // A find for the last match that may start only at 0 is a test for "begins with": the
      // message opens with the component's name on a line of its own.
      EXPECT_EQ(description.rfind("Sample\r\n", 0), 0u) << description;
      EXPECT_EQ(a.data_.speed, 5) << c.version << ": a refused file changes nothing";
    }
  }
}

TEST(DataComponent, TextWithoutVersionIsRefused) {
  Sample a;
  // The default version is not assumed for a text that names none, even if its fields are known.
  const platform::Error e = RaisedBy([&] { a.SetState("[SPEED]\t3\r\n"); });
  EXPECT_EQ(e.Number(), velmora::err::kIncompatibleFileVersion);
  EXPECT_EQ(e.Source(), "Sample.State");
  EXPECT_NE(e.Description().find("No file version available"), std::string::npos);
}

TEST(DataComponent, MalformedTableFailsWithoutChangingAnything) {
  testing_support::ScratchFolder dir;
  testing_support::RecordingSink sink;
  testing_support::WriteBytes(dir.File("bad.smp"),
                              "[FILEVERSION]\tSAMPLE 2.10\r\n[SPEED]\t7\r\n[TABLE]\t\r\n1\t2\t3\r\n4\r\n\r\n");
  Sample a;
  a.data_.speed = 1;
  const platform::Error e = RaisedBy([&] { a.DataRead(dir.File("bad.smp")); });
  EXPECT_NE(e.Description().find("TABLE"), std::string::npos);
  EXPECT_EQ(a.data_.speed, 1);
}

TEST(DataComponent, FilepathFieldOfAFileIsInformationOnly) {
  testing_support::ScratchFolder dir;
  testing_support::WriteBytes(dir.File("x.smp"), "[FILEVERSION]\tSAMPLE 2.10\r\n[FILEPATH]\t/elsewhere/other.smp\r\n\r\n");
  Sample a;
  std::vector<std::string> announced;
  a.FilepathChanged.Subscribe([&](const std::string& p) { announced.push_back(p); });
  a.DataRead(dir.File("x.smp"));
  EXPECT_EQ(a.Filepath(), dir.File("x.smp"));
  // Comparing the whole list also fixes the count: one announcement, with the path that was read
  // and not the one written in the file.
  EXPECT_EQ(announced, std::vector<std::string>{dir.File("x.smp")});
}

TEST(DataComponent, DirtinessFollowsTheComparisonTolerances) {
  testing_support::ScratchFolder dir;
  Sample a;
  EXPECT_FALSE(a.IsDirty());
  a.data_.speed = 10.0004;  // within 3 decimal places
  EXPECT_FALSE(a.IsDirty());
  // The difference of 0.01 shows within the 3 decimal places, where the 0.0004 before it did not.
  a.data_.speed = 10.01;
  EXPECT_TRUE(a.IsDirty());
  // Clean again without a save: the answer comes from comparing with the snapshot, not from a mark
  // set by an edit.
  a.data_.speed = 10;
  EXPECT_FALSE(a.IsDirty());
  a.data_.notCompared = 5;
  EXPECT_FALSE(a.IsDirty());
  a.SetDescription("changed");
  EXPECT_TRUE(a.IsDirty());
  // Clearing the mark takes the present data as the new snapshot, so the changed description no
  // longer counts.
  a.SetIsDirty(false);
  EXPECT_FALSE(a.IsDirty());
  // Writing takes a snapshot as well; the label is then edited against the written data.
  a.DataWrite(dir.File("d.smp"));
  a.data_.label = "edited";
  EXPECT_TRUE(a.IsDirty());
}

// Components of one class whose snapshots are the same text share the object that text was read into for
// IsDirty: each must still answer from its own snapshot, whether the texts of the components asked in turn
// are alike or not, and whatever was asked of the others before.
TEST(DataComponent, ComponentsAskedInTurnEachAnswerFromTheirOwnSnapshot) {
  testing_support::ScratchFolder dir;
  Sample written;
  written.data_.speed = 20;
  written.data_.label = "first";
  ASSERT_TRUE(written.DataWrite(dir.File("first.smp")));
  written.data_.speed = 30;
  written.data_.label = "second";
  ASSERT_TRUE(written.DataWrite(dir.File("second.smp")));
  // Each call gives a component of its own. Two calls with the same name give two components with
  // equal snapshots, which is the shared case.
  const auto read = [&](const char* name) {
    auto s = std::make_unique<Sample>();
    EXPECT_TRUE(s->DataRead(dir.File(name)));
    return s;
  };
  written.data_.speed = 40;
  written.data_.label = "third";
  ASSERT_TRUE(written.DataWrite(dir.File("third.smp")));
  const std::unique_ptr<Sample> a = read("first.smp");
  const std::unique_ptr<Sample> b = read("first.smp");
  const std::unique_ptr<Sample> c = read("second.smp");
  const std::unique_ptr<Sample> d = read("third.smp");  // three texts asked in turn
  const struct {
    const char* what;
    std::function<void()> edit;
    // The expected answers after the edit and all edits before it, as no case puts the data back.
    // For example, a holds c's data from the fourth case on, so it is dirty until its snapshot is
    // taken of that data; given its first file's data again in the last case, it is dirty once
    // more.
    bool a, b, c;  // dirty after the edit (d never is)
  } cases[] = {
      {"nothing", [] {}, false, false, false},
      {"b's speed", [&] { b->data_.speed = 20.5; }, false, true, false},
      {"b back to its snapshot", [&] { b->data_.speed = 20; }, false, false, false},
      {"a given c's data", [&] { a->data_ = c->data_; }, true, false, false},
      {"c given a's data (its first file's)", [&] { c->data_ = b->data_; }, true, false, true},
      {"a's snapshot taken of c's data", [&] { a->SetIsDirty(false); }, false, false, true},
      {"a and c back to their files", [&] {
         // The same data that were clean for a at the start are an edit now, because its snapshot
         // has moved to the second file's values.
         a->data_ = b->data_;
         c->data_.speed = 30;
         c->data_.label = "second";
       }, true, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // The cases must run in the listed order, since each edit builds on the one before.
    k.edit();
    // Asked in both orders, twice each.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(a->IsDirty(), k.a);
      EXPECT_EQ(b->IsDirty(), k.b);
      EXPECT_EQ(c->IsDirty(), k.c);
      EXPECT_FALSE(d->IsDirty());
      EXPECT_EQ(c->IsDirty(), k.c);
      EXPECT_EQ(b->IsDirty(), k.b);
      EXPECT_EQ(a->IsDirty(), k.a);
      EXPECT_FALSE(d->IsDirty());
    }
  }
}

TEST(DataComponent, ACommittedEditStaysDirtyEvenWhenItEqualsTheDefaults) {
  Sample component;
  auto clone = component.Clone();
  clone->data_.speed = 50;
  clone->data_.speed = 10;  // edited back to the default value
  // Marks the clone dirty by force. Comparing alone would call it clean, as 10 equals the default
  // it started from.
  clone->SetIsDirty(true);
  // The text carries the data only; the dirtiness is handed over by the next call, which has to
  // come after it so that it has the last word.
  component.SetState(clone->State());
  component.SetIsDirty(clone->IsDirty());
  EXPECT_TRUE(component.IsDirty());
  component.SetIsDirty(false);
  EXPECT_FALSE(component.IsDirty());
}

TEST(DataComponent, CloneCarriesDataRefreshAndDirtiness) {
  Sample a;
  a.data_.speed = 77;
  a.data_.table(1, 1) = 9;
  auto c = a.Clone();
  EXPECT_FALSE(a.IsDifferent(*c));
  EXPECT_EQ(c->data_.table(1, 1), 9);
  // At least one refresh is asked for; the exact number is left open.
  EXPECT_GE(c->refreshes, 1);
  // The source was edited after its construction and never saved, and the clone takes over that
  // answer. Once the source is marked clean, a new clone is clean as well.
  EXPECT_TRUE(c->IsDirty());
  a.SetIsDirty(false);
  EXPECT_FALSE(a.Clone()->IsDirty());
}

TEST(DataComponent, ValidationReportHasHeadingDashesAndProblemLines) {
  Sample a;
  std::string status = "untouched";
  EXPECT_TRUE(a.IsValid(status));
  // For valid data the status is not touched, not even emptied, so a caller must not read it as
  // the result of this check.
  EXPECT_EQ(status, "untouched");
  a.data_.speed = -1;
  EXPECT_FALSE(a.IsValid(status));
  // The report replaces the earlier status text; it is not added to it.
  EXPECT_EQ(status, "Sample Data\r\n----------------\r\n* Speed must be greater than  0\r\n");
  // The speed is still -1, so both the ordinary problem and the raised error are present.
  a.data_.gear = 99;
  EXPECT_FALSE(a.IsValid(status));
  // When the check itself fails, the lines gathered so far are kept and the error's description
  // follows them, but the heading and its dashes are left out.
  EXPECT_EQ(status,
            "* Speed must be greater than  0\r\nAn error occurred while testing input data for validity\r\nError was: "
            "Overflow\r\n");
}

TEST(DataComponent, LoadComponentInitialisesNoneAndReportsFailures) {
  testing_support::ScratchFolder dir;
  Sample a;
  a.data_.speed = 99;
  std::string problem = "kept";
  // No such file was written, and still this succeeds: "none" resets the component, so the speed
  // goes from 99 to the default 10, and the problem text is left alone.
  EXPECT_TRUE(velmora::MLibDataClass::LoadComponent(dir.File("none.smp"), a, "Sample Data", problem));
  EXPECT_EQ(a.data_.speed, 10);
  EXPECT_EQ(problem, "kept");
  // Only a file title of "none" means no file: a real file whose name holds the letters is loaded.
  Sample b;
  b.data_.speed = 21;
  b.DataWrite(dir.File("nonesuch.smp"));
  Sample c;
  EXPECT_TRUE(velmora::MLibDataClass::LoadComponent(dir.File("nonesuch.smp"), c, "Sample Data", problem));
  EXPECT_EQ(c.data_.speed, 21);
  EXPECT_FALSE(velmora::MLibDataClass::LoadComponent(dir.File("missing.smp"), c, "Front Left Tyre", problem));
  // The line replaces the earlier text "kept". A file that is not there is named without a reason;
  // the cases below have one in brackets.
  EXPECT_EQ(problem, "\tFront Left Tyre file = " + dir.File("missing.smp") + "\r");
  // A file that is there but cannot be taken is named with the reason.
  testing_support::WriteBytes(dir.File("other.smp"), "[DEC SEP]\t.\r\n[FILEVERSION]\tOTHER 1.0\r\n");
  // A complete State followed by the beginning of a tag, like a file whose writing stopped half
  // way. The fields before the cut are all good, yet the file is not taken.
  testing_support::WriteBytes(dir.File("cut.smp"), b.State() + "[SPE");
  for (const char* name : {"other.smp", "cut.smp"}) {
    SCOPED_TRACE(name);
    Sample d;
    EXPECT_FALSE(velmora::MLibDataClass::LoadComponent(dir.File(name), d, "Sample Data", problem));
    const std::string line = "\tSample Data file = " + dir.File(name) + " (";
    EXPECT_EQ(problem.rfind(line, 0), 0u) << problem;
    // The closing bracket and the line end take two characters, so more than three leaves at least
    // two for the reason.
    EXPECT_GT(problem.size(), line.size() + 3) << "the reason follows the path";
    EXPECT_EQ(problem.substr(problem.size() - 2), ")\r");
  }
  // The problem lines are put in as they are, each ending in a single carriage return, and so are
  // the lines around them.
  EXPECT_EQ(velmora::MLibDataClass::ComponentReadProblemsMessage("Aero", "\tA file = x\r\tB file = y\r"),
            "There were problems trying to read the following component file/s for the Aero module: \r\tA file = "
            "x\r\tB file = y\r\rCheck that each file exists in the current project folder, and that it contains valid "
            "data\r");
}

namespace {

// A module whose one sub-component (named by its "PART" field) is loaded after its own text.
class Module : public velmora::Component<Module> {
public:
  struct Data {
    std::string partPath;
  };
  static const velmora::FieldList<Data>& Fields() {
    using F = velmora::FieldList<Data>;
    static const F fields{F::Text("PART", &Data::partPath)};
    return fields;
  }
  Module() { Initialise(); }
  const char* Name() const override { return "Module"; }
  Data data_;
  Sample part;

protected:
  std::string_view CurrentVersion() const override { return "MODULE 1.0"; }
  // Needs the module's own fields to be read already, because partPath names the file to load.
  // LoadComponent reports a failure by its result, which is turned into an error here so that the
  // whole read fails.
  void ReadSubComponents() override {
    // Gives a test an error that is not the module's own report.
    if (data_.partPath == "odd") platform::RaiseSubscriptOutOfRange();
    std::string problem;
    if (!velmora::MLibDataClass::LoadComponent(data_.partPath, part, "Sample Part", problem))
      platform::Raise(velmora::err::kComponentFilesUnreadable, "Module.ComponentsRead",
                      velmora::MLibDataClass::ComponentReadProblemsMessage("Module", problem));
  }
};

}  // namespace

TEST(DataComponent, SubComponentFailuresKeepTheModulesReport) {
  testing_support::ScratchFolder dir;
  const std::string missing = dir.File("missing.smp");
  // The module's own file is good; only the part it names is missing.
  testing_support::WriteBytes(dir.File("m.mod"), "[FILEVERSION]\tMODULE 1.0\r\n[PART]\t" + missing + "\r\n\r\n");
  Module m;
  const platform::Error e = RaisedBy([&] { m.DataRead(dir.File("m.mod")); });
  EXPECT_EQ(e.Number(), velmora::err::kComponentFilesUnreadable);
  EXPECT_EQ(e.Source(), "Module.ComponentsRead");
  // The module's report as it made it, the module's own file named after it.
  EXPECT_EQ(e.Description(), velmora::MLibDataClass::ComponentReadProblemsMessage(
                                 "Module", "\tSample Part file = " + missing + "\r") +
                                 "(file \"" + dir.File("m.mod") + "\")");
  // By the time the part fails, the path had been read from the file, so this shows that the
  // module's data were put back.
  EXPECT_EQ(m.data_.partPath, "") << "a failed read leaves the module as it was";
  EXPECT_EQ(m.Filepath(), "");

  // Any other error while loading them is an error of the read.
  testing_support::WriteBytes(dir.File("odd.mod"), "[FILEVERSION]\tMODULE 1.0\r\n[PART]\todd\r\n\r\n");
  const platform::Error odd = RaisedBy([&] { m.DataRead(dir.File("odd.mod")); });
  // The number is kept, but the source becomes the read's own. The module's report above keeps the
  // source it was raised with.
  EXPECT_EQ(odd.Number(), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(odd.Source(), "Module.DataRead");
}

TEST(DataComponent, ComponentFilePathsAreBareTitlesFoundWhateverTheCaseOfTheExtension) {
  testing_support::ScratchFolder dir;
  testing_support::WriteBytes(dir.File("front.TD1"), "x");
  // The path comes back with the extension spelled as on disk, not as asked for.
  EXPECT_EQ(velmora::MLibDataClass::ComponentFilePath(dir.Path(), "front", "td1"), dir.File("front.TD1"));
  // With no matching file the path is built from the title and the extension as given; that is not
  // an error.
  EXPECT_EQ(velmora::MLibDataClass::ComponentFilePath(dir.Path(), "rear", "td1"), dir.File("rear.td1"));
  // Anything with a separator of either kind, or the parent folder alone, is not a title and is
  // refused, so the result stays within the folder given.
  for (const char* bad : {"../front", "/etc/passwd", "sub/front", "..", "a\\b"})
    EXPECT_EQ(ErrorNumberOf([&] { velmora::MLibDataClass::ComponentFilePath(dir.Path(), bad, "td1"); }),
              velmora::err::kArgumentOutOfRange)
        << bad;
}

TEST(DataComponent, PositionNamesAndNumberOrZero) {
  using velmora::MLibDataClass::PositionName;
  EXPECT_EQ(PositionName(4, true), "FL");
  EXPECT_EQ(PositionName(4, false), "Front Left");
  EXPECT_EQ(PositionName(3, false), "Total");
  // Positions outside the known ones give an empty name and no error.
  EXPECT_EQ(PositionName(8, false), "");
  EXPECT_EQ(PositionName(0, true), "");
  // Holds the decimal separator at a dot for the rest of the test, so that "2.1" means the same
  // under any regional setting.
  testing_support::DecimalSeparatorScope dot('.');
  EXPECT_EQ(velmora::MLibDataClass::NumberOrZero(platform::Variant("2.1")), 2.1);
  EXPECT_EQ(velmora::MLibDataClass::NumberOrZero(platform::Variant("abc")), 0);
  EXPECT_EQ(velmora::MLibDataClass::NumberOrZero(platform::Variant()), 0);
  // Versions are compared part by part: 10 is more than 9. Read as decimal numbers, 2.10 would
  // come before 2.9, and 2.1 and 2.10 in the next check would be equal.
  EXPECT_EQ(velmora::MLibDataClass::CompareVersionNumbers("2.10", "2.9"), 1);
  EXPECT_EQ(velmora::MLibDataClass::CompareVersionNumbers("2.1", "2.10"), -1);
  EXPECT_EQ(velmora::MLibDataClass::CompareVersionNumbers("2.0", "2.0"), 0);
  EXPECT_EQ(velmora::MLibDataClass::VersionNumberOf("TRACK 2.10"), "2.10");
}

TEST(DataComponent, FlagsReadNumbersAndTheWordsTrueAndFalseNumbersAreStrict) {
  struct Case {
    const char* text;
    bool ok;
    bool abs;
  };
  // Any of the numbers other than 0 counts as true, and the words may be in either case; another
  // word is an error and not simply false.
  const Case cases[] = {{"-1", true, true}, {"0", true, false}, {"1", true, true}, {"True", true, true},
                        {"false", true, false}, {"yes", false, false}};
  for (const Case& c : cases) {
    Sample a;
    const std::string text = std::string("[FILEVERSION]\tSAMPLE 2.10\r\n[ABS]\t") + c.text + "\r\n";
    const int n = ErrorNumberOf([&] { a.SetState(text); });
    EXPECT_EQ(n == 0, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(a.data_.abs, c.abs) << c.text;
    }
  }
  Sample b;
  b.data_.speed = 3;
  const platform::Error e = RaisedBy([&] { b.SetState("[FILEVERSION]\tSAMPLE 2.10\r\n[SPEED]\tfast\r\n"); });
  EXPECT_EQ(e.Number(), 13);
  // A State text has no file, so the message ends here; the same fault in a file has the file's
  // name added.
  EXPECT_EQ(e.Description(), "The field \"SPEED\" holds \"fast\", which is not a number");
  EXPECT_EQ(b.data_.speed, 3);
}

TEST(DataComponent, ReadErrorsNameTheFile) {
  testing_support::ScratchFolder dir;
  testing_support::WriteBytes(dir.File("s.smp"), "[FILEVERSION]\tSAMPLE 2.10\r\n[SPEED]\tfast\r\n\r\n");
  Sample a;
  const platform::Error e = RaisedBy([&] { a.DataRead(dir.File("s.smp")); });
  EXPECT_EQ(e.Source(), "Sample.DataRead");
  EXPECT_EQ(e.Description(), "The field \"SPEED\" holds \"fast\", which is not a number (file \"" + dir.File("s.smp") + "\")");
}

TEST(DataComponent, AKeyIsReadOnlyFromTheVersionsThatHoldIt) {
  struct Case {
    const char* version;
    double expected;
  };
  // The key stands in every text; only 2.9 on hold it, so older texts give the default.
  const Case cases[] = {{"SAMPLE 2.1", 7}, {"SAMPLE 2.9", 3}, {"SAMPLE 2.10", 3}};
  for (const Case& c : cases) {
    Sample a;
    // Version 2.10 must count as later than 2.9 to give 3. Taken as a decimal number it would be
    // earlier, and the key would be skipped, leaving the default 7.
    a.SetState(std::string("[FILEVERSION]\t") + c.version + "\r\n[SINCE 2.9]\t3\r\n");
    EXPECT_EQ(a.data_.since29, c.expected) << c.version;
  }
}

TEST(DataComponent, ATextTheFileCannotHoldIsRefusedNotDropped) {
  testing_support::ScratchFolder dir;
  Sample a;
  a.SetDescription("Club wet layout");
  ASSERT_TRUE(a.DataWrite(dir.File("a.smp")));
  const std::string before = testing_support::ReadBytes(dir.File("a.smp"));

  // Square brackets mark keys and a line break ends a line of the text, so a description with
  // either could not be read back the same. It is refused when it is set, and the old one stays.
  for (const char* text : {"Club [wet] layout", "two\r\nlines", "line\nfeed"}) {
    EXPECT_EQ(ErrorNumberOf([&] { a.SetDescription(text); }), 380) << text;
    EXPECT_EQ(a.Description(), "Club wet layout");
  }
  // The label is set directly in the data, where nothing checks it, so the refusal can come only
  // at the write.
  a.data_.label = "Club [wet] layout";
  const platform::Error e = RaisedBy([&] { a.DataWrite(dir.File("a.smp")); });
  EXPECT_EQ(e.Number(), 380);
  EXPECT_EQ(e.Source(), "Sample.DataWrite");
  EXPECT_NE(e.Description().find("\"LABEL\""), std::string::npos) << e.Description();
  // The fault has to be found before the existing file is touched, or the last good copy would be
  // lost.
  EXPECT_EQ(testing_support::ReadBytes(dir.File("a.smp")), before) << "the good file stays as it was";
}

// A text of several lines read as a description (or as the path of a State text) could not be written
// again: State would leave the field out. The read is refused, naming the field, and nothing changes.
TEST(DataComponent, ADescriptionOfSeveralLinesIsRefusedOnReading) {
  // The data files are looked for beside this source file, so the test needs the source folder
  // where it was compiled.
  const std::string folder = (std::filesystem::path(__FILE__).parent_path() / "data").string() + "/";
  const std::string description = folder + "sample description of two lines.smp";
  const std::string filepath = folder + "sample filepath of two lines.smp";
  struct Case {
    const char* what;
    std::function<void(Sample&)> read;
    const char* source;
    const char* field;  // nullptr: the read succeeds
  };
  const Case cases[] = {
      {"file, description", [&](Sample& a) { a.DataRead(description); }, "Sample.DataRead", "DESCRIPTION"},
      {"State, description", [&](Sample& a) { a.SetState(testing_support::ReadBytes(description)); }, "Sample.State",
       "DESCRIPTION"},
      {"State, path", [&](Sample& a) { a.SetState(testing_support::ReadBytes(filepath)); }, "Sample.State", "FILEPATH"},
      // the path a file holds is information only: it is not taken, so it need not be written again
      {"file, path", [&](Sample& a) { a.DataRead(filepath); }, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sample a;
    a.SetDescription("before");
    a.data_.speed = 3;
    // Passing the State through once shows that the starting text can itself be read, so a later
    // refusal comes from the text of the case.
    a.SetState(a.State());
    const std::string before = a.State();
    if (c.field == nullptr) {
      c.read(a);
      // The fields after the path are still taken from the file, and the component's path is the
      // one it was read from.
      EXPECT_EQ(a.data_.speed, 7);
      EXPECT_EQ(a.Description(), "Club layout");
      EXPECT_EQ(a.Filepath(), filepath);
      continue;
    }
    const platform::Error e = RaisedBy([&] { c.read(a); });
    EXPECT_EQ(e.Number(), 13);
    EXPECT_EQ(e.Source(), c.source);
    EXPECT_NE(e.Description().find(std::string("\"") + c.field + "\""), std::string::npos) << e.Description();
    EXPECT_EQ(a.State(), before);
  }
}

TEST(DataComponent, EveryDeclaredFieldSurvivesStateAndCloneAndMakesTheComponentDirty) {
  Sample a;
  a.data_.table(1, 1) = 4;
  testing_support::CheckEveryDeclaredFieldRoundTrips(a);
}

TEST(DataComponent, TheDeclarationTakesEachDefaultFromTheMemberAndAResetGivesItBack) {
  // The one default of a field is its member's initial value: the declaration reports it, a reset and
  // ApplyDefaults put it back, and tables keep what they hold.
  const auto& entries = Sample::Fields().Entries();
  EXPECT_EQ(entries[0].info.numberDefault, 10);
  EXPECT_EQ(entries[1].info.numberDefault, 1);
  EXPECT_EQ(std::string(entries[3].info.textDefault), "default");
  EXPECT_EQ(entries[5].info.numberDefault, 7);
  Sample a;
  a.data_.speed = 3;
  a.data_.gear = 4;
  a.data_.label = "edited";
  a.data_.since29 = 8;
  a.data_.table(1, 1) = 5;
  // A copy, so that applying the defaults to it leaves the component edited for the reset below.
  Sample::Data d = a.data_;
  Sample::Fields().ApplyDefaults(d);
  EXPECT_EQ(d.speed, 10);
  EXPECT_EQ(d.gear, 1);
  EXPECT_EQ(d.label, "default");
  EXPECT_EQ(d.since29, 7);
  EXPECT_EQ(d.table(1, 1), 5);
  a.Initialise();
  EXPECT_EQ(a.data_.speed, 10);
  EXPECT_EQ(a.data_.label, "default");
}

// The number, flag and list readers read a field as the stream's text reader gives it: leading TABs and
// trailing blanks left out, a TAB making a list (of empty parts too), the text's own separator, a
// missing or empty field leaving the value, and a faulty tag reported.
TEST(DataComponent, TheFieldReadersReadAValueAsTheStreamGivesIt) {
  using velmora::MLibDataClass::ReadFlagField;
  using velmora::MLibDataClass::ReadNumberField;
  using velmora::MLibDataClass::ReadNumberList;
  testing_support::RecordingSink sink;
  struct Case {
    const char* text;
    double number;  // -99: refused; the value left is 7
    int flag;       // -1: refused; the flag left is 2 (false)
    // An empty part counts as 0: "1", nothing and "-2.5e1" give 1, 0 and -25. The list is empty
    // both for a missing field and for a refused one; listRefused tells them apart.
    std::vector<double> list;
    bool listRefused;
    std::size_t messages;
  };
  const Case cases[] = {
      {"[F]\t1.5\r\n", 1.5, 1, {1.5}, false, 0},
      {"[F]\t\r\n[G]\t1\r\n", 7, 2, {}, false, 0},
      {"[G]\t1\r\n", 7, 2, {}, false, 0},
      {"[F]\t\t\t2 \r\n", 2, 1, {2}, false, 0},
      {"[F]\t0\r\n", 0, 0, {0}, false, 0},
      {"[F]\t1\t2\r\n", -99, -1, {1, 2}, false, 0},
      {"[F]\t1\t\t-2.5e1\r\n", -99, -1, {1, 0, -25}, false, 0},
      {"[F]\tx\r\n", -99, -1, {}, true, 0},
      {"[F]\t1\tx\r\n", -99, -1, {}, true, 0},
      {"[DEC SEP]\t,\r\n[F]\t1,5\r\n", 1.5, 1, {1.5}, false, 0},
      {"[DEC SEP]\t,\r\n[F]\t1,5\t2,25\r\n", -99, -1, {1.5, 2.25}, false, 0},
      {"[F]\t[G]\t1\r\n", 7, 2, {}, false, 1},  // the value begins the next field: reported, not found
      {"[F]\ttrue\r\n", -99, 1, {}, true, 0},
  };
  for (const Case& c : cases) {
    bku::CFileStream fs;
    fs.SetContents(c.text);
    // Cleared after the text is set, so that only messages of the three readers are counted.
    sink.Clear();
    double number = 7;
    const int numberError = ErrorNumberOf([&] { ReadNumberField(fs, "F", number); });
    EXPECT_EQ(numberError, c.number == -99 ? 13 : 0) << c.text;
    EXPECT_EQ(number, c.number == -99 ? 7 : c.number) << c.text;
    bool flag = false;
    const int flagError = ErrorNumberOf([&] { ReadFlagField(fs, "F", flag); });
    EXPECT_EQ(flagError, c.flag == -1 ? 13 : 0) << c.text;
    // A refused flag and an untouched one both leave the initial false, so the comparison with 1
    // covers all the codes.
    EXPECT_EQ(flag, c.flag == 1) << c.text;
    std::vector<double> list;
    const int listError = ErrorNumberOf([&] { list = ReadNumberList(fs, "F"); });
    EXPECT_EQ(listError, c.listRefused ? 13 : 0) << c.text;
    EXPECT_EQ(list, c.list) << c.text;
    // Each of the three readers meets the faulty tag for itself and reports it once, so one
    // expected message stands for three.
    EXPECT_EQ(sink.Messages().size(), 3 * c.messages) << c.text;
  }
}
