// CRegistry: registry values of the engine, kept in the per-user settings store, and the lookup of
// an installed program's path. Each root key is one settings application ("Registry HKEY_CURRENT_USER",
// "Registry HKEY_LOCAL_MACHINE"), each key a section, each value a typed entry "<type>:<data>":
//   sz:<text>   expand_sz:<text>   multi_sz:<texts joined by NUL>   dword:<signed decimal>
//   binary:<two lower-case hexadecimal digits per byte>
// An entry without one of these prefixes, or whose data do not fit the type, reads as an unsupported
// value type (error 1001). A key exists while it holds at least one value.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Variant.h"

namespace velmora {

/// Root key handle of the current user's keys.
inline constexpr uint32_t kHKeyCurrentUser = 0x80000001u;
/// Root key handle of the machine's keys.
inline constexpr uint32_t kHKeyLocalMachine = 0x80000002u;

class CRegistry {
public:
  /// Writes a value into an existing key: a 32-bit integer as dword, a text as sz, a 1-D array of
  /// integers 0 to 255 as binary. False when the key does not exist (or for another root); error 1001
  /// "Unsupported value type" for any other value.
  bool SetRegistryValue(uint32_t rootKey, const std::string& keyName, const std::string& valueName,
                        const platform::Variant& value);
  /// Reads a value: sz and expand_sz as text (not expanded), binary as a 1-D array of integers from 0,
  /// dword as an integer, multi_sz as one text with NULs between its strings. The default (empty when
  /// omitted) when the key or the value does not exist; error 1001 "Unsupported value type" for an
  /// entry of another type.
  platform::Variant GetRegistryValue(uint32_t rootKey, const std::string& keyName, const std::string& valueName,
                                     const platform::Variant& defaultValue = platform::Variant());
  /// The full path of an installed program by its executable file name: the default value of its
  /// "App Paths" key under the machine's keys when registered, else an executable of that name beside
  /// the engine library, else on PATH; the empty text when none is found.
  std::string GetApplicationPath(const std::string& exeName);
};

}  // namespace velmora
