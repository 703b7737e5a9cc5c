/*
 * Connects a sweep to the running program by filling a SweepRunHooks with closures over one
 * StartMain. A run goes through DoRun with a temporary starter in place, and the closures of the
 * nested report context then read results, lap time and units from the same program. They hold a
 * plain pointer, so the program must outlive the hooks.
 */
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

SweepRunHooks ProgramSweepHooks(StartMain& program, const COutputChannels& channels, std::function<void()> engineStart) {
  (void)channels;
  SweepRunHooks h;
  StartMain* p = &program;
  // Shared on the heap because the run hook and the starter it installs are separate closures that
  // must see one flag, even after the hooks are copied.
  auto ran = std::make_shared<bool>(false);
  h.run = [p, ran, engineStart] {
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
  h.sweepRunning = [p](bool on) { p->App().Sweeping = on; };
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
  // Read once, while the hooks are built, as are the export extension and the application title;
  // the closures ask the program again at each call.
  r.quiet = program.Messages().QuietMode();
  r.eventPath = [p] { return p->Engine().SimEvent() ? p->Engine().SimEvent()->Filepath() : std::string(); };
  r.results = [p] { return p->Engine().ResultsStates(0); };
  r.lapTime = h.lapTime;
  r.topGear = [p] { return p->Modules().Gearbox() ? p->Modules().Gearbox()->ChangeGearCount() : 0; };
  r.unitsText = [p](double v, int32_t cls) { return p->Units().CExtStr(platform::Variant(v), cls); };
  r.unitsValue = [p](double v, int32_t cls) { return p->Units().CExtVal(v, cls, p->Units().Units(cls)); };
  const AppSetting& app = program.App();
  // Format 1 gives "csv" unless ExportCsvAsTxt is set; every other format gives "txt".
  r.exportExtension = app.AutoExportFormat == 1 && !app.ExportCsvAsTxt ? "csv" : "txt";
  r.exportRun = [p](const std::string& path, const std::vector<int32_t>* indices) {
    const AppSetting& a = p->App();
    // Base 1 takes the time step and base 2 the distance step; any other base passes a step of 0.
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
