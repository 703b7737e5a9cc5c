// The recent-files list and its menu, dialog placement and the help pages.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QMenu>
#include <QScreen>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "platform/MessageSink.h"
#include "platform/Settings.h"
#include "shell/AppSetting.h"
#include "shell/CMRUFileList.h"
#include "shell/MLibHelp.h"
#include "shell/widgets/MLibGUI.h"
#include "shell/widgets/QtMruMenu.h"
#include "shell/widgets/WindowServices.h"

namespace {

using velmoraui::CMRUFileList;
using velmoraui::kProgramTitle;
using shell_testing::App;

/// Records what the list asks of its menu.
class RecordingMenu : public velmoraui::MruMenu {
public:
  std::vector<std::pair<int32_t, bool>> created;
  // Keyed by the index the list uses, so an entry the list skips leaves no key here and
  // count(index) tells shown from hidden. Keys of an earlier listing stay until the test ends.
  std::map<int32_t, std::string> shown;
  void CreateItem(int32_t index, bool separator) override { created.emplace_back(index, separator); }
  // The tag has to be the index as decimal text. Checking it here covers each test that lists into
  // this menu.
  void ShowItem(int32_t index, const std::string& caption, const std::string& tag) override {
    shown[index] = caption;
    EXPECT_EQ(tag, std::to_string(index));
  }
};

// Gives each test a settings store of its own, so no stored list reaches the next test. home_ has
// to stand before settings_, because the settings path is made from it.
class RecentFilesTest : public ::testing::Test {
protected:
  testing_support::ScratchFolder home_;
  testing_support::EnvScope settings_{"VELMORA_SETTINGS_DIR", home_.File("settings")};
  RecordingMenu menu_;

  void Store(const std::string& key, const std::string& value) { platform::SaveSetting(kProgramTitle, "MRU", key, value); }
  std::string Stored(const std::string& key) const { return platform::GetSetting(kProgramTitle, "MRU", key, "<none>"); }
  // Handed back on the heap so that a test decides when the list goes: its entries reach the
  // settings when it is destroyed, and a test that reads them with Stored has to let it go first.
  std::unique_ptr<CMRUFileList> Made(int32_t maximum = 8) {
    auto list = std::make_unique<CMRUFileList>();
    list->Initialise(menu_, maximum, true, "");
    return list;
  }
  // Entries are numbered from 1 with the newest first, so the loop includes FileCount itself.
  static std::vector<std::string> Files(const CMRUFileList& list) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= list.FileCount(); ++i) out.push_back(list.File(i));
    return out;
  }
};

TEST_F(RecentFilesTest, AddingMovesToTheTopAndAFullListDropsItsOldest) {
  auto list = Made();
  for (const char* p : {"/e/5.evt", "/e/4.evt", "/e/3.evt", "/e/2.evt", "/e/1.evt"}) list->AddFile(p);
  // From the top the list holds 1, 2, 3, 4, 5. Adding 3 again moves it up from third place instead
  // of entering it twice, so the count stays 5.
  list->AddFile("/e/3.evt");
  EXPECT_EQ(Files(*list), (std::vector<std::string>{"/e/3.evt", "/e/1.evt", "/e/2.evt", "/e/4.evt", "/e/5.evt"}));
  list->AddFile("");
  EXPECT_EQ(list->FileCount(), 5);
  // 6, 7 and 8 fill the list to 8, 7, 6, 3, 1, 2, 4, 5. Adding 9 then pushes out the last one, 5,
  // and leaves 4 in place 8.
  for (const char* p : {"/e/6.evt", "/e/7.evt", "/e/8.evt", "/e/9.evt"}) list->AddFile(p);
  EXPECT_EQ(list->FileCount(), 8);
  EXPECT_EQ(list->File(1), "/e/9.evt");
  EXPECT_EQ(list->File(8), "/e/4.evt");  // "/e/5.evt" dropped out
  // Paths are compared without regard to case, so this is the entry in place 7. Were it taken as a
  // new file, 4 would drop out of place 8.
  list->AddFile("/E/2.EVT");
  EXPECT_EQ(list->File(1), "/E/2.EVT");  // the new spelling, moved up, nothing dropped
  EXPECT_EQ(list->File(8), "/e/4.evt");
  // Entries are numbered 1 to 8 here. An index on either side gives empty text rather than an
  // error.
  EXPECT_EQ(list->File(0), "");
  EXPECT_EQ(list->File(9), "");
  EXPECT_FALSE(list->FileExists(9));
  // The test creates none of these files on disk, so FileExists tells whether the entry is filled,
  // not whether the file can be found.
  EXPECT_TRUE(list->FileExists(8));
}

TEST_F(RecentFilesTest, WrittenAtTheEndAndReadAtTheNextStart) {
  {
    // The inner block destroys the list before the stored values are read, as the end of the
    // program would.
    auto list = Made();
    list->AddFile("/e/old.evt");
    list->AddFile("/e/new.evt");
  }
  EXPECT_EQ(Stored("Count"), "2");
  EXPECT_EQ(Stored("MaxCount"), "8");
  EXPECT_EQ(Stored("File1"), "/e/new.evt");
  auto again = Made();
  EXPECT_EQ(Files(*again), (std::vector<std::string>{"/e/new.evt", "/e/old.evt"}));
}

TEST_F(RecentFilesTest, AMissingEntryIsHiddenAndTheNextWriteClosesTheGap) {
  // File2 is left out on purpose: the count promises three entries, but only the first and the
  // third can be read.
  Store("Count", "3");
  Store("File1", "/e/a.evt");
  Store("File3", "/e/c.evt");
  {
    auto list = Made();
    // While the list lives, the third entry keeps its index 3. Only the write at the end of this
    // block moves it down to File2 and lowers the count to 2.
    list->ListFiles(menu_);
    EXPECT_EQ(menu_.shown.count(1), 1u);
    EXPECT_EQ(menu_.shown.count(2), 0u);
    EXPECT_EQ(menu_.shown.count(3), 1u);
  }
  EXPECT_EQ(Stored("Count"), "2");
  EXPECT_EQ(Stored("File1"), "/e/a.evt");
  EXPECT_EQ(Stored("File2"), "/e/c.evt");
}

// A stored count is rounded with halves going to the even number, so 2.5 gives 2 and 3.5 gives 4,
// and is then held between 0 and the maximum of 8. Twenty nines still fit a double and end at 8,
// while 1e400 does not fit one and counts as no number, giving 0.
TEST_F(RecentFilesTest, StoredCountsThatMakeNoSense) {
  struct Case { const char* count; int32_t read; };
  const Case cases[] = {{"", 0}, {"-3", 0}, {"abc", 0}, {"2.5", 2}, {"3.5", 4}, {"99", 8},
                        {"99999999999999999999", 8}, {"1e400", 0}, {"nan", 0}};
  for (int32_t i = 1; i <= 8; ++i) Store("File" + std::to_string(i), "/e/" + std::to_string(i) + ".evt");
  for (const Case& c : cases) {
    // Stored anew in each round, because the list of the round before has written its own count
    // when it was destroyed.
    Store("Count", c.count);
    CMRUFileList list;
    list.Initialise(menu_, 8, true, "");
    EXPECT_EQ(list.FileCount(), c.read) << c.count;
    if (c.read > 0) {
      EXPECT_EQ(list.File(c.read), "/e/" + std::to_string(c.read) + ".evt");
    }
  }
}

TEST_F(RecentFilesTest, MenuItemsAndCaptions) {
  // Qt needs its application object before the first widget is made, and QMenu is one.
  App();
  QMenu menu;
  menu.addAction("E&xit");  // an item of the window's own after the list
  velmoraui::QtMruMenu items(menu);
  // Item 1 goes before the window's own items, the others in index order around it.
  menu.insertAction(menu.actions().front(), menu.actions().back());
  CMRUFileList list;
  list.Initialise(items, 8, true, "");
  list.ListFiles(items);
  int visibleFiles = 0, separators = 0;
  // The conditional picks which counter to raise. The window's own item is no separator either, so
  // it lands in visibleFiles and an empty list gives 1 there, not 0.
  for (QAction* a : menu.actions())
    if (a->isVisible()) (a->isSeparator() ? separators : visibleFiles) += 1;
  EXPECT_EQ(separators, 2);
  EXPECT_EQ(visibleFiles, 1);  // the window's own item only
  list.AddFile("/data/R&D/oval.evt");
  // Added last, so this one becomes item 1 and the path with "&" moves to item 2.
  list.AddFile("/data/events/2026/season/round-07/qualifying-setup-final.evt");
  list.ListFiles(items);
  ASSERT_NE(items.Item(1), nullptr);
  // The "&" before the digit makes it the item's keyboard shortcut. The path is longer than 32
  // characters, so its front is cut at a separator and replaced by dots.
  EXPECT_EQ(items.Item(1)->text(), "&1  .../qualifying-setup-final.evt");
  EXPECT_EQ(items.Item(2)->text(), "&2  /data/R&&D/oval.evt");  // "&&": the menu shows "&"
  EXPECT_TRUE(items.Item(2)->isVisible());
  // An item without a file is hidden but still exists, which is why Item(3) can be asked here.
  EXPECT_FALSE(items.Item(3)->isVisible());
  int chosen = 0;
  QObject::connect(&items, &velmoraui::QtMruMenu::Chosen, [&](int i) { chosen = i; });
  items.Item(2)->trigger();
  EXPECT_EQ(chosen, 2);
  // Separator, files 1 to 8, separator, in that order.
  const QList<QAction*> actions = menu.actions();
  // Stops the test before the fixed positions 0 to 9 below would reach past the end of the list.
  ASSERT_GE(actions.size(), 10);
  EXPECT_TRUE(actions[0]->isSeparator());
  EXPECT_EQ(actions[1], items.Item(1));
  EXPECT_EQ(actions[2], items.Item(2));
  EXPECT_EQ(actions[8], items.Item(8));
  EXPECT_TRUE(actions[9]->isSeparator());
  menu.adjustSize();
  shell_testing::SavePicture(menu, "recent-files-menu");
}

TEST(RecentFilesCaption, DisplayPathsShortenAtTheFolderSeparator) {
  const std::string tail30 = "/folder-one/folder/file1234.evt";  // 30 characters after the first "/"
  // Guards the test's own text: with its separator the tail just fits into 32 characters, and a
  // changed folder name would make the case below prove something else.
  ASSERT_EQ(tail30.size(), 31u);
  const std::string long60 = "/home/engineer/projects-of-2026" + tail30;
  struct Case { std::string path; std::string shown; };
  const Case cases[] = {
      {"/short/path.evt", "/short/path.evt"},
      {std::string(40, 'a') + ".evt", std::string(40, 'a') + ".evt"},  // no separator
      {long60, "..." + tail30},
  };
  for (const Case& c : cases) EXPECT_EQ(CMRUFileList::DisplayPath(c.path), c.shown) << c.path;
  // A file name longer than 32 characters: "..." and the path from its first separator on.
  const std::string name = std::string(40, 'b') + ".evt";
  // The name alone is 44 characters, so no separator lies near enough to the end. The cut falls
  // back to the first separator of the path, and the result may be longer than 32 characters, here
  // 52.
  EXPECT_EQ(CMRUFileList::DisplayPath("/a/c/" + name), ".../a/c/" + name);
  EXPECT_EQ(CMRUFileList::DisplayPath("x/c/" + name), ".../c/" + name);
  // A path of exactly 32 characters stays whole.
  EXPECT_EQ(CMRUFileList::DisplayPath("/" + std::string(31, 'c')), "/" + std::string(31, 'c'));
}

class PlacementTest : public ::testing::Test {
protected:
  // The application has to exist before Area asks for the primary screen or a test makes a dialog.
  PlacementTest() { App(); }
  testing_support::ScratchFolder home_;
  testing_support::EnvScope settings_{"VELMORA_SETTINGS_DIR", home_.File("settings")};
  void Store(const char* key, const std::string& value) { platform::SaveSetting(kProgramTitle, "frmPlaced", key, value); }
  static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(PlacementTest, StoredValuesOfEveryKind) {
  struct Case {
    const char* left;
    const char* top;
    const char* width;
    std::function<void(const QWidget&)> check;
  };
  // Positions and widths are stored in twips, 15 to a pixel: 1500 and 750 give the point (100, 50)
  // and 6000 a width of 400. A negative position becomes 0, and a width of 0 or below leaves the
  // form's own 300.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, [](const QWidget& w) {  // never stored: centred
         EXPECT_NEAR(w.x() + w.width() / 2, Area().center().x(), 2);
         EXPECT_NEAR(w.y() + w.height() / 2, Area().center().y(), 2);
       }},
      {"-3000", "-15", "0", [](const QWidget& w) { EXPECT_EQ(w.pos(), QPoint(0, 0)); EXPECT_EQ(w.width(), 300); }},
      {"1500", "750", "6000", [](const QWidget& w) { EXPECT_EQ(w.pos(), QPoint(100, 50)); EXPECT_EQ(w.width(), 400); }},
      {"abc", "", "-15", [](const QWidget& w) {  // no numbers: the defaults
         EXPECT_NEAR(w.x() + w.width() / 2, Area().center().x(), 2);
         EXPECT_EQ(w.width(), 300);
       }},
      {"15000000", "15000000", "x", [](const QWidget& w) {  // on no screen: onto the nearest
         // 15000000 twips are 1000000 pixels, far off the screen, so the whole form has to be
         // brought back into the usable area.
         EXPECT_TRUE(Area().contains(QRect(w.pos(), w.size()))) << w.x() << "," << w.y();
       }},
      {"99999999999999", "1e300", nullptr, [](const QWidget& w) {
         EXPECT_TRUE(Area().intersects(QRect(w.pos(), w.size()))) << w.x() << "," << w.y();
       }},
  };
  for (const Case& c : cases) {
    // Clears the form's whole section first, so a null column means a key that is missing, which
    // differs from the stored empty text of the fourth case.
    platform::DeleteSetting(kProgramTitle, "frmPlaced");
    if (c.left) Store("Left", c.left);
    if (c.top) Store("Top", c.top);
    if (c.width) Store("Width", c.width);
    QDialog form;
    // The object name chooses the settings section, so it has to be set before the placement is
    // restored.
    form.setObjectName("frmPlaced");
    form.resize(300, 200);
    velmoraui::MLibGUI::FormPlacementRestore(form, -1, -1);
    c.check(form);
  }
}

/// A dialog whose size only its layout knows: a column of `rows` labels.
std::unique_ptr<QDialog> LaidOutDialog(QWidget* owner, int rows) {
  auto dialog = std::make_unique<QDialog>(owner);
  dialog->setObjectName("frmLaidOut");
  // The layout belongs to the dialog, and the labels added to it become the dialog's children, so
  // they go with the dialog.
  auto* layout = new QVBoxLayout(dialog.get());
  for (int i = 0; i < rows; ++i) layout->addWidget(new QLabel(QString("A label of a fair length, row %1").arg(i)));
  return dialog;
}

TEST_F(PlacementTest, FirstCentredOnItsOwnerAtItsLaidOutSizeThenWhereItWasClosed) {
  QWidget owner;
  // The owner's centre is at about (400, 600). On a screen 800 high only 200 pixels lie below it,
  // so a dialog taller than 400 cannot be centred there and still fit.
  owner.setGeometry(150, 420, 500, 360);
  owner.show();
  const QRect area = Area();
  struct Case {
    const char* what;
    int rows;
  };
  // One that fits the screen, and one taller than what lies below its owner's centre (800 by 800 pixels).
  for (const Case& c : {Case{"a small dialog", 3}, Case{"a tall dialog", 28}}) {
    SCOPED_TRACE(c.what);
    // Both cases use the same object name. Without this the tall dialog would open where the small
    // one was closed.
    platform::DeleteSetting(kProgramTitle, "frmLaidOut");
    QRect first;
    {
      auto dialog = LaidOutDialog(&owner, c.rows);
      // Restored before it is shown, when the layout has not yet given the dialog its size.
      // Centring by the size it has now would put it in the wrong place.
      velmoraui::MLibGUI::FormPlacementRestore(*dialog, -1, -1);
      dialog->show();
      QApplication::processEvents();
      first = dialog->geometry();
      ASSERT_GT(first.height(), 50) << "laid out";
      EXPECT_TRUE(area.contains(dialog->frameGeometry())) << "on the screen";
      // Only the small dialog can be centred on the owner; the tall one has to move up to stay on
      // the screen.
      if (c.rows == 3) {
        EXPECT_NEAR(first.center().x(), owner.geometry().center().x(), 2);
        EXPECT_NEAR(first.center().y(), owner.geometry().center().y(), 2);
      }
      velmoraui::MLibGUI::FormPlacementSave(*dialog, false);
    }
    // Opened again and again, it stays where it was closed.
    for (int again = 0; again < 3; ++again) {
      auto dialog = LaidOutDialog(&owner, c.rows);
      velmoraui::MLibGUI::FormPlacementRestore(*dialog, -1, -1);
      dialog->show();
      QApplication::processEvents();
      // Compared with the first opening, not with the one before. Each round also saves again, so
      // an error of a pixel per opening would add up and show.
      EXPECT_EQ(dialog->geometry(), first) << again;
      velmoraui::MLibGUI::FormPlacementSave(*dialog, false);
    }
  }
}

TEST_F(PlacementTest, SavedInTwipsWithoutSize) {
  QDialog form;
  form.setObjectName("frmPlaced");
  form.resize(300, 200);
  form.move(40, 20);
  // 40 and 20 pixels times 15 give 600 and 300. Without the size, width and height are written as
  // 0, which restoring takes as "keep the form's own size".
  velmoraui::MLibGUI::FormPlacementSave(form, false);
  EXPECT_EQ(platform::GetSetting(kProgramTitle, "frmPlaced", "Left", ""), "600");
  EXPECT_EQ(platform::GetSetting(kProgramTitle, "frmPlaced", "Top", ""), "300");
  EXPECT_EQ(platform::GetSetting(kProgramTitle, "frmPlaced", "Width", ""), "0");
  EXPECT_EQ(platform::GetSetting(kProgramTitle, "frmPlaced", "Height", ""), "0");
}

TEST(MLibHelp, PagesBesideTheProgramThroughTheOpener) {
  velmoraui::MLibHelp help;
  std::vector<std::string> opened;
  // The opener's return value does not decide about success: it gives 42 and HelpContextShow still
  // answers with empty text, its sign that the page was opened.
  help.SetOpener([&](const std::string& p) { opened.push_back(p); return 42; });
  EXPECT_EQ(help.HelpContextShow(1231), "No help is installed: the program has no help folder.");
  EXPECT_TRUE(opened.empty());
  help.HelpFileSet(velmoraui::MLibHelp::HelpFolderBeside("/opt/velmora/bin"), true);
  EXPECT_EQ(help.HelpContextShow(1231), "");
  EXPECT_EQ(help.HelpShow(), "");
  // Topic 0 has no page of its own and opens the index, as HelpShow does.
  EXPECT_EQ(help.HelpContextShow(0), "");
  EXPECT_EQ(opened, (std::vector<std::string>{"/opt/velmora/bin/help/1231.html", "/opt/velmora/bin/help/index.html",
                                              "/opt/velmora/bin/help/index.html"}));
  help.SetOpener([](const std::string&) -> int { throw std::runtime_error("no opener"); });
  EXPECT_EQ(help.HelpContextShow(1232), "The help page \"/opt/velmora/bin/help/1232.html\" could not be opened: no opener");
  // The window services open the program's help, and say why they cannot.
  std::vector<std::string> boxes;
  // The sink serves the whole process and this one refers to local variables, so the previous one
  // is put back before the test ends.
  const platform::MessageSink previous = platform::SetMessageSink([&](const platform::MessageRequest& request) {
    boxes.push_back(request.prompt);
    EXPECT_EQ(request.style, platform::mb::kExclamation);
    return platform::MsgBoxResult::Ok;
  });
  velmoraui::WindowServices windows;
  std::vector<std::string> viaWindows;
  help.SetOpener([&](const std::string& p) { viaWindows.push_back(p); return 42; });
  windows.HelpContextShow(nullptr, 1232);
  EXPECT_TRUE(viaWindows.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "No help is installed: the program's help is not set up.");
  // Only the pointer is handed over. help is declared before windows, so it is still there when
  // windows goes.
  windows.SetHelp(&help);
  windows.HelpContextShow(nullptr, 1232);
  EXPECT_EQ(viaWindows, std::vector<std::string>{"/opt/velmora/bin/help/1232.html"});
  EXPECT_EQ(boxes.size(), 1u) << "opened: nothing to say";
  platform::SetMessageSink(previous);
}

TEST(MLibHelp, APageThatCannotBeShownIsToldWithWhatIsMissing) {
  testing_support::ScratchFolder dir;
  // This path ends in a separator and the one in the test above does not. In both cases exactly
  // one separator has to stand before "help".
  const std::string program = dir.File("bin/");
  std::filesystem::create_directories(program);
  velmoraui::MLibHelp help;  // the desktop's opener
  help.HelpFileSet(velmoraui::MLibHelp::HelpFolderBeside(program), true);
  const std::string folder = program + "help/";
  // The folder, the page and a working opener are supplied one after the other, so each call gets
  // past the previous obstacle and has to name the next one.
  EXPECT_EQ(help.HelpContextShow(1223), "No help is installed: the help folder \"" + folder + "\" does not exist.");
  std::filesystem::create_directories(folder);
  EXPECT_EQ(help.HelpContextShow(1223), "There is no help page for this topic: \"" + folder + "1223.html\" does not exist.");
  testing_support::WriteBytes(folder + "1223.html", "<html></html>");
  {
    testing_support::EnvScope opener("VELMORA_OPENER", dir.File("no-such-opener"));
    EXPECT_EQ(help.HelpContextShow(1223), "The help page \"" + folder + "1223.html\" could not be opened. The program "
                                          "that opens documents, " + dir.File("no-such-opener") +
                                          ", is not installed (VELMORA_OPENER can name another).");
  }
  const std::string script = dir.File("opener.sh");
  testing_support::WriteBytes(script, "#!/bin/sh\nexit 0\n");
  // The script can only be started as a program once its execute bit is set.
  ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
  testing_support::EnvScope opener("VELMORA_OPENER", script);
  EXPECT_EQ(help.HelpContextShow(1223), "");
}

}  // namespace
