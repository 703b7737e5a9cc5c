// The report's contents without windows: the statistics, the lap report's sections and conditions, the
// manoeuvre report, and lines that fail leaving only themselves out.
#include <gtest/gtest.h>

#include "ChannelTestSupport.h"
#include "GraphTestSupport.h"
#include "foundation/UnitsClasses.h"
#include "results/ReportBuilder.h"

using namespace results_testing;
using velmoraui::ReportContext;

namespace {

class Report : public ::testing::Test {
protected:
  void SetUp() override {
    c_ = &h_.Built();
    qtis_ = c_->Item("QTIS")->Index();
    ldis_ = c_->Item("LDIS")->Index();
    sp_ = c_->Item("SP")->Index();
    // A lap of 10 states: 100 m and 2 s each, speed rising from 40 to 49 m/s.
    m_ = MatrixOf(298, 10, [&](int32_t ch, int32_t s) {
      if (ch == qtis_) return 2.0 * s;
      if (ch == ldis_) return 100.0 * s;
      if (ch == sp_) return 39.0 + s;
      return 0.5 * ch;
    });
    ctx_.date = "17/12/2026";
    ctx_.time = "16:00";
    ctx_.projectFolder = "/home/eng/{proj}/";
    ctx_.modules.event = "/home/eng/{proj}/sample.evt";
    ctx_.modules.track = "/home/eng/{proj}/circuit.trk";
    ctx_.modules.engine = "/home/eng/{proj}/engine.eng";
    ctx_.modules.energy = "/home/eng/{proj}/hybrid.egy";
    velmoraui::GearFigures g;
    g.gears = {{30, 20, 40}, {50, 40, 20}};
    g.topGearOnLimit = 90;
    g.timeOnRevLimit = 1;
    ctx_.gears = g;
    h_.units.SetUnitsName(velmora::eUCSpeed, "m/s");
  }
  std::string Text() {
    const auto view = velmora::ResultsView::Of(m_);
    return velmoraui::ToPlainText(
        velmoraui::BuildReport(ctx_, *c_, h_.units, view, velmoraui::PostProcessStats(*c_, view)));
  }
  bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  CatalogueHarness h_;
  velmoraui::COutputChannels* c_ = nullptr;
  int32_t qtis_ = 0, ldis_ = 0, sp_ = 0;
  platform::DoubleArray m_;
  ReportContext ctx_;
};

TEST_F(Report, StatisticsOfTheShownChannels) {
  c_->Item("SP")->SetStatus(-1);
  const auto view = velmora::ResultsView::Of(m_);
  const auto stats = velmoraui::PostProcessStats(*c_, view);
  // Channels in engine index order: SP's statistics at its place in that order.
  std::vector<int32_t> indices;
  for (const auto& ch : *c_) indices.push_back(ch->Index());
  std::sort(indices.begin(), indices.end());
  const auto at = static_cast<std::size_t>(std::find(indices.begin(), indices.end(), sp_) - indices.begin());
  EXPECT_DOUBLE_EQ(stats[at].minimum, 40);
  EXPECT_DOUBLE_EQ(stats[at].maximum, 49);
  EXPECT_DOUBLE_EQ(stats[at].mean, 44.5);
  EXPECT_NEAR(stats[at].standardDeviation, std::sqrt(82.5 / 9), 1e-12);  // sample, divisor n - 1
  for (std::size_t i = 0; i < stats.size(); ++i)
    if (i != at) {
      EXPECT_EQ(stats[i].maximum, 0) << i;
    }
  // A shown channel the results do not hold: refused.
  const auto narrow = MatrixOf(sp_ - 1, 10, [](int32_t, int32_t) { return 0.0; });
  EXPECT_THROW(velmoraui::PostProcessStats(*c_, velmora::ResultsView::Of(narrow)), platform::Error);
}

TEST_F(Report, TheLapReportTakesItsFiguresFromTheResultsShown) {
  c_->Item("SP")->SetStatus(-1);
  const std::string t = Text();
  EXPECT_EQ(t.rfind("RUN DETAILS\n", 0), 0u) << t;
  EXPECT_TRUE(Has(t, "Generated on 17/12/2026 at 16:00\n\nProject folder: /home/eng/{proj}/\nEvent: ./sample.evt"));
  EXPECT_TRUE(Has(t, "\nEngine module: ./engine.eng"));
  EXPECT_FALSE(Has(t, "Energy module: "));  // not in use
  EXPECT_TRUE(Has(t, "\nTrack module: ./circuit.trk"));
  EXPECT_TRUE(Has(t, "Lap time  0'20.000\"\n"));
  EXPECT_TRUE(Has(t, "Average speed 50.00m/s\n")) << t;  // 1000 m in 20 s, whatever the track says now
  EXPECT_TRUE(Has(t, "Speed at start/finish point 40.00 m/s\n"));
  EXPECT_TRUE(Has(t, "Gear \tShift up\tShift down\tEffective mass\n\tm/s\tm/s\t" + h_.units.UnitsName(velmora::eUCMass) +
                         "\n\n 1\t30.00\t20.00\t"));
  EXPECT_TRUE(Has(t, "\n 2\t50.00\t40.00\t"));
  EXPECT_TRUE(Has(t, "\n\nSpeed in top on rev limit is 90.00 m/s"));
  EXPECT_TRUE(Has(t, "Time spent on rev limit is 1.00 s (5.00% of total)\n"));
  EXPECT_TRUE(Has(t, "Energy used in accelerating through lap is "));
  EXPECT_TRUE(Has(t, "STATS\n" + std::string(40, '_') + "\n\nChannel\tMax\tMin\tMean\tStdDev\tUnits\n" +
                         c_->Item("SP")->LongName() + "\t49.00\t40.00\t44.50\t"));
  EXPECT_EQ(t.substr(t.size() - 18), "\n\n\n<END OF REPORT>");
}

TEST_F(Report, SectionsFollowTheirConditions) {
  // Statistics only: the STATS heading first.
  ctx_.statisticsOnly = true;
  std::string t = Text();
  EXPECT_EQ(t.rfind("STATS\n", 0), 0u) << t;
  EXPECT_TRUE(Has(t, "Channel\tMax\tMin\tMean\tStdDev\tUnits\n\n\n\n<END OF REPORT>"));  // no channel shown
  ctx_.statisticsOnly = false;
  // An all-electric car: no engine module line, the ENGINE section kept; a hybrid lists its energy module.
  ctx_.modules.engineInUse = false;
  ctx_.modules.energyInUse = true;
  t = Text();
  EXPECT_FALSE(Has(t, "Engine module: "));
  EXPECT_TRUE(Has(t, "\nEnergy module: ./hybrid.egy"));
  EXPECT_TRUE(Has(t, "ENGINE\n"));
  // A restored run without its own powertrain figures: no gears, no rev-limit line.
  ctx_.gears.reset();
  t = Text();
  EXPECT_FALSE(Has(t, "GEARS"));
  EXPECT_FALSE(Has(t, "rev limit"));
  EXPECT_TRUE(Has(t, "ENGINE\n"));
  // One change gear: the header lines and no gear rows.
  ctx_.gears = velmoraui::GearFigures{{}, 70, 0};
  t = Text();
  EXPECT_TRUE(Has(t, "\n\n\nSpeed in top on rev limit is 70.00 m/s")) << t;
  // A lap time of 0: the lines that divide by it are left out, their neighbours' line ends stay.
  for (int32_t s = 1; s <= 10; ++s) m_(qtis_, s) = 0;
  t = Text();
  EXPECT_FALSE(Has(t, "Average speed"));
  EXPECT_FALSE(Has(t, "Time spent on rev limit"));
  EXPECT_TRUE(Has(t, "Lap time  0'0.000\"\nSpeed at start/finish point"));
  // Another run mode: nothing.
  ctx_.runMode = 3;
  EXPECT_EQ(Text(), "");
  // A missing extra generic model line appears only when in use.
  ctx_.runMode = 4;
  ctx_.modules.extGenericUse = true;
  ctx_.modules.extGeneric = "/elsewhere/ext.dll";
  EXPECT_TRUE(Has(Text(), "\nExtGeneric module: /elsewhere/ext.dll"));
}

TEST_F(Report, TheManoeuvreReportShowsTheLastState) {
  ctx_.runMode = 2;
  ctx_.statisticsOnly = true;  // ignored here
  ctx_.modules.engineInUse = false;
  ctx_.modules.energyInUse = true;
  c_->Item("SP")->SetStatus(-1);
  const std::string t = Text();
  EXPECT_EQ(t.rfind("RUN DETAILS\n", 0), 0u);
  EXPECT_TRUE(Has(t, "\nEngine module: ./engine.eng"));  // listed whether in use or not
  EXPECT_FALSE(Has(t, "Energy module"));
  EXPECT_FALSE(Has(t, "Track module"));
  EXPECT_TRUE(Has(t, "CHANNEL VALUES\n" + std::string(40, '_') + "\n\nValues at:\n  Speed \t49.00 m/s\n"));
  EXPECT_TRUE(Has(t, "  Lateral acc. \t"));
  EXPECT_TRUE(Has(t, "\nChannel\tValue\tUnits\n" + c_->Item("SP")->LongName() + "\t49.00\tm/s\n"));
  EXPECT_TRUE(Has(t, "<END OF REPORT>"));
  // No states at all: every value line left out, the report still whole.
  c_->Item("SP")->SetStatus(0);
  m_ = platform::DoubleArray(platform::Bounds{1, 298}, platform::Bounds{1, 0});
  const std::string empty = Text();
  EXPECT_FALSE(Has(empty, "Speed \t"));
  EXPECT_TRUE(Has(empty, "Channel\tValue\tUnits\n\n\n\n<END OF REPORT>"));
}

}  // namespace
