// The progress bar's step and the about window's texts.
#include "shell/SmallWindows.h"

#include <cmath>

#include "platform/Numbers.h"
#include "shell/AppSetting.h"
#include "shell/ProgramVersion.h"

namespace velmoraui {

std::optional<int> ProgressBarStep(int current, double percent) {
  if (!std::isfinite(percent) || percent < 0.0 || percent > 100.0) return std::nullopt;
  // The range check comes first, so the rounded value is 0 to 100 and the cast to int cannot
  // overflow.
  const int next = static_cast<int>(platform::RoundHalfEven(percent));
  // With the bar at 40, 40.4 rounds to 40 and 39.2 to 39, and both give none; 37.6 rounds to 38,
  // which is below 39, so the bar does go back.
  if (next > current || next < current - 1) return next;
  return std::nullopt;
}

AboutTexts AboutTextsOf(const std::string& comments, int major, int minor, int revision,
                        const std::string& legalNotice) {
  AboutTexts t;
  t.productName = kProductName;
  t.version = comments + " " + std::to_string(major) + "." + std::to_string(minor);
  t.build = "Build " + std::to_string(revision);
  t.legalNotice = legalNotice;
  return t;
}

AboutTexts ProgramAboutTexts() {
  return AboutTextsOf(version::kComments, version::kMajor, version::kMinor, version::kRevision,
                      version::kLegalNotice);
}

}  // namespace velmoraui
