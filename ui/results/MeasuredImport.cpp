// Settings and the import attempt of the measured-data import dialog.
#include "results/MeasuredImport.h"

#include "platform/Error.h"
#include "platform/Settings.h"
#include "results/ImportFiles.h"
#include "shell/AppSetting.h"
#include "utilities/CImportColumnData.h"

namespace velmoraui::measured {

Settings ReadSettings() {
  Settings s;
  s.fileName = platform::GetSetting(kSettingsApplication, kSection, kKeyFilename, "");
  s.lapDistance = platform::GetSetting(kSettingsApplication, kSection, kKeyLapDistance, kDefaultLapDistance);
  return s;
}

// RunImport calls this only once the columns were read, so a file that fails to read does not
// replace the stored name.
void WriteSettings(const Settings& settings) {
  platform::SaveSetting(kSettingsApplication, kSection, kKeyFilename, settings.fileName);
  platform::SaveSetting(kSettingsApplication, kSection, kKeyLapDistance, settings.lapDistance);
}

std::string ImportErrorText(const std::string& description) {
  return std::string("There was an error while importing data. Check your settings.") + "\r\r" + "Error was: " +
         description;
}

// The steps depend on each other: load the format, read the columns, store the settings, then run
// the overlay import. An error in the overlay step leaves columnsRead true, so the caller can
// still show the columns.
Attempt RunImport(bku::CImportColumnData& importer, const Settings& boxes, const OverlayImport& overlay) {
  Attempt attempt;
  try {
    importer.SettingsReadFromRegistry();
    // Set after the stored settings are loaded, so that the name in the box is the one in force.
    importer.SetFilepath(boxes.fileName);
    FileBytes file;
    std::string status;
    // The importer runs only if the file was read. Both write their reason to status, so one
    // message serves either failure.
    if (!ReadRegularFile(boxes.fileName, 0, file, status) || !importer.ImportBytes(std::move(file.bytes), status)) {
      attempt.message = status;
      return attempt;
    }
    attempt.columnsRead = true;
    WriteSettings(boxes);
    // Clears the importer's text, which would otherwise be shown as the reason of a failed overlay
    // import.
    status.clear();
    // An empty std::function is turned into a described error, which the handler below puts into
    // the message.
    if (!overlay) platform::Raise(platform::err::kInvalidProcedureCall, "frmImport.Import", "No overlay import is set");
    attempt.imported = overlay(boxes.fileName, status);
    if (!attempt.imported)
      attempt.message = status.empty() ? std::string("The measured data were not imported.") : status;
  } catch (...) {
    attempt.imported = false;
    attempt.message = ImportErrorText(platform::CurrentError().Description());
  }
  return attempt;
}

// Keeps the trailing slash: "/data/run1.asc" gives "/data/", while a bare "run1.asc" gives the
// project folder.
std::string BrowseFolder(const std::string& fileBox, const std::string& projectFolder) {
  const std::size_t slash = fileBox.find_last_of('/');
  if (slash == std::string::npos) return projectFolder;
  return fileBox.substr(0, slash + 1);
}

}  // namespace velmoraui::measured
