// Measured data over the results: the import of a measured file and its resampling after every run.
#include <memory>

#include "control/SimControl.h"
#include "foundation/DataChannel.h"
#include "foundation/DataChannels.h"
#include "platform/MessageSink.h"
#include "platform/MousePointer.h"
#include "platform/Settings.h"
#include "results/OverlayData.h"
#include "shell/StartMain.h"
#include "utilities/CImportColumnData.h"

namespace velmoraui {

namespace {

int32_t LapDistanceChannel(const velmora::SimControl& engine) {
  try {
    return engine.Channels().Item(platform::Variant(std::string("LDIS")))->Index();
  } catch (...) {
    return 0;
  }
}

}  // namespace

OverlayContext StartMain::OverlayContextNow() const {
  return OverlayContext{Channels(), Units(), LapDistanceChannel(Engine()),
                        LapDistanceName(platform::GetSetting(kSettingsApplication, kImportSettingsSection,
                                                             kLapDistanceKey, kLapDistanceDefault))};
}

bool StartMain::OverlayResample(bku::CImportColumnData& import, platform::DoubleArray& results, std::string* reason) {
  try {
    if (!app_.ResultsAvailable || !import.LastImportSuccessful()) return false;
    std::string problem;
    if (ResampleOverlay(import, OverlayContextNow(), results, problem)) return true;
    if (reason != nullptr) *reason = problem;
    else messages_.MessageShow(problem, platform::mb::kExclamation | platform::mb::kOkOnly, "Import");
    return false;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    if (e.Number() == kAbandonError) return false;
    messages_.Report(std::string(), "An error occurred while trying to resample imported data.", std::string(),
                     eSevFatalProblem, &e);
  }
  return false;
}

bool StartMain::ImportOverlayData(const std::string& path, std::string* reason) {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  bool imported = false;
  try {
    host_.StatusMessage("Importing external data...");
    // The file is read into an importer of its own: the one the program holds, with the channels and rows
    // made of it, stays until the new file has been laid over the results.
    auto fresh = std::make_unique<bku::CImportColumnData>();
    fresh->SettingsReadFromRegistry();
    fresh->SetFilepath(path);
    std::string status;
    if (fresh->Import(status)) {
      if (!app_.ResultsAvailable) {
        // Nothing to lay it over yet: kept for the next run when the measured lap itself can be used.
        const std::string problem = MeasuredLapProblem(*fresh, OverlayContextNow().lapDistanceName);
        if (problem.empty()) overlay_ = std::move(fresh);
        else if (reason != nullptr) *reason = problem;
        else messages_.MessageShow(problem, platform::mb::kExclamation | platform::mb::kOkOnly, "Import");
      } else if (platform::DoubleArray laid = results_->Matrix(); OverlayResample(*fresh, laid, reason)) {
        ReplaceResults(RunResults::Of(std::move(laid), results_->LapTime()), reference_);
        overlay_ = std::move(fresh);
        Channels().DataRead(true);
        std::string sameAs;
        if (!Channels().ResetChannelSameAs(sameAs)) messages_.Report("ImportOverlayData", sameAs, std::string(), eSevWarning);
        host_.RefreshDisplay(0);
        imported = true;
      }
    } else {
      LogLine(status);
      if (reason != nullptr) *reason = status;
    }
    host_.StatusMessage("Finished importing external data");
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    if (e.Number() == kAbandonError) return false;
    messages_.Report("ImportOverlayData", "An error occurred while trying to import data.", std::string(),
                     eSevFatalProblem, &e);
  }
  return imported;
}

}  // namespace velmoraui
