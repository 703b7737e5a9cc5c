// CString: text routines: command-line parsing and lookup, text between brackets, run
// replacement, trimming a set of characters from the end, and splitting.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Variant.h"
#include "utilities/Common.h"

namespace bku {

/// Comparison modes of Split5.
enum ECompareMethod : int32_t {
  vbBinaryCompare = 0,  ///< exact comparison
  vbTextCompare = 1,    ///< comparison that ignores case
};

class CString {
public:
  /// Index of the first argument equal to `asArgName` ignoring case; 0 when none.
  int32_t CommandLineArgumentIndex(const platform::Variant& avCommandArgs, const std::string& asArgName);
  /// The arguments of the command line (the process's, or `asTestCommandLine` in test mode) from index 1;
  /// element 0 is empty.
  platform::Variant CommandLineArgumentsParse(bool abIsTestMode, const std::string& asTestCommandLine);
  /// The text between the first opening bracket and the next closing bracket.
  std::string MidBracketed(const std::string& asText, const std::string& asOpenBracket, const std::string& asCloseBracket);
  /// Each run of one or more consecutive `asFind` replaced by one `asReplaceWith`.
  std::string ReplaceMulti(const std::string& asOriginal, const std::string& asFind, const std::string& asReplaceWith);
  /// The text with every trailing character found in the list (an array of texts) removed.
  std::string RTrimMulti(const std::string& asOriginal, const platform::Variant& avTrimChar);
  /// Splits at a delimiter, up to `aiLimit` parts (negative: no limit), optionally treating repeated delimiters as one;
  /// an empty delimiter gives the whole text as one part, and no part at all gives an array without elements.
  platform::Variant Split5(const std::string& asText, const std::string& asDelimiter, int32_t aiLimit,
                           ECompareMethod aeCompareMethod, bool abTreatMultipleDelimitersAsOne);
  /// Splits at every occurrence of a delimiter, optionally dropping empty parts (none left: an array without elements).
  platform::Variant SplitMulti(const std::string& asText, const std::string& asDelimiter, bool abTreatMultipleDelimitersAsOne);
  /// Runs the class's self-tests, appending the names of failed tests; answers an empty variant.
  platform::Variant SelfTest_Main(TestList& aoFailedTests);
};

}  // namespace bku
