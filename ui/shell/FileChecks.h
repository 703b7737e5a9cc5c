// Checks on the files an unattended run reads and writes, and the clean-up of its scratch files. The
// checks of what is written or removed look at the path itself: a symbolic link is never taken for what
// it points to.
#pragma once

#include <string>

namespace velmoraui::FileChecks {

/// Whether anything (a file, a folder, a link, even a broken one) stands at the path.
bool Exists(const std::string& path);
/// A regular file (or a link to one) that the user can read.
bool IsReadableFile(const std::string& path);
/// A path the user may write an export to: its folder exists and is writable, and the path is either free
/// or a regular file (not a link) that the user can write. An empty folder part is the working folder.
bool IsWritableOutputPath(const std::string& path);
/// A folder (not a link) owned by the user that nobody else can write to.
bool IsPrivateFolder(const std::string& folder);
/// A regular file (not a link) owned by the user.
bool IsOwnRegularFile(const std::string& path);
/// Removes the file or link at the path itself when there is one; true when nothing is there afterwards.
bool RemoveFile(const std::string& path);
/// Deletes the regular files directly in the folder whose names begin with "VLTMP": no pattern through a
/// shell, no sub-folders, no links followed or removed. Answers how many were deleted; never raises.
int DeleteScratchFiles(const std::string& folder);

}  // namespace velmoraui::FileChecks
