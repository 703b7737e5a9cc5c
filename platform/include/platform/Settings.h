// The per-user settings store: values by application name, section and key, kept as one small
// INI-style file per application in $VELMORA_SETTINGS_DIR, else $XDG_CONFIG_HOME/velmora, else
// ~/.config/velmora. A file is replaced whole through a temporary file, so a crash never leaves
// half a file behind. A file is read again only when the one on disk is another than the one last read or
// written (its inode, size or time changed), so a start-up reading many keys reads it once; stores made
// within a SettingsBatch are written once, when the batch closes.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace platform {

/// The folder that holds the settings files.
std::string SettingsFolder();

/// The value stored under (application, section, key), or `defaultValue` when there is none.
std::string GetSetting(std::string_view application, std::string_view section, std::string_view key,
                       std::string_view defaultValue = {});
/// Whether a value is stored under (application, section, key).
bool HasSetting(std::string_view application, std::string_view section, std::string_view key);
/// Stores a value, creating the section and file as needed. Error 75 when the file cannot be written.
void SaveSetting(std::string_view application, std::string_view section, std::string_view key, std::string_view value);
/// Deletes one key, or the whole section when `key` is empty. Missing keys are no error.
void DeleteSetting(std::string_view application, std::string_view section, std::string_view key = {});
/// Every key and value of a section.
std::map<std::string, std::string> GetAllSettings(std::string_view application, std::string_view section);
/// The path of the application's settings file (for messages that name it).
std::string SettingsFile(std::string_view application);

/// While one is open, SaveSetting and DeleteSetting change the stores in memory (later lookups see them)
/// and the files are written once, when the outermost batch closes: many keys saved together cost one write
/// of each file instead of one a key. Batches nest; they are for one thread's bulk saves.
class SettingsBatch {
public:
  SettingsBatch();
  /// Closes the batch; an error of the writes is dropped (call Close to have it raised).
  ~SettingsBatch();
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;
  /// Closes the batch: the outermost writes every store changed within it, raising the first write's error
  /// (75 and the like, source "Settings.SaveSetting") after trying them all.
  void Close();

private:
  bool closed_ = false;
};

}  // namespace platform
