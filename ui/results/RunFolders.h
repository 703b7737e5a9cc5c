// The project's History folder and its run folders on disk: which project folders may hold one, the
// time-stamped names, making a new run folder, listing them, and deleting only what the program made.
// Deleting never follows a link and never descends into a folder. No GUI toolkit here.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace velmoraui::runfolders {

inline constexpr const char* kHistoryFolder = "History";
/// The most run folders one second of saving may make: the first under the bare time stamp, the others
/// with the suffix ".02" to ".99", so that the names still sort in time order.
inline constexpr int kMaxFoldersPerSecond = 99;

/// Whether the project folder may hold a History: an absolute path of an existing folder.
bool IsUsableProjectFolder(const std::string& projectFolder);
/// The History folder of a project folder (no final separator).
std::string HistoryFolderOf(const std::string& projectFolder);
/// A bare name: not empty, no "/" or "\", not "." or "..".
bool IsBareName(std::string_view name) noexcept;
/// The name of the `k`-th run folder (from 1) saved in the second `t`: "yyyy-mm-dd hh.mm.ss" in local time,
/// from the second on followed by "." and two digits.
std::string RunFolderName(std::time_t t, int k);
/// Whether a name is a run folder's: a time stamp, optionally with the suffix of RunFolderName.
bool IsRunFolderName(std::string_view name) noexcept;

/// Makes a new, empty run folder for a run saved at `t` (History first, when missing) and answers its path.
/// A name already taken gets the next suffix. Raises 76 for a project folder that may hold no History, 75
/// when History is no folder or a folder cannot be made, 58 when every name of that second is taken.
std::string MakeRunFolder(const std::string& projectFolder, std::time_t t);
/// The names of the folders in the project's History (links to folders too), bare names only, in ascending
/// order; none without a History or with a project folder that may hold none.
std::vector<std::string> ListRunFolders(const std::string& projectFolder);

/// Deletes a run folder of the project's History when the program made it: a direct child of History (both
/// resolved), a real folder and not a link, named as a run folder and holding a regular "metadata.txt" of
/// "METADATA 1.0" (the last not asked of a folder that a failing save has just made). Only the regular files
/// and links directly in it are removed ("metadata.txt" first, links as links), then the emptied folder.
/// Answers "" when the folder is gone, otherwise why it, or what in it, was left in place. Never raises.
std::string DeleteRunFolder(const std::string& projectFolder, const std::string& runFolder, bool justMade = false);
/// Removes the project's History when it is an empty folder. Answers "" when it is gone or was never there,
/// otherwise why it was kept. Never raises.
std::string RemoveHistoryIfEmpty(const std::string& projectFolder);

}  // namespace velmoraui::runfolders
