// The auto-run request folder.
#include "shell/AutoRunFolder.h"

#include "control/SimControl.h"

namespace velmoraui {

std::string AutoRunRequestFolder(const velmora::SimControl& engine) { return engine.AutoRunRequestFolder(); }

}  // namespace velmoraui
