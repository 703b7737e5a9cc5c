// The program's help: pages beside the program, one per context number ("<context>.html" in the help
// folder, "index.html" its start page), opened with the desktop's opener. Help never raises; it answers why
// a page could not be shown (no help folder, no such page, no program to open it) for its caller to tell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velmoraui {

/// The help folder's name beside the program.
inline constexpr const char* kHelpFolderName = "help";
/// The help topics of the dialogs.
inline constexpr int32_t kHelpUnits = 1231;
inline constexpr int32_t kHelpOptions = 1232;

class MLibHelp {
public:
  /// Opens a document (platform::OpenDocument by default); answers above 32 on success.
  using Opener = std::function<int(const std::string& path)>;

  MLibHelp();
  /// The help folder (a trailing separator is added) and whether its pages are HTML (otherwise plain text).
  void HelpFileSet(const std::string& folder, bool isHtml);
  const std::string& HelpFolder() const noexcept { return folder_; }
  /// The help folder beside the program `programFolder`.
  static std::string HelpFolderBeside(const std::string& programFolder);
  void SetOpener(Opener opener) { opener_ = std::move(opener); }

  /// Opens the start page; why it could not, empty when it did.
  std::string HelpShow() const;
  /// Opens the page of a context number (a number of 0 or below: the start page); why it could not, empty
  /// when it did.
  std::string HelpContextShow(int32_t contextId) const;
  /// The page a context number opens (empty while no help folder is set).
  std::string PageOf(int32_t contextId) const;

private:
  std::string Open(const std::string& page) const;

  std::string folder_;
  bool html_ = true;
  Opener opener_;
};

}  // namespace velmoraui
