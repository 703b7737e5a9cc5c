// velmora-selftest: runs the utilities library's self-test suite, then the engine's, and prints for each
// the names of the failed tests (with the reason where the suite knows it) and the count of passed ones.
// Exit status 0 when every test of both suites passed, 1 otherwise, 2 for a wrong command line.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "external/EngineServices.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "selftest/EngineSelfTests.h"
#include "utilities/CFile.h"
#include "utilities/CFileStream.h"
#include "utilities/CGeometry.h"
#include "utilities/CInterpolate.h"
#include "utilities/CLog.h"
#include "utilities/CMathUtils.h"
#include "utilities/CStatistics.h"
#include "utilities/CString.h"
#include "utilities/CTrigonometry.h"
#include "utilities/Common.h"

namespace {

// A copy of a folder's files in a new folder of the temporary area, removed when it goes out of scope;
// empty when it cannot be made.
class ScratchCopy {
public:
  explicit ScratchCopy(const std::string& source) {
    if (source.empty()) return;
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "velmora-utilities-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (ec || ::mkdtemp(name.data()) == nullptr) return;
    path_ = name.data();
    for (const auto& entry : std::filesystem::directory_iterator(source, ec))
      if (entry.is_regular_file(ec)) std::filesystem::copy_file(entry.path(), path_ / entry.path().filename(), ec);
  }
  ~ScratchCopy() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchCopy(const ScratchCopy&) = delete;
  ScratchCopy& operator=(const ScratchCopy&) = delete;
  std::string Path() const { return path_.empty() ? std::string() : path_.string() + "/"; }

private:
  std::filesystem::path path_;
};

void PrintFailed(const bku::TestList& failed, const std::vector<std::pair<std::string, std::string>>& reasons) {
  if (failed.empty()) return;
  std::printf("Failed the following tests:\n");
  std::size_t nextReason = 0;
  for (const std::string& name : failed) {
    std::printf("  %s", name.c_str());
    // The reasons come in the order the failures were filed.
    for (std::size_t r = nextReason; r < reasons.size(); ++r)
      if (reasons[r].first == name) {
        std::printf(": %s", reasons[r].second.c_str());
        nextReason = r + 1;
        break;
      }
    std::printf("\n");
  }
}

// The utilities library's suite, class by class in the library's own order; the library files only the
// failures, so a class whose tests filed none counts as passed.
bool RunUtilitiesSuite(const std::string& folder) {
  const struct {
    const char* name;
    std::function<void(bku::TestList&)> run;
  } suites[] = {
      {"CStatistics", [](bku::TestList& f) { bku::CStatistics().SelfTest_Main(f); }},
      {"CTrigonometry", [](bku::TestList& f) { bku::CTrigonometry().SelfTest_Main(f); }},
      {"CMathUtils", [](bku::TestList& f) { bku::CMathUtils().SelfTest_Main(f); }},
      {"CGeometry", [](bku::TestList& f) { bku::CGeometry().SelfTest_Main(f); }},
      {"CInterpolate", [](bku::TestList& f) { bku::CInterpolate().SelfTest_Main(f); }},
      {"CFile", [](bku::TestList& f) { bku::CFile().SelfTest_Main(f); }},
      {"CString", [](bku::TestList& f) { bku::CString().SelfTest_Main(f); }},
      {"CLog", [](bku::TestList& f) { bku::CLog().SelfTest_Main(f); }},
      {"CFileStream", [](bku::TestList& f) { bku::CFileStream().SelfTest_Main(f); }},
  };
  std::printf("Utilities self-test suite (folder %s)\n", folder.c_str());
  bku::TestList failed;
  std::vector<std::pair<std::string, std::string>> reasons;
  int passed = 0;
  for (const auto& suite : suites) {
    const std::size_t before = failed.size();
    try {
      suite.run(failed);
    } catch (const platform::Error& e) {
      // A class whose tests cannot even run (its scratch folder cannot be made) fails; the others still run.
      failed.push_back(std::string(suite.name) + ".SelfTest_Main");
      reasons.emplace_back(failed.back(), "error " + std::to_string(e.Number()) + ": " + e.Description());
    }
    if (failed.size() == before) ++passed;
  }
  PrintFailed(failed, reasons);
  std::printf("Passed: %d of %zu classes; failed tests: %zu\n", passed, std::size(suites), failed.size());
  return failed.empty();
}

bool RunEngineSuite(const std::string& engineFolder) {
  velmora::EngineServices engine;  // the suite's own engine services
  engine.SetSelfTestFolder(engineFolder);
  std::printf("Engine self-test suite (folder %s)\n", engine.SelfTestFolder().c_str());
  velmora::MTestRunner::SelfTestOutcome outcome;
  const bool passed = velmora::MTestRunner::RunSelfTests(engine, nullptr, true, outcome);
  PrintFailed(outcome.failed, outcome.reasons);
  std::printf("Passed: %zu tests; failed: %zu\n", outcome.passed.size(), outcome.failed.size());
  return passed;
}

}  // namespace

int main(int argc, char** argv) {
  std::string utilitiesFolder;
  std::string engineFolder;  // "": the engine's default self-test folder
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
      utilitiesFolder = argv[++i];
    } else if (std::strcmp(argv[i], "--engine-folder") == 0 && i + 1 < argc) {
      engineFolder = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: velmora-selftest [--folder <utilities self-test folder holding \"3d ref.txt\">]\n"
                   "                        [--engine-folder <engine self-test folder of reference files>]\n");
      return 2;
    }
  }
  // Messages of the libraries go to standard error; the report is printed below.
  platform::SetMessageSink([](const platform::MessageRequest& r) {
    std::fprintf(stderr, "%s: %s\n", r.title.c_str(), r.prompt.c_str());
    return platform::DefaultButton(r.style);
  });
  // The utilities' tests write scratch files beside their reference file: they work on a copy of the
  // shipped folder unless a folder is given.
  const ScratchCopy copy(utilitiesFolder.empty() ? bku::SelfTestFolder() : std::string());
  if (utilitiesFolder.empty()) utilitiesFolder = copy.Path().empty() ? bku::SelfTestFolder() : copy.Path();
  bku::SetSelfTestFolder(utilitiesFolder);
  const bool utilitiesPassed = RunUtilitiesSuite(utilitiesFolder);
  std::printf("\n");
  const bool enginePassed = RunEngineSuite(engineFolder);
  std::printf("\n%s\n", utilitiesPassed && enginePassed ? "All self tests passed" : "Some self tests failed");
  return utilitiesPassed && enginePassed ? 0 : 1;
}
