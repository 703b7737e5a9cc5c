// The entry points the fuzzers and the regression replay share: one per kind of file the system reads.
// Each takes the raw bytes of one input, feeds them through the reader as a user's file would be fed,
// and raises Finding when the reader ends in a state it must never reach (a failed read that changed
// the object, a successful read whose text cannot be written again, an error escaping a reader that
// reports its errors itself). Crashes, hangs and memory blow-ups are left to the sanitizers and the
// fuzzer's limits.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora_fuzz {

/// A reader ended in a state it must never reach.
class Finding : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/// One fuzz target: its name (the folder of its corpus and regressions) and its entry point.
struct Target {
  const char* name;
  void (*run)(std::string_view input);
};

/// The targets of each fuzz program, which is built with their readers alone: the engine's readers (the
/// tagged-field stream, the components, the suspension, the event, the dump, the column import and the
/// units file), the windowed program's readers that use no GUI toolkit, and the plot control's state file.
const std::vector<Target>& EngineTargets();
const std::vector<Target>& ProgramTargets();
const std::vector<Target>& SurfaceTargets();
/// Every target, in a fixed order.
const std::vector<Target>& Targets();
/// The target of a name among every target or among some; nullptr when there is none.
const Target* FindTarget(std::string_view name);
const Target* FindTarget(const std::vector<Target>& targets, std::string_view name);

/// Readies the process for the entry points: messages and beeps go nowhere, the settings store and
/// the engine's project, settings and diagnostics folders are a fresh scratch folder holding the
/// sub-component files that the seed files name. Removed again when the process ends. Idempotent.
/// `target`: the one target the process runs (none: any). The sample event's files, which only the event
/// and dump targets open, are left out for the others: every check of what a read wrote lists the
/// scratch folder, and a folder of fewer files costs each listing less.
void PrepareProcess(std::string_view target = {});
/// The scratch folder of PrepareProcess, ending in "/".
const std::string& ScratchFolder();

/// How many inputs' refused reads of a kept object are checked together (1, the default: each input's at
/// its end). A fuzzer that runs one input after another sets more; a check that finds a change names the
/// read at fault and keeps its input.
unsigned DeferredInputs();
void SetDeferredInputs(unsigned inputs);
/// What the names of the kept inputs begin with (a folder ending in "/", as the fuzzer's -artifact_prefix).
void SetFindingPrefix(std::string prefix);

}  // namespace velmora_fuzz
