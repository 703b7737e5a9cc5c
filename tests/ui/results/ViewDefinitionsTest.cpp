// The view definitions file without windows: the fields read and written, what a read drops, and the
// damaged files it refuses whole.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "TestSupport.h"
#include "platform/Error.h"
#include "results/ViewDefinitions.h"

using velmoraui::ViewDefinition;

namespace {

/// A catalogue of four channels, spelt as the catalogue writes them.
std::optional<std::string> Spelling(std::string_view name) {
  for (const char* known : {"SP", "AX", "LDIS", "Clf", "QTIS"}) {
    std::string a(name), b(known);
    for (auto& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (a == b) return std::string(known);
  }
  return std::nullopt;
}

std::string File(const std::string& body) {
  return "[DEC SEP]\t.\r\n[FILEVERSION]\tCUSTOM GROUPS 1.0\r\n" + body;
}

bool Parse(const std::string& text, std::vector<ViewDefinition>& views) {
  return velmoraui::ParseViewDefinitions(text, Spelling, "table customgroups.dat", views);
}

TEST(ViewDefinitions, ReadsNamesSlotsAndXChannels) {
  const std::string text = File(
      "[GROUPS COUNT]\t3\r\n"
      "[GROUP NAME1]\tCustom: Brakes\r\n[CHANNEL COUNT1]\t40\r\n[CHANNEL3:1]\tclf\r\n[ORDINATE CHANNEL 1]\tqtis\r\n"
      "[GROUP NAME2]\t\r\n[CHANNEL COUNT2]\t40\r\n[CHANNEL1:2]\tNOPE\r\n[CHANNEL2:2]\t\r\n"
      "[ORDINATE CHANNEL 2]\tNOPE\r\n"
      "[GROUP NAME3]\tSpeeds\r\n[CHANNEL COUNT3]\t41\r\n[CHANNEL40:3]\tAX\r\n[CHANNEL41:3]\tSP\r\n");
  std::vector<ViewDefinition> views;
  ASSERT_TRUE(Parse(text, views));
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0].name, "Brakes");
  EXPECT_EQ(views[0].channels[2], "Clf");  // slot 3, in the catalogue's spelling; slots 1 and 2 stay empty
  EXPECT_EQ(views[0].channels[0], "");
  EXPECT_EQ(views[0].channels[1], "");
  EXPECT_EQ(views[0].ordinate, "QTIS");
  // Unknown channels dropped: "SP" stands in; an unknown X channel becomes lap distance.
  EXPECT_EQ(views[1].name, "");
  EXPECT_EQ(views[1].channels[0], "SP");
  EXPECT_EQ(views[1].ordinate, "LDIS");
  // A slot above 40 is passed over and the view is still read whole.
  EXPECT_EQ(views[2].channels[39], "AX");
  EXPECT_EQ(views[2].channels[0], "");
  EXPECT_EQ(views[2].ordinate, "LDIS");
}

TEST(ViewDefinitions, WrittenTextReadsBackTheSame) {
  std::vector<ViewDefinition> views(2);
  views[0].name = "View 1";
  views[0].channels[6] = "AX";
  views[0].ordinate = "QTIS";
  views[1].name = "Brakes & tyres";
  views[1].channels[0] = "SP";
  views[1].channels[39] = "Clf";
  views[1].ordinate = "LDIS";
  const std::string text = velmoraui::ViewDefinitionsText(views);
  EXPECT_NE(text.find("[GROUPS COUNT]\t2"), std::string::npos);
  EXPECT_NE(text.find("[CHANNEL7:1]\tAX"), std::string::npos);
  EXPECT_NE(text.find("[CHANNEL COUNT2]\t40"), std::string::npos);
  EXPECT_NE(text.find("[ORDINATE CHANNEL 2]\tLDIS"), std::string::npos);
  EXPECT_EQ(text.find("[CHANNEL1:1]"), std::string::npos);  // only filled slots
  std::vector<ViewDefinition> back;
  ASSERT_TRUE(Parse(text, back));
  EXPECT_EQ(back, views);
  // An empty X channel is written as the lap distance it reads as.
  views[1].ordinate.clear();
  EXPECT_NE(velmoraui::ViewDefinitionsText(views).find("[ORDINATE CHANNEL 2]\tLDIS"), std::string::npos);
}

TEST(ViewDefinitions, AChannelTheCatalogueLostIsWrittenByItsStoredName) {
  testing_support::ScratchFolder folder;
  std::vector<ViewDefinition> views(1);
  views[0].name = "View 1";
  views[0].channels[1] = "Damper FL";  // an imported channel removed by a later import
  views[0].ordinate = "LDIS";
  velmoraui::WriteViewDefinitions(folder.File("customgroups.dat"), views);
  std::ifstream in(folder.File("customgroups.dat"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[CHANNEL2:1]\tDamper FL"), std::string::npos);
  // Read back, the unknown channel is dropped and "SP" stands in.
  std::vector<ViewDefinition> back;
  ASSERT_TRUE(velmoraui::ReadViewDefinitions(folder.File("customgroups.dat"), Spelling, back));
  EXPECT_EQ(back[0].channels[0], "SP");
  EXPECT_EQ(back[0].channels[1], "");
}

TEST(ViewDefinitions, RefusesDamagedFilesWholeAndIgnoresOthers) {
  struct Case {
    const char* what;
    std::string text;
    bool read;        // read at all
    int32_t error;    // 0: read; else the error raised
  };
  const Case cases[] = {
      {"empty text", "", false, 0},
      {"other version", "[FILEVERSION]\tCUSTOM GROUPS 1.1\r\n[GROUPS COUNT]\t1\r\n", false, 0},
      {"other type", "[FILEVERSION]\tCHANNEL 1.1\r\n[GROUPS COUNT]\t1\r\n", false, 0},
      {"count no number", File("[GROUPS COUNT]\tthree\r\n"), true, platform::err::kTypeMismatch},
      {"slot count no number", File("[GROUPS COUNT]\t1\r\n[CHANNEL COUNT1]\tx\r\n"), true, platform::err::kTypeMismatch},
      {"more views than lines", File("[GROUPS COUNT]\t1000000\r\n"), true, platform::err::kOverflow},
      {"huge count", File("[GROUPS COUNT]\t1e300\r\n"), true, platform::err::kOverflow},
      {"name of two values", File("[GROUPS COUNT]\t1\r\n[GROUP NAME1]\ta\tb\r\n"), true, platform::err::kTypeMismatch},
      {"negative count", File("[GROUPS COUNT]\t-4\r\n"), true, platform::err::kInvalidPropertyValue},
      {"a fraction for a count", File("[GROUPS COUNT]\t1.5\r\n"), true, platform::err::kTypeMismatch},
      {"a negative slot count", File("[GROUPS COUNT]\t1\r\n[CHANNEL COUNT1]\t-2\r\n"), true,
       platform::err::kInvalidPropertyValue},
      {"a count over empty lines", File("[GROUPS COUNT]\t200000\r\n" + std::string(200000, '\n')), true,
       platform::err::kOverflow},
      {"more views than the program keeps",
       [] {
         std::string body = "[GROUPS COUNT]\t" + std::to_string(velmoraui::kMaxViews + 1) + "\r\n";
         for (int64_t g = 1; g <= velmoraui::kMaxViews + 1; ++g) body += "[GROUP NAME" + std::to_string(g) + "]\tv\r\n";
         return File(body);
       }(),
       true, platform::err::kOverflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ViewDefinition> views(1);
    views[0].name = "kept";
    const std::vector<ViewDefinition> before = views;
    if (c.error != 0) {
      try {
        Parse(c.text, views);
        ADD_FAILURE() << "not refused";
      } catch (const platform::Error& e) {
        EXPECT_EQ(e.Number(), c.error);
        EXPECT_NE(e.Description().find("table customgroups.dat"), std::string::npos) << e.Description();
      }
      EXPECT_EQ(views, before);
    } else {
      EXPECT_EQ(Parse(c.text, views), c.read);
      if (!c.read) {
        EXPECT_EQ(views, before);
      }
    }
  }
  // A count within the lines but with its fields missing gives default views.
  std::vector<ViewDefinition> views;
  ASSERT_TRUE(Parse(File("[GROUPS COUNT]\t3\r\n"), views));
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[2].channels[0], "SP");
  EXPECT_EQ(views[2].ordinate, "LDIS");
}

TEST(ViewDefinitions, NamesTheFileCannotHold) {
  EXPECT_TRUE(velmoraui::ViewNameStorable("Brakes & tyres: 2"));
  for (const char* bad : {"a[b", "a\tb", "a\nb", "a\rb"}) {
    EXPECT_FALSE(velmoraui::ViewNameStorable(bad)) << bad;
    // The writer refuses such a view before the file is touched, rather than leave out its field.
    std::vector<ViewDefinition> views(1);
    views[0].name = "View 1";
    views[0].channels[3] = bad;
    EXPECT_THROW(velmoraui::ViewDefinitionsText(views), platform::Error);
  }
}

}  // namespace

// A file that stops inside its last line (a view's name cut short) is refused, naming the file; the same
// bytes with their line end read.
TEST(ViewDefinitions, AFileCutInsideItsLastLineIsRefused) {
  testing_support::ScratchFolder folder;
  const std::string whole = File("[GROUPS COUNT]\t1\r\n[GROUP NAME1]\tBrakes\r\n");
  testing_support::WriteBytes(folder.File("customgroups.dat"), whole.substr(0, whole.size() - 4));
  std::vector<ViewDefinition> views;
  const testing_support::Raised r =
      testing_support::Catch([&] { velmoraui::ReadViewDefinitions(folder.File("customgroups.dat"), Spelling, views); });
  EXPECT_EQ(r.number, platform::err::kInputPastEndOfFile) << r.description;
  EXPECT_NE(r.description.find(folder.File("customgroups.dat")), std::string::npos) << r.description;
  EXPECT_TRUE(views.empty());
  testing_support::WriteBytes(folder.File("customgroups.dat"), whole);
  ASSERT_TRUE(velmoraui::ReadViewDefinitions(folder.File("customgroups.dat"), Spelling, views));
  EXPECT_EQ(views.at(0).name, "Brakes");
}

namespace {

// The names a read gives, worked out as the tabs' first way did it: every number tried from 1 against every
// tab, and every rename compared with every other tab.
std::vector<std::string> NamesAsOnceWorkedOut(std::vector<std::string> names, const std::vector<ViewDefinition>& read) {
  const auto folded = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const auto taken = [&](const std::string& name, std::size_t except) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (i != except && folded(names[i]) == folded(name)) return true;
    return false;
  };
  std::vector<std::string> out;
  for (std::size_t g = 0; g < read.size(); ++g) {
    std::size_t index = 0;
    if (g > 0) {
      std::string name;
      for (int k = 1;; ++k) {
        name = "View " + std::to_string(k);
        if (!taken(name, names.size())) break;
      }
      names.push_back(name);
      index = names.size() - 1;
    }
    const std::string& wanted = read[g].name;
    if (!wanted.empty() && wanted != names[index] && !taken(wanted, index) && velmoraui::ViewNameStorable(wanted))
      names[index] = wanted;
    out.push_back(names[index]);
  }
  return out;
}

}  // namespace

// The names the manager's start gives the views it reads, on reads made from a seed of names that clash by
// case, by number ("View 2", "view 02", "View 2 "), with the free numbers and with names no file keeps.
TEST(ViewDefinitions, TheNamesAReadGivesAreThoseEachTabAndRenameWouldTake) {
  const char* pool[] = {"", "View 1", "View 2", "view 3", "VIEW 4", "View 02", "View 2 ", "View", "View 0", "Brakes",
                        "brakes", "Tyres", "a[b", "View 10", "View 9999999999", "View x"};
  std::mt19937 random(20261225);
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<std::string> start{pool[random() % std::size(pool)]};
    if (start[0].empty()) start[0] = "View 1";
    std::vector<ViewDefinition> read(1 + random() % 14);
    for (auto& view : read) view.name = pool[random() % std::size(pool)];
    EXPECT_EQ(velmoraui::NamesAfterRead(start, read), NamesAsOnceWorkedOut(start, read));
  }
  // Names the tabs carry are unique without regard to case.
  std::vector<ViewDefinition> read(6);
  for (auto& view : read) view.name = "Same";
  const std::vector<std::string> names = velmoraui::NamesAfterRead({"View 1"}, read);
  EXPECT_EQ(names, (std::vector<std::string>{"Same", "View 1", "View 2", "View 3", "View 4", "View 5"}));
}
