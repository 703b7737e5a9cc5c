// MLibProcessInfo: finding and ending a running program by its executable file name. Only the
// current user's processes are considered, names match exactly (case-sensitive, the whole file
// name), and the engine's own process is never ended.
#pragma once

#include <cstdint>
#include <string>

namespace velmora::MLibProcessInfo {

/// True when a process of the current user runs the executable named exactly `name` (its file name,
/// without folder); `path` := the full path of the first one found (lowest process id), else empty.
bool FindRunningProcess(const std::string& name, std::string& path);
/// Ends the first process of the current user, other than this one, whose executable is named exactly
/// `name` (unconditional kill, as the platform ends a program); the others are left running. True when
/// a process was ended; never raises.
bool EndProcessByName(const std::string& name);
/// The platform family of the process routines: 2 (process list with module paths) on this system.
int32_t GetPlatformId() noexcept;
/// The text without its last character (a whole UTF-8 character); empty stays empty.
std::string DropLastChar(const std::string& text);

}  // namespace velmora::MLibProcessInfo
