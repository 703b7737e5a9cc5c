// The engine's own error numbers, above the object-error base (hexadecimal 80040000).
#pragma once

#include <cstdint>

namespace velmora::err {

/// An external model is required but its library is not available.
inline constexpr int32_t kExternalModelNotAvailable = static_cast<int32_t>(0x80048435u);
/// External model data incompatible, or a derived value not found.
inline constexpr int32_t kExternalDataIncompatible = static_cast<int32_t>(0x80048436u);
/// The run was cancelled (the user's cancel or an abandoned operation); callers treat it as a silent cancel.
inline constexpr int32_t kRunCancelled = static_cast<int32_t>(0x80048437u);
/// Derived tables or powertrain data could not be built.
inline constexpr int32_t kDerivedTablesFailed = static_cast<int32_t>(0x80048439u);
/// Component files could not be read.
inline constexpr int32_t kComponentFilesUnreadable = static_cast<int32_t>(0x8004843Au);
/// Engine and program disagree on the number of channels.
inline constexpr int32_t kChannelCountMismatch = static_cast<int32_t>(0x8004843Bu);
/// An event's modules could not all be refreshed (the same number as the channel-count mismatch).
inline constexpr int32_t kModulesRefreshFailed = static_cast<int32_t>(0x8004843Bu);
/// A units name or code was not recognised.
inline constexpr int32_t kUnitsNotRecognised = static_cast<int32_t>(0x8004843Cu);
/// An argument value is out of range, or a named file is missing.
inline constexpr int32_t kArgumentOutOfRange = static_cast<int32_t>(0x8004843Fu);
/// The simulation of the run mode is not part of this build of the engine.
inline constexpr int32_t kRunModeNotAvailable = static_cast<int32_t>(0x80048440u);
/// Auto-run is not enabled in the running program.
inline constexpr int32_t kAutoRunNotEnabled = static_cast<int32_t>(0x80048441u);
/// The file's version is not one this engine reads.
inline constexpr int32_t kIncompatibleFileVersion = static_cast<int32_t>(0x80048442u);
/// "Log not initialised" (also raised by the event's comparisons).
inline constexpr int32_t kLogNotInitialised = 1000;
/// A registry (settings) value of the wrong type.
inline constexpr int32_t kSettingsValueType = 1001;
/// A units class whose conversion factor is zero.
inline constexpr int32_t kZeroUnitsFactor = 50000;

}  // namespace velmora::err
