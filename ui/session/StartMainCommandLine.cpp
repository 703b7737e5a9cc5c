// Unattended runs: the command line's switches, the command-line and auto-run sequence, and the
// auto-run poll with its request file.
#include <algorithm>
#include <exception>
#include <cmath>
#include <string_view>

#include "control/SimControl.h"
#include "event/EventReads.h"
#include "event/SimEvent.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/NumberText.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "session/StartMain.h"
#include "shell/AutoRunFolder.h"
#include "shell/Caught.h"
#include "shell/CommandLineUsage.h"
#include "shell/FileChecks.h"
#include "results/COutputChannels.h"
#include "results/RunFolders.h"
#include "external/EngineServices.h"
#include "utilities/CFileStream.h"

namespace velmoraui {

namespace {

using platform::Variant;

[[noreturn]] void CommandLineError(const std::string& description) {
  platform::Raise(kProgramError, "", description);
}

/// The arguments from index 1 as texts (an absent value as empty text).
std::vector<std::string> ArgumentTexts(const Variant& commandArgs) {
  std::vector<std::string> out;
  if (!commandArgs.IsArray()) return out;
  const platform::VariantArray& a = commandArgs.Array();
  for (int32_t i = a.LBound() + 1; i <= a.UBound(); ++i) out.push_back(a(i).IsString() ? a(i).StringRef() : std::string());
  return out;
}

/// The position (from 0) of the first argument equal to the switch ignoring case; npos when absent.
std::size_t SwitchIndex(const std::vector<std::string>& args, std::string_view name) {
  for (std::size_t i = 0; i < args.size(); ++i)
    if (platform::EqualsIgnoreCase(args[i], name)) return i;
  return std::string::npos;
}

/// Every argument is a known switch or the value that follows one; a switch that takes a value has one.
void CheckSwitches(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (IsSwitchAlone(args[i])) continue;
    if (!IsSwitchWithValue(args[i])) CommandLineError("Unknown command line switch: " + args[i]);
    if (i + 1 >= args.size()) CommandLineError("No value given for command line switch " + args[i]);
    ++i;
  }
}

/// The folder of a path ("." for a bare name).
std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

/// "Invalid input filepath specified: " (or output), the path and what is wrong with it.
std::string InvalidPath(const char* which, const std::string& path, const std::string& problem) {
  return std::string("Invalid ") + which + " filepath specified: " + path + " (" + problem + ")";
}

bool FlagText(const std::string& text, bool& flag) {
  if (platform::EqualsIgnoreCase(text, "True")) flag = true;
  else if (platform::EqualsIgnoreCase(text, "False")) flag = false;
  else if (double v = 0; platform::TryParseNumber(text, v, '.')) flag = v != 0.0;
  else return false;
  return true;
}

}  // namespace

void StartMain::CommandLineParse(const Variant& commandArgs) {
  const std::vector<std::string> args = ArgumentTexts(commandArgs);
  if (args.empty()) return;
  CheckSwitches(args);
  if (SwitchIndex(args, kSwitchNoGui) != std::string::npos) app_.NoGui = true;
  app_.FailOnInvalidData = SwitchIndex(args, kSwitchFailOnInvalidData) != std::string::npos;

  if (const std::size_t i = SwitchIndex(args, kSwitchInputFilePath); i != std::string::npos) {
    app_.DontLoadLastEvent = true;
    app_.InputFilePath = args[i + 1];
    if (const std::string problem = FileChecks::InputFileProblem(app_.InputFilePath); !problem.empty())
      CommandLineError(InvalidPath("input", app_.InputFilePath, problem));
  } else if (app_.NoGui) {
    CommandLineError("No input filepath specified");
  }

  if (const std::size_t i = SwitchIndex(args, kSwitchOutputFilePath); i != std::string::npos) {
    app_.OutputFilePath = args[i + 1];
    if (const std::string problem = FileChecks::OutputPathProblem(app_.OutputFilePath); !problem.empty())
      CommandLineError(InvalidPath("output", app_.OutputFilePath, problem));
  } else if (app_.NoGui) {
    CommandLineError("No output filepath specified");
  }

  if (const std::size_t i = SwitchIndex(args, kSwitchAxIterationTolerance); i != std::string::npos) {
    double tolerance = 0;
    if (!platform::TryParseNumber(args[i + 1], tolerance, '.') || !std::isfinite(tolerance) || tolerance <= 0)
      CommandLineError("Invalid AX iteration tolerance specified: it must be a number above 0");
    app_.AXIterationTolerance = tolerance;
    app_.AXIterationToleranceGiven = true;
  }

  if (const std::size_t i = SwitchIndex(args, kSwitchRetryFromStatic); i != std::string::npos) {
    bool flag = false;
    if (!FlagText(args[i + 1], flag)) CommandLineError("Invalid retry from static flag specified: " + args[i + 1]);
    app_.RetryFromStatic = flag;
    app_.RetryFromStaticGiven = true;
  } else {
    app_.RetryFromStatic = true;
    app_.RetryFromStaticGiven = false;
  }
  if (event_) event_->SetSSRetryFromStatic(app_.RetryFromStatic);
}

void StartMain::ApplyCommandLineSettings() {
  // The switches are given to the event that runs: after it was opened, so that its file does not
  // take their place again.
  if (!event_) return;
  if (app_.AXIterationToleranceGiven) event_->SetSSAXIterationTolerance(app_.AXIterationTolerance);
  if (app_.RetryFromStaticGiven) event_->SetSSRetryFromStatic(app_.RetryFromStatic);
}

void StartMain::RemoveOldOutput(const std::string& path) {
  if (path.empty()) return;
  if (!FileChecks::RemoveFile(path))
    platform::Raise(platform::err::kPermissionDenied, "StartMain.CommandLineProcess",
                    "The old output file could not be removed: " + path);
}

void StartMain::RefuseOutputTheRunReads(const std::vector<velmora::FileTheRunReads>& files) const {
  const auto file = std::find_if(files.begin(), files.end(), [this](const velmora::FileTheRunReads& f) {
    return FileChecks::SameFile(f.path, app_.OutputFilePath);
  });
  if (file != files.end())
    CommandLineError("Invalid output filepath specified: " + app_.OutputFilePath + " is " + file->what + " " +
                     file->path + ", which the run reads; nothing was removed or replaced");
}

std::optional<FileTheProgramKeeps> StartMain::OutputTheProgramKeeps(const std::string& output,
                                                                      const std::string& projectFolder) const {
  if (!projectFolder.empty()) {
    std::string folder = projectFolder;
    if (folder.back() != '/') folder += '/';
    // The files the program keeps beside an event: the display units and channel display settings, the sweep
    // settings and the logs a run writes and appends to.
    const std::pair<std::string, std::string> kept[] = {
        {"the project's units file", "units.dat"},
        {"the project's channel display file", COutputChannels::kBuiltInFile},
        {"the project's imported channel display file", COutputChannels::kImportedFile},
        {"the project's sweep settings", sweepPart_.settingsFileName},
        {"the run log", "log.txt"},
        {"the run log history", "log history.txt"},
        {"the run log history", "log history old.txt"},
    };
    for (const auto& [what, name] : kept)
      if (!name.empty() && FileChecks::SameFile(output, folder + name)) return FileTheProgramKeeps{what, folder + name};
    if (FileChecks::IsWithin(output, folder + runfolders::kHistoryFolder))
      return FileTheProgramKeeps{"in the run history", folder + runfolders::kHistoryFolder};
  }
  const velmora::EngineServices& engine = Engine().Services();
  const std::pair<const char*, std::string> folders[] = {
      {"in the settings folder", platform::SettingsFolder()},
      {"in the engine's settings folder", engine.SettingsFolder()},
      {"in the engine's diagnostics folder", engine.DiagnosticsFolder()},
      {"in the auto-run request folder", AutoRunRequestFolder(Engine())},
  };
  for (const auto& [what, folder] : folders)
    if (FileChecks::IsWithin(output, folder)) return FileTheProgramKeeps{what, folder};
  return std::nullopt;
}

void StartMain::RefuseOutputTheProgramKeeps(const std::string& projectFolder) const {
  const std::string& output = app_.OutputFilePath;
  if (const auto kept = OutputTheProgramKeeps(output, projectFolder))
    CommandLineError("Invalid output filepath specified: " + output + " is " + kept->what + " " + kept->path +
                     ", which the program reads or keeps; nothing was removed or replaced");
}

std::string StartMain::OutputRefusal(const std::string& path) const {
  if (path.empty() || !HasEngine()) return {};
  // The file named as the path names it, and by its own path where that is spelt otherwise (a link, "..").
  const auto named = [&path](const std::string& what, const std::string& file) {
    return path + " is " + what + (file == path ? std::string() : " " + file);
  };
  try {
    // The open event's own files: the event file and every module file it names.
    if (event_)
      for (const velmora::FileTheRunReads& f : velmora::FilesOfOpenedEvent(*event_, Engine().ProjectFolder()))
        if (FileChecks::SameFile(f.path, path)) return named(f.what, f.path) + ", which the program reads";
    if (const auto kept = OutputTheProgramKeeps(path, Engine().ProjectFolder()))
      return named(kept->what, kept->path) + ", which the program reads or keeps";
  } catch (const std::exception&) {
    // A path that cannot be looked at (platform::Error, a file system error) is left to the writer, which
    // says why it cannot write it.
  }
  return {};
}

void StartMain::CommandLineProcess() {
  const bool unattended = app_.NoGui || app_.AutoRunning;
  runDeclined_ = false;
  try {
    if (unattended) {
      if (app_.InputFilePath.empty() && !app_.OutputFilePath.empty() && app_.AppMode != 2)
        platform::Raise(kBadlyFormedArguments, "", "Badly formed command line arguments");
      if (!app_.OutputFilePath.empty()) {
        if (const std::string problem = FileChecks::OutputPathProblem(app_.OutputFilePath); !problem.empty())
          CommandLineError(InvalidPath("output", app_.OutputFilePath, problem));
        // Before anything is touched: the output is neither the event file nor a module file it names, nor a
        // file the program keeps beside the event or the open project, or in its own folders.
        if (!app_.InputFilePath.empty()) {
          RefuseOutputTheRunReads(velmora::FilesNamedByEventFile(Engine().Services(), app_.InputFilePath));
          RefuseOutputTheProgramKeeps(FolderOfPath(app_.InputFilePath));
        }
        RefuseOutputTheProgramKeeps(Engine().ProjectFolder());
      }
    }
    if (!app_.InputFilePath.empty()) {
      LogLine("Loading from command line input file path: " + app_.InputFilePath + "...");
      if (unattended) messages_.SetQuietMode(true);
      const bool opened = EventOpen(app_.InputFilePath);
      messages_.SetQuietMode(false);
      LogLine("...Finished loading from command line input file path");
      if (!opened && unattended) {
        // A caller must never find the results of an earlier run under the name it asked for. Every file an
        // event reads lies in its own folder, and the event that failed to open cannot tell which: an old
        // output beside it stays where it is.
        if (!app_.OutputFilePath.empty() && !FileChecks::SameFile(FolderOfPath(app_.OutputFilePath),
                                                                  FolderOfPath(app_.InputFilePath)))
          FileChecks::RemoveFile(app_.OutputFilePath);
        CommandLineError("The event could not be opened: " + app_.InputFilePath);
      }
    }
    if (unattended && !app_.OutputFilePath.empty()) {
      // The opened event's components are known now: none of them is replaced either.
      if (event_) RefuseOutputTheRunReads(velmora::FilesOfOpenedEvent(*event_, Engine().ProjectFolder()));
      RefuseOutputTheProgramKeeps(Engine().ProjectFolder());
      // A caller must never find the results of an earlier run under the name it asked for.
      RemoveOldOutput(app_.OutputFilePath);
    }
    if (unattended) ApplyCommandLineSettings();
    bool ran = false;
    if (unattended) {
      LogLine("Starting command line simulation run...");
      DoRun();
      LogLine("...Finished  command line simulation run");
      ran = Engine().IsDataGood();
      if (runDeclined_) LogLine("The event was not run: its data are not valid");
      else if (!ran) LogLine("Fatal errors during run");
    }
    if (!app_.OutputFilePath.empty() && Engine().IsDataGood()) {
      LogLine("Starting export to " + app_.OutputFilePath + "...");
      ResultsExporter& exporter = *exporter_;
      if (app_.NoGui && app_.AutoExportBase == 0 && app_.AutoExportFormat == 1) {
        exporter.ExportAll(app_.OutputFilePath, true);
      } else {
        const double step = app_.AutoExportBase == 1   ? app_.AutoExportStepTime
                            : app_.AutoExportBase == 2 ? app_.AutoExportStepDistance
                                                       : 0.0;
        exporter.ExportAllFormatted(app_.OutputFilePath, app_.AutoExportFormat, app_.AutoExportBase, step);
      }
      LogLine("...Finished export");
    } else if (app_.OutputFilePath.empty() && app_.AutoExport) {
      DoAutoExport();
    }
    FileChecks::DeleteScratchFiles(Engine().ProjectFolder());
    // Without windows the exit status is the caller's only answer: a run without results fails.
    if (app_.NoGui && runDeclined_)
      CommandLineError("The event's data are not valid and /fail_on_invalid_data was given: nothing was run");
    if (app_.NoGui && !ran) CommandLineError("Fatal errors during run");
  } catch (...) {
    messages_.SetQuietMode(false);
    platform::Reraise("StartMain.CommandLineProcess");
  }
}

void StartMain::AutoRunPoll() {
  app_.AutoRunning = true;
  app_.AutoRun = false;
  std::string request;
  bool serving = false;  // the request is the user's own file in the private folder
  try {
    const std::string folder = AutoRunRequestFolder(Engine());
    request = folder + kAutoRunRequestFile;
    if (FileChecks::Exists(request)) {
      // Only the user's own request in the user's private folder is served.
      if (!FileChecks::IsPrivateFolder(folder))
        platform::Raise(platform::err::kPermissionDenied, "StartMain.AutoRunPoll",
                        "The auto-run request folder is not private to the user: " + folder);
      if (!FileChecks::IsOwnRegularFile(request))
        platform::Raise(platform::err::kPermissionDenied, "StartMain.AutoRunPoll",
                        "The auto-run request is not a file of the user's own: " + request);
      serving = true;
      bku::CFileStream stream;
      std::string text;
      stream.FileRead(request, text);
      app_.InputFilePath = stream.GetFieldString("INPUT_FILEPATH", Variant(std::string())).ToString();
      app_.OutputFilePath = stream.GetFieldString("OUTPUT_FILEPATH", Variant(std::string())).ToString();
      app_.AXIterationTolerance = event_ ? event_->SSAXIterationTolerance() : 0.0;
      app_.AXIterationToleranceGiven = false;
      app_.RetryFromStaticGiven = false;
      CommandLineProcess();
      FileChecks::RemoveFile(request);
    }
    app_.AutoRun = true;
    app_.AutoRunning = false;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    app_.AutoRunning = false;
    const std::string message = e.Number() == kAbandonError
                                    ? std::string("Auto run cancelled by user")
                                    : "Auto run failed with error: " + e.Description() + "\rAuto run will be turned off";
    try {
      messages_.MessageShow(message, platform::mb::kExclamation, std::string());
      host_.ResetUI(false);
    } catch (const std::exception& failed) {
      LogCaught("StartMain.AutoRunPoll", failed);
    }
    if (serving) FileChecks::RemoveFile(request);
  }
}

}  // namespace velmoraui
