// Main: the utilities library's root object. It holds one ready-made instance of each utility
// class and runs the library's self-test suite.
#pragma once

#include <memory>

#include "platform/Variant.h"
#include "utilities/Common.h"

namespace bku {

class CFile;
class CFileStream;
class CGeometry;
class CInterpolate;
class CLog;
class CMathUtils;
class COSUtils;
class CStatistics;
class CString;
class CTrigonometry;

class Main {
public:
  /// Creates the ten utility instances (files, stream, geometry, interpolation, log, numbers,
  /// special folders, statistics, strings, trigonometry), in that order.
  Main();
  ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  /// The files-and-folders instance.
  std::shared_ptr<CFile> LibFile() const { return file_; }
  /// The geometry instance.
  std::shared_ptr<CGeometry> LibGeometry() const { return geometry_; }
  /// The interpolation instance.
  std::shared_ptr<CInterpolate> LibInterpolate() const { return interpolate_; }
  /// The array-and-number routines instance.
  std::shared_ptr<CMathUtils> LibMathUtils() const { return mathUtils_; }
  /// The statistics instance.
  std::shared_ptr<CStatistics> LibStatistics() const { return statistics_; }
  /// The trigonometry instance.
  std::shared_ptr<CTrigonometry> LibTrigonometry() const { return trigonometry_; }
  /// Looks at the first parameter only: 1 runs the self-test suite, 2 runs it and shows the report;
  /// anything else does nothing. Always answers an empty variant.
  platform::Variant Initialise(const platform::VariantArray& avParamArray = {});
  /// The text routines instance.
  std::shared_ptr<CString> LibString() const { return string_; }
  /// The log instance; not initialised (call CLog::Initialise before logging through it).
  std::shared_ptr<CLog> LibLog() const { return log_; }
  /// The tagged-field stream instance (empty until used).
  std::shared_ptr<CFileStream> LibFilestream() const { return fileStream_; }
  /// The special-folders instance.
  std::shared_ptr<COSUtils> LibOSUtils() const { return osUtils_; }

  /// Runs the suite; shows the report when asked; true when no test failed.
  bool SelfTestReport(bool abShowReport);

private:
  std::shared_ptr<CFile> file_;
  std::shared_ptr<CFileStream> fileStream_;
  std::shared_ptr<CGeometry> geometry_;
  std::shared_ptr<CInterpolate> interpolate_;
  std::shared_ptr<CLog> log_;
  std::shared_ptr<CMathUtils> mathUtils_;
  std::shared_ptr<COSUtils> osUtils_;
  std::shared_ptr<CStatistics> statistics_;
  std::shared_ptr<CString> string_;
  std::shared_ptr<CTrigonometry> trigonometry_;
};

namespace MSupport {
/// Runs the self-tests of the nine tested classes, each on a new instance, into a new list handed
/// back through `aoFailedTests`; beeps once when any failed; true when none failed.
bool RunSelfTests(TestList& aoFailedTests);
}  // namespace MSupport

}  // namespace bku
