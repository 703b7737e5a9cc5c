// The progress window, the splash and about window, the message box, the busy pointer and the file dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <deque>
#include <limits>

#include "../UiTestSupport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "platform/MousePointer.h"
#include "shell/AppSetting.h"
#include "shell/MMessage.h"
#include "shell/SmallWindows.h"
#include "shell/widgets/WindowServices.h"
#include "shell/widgets/frmAbout.h"
#include "shell/widgets/frmProgress.h"
#include "shell/widgets/frmWarn.h"
#include "shell/widgets/ShellWindows.h"

#include <QListView>
#include <QPlainTextEdit>

namespace {

using shell_testing::App;
using shell_testing::SavePicture;
// Drives the shell's small windows as real widgets in the offscreen application: keys and clicks
// go in, and visible state, callbacks and answers are compared. A modal message box is answered by
// a step queued before the blocking call. File dialogs are reached by overriding the window
// services, either to answer from a script or to inspect the built dialog in place of running it.
// Tests that change application-wide state, such as the pointer hook or the cursor stack, have to
// put it back for the tests after them. The closing tests join message reporting to the shell
// windows and follow the splash and progress windows through their lifetimes.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A step back of one is ignored, so 20 to 19 gives no step, while 20 to 18 moves the bar. Halves
// round to the even number: 12.5 gives 12 and 13.5 gives 14. Values outside 0 to 100, even 100.2,
// and values that are not finite give no step.
TEST(ProgressBarStep, MovesForwardAndOnLargerStepsBackOnly) {
  // An empty `next` means that the bar stays where it is, which is also the answer when the
  // percentage equals the current position.
  struct Case { int current; double percent; std::optional<int> next; };
  const Case cases[] = {
      {0, 10, 10},  {10, 20, 20}, {20, 19, std::nullopt}, {20, 5, 5},   {20, 18, 18},
      {20, 20, std::nullopt}, {10, 12.5, 12}, {10, 13.5, 14}, {0, 0, std::nullopt}, {50, 100, 100},
      {50, 150, std::nullopt}, {50, -1, std::nullopt}, {50, 100.2, std::nullopt},
      {50, kNaN, std::nullopt}, {50, kInf, std::nullopt}, {50, -kInf, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(velmoraui::ProgressBarStep(c.current, c.percent), c.next) << c.current << " -> " << c.percent;
}

TEST(AboutTexts, VersionBuildAndNotice) {
  // The name and the number are joined by a space even when the name is empty, hence the leading
  // space in " 6.0".
  const velmoraui::AboutTexts empty = velmoraui::AboutTextsOf("", 6, 0, 17, "Notice");
  EXPECT_EQ(empty.version, " 6.0");
  EXPECT_EQ(empty.build, "Build 17");
  EXPECT_EQ(empty.legalNotice, "Notice");
  EXPECT_EQ(empty.productName, "Velmora");
  EXPECT_EQ(velmoraui::AboutTextsOf("Release", 2, 1, 0, "").version, "Release 2.1");
  // This build's texts follow the version the program reports everywhere else.
  const velmoraui::AboutTexts mine = velmoraui::ProgramAboutTexts();
  // `rfind(text, 0) == 0` is a prefix test. `substr(1)` drops the leading space that an empty name
  // leaves, and the added dot ends the minor number, so that 2.1 would not pass as the start of
  // 2.10.
  EXPECT_EQ(velmoraui::ProgramVersionText().rfind(mine.version.substr(1) + ".", 0), 0u) << mine.version;
  // The build number is whatever follows the last dot of the full version text.
  EXPECT_EQ(mine.build, "Build " + velmoraui::ProgramVersionText().substr(velmoraui::ProgramVersionText().rfind('.') + 1));
  EXPECT_FALSE(mine.legalNotice.empty());
}

TEST(frmProgress, BarStatusAndCancel) {
  App();
  int cancels = 0;
  velmoraui::frmProgress progress([&] { ++cancels; });
  progress.show();
  // The values go to one window in turn, so each expectation depends on the one before: 19 leaves
  // the bar at 20, 5 takes it back, and 150, NaN and -3 then leave it at 5.
  for (const auto& [percent, shown] : std::vector<std::pair<double, int>>{{10, 10}, {20, 20}, {19, 20}, {5, 5},
                                                                         {150, 5}, {kNaN, 5}, {-3, 5}}) {
    progress.DisplayProgress(percent);
    EXPECT_EQ(progress.Progress(), shown) << percent;
  }
  // Markup, quotes and the ampersand must come back unchanged.
  progress.DisplayStatus("<b>Lap 1</b> of \"Oval & Co\"");
  EXPECT_EQ(progress.Status(), "<b>Lap 1</b> of \"Oval & Co\"");
  progress.DisplayStatus("Calculating segment 120 of 500 on the second pass of the lap\nline two");
  // The window is fitted to the long two-line status before its picture is taken.
  progress.adjustSize();
  SavePicture(progress, "frmProgress");
  EXPECT_EQ(progress.windowTitle(), "Velmora Progress");
  EXPECT_TRUE(progress.CancelButton()->isDefault());
  EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);

  // Escape is sent to the window and not to the button, so this checks the window's own key
  // handling. The count rises by exactly one, which shows that hiding does not run the cancel
  // callback a second time.
  QTest::keyClick(&progress, Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(progress.isVisible());
  // Cancelling hid the window, so it is shown again before the next way of cancelling is tried.
  progress.show();
  QTest::keyClick(progress.CancelButton(), Qt::Key_Return);
  EXPECT_EQ(cancels, 2);
  EXPECT_FALSE(progress.isVisible());
  progress.show();
  QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
  EXPECT_EQ(cancels, 3);
  EXPECT_FALSE(progress.isVisible());
}

// The callback raises inside the key event. The error has to be held within the window, because
// `keyClick` delivers the event directly and would let it through to the test, and the window must
// hide all the same.
TEST(frmProgress, ACancelThatFailsStillHidesTheWindow) {
  App();
  velmoraui::frmProgress progress([] { platform::Raise(91, "SimControl.RunCancel", "no run"); });
  progress.show();
  EXPECT_NO_THROW(QTest::keyClick(&progress, Qt::Key_Escape));
  EXPECT_FALSE(progress.isVisible());
}

TEST(frmAbout, SplashIsNotDismissableAndClosesByItsTimer) {
  App();
  QWidget owner;
  owner.show();
  velmoraui::frmAbout splash(&owner);
  // Counts the close signal, so that the test can tell one closing from a repeated one.
  QSignalSpy closed(&splash, &velmoraui::frmAbout::Closed);
  // Long enough that the clicks below end before it, even on a busy machine; timed from the load.
  QElapsedTimer clock;
  // Started before `Load`, so the measured time cannot come out shorter than the splash's own. The
  // 1500 ms timer may end 5 % early, at 1425 ms, which leaves 25 ms to spare above the 1400
  // checked below.
  clock.start();
  // The arguments are the time on screen in milliseconds, whether a key or click may dismiss the
  // window, and the owner that is disabled meanwhile.
  splash.Load(1500, false, &owner);
  EXPECT_FALSE(owner.isEnabled());
  EXPECT_EQ(splash.Picture()->cursor().shape(), Qt::ArrowCursor);
  SavePicture(splash, "frmAbout-splash");
  // A key, clicks and a double click are tried on the window and its parts. None may close the
  // splash or emit its signal.
  QTest::keyClick(&splash, Qt::Key_Space);
  QTest::mouseClick(splash.Picture(), Qt::LeftButton);
  QTest::mouseDClick(splash.Picture(), Qt::LeftButton);
  QTest::mouseClick(splash.VersionLabel(), Qt::LeftButton);
  QTest::mouseClick(splash.LegalLabel(), Qt::LeftButton);
  EXPECT_TRUE(splash.IsLoaded());
  EXPECT_EQ(closed.count(), 0);
  splash.WaitUntilClosed();  // the close signal ends the wait, no polling
  EXPECT_GE(clock.elapsed(), 1400);  // a coarse timer may end up to 5 % early
  // Exactly one signal, and the owner is usable again once the timer has closed the window.
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(splash.IsLoaded());
  EXPECT_TRUE(owner.isEnabled());
  EXPECT_FALSE(splash.Timer().isActive());
  splash.WaitUntilClosed();  // already closed: returns at once
}

TEST(frmAbout, AboutBoxStaysUntilAKeyOrAClick) {
  App();
  QWidget owner;
  owner.show();
  velmoraui::frmAbout about(&owner);
  struct Dismiss { const char* what; std::function<void(velmoraui::frmAbout&)> act; };
  // Every part of the window that can receive the click is listed, since a label that kept the
  // click to itself would leave the box open.
  const Dismiss ways[] = {
      {"key", [](velmoraui::frmAbout& a) { QTest::keyClick(&a, Qt::Key_A); }},
      {"picture", [](velmoraui::frmAbout& a) { QTest::mouseClick(a.Picture(), Qt::LeftButton); }},
      {"version", [](velmoraui::frmAbout& a) { QTest::mouseClick(a.VersionLabel(), Qt::LeftButton); }},
      {"legal notice", [](velmoraui::frmAbout& a) { QTest::mouseClick(a.LegalLabel(), Qt::LeftButton); }},
      {"window", [](velmoraui::frmAbout& a) { QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(2, 2)); }},
  };
  for (const Dismiss& way : ways) {
    // The same object is loaded again after each dismissal, so unloading has to leave it reusable.
    // A time of 0 starts no timer.
    about.Load(0, true, &owner);
    EXPECT_FALSE(about.Timer().isActive());
    EXPECT_FALSE(owner.isEnabled()) << way.what;
    // The hand shows that a click does something here; the splash, which ignores clicks, keeps the
    // arrow.
    EXPECT_EQ(about.Picture()->cursor().shape(), Qt::PointingHandCursor);
    // Runs the event loop for a moment, so that a closing queued by `Load` would show up before
    // the dismissal is tried.
    QTest::qWait(30);
    EXPECT_TRUE(about.IsLoaded()) << way.what;
    way.act(about);
    EXPECT_FALSE(about.IsLoaded()) << way.what;
    EXPECT_TRUE(owner.isEnabled()) << way.what;
  }
  // The last way of dismissal unloaded the box, so it is loaded once more for the picture and the
  // texts.
  about.Load(0, true, &owner);
  SavePicture(about, "frmAbout");
  const velmoraui::AboutTexts texts = velmoraui::ProgramAboutTexts();
  EXPECT_EQ(about.VersionLabel()->text().toStdString(), texts.version);
  EXPECT_EQ(about.BuildLabel()->text().toStdString(), texts.build);
  EXPECT_EQ(about.ProductLabel()->text(), "Velmora");
  // Every label shows its whole text.
  for (QLabel* label : {about.VersionLabel(), about.BuildLabel(), about.ProductLabel()})
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
  about.Unload();
  about.Unload();  // a second unload changes nothing
  EXPECT_TRUE(owner.isEnabled());
}

// The destructor has to give the owner back. With 10 seconds on the timer, it cannot be the timer
// that enables the owner at the end of the block.
TEST(frmAbout, DestroyedWhileShownEnablesTheOwnerAgain) {
  App();
  QWidget owner;
  {
    velmoraui::frmAbout about(&owner);
    about.Load(10000, false, &owner);
    EXPECT_FALSE(owner.isEnabled());
  }
  EXPECT_TRUE(owner.isEnabled());
}

/// The box that QtMessageBox shows next, as found on screen, and what `act` does to it.
int ShowBox(const std::string& prompt, int style, std::function<void(QMessageBox&)> act,
            const std::string& picture = {}) {
  // Queued before the call below, which blocks until the box is answered; the step then runs from
  // the box's own event loop. `act` has to close the box, or the call does not return.
  shell_testing::OnNextModal([act, picture](QWidget& w) {
    auto* box = qobject_cast<QMessageBox*>(&w);
    ASSERT_NE(box, nullptr);
    if (!picture.empty()) SavePicture(*box, picture);
    act(*box);
  });
  return velmoraui::QtMessageBox(nullptr, prompt, style, "");
}

TEST(QtMessageBox, PlainTextLineBreaksButtonsDefaultAndEscape) {
  App();
  QString shownText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // A lone carriage return and a carriage return with line feed both become one line feed, while
  // the tags and the ampersand reach the box as typed.
  const int ok = ShowBox("Line <b>one</b>\rline two\r\nline three & four", platform::mb::kExclamation,
                         [&](QMessageBox& box) {
                           shownText = box.text();
                           icon = box.icon();
                           EXPECT_EQ(box.textFormat(), Qt::PlainText);
                           EXPECT_EQ(box.windowTitle(), "Velmora");
                           // Return presses the default button, the box's single OK, which gives
                           // the answer 1.
                           QTest::keyClick(&box, Qt::Key_Return);
                         },
                         "message-box");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(shownText, "Line <b>one</b>\nline two\nline three & four");
  EXPECT_EQ(icon, QMessageBox::Warning);

  // The answers are 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes and 7 No. A style combines a
  // button set with an optional default button, so Yes/No with the second button as default
  // answers 7 to Return. Without a Cancel button, Escape answers No, Abort or the single OK,
  // depending on the set.
  struct Case { int style; Qt::Key key; int answer; };
  const Case cases[] = {
      {platform::mb::kYesNo, Qt::Key_Escape, 7},
      {platform::mb::kYesNo, Qt::Key_Return, 6},
      {platform::mb::kYesNo | platform::mb::kDefaultButton2, Qt::Key_Return, 7},
      {platform::mb::kYesNoCancel, Qt::Key_Escape, 2},
      {platform::mb::kYesNoCancel | platform::mb::kDefaultButton3, Qt::Key_Return, 2},
      {platform::mb::kOkCancel, Qt::Key_Escape, 2},
      {platform::mb::kOkCancel, Qt::Key_Return, 1},
      {platform::mb::kOkOnly, Qt::Key_Escape, 1},
      {platform::mb::kRetryCancel, Qt::Key_Return, 4},
      {platform::mb::kAbortRetryIgnore, Qt::Key_Escape, 3},
      {platform::mb::kAbortRetryIgnore | platform::mb::kDefaultButton3, Qt::Key_Return, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowBox("Proceed?", c.style, [&](QMessageBox& box) { QTest::keyClick(&box, c.key); }), c.answer)
        << "style " << c.style << " key " << c.key;
}

TEST(QtMousePointerHook, NestedGuardsLeaveTheCursorStackAsFound) {
  App();
  // The hook is shared by the whole process. The one found here is kept and set again at the end
  // of the test.
  const platform::MousePointerHook previous = platform::SetMousePointerHook(velmoraui::QtMousePointerHook());
  // The later checks for a null cursor mean something only if the stack starts empty.
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    platform::CMousePointer outer;
    // Setting the pointer pushes a cursor on Qt's override stack, and the guard's end has to take
    // off what it pushed.
    outer.SetPointer(platform::pointer::kHourglass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      platform::CMousePointer inner;
      inner.SetPointer(platform::pointer::kHourglass);
      // Setting the pointer twice on one guard must still balance at its end. A second push
      // without a matching removal would leave a wait cursor behind when the outer guard has
      // ended.
      inner.SetPointer(platform::pointer::kHourglass);
      EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);  // the outer operation still runs
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      platform::CMousePointer unused;  // never set: puts nothing back
    }
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Someone else's override cursor is left alone.
  QGuiApplication::setOverrideCursor(Qt::CrossCursor);
  {
    // The guard's cursor goes on top of the cross, so removing it must uncover the cross and not
    // clear the stack.
    platform::CMousePointer guard;
    guard.SetPointer(platform::pointer::kHourglass);
  }
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
  // Takes off the test's own cross, so that the last check starts from an empty stack again.
  QGuiApplication::restoreOverrideCursor();
  // A guard that ends by an error puts the pointer back too.
  try {
    // Unwinding destroys the guard before the handler is entered, so the cursor must already be
    // gone after the `try`.
    platform::CMousePointer guard;
    guard.SetPointer(platform::pointer::kHourglass);
    platform::Raise(5, "Test", "failed");
  } catch (const platform::Error&) {
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  platform::SetMousePointerHook(previous);
}

TEST(ScreenColourDepth, ComesFromTheScreen) {
  App();
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  EXPECT_EQ(velmoraui::Services::ScreenColourDepth(), QGuiApplication::primaryScreen()->depth());
  // Equality alone would also pass for a depth of 0 on both sides; the offscreen screen has to
  // offer more than 16 bits.
  EXPECT_GT(velmoraui::Services::ScreenColourDepth(), 16);
}

/// File choosers that answer from a script.
class ScriptedFiles : public velmoraui::WindowServices {
public:
  // Taken from the front, one for each call that does not fail, so a test has to queue an answer
  // before it asks.
  std::deque<std::optional<velmoraui::FileDialogChoice>> answers;
  std::vector<velmoraui::FileDialogRequest> requests;
  bool fail = false;
  std::optional<velmoraui::FileDialogChoice> ChooseFile(QWidget*, const velmoraui::FileDialogRequest& r) override {
    // Recorded before the failure is raised, so `requests` counts failed calls too.
    requests.push_back(r);
    if (fail) platform::Raise(5, "QFileDialog", "no dialog");
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

class FileNameDialogTest : public ::testing::Test {
protected:
  ui_testing::RecordingHost host_;
  // `messages_` is built from `app_` and `host_`, so both have to be declared before it.
  velmoraui::AppSetting app_;
  velmoraui::MMessage messages_{app_, host_};
  ScriptedFiles files_;
  // These values go in as proposals and come back as the choice. They persist between calls of
  // `Ask`, so one call's result is the next one's proposal.
  std::string path_, name_ = "proposed.evt", extension_;
  int32_t index_ = 0;
  // With `quiet` set, a failure is told by the false result alone and no message box appears.
  bool Ask(int32_t kind, bool quiet = false) {
    return velmoraui::Services::FileNameDialog(files_, messages_, nullptr, kind, "EVT files (*.EVT)|*.evt| DUMP files (*.DMP)|*.dmp",
                                               "/data", path_, index_, name_, extension_, quiet);
  }
};

TEST_F(FileNameDialogTest, NameExtensionAndFilterIndex) {
  struct Case { std::string chosen; std::string name; std::string extension; };
  // The extension is the text after the last dot of the file name itself: "oval.v2.dmp" gives
  // "dmp", the dot in the folder "/data.d" does not count, and a trailing dot gives an empty
  // extension while staying in the name.
  const Case cases[] = {
      {"/data/oval.evt", "oval.evt", "evt"},
      {"/data/oval", "oval", ""},
      {"/data/oval.v2.dmp", "oval.v2.dmp", "dmp"},
      {"/data.d/oval", "oval", ""},
      {"/data/oval.", "oval.", ""},
  };
  for (const Case& c : cases) {
    files_.answers.push_back(velmoraui::FileDialogChoice{c.chosen, 2});
    // Reset so that the 2 found afterwards must come from this choice and not from the previous
    // pass.
    index_ = 0;
    ASSERT_TRUE(Ask(velmoraui::eFileDialogOpen)) << c.chosen;
    EXPECT_EQ(path_, c.chosen);
    EXPECT_EQ(name_, c.name);
    EXPECT_EQ(extension_, c.extension) << c.chosen;
    EXPECT_EQ(index_, 2);
  }
  const velmoraui::FileDialogRequest& asked = files_.requests.back();
  EXPECT_EQ(asked.kind, velmoraui::eFileDialogOpen);
  EXPECT_EQ(asked.folder, "/data");
  EXPECT_EQ(asked.fileName, "oval");  // the file name of the last choice goes in as the proposal
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(FileNameDialogTest, CancelIsSilentAndABadKindOrFailureIsShown) {
  // An empty answer stands for a cancelled dialog. The filter index of 2 must reach the dialog and
  // survive the cancel.
  files_.answers.push_back(std::nullopt);
  index_ = 2;
  EXPECT_FALSE(Ask(velmoraui::eFileDialogSave));
  EXPECT_EQ(files_.requests.back().filterIndex, 2);
  EXPECT_EQ(index_, 2);
  EXPECT_TRUE(host_.boxes.empty());
  // The valid kinds run from 1 to 5, so these lie just outside on both sides. The message ends
  // after "Error was: " because a bad kind has no error text to add.
  for (int32_t kind : {0, 6, -1}) {
    EXPECT_FALSE(Ask(kind));
    ASSERT_FALSE(host_.boxes.empty());
    EXPECT_EQ(host_.boxes.back().prompt, "There was an error getting the file name.\r\n\r\nError was: ");
    EXPECT_EQ(host_.boxes.back().style, platform::mb::kExclamation);
  }
  EXPECT_EQ(files_.requests.size(), 1u);  // a bad kind shows no dialog
  // The chooser now raises without taking an answer, and the text it raised completes the message.
  files_.fail = true;
  EXPECT_FALSE(Ask(velmoraui::eFileDialogExport));
  EXPECT_EQ(host_.boxes.back().prompt, "There was an error getting the file name.\r\n\r\nError was: no dialog");
  // Two quiet failures follow, one from the chooser and one from a bad kind. An unchanged count
  // shows that neither opened a box.
  const std::size_t shown = host_.boxes.size();
  EXPECT_FALSE(Ask(velmoraui::eFileDialogExport, true));
  EXPECT_FALSE(Ask(9, true));
  EXPECT_EQ(host_.boxes.size(), shown);
  // Neither the cancel nor any of the failures may have written a path.
  EXPECT_TRUE(path_.empty());
}

TEST(QtFileDialog, TitlesOptionsAndFilterShownFirst) {
  App();
  struct Case { int32_t kind; const char* title; bool save; };
  const Case cases[] = {{1, "Open", false}, {2, "Save", true}, {3, "Save As", true}, {4, "Import", false},
                        {5, "Export", true}};
  testing_support::ScratchFolder folder;
  for (const Case& c : cases) {
    // `ChooseFile` builds its real dialog and passes it to `ExecDialog`. The override reads the
    // settings and answers Rejected without showing the dialog as a modal window, so the choice
    // comes back empty.
    class Peek : public velmoraui::WindowServices {
    public:
      QString title, filter;
      bool save = false, confirm = false;
      int ExecDialog(QDialog& d) override {
        auto& f = static_cast<QFileDialog&>(d);
        title = f.windowTitle();
        filter = f.selectedNameFilter();
        save = f.acceptMode() == QFileDialog::AcceptSave;
        // The option is phrased negatively, so it is inverted here. Overwriting has to be
        // confirmed for the saving kinds, 2, 3 and 5.
        confirm = !f.testOption(QFileDialog::DontConfirmOverwrite);
        if (c_ == 5) SavePicture(f, "file-dialog-export");
        return QDialog::Rejected;
      }
      int32_t c_ = 0;
    } peek;
    peek.c_ = c.kind;
    // The filter index counts from 1, so 2 selects the DUMP filter. The text is split at the bars,
    // and the space before "DUMP" must be gone from the filter shown.
    velmoraui::FileDialogRequest request{c.kind, "EVT files (*.EVT)|*.evt| DUMP files (*.DMP)|*.dmp", folder.Path(), "", 2};
    EXPECT_FALSE(peek.ChooseFile(nullptr, request).has_value());
    EXPECT_EQ(peek.title, c.title);
    EXPECT_EQ(peek.save, c.save);
    EXPECT_EQ(peek.confirm, c.save) << c.title;
    EXPECT_EQ(peek.filter, "DUMP files (*.DMP) (*.dmp)");
  }
}

}  // namespace

namespace {

TEST(SmallWindows, EveryTextFitsAtTheDesktopFontAndAt125Percent) {
  App();
  QWidget owner;
  // The about box gets this window as its owner, so it has to outlive the boxes made below.
  owner.show();
  shell_testing::ExpectTextsFit(
      [] {
        auto warn = std::make_unique<velmoraui::frmWarn>();
        warn->Fill("The following problems have been found in the data:", "Do you want to use the data anyway?",
                   "Suspension \"rear.sus\": bump rubber gap is larger than the damper travel");
        return std::unique_ptr<QWidget>(std::move(warn));
      },
      "frmWarn-fit");
  shell_testing::ExpectTextsFit(
      [] {
        auto progress = std::make_unique<velmoraui::frmProgress>([] {});
        progress->DisplayProgress(40);
        return std::unique_ptr<QWidget>(std::move(progress));
      },
      "frmProgress-fit");
  shell_testing::ExpectTextsFit(
      [&owner] {
        auto about = std::make_unique<velmoraui::frmAbout>(&owner);
        // Loaded without a timer, so the box cannot close by itself while its texts are measured.
        about->Load(0, true, &owner);
        return std::unique_ptr<QWidget>(std::move(about));
      },
      "frmAbout-fit");
}

TEST(frmWarn, TextsArePlainAndTheCloseBoxAnswersNo) {
  App();
  velmoraui::frmWarn warn;
  // Tags are put into the question and the report, and the report's lines are parted by carriage
  // returns.
  warn.Fill("The following problems have been found in the data:",
            "Do you want to use the data <b>anyway</b>?",
            "Tyre \"<i>FL</i>.tyr\": load sensitivity is negative\rChassis \"a&b.cha\": mass is 0\r"
            "Suspension \"<a href='x'>rear</a>.sus\": bump rubber gap is larger than the damper travel");
  warn.show();
  QApplication::processEvents();
  SavePicture(warn, "frmWarn");
  for (QLabel* label : warn.findChildren<QLabel*>())
    if (!label->text().isEmpty()) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
  // The plain text format alone does not prove that the question reached a label, so the literal
  // tag is looked for as well.
  bool sawMarkup = false;
  for (QLabel* label : warn.findChildren<QLabel*>()) sawMarkup |= label->text().contains("<b>anyway</b>");
  EXPECT_TRUE(sawMarkup);
  EXPECT_NE(warn.ReportBox()->toPlainText().indexOf("<a href='x'>rear</a>"), -1);
  // Return therefore does not accept doubtful data by accident, and closing the window also counts
  // as No.
  EXPECT_TRUE(warn.NoButton()->isDefault());
  warn.close();
  EXPECT_FALSE(warn.ApplyAnyway());
}

}  // namespace

namespace {

TEST(QtFileDialog, PatternsMatchEitherLetterCase) {
  App();
  testing_support::ScratchFolder folder;
  for (const char* name : {"upper.EVT", "lower.evt", "Mixed.Evt", "other.txt"})
    testing_support::WriteBytes(folder.File(name), "x");
  class Look : public velmoraui::WindowServices {
  public:
    QStringList shown;
    int ExecDialog(QDialog& d) override {
      auto& f = static_cast<QFileDialog&>(d);
      // Looks for the list by the object name it has inside Qt's own file dialog, since the dialog
      // offers no accessor for it.
      auto* view = f.findChild<QListView*>("listView");
      EXPECT_NE(view, nullptr);
      if (view == nullptr) return QDialog::Rejected;
      // The folder is read in the background: wait until its four files are known.
      for (int i = 0; i < 200 && view->model()->rowCount(view->rootIndex()) == 0; ++i) QTest::qWait(10);
      // The loop above ends at the first row, or after 200 waits of 10 ms, about 2 seconds. This
      // pause lets the other rows arrive.
      QTest::qWait(50);
      const QModelIndex root = view->rootIndex();
      for (int r = 0; r < view->model()->rowCount(root); ++r)
        if (!view->isRowHidden(r)) shown << view->model()->index(r, 0, root).data().toString();
      return QDialog::Rejected;
    }
  } look;
  // The pattern is in lower case alone, so on a file system that tells the cases apart the dialog
  // itself has to find "upper.EVT" and "Mixed.Evt".
  look.ChooseFile(nullptr, {velmoraui::eFileDialogOpen, "EVT files (*.EVT)|*.evt", folder.Path(), "", 0});
  // The sort is case-sensitive and puts capitals first, which is why "Mixed.Evt" comes before
  // "lower.evt".
  look.shown.sort();
  EXPECT_EQ(look.shown, (QStringList{"Mixed.Evt", "lower.evt", "upper.EVT"}));
}

}  // namespace

namespace {

/// A host whose windows are the shell's small windows: what the program's message reporting reaches.
class WindowedHost : public ui_testing::RecordingHost {
public:
  explicit WindowedHost(velmoraui::ShellWindows& windows) : windows_(windows) {}
  int ShowMessageBox(const std::string& prompt, int style, const std::string& title) override {
    return windows_.ShowMessageBox(prompt, style, title);
  }
  void CloseSplash() override { windows_.CloseSplash(); }

private:
  // Not owned: the windows have to outlive the host, so the test declares them first.
  velmoraui::ShellWindows& windows_;
};

TEST(ShellWindows, AMessageClosesTheSplashFirst) {
  App();
  QWidget main;
  main.show();
  velmoraui::ShellWindows windows(&main, [] {});
  // Both flags start at the opposite of what is expected, so the test also fails if the box is
  // never asked for.
  bool splashShownWhenAsked = true;
  bool mainEnabledWhenAsked = false;
  // Stands in for the real box and notes the state at the moment of the call, since checks made
  // after `MessageShow` could not tell which came first.
  windows.SetMessageBoxShower([&](QWidget* owner, const std::string& prompt, int style, const std::string&) {
    splashShownWhenAsked = windows.About()->IsLoaded();
    mainEnabledWhenAsked = main.isEnabled();
    EXPECT_EQ(owner, &main);
    EXPECT_EQ(prompt, "Registry settings were not correctly saved");
    EXPECT_EQ(style, platform::mb::kCritical);
    return 1;
  });
  WindowedHost host(windows);
  velmoraui::AppSetting app;
  velmoraui::MMessage messages(app, host);
  // A minute is far longer than the test runs, so the splash can be gone only because the message
  // closed it.
  windows.ShowSplash(60000);
  EXPECT_FALSE(main.isEnabled());
  EXPECT_EQ(messages.MessageShow("Registry settings were not correctly saved", platform::mb::kCritical, ""), 1);
  EXPECT_FALSE(splashShownWhenAsked);
  EXPECT_TRUE(mainEnabledWhenAsked);
  windows.WaitForSplash();  // closed already: returns at once
}

TEST(ShellWindows, TheProgressWindowLivesFromShowToUnload) {
  App();
  int cancels = 0;
  velmoraui::ShellWindows windows(nullptr, [&] { ++cancels; });
  windows.ProgressDisplayProgress(50);  // no window: nothing
  windows.ProgressShow();
  // A `QPointer` becomes null when its object is destroyed, which lets the checks below tell a
  // hidden window from a deleted one.
  QPointer<velmoraui::frmProgress> progress = windows.Progress();
  ASSERT_TRUE(progress);
  windows.ProgressDisplayProgress(40);
  windows.ProgressDisplayStatus("Lap 1");
  EXPECT_EQ(progress->Progress(), 40);
  QTest::keyClick(progress.data(), Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(progress->isVisible());
  EXPECT_TRUE(progress);  // hidden, not destroyed: the run command still unloads it
  windows.ProgressDisplayProgress(60);  // the engine's last events reach the hidden window harmlessly
  windows.ProgressUnload();
  // Unloading must destroy the window by the time the call returns, as no events are processed in
  // between.
  EXPECT_FALSE(progress);
  windows.ProgressUnload();  // once only
  windows.ProgressDisplayStatus("after");
  EXPECT_EQ(windows.Progress(), nullptr);
}

}  // namespace
