// What the progress and about windows show, worked out without windows: the progress bar's next value and
// the about window's texts.
#pragma once

#include <optional>
#include <string>

namespace velmoraui {

/// The bar's new value for a progress of `percent` when the bar shows `current`: the percent rounded half to
/// even, only when it is above the bar or more than one below it (a single step back is jitter). None for a
/// value that is not finite or lies outside 0 to 100, and when the bar keeps its value.
std::optional<int> ProgressBarStep(int current, double percent);

/// The texts of the about and splash window.
struct AboutTexts {
  std::string productName;  ///< "Velmora"
  std::string version;      ///< the comments, a blank, major "." minor
  std::string build;        ///< "Build " and the revision
  std::string legalNotice;
};

/// The texts of this build (its version, comments and legal notice as CMake set them).
AboutTexts ProgramAboutTexts();
/// The texts for a version's parts.
AboutTexts AboutTextsOf(const std::string& comments, int major, int minor, int revision,
                        const std::string& legalNotice);

}  // namespace velmoraui
