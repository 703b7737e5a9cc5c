// The library's folders and message boxes.
#include "utilities/Common.h"

#include <cstdlib>
#include <mutex>

#include "platform/Shell.h"

namespace bku {

namespace {
std::mutex gMutex;
std::string gSelfTestFolder;

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}
}  // namespace

std::string LibraryFolder() {
  static const std::string folder = platform::ModuleFolder(reinterpret_cast<const void*>(&LibraryFolder));
  return folder;
}

namespace {
// Made absolute while the library is being loaded, as the loader found it: the working folder may change later.
[[maybe_unused]] const std::string gFolderAtLoad = LibraryFolder();
}  // namespace

std::string SelfTestFolder() {
  {
    std::lock_guard lock(gMutex);
    if (!gSelfTestFolder.empty()) return gSelfTestFolder;
  }
  if (const char* env = std::getenv("VELMORA_SELFTEST_DIR"); env != nullptr && *env != '\0') return WithSlash(env);
  return LibraryFolder() + "self test/";
}

void SetSelfTestFolder(const std::string& folder) {
  std::lock_guard lock(gMutex);
  gSelfTestFolder = WithSlash(folder);
}

platform::MsgBoxResult LibraryMessage(const std::string& prompt, int style) {
  return platform::ShowMessage(prompt, style, kAppTitle);
}

}  // namespace bku
