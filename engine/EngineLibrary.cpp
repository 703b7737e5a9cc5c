// Anchor of the engine library: the folder it was loaded from.
#include "foundation/EngineLibrary.h"
#include "platform/Shell.h"

#ifndef VELMORA_VERSION_MAJOR
#define VELMORA_VERSION_MAJOR 0
#endif
#ifndef VELMORA_VERSION_MINOR
#define VELMORA_VERSION_MINOR 0
#endif
#ifndef VELMORA_VERSION_REVISION
#define VELMORA_VERSION_REVISION 0
#endif

namespace velmora {

/// The folder the engine library was loaded from, ending in "/".
const std::string& EngineLibraryFolder() {
  static const std::string folder = platform::ModuleFolder(reinterpret_cast<const void*>(&EngineLibraryFolder));
  return folder;
}

EngineVersionNumbers EngineVersion() noexcept {
  return {VELMORA_VERSION_MAJOR, VELMORA_VERSION_MINOR, VELMORA_VERSION_REVISION};
}

std::string EngineVersionText() {
  const EngineVersionNumbers v = EngineVersion();
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.revision);
}

namespace {
// Made absolute while the library is being loaded: a library found through a relative search path lies
// relative to the working folder of that moment, not of whatever folder the host changes to later.
[[maybe_unused]] const std::string& gFolderAtLoad = EngineLibraryFolder();
}  // namespace

}  // namespace velmora
