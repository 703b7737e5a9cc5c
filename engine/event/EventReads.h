// The files a run reads, so that a file the program writes can be checked against them before anything
// is touched: the files an event file names (known before the event is opened) and every file of an
// opened event.
#pragma once

#include <string>
#include <vector>

namespace velmora {

class SimEvent;
class EngineServices;

/// A file a run reads, and what it is to the event ("the event file", "the aero module file", ...).
struct FileTheRunReads {
  std::string what;
  std::string path;
};

/// The event file itself and every module file it names (bare names in the event's folder), read from the
/// event file alone (by an event of the services); only the event file itself when that cannot be read.
/// Never raises.
std::vector<FileTheRunReads> FilesNamedByEventFile(EngineServices& engine, const std::string& eventPath);

/// The files of an opened event: the event file, its modules' files and the component files the modules
/// name (those not yet read as they would be found in the project folder). Never raises.
std::vector<FileTheRunReads> FilesOfOpenedEvent(SimEvent& event, const std::string& projectFolder);

}  // namespace velmora
