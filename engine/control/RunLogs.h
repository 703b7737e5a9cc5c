// The size limits of a run's logs: "log.txt" holds at most its limit, keeping its latest lines, and
// "log history.txt" is rotated to "log history old.txt" before a run's log would take it past its limit.
#pragma once

#include <cstddef>
#include <string>

namespace velmora::RunLogs {

/// Characters "log.txt" holds at most.
inline constexpr std::size_t kRunLogLimit = 50000;
/// Characters "log history.txt" holds at most (unless a single run's log is longer).
inline constexpr std::size_t kHistoryLimit = 50000;
/// The file the history moves to when it is full.
inline constexpr const char* kOldHistoryFileName = "log history old.txt";

/// Cuts a longer log to its last lines within the limit, after a line saying that earlier lines were
/// cut; a shorter log stays as it is. Never raises: a cut that fails leaves the file as it was.
void CutToLimit(const std::string& path, std::size_t limit) noexcept;
/// Before `incoming` more characters go to the history at `path`: when they would take a history that
/// holds anything past the limit, the history becomes the old history beside it (replacing an older
/// one), so that the next entry begins a new file. Never raises.
void RotateHistory(const std::string& path, std::size_t incoming, std::size_t limit) noexcept;

}  // namespace velmora::RunLogs
