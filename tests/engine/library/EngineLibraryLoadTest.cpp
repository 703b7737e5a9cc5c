// A host that loads the engine library by a relative path and then changes its working folder: the
// folders the libraries take as their own (the external model libraries' folder, the self-test folders)
// stay where the libraries were loaded from.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "platform/Shell.h"

namespace fs = std::filesystem;

namespace {

int gMarker = 0;

/// A function of a loaded library that answers a text.
template <class Result>
Result (*Function(void* handle, const char* symbol))() {
  return reinterpret_cast<Result (*)()>(::dlsym(handle, symbol));
}

}  // namespace

TEST(EngineLibraryLoad, ItsFolderStaysWhereItWasLoadedFromWhenTheHostChangesFolder) {
  // This program and the libraries lie in one folder; the program links neither of them.
  const fs::path bin = fs::path(platform::ModuleFolder(&gMarker)).parent_path();
  const fs::path before = fs::current_path();
  testing_support::ScratchFolder elsewhere;

  fs::current_path(bin.parent_path());
  const std::string relative = bin.filename().string() + "/";
  void* utilities = ::dlopen((relative + VELMORA_UTILITIES_LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL);
  void* engine = ::dlopen((relative + VELMORA_ENGINE_LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL);
  fs::current_path(elsewhere.Path());
  ASSERT_NE(utilities, nullptr) << ::dlerror();
  ASSERT_NE(engine, nullptr) << ::dlerror();

  const auto engineFolder = Function<const std::string&>(engine, "_ZN7velmora19EngineLibraryFolderB5cxx11Ev");
  const auto modelFolder = Function<std::string>(engine, "_ZN7velmora19ExternalModelFolderB5cxx11Ev");
  const auto utilitiesFolder = Function<std::string>(utilities, "_ZN3bku13LibraryFolderB5cxx11Ev");
  ASSERT_NE(engineFolder, nullptr);
  ASSERT_NE(modelFolder, nullptr);
  ASSERT_NE(utilitiesFolder, nullptr);
  // Each an absolute folder, ending in "/", that is the one the libraries lie in.
  const auto isBin = [&](const std::string& folder) {
    return fs::path(folder).is_absolute() && folder.back() == '/' && fs::exists(folder) &&
           fs::equivalent(folder, bin);
  };
  EXPECT_PRED1(isBin, engineFolder());
  EXPECT_PRED1(isBin, modelFolder());  // no folder set: the external model libraries load beside the engine
  EXPECT_PRED1(isBin, utilitiesFolder());

  fs::current_path(before);
}
