// Names and folders of event, module and dump files.
#include "event/EventFileNames.h"

#include <filesystem>

#include "foundation/MServices.h"
#include "utilities/CFile.h"

namespace velmora::event_files {

// Splits paths into their parts, tests names read from files, and compares paths by their
// normalised text. SameFolder and SamePath both go through Normal, which asks the file system
// about the part of a path that exists. IsBareFileName looks at the characters alone.
std::string FileNameOf(const std::string& path) {
  bku::CFile file;
  return file.ParseFileName(path);
}

std::string FolderOf(const std::string& path) {
  bku::CFile file;
  return file.ParseFileDir(path);
}

std::string TitleOf(const std::string& path) {
  bku::CFile file;
  return file.ParseFileTitle(path);
}

std::string ExtensionOf(const std::string& path) {
  bku::CFile file;
  return file.ParseFileExt(path);
}

bool IsBareFileName(const std::string& name) noexcept {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (c == '/' || c == '\\') return false;
    // The cast stops bytes from 0x80 up, as in UTF-8 names, from turning negative where char is
    // signed and passing for control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool IsNoComponent(const std::string& title) {
  const std::string name = MServices::BlankIfNone(title);
  return name.empty() || name == "none";
}

namespace {
std::string Normal(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
  // On an error the text alone is tidied: a/c/../b becomes a/b.
  if (ec) p = std::filesystem::path(path).lexically_normal();
  std::string text = p.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}
}  // namespace

bool SameFolder(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return a.empty() && b.empty();
  return Normal(a) == Normal(b);
}

bool SamePath(const std::string& a, const std::string& b) {
  // Unlike SameFolder, two empty paths do not match here.
  if (a.empty() || b.empty()) return false;
  return Normal(a) == Normal(b);
}

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace velmora::event_files
