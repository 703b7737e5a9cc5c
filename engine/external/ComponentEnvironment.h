// What a component reaches of the engine it was wired with (DataComponent::WiredEnvironment): the project
// folder its component files lie in, the diagnostics folder, the run log as a sink and the external
// libraries. The engine's services are one (EngineServices); a component sees only this face of them. A
// component wired with none (made alone, or a copy) reaches none of them: no project folder (""), no run
// log (its lines go nowhere), no diagnostics folder, and no external library (none available, interface
// version and client identifier 0; asking for a library's functions raises 80048435).
#pragma once

#include <cstdint>
#include <string>

#include "external/ExternalLibraries.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "utilities/CLog.h"

namespace velmora {

/// The narrow environment of a component: what it may reach of the engine that wired it.
class ComponentEnvironment {
public:
  /// The folder of the current project, ending in "/" once set ("" for none).
  virtual const std::string& ProjectFolder() const noexcept = 0;
  /// The diagnostics folder, ending in "/" once set ("" for none): where a strut's table dump goes.
  virtual const std::string& DiagnosticsFolder() const noexcept = 0;
  /// A line of the run log. The log may not be open (outside a run), which is no error of the caller: the
  /// line is then dropped.
  virtual void LogRunEntry(const std::string& text, bku::ELogAction level) noexcept = 0;
  /// The external model libraries: availability, identifiers, client identifiers and their functions.
  virtual ExternalLibraries& Libraries() noexcept = 0;

protected:
  ComponentEnvironment() = default;
  ComponentEnvironment(const ComponentEnvironment&) = default;
  ComponentEnvironment& operator=(const ComponentEnvironment&) = default;
  virtual ~ComponentEnvironment() = default;
};

}  // namespace velmora

namespace velmora::wired {

/// The environment's project folder ("" for none).
inline std::string ProjectFolder(const ComponentEnvironment* environment) {
  return environment != nullptr ? environment->ProjectFolder() : std::string();
}

/// The environment's diagnostics folder ("" for none).
inline std::string DiagnosticsFolder(const ComponentEnvironment* environment) {
  return environment != nullptr ? environment->DiagnosticsFolder() : std::string();
}

/// A line of the environment's run log (dropped without one, and while the log is not open).
inline void LogRunEntry(ComponentEnvironment* environment, const std::string& text, bku::ELogAction level) noexcept {
  if (environment != nullptr) environment->LogRunEntry(text, level);
}

/// Whether the environment's external model library is available (never without an environment).
inline bool LibraryAvailable(ComponentEnvironment* environment, EModelLibrary library) {
  return environment != nullptr && environment->Libraries().Available(library);
}

/// The library's interface version as start-up identified it (0 when it is not available or there is no
/// environment).
inline int32_t LibraryInterfaceVersion(ComponentEnvironment* environment, EModelLibrary library) {
  return environment != nullptr ? environment->Libraries().InterfaceVersion(library) : 0;
}

/// The library's client identifier (0 without an environment).
inline int32_t LibraryClient(ComponentEnvironment* environment, EModelLibrary library) {
  return environment != nullptr ? environment->Libraries().ClientIdentifier(library) : 0;
}

/// The environment's external libraries; without one 80048435 "External <what> module is not available"
/// (source `source`), as for a library start-up did not find.
inline ExternalLibraries& Libraries(ComponentEnvironment* environment, const char* source, const char* what) {
  if (environment == nullptr)
    platform::Raise(err::kExternalModelNotAvailable, source, std::string("External ") + what + " module is not available");
  return environment->Libraries();
}

}  // namespace velmora::wired
