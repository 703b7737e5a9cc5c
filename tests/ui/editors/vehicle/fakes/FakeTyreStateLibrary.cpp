// A stand-in for the external tyre library's edit dialogue, for the tyre editor's state-file button. It
// appends the path it was given to the file VELMORA_FAKE_TYRESTATE_LOG (one line per call) and, by
// VELMORA_FAKE_TYRESTATE_MODE, leaves the path as it was ("keep"), writes a path of 1,000 characters
// back in place ("long"), or replaces the text with a new one as the text convention allows ("replace").
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "external/ExternalModelAbi.h"

extern "C" {

__attribute__((visibility("default"))) int16_t RaiseEditDialog(int32_t client, XmText* filePath) {
  (void)client;
  const char* log = std::getenv("VELMORA_FAKE_TYRESTATE_LOG");
  if (log != nullptr) std::ofstream(log, std::ios::app) << (*filePath != nullptr ? *filePath : "") << "\n";
  const char* mode = std::getenv("VELMORA_FAKE_TYRESTATE_MODE");
  const std::string m = mode != nullptr ? mode : "keep";
  if (m == "long") {
    std::string path = "/states/" + std::string(980, 'x') + "/chosen.stt";
    path.resize(1000, 'y');
    path.replace(path.size() - 11, 11, "/chosen.stt");
    std::memcpy(*filePath, path.c_str(), path.size() + 1);
  } else if (m == "replace") {
    std::free(*filePath);
    const char* replaced = "/elsewhere/renamed.stt";
    *filePath = static_cast<char*>(std::malloc(std::strlen(replaced) + 1));
    std::strcpy(*filePath, replaced);
  }
  return XM_TRUE;
}

}
