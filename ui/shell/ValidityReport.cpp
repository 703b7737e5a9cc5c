// The validity report without windows.
#include "shell/ValidityReport.h"

#include "shell/Caught.h"
#include "shell/MMessage.h"
#include "utilities/CLog.h"

namespace velmoraui {

// The message is built only when there is a log. Since a throw out of a noexcept function would
// end the program, a standard exception raised on the way is handed to LogCaught.
void LogDataProblems(const MMessage& messages, const std::string& status) noexcept {
  try {
    if (bku::CLog* log = messages.Log())
      log->AddEntry(std::string(kDataProblemsFound) + "\r" + status + "\r" +
                        "This means that results will probably not be valid.",
                    bku::logException);
  } catch (const std::exception& e) {
    LogCaught("ValidityReport.LogDataProblems", e);
  }
}

}  // namespace velmoraui
