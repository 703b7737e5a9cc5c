// Anchor of the engine library: the folder it was loaded from.
#include "platform/Shell.h"

namespace velmora {

/// The folder the engine library was loaded from, ending in "/".
const std::string& EngineLibraryFolder() {
  static const std::string folder = platform::ModuleFolder(reinterpret_cast<const void*>(&EngineLibraryFolder));
  return folder;
}

namespace {
// Made absolute while the library is being loaded: a library found through a relative search path lies
// relative to the working folder of that moment, not of whatever folder the host changes to later.
[[maybe_unused]] const std::string& gFolderAtLoad = EngineLibraryFolder();
}  // namespace

}  // namespace velmora
