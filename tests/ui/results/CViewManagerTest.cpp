// The view tabs of one kind on the offscreen platform: names, refusals, the switch, the channels dropped
// after an event load, and the definitions file read at start-up and written at exit.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTabWidget>

#include <QPointer>
#include <fstream>

#include "ChannelTestSupport.h"
#include "GraphTestSupport.h"
#include "results/view/CViewManager.h"

using namespace results_testing;
using velmoraui::CViewManager;

namespace {

class Views : public ::testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    c_ = &h_.Built();
    settings_ = h_.scratch.File("settings/");
    std::filesystem::create_directories(settings_);
    Make();
  }
  void Make() {
    m_.reset();
    tabs_ = std::make_unique<QTabWidget>();
    m_ = std::make_unique<CViewManager>(*tabs_, [this] { ++made_; return new QWidget; }, "table", *c_,
                                        [this] { return settings_; });
    m_->SetReporter([this](const std::string& procedure, const platform::Error& e) {
      reports_.push_back(procedure + ": " + e.Description());
    });
    m_->Init();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < m_->Count(); ++i) {
      names.push_back(m_->View(i).Name());
      EXPECT_EQ(tabs_->widget(i), m_->View(i).DisplayControl());  // each tab's page is its view's control
    }
    return names;
  }
  void WriteFile(const std::string& body) {
    std::ofstream out(settings_ + "tablecustomgroups.dat", std::ios::binary);
    out << "[DEC SEP]\t.\r\n[FILEVERSION]\tCUSTOM GROUPS 1.0\r\n" << body;
  }

  CatalogueHarness h_;
  velmoraui::COutputChannels* c_ = nullptr;
  std::string settings_;
  std::unique_ptr<QTabWidget> tabs_;
  std::unique_ptr<CViewManager> m_;
  int made_ = 0;
  std::vector<std::string> reports_;
};

TEST_F(Views, AFreshManagerHasOneViewOfSpeedOverDistance) {
  ASSERT_EQ(m_->Count(), 1);
  EXPECT_EQ(tabs_->tabText(0), "View 1");
  EXPECT_EQ(m_->CurrentView().Name(), "View 1");
  EXPECT_EQ(m_->CurrentView().ChannelNames()[0], "SP");
  for (int i = 1; i < velmoraui::kViewSlots; ++i) EXPECT_EQ(m_->CurrentView().ChannelNames()[static_cast<std::size_t>(i)], "");
  EXPECT_EQ(m_->CurrentView().OrdinateChannel(), "LDIS");
  EXPECT_FALSE(m_->CurrentView().SupportsZoom());
}

TEST_F(Views, AddedTabsTakeTheSmallestFreeName) {
  QSignalSpy refresh(m_.get(), &CViewManager::RefreshRequested);
  m_->ViewAdd();
  m_->ViewAdd();
  EXPECT_EQ(refresh.count(), 2);  // one request per addition, none from the switch it makes
  EXPECT_EQ(m_->CurrentViewIndex(), 2);
  tabs_->setCurrentIndex(1);
  EXPECT_EQ(refresh.count(), 3);
  std::string msg;
  ASSERT_TRUE(m_->ViewRemove(msg));  // View 2
  EXPECT_EQ(Names(), (std::vector<std::string>{"View 1", "View 3"}));
  EXPECT_EQ(m_->ViewAdd().Name(), "View 2");
  EXPECT_EQ(m_->ViewAdd().Name(), "View 4");
  ASSERT_TRUE(m_->ViewRename("view 5", msg));
  EXPECT_EQ(m_->ViewAdd().Name(), "View 4");
  EXPECT_EQ(m_->ViewAdd().Name(), "View 6");
  EXPECT_EQ(m_->CurrentView().OrdinateChannel(), "LDIS");
  EXPECT_EQ(m_->CurrentView().ChannelNames()[0], "");
  EXPECT_EQ(made_, 7);
}

TEST_F(Views, RemovalAndRenameRefusals) {
  std::string msg;
  EXPECT_FALSE(m_->ViewRemove(msg));
  EXPECT_EQ(msg, "Cannot remove first tab");
  for (int i = 0; i < 3; ++i) m_->ViewAdd();
  QWidget* fourth = m_->View(3).DisplayControl();
  tabs_->setCurrentIndex(2);
  QPointer<QWidget> third = m_->View(2).DisplayControl();
  msg.clear();
  ASSERT_TRUE(m_->ViewRemove(msg));
  EXPECT_TRUE(third.isNull());  // its control went with it
  EXPECT_EQ(m_->CurrentViewIndex(), 2);
  EXPECT_EQ(m_->CurrentView().DisplayControl(), fourth);
  EXPECT_EQ(tabs_->currentWidget(), fourth);

  tabs_->setCurrentIndex(1);  // View 2
  msg.clear();
  EXPECT_TRUE(m_->ViewRename("view 2", msg));  // a change of case only is a rename
  EXPECT_EQ(tabs_->tabText(1), "view 2");
  EXPECT_FALSE(m_->ViewRename("VIEW 1", msg));
  EXPECT_EQ(msg, "Name already exists");
  msg.clear();
  EXPECT_FALSE(m_->ViewRename("view 2", msg));
  EXPECT_FALSE(m_->ViewRename("", msg));
  EXPECT_EQ(msg, "");
  EXPECT_FALSE(m_->ViewRename("a[b", msg));
  EXPECT_FALSE(msg.empty());
  EXPECT_TRUE(m_->ViewRename("R&D", msg));
  EXPECT_EQ(tabs_->tabText(1), "R&&D");  // shown as typed, not as a mnemonic
  EXPECT_EQ(m_->CurrentView().Name(), "R&D");
}

TEST_F(Views, ChannelsTheEventDoesNotProduceAreEmptiedInPlace) {
  // A channel shown in lap runs but not in manoeuvre runs.
  std::string lapOnly;
  for (const auto& ch : *c_) {
    h_.runMode = 4;
    const bool lap = ch->IsValid();
    h_.runMode = 2;
    if (lap && !ch->IsValid()) {
      lapOnly = ch->ShortName();
      break;
    }
  }
  ASSERT_FALSE(lapOnly.empty());
  h_.runMode = 4;
  velmoraui::ViewSlots table;
  table[0] = "SP";
  table[2] = lapOnly;
  table[4] = "NOT A CHANNEL";
  m_->CurrentView().SetChannelNames(table);
  m_->CurrentView().SetOrdinateChannel(lapOnly);
  m_->ViewAdd().SetOrdinateChannel("NOT A CHANNEL");
  m_->RemoveInvalidChannels();
  EXPECT_EQ(m_->View(0).ChannelNames()[2], lapOnly);
  EXPECT_EQ(m_->View(0).ChannelNames()[4], "");
  EXPECT_EQ(m_->View(0).OrdinateChannel(), lapOnly);
  EXPECT_EQ(m_->View(1).OrdinateChannel(), "LDIS");
  h_.runMode = 2;
  m_->RemoveInvalidChannels();
  EXPECT_EQ(m_->View(0).ChannelNames()[0], "SP");
  EXPECT_EQ(m_->View(0).ChannelNames()[2], "");
  EXPECT_EQ(m_->View(0).OrdinateChannel(), "LDIS");
}

TEST_F(Views, TheTabsAreWrittenAtExitAndReadAtStartUp) {
  m_->CurrentView().SetOrdinateChannel("QTIS");
  velmoraui::ViewSlots table;
  table[6] = "AX";
  table[9] = "Damper FL";  // no longer catalogued: written by its name all the same
  std::string msg;
  m_->ViewAdd().SetChannelNames(table);
  ASSERT_TRUE(m_->ViewRename("Brakes", msg));
  m_->ViewAdd().SetChannelNames({});  // every slot emptied
  m_->DataWrite();
  EXPECT_TRUE(reports_.empty());
  std::ifstream in(settings_ + "tablecustomgroups.dat", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[CHANNEL10:2]\tDamper FL"), std::string::npos);
  EXPECT_NE(text.find("[CHANNEL COUNT3]\t40"), std::string::npos);
  EXPECT_EQ(text.find(":3]"), std::string::npos);

  Make();
  m_->DataRead();
  EXPECT_EQ(Names(), (std::vector<std::string>{"View 1", "Brakes", "View 2"}));
  EXPECT_EQ(m_->CurrentViewIndex(), 0);
  EXPECT_EQ(m_->View(0).OrdinateChannel(), "QTIS");
  EXPECT_EQ(m_->View(1).ChannelNames()[6], "AX");
  EXPECT_EQ(m_->View(1).ChannelNames()[9], "");
  EXPECT_EQ(m_->View(2).ChannelNames()[0], "SP");
}

TEST_F(Views, ReadingRenamesWhatItCanAndIgnoresDamagedFiles) {
  WriteFile("[GROUPS COUNT]\t4\r\n[GROUP NAME1]\tCustom: Brakes\r\n[GROUP NAME2]\tbrakes\r\n"
            "[GROUP NAME3]\tCustom: Custom: Tyres\r\n[GROUP NAME4]\t\r\n[CHANNEL COUNT4]\t0\r\n");
  m_->DataRead();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Brakes", "View 1", "Tyres", "View 2"}));
  // Damaged: the manager keeps its one view and says why.
  for (const char* body : {"[GROUPS COUNT]\tmany\r\n", "[GROUPS COUNT]\t2\r\n[CHANNEL COUNT2]\t1x\r\n"}) {
    WriteFile(body);
    Make();
    reports_.clear();
    m_->DataRead();
    EXPECT_EQ(Names(), std::vector<std::string>{"View 1"});
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("procedure ReadWrite of Class Module CViewManager"), std::string::npos);
  }
  // Missing: silently nothing.
  std::filesystem::remove(settings_ + "tablecustomgroups.dat");
  reports_.clear();
  m_->DataRead();
  EXPECT_TRUE(reports_.empty());
  // Of another version: nothing read, said once, naming the file.
  std::ofstream(settings_ + "tablecustomgroups.dat") << "[FILEVERSION]\tCUSTOM GROUPS 2.0\r\n[GROUPS COUNT]\t2\r\n";
  m_->DataRead();
  EXPECT_EQ(m_->Count(), 1);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find(settings_ + "tablecustomgroups.dat"), std::string::npos) << reports_[0];
}

// A file the manager could not read, of another version or damaged, is kept at exit as it is, though the
// user changed the tabs; one it read is written again.
TEST_F(Views, AFileThatCouldNotBeReadIsNeverReplaced) {
  const std::string path = settings_ + "tablecustomgroups.dat";
  const auto bytes = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (const std::string& text : {std::string("[FILEVERSION]\tCUSTOM GROUPS 2.0\r\n[GROUPS COUNT]\t2\r\n"),
                                 std::string("[DEC SEP]\t.\r\n[FILEVERSION]\tCUSTOM GROUPS 1.0\r\n[GROUPS COUNT]\tmany\r\n"),
                                 std::string("[DEC SEP]\t.\r\n[FILEVERSION]\tCUSTOM GROUPS 1.0\r\n[GROUPS COUNT]\t1\r\n[GR")}) {
    SCOPED_TRACE(text);
    std::ofstream(path, std::ios::binary) << text;
    Make();
    m_->DataRead();
    m_->ViewAdd();
    m_->DataWrite();
    EXPECT_EQ(bytes(), text);
  }
  WriteFile("[GROUPS COUNT]\t1\r\n[GROUP NAME1]\tRead\r\n");
  Make();
  m_->DataRead();
  m_->ViewAdd();
  m_->DataWrite();
  EXPECT_NE(bytes().find("[GROUPS COUNT]\t2"), std::string::npos) << bytes();
}

// The most views a file may hold, none named, each take the smallest free "View k" in turn (a file of a few
// kilobytes once took minutes, each tab added searching every tab for every number).
TEST_F(Views, ManyUnnamedViewsTakeTheFreeNamesInTurn) {
  const int most = static_cast<int>(velmoraui::kMaxViews);
  std::string body = "[GROUPS COUNT]\t" + std::to_string(most) + "\r\n";
  for (int g = 1; g <= most; ++g) body += "[GROUP NAME" + std::to_string(g) + "]\t\r\n";
  body += "[CHANNEL COUNT" + std::to_string(most) + "]\t0\r\n";
  WriteFile(body);
  m_->DataRead();
  ASSERT_EQ(m_->Count(), most);
  EXPECT_EQ(m_->View(0).Name(), "View 1");
  EXPECT_EQ(m_->View(1).Name(), "View 2");
  EXPECT_EQ(m_->View(most - 1).Name(), "View " + std::to_string(most));
  std::string msg;
  tabs_->setCurrentIndex(1);
  ASSERT_TRUE(m_->ViewRemove(msg)) << msg;
  EXPECT_EQ(m_->ViewAdd().Name(), "View 2") << "the number freed is taken again";
}

TEST_F(Views, AFailedWriteKeepsTheEarlierFile) {
  WriteFile("[GROUPS COUNT]\t1\r\n[GROUP NAME1]\tKept\r\n");
  m_->DataRead();
  std::string msg;
  ASSERT_TRUE(m_->ViewRename("Changed", msg));
  const std::string path = settings_ + "tablecustomgroups.dat";
  // A slot the file cannot hold (a field's bracket) fails the write half-way.
  velmoraui::ViewSlots table;
  table[0] = "SP";
  table[5] = "bad [name]";
  m_->CurrentView().SetChannelNames(table);
  m_->DataWrite();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("procedure ReadWrite of Class Module CViewManager"), std::string::npos);
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Kept"), std::string::npos);
  EXPECT_EQ(text.find("Changed"), std::string::npos);
}

}  // namespace
