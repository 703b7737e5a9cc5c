// The measured-data import dialog's logic without windows: its stored settings, one import attempt (the
// columns read with the saved format, then the shell's overlay import), the closing question and the file
// dialog's start folder.
#pragma once

#include <functional>
#include <string>

namespace bku {
class CImportColumnData;
}

namespace velmoraui::measured {

/// Settings of "Velmora2", section "Import Settings".
inline constexpr const char* kSection = "Import Settings";
inline constexpr const char* kKeyFilename = "Filename";
inline constexpr const char* kKeyLapDistance = "LapDistance";
inline constexpr const char* kDefaultLapDistance = "Lap Distance";
inline constexpr int32_t kHelpTopic = 1223;
inline constexpr const char* kFileFilter = "ASCII files (*.asc)|*.asc|PRN files (*.prn)|*.prn|All files (*.*)|*.*";
inline constexpr const char* kCloseQuestion = "You have not successfully imported data (Step 4). Close anyway?";

struct Settings {
  std::string fileName;
  std::string lapDistance = kDefaultLapDistance;
};
/// The stored settings, defaults for keys not stored.
Settings ReadSettings();
/// Stores both settings (the overlay import reads "LapDistance" from there).
void WriteSettings(const Settings& settings);

/// The shell's overlay import of a file: true when the imported channels were made; `status` receives why
/// not.
using OverlayImport = std::function<bool(const std::string& path, std::string& status)>;

/// One import attempt.
struct Attempt {
  bool columnsRead = false;  ///< the importer holds the file's columns (the grid shows them)
  bool imported = false;     ///< the overlay import answered true
  std::string message;       ///< what to tell the user (empty: nothing)
};

/// Reads the file named in the box with the saved column format into `importer` (a regular file only), then
/// stores the settings and hands the path to the overlay import. Never raises: an unexpected error is told in
/// the message with the error's description.
Attempt RunImport(bku::CImportColumnData& importer, const Settings& boxes, const OverlayImport& overlay);

/// The error message of an unexpected failure.
std::string ImportErrorText(const std::string& description);

/// The file dialog's start folder: the folder part of the box, else the project folder.
std::string BrowseFolder(const std::string& fileBox, const std::string& projectFolder);

}  // namespace velmoraui::measured
