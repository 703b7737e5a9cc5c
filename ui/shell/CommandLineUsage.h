// The program's command line as a user meets it: the names of its switches, the usage text, and what
// the arguments ask for before anything starts (a run, the usage, the version, or a switch the program
// does not know).
#pragma once

#include <string>
#include <vector>

namespace velmoraui {

inline constexpr const char* kSwitchNoGui = "/no_gui";
inline constexpr const char* kSwitchInputFilePath = "/input_filepath";
inline constexpr const char* kSwitchOutputFilePath = "/output_filepath";
inline constexpr const char* kSwitchAxIterationTolerance = "/ax_iteration_tolerance";
inline constexpr const char* kSwitchRetryFromStatic = "/retry_from_static";
inline constexpr const char* kSwitchFailOnInvalidData = "/fail_on_invalid_data";

/// Whether the argument is one of the switches that take a value (the argument after them).
bool IsSwitchWithValue(const std::string& argument);
/// Whether the argument is one of the switches that stand alone.
bool IsSwitchAlone(const std::string& argument);

/// The usage text: how the program is started, every switch and what it does, an example; ends with a
/// line end.
std::string CommandLineUsage();

/// What the arguments ask for before the program starts.
struct CommandLineAsk {
  enum Kind { kRun, kHelp, kVersion, kUnknownSwitch };
  Kind kind = kRun;
  std::string argument;  ///< the unknown switch (kUnknownSwitch)
};

/// Walks the arguments as the command line reads them (a switch's value is never taken for a switch):
/// the first "--help" or "-h" asks for the usage, "--version" for the version, an argument that is
/// neither a switch nor the value of one is unknown; anything else is a run, whose switches the start-up
/// checks further. Switch names are compared without regard to case.
CommandLineAsk AskOfCommandLine(const std::vector<std::string>& args);

}  // namespace velmoraui
