// One libFuzzer program per entry point (the entry's name is VELMORA_FUZZ_TARGET): any finding of the
// entry, and any error that escapes it, ends the run as a crash, so that the fuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "FuzzEntries.h"
#include "platform/Error.h"

namespace {
const velmora_fuzz::Target* gTarget = nullptr;

[[noreturn]] void Report(const char* what) {
  std::fprintf(stderr, "\n==== finding in fuzz target %s: %s\n", VELMORA_FUZZ_TARGET, what);
  std::fflush(stderr);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gTarget = velmora_fuzz::FindTarget(VELMORA_FUZZ_TARGET);
  if (gTarget == nullptr) Report("no such entry point");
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
