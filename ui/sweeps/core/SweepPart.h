// What the parameter sweeps add to the program-wide state (StartMain, which lies below this layer and does not
// include it): the catalogue of sweepable parameters and the project's sweep settings file.
#pragma once

#include "session/StartMain.h"

namespace velmoraui {

/// The sweep part the program's entry hands to StartMain::SetSweepPart before Init: a catalogue over the
/// program's module references and units converter, filled with every sweepable parameter, and the name of
/// the settings file SweepSetup keeps in the project folder.
SweepPart ProgramSweepPart();

}  // namespace velmoraui
