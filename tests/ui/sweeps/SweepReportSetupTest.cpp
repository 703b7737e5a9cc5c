// The sweep report's setup: a new setup, the report column count, the "SWEEPREPORT 1.0" text and file
// with channel names checked against the catalogue, and the refusals that leave the setup as it was.
#include <gtest/gtest.h>

#include "../UiTestSupport.h"
#include "SweepTestSupport.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "results/COutputChannels.h"
#include "sweeps/core/SweepReport.h"

namespace {

using testing_support::Catch;
using velmoraui::CSweepReport;

// Adds nothing to its base, which supplies the channel catalogue and the home folder; it gives
// these tests their own suite name. Each report is built on that catalogue, against which its
// channel names are checked.
class SweepReportSetup : public sweep_testing::ChannelsTest {};

TEST_F(SweepReportSetup, ANewSetupAndItsText) {
  CSweepReport report(channels_.get());
  // The single column is the lap time, which a new setup has switched on and writes as -1, the
  // text for true.
  EXPECT_EQ(report.ReportCount(), 1);
  const std::string state = report.State();
  EXPECT_NE(state.find("[FILEVERSION]\tSWEEPREPORT 1.0"), std::string::npos);
  EXPECT_NE(state.find("[REPORT LAPTIMES]\t-1"), std::string::npos);
  EXPECT_NE(state.find("[EXPORT CHANNEL COUNT]\t40"), std::string::npos);
  EXPECT_NE(state.find("[REPORT CHANNEL COUNT]\t40"), std::string::npos);
  // The closing bracket is left off on purpose: the search then covers channels 10 to 19 as well
  // as 1, yet does not match the COUNT line.
  EXPECT_EQ(state.find("[EXPORT CHANNEL 1"), std::string::npos);
  EXPECT_EQ(state.find("[REPORT CHANNEL 1"), std::string::npos);
}

// The count is one for the lap time, plus the set bits in the specials, plus the set bits of the
// channel's metrics when metrics are on. The first case gives 1 + 3 + 4 = 8. Bits beyond the known
// ones add nothing: metrics of 16 and specials of 8 both count as zero.
TEST_F(SweepReportSetup, ReportCountByBits) {
  struct Case {
    bool lap;
    int32_t specials;
    bool metrics;
    int32_t bits;
    int32_t count;
  };
  const std::vector<Case> cases = {{true, 7, true, 15, 8}, {true, 7, false, 15, 4}, {true, 0, true, 16, 1},
                                   {false, 2, true, 5, 3},  {true, 0, true, 0, 1},   {false, 8, false, 0, 0}};
  for (const Case& c : cases) {
    CSweepReport report(channels_.get());
    report.SetReportLaptime(c.lap);
    report.SetReportSpecials(c.specials);
    report.SetReportMetrics(c.metrics);
    // Lists are indexed by channel number from 1 to 40, hence 41 entries. Index 3 here is the
    // channel written as number 3 in the text.
    std::vector<std::string> names(41);
    std::vector<int32_t> bits(41);
    names[3] = "SP";
    bits[3] = c.bits;
    report.SetReportChannelsList(names);
    report.SetReportMetricsList(bits);
    EXPECT_EQ(report.ReportCount(), c.count) << c.specials << " " << c.bits;
  }
}

TEST_F(SweepReportSetup, TextRoundTripsAndUnknownChannelsReadEmpty) {
  CSweepReport report(channels_.get());
  report.SetOutputFolder("/tmp/out");
  report.SetExportResults(true);
  report.SetSaveReportFile(true);
  report.SetReportSpecials(5);
  report.SetReportMetrics(true);
  std::vector<std::string> names(41);
  std::vector<int32_t> bits(41);
  names[3] = "sp";  // the catalogue's own spelling is kept
  bits[3] = 6;
  names[7] = "RPM";
  bits[7] = 0;  // counts for nothing, still written
  report.SetReportChannelsList(names);
  report.SetReportMetricsList(bits);
  std::vector<std::string> exports(41);
  exports[2] = "QTIS";
  report.SetExportChannelsList(exports);

  CSweepReport back(channels_.get());
  back.SetState(report.State());
  EXPECT_EQ(back.OutputFolder(), "/tmp/out");
  EXPECT_TRUE(back.ExportResults());
  EXPECT_EQ(back.ReportSpecials(), 5);
  EXPECT_EQ(back.ReportChannelsList()[3], "SP");
  EXPECT_EQ(back.ReportMetricsList()[3], 6);
  EXPECT_EQ(back.ReportChannelsList()[7], "RPM");
  EXPECT_NE(back.State().find("[REPORT METRICS 7]\t0"), std::string::npos);
  EXPECT_EQ(back.ExportChannelsList()[2], "QTIS");
  EXPECT_EQ(back.ExportChannelsList()[1], "");
  // One for the lap time, two for specials 5 (bits 1 and 4) and two for SP's metrics 6 (bits 2 and
  // 4). RPM has no bits set and adds no column.
  EXPECT_EQ(back.ReportCount(), 1 + 2 + 2);

  const std::string text =
      "[FILEVERSION]\tSWEEPREPORT 1.0\r\n[REPORT CHANNEL COUNT]\t4\r\n[REPORT CHANNEL 3]\tNOSUCH\r\n"
      "[REPORT METRICS 3]\t15\r\n";
  // The same object is reused so that old values are there to be replaced: specials held 5 and
  // must read 0, since a missing entry takes its default and does not keep what was there.
  back.SetState(text);
  EXPECT_TRUE(back.ReportLaptime()) << "read as set when missing";
  EXPECT_EQ(back.ReportSpecials(), 0);
  EXPECT_EQ(back.ReportChannelsList()[3], "");
  // The metrics go with the name: an unknown channel loses its 15 too, so it cannot add columns to
  // the count.
  EXPECT_EQ(back.ReportMetricsList()[3], 0);
  EXPECT_EQ(back.State().find("NOSUCH"), std::string::npos);

  CSweepReport spelled(channels_.get());
  spelled.SetState(report.State());
  // The file path is tested against the text path: what is written and read back must give the
  // same state text.
  ASSERT_TRUE(spelled.DataWrite(home_.File("r.srs")));
  CSweepReport fromFile(channels_.get());
  ASSERT_TRUE(fromFile.DataRead(home_.File("r.srs")));
  EXPECT_EQ(fromFile.State(), spelled.State());
}

TEST_F(SweepReportSetup, BadTextsAreRefusedAndChangeNothing) {
  const std::string head = "[FILEVERSION]\tSWEEPREPORT 1.0\r\n[DEC SEP]\t.\r\n";
  struct Case {
    const char* what;
    std::string text;
    const char* named;
  };
  // The last member is a word the error must contain, so the user learns which entry is at fault.
  // Numbers are tried just past their limit: 41 channels where 40 fit, and 2147483648, one more
  // than a signed 32-bit integer holds.
  const std::vector<Case> cases = {
      {"another version", "[FILEVERSION]\tSWEEPREPORT 1.01\r\n", "SweepReport"},
      {"another type", "[FILEVERSION]\tSWEEPPARAM 1.0\r\n", "SweepReport"},
      {"empty", "", "SweepReport"},
      {"channel count above 40", head + "[REPORT CHANNEL COUNT]\t41\r\n[REPORT CHANNEL 1]\tSP\r\n", "REPORT CHANNEL COUNT"},
      {"export count 2^31", head + "[EXPORT CHANNEL COUNT]\t2147483648\r\n", "EXPORT CHANNEL COUNT"},
      {"specials not a number", head + "[REPORT SPECIALS]\tall\r\n", "REPORT SPECIALS"},
      {"output folder holding a lone CR", head + "[OUTPUT FOLDER]\t/data/out\rx\r\n", "OUTPUT FOLDER"},
      {"flag not finite", head + "[EXPORT RESULTS]\tnan\r\n", "EXPORT RESULTS"},
      {"metrics a fraction", head + "[REPORT CHANNEL COUNT]\t1\r\n[REPORT CHANNEL 1]\tSP\r\n[REPORT METRICS 1]\t1.5\r\n",
       "REPORT METRICS 1"},
  };
  CSweepReport report(channels_.get());
  // Values other than the defaults, so that a refused text which had already reset part of the
  // setup would show in the comparison.
  report.SetOutputFolder("/keep");
  report.SetReportSpecials(2);
  const std::string before = report.State();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing_support::Raised e = Catch([&] { report.SetState(c.text); });
    EXPECT_NE(e.number, 0);
    EXPECT_EQ(e.source, "SweepReport.LetState");
    EXPECT_NE(e.description.find(c.named), std::string::npos) << e.description;
    EXPECT_EQ(report.State(), before);
  }
  // Counts of 0 and -1 read no channel.
  report.SetState(head + "[REPORT CHANNEL COUNT]\t-1\r\n[REPORT CHANNEL 1]\tSP\r\n[REPORT METRICS 1]\t1\r\n");
  // The text does name a channel with metrics, but a count of -1 is taken as none, so those lines
  // are passed over without an error.
  EXPECT_EQ(report.ReportChannelsCount(), 0);
  const testing_support::Raised missing = Catch([&] { report.DataRead(home_.File("none.srs")); });
  EXPECT_EQ(missing.number, 53);
  EXPECT_EQ(missing.source, "SweepReport.DataRead");
  // The last line lacks its closing CR LF, which marks the file as cut short. It is refused with
  // 62, unlike the 53 for a file that is not there.
  testing_support::WriteBytes(home_.File("cut.srs"), head + "[OUTPUT FOLDER]\t/x");
  EXPECT_EQ(Catch([&] { report.DataRead(home_.File("cut.srs")); }).number, 62);
}

}  // namespace
