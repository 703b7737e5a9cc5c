// The command line's usage text and the first look at the arguments.
#include "shell/CommandLineUsage.h"

#include "platform/Text.h"

namespace velmoraui {

namespace {

// Switch names go through here and ignore case, whereas AskOfCommandLine compares "--help", "-h"
// and "--version" exactly.
bool Is(const std::string& argument, const char* name) { return platform::EqualsIgnoreCase(argument, name); }

}  // namespace

// A switch that takes a value must be listed here, or AskOfCommandLine would look at its value as
// an argument of its own and report it as unknown.
bool IsSwitchWithValue(const std::string& argument) {
  return Is(argument, kSwitchInputFilePath) || Is(argument, kSwitchOutputFilePath) ||
         Is(argument, kSwitchAxIterationTolerance) || Is(argument, kSwitchRetryFromStatic);
}

// A switch listed in neither this function nor IsSwitchWithValue is refused as unknown.
bool IsSwitchAlone(const std::string& argument) {
  return Is(argument, kSwitchNoGui) || Is(argument, kSwitchFailOnInvalidData);
}

// The text is written by hand and not built from the switch constants, so a new or renamed switch
// has to be entered here as well as in the tests above.
std::string CommandLineUsage() {
  return "Usage: velmoraui /no_gui /input_filepath EVENT /output_filepath RESULTS [switches]\n"
         "       velmoraui --help | -h | --version\n"
         "\n"
         "Opens the event file EVENT, runs it, exports every channel of its results to RESULTS and ends;\n"
         "no display is needed. Without /no_gui the windowed program starts (it needs a display) and\n"
         "reopens the last event.\n"
         "\n"
         "Switches (their names in any case; a value follows its switch as the next argument):\n"
         "  /no_gui                        run without windows\n"
         "  /input_filepath EVENT          the event file to run; its modules lie in its folder\n"
         "  /output_filepath RESULTS       the file the results are exported to (comma-separated unless the\n"
         "                                 setting AutoExportFormat asks for another format); never the event\n"
         "                                 or a file it reads\n"
         "  /ax_iteration_tolerance VALUE  the tolerance [m/s2] of the search for each segment's longitudinal\n"
         "                                 acceleration, a number above 0 written with \".\"; replaces the\n"
         "                                 event's own\n"
         "  /retry_from_static True|False  whether a car state whose ride heights cannot be balanced is tried\n"
         "                                 once more from the static ride heights; replaces the event's own\n"
         "  /fail_on_invalid_data          data that fail the event's checks end the program with a failure\n"
         "                                 status and run nothing (without it they run, with a warning)\n"
         "  -h, --help                     print this text and end\n"
         "  --version                      print the program's version and end\n"
         "\n"
         "Warnings and failures go to standard error. The run's log is log.txt beside the event; the\n"
         "program's is \"log ui startup.txt\" in the diagnostics folder ($XDG_DATA_HOME, else ~/.local/share,\n"
         "then \"Brisken Design/Velmora/Diagnostics\"). The exit status is 0 for a run that exported its\n"
         "results, 1 for a failure, 2 for a switch the program does not know.\n"
         "\n"
         "Example:\n"
         "  velmoraui /no_gui /input_filepath samples/single-seater/sample.evt /output_filepath results.csv\n";
}

// The first argument that decides ends the walk: "--help foo" asks for help, while "foo --help"
// reports "foo" as unknown. Known switches are only stepped over, so a later "--version" still
// counts after "/no_gui".
CommandLineAsk AskOfCommandLine(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return {CommandLineAsk::kHelp, std::string()};
    if (a == "--version") return {CommandLineAsk::kVersion, std::string()};
    if (IsSwitchAlone(a)) continue;
    if (IsSwitchWithValue(a)) {
      // In "/input_filepath --help" the second argument is the value, so the answer is a run and
      // not the usage. When the switch comes last, the index passes the end and the loop's "less
      // than" test still stops it.
      ++i;  // its value, whatever it reads; a switch left without one is the start-up's to refuse
      continue;
    }
    // An empty argument also lands here and leaves the reported text empty, so a caller must go by
    // the kind and not by the text.
    return {CommandLineAsk::kUnknownSwitch, a};
  }
  // Reached with no arguments at all too, and whether or not "/no_gui" was given: a run here means
  // only that nothing else was asked for.
  return {CommandLineAsk::kRun, std::string()};
}

}  // namespace velmoraui
