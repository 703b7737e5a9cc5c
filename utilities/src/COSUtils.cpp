// The user's special folders, mapped onto the desktop's base directories.
#include "platform/Shell.h"
#include "utilities/CFile.h"

namespace bku {

bool COSUtils::GetSpecialFolderPath(int32_t anCLSID, std::string& asPath) {
  std::string path;
  switch (platform::SpecialFolderPath(anCLSID, path)) {
    case platform::FolderLookup::Found:
      asPath = path;
      return true;
    case platform::FolderLookup::Missing:
      asPath = "Folder Does Not Exist";
      return false;
    default:
      asPath = "Folder Not Valid on this OS";
      return false;
  }
}

}  // namespace bku
