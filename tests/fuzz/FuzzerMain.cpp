// A libFuzzer program of some entry points (VELMORA_FUZZ_GROUP names the function that answers them): it
// runs as fuzz_<target> (a link to it per target), and that name picks the entry. Any finding of the entry, and any error that escapes it, ends the run as a
// crash, so that the fuzzer keeps the input.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "platform/Error.h"

namespace {
const velmora_fuzz::Target* gTarget = nullptr;
/// How many inputs' refused reads are checked together while fuzzing.
constexpr unsigned kDeferredInputs = 32;

[[noreturn]] void Report(const char* what) {
  std::fprintf(stderr, "\n==== finding in fuzz target %s: %s\n", gTarget != nullptr ? gTarget->name : "?", what);
  std::fflush(stderr);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::string_view name = *argc > 0 ? (*argv)[0] : "";
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name.substr(0, 5) == "fuzz_") name.remove_prefix(5);
  const std::vector<velmora_fuzz::Target>& targets = velmora_fuzz::VELMORA_FUZZ_GROUP();
  gTarget = velmora_fuzz::FindTarget(targets, name);
  if (gTarget == nullptr) {
    std::fprintf(stderr, "Run this program as fuzz_<target>, one of:");
    for (const velmora_fuzz::Target& t : targets) std::fprintf(stderr, " %s", t.name);
    std::fprintf(stderr, "\n");
    std::exit(2);
  }
  velmora_fuzz::PrepareProcess(gTarget->name);
  // Fuzzing (the inputs given are folders of a corpus), the refused reads of a kept object are checked for
  // many inputs at once; an input file given to be run alone is checked whole.
  bool inputFiles = false;
  for (int i = 1; i < *argc; ++i) {
    const std::string_view arg = (*argv)[i];
    if (arg.substr(0, 17) == "-artifact_prefix=") velmora_fuzz::SetFindingPrefix(std::string(arg.substr(17)));
    struct stat st {};
    if (!arg.empty() && arg[0] != '-' && ::stat((*argv)[i], &st) == 0 && !S_ISDIR(st.st_mode)) inputFiles = true;
  }
  if (!inputFiles) velmora_fuzz::SetDeferredInputs(kDeferredInputs);
  return 0;
}

namespace {
/// Runs the entry's work; a finding or an error that escapes it ends the run as a crash.
template <class Work>
void Checked(Work work) {
  try {
    work();
  } catch (const velmora_fuzz::Finding& f) {
    Report(f.what());
  } catch (const platform::Error& e) {
    const std::string what = "error " + std::to_string(e.Number()) + " escaped (" + e.Source() + "): " + e.Description();
    Report(what.c_str());
  } catch (const std::exception& e) {
    Report((std::string("exception escaped: ") + e.what()).c_str());
  } catch (...) {
    Report("an unknown exception escaped");
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Checked([&] { gTarget->run(std::string_view(reinterpret_cast<const char*>(data), size)); });
  return 0;
}

// The fuzzer ends its run with exit(0) and has no hook of its own for the end. The program is linked with
// exit wrapped (-Wl,--wrap=exit), so that the checks still waiting for later inputs are made then, before
// the process tears down anything they use, and a finding of theirs ends the run as any other does.
extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (status == 0 && gTarget != nullptr) Checked([] { velmora_fuzz::CheckWaitingReads(); });
  __real_exit(status);
}
