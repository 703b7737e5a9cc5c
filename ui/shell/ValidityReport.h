// The no-window half of the data validity check, shared by the run routine's console host and the
// editors: the problems go to the program's log as an exception entry, and the run or commit goes on.
#pragma once

#include <string>

namespace velmoraui {

class MMessage;

/// The opening line of the report of data problems.
inline constexpr const char* kDataProblemsFound = "The following problems have been found in the data:";

/// Writes "The following problems have been found in the data:" CR, the status, CR and "This means that
/// results will probably not be valid." to the program's log at the exception level (nothing without a
/// log). Never raises.
void LogDataProblems(const MMessage& messages, const std::string& status) noexcept;

}  // namespace velmoraui
