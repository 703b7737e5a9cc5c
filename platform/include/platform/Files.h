// Whole-file reading and writing. Writes that replace a file go through a temporary file beside
// it and a rename, so a failed or interrupted write never leaves half a file in place of a good one.
// No write follows a link.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"

struct stat;

namespace platform {

/// Reads the whole file into `bytes`; false when it cannot be opened or read (bytes then hold what was read).
bool ReadFileBytes(const std::string& path, std::string& bytes);
/// As ReadFileBytes, and `st` what fstat gave for the file read (when true): one look at the file serves
/// both. A file that is no regular file is refused (a pipe without waiting for a writer).
bool ReadFileBytes(const std::string& path, std::string& bytes, struct stat& st);
/// Raises the file error naming the path and why (70 when the user may not read it, 53 when it is
/// missing, 75 for a folder or otherwise) when the file cannot be opened for reading.
void RequireReadable(const std::string& path);
/// The error RequireReadable raises for the path, as a value (none when the file can be opened for reading):
/// for a reader that reports its refusals rather than raising them.
std::optional<Error> UnreadableFileError(const std::string& path);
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

/// A folder held open for writing many files into it by their names: each call looks up the name alone,
/// not the folder's path again. Its writes keep the rules of WriteFileAtomically: a file appears or is
/// replaced only whole, and nothing is written through a link. Errors name the file by the folder's path
/// and its name.
class FolderWriter {
public:
  /// Opens the folder at `folder` (its path as given, the separator at its end or not); IsOpen tells whether
  /// it is a folder that could be opened. No leave to read it is needed.
  explicit FolderWriter(const std::string& folder);
  ~FolderWriter();
  FolderWriter(const FolderWriter&) = delete;
  FolderWriter& operator=(const FolderWriter&) = delete;
  bool IsOpen() const noexcept { return fd_ >= 0; }
  /// The folder's path ending in "/".
  const std::string& Path() const noexcept { return path_; }
  /// What stands at the name, as lstat gives it (a link itself, never what it leads to); false when nothing.
  bool Stat(const std::string& name, struct stat& st) const noexcept;
  /// Writes a file where nothing stands, with mode 0644: the file is written unnamed and takes its name
  /// only when whole, so that no half-written file ever stands there (a failure or crash on the way
  /// leaves no file at all); a name taken meanwhile, by a link or anything else, is refused (75) and
  /// nothing is replaced. Where the folder's file system takes no unnamed file, through a temporary
  /// file and a rename. Raises the file error as WriteFileAtomically does.
  void WriteNew(const std::string& name, std::string_view bytes);
  /// Replaces the regular file at the name through a temporary file and a rename, giving it `mode`.
  void Replace(const std::string& name, std::string_view bytes, mode_t mode);
  /// Removes the file at the name; false when it cannot.
  bool Remove(const std::string& name) noexcept;

private:
  /// Writes through a temporary file beside the name and a rename over it (one that replaces nothing
  /// unless `replace`).
  void WriteThroughTemporary(const std::string& name, std::string_view bytes, mode_t mode, bool replace);

  std::string path_;
  int fd_ = -1;
  /// Whether an unnamed file is tried first (false once the file system refused one).
  bool unnamed_ = true;
  /// How an unnamed file takes its name: 0 not known yet, 1 linked by its descriptor, 2 by its /proc path.
  int linkBy_ = 0;
  /// Whether a file made with mode 0644 has it (the process's umask, which nothing here changes, takes
  /// none of its bits): -1 not known yet.
  int madeWhole_ = -1;
};

}  // namespace platform
