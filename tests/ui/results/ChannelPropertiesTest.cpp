// The channel display properties files: what is written, what a read takes from a file, the in-place
// update of "channelimp.dat", and the folders no file is read from or written to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ChannelTestSupport.h"
#include "foundation/UnitsClasses.h"
#include "shell/MMessage.h"

using results_testing::CatalogueHarness;
using testing_support::Catch;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

namespace {

/// The lines of a file without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char ch : text) {
    if (ch == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += ch;
    }
  }
  if (!line.empty()) lines.push_back(line);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

/// A "channel.dat" with the given channel lines after the header.
std::string ChannelFile(const std::string& version, const std::string& fields) {
  return "[DEC SEP]\t.\r\n[FILEVERSION]\t" + version + "\r\n[COUNT]\t0\r\n" + fields;
}

TEST(ChannelPropertiesTest, WrittenBuiltInFileHoldsEveryChannelUnderTheEngineName) {
  CatalogueHarness h;
  auto& c = h.Built();
  EXPECT_TRUE(h.reports.empty());  // no file at the first start: nothing said
  const auto ax = c.Item("AX");
  ax->SetMin(-2.5);
  ax->SetMax(2.5);
  ax->SetAutoScale(true);
  ax->SetColor(12345);
  ax->SetSameAs("AY");
  c.DataWrite(false);
  const std::vector<std::string> lines = Lines(ReadBytes(h.File("channel.dat")));
  ASSERT_EQ(lines.size(), 3u + 298u);
  EXPECT_EQ(lines[0], "[DEC SEP]\t.");
  EXPECT_EQ(lines[1], "[FILEVERSION]\tCHANNEL 1.1");
  EXPECT_EQ(lines[2], "[COUNT]\t0");
  EXPECT_EQ(lines[3], "[Clf]\t0\t0\t0\t255\tnone");
  EXPECT_EQ(lines[4].substr(0, 6), "[Clr]\t");
  EXPECT_EQ(lines[6].substr(0, 5), "[Cd]\t");
  bool found = false;
  for (const std::string& l : lines) found = found || l == "[AX]\t-2.5\t2.5\t-1\t12345\tAY";
  EXPECT_TRUE(found);

  // Read back into a fresh catalogue, every setting returns.
  CatalogueHarness again;
  again.folder = h.folder;
  auto& c2 = again.Built();
  const auto ax2 = c2.Item("AX");
  EXPECT_EQ(ax2->Min(), -2.5);
  EXPECT_EQ(ax2->Max(), 2.5);
  EXPECT_TRUE(ax2->AutoScale());
  EXPECT_EQ(ax2->Color(), 12345);
  EXPECT_EQ(ax2->SameAs(), "AY");
  EXPECT_EQ(c2.Item("CLF")->SameAs(), "");
}

TEST(ChannelPropertiesTest, ReadTakesEachFieldWithItsDefaults) {
  struct Case {
    const char* field;  // the line of channel AX, or "" for none
    double min, max;
    bool autoScale;
    int32_t colour;
    const char* sameAs;
  };
  const Case cases[] = {
      {"", -100, 100, false, 255, "RPM"},                    // no field: scale -100 to 100, colour and link kept
      {"[AX]\t1\t2", 1, 2, false, 255, "RPM"},               // two values
      {"[AX]\t7", 7, 100, false, 255, "RPM"},                // one value: the minimum
      {"[AX]\t1\t2\t1\t99\tnone", 1, 2, true, 99, ""},
      {"[AX]\t1\t2\t-1\t99\tNone", 1, 2, true, 99, "None"},  // "None" is a name, not "none"
      {"[AX]\t1\t2\t0\t99\tAY", 1, 2, false, 99, "AY"},
      {"[AX]\t1\t\t1\t\t", 1, 100, true, 255, "RPM"},         // empty values take their position's default
      {"[AX]\t 1.5 \t2e1\t0\t16777215\tAY\textra", 1.5, 20, false, 16777215, "AY"},
  };
  for (const Case& k : cases) {
    CatalogueHarness h;
    auto& c = h.Built();
    const auto ax = c.Item("AX");
    ax->SetSameAs("RPM");
    WriteBytes(h.File("channel.dat"), ChannelFile("CHANNEL 1.1", std::string(k.field) + "\r\n[Clf]\t3\t4\t0\t1\tnone\r\n"));
    c.DataRead(false);
    EXPECT_TRUE(h.reports.empty()) << k.field;
    EXPECT_EQ(ax->Min(), k.min) << k.field;
    EXPECT_EQ(ax->Max(), k.max) << k.field;
    EXPECT_EQ(ax->AutoScale(), k.autoScale) << k.field;
    EXPECT_EQ(ax->Color(), k.colour) << k.field;
    EXPECT_EQ(ax->SameAs(), k.sameAs) << k.field;
    EXPECT_EQ(c.Item("CLF")->Max(), 4) << k.field;
  }
}

TEST(ChannelPropertiesTest, VersionsAcceptedAndRefused) {
  const std::pair<const char*, bool> versions[] = {
      {"CHANNEL 1.1", true}, {"CHANNEL 1.0", true}, {"CHANNEL 1.2", false}, {"CHANNEL 1", false}, {"UNITS 1.0", false}};
  for (const auto& [version, read] : versions) {
    CatalogueHarness h;
    auto& c = h.Built();
    WriteBytes(h.File("channel.dat"), ChannelFile(version, "[AX]\t1\t2\t0\t5\tnone\r\n"));
    c.DataRead(false);
    EXPECT_TRUE(h.reports.empty()) << version;
    EXPECT_EQ(c.Item("AX")->Color(), read ? 5 : 255) << version;
    EXPECT_EQ(c.Item("AX")->Max(), read ? 2 : 0) << version;
  }
}

TEST(ChannelPropertiesTest, ValueThatIsNoNumberIsRefusedAndChangesNothing) {
  // The last: a link that runs on over a line end into bytes of no field, which no file could hold again.
  static const char kRunOnLink[] = "[AX]\t1\t2\t0\t5\tnone\r\n\x02\0\0\x01\t2.5";
  const std::string bad[] = {"[AX]\t1\tlots\t0\t5\tnone", "[AX]\t1\t2\t0\t99999999999\tnone", "[AX]\tx",
                             std::string(kRunOnLink, sizeof(kRunOnLink) - 1)};
  for (const std::string& field : bad) {
    CatalogueHarness h;
    auto& c = h.Built();
    WriteBytes(h.File("channel.dat"), ChannelFile("CHANNEL 1.1", "[Clf]\t3\t4\t0\t1\tnone\r\n" + field + "\r\n"));
    EXPECT_EQ(Catch([&] { c.DataRead(false); }).number, velmoraui::kAbandonError) << field;
    ASSERT_EQ(h.reports.size(), 1u) << field;
    EXPECT_EQ(h.reports[0].source, "COutputChannels.ReadWriteChannelProperties");
    EXPECT_EQ(h.reports[0].text, "An error occurred attempting to read channel data");
    EXPECT_EQ(h.reports[0].severity, velmoraui::eSevFatalProblem);
    EXPECT_NE(h.reports[0].errorDescription.find("channel.dat"), std::string::npos) << field;
    EXPECT_NE(h.reports[0].errorDescription.find("\"AX\""), std::string::npos) << field;
    // The channel read before the bad one keeps its old settings too.
    EXPECT_EQ(c.Item("CLF")->Max(), 0) << field;
    EXPECT_EQ(c.Item("CLF")->Color(), 255) << field;
  }
}

TEST(ChannelPropertiesTest, ImportedFileIsUpdatedInPlace) {
  CatalogueHarness h;
  auto& c = h.Built();
  WriteBytes(h.File("channelimp.dat"), "[DEC SEP]\t.\r\n[FILEVERSION]\tCHANNEL 1.1\r\n[COUNT]\t0\r\n"
                                       "[Old Column]\t1\t2\t0\t3\tnone\r\n[Damper FL]\t5\t6\t0\t7\tnone\r\n");
  const auto d = c.CreateImportedChannel("Damper FL");
  c.DataRead(true);
  EXPECT_EQ(d->Min(), 5);
  EXPECT_EQ(d->Color(), 7);
  d->SetMax(60);
  const auto e = c.CreateImportedChannel("Empty");  // neither written nor read
  c.CreateImportedChannel("Speed GPS");
  c.DataWrite(true);
  const std::vector<std::string> lines = Lines(ReadBytes(h.File("channelimp.dat")));
  const std::vector<std::string> expected = {"[DEC SEP]\t.",         "[Old Column]\t1\t2\t0\t3\tnone",
                                             "[COUNT]\t0",           "[Damper FL]\t5\t60\t0\t7\tnone",
                                             "[Speed GPS]\t0\t0\t0\t2\tnone", "[FILEVERSION]\tCHANNEL 1.1"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(e->Group(), 7);

  // A new file holds the header, the channels and the version last.
  CatalogueHarness fresh;
  auto& f = fresh.Built();
  f.CreateImportedChannel("Damper FL");
  f.DataWrite(true);
  const std::vector<std::string> newLines = Lines(ReadBytes(fresh.File("channelimp.dat")));
  const std::vector<std::string> newExpected = {"[DEC SEP]\t.", "[COUNT]\t0", "[Damper FL]\t0\t0\t0\t2\tnone",
                                                "[FILEVERSION]\tCHANNEL 1.1"};
  EXPECT_EQ(newLines, newExpected);
}

TEST(ChannelPropertiesTest, ImportedChannelsOfOneLongNameShareTheirField) {
  CatalogueHarness h;
  auto& c = h.Built();
  const auto first = c.CreateImportedChannel("Damper FL");
  const auto second = c.CreateImportedChannel("Damper FL");
  first->SetColor(111);
  second->SetColor(222);
  c.DataWrite(true);
  first->SetColor(0);
  c.DataRead(true);
  EXPECT_EQ(first->Color(), 222);  // the later one in catalogue order was written
  EXPECT_EQ(second->Color(), 222);
  // The built-in file holds no imported channel, the imported file no built-in one.
  c.DataWrite(false);
  EXPECT_EQ(ReadBytes(h.File("channel.dat")).find("Damper FL"), std::string::npos);
  EXPECT_EQ(ReadBytes(h.File("channelimp.dat")).find("[Clf]"), std::string::npos);
}

TEST(ChannelPropertiesTest, NoFileUnderAMissingEmptyOrRelativeFolder) {
  CatalogueHarness h;
  auto& c = h.Built();
  // A folder that does not exist: the fatal problem with "write", the caller's operation abandoned.
  h.folder = h.scratch.Path() + "gone/";
  EXPECT_EQ(Catch([&] { c.DataWrite(false); }).number, velmoraui::kAbandonError);
  ASSERT_EQ(h.reports.size(), 1u);
  EXPECT_EQ(h.reports[0].text, "An error occurred attempting to write channel data");
  EXPECT_EQ(h.reports[0].severity, velmoraui::eSevFatalProblem);
  EXPECT_FALSE(std::filesystem::exists(h.folder));

  // An unsaved event (no folder) or a relative one never reaches the working folder.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(h.scratch.Path());
  for (const char* folder : {"", "./", "sub/"}) {
    h.folder = folder;
    h.reports.clear();
    c.DataWrite(false);
    c.DataWrite(true);
    c.DataRead(false);
    std::string message;
    c.ResetChannelSameAs(message);
    EXPECT_TRUE(h.reports.empty()) << folder;
  }
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(std::filesystem::exists(h.scratch.File("channel.dat")));
  EXPECT_FALSE(std::filesystem::exists(h.scratch.File("channelimp.dat")));
}

TEST(ChannelPropertiesTest, ScalesOfTheFileAreInTheProjectUnits) {
  CatalogueHarness h;
  auto& c = h.Built();
  const auto sp = c.Item("SP");
  h.units.SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_m_per_s);
  c.ResetChannelUnitsInfo();
  sp->SetMin(0);
  sp->SetMax(100);  // m/s
  // The project's units change to km/h before the write (units dialog not yet confirmed to the catalogue).
  h.units.SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_kph);
  c.DataWrite(false);
  bool found = false;
  for (const std::string& l : Lines(ReadBytes(h.File("channel.dat")))) found = found || l == "[SP]\t0\t360\t0\t16711680\tnone";
  EXPECT_TRUE(found);
  // Read while the cached units are still m/s: after the refresh the range is 0 to 360 km/h, not 1296.
  h.units.SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_m_per_s);
  c.ResetChannelUnitsInfo();
  h.units.SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_kph);
  c.DataRead(false);
  c.ResetChannelUnitsInfo();
  EXPECT_DOUBLE_EQ(sp->Max(), 360);
}

}  // namespace
