// The help pages.
#include "shell/MLibHelp.h"

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "shell/Caught.h"

namespace velmoraui {

// Turns a context number into a page path with PageOf, then has Open pass it to opener_ and
// translate the answer into a reason, or an empty text on success. HelpFileSet has to come first,
// because without a folder there is no page to open.
MLibHelp::MLibHelp() : opener_([](const std::string& path) { return platform::OpenDocument(path); }) {}

void MLibHelp::HelpFileSet(const std::string& folder, bool isHtml) {
  folder_ = folder;
  // PageOf appends the page name directly, hence the slash. An empty folder stays empty, as that
  // marks help as not installed.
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
  // With HTML pages, 1231 gives "1231.html", while 0 and -3 both give "index.html".
  return folder_ + (contextId > 0 ? std::to_string(contextId) : std::string("index")) + extension;
}

std::string MLibHelp::Open(const std::string& page) const {
  if (page.empty()) return "No help is installed: the program has no help folder.";
  int answer = 0;
  try {
    if (!opener_) return "The help page \"" + page + "\" could not be opened: there is no way to open documents.";
    answer = opener_(page);
  } catch (...) {
    return "The help page \"" + page + "\" could not be opened: " + platform::CurrentError().Description();
  }
  if (answer > 32) return {};
  // Both answers are taken as a missing page; the folder check then tells a missing folder from
  // one missing topic.
  if (answer == 2 || answer == 3) {
    if (!platform::IsFolder(folder_)) return "No help is installed: the help folder \"" + folder_ + "\" does not exist.";
    return "There is no help page for this topic: \"" + page + "\" does not exist.";
  }
  return "The help page \"" + page + "\" could not be opened. " + platform::DocumentOpenFailure(answer, page);
}

std::string MLibHelp::HelpShow() const { return Open(PageOf(0)); }

std::string MLibHelp::HelpContextShow(int32_t contextId) const { return Open(PageOf(contextId)); }

}  // namespace velmoraui
