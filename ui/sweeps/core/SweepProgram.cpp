#include "sweeps/core/SweepProgram.h"

#include <memory>

#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "powertrain/Gearbox.h"
#include "results/COutputChannels.h"
#include "utilities/CLog.h"

namespace velmoraui {

namespace {

/// What the hooks of one sweep share of its lap workers: the workers while they live, and the event of the
/// run taken last (the copy it ran on), which the report reads instead of the program's modules.
struct WorkerRoad {
  std::weak_ptr<SweepLapWorkers> workers;
  std::shared_ptr<velmora::SimEvent> event;
};

/// Takes the next run the workers made through the run routine; true when it was run without error.
bool TakeWorkerRun(StartMain& p, SweepLapWorkers& workers, WorkerRoad& road) {
  const int32_t run = workers.NextToAwait();
  p.RunWhereTheEngineRuns([&workers, run] { workers.Await(run); });
  SweepLapOutcome o = workers.TakeAwaited();
  road.event.reset();
  if (!o.notMade.empty()) return false;
  if (o.event) {
    o.event->SetServices(p.Engine().Services());
    o.event->SetUnits(&p.Units());
  }
  road.event = o.event;
  bool ran = false;
  p.DoRunTaken(
      [&] {
        p.Engine().TakeRunResults(std::move(o.results), o.dataGood);
        if (!o.runLog.empty()) p.Engine().TakeRunLog(o.runLog);
        if (o.error) throw *o.error;
        ran = true;
      },
      o.event);
  return ran;
}

}  // namespace

SweepRunHooks ProgramSweepHooks(StartMain& program, const COutputChannels& channels, std::function<void()> engineStart,
                                int32_t workers) {
  (void)channels;
  SweepRunHooks h;
  StartMain* p = &program;
  auto ran = std::make_shared<bool>(false);
  auto road = std::make_shared<WorkerRoad>();
  if (!engineStart && workers != 0) {
    h.workers = [p, road, workers](const std::vector<CSweepControl*>& dims) -> std::shared_ptr<SweepLapWorkers> {
      road->event.reset();
      const std::shared_ptr<velmora::SimEvent> event = p->Engine().SimEvent();
      if (!event || !SweepLapWorkers::Possible(*event, dims)) return nullptr;
      // Asked once for the sweep; declined, every run asks again as it is run on the program's engine.
      event->Refresh();
      if (p->Host().DataValidityCheck(*event)) return nullptr;
      p->Engine().SetRunMode(p->RunModeOfEvent());
      auto made = std::make_shared<SweepLapWorkers>(p->Engine(), p->Modules(), dims, workers > 0 ? workers : p->App().SweepWorkers);
      road->workers = made;
      return made;
    };
  }
  h.run = [p, ran, engineStart, road] {
    if (const std::shared_ptr<SweepLapWorkers> w = road->workers.lock()) return TakeWorkerRun(*p, *w, *road);
    *ran = false;
    // The run counts as made only when the engine was started and returned without error: a declined
    // validity check never starts it, and then the last run's results are not this one's.
    p->SetRunStarter([p, ran, engineStart] {
      if (engineStart) engineStart();
      else p->Engine().RunStart();
      *ran = true;
    });
    p->DoRun();
    p->SetRunStarter({});
    return *ran;
  };
  h.dataGood = [p] { return p->Engine().IsDataGood(); };
  h.lapTime = [p] { return p->LapTimeGet(); };
  h.cancelEngine = [p] { p->RunCancel(); };
  h.sweepRunning = [p, road](bool on) {
    p->App().Sweeping = on;
    if (!on) road->event.reset();
  };
  h.busy = [p] { return p->App().Running || p->App().Sweeping; };
  h.ask = [p](const std::string& prompt, int buttons, const std::string& title) {
    return p->Messages().MessageShow(prompt, buttons, title);
  };
  h.message = [p](const std::string& text) { p->Messages().MessageShow(text, 48, "Parameter Sweep"); };
  h.clock = [] { return std::time(nullptr); };

  SweepReportContext& r = h.report;
  r.ask = h.ask;
  r.warn = [p](const std::string& text, const std::string& source) {
    p->Messages().MessageShow(text + "\r\n\r\nReported from " + source, 48, "Warning");
  };
  r.quiet = program.Messages().QuietMode();
  r.eventPath = [p] { return p->Engine().SimEvent() ? p->Engine().SimEvent()->Filepath() : std::string(); };
  r.results = [p] { return p->Engine().ResultsStates(0); };
  r.lapTime = h.lapTime;
  r.topGear = [p, road] {
    if (road->event) return road->event->GearboxModule().ChangeGearCount();
    return p->Modules().Gearbox() ? p->Modules().Gearbox()->ChangeGearCount() : 0;
  };
  r.unitsText = [p](double v, int32_t cls) { return p->Units().CExtStr(platform::Variant(v), cls); };
  r.unitsValue = [p](double v, int32_t cls) { return p->Units().CExtVal(v, cls, p->Units().Units(cls)); };
  const AppSetting& app = program.App();
  r.exportExtension = app.AutoExportFormat == 1 && !app.ExportCsvAsTxt ? "csv" : "txt";
  r.exportRun = [p](const std::string& path, const std::vector<int32_t>* indices) {
    const AppSetting& a = p->App();
    const double step = a.AutoExportBase == 1 ? a.AutoExportStepTime : a.AutoExportBase == 2 ? a.AutoExportStepDistance : 0;
    if (indices == nullptr)
      p->Engine().ResultsExportAllFormatted(path, a.AutoExportFormat, a.AutoExportBase, step);
    else
      p->Engine().ResultsExportFormatted(path, platform::LongArray::FromVector(*indices, 1), a.AutoExportFormat,
                                         a.AutoExportBase, step);
  };
  r.status = [p](const std::string& text) {
    if (p->StartupLog()) p->StartupLog()->AddEntry(text, bku::logNormal);
    p->Host().StatusMessage(text);
  };
  r.problem = h.message;
  r.applicationTitle = program.Engine().ApplicationTitle();
  r.clock = h.clock;
  return h;
}

}  // namespace velmoraui
