// A libFuzzer program of some entry points (VELMORA_FUZZ_GROUP names the function that answers them): it
// runs as fuzz_<target> (a link to it per target), and that name picks the entry. Any finding of the entry, and any error that escapes it, ends the run as a
// crash, so that the fuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzEntries.h"
#include "platform/Error.h"

namespace {
const velmora_fuzz::Target* gTarget = nullptr;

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
  velmora_fuzz::PrepareProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    gTarget->run(std::string_view(reinterpret_cast<const char*>(data), size));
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
  return 0;
}
