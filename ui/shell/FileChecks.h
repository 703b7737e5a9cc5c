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
/// Why the path is no file the user can read ("no file or folder is there", "it is a folder", ...); empty
/// when it is one.
std::string InputFileProblem(const std::string& path);
/// A path the user may write an export to: its folder exists and is writable, and the path is either free
/// or a regular file (not a link) that the user can write. An empty folder part is the working folder.
bool IsWritableOutputPath(const std::string& path);
/// Why the user may not write an export to the path ("its folder ... does not exist", "it is a link", ...);
/// empty when it may.
std::string OutputPathProblem(const std::string& path);
/// Whether two paths name one file: the same device and inode where both exist (links and hard links
/// followed), else the same absolute path once the folders that exist are resolved.
bool SameFile(const std::string& a, const std::string& b);
/// Whether the path lies in the folder or in a folder below it (or is the folder), compared once the folders
/// that exist are resolved, links followed.
bool IsWithin(const std::string& path, const std::string& folder);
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
