// Reading the files the import dialogs show and import: regular files only, so that a typed path naming a
// pipe, a device or a folder is refused at once instead of blocking the program, and optionally only the
// start of a large file, cut at its last whole line. No GUI toolkit here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmoraui {

/// What was read of a file.
struct FileBytes {
  std::string bytes;       ///< the bytes read (up to the last line end when cut short)
  uint64_t size = 0;       ///< the file's whole size [bytes]
  uint64_t read = 0;       ///< the bytes kept of it
  bool truncated = false;  ///< only the start of the file was read
};

/// Reads a regular file whole (`maxBytes` 0) or its first `maxBytes` bytes, then cut after the last line end
/// (CR or LF) when there is one. False with `reason` ("... is not a regular file", "... cannot be read") for a
/// missing path, a folder, pipe, device or socket, or a read failure; nothing ever waits on a writer.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, FileBytes& out, std::string& reason);

/// A size for the user: "812 bytes", "4.0 KB", "52.4 MB".
std::string SizeText(uint64_t bytes);

}  // namespace velmoraui
