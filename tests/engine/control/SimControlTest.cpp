// The entry object: the start-up and its log, folders and errors, the caller kinds, the engine-wide
// values it shows, the current event, the events it raises and the run driver without solvers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SampleRun.h"
#include "TestSupport.h"
#include "control/EngineSession.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "foundation/ChannelIndex.h"
#include "foundation/DataChannels.h"
#include "foundation/EngineErrors.h"
#include "foundation/EngineLibrary.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/Settings.h"
#include "platform/Variant.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "selftest/EngineSelfTests.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/TyreSet.h"

using namespace velmora;
using testing_support::Catch;
using testing_support::EnvScope;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;

namespace {

using platform::Variant;
using platform::VariantArray;

/// Every test gets its own settings store and application-data folder.
class EntryObject : public ::testing::Test {
protected:

  // Declared first because members are built in declaration order and both environment scopes
  // below take their paths from this folder; it is also destroyed last, after those scopes have
  // ended.
  ScratchFolder home_;
  // Set while the fixture is built, so it is in place before a test body stores a setting or
  // constructs an entry object.
  EnvScope settings_{"VELMORA_SETTINGS_DIR", home_.File("settings")};
  // This names the data folder without creating it. The first test makes it by hand; the others
  // leave that to the start-up.
  EnvScope data_{"XDG_DATA_HOME", home_.File("data")};
};

// Has no trailing separator, so callers append "/Diagnostics/" or "/Settings/". It holds only
// while XDG_DATA_HOME is the fixture's value and no AppDataPath setting is stored, since either
// would move the base.
std::string BaseFolder(const ScratchFolder& home) { return home.File("data") + "/Brisken Design/Velmora"; }

// The nested case wraps the argument list in a one-element array and must be unpacked to the same
// caller kind. The cases share their folders on disk, so those after the first also show that a
// start-up accepts folders that already exist.
TEST_F(EntryObject, EveryCallerButTheSelfTestsRunsTheStartUp) {
  std::filesystem::create_directories(home_.File("data"));
  struct Case {
    const char* what;
    VariantArray arguments;
  };
  const Case cases[] = {
      {"the program", VariantArray::FromList({Variant(1)})},
      {"another caller", VariantArray::FromList({Variant(2)})},
      {"no argument", VariantArray()},
      {"the program's arguments as one array", VariantArray::FromList({Variant(VariantArray::FromList({Variant(1)}))})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new entry object per case, so nothing one start-up left in memory can satisfy the next
    // case's checks.
    SimControl control;
    control.Initialise(c.arguments);
    EXPECT_EQ(control.DiagnosticsFolder(), BaseFolder(home_) + "/Diagnostics/");
    EXPECT_EQ(control.SettingsFolder(), BaseFolder(home_) + "/Settings/");
    EXPECT_TRUE(std::filesystem::is_directory(control.SettingsFolder()));
    EXPECT_TRUE(std::filesystem::exists(control.DiagnosticsFolder() + "channels.txt"));
    EXPECT_EQ(control.RunMode(), 4);
    EXPECT_FALSE(control.IsDataGood());
    EXPECT_EQ(control.ApplicationReleaseDate(), "2026/12/1");
    EXPECT_EQ(control.Channels().Count(), 298);
    ASSERT_NE(control.SimEvent(), nullptr);
    // The session's link back to the entry object is made by the start-up; with the self-test
    // caller it stays null.
    EXPECT_EQ(control.Session().EntryObject(), &control);
    // Before a run, results state 1 is a placeholder of one row and two columns (bounds 0 to 0 and
    // 0 to 1), while state 0 has no dimensions yet. Code that reads state 0 must check the rank
    // first.
    const platform::DoubleArray before = control.ResultsStates(1);
    ASSERT_EQ(before.Rank(), 2);
    EXPECT_EQ(before.LBound(1), 0);
    EXPECT_EQ(before.UBound(1), 0);
    EXPECT_EQ(before.LBound(2), 0);
    EXPECT_EQ(before.UBound(2), 1);
    EXPECT_EQ(before(0, 0) + before(0, 1), 0.0);
    EXPECT_EQ(control.ResultsStates(7).UBound(2), 1) << "any index but 0 is results state 1";
    EXPECT_EQ(control.ResultsStates(0).Rank(), 0) << "no run yet";
  }
}

// This caller kind gets neither folders nor an event nor a link from the session, so the empty and
// null values here are the expected end state and not a failed start.
TEST_F(EntryObject, TheSelfTestCallerRunsTheSelfTestsOnly) {
  SimControl control;
  // Set before the start-up so that the check below can tell whether the self-tests put the folder
  // back; the setter adds the separator seen there.
  control.Services().SetProjectFolder(home_.File("project"));
  control.Initialise(VariantArray::FromList({Variant(3)}));
  EXPECT_EQ(control.DiagnosticsFolder(), "");
  EXPECT_EQ(control.SimEvent(), nullptr);
  EXPECT_EQ(control.Session().EntryObject(), nullptr);
  EXPECT_EQ(control.Services().ProjectFolder(), home_.File("project") + "/")
      << "the run leaves the project folder as it was";
  EXPECT_TRUE(control.SelfTestsPassed());
  MTestRunner::SelfTestOutcome outcome;
  // SelfTestsPassed gives just a yes or no, so the tests are run once more directly to get the
  // names and order of those that passed.
  EXPECT_TRUE(MTestRunner::RunSelfTests(control.Services(), control.Session().CurrentEvent(), true, outcome));
  // The streamed text is evaluated only when the expectation fails, that is when the list has an
  // entry, so front() is not reached on an empty list.
  EXPECT_TRUE(outcome.failed.empty()) << outcome.failed.front();
  ASSERT_FALSE(outcome.passed.empty());
  EXPECT_EQ(outcome.passed.front(), "MHandshakeCrc.test_ComputeCRC") << "the checksum's test comes first";
  EXPECT_EQ(outcome.passed.back(), "SelfTest_Serialise_tyre2.td1") << "the tyre's file tests come last";
}

TEST_F(EntryObject, TheBaseFolderComesFromTheSettingWhenOneIsStored) {
  // Stored before Initialise because the start-up picks the base folder. The stored path wins over
  // XDG_DATA_HOME, which the fixture has also set, and the start-up creates it with its
  // subfolders.
  platform::SaveSetting("Velmora2", "Settings", "AppDataPath", home_.File("own base"));
  SimControl control;
  control.Initialise(VariantArray::FromList({Variant(1)}));
  EXPECT_EQ(control.SettingsFolder(), home_.File("own base") + "/Settings/");
  EXPECT_TRUE(std::filesystem::is_directory(home_.File("own base") + "/Diagnostics"));
}

TEST_F(EntryObject, TheStartUpLogNamesEveryStepInOrder) {
  SimControl control;
  control.Initialise();
  const std::string log = ReadBytes(control.DiagnosticsFolder() + "log calc startup.txt");
  EXPECT_NE(log.find("VelmoraCalc2 " + EngineVersionText()), std::string::npos) << log;
  // The search position moves forward only, which turns a set of "is it there" checks into a check
  // of order.
  std::size_t at = 0;
  for (const char* line : {"InitMain...", "...Finished InitMain", "Init...", "...Finished Init",
                           "Initialising external alt models...", "...Finished initialising external alt models",
                           "Setting help files...", "Finished setting help files"}) {
    // The line end is part of the search text because "...Finished Init" also begins "...Finished
    // InitMain"; without the CR LF the shorter step would match the longer one's line.
    const std::size_t found = log.find(std::string(line) + "\r\n", at);
    // This must stop the test: npos + 1 wraps to 0, and the following steps would be searched from
    // the start of the log again.
    ASSERT_NE(found, std::string::npos) << line << " after " << at << " in\n" << log;
    at = found + 1;
  }
  EXPECT_EQ(control.Services().HelpFile(), EngineLibraryFolder() + "Velmora.chm");
}

TEST_F(EntryObject, TheBaseFolderFollowsTheXdgRuleAndIsMadeWhenMissing) {
  // No folder of the user's data exists yet: the start-up makes the one the rule names, never taking the
  // engine's own folder instead.
  struct Case {
    const char* what;
    // An optional keeps "unset" apart from "set to an empty text", which are different states of
    // an environment variable.
    std::optional<std::string> xdgDataHome;  // none: unset
    std::string expectedData;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME names a missing folder", home_.File("xdg/data"), home_.File("xdg/data")},
      {"XDG_DATA_HOME unset", std::nullopt, home_.File("home/.local/share")},
      {"XDG_DATA_HOME relative, which the rule ignores", std::string("relative/data"), home_.File("home/.local/share")},
  };
  // The engine's folder outlives the test and may already hold such a log, so its text before and
  // after is compared instead of asking whether the file exists.
  const std::string besideEngine = EngineLibraryFolder() + "Diagnostics/log calc startup.txt";
  // A missing file reads as empty text, so a file that appears with content during a case shows up
  // as a difference.
  const auto textBesideEngine = [&] { return std::filesystem::exists(besideEngine) ? ReadBytes(besideEngine) : ""; };
  const std::string before = textBesideEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last two cases expect the same folder under "home". Without this wipe the third would
    // find the one the second made and would not show that it is created.
    std::filesystem::remove_all(home_.File("home"));
    std::filesystem::create_directories(home_.File("home"));
    EnvScope homeVar("HOME", home_.File("home"));
    EnvScope data("XDG_DATA_HOME", c.xdgDataHome.value_or(""));
    // Has to follow the scope above, whose constructor sets the variable; done earlier, the
    // variable would be back as an empty text and the unset case would not be tested.
    if (!c.xdgDataHome) ::unsetenv("XDG_DATA_HOME");
    SimControl control;
    ASSERT_EQ(Catch([&] { control.Initialise(); }).number, 0);
    EXPECT_EQ(control.DiagnosticsFolder(), c.expectedData + "/Brisken Design/Velmora/Diagnostics/");
    EXPECT_TRUE(std::filesystem::exists(control.DiagnosticsFolder() + "log calc startup.txt"));
    EXPECT_EQ(textBesideEngine(), before) << "nothing is logged beside the engine";
  }

  // A data folder that cannot be made ends the start-up naming it.
  testing_support::WriteBytes(home_.File("blocked"), "a file where the home should be");
  // Both variables now lead to or below a plain file, so no directory can be created by either
  // route and the start-up has nowhere to fall back to.
  EnvScope homeVar("HOME", home_.File("blocked"));
  EnvScope data("XDG_DATA_HOME", home_.File("blocked") + "/data");
  SimControl control;
  const auto r = Catch([&] { control.Initialise(); });
  EXPECT_EQ(r.number, 76);
  EXPECT_NE(r.description.find("Error in line 20 of procedure StartMain.InitMain"), std::string::npos) << r.description;
  EXPECT_NE(r.description.find("The user's application-data folder \"" + home_.File("blocked") + "/data\""),
            std::string::npos)
      << r.description;
}

TEST_F(EntryObject, AFolderThatCannotBeMadeEndsTheStartUpNamingItsStep) {
  // A plain file stands where the base folder should be, so creating "Settings" or "Diagnostics"
  // below it must fail.
  testing_support::WriteBytes(home_.File("a file"), "in the way");
  platform::SaveSetting("Velmora2", "Settings", "AppDataPath", home_.File("a file"));
  SimControl control;
  const auto r = Catch([&] { control.Initialise(); });
  EXPECT_NE(r.number, 0);
  // rfind with position 0 can match only at the very start, so this is a "begins with" test. The
  // number is taken from the raised error, so the text and the error have to agree whatever value
  // the platform gives. The parts are separated by a bare CR, not CR LF.
  EXPECT_EQ(r.description.rfind("Error in line 20 of procedure StartMain.InitMain while starting VelmoraCalc2\r"
                                "Error number = " +
                                    std::to_string(r.number) + "\rDescription = ",
                                0),
            0u)
      << r.description;
  EXPECT_NE(r.description.find("\rFound in: "), std::string::npos);
  EXPECT_NE(r.description.find("\"" + home_.File("a file")), std::string::npos) << "the folder is named";
  EXPECT_EQ(control.SimEvent(), nullptr) << "nothing after the folders is done";
  EXPECT_EQ(control.Session().EntryObject(), nullptr);
}

TEST_F(EntryObject, TheProjectFolderAlwaysEndsInASeparator) {
  SimControl control;
  // An empty folder stays empty: adding a separator would turn "no project" into the root folder
  // "/". A trailing backslash is replaced, not followed by a second separator.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"/data/project", "/data/project/"}, {"/data/project/", "/data/project/"}, {"/data/project\\", "/data/project/"}};
  for (const auto& [in, out] : cases) {
    control.SetProjectFolder(in);
    EXPECT_EQ(control.ProjectFolder(), out) << in;
  }
  EXPECT_EQ(control.ApplicationTitle(), "VelmoraCalc " + EngineVersionText());
}

// Two engines live side by side in one process. Log lines and status messages start in the
// services and the session, so each pair must lead back to its own entry object and not to the one
// started last.
TEST_F(EntryObject, EngineEventsReachTheEntryObjectOfTheirOwnEngineStateOnly) {
  SimControl first;
  first.Initialise();
  SimControl second;
  second.Initialise();
  ASSERT_NE(&first.Services(), &second.Services()) << "each entry object owns its services";
  ASSERT_NE(&first.Session(), &second.Session()) << "and its session";
  std::vector<std::string> firstLines, secondLines, firstStatus, secondStatus;
  // Subscribed after both start-ups, so lines logged while starting are not collected and the
  // first engine's list can be expected to stay empty.
  first.LogMessage.Subscribe([&](const std::string& s, bku::ELogAction) { firstLines.push_back(s); });
  second.LogMessage.Subscribe([&](const std::string& s, bku::ELogAction) { secondLines.push_back(s); });
  first.StatusMessage.Subscribe([&](const std::string& s) { firstStatus.push_back(s); });
  second.StatusMessage.Subscribe([&](const std::string& s) { secondStatus.push_back(s); });
  bku::CLog& log = second.Services().RunLog();
  log.Initialise(second.DiagnosticsFolder() + "run.txt", 5000, false, false, Variant("t"));
  log.StartLogging();
  log.AddEntry("a line of the run", bku::logNormal);
  EXPECT_TRUE(firstLines.empty());
  ASSERT_FALSE(secondLines.empty());
  // Only the latest line is compared, so lines raised by opening or starting the log do not
  // matter.
  EXPECT_EQ(secondLines.back(), "a line of the run");
  first.Session().RaiseStatusMessage("to the first");
  second.Session().RaiseStatusMessage("to the second");
  EXPECT_EQ(firstStatus, std::vector<std::string>{"to the first"});
  EXPECT_EQ(secondStatus, std::vector<std::string>{"to the second"});
  // A session whose entry object was not initialised raises its events to nobody.
  SimControl third;
  // Raising a message must cope with this null link, because a session exists as soon as its entry
  // object is constructed.
  EXPECT_EQ(third.Session().EntryObject(), nullptr);
  third.Session().RaiseStatusMessage("to nobody");
  EXPECT_EQ(firstStatus.size() + secondStatus.size(), 2u);
}

TEST_F(EntryObject, SettingTheEventMakesThatObjectCurrent) {
  SimControl control;
  control.Initialise();
  auto event = std::make_shared<SimEvent>(control.Services());
  control.SetSimEvent(event);
  EXPECT_EQ(control.SimEvent(), event);
  // The entry object shares ownership of the event, while the session hands out a plain pointer to
  // the same object; the two have to be changed together.
  EXPECT_EQ(control.Session().CurrentEvent(), event.get());
  // The links must lead to this event's own modules. Links left on a previous event would let a
  // run read the wrong car.
  EXPECT_EQ(event->ModuleLinks().tyreSet, &event->TyreSetModule());
  EXPECT_FALSE(event->TyreSetModule().Tyres(ePosRR).IsDetached());
  // The null is refused before the current event is replaced, so a failed call leaves the old
  // event in use, as the next line checks.
  EXPECT_EQ(Catch([&] { control.SetSimEvent(nullptr); }).number, 91);
  EXPECT_EQ(control.SimEvent(), event);
}

TEST_F(EntryObject, TheEventItsModulesAndTheirComponentsConvertWithTheEnginesConverter) {
  SimControl control;
  control.Initialise();
  auto event = std::make_shared<SimEvent>(control.Services());
  // Compared by address further down: a separate converter with equal settings would not follow
  // later changes of the engine's units and must not pass.
  const UnitsConverter* engineUnits = &control.Services().Units();
  ASSERT_EQ(event->TrackModule().WiredUnits(), nullptr) << "an event no engine took converts with the defaults";
  // Units() falls back to the shared defaults when nothing is wired, so a component can convert
  // before it belongs to an engine. WiredUnits() is what tells the two states apart.
  EXPECT_EQ(&event->TrackModule().Units(), &UnitsConverter::Defaults());
  control.SetSimEvent(event);
  const auto wiredToTheEngine = [&](const DataComponent& c) { return c.WiredUnits() == engineUnits; };
  EXPECT_TRUE(wiredToTheEngine(*event));
  // The variable aero part is listed on its own because it sits inside the aero module: wiring has
  // to go down a level, not stop at the event's direct modules. The tyres are checked by position
  // below for the same reason.
  const std::vector<const DataComponent*> modules = {
      &event->AeroModule(),       &event->ChassisModule(), &event->EnergyModule(),     &event->EngineModule(),
      &event->EnvironmentModule(), &event->GearboxModule(), &event->SuspensionModule(), &event->TrackModule(),
      &event->TyreSetModule(),     &event->AeroModule().AeroVariable()};
  for (const DataComponent* module : modules)
    EXPECT_TRUE(wiredToTheEngine(*module)) << module->Name();
  for (int32_t p = ePosFL; p <= ePosRR; ++p) EXPECT_TRUE(wiredToTheEngine(event->TyreSetModule().Tyres(p))) << p;
  // Modules and tyres that come later are wired too: a module given to the event, tyres a reset replaces.
  event->SetTrackModule(std::make_unique<Track>());
  // SetSimEvent is not called again here, so the event itself has to pass its converter on to a
  // module it receives.
  EXPECT_TRUE(wiredToTheEngine(event->TrackModule()));
  event->SetTyreSetModule(std::make_unique<TyreSet>());
  EXPECT_TRUE(wiredToTheEngine(event->TyreSetModule().Tyres(ePosRR)));
  event->TyreSetModule().Initialise();
  // The tyre is fetched again after the reset, since Initialise replaces the tyre objects and a
  // reference taken earlier would no longer be valid.
  EXPECT_TRUE(wiredToTheEngine(event->TyreSetModule().Tyres(ePosFL)));
  // A conversion that names its unit gives the same number with the engine's converter as with the defaults,
  // whatever display units the engine shows.
  control.Services().Units().SetUnits(eUCDistance, eUCDistance_km);
  // Belongs to no event, so it converts with the defaults: 1.5 km must read as 1500 m here and in
  // the wired track, although the engine now shows distances in km.
  Track alone;
  event->TrackModule().SetTrackLengthOfficial(1.5, eUCDistance_km);
  alone.SetTrackLengthOfficial(1.5, eUCDistance_km);
  EXPECT_EQ(event->TrackModule().TrackLengthOfficial(eUCDistance_m), 1500);
  EXPECT_EQ(alone.TrackLengthOfficial(eUCDistance_m), 1500);
}

TEST_F(EntryObject, ACompletedRunLogsItsModulesAndInvalidDataAndEndsAsAFinishedRun) {
  SimControl control;
  control.Initialise();
  ScratchFolder project;
  ASSERT_TRUE(testing_support::OpenOneStateSweep(control, project.Path()));
  std::vector<std::string> over, status;
  // Both subscriptions come before RunStart, so the exact comparisons below also prove that each
  // event is raised once.
  control.RunOver.Subscribe([&](const std::string& s) { over.push_back(s); });
  control.StatusMessage.Subscribe([&](const std::string& s) { status.push_back(s); });
  control.SimEvent()->EnergyModule().SetPowertrainType(ePowertrainConventional);
  control.SimEvent()->SetRPSpeedStep(0);  // invalid (the speed is not swept): logged, not stopped
  control.RunCancel();                     // a cancel before the run is discarded
  control.RunStart();
  const std::string log = ReadBytes(project.File("log.txt"));
  EXPECT_NE(log.find("Project folder: " + project.Path()), std::string::npos) << log;
  EXPECT_NE(log.find("Engine module: "), std::string::npos);
  EXPECT_EQ(log.find("Energy module: "), std::string::npos) << "a conventional powertrain has no energy line";
  EXPECT_NE(log.find("Data was invalid. Problems are listed below:"), std::string::npos);
  EXPECT_NE(log.find("Log stopped."), std::string::npos);
  // A completed run reports its end with an empty text, one time.
  EXPECT_EQ(over, std::vector<std::string>{""});
  EXPECT_EQ(status, std::vector<std::string>{"Finished run"});
  // Invalid input that is merely logged does not spoil the results: the run finished, so its data
  // counts as good and its log goes to the history.
  EXPECT_TRUE(control.IsDataGood());
  EXPECT_NE(ReadBytes(project.File("log history.txt")).find("Project folder: "), std::string::npos);
}

// The mode has to be checked before the run touches its log, its results or the good-data flag. A
// completed run comes first so that there is something a late refusal would damage.
TEST_F(EntryObject, ARunModeWithoutASimulationIsRefusedBeforeAnythingRuns) {
  SimControl control;
  control.Initialise();
  ScratchFolder project;
  ASSERT_TRUE(testing_support::OpenOneStateSweep(control, project.Path()));
  control.RunStart();  // a completed run: its results and log stay what the refused runs find
  ASSERT_TRUE(control.IsDataGood());
  const platform::DoubleArray results = control.ResultsStates(0);
  const platform::DoubleArray reference = control.ResultsStates(1);
  const std::string log = ReadBytes(project.File("log.txt"));
  const std::string history = ReadBytes(project.File("log history.txt"));
  std::vector<std::string> over, status;
  // Subscribed after the completed run, so its events are not counted and both lists must stay
  // empty.
  control.RunOver.Subscribe([&](const std::string& s) { over.push_back(s); });
  control.StatusMessage.Subscribe([&](const std::string& s) { status.push_back(s); });
  // Values between and beside the modes other tests run (2, 4 and 8); -4 shows that the sign of a
  // valid mode is not ignored.
  for (const int32_t mode : {0, 1, 3, 5, -4}) {
    SCOPED_TRACE(mode);
    control.SetRunMode(mode);
    const auto r = Catch([&] { control.RunStart(); });
    EXPECT_EQ(r.number, 380);
    EXPECT_EQ(r.source, "StartMain.DoRun");
    EXPECT_NE(r.description.find("Run mode " + std::to_string(mode)), std::string::npos) << r.description;
  }
  EXPECT_TRUE(over.empty());
  EXPECT_TRUE(status.empty()) << "never a finished run";
  EXPECT_TRUE(control.IsDataGood()) << "the last run's results stay valid";
  EXPECT_EQ(ReadBytes(project.File("log.txt")), log);
  EXPECT_EQ(ReadBytes(project.File("log history.txt")), history);
  const platform::DoubleArray after = control.ResultsStates(0);
  // Checked before std::equal, which is given no end for the second range and would read past it
  // if that were shorter.
  ASSERT_EQ(after.size(), results.size());
  EXPECT_TRUE(std::equal(after.begin(), after.end(), results.begin()));
  // A run that starts first keeps the last good results as state 1, so an unchanged size here
  // shows that the refusal came before that step.
  EXPECT_EQ(control.ResultsStates(1).size(), reference.size()) << "no run kept the results as reference";
}

TEST_F(EntryObject, RunModeEightRunsNoSolverAndLeavesTheDataNotGood) {
  // The program asks for mode 8 when a sweep's variable is one the engine does not sweep.
  SimControl control;
  control.Initialise();
  ScratchFolder project;
  ASSERT_TRUE(testing_support::OpenOneStateSweep(control, project.Path()));
  control.RunStart();
  ASSERT_TRUE(control.IsDataGood());
  // Taken before the mode 8 run, which moves these results to state 1. The size is enough to tell
  // them from the two-cell placeholder that stood there before the first run.
  const platform::DoubleArray solved = control.ResultsStates(0);
  control.SetRunMode(8);
  control.RunStart();
  EXPECT_FALSE(control.IsDataGood()) << "no solver ran, so no results are good";
  EXPECT_EQ(control.ResultsStates(1).size(), solved.size()) << "the last good results are kept as reference";
}

TEST_F(EntryObject, ALapRunOfTheSampleEventEndsAsAFinishedRunWithTheLapInResultsStateZero) {
  SimControl control;
  control.Initialise();
  ScratchFolder project;
  ASSERT_TRUE(testing_support::OpenOneStateSweep(control, project.Path(), true));
  std::vector<std::string> over;
  control.RunOver.Subscribe([&](const std::string& s) { over.push_back(s); });
  control.SetRunMode(4);
  // Caught here so that a failing lap reports its source and description instead of ending the
  // test with a bare exception.
  const auto r = Catch([&] { control.RunStart(); });
  ASSERT_EQ(r.number, 0) << r.source << ": " << r.description;
  EXPECT_EQ(over.size(), 1u);
  EXPECT_TRUE(control.IsDataGood());
  const platform::DoubleArray lap = control.ResultsStates(0);
  const Track& track = control.Session().CurrentEvent()->TrackModule();
  // The second index is the segment number, counted from 1, so the upper bound equals the segment
  // count and the loop below includes it.
  ASSERT_EQ(lap.UBound(2), track.SegmentCount());
  double time = 0;
  for (int32_t s = 1; s <= track.SegmentCount(); ++s) {
    ASSERT_GE(lap(ch::QSEN, s), 1) << "segment " << s << " is solved";
    // The times of the single segments are added up to check the running total, which must hold
    // the same sum at the last segment.
    time += lap(ch::QTI, s);
  }
  // 4.6 km with corners from 17 to 250 m radius at well under the top speed of 90 m/s.
  EXPECT_NEAR(lap(ch::QTIS, track.SegmentCount()), time, 1e-6);
  // A bracket rather than an exact lap time: 4600 m at 90 m/s takes about 51 s, which no lap below
  // top speed can beat, and an average of 30 m/s takes about 153 s. Changes to the solver may move
  // the lap within it.
  EXPECT_GT(time, track.TrackLength() / 90);
  EXPECT_LT(time, track.TrackLength() / 30);
  EXPECT_NE(ReadBytes(project.File("log history.txt")).find("Event: "), std::string::npos) << "a completed run";
}

TEST_F(EntryObject, ACancelRequestedDuringARunEndsItAtTheNextPoll) {
  SimControl control;
  EngineSession& session = control.Session();
  // No run is started and the entry object is not initialised: the poll needs just the services
  // and the session's links, so it can be tested alone.
  RunEnvironment run(control.Services(), session.Links());  // what the run driver lends a run
  int pumped = 0;
  // The poll has to run the pump before it looks at the request. In the other order this cancel
  // would be seen one poll later and the first call would not raise.
  session.SetMessagePump([&] {
    ++pumped;
    control.RunCancel();  // the user's cancel arrives through the message loop
  });
  const auto r = Catch([&] { run.CheckCancel(); });
  EXPECT_EQ(r.number, err::kRunCancelled);
  EXPECT_EQ(r.description, "Cancel requested");
  EXPECT_EQ(pumped, 1);
  // Without this the next poll would request a cancel again and could not show that the first
  // request was cleared when it was raised.
  session.SetMessagePump(nullptr);
  EXPECT_EQ(Catch([&] { run.CheckCancel(); }).number, 0) << "the request is used up";
  EXPECT_FALSE(session.Cancel().IsRequested());
}

}  // namespace
