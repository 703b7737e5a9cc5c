// The per-user settings store: values by application name, section and key, kept as one small
// INI-style file per application in $VELMORA_SETTINGS_DIR, else $XDG_CONFIG_HOME/velmora, else
// ~/.config/velmora. A file is replaced whole through a temporary file, so a crash never leaves
// half a file behind.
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

}  // namespace platform
