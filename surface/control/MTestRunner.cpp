// The self-test runner of the plot control.
#include "control/MTestRunner.h"

#include "control/axes/MLibScale.h"
#include "gridding/MLibCoordGeom.h"
#include "gridding/MLibMaths.h"
#include "platform/Error.h"
#include "platform/Variant.h"

namespace bksurface::MTestRunner {

// Runs the self-tests of three libraries into parallel tables, where one row holds a test's name,
// result and message, and counts the failures afterwards. Each library gets count + 1 as its first
// row and the same count is handed to the next, so the order of the calls sets the order of the
// rows.
void RunTests(platform::StringArray& names, platform::StringArray& results, platform::StringArray& messages) {
  for (platform::StringArray* table : {&names, &results, &messages}) *table = platform::StringArray({1, kTableSize});
  int16_t count = 0;
  MLibMaths::RunSelfTest(static_cast<int16_t>(count + 1), count, names, results, messages);
  MLibCoordGeom::RunSelfTest(static_cast<int16_t>(count + 1), count, names, results, messages);
  MLibScale::RunSelfTest(static_cast<int16_t>(count + 1), count, names, results, messages);
}

int32_t CountFailures(const platform::StringArray& names, const platform::StringArray& results) {
  int32_t failures = 0;
  for (int32_t i = names.LBound(); i <= names.UBound(); ++i) {
    // A row without a name holds no test and is not counted as a failure.
    if (names(i).empty()) continue;
    bool passed = false;
    try {
      // The results are texts: "True" and "-1" pass, "False" and "0" fail.
      passed = platform::Variant(results(i)).ToBool();
    } catch (const platform::Error&) {
      passed = false;  // a result that is no flag is no pass
    }
    if (!passed) ++failures;
  }
  return failures;
}

}  // namespace bksurface::MTestRunner
