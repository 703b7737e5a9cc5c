// What a component reaches of the engine state it was wired with (DataComponent::WiredEngine): the project
// folder its component files lie in, the run log, the diagnostics folder and the external libraries. A
// component wired with none (made alone, or a copy) reaches none of them: no project folder (""), no run
// log (its lines go nowhere), no diagnostics folder, and no external library (none available, interface
// version and client identifier 0; asking for a library's functions raises 80048435).
#pragma once

#include <cstdint>
#include <string>

#include "external/ExternalLibraries.h"
#include "external/EngineContext.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "utilities/CLog.h"

namespace velmora::wired {

/// The engine's project folder ("" for none).
inline std::string ProjectFolder(const EngineContext* engine) { return engine != nullptr ? engine->ProjectFolder() : std::string(); }

/// The engine's diagnostics folder ("" for none).
inline std::string DiagnosticsFolder(const EngineContext* engine) {
  return engine != nullptr ? engine->DiagnosticsFolder() : std::string();
}

/// A line of the engine's run log. The log may not be open (outside a run), which is no error of the
/// caller: the line is then dropped, as it is without an engine.
inline void LogRunEntry(EngineContext* engine, const std::string& text, bku::ELogAction level) noexcept {
  if (engine == nullptr) return;
  try {
    engine->RunLog().AddEntry(text, level);
  } catch (...) {
  }
}

/// Whether the engine's external model library is available (never without an engine).
inline bool LibraryAvailable(const EngineContext* engine, EModelLibrary library) {
  return engine != nullptr && const_cast<EngineContext*>(engine)->External().Available(library);
}

/// The library's interface version as start-up identified it (0 when it is not available or there is no engine).
inline int32_t LibraryInterfaceVersion(const EngineContext* engine, EModelLibrary library) {
  return engine != nullptr ? const_cast<EngineContext*>(engine)->External().InterfaceVersion(library) : 0;
}

/// The library's client identifier (0 without an engine).
inline int32_t LibraryClient(const EngineContext* engine, EModelLibrary library) {
  return engine != nullptr ? const_cast<EngineContext*>(engine)->External().ClientIdentifier(library) : 0;
}

/// The engine's external libraries; without an engine 80048435 "External <what> module is not available"
/// (source `source`), as for a library start-up did not find.
inline ExternalLibraries& Libraries(EngineContext* engine, const char* source, const char* what) {
  if (engine == nullptr)
    platform::Raise(err::kExternalModelNotAvailable, source, std::string("External ") + what + " module is not available");
  return engine->External();
}

}  // namespace velmora::wired
