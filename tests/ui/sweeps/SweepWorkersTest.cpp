// A sweep whose laps are made on worker threads: the report file, the per-run exports, the runs recorded and
// not made and the run history are the same on 1 and on 8 workers, and the same as the sweep made on the
// program's own engine, for 1-D and 2-D sweeps, file lists, values that cannot be set, and Skip, End and
// Cancel at fixed runs; the swept modules are as they were afterwards, and a history run restored runs again
// to the lap time it was recorded with; each run's log joins the program's log history.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../UiTestSupport.h"
#include "SweepTestSupport.h"
#include "TestSupport.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "results/CRun.h"
#include "sweeps/core/SweepProgram.h"
#include "sweeps/core/SweepSetup.h"
#include "vehicle/Aero.h"
#include "vehicle/TyreSet.h"

namespace {

namespace fs = std::filesystem;
using velmoraui::CSweepControl;

/// What a sweep left: the report file, the exports by name, the runs recorded and not made, the history's
/// lap times in order, and the problems.
struct SweepOutput {
  std::string report;
  std::vector<std::pair<std::string, std::string>> exports;
  std::vector<int32_t> recorded;
  std::vector<int32_t> notMade;
  std::vector<double> history;
  std::vector<std::string> problems;
};

/// One case: the set-up of the dimensions and what happens at which run (before it is taken).
struct SweepCase {
  const char* name;
  std::function<int32_t(velmoraui::SweepSetup&, velmoraui::CSweepParams&, const std::string& folder)> setUp;
  std::function<void(velmoraui::SweepRunner&)> atRun = [](velmoraui::SweepRunner&) {};
  /// The program's own engine runs the runs after one whose value could not be set with the value before it
  /// (it sets only values that change); the workers set every run's whole combination and make none of them.
  bool ownRunsUnsetValues = false;
};

/// An export without its line of the time it was written.
std::string WithoutExportTime(const std::string& bytes) {
  const std::string mark = "' Export time=";
  const std::size_t at = bytes.find(mark);
  if (at == std::string::npos) return bytes;
  return bytes.substr(0, at) + bytes.substr(bytes.find("\r\n", at));
}

/// The sweep's files without the lines that name the folder they were written to.
std::string WithoutFolder(std::string text, const std::string& folder) {
  for (std::size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "<out>");
  return text;
}

class SweepWorkers : public sweep_testing::SampleEventTest {
protected:
  /// Runs the case on `workers` workers (0: on the program's engine), into a fresh output folder.
  SweepOutput Sweep(const SweepCase& c, int32_t workers) {
    const std::string out = home_.File("out " + std::to_string(workers));
    velmoraui::SweepSetup setup(&program_->SweepParams(), channels_.get());
    const int32_t dims = c.setUp(setup, program_->SweepParams(), home_.File("event"));
    setup.SetDimensionCount(dims);
    velmoraui::CSweepReport& report = setup.Report();
    report.SetOutputFolder(out);
    report.SetExportResults(true);
    report.SetSaveReportFile(true);
    report.SetReportSpecials(velmoraui::eSpecialGearChanges | velmoraui::eSpecialTopGearRpm | velmoraui::eSpecialLimiterTime);
    report.SetReportMetrics(true);
    std::vector<std::string> names(41);
    std::vector<int32_t> bits(41);
    names[1] = "SP";
    bits[1] = velmoraui::eMetricMin | velmoraui::eMetricMax | velmoraui::eMetricMean;
    names[2] = "TDIFF";
    bits[2] = velmoraui::eMetricMin | velmoraui::eMetricMax;
    report.SetReportChannelsList(names);
    report.SetReportMetricsList(bits);

    // Every sweep's first run against the same run before it.
    program_->DoRun();
    const int32_t historyBefore = program_->History().RunCount();
    std::unique_ptr<velmoraui::SweepRunner> runner;
    // What happens at a run: inside the program's engine's run, or before a worker's run is taken.
    std::function<void()> engineStart;
    if (workers == 0)
      engineStart = [&] {
        c.atRun(*runner);
        program_->Engine().RunStart();
      };
    velmoraui::SweepRunHooks hooks = velmoraui::ProgramSweepHooks(*program_, *channels_, engineStart, workers);
    EXPECT_EQ(static_cast<bool>(hooks.workers), workers != 0);
    hooks.clock = [] { return std::time_t{1'800'000'000}; };
    hooks.report.clock = hooks.clock;
    if (workers != 0)
      hooks.run = [&runner, &c, run = hooks.run] {
        c.atRun(*runner);
        return run();
      };
    runner = std::make_unique<velmoraui::SweepRunner>(std::array<CSweepControl*, 2>{&setup.Slot(1), &setup.Slot(2)}, dims,
                                                      report, std::move(hooks));
    EXPECT_TRUE(runner->Start()) << c.name;
    SweepOutput o;
    o.problems = runner->Problems();
    const std::string reportPath = out + "/sample Sweep Report.txt";
    if (fs::exists(reportPath)) o.report = testing_support::ReadBytes(reportPath);
    if (fs::is_directory(out))
      for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().filename().string().find(" Run ") != std::string::npos)
          o.exports.emplace_back(entry.path().filename().string(),
                                 WithoutExportTime(testing_support::ReadBytes(entry.path().string())));
    std::sort(o.exports.begin(), o.exports.end());
    for (int32_t j = 1; j <= runner->TotalRuns(); ++j)
      if (report.Recorded(j)) o.recorded.push_back(j);
    for (const auto& [run, why] : runner->RunsNotMade()) o.notMade.push_back(run);
    for (int32_t n = historyBefore + 1; n <= program_->History().RunCount(); ++n)
      o.history.push_back(program_->History().Run(n)->LapTime());
    return o;
  }
};

TEST_F(SweepWorkers, EightWorkersGiveWhatOneAndTheProgramsOwnEngineGive) {
  const auto range = [](CSweepControl& d, velmoraui::CSweepParams& p, const char* name, double a, double b, double step) {
    d.SetParam(p.Item(name));
    d.SetRangeStart(a);
    d.SetRangeEnd(b);
    d.SetRangeStep(step);
  };
  const std::vector<SweepCase> cases = {
      {"1-D range of 12",
       [&](velmoraui::SweepSetup& s, velmoraui::CSweepParams& p, const std::string&) {
         range(s.Slot(1), p, "Drag modifier", 89, 111, 2);
         return 1;
       }},
      {"2-D tyre files by drag, 3 x 4",
       [&](velmoraui::SweepSetup& s, velmoraui::CSweepParams& p, const std::string&) {
         s.Slot(1).SetParam(p.Item("Tyre component FL"));
         s.Slot(1).StringAdd("tyre-front", 0);
         s.Slot(1).StringAdd("tyre-rear", 0);
         s.Slot(1).StringAdd("tyre-front", 0);
         range(s.Slot(2), p, "Drag modifier", 94, 106, 4);
         return 2;
       }},
      {"a tyre that cannot be read is not run",
       [&](velmoraui::SweepSetup& s, velmoraui::CSweepParams& p, const std::string&) {
         s.Slot(1).SetParam(p.Item("Tyre component FL"));
         s.Slot(1).StringAdd("tyre-rear", 0);
         s.Slot(1).StringAdd("missing", 0);
         s.Slot(1).StringAdd("tyre-front", 0);
         range(s.Slot(2), p, "Fixed aero Cz", 3.0, 3.4, 0.2);
         return 2;
       },
       [](velmoraui::SweepRunner&) {}, true},
      {"Skip at runs 3 and 7",
       [&](velmoraui::SweepSetup& s, velmoraui::CSweepParams& p, const std::string&) {
         range(s.Slot(1), p, "Fixed aero Cz", 2.8, 3.8, 0.1);
         return 1;
       },
       [](velmoraui::SweepRunner& r) {
         if (r.CurrentRun() == 3 || r.CurrentRun() == 7) r.SkipRun();
       }},
      {"End during run 5 of 12",
       [&](velmoraui::SweepSetup& s, velmoraui::CSweepParams& p, const std::string&) {
         range(s.Slot(1), p, "Min time in gear", 0.1, 0.3, 0.1);
         range(s.Slot(2), p, "Drag modifier", 94, 106, 4);
         return 2;
       },
       [](velmoraui::SweepRunner& r) {
         if (r.CurrentRun() == 5) r.EndSweep();
       }},
  };
  const velmoraui::ModuleRefs& m = program_->Modules();
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string aero = m.Aero()->State();
    const std::string tyres = m.TyreSet()->State();
    const std::string tyreFL = m.TyreSet()->Tyres(velmora::ePosFL).State();
    const SweepOutput own = Sweep(c, 0);
    const SweepOutput one = Sweep(c, 1);
    const SweepOutput eight = Sweep(c, 8);
    ASSERT_FALSE(one.report.empty());
    EXPECT_TRUE(one.problems.empty()) << one.problems.front();
    EXPECT_FALSE(one.recorded.empty());
    EXPECT_TRUE(WithoutFolder(one.report, home_.File("out 1")) == WithoutFolder(eight.report, home_.File("out 8")))
        << "1 worker:\n" << one.report << "\n8 workers:\n" << eight.report;
    EXPECT_EQ(one.recorded, eight.recorded);
    EXPECT_EQ(one.notMade, eight.notMade);
    EXPECT_EQ(one.history, eight.history) << "the history is not in the sweep's order";
    ASSERT_EQ(one.exports.size(), eight.exports.size());
    for (std::size_t i = 0; i < one.exports.size(); ++i) {
      EXPECT_EQ(one.exports[i].first, eight.exports[i].first);
      EXPECT_TRUE(one.exports[i].second == eight.exports[i].second) << one.exports[i].first;
    }
    if (c.ownRunsUnsetValues) {
      EXPECT_EQ(one.notMade, (std::vector<int32_t>{4, 5, 6}));
      EXPECT_EQ(own.notMade, (std::vector<int32_t>{4}));
    } else {
      EXPECT_TRUE(WithoutFolder(one.report, home_.File("out 1")) == WithoutFolder(own.report, home_.File("out 0")))
          << "workers:\n" << one.report << "\nthe program's engine:\n" << own.report;
      EXPECT_EQ(one.recorded, own.recorded);
      EXPECT_EQ(one.notMade, own.notMade);
      EXPECT_EQ(one.history, own.history);
      ASSERT_EQ(one.exports.size(), own.exports.size());
      for (std::size_t i = 0; i < one.exports.size(); ++i)
        EXPECT_TRUE(one.exports[i].second == own.exports[i].second) << one.exports[i].first << " differs from the program's own";
    }
    EXPECT_EQ(m.Aero()->State(), aero);
    EXPECT_EQ(m.TyreSet()->State(), tyres);
    EXPECT_EQ(m.TyreSet()->Tyres(velmora::ePosFL).State(), tyreFL);
  }
}

TEST_F(SweepWorkers, CancelDiscardsOnAnyNumberOfWorkers) {
  const SweepCase c{"Cancel during run 4",
                    [](velmoraui::SweepSetup& s, velmoraui::CSweepParams& p, const std::string&) {
                      s.Slot(1).SetParam(p.Item("Fixed aero Cz"));
                      s.Slot(1).SetRangeStart(2.8);
                      s.Slot(1).SetRangeEnd(3.8);
                      s.Slot(1).SetRangeStep(0.1);
                      return 1;
                    },
                    [](velmoraui::SweepRunner& r) {
                      if (r.CurrentRun() == 4) {
                        EXPECT_TRUE(r.CancelSweep());
                      }
                    }};
  host_.answer = 6;  // Yes
  const double cz = program_->Modules().Aero()->FixedCz();
  for (int32_t workers : {1, 8}) {
    SCOPED_TRACE(workers);
    const SweepOutput o = Sweep(c, workers);
    EXPECT_TRUE(o.report.empty());
    EXPECT_TRUE(o.exports.empty()) << o.exports.front().first;
    EXPECT_TRUE(o.recorded.empty());
    EXPECT_EQ(o.history.size(), 3u) << "runs 1 to 3 were taken, no more";
    EXPECT_EQ(program_->Modules().Aero()->FixedCz(), cz);
    EXPECT_FALSE(program_->App().Sweeping);
  }
}

TEST_F(SweepWorkers, AHistoryRunOfAWorkerRunsAgainToItsLapTime) {
  const SweepCase c{"drag", [](velmoraui::SweepSetup& s, velmoraui::CSweepParams& p, const std::string&) {
                      s.Slot(1).SetParam(p.Item("Drag modifier"));
                      s.Slot(1).SetRangeStart(80);
                      s.Slot(1).SetRangeEnd(120);
                      s.Slot(1).SetRangeStep(20);
                      return 1;
                    }};
  const std::string historyLog = program_->Engine().ProjectFolder() + "log history.txt";
  const auto logged = [&] {
    const std::string text = fs::exists(historyLog) ? testing_support::ReadBytes(historyLog) : std::string();
    int32_t n = 0;
    for (std::size_t at = 0; (at = text.find("Log started at", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  const int32_t before = logged();
  const SweepOutput o = Sweep(c, 8);
  EXPECT_EQ(logged(), before + 4) << "the lap before the sweep and each of its runs are in the program's log history";
  ASSERT_EQ(o.history.size(), 3u);
  EXPECT_LT(o.history[0], o.history[2]) << "less drag is a faster lap";
  const int32_t last = program_->History().RunCount();
  program_->RunRestore(*program_->History().Run(last - 2));
  EXPECT_DOUBLE_EQ(program_->Modules().Aero()->DragModifier(), 0.8);
  program_->DoRun();
  EXPECT_EQ(program_->LapTimeGet(), o.history[0]);
}

}  // namespace
