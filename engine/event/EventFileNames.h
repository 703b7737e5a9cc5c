// Small helpers the event's sources share: line ends, file names of paths, the test that a name read
// from an event or dump file is a bare file name, and the comparison of folders.
#pragma once

#include <string>

namespace velmora::event_files {

inline constexpr const char* kCrLf = "\r\n";

/// The file name (with extension) of a path.
std::string FileNameOf(const std::string& path);
/// The folder of a path, ending in its separator ("" for a bare name).
std::string FolderOf(const std::string& path);
/// The file title (no folder, no extension) of a path.
std::string TitleOf(const std::string& path);
/// The extension of a path ("" for none).
std::string ExtensionOf(const std::string& path);
/// True for a plain file name: not empty, no folder separator, not "." or "..", no control character.
bool IsBareFileName(const std::string& name) noexcept;
/// True when a name names no component: empty or the file title "none" (after BlankIfNone).
bool IsNoComponent(const std::string& title);
/// Whether two folders are the same folder (the same existing folder, or the same text when either is missing).
bool SameFolder(const std::string& a, const std::string& b);
/// Whether two paths name the same file.
bool SamePath(const std::string& a, const std::string& b);
/// A folder with its final "/".
std::string WithSeparator(std::string folder);

}  // namespace velmora::event_files
