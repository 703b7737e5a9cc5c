// Whole-file reading and writing. Writes that replace a file go through a temporary file beside
// it and a rename, so a failed or interrupted write never leaves half a file in place of a good one.
// No write follows a link.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Reads the whole file into `bytes`; false when it cannot be opened or read (bytes then hold what was read).
bool ReadFileBytes(const std::string& path, std::string& bytes);
/// Raises the file error naming the path and why (70 when the user may not read it, 53 when it is
/// missing, 75 for a folder or otherwise) when the file cannot be opened for reading.
void RequireReadable(const std::string& path);
/// Whether the file's last byte is a line end (LF); false for an empty or unreadable file.
bool EndsWithLineEnd(const std::string& path) noexcept;
/// Replaces (or creates) the file with `bytes` through a temporary file and a rename. A link, a folder or
/// any other non-file at the path is refused with 75 naming it, never written through.
/// Raises the file error (53 missing folder, 70 permission denied, 61 disk full, 75 otherwise).
void WriteFileAtomically(const std::string& path, std::string_view bytes);
/// Appends `bytes` to the file, creating it when missing; raises the file error. The file is opened
/// without following a link: a link or another non-file at the path is refused with 75 naming it.
void AppendToFile(const std::string& path, std::string_view bytes);
/// Creates the folder and its missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& path) noexcept;
/// Whether the path names an existing regular file (not a folder).
bool IsRegularFile(const std::string& path) noexcept;
/// Whether the path names an existing folder.
bool IsFolder(const std::string& path) noexcept;

}  // namespace platform
