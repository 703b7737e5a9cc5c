// Where the engine library lies: the anchor for files installed beside it (the external model libraries).
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

/// The engine's version: major, minor and revision.
struct EngineVersionNumbers {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t revision = 0;
};

/// The version of this build of the engine.
EngineVersionNumbers EngineVersion() noexcept;

/// The version as "major.minor.revision", each a plain decimal number.
std::string EngineVersionText();

/// The engine's application name: the source its components name in their errors and the start of its title.
inline constexpr const char* kApplicationName = "VelmoraCalc";

/// The folder the engine library was loaded from, ending in "/"; absolute, fixed when the library is loaded.
const std::string& EngineLibraryFolder();

}  // namespace velmora
