// The help pages.
#include "shell/MLibHelp.h"

#include "platform/Shell.h"
#include "shell/Caught.h"

namespace velmoraui {

MLibHelp::MLibHelp() : opener_([](const std::string& path) { return platform::OpenDocument(path); }) {}

void MLibHelp::HelpFileSet(const std::string& folder, bool isHtml) {
  folder_ = folder;
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
  html_ = isHtml;
}

std::string MLibHelp::HelpFolderBeside(const std::string& programFolder) {
  std::string folder = programFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + kHelpFolderName + "/";
}

std::string MLibHelp::PageOf(int32_t contextId) const {
  if (folder_.empty()) return std::string();
  const std::string extension = html_ ? ".html" : ".txt";
  return folder_ + (contextId > 0 ? std::to_string(contextId) : std::string("index")) + extension;
}

void MLibHelp::Open(const std::string& page) const {
  if (page.empty() || !opener_) return;
  try {
    opener_(page);
  } catch (const std::exception& e) {
    // A missing page or opener shows nothing.
    LogCaught("MLibHelp.Open", e);
  }
}

void MLibHelp::HelpShow() const { Open(PageOf(0)); }

void MLibHelp::HelpContextShow(int32_t contextId) const { Open(PageOf(contextId)); }

}  // namespace velmoraui
