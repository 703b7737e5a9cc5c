// Anchor of the engine library: the folder it was loaded from.
#include "platform/Shell.h"

namespace velmora {

/// The folder the engine library was loaded from, ending in "/".
const std::string& EngineLibraryFolder() {
  static const std::string folder = platform::ModuleFolder(reinterpret_cast<const void*>(&EngineLibraryFolder));
  return folder;
}

}  // namespace velmora
