// The fuzz entry point of the plot control's state file.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "control/StateFile.h"
#include "control/Surface.h"
#include "format/PropertyBag.h"
#include "platform/Error.h"
#include "platform/Variant.h"

namespace velmora_fuzz {

namespace {

// --- the plot control's state file ---------------------------------------------------------------

/// The diagnostics' state file loaded into a control. A file refused in its record or its bag must
/// leave the control exactly as it was; the load reports every failure through the message sink
/// and raises nothing (an exception escaping it ends the process).
void SurfaceStateInput(std::string_view input) {
  const std::string path = InputFile(input, "state");
  bksurface::Surface control;
  control.InitProperties();
  const std::vector<uint8_t> before = control.State(bksurface::bkcStateTypeFormattingAndData);
  bool refusedUnread = false;
  try {
    const std::vector<uint8_t> bytes = bksurface::StateFile::Decode(input, path);
    bksurface::PropertyBag bag;
    bag.SetContents(bytes);
  } catch (const platform::Error&) {
    refusedUnread = true;
  }
  control.Diagnostics(platform::Variant::List({2, path}).Array());
  if (refusedUnread && control.State(bksurface::bkcStateTypeFormattingAndData) != before)
    Found("a state file refused before it was read changed the control");
}

}  // namespace

const std::vector<Target>& SurfaceTargets() {
  static const std::vector<Target> targets = {
      {"surfacestate", &SurfaceStateInput},
  };
  return targets;
}

}  // namespace velmora_fuzz
