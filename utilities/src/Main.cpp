// The root object and the self-test runner.
#include "utilities/Main.h"

#include "utilities/CFile.h"
#include "utilities/CFileStream.h"
#include "utilities/CGeometry.h"
#include "utilities/CInterpolate.h"
#include "utilities/CLog.h"
#include "utilities/CMathUtils.h"
#include "utilities/CStatistics.h"
#include "utilities/CString.h"
#include "utilities/CTrigonometry.h"

namespace bku {

// Holds one shared instance of each helper class and gives callers a way to run the library's self
// tests. Initialise turns its first argument into a choice of silent or reported run,
// SelfTestReport handles the message, and MSupport::RunSelfTests does the testing. The tests run
// on fresh temporary objects, so the instances held here take no part in them.
Main::Main()
    : file_(std::make_shared<CFile>()),
      fileStream_(std::make_shared<CFileStream>()),
      geometry_(std::make_shared<CGeometry>()),
      interpolate_(std::make_shared<CInterpolate>()),
      log_(std::make_shared<CLog>()),
      mathUtils_(std::make_shared<CMathUtils>()),
      osUtils_(std::make_shared<COSUtils>()),
      statistics_(std::make_shared<CStatistics>()),
      string_(std::make_shared<CString>()),
      trigonometry_(std::make_shared<CTrigonometry>()) {}

Main::~Main() = default;

platform::Variant Main::Initialise(const platform::VariantArray& avParamArray) {
  if (avParamArray.Rank() != 1 || avParamArray.empty()) return platform::Variant();
  // Indexing starts from LBound because the array's lower bound need not be zero; later elements
  // are ignored.
  const platform::Variant& first = avParamArray(avParamArray.LBound(1));
  if (first.IsMissing()) return platform::Variant();
  // 1 runs the tests without a message, 2 shows the outcome, and another value runs nothing. The
  // result is dropped, so the caller gets a default Variant either way.
  if (platform::Equals(first, platform::Variant(1))) SelfTestReport(false);
  else if (platform::Equals(first, platform::Variant(2))) SelfTestReport(true);
  return platform::Variant();
}

bool Main::SelfTestReport(bool abShowReport) {
  TestList failed;
  const bool passed = MSupport::RunSelfTests(failed);
  if (abShowReport) {
    if (failed.empty()) {
      LibraryMessage("All self tests passed", platform::mb::kInformation);
    } else {
      std::string text = "Failed the following tests:\r";
      for (const std::string& name : failed) text += name + "\r";
      platform::ShowMessage(text, platform::mb::kExclamation, "Self Tests in bkMathsLib");
    }
  }
  return passed;
}

namespace MSupport {

bool RunSelfTests(TestList& aoFailedTests) {
  // One list is passed through every test group, and its being empty at the end is the sole
  // measure of success.
  TestList failed;
  CStatistics().SelfTest_Main(failed);
  CTrigonometry().SelfTest_Main(failed);
  CMathUtils().SelfTest_Main(failed);
  CGeometry().SelfTest_Main(failed);
  CInterpolate().SelfTest_Main(failed);
  CFile().SelfTest_Main(failed);
  CString().SelfTest_Main(failed);
  CLog().SelfTest_Main(failed);
  CFileStream().SelfTest_Main(failed);
  // Replaces whatever the caller's list held before.
  aoFailedTests = std::move(failed);
  // Sounds on failure even in a silent run.
  if (!aoFailedTests.empty()) platform::Beep();
  return aoFailedTests.empty();
}

}  // namespace MSupport
}  // namespace bku
