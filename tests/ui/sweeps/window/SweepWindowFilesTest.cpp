// The sweep window's files and remembered settings: parameter set files through Load and Save (and the
// folder the next dialog opens in), corrupt and refused set files, the project's sweep settings file read
// when the window is made and written when it goes, and the placement kept under "frmSweep", also when
// what is stored is off every screen or not a number.
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>

#include "SweepWindowTestSupport.h"
#include "platform/Settings.h"
#include "utilities/CFileStream.h"

namespace {

using sweep_testing::SweepWindowTest;
namespace sw = velmoraui::sweepwindow;
namespace fs = std::filesystem;

// Drives the sweep window through its set files, its refused saves, the project's
// sweepsettings.dat and its stored placement. A test queues the path a file dialog is to return in
// files_, runs the command, then reads the dialogs asked for in fileAsks_ and the messages shown
// in boxes_. Resetting window_ destroys the window, which is when the settings file is written;
// the next use of Window() or Shown() makes a new one, which reads it again. Placement is stored
// in twips, so pixel sizes are multiplied by this factor before they are stored or compared.
constexpr int kPx = sw::kTwipsPerPixel;

class SweepWindowFiles : public SweepWindowTest {
protected:
  // The default "(none)" makes a key that was never written differ from each value the tests
  // expect.
  std::string Stored(const char* key) { return platform::GetSetting("Velmora", "frmSweep", key, "(none)"); }
  void Store(const char* key, const std::string& value) { platform::SaveSetting("Velmora", "frmSweep", key, value); }
  /// Both slots' State texts and the count: what a refused read must leave alone.
  std::string Snapshot() {
    velmoraui::SweepSetup& s = Window().Setup();
    return std::to_string(s.DimensionCount()) + "|" + s.Slot(1).State() + "|" + s.Slot(2).State();
  }
};

TEST_F(SweepWindowFiles, ASetSavedAndLoadedComesBackWithItsCount) {
  Range(1, "Fixed aero Cz", 3.0, 3.4, 0.2);
  velmoraui::frmSweep& w = Shown();
  w.SetDimensionCount(1);
  // Taken before the save and compared after the load. Slot 1 is reset and the count set to 2 in
  // between, so both can match again only if the file brought them back.
  const std::string state = w.Setup().Slot(1).State();
  const std::string folder = home_.File("sets/");
  fs::create_directories(folder);
  // The path must be queued before the command that opens the dialog. The last LoadSet of this
  // test has none queued, and its dialog counts as cancelled.
  files_.push_back(folder + "one.sps");
  w.SaveSet();
  ASSERT_TRUE(fs::exists(folder + "one.sps"));
  EXPECT_EQ(w.LastSetFile(), folder + "one.sps");
  ASSERT_EQ(fileAsks_.size(), 1u);
  // Kind 2 is the dialog of a save; the load further down asks with kind 1.
  EXPECT_EQ(fileAsks_[0].kind, 2);
  EXPECT_EQ(fileAsks_[0].filter, "Sweep parameter set files (*.sps)|*.sps");
  EXPECT_EQ(fileAsks_[0].folder, program_->Engine().ProjectFolder()) << "the first dialog opens in the project folder";
  // Changed in the window, then loaded back.
  w.Setup().Slot(1).Reset();
  w.SetDimensionCount(2);
  files_.push_back(folder + "one.sps");
  w.LoadSet();
  EXPECT_EQ(fileAsks_[1].folder, folder) << "the next dialog opens in the folder of the last set file";
  EXPECT_EQ(fileAsks_[1].kind, 1);
  EXPECT_EQ(w.Setup().Slot(1).State(), state);
  EXPECT_EQ(w.Setup().DimensionCount(), 1);
  EXPECT_EQ(w.CountChooser().currentText().toStdString(), "1");
  EXPECT_EQ(w.NameLine(1).text().toStdString(), "Fixed aero Cz");
  EXPECT_TRUE(w.Button("cmdStart").isEnabled());
  EXPECT_TRUE(boxes_.empty());
  // A cancelled dialog changes nothing; the public read and write answer as the commands do.
  w.LoadSet();
  EXPECT_EQ(w.Setup().Slot(1).State(), state);
  EXPECT_TRUE(w.DataWrite(folder + "two.sps"));
  EXPECT_TRUE(w.DataRead(folder + "two.sps"));
  EXPECT_FALSE(w.DataRead(folder + "missing.sps"));
}

TEST_F(SweepWindowFiles, TheSavesRefuseAFileTheProgramReadsOrKeepsNamingItBeforeWritingAnything) {
  Range(1, "Fixed aero Cz", 3.0, 3.4, 0.2);
  velmoraui::frmSweep& w = Shown();
  w.SetDimensionCount(1);
  // Runs a sweep first, so that the grid and the graph have results when their saves are tried.
  w.StartSweep();
  const std::string project = program_->Engine().ProjectFolder();
  const std::string event = program_->Event()->Filepath();
  const std::string eventText = testing_support::ReadBytes(event);
  struct Case {
    const char* what;
    std::function<void()> save;
    std::string path;
    std::string named;
  };
  // Each case pairs a save command with a protected path and the words that must name it. The
  // history case uses a file name of its own, grid.csv, so the refusal has to come from the folder
  // it lies in.
  const Case cases[] = {
      {"the set onto the event file", [&] { w.SaveSet(); }, event, "the event file"},
      {"the grid into the history", [&] { w.SaveGridCsv(); }, project + "History/grid.csv", "in the run history"},
      {"the grid onto the sweep settings", [&] { w.SaveGridCsv(); }, project + "sweepsettings.dat",
       "the project's sweep settings"},
      {"the graph onto the run log", [&] { w.SaveGraphPicture(); }, project + "log.txt", "the run log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The target may or may not exist beforehand. Either way its state must be unchanged: an
    // existing file keeps its bytes, an absent one is not created.
    const bool existed = fs::exists(c.path);
    const std::string before = existed ? testing_support::ReadBytes(c.path) : std::string();
    boxes_.clear();
    // Cleared for each case, so that a call found afterwards belongs to this save.
    graph_.calls.clear();
    files_.push_back(c.path);
    c.save();
    ASSERT_EQ(boxes_.size(), 1u);
    // rfind with position 0 matches only at the start, so the message has to begin with the path
    // and its description, while the wording after them is left free.
    EXPECT_EQ(boxes_[0].prompt.rfind("Nothing was saved: " + c.path + " is " + c.named, 0), 0u) << boxes_[0].prompt;
    EXPECT_EQ(fs::exists(c.path), existed);
    if (existed) {
      EXPECT_EQ(testing_support::ReadBytes(c.path), before);
    }
    EXPECT_TRUE(graph_.calls.empty()) << "the graph is not asked to save";
  }
  EXPECT_EQ(testing_support::ReadBytes(event), eventText);
  // A refused path is not remembered, unlike the path of a set that is left unwritten because a
  // parameter is unset.
  EXPECT_NE(w.LastSetFile(), event) << "a refused set is not the last set file";
}

TEST_F(SweepWindowFiles, SavingASetWithAnUnsetParameterWritesNothing) {
  Range(1, "Fixed aero Cz", 3.0, 3.4, 0.2);
  velmoraui::frmSweep& w = Shown();  // two parameters, the second not set
  const std::string path = home_.File("half.sps");
  files_.push_back(path);
  // The window counts two parameters but only the first has a range, so the set is incomplete and
  // the save stops without a file or a message.
  w.SaveSet();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(boxes_.empty()) << "nothing is shown";
  EXPECT_EQ(w.LastSetFile(), path) << "the chosen file is remembered all the same";
}

TEST_F(SweepWindowFiles, ACorruptOrRefusedSetFileNamesTheFileAndChangesNothing) {
  Range(1, "Fixed aero Cz", 3.0, 3.4, 0.2);
  Range(2, "Min time in gear", 0.1, 0.2, 0.1);
  velmoraui::frmSweep& w = Shown();
  const std::string good = home_.File("good.sps");
  ASSERT_TRUE(w.DataWrite(good));
  const std::string text = testing_support::ReadBytes(good);
  // Changes one piece of the good file's text. If the piece is not there the test fails, since the
  // case would otherwise load an intact file and prove nothing about corrupt ones.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  struct Case {
    const char* name;
    std::string content;
    std::string shown;  ///< a part of the message
  };
  // Each file is broken in one way: a count of 3 where two slots exist, a count key that is not
  // found and so reads as 0, a word for a number, another version, plain garbage, and the first
  // half of a good file. Where the expected part is empty, only the file's path is looked for in
  // the message.
  const std::vector<Case> cases = {
      {"count3.sps", replaced("[PARAM COUNT]\t2", "[PARAM COUNT]\t3"), "Invalid sweep dimension: 3"},
      {"nocount.sps", replaced("[PARAM COUNT]\t2", "[PARAM KOUNT]\t2"), "Invalid sweep dimension: 0"},
      {"word.sps", replaced("[PARAM COUNT]\t2", "[PARAM COUNT]\ttwo"), "PARAM COUNT"},
      {"version.sps", replaced("SWEEPPARAMSET 1.0", "SWEEPPARAMSET 9.0"), "SWEEPPARAMSET"},
      {"garbage.sps", "\x01\x02 not a sweep file at all", ""},
      {"cut.sps", text.substr(0, text.size() / 2), ""},
  };
  for (const Case& c : cases) {
    const std::string path = home_.File(c.name);
    testing_support::WriteBytes(path, c.content);
    // Taken anew for each case and compared after the load, so a read that fails halfway must not
    // leave one slot or the count already changed.
    const std::string before = Snapshot();
    const std::string last = w.LastSetFile();
    boxes_.clear();
    files_.push_back(path);
    w.LoadSet();
    EXPECT_EQ(Snapshot(), before) << c.name;
    EXPECT_EQ(w.LastSetFile(), last) << c.name;
    // Checked before boxes_[0] is used, which would be out of range if no message was shown; the
    // loop then goes on to the next file.
    if (boxes_.empty()) {
      ADD_FAILURE() << c.name << " was refused without a word";
      continue;
    }
    EXPECT_EQ(boxes_.size(), 1u) << c.name;
    EXPECT_EQ(boxes_[0].style, 48) << c.name;
    EXPECT_NE(boxes_[0].prompt.find(path), std::string::npos) << c.name << ": " << boxes_[0].prompt;
    if (!c.shown.empty()) {
      EXPECT_NE(boxes_[0].prompt.find(c.shown), std::string::npos) << c.name << ": " << boxes_[0].prompt;
    }
  }
}

TEST_F(SweepWindowFiles, TheSettingsFileIsReadWhenTheWindowIsMadeAndWrittenWhenItGoes) {
  const std::string folder = program_->Engine().ProjectFolder();
  // The project folder may come with or without a closing slash, so one is added only where it is
  // missing.
  const std::string settings = folder + (folder.back() == '/' ? "" : "/") + "sweepsettings.dat";
  {
    // Writes the settings file through a setup of its own, before any window of this test exists,
    // so the values found in the window afterwards can only have been read from the file.
    velmoraui::SweepSetup setup(&program_->SweepParams(), channels_.get());
    setup.SetDimensionCount(1);
    velmoraui::CSweepControl& d = setup.Slot(1);
    d.SetParam(program_->SweepParams().Item("Fixed aero Cz"));
    d.SetRangeStart(3.0);
    d.SetRangeEnd(3.4);
    d.SetRangeStep(0.2);
    setup.Report().SetReportSpecials(velmoraui::eSpecialGearChanges);
    setup.Report().SetOutputFolder("");
    setup.Report().SetGraphResults(false);
    // A missing settings file counts as a successful read. This is also the one call here that is
    // given the folder; SettingsWrite takes only the string for its reason.
    ASSERT_TRUE(setup.SettingsRead(folder));  // none there yet: the defaults
    std::string why;
    ASSERT_TRUE(setup.SettingsWrite(why)) << why;
  }
  velmoraui::frmSweep& w = Shown();
  EXPECT_EQ(w.Setup().DimensionCount(), 1);
  EXPECT_EQ(w.CountChooser().currentText().toStdString(), "1");
  EXPECT_EQ(w.NameLine(1).text().toStdString(), "Fixed aero Cz");
  EXPECT_EQ(w.Setup().Report().ReportSpecials(), velmoraui::eSpecialGearChanges);
  EXPECT_TRUE(w.Setup().Report().GraphResults()) << "the graph is always fed";
  EXPECT_NE(w.Setup().Report().OutputFolder().find("SweepOutput"), std::string::npos);
  // Changed and written back when the window goes.
  w.Setup().Slot(1).SetRangeEnd(3.8);
  // Destroying the window writes the file; the new range end 3.8 must then be in its text.
  window_.reset();
  EXPECT_NE(testing_support::ReadBytes(settings).find("3.8"), std::string::npos);
  // With a parameter not set the file keeps what it had.
  const std::string kept = testing_support::ReadBytes(settings);
  // A new window with two parameters, of which only slot 1 was in the file. Slot 2 has no
  // parameter, so the write at destruction is skipped and the earlier text stays.
  Window().SetDimensionCount(2);
  window_.reset();
  EXPECT_EQ(testing_support::ReadBytes(settings), kept);
  // A corrupt settings file leaves the defaults, is said once, naming the file, and is kept as it is when
  // the window goes, a parameter set meanwhile or not.
  const std::string corrupt = "SWEEPSETTINGS 1.0 but nothing else";
  testing_support::WriteBytes(settings, corrupt);
  boxes_.clear();
  // This makes a new window, which reads the corrupt file. The count of 2 is the default and not a
  // leftover, as the last good file held 1.
  EXPECT_EQ(Window().Setup().DimensionCount(), 2);
  EXPECT_EQ(Window().Setup().Slot(1).Param(), nullptr);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].prompt.find(settings), std::string::npos) << boxes_[0].prompt;
  EXPECT_NE(boxes_[0].prompt.find("kept"), std::string::npos) << boxes_[0].prompt;
  // From here the setup is complete and could be written, so it is the failed read that keeps the
  // file from being replaced.
  Window().SetDimensionCount(1);
  Window().Setup().Slot(1).SetParam(program_->SweepParams().Item("Fixed aero Cz"));
  window_.reset();
  EXPECT_EQ(testing_support::ReadBytes(settings), corrupt);
  // Still the one message from the read: closing adds no second one.
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(SweepWindowFiles, PlacementIsKeptUnderItsSection) {
  Range(1, "Fixed aero Cz", 3.0, 3.4, 0.2);
  velmoraui::frmSweep& w = Shown();
  w.SetDimensionCount(1);
  // The results of a sweep bring the full layout, whose size and splitter are what gets stored
  // below.
  w.StartSweep();  // full, with results
  ASSERT_EQ(w.Layout(), sw::eLayoutFull);
  w.resize(700, 600);
  QApplication::processEvents();
  w.move(40, 30);
  w.CloseWindow();
  // Compared with where the window really is, not with the 40 and 30 asked for, since the platform
  // may place it elsewhere.
  EXPECT_EQ(Stored("Left"), std::to_string(w.x() * kPx));
  EXPECT_EQ(Stored("Top"), std::to_string(w.y() * kPx));
  EXPECT_EQ(Stored("FullWidth"), std::to_string(700 * kPx));
  EXPECT_EQ(Stored("FullHeight"), std::to_string(600 * kPx));
  EXPECT_EQ(Stored("SplitHeight"), std::to_string(w.Panes().sizes().front() * kPx));
  EXPECT_EQ(Stored("Maximised"), "0");
  // The next opening (and its first full layout) takes the remembered full size and splitter once; a
  // splitter that would cut the parameter panel with its progress frame stops where the panel is whole.
  const int least = w.Panes().widget(0)->minimumHeight();
  // Keeps the smaller split below, least - 80, above 120 pixels, so it is still a plausible stored
  // height.
  ASSERT_GT(least, 200);
  // One split on each side of the limit: least + 20 is taken as stored, least - 80 is raised to
  // least.
  for (const int split : {least + 20, least - 80}) {
    SCOPED_TRACE(split);
    Store("FullWidth", std::to_string(760 * kPx));
    Store("FullHeight", std::to_string(640 * kPx));
    Store("SplitHeight", std::to_string(split * kPx));
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.Layout(), sw::eLayoutCompact) << "results are forgotten by a new opening's layout";
    // Opens the report panes without a sweep, which is enough to reach the full layout and apply
    // the stored size and splitter.
    w.Action("mnuReportPanes").trigger();
    QApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(760, 640));
    EXPECT_EQ(w.Panes().sizes().front(), std::max(split, least));
    w.CloseWindow();
  }
  // Remembered maximised: the next opening is maximised; closed so, it keeps the position it had.
  Store("Maximised", "1");
  // A marker value: a position written at closing would replace it.
  Store("Left", "1500");
  w.show();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(w.isMaximized());
  w.CloseWindow();
  EXPECT_EQ(Stored("Maximised"), "1");
  EXPECT_EQ(Stored("Left"), "1500") << "no position is written while maximised";
}

TEST_F(SweepWindowFiles, StoredPositionsComeBackOntoAScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    std::string left, top;
  };
  // Negative, huge, non-numeric and overflowing values, for left and top alike or mixed with an
  // ordinary one, so that each coordinate has to be handled by itself.
  const std::vector<Case> cases = {
      {"-4500", "-3000"},        // negatives become 0
      {"99999999", "99999999"},  // far beyond every screen
      {"-99999999", "450"},
      {"left", "top"},           // words: the default place
      {"1e300", "3000"},
  };
  for (const Case& c : cases) {
    Store("Left", c.left);
    Store("Top", c.top);
    Store("FullWidth", "wide");
    Store("FullHeight", "-5");
    Store("SplitHeight", "a word");
    Store("Maximised", "perhaps");
    // A new window for each case, so that it takes its place from the stored values and not from
    // the window before it.
    window_.reset();
    velmoraui::frmSweep& w = Shown();
    const QRect frame(w.pos(), w.size());
    // Part of the window on the screen is enough here; the two checks after it also keep its
    // corner from lying left of or above zero.
    EXPECT_TRUE(screen.intersects(frame)) << c.left << "," << c.top << " gave " << w.x() << "," << w.y();
    EXPECT_GE(w.x(), 0);
    EXPECT_GE(w.y(), 0);
    EXPECT_FALSE(w.isMaximized()) << "a word is not a flag";
    w.Action("mnuReportPanes").trigger();
    // Neither "wide" nor "-5" is usable as a size, so the full layout falls back to the design
    // size.
    EXPECT_EQ(w.Sizes().full, sw::kDesignWindow) << "sizes that are no numbers are not taken";
    w.CloseWindow();
  }
}

}  // namespace
