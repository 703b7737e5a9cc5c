// Every fuzz target, as the replay of the kept inputs runs them: the targets of each fuzz program.
#include "FuzzEntries.h"

namespace velmora_fuzz {

const std::vector<Target>& Targets() {
  static const std::vector<Target> all = [] {
    std::vector<Target> targets;
    for (const std::vector<Target>* group : {&EngineTargets(), &ProgramTargets(), &SurfaceTargets()})
      targets.insert(targets.end(), group->begin(), group->end());
    return targets;
  }();
  return all;
}

const Target* FindTarget(std::string_view name) { return FindTarget(Targets(), name); }

}  // namespace velmora_fuzz
