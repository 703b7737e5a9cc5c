// Every input the fuzzers ever found a fault with, kept under regressions/<target>/, and every seed
// under corpus/<target>/, replayed through the same entry point: each must end cleanly (the reader's
// own error or success, the object unchanged on error).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzEntries.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "platform/Error.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFuzzFolder = fs::path(__FILE__).parent_path();

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The files under <folder>/<target>/ (sorted), and a failure for every folder that names no target.
std::vector<fs::path> InputsUnder(const fs::path& folder, const std::string& target) {
  std::vector<fs::path> files;
  const fs::path dir = folder / target;
  if (!fs::is_directory(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzReplay : public ::testing::Test {
protected:
  static void SetUpTestSuite() { velmora_fuzz::PrepareProcess(); }

  /// Runs every file of the folder for every target; answers how many were run.
  static int RunAll(const fs::path& folder) {
    int count = 0;
    for (const velmora_fuzz::Target& target : velmora_fuzz::Targets()) {
      for (const fs::path& file : InputsUnder(folder, target.name)) {
        SCOPED_TRACE(file.string());
        ++count;
        try {
          target.run(Bytes(file));
        } catch (const velmora_fuzz::Finding& f) {
          ADD_FAILURE() << target.name << ": " << f.what();
        } catch (const platform::Error& e) {
          ADD_FAILURE() << target.name << ": error " << e.Number() << " escaped (" << e.Source()
                        << "): " << e.Description();
        } catch (const std::exception& e) {
          ADD_FAILURE() << target.name << ": exception escaped: " << e.what();
        }
      }
    }
    return count;
  }
};

}  // namespace

TEST_F(FuzzReplay, EveryFolderNamesATarget) {
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path folder = kFuzzFolder / kind;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(entry.is_directory() && velmora_fuzz::FindTarget(name) != nullptr)
          << entry.path() << " is no folder of a fuzz target";
    }
  }
  // Every target is seeded with files of its format.
  for (const velmora_fuzz::Target& target : velmora_fuzz::Targets())
    EXPECT_FALSE(InputsUnder(kFuzzFolder / "corpus", target.name).empty()) << target.name << " has no seed";
}

TEST_F(FuzzReplay, EveryRegressionEndsCleanly) { EXPECT_GT(RunAll(kFuzzFolder / "regressions"), 0); }

TEST_F(FuzzReplay, EverySeedEndsCleanly) { EXPECT_GT(RunAll(kFuzzFolder / "corpus"), 0); }
