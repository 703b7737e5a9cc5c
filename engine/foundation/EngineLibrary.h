// Where the engine library lies: the anchor for files installed beside it (the external model libraries).
#pragma once

#include <string>

namespace velmora {

/// The folder the engine library was loaded from, ending in "/"; absolute, fixed when the library is loaded.
const std::string& EngineLibraryFolder();

}  // namespace velmora
