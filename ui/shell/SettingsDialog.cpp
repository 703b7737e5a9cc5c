// The options dialog's steps.
#include "shell/SettingsDialog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "shell/Caught.h"

namespace velmoraui {

namespace {

std::string WithoutTrailingSeparators(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool IsExistingAbsoluteFolder(const std::string& folder) {
  std::error_code ec;
  return !folder.empty() && folder.front() == '/' && std::filesystem::is_directory(folder, ec);
}

/// The polling period's box as seconds from 1 to 65, halves to the even neighbour.
int16_t PollingPeriodOf(const std::string& text) {
  double value = 0;
  if (!platform::TryParseNumber(text, value) || !std::isfinite(value)) value = 0;
  return static_cast<int16_t>(std::clamp(platform::RoundHalfEven(value), 1.0, 65.0));
}

/// The export step's box in internal units, none (with a message) unless it is a number above 0.
bool ExportStepOf(const std::string& text, int32_t unitsClass, const velmora::UnitsConverter& units, double& step,
                  std::vector<std::string>& messages) {
  double shown = 0;
  if (platform::TryParseNumber(text, shown) && std::isfinite(shown) && shown > 0) {
    try {
      const double internal = units.CIntVal(shown, unitsClass);
      if (std::isfinite(internal) && internal > 0) {
        step = internal;
        return true;
      }
    } catch (const std::exception& e) {
      LogCaught("SettingsDialog.ExportStepOf", e);
    }
  }
  messages.push_back("The export step must be a number greater than 0; \"" + text + "\" was not taken.");
  return false;
}

}  // namespace

void ExportStepShow(SettingsForm& form, const AppSettings& settings, const velmora::UnitsConverter& units) {
  form.exportStepEnabled = form.exportBase != 0;
  if (form.exportBase == 2) {
    form.exportStepUnit = units.UnitsName(velmora::eUCDistance);
    form.exportStep = units.CExtStr(platform::Variant(settings.AutoExportStepDistance), velmora::eUCDistance);
  } else if (form.exportBase == 1) {
    form.exportStepUnit = units.UnitsName(velmora::eUCTime);
    form.exportStep = units.CExtStr(platform::Variant(settings.AutoExportStepTime), velmora::eUCTime);
  } else {
    form.exportStepUnit.clear();
    form.exportStep.clear();
  }
}

SettingsForm SettingsShow(const AppSettings& s, const std::string& projectFolder, const velmora::UnitsConverter& units) {
  SettingsForm f;
  f.projectFolder = projectFolder;
  f.beep = s.BeepSet;
  f.logDiagnostics = s.LogDiagnostics;
  f.asymmetric = s.Asymmetric;
  f.copyComponentEdits = s.CopyComponentEdits;
  f.allowSeparateTopGearMaxRPM = s.AllowSeparateTopGearMaxRPM;
  f.buttonCaptions = s.ButtonCaptions;
  f.smallButtons = s.SmallButtons;
  f.plotThickLines = s.PlotThickLines;
  f.showFileExtensions = s.ShowFileExtensions;
  f.reportStatisticsOnly = s.ReportStatisticsOnly;
  f.autoRun = s.AutoRun;
  f.autoRunPeriod = std::to_string(s.AutoRunPeriod);
  f.autoExport = s.AutoExport;
  f.autoExportFolder = s.AutoExportFolder;
  f.autoExportUniqueFileNames = s.AutoExportUniqueFileNames;
  f.exportBase = (s.AutoExportBase >= 0 && s.AutoExportBase <= 2) ? s.AutoExportBase : 0;
  f.exportFormat = s.AutoExportFormat == 2 ? 2 : 1;
  f.loadLastEvent = !s.DontLoadLastEvent;
  ExportStepShow(f, s, units);
  return f;
}

std::vector<std::string> SettingsApply(AppSettings& s, const SettingsForm& f, const velmora::UnitsConverter& units,
                                       const SettingsEngine& engine, OptionsHost* host) {
  std::vector<std::string> messages;
  s.AllowSeparateTopGearMaxRPM = f.allowSeparateTopGearMaxRPM;
  s.Asymmetric = f.asymmetric;
  s.BeepSet = f.beep;
  s.LogDiagnostics = f.logDiagnostics;
  s.CopyComponentEdits = f.copyComponentEdits;
  if (!f.projectFolder.empty()) {
    const std::string present = engine.projectFolder ? engine.projectFolder() : std::string();
    if (WithoutTrailingSeparators(f.projectFolder) != WithoutTrailingSeparators(present)) {
      if (engine.running && engine.running()) {
        messages.push_back("The project folder cannot change while a run is in progress.");
      } else if (!IsExistingAbsoluteFolder(f.projectFolder)) {
        messages.push_back("The project folder must be an existing folder given with its full path; \"" +
                           f.projectFolder + "\" was not taken.");
      } else if (engine.changeProjectFolder) {
        try {
          engine.changeProjectFolder(f.projectFolder);
        } catch (...) {
          messages.push_back("The project folder \"" + f.projectFolder +
                             "\" could not be taken: " + platform::CurrentError().Description());
        }
      }
    }
  }
  s.ReportStatisticsOnly = f.reportStatisticsOnly;
  s.SmallButtons = f.smallButtons;
  s.ButtonCaptions = f.buttonCaptions;
  s.PlotThickLines = f.plotThickLines;
  s.ShowFileExtensions = f.showFileExtensions;
  s.AutoExport = f.autoExport;
  if (!f.autoExportFolder.empty()) s.AutoExportFolder = f.autoExportFolder;
  s.AutoExportUniqueFileNames = f.autoExportUniqueFileNames;
  // A step that is refused keeps the export base and both steps as they were.
  if (f.exportBase == 1) {
    double step = 0;
    if (ExportStepOf(f.exportStep, velmora::eUCTime, units, step, messages)) {
      s.AutoExportStepTime = step;
      s.AutoExportBase = 1;
    }
  } else if (f.exportBase == 2) {
    double step = 0;
    if (ExportStepOf(f.exportStep, velmora::eUCDistance, units, step, messages)) {
      s.AutoExportStepDistance = step;
      s.AutoExportBase = 2;
    }
  } else {
    s.AutoExportBase = 0;
  }
  s.AutoExportFormat = f.exportFormat == 2 ? 2 : 1;
  s.AutoRun = f.autoRun;
  s.AutoRunPeriod = PollingPeriodOf(f.autoRunPeriod);
  s.DontLoadLastEvent = !f.loadLastEvent;
  if (host != nullptr) {
    try {
      host->ResetUI(false);
    } catch (const std::exception& e) {
      // The settings are taken; the main window shows them at its next refresh.
      LogCaught("SettingsDialog.SettingsApply", e);
    }
  }
  return messages;
}

}  // namespace velmoraui
