// velmora-selftest: runs the utilities library's self-test suite and prints its outcome.
// Exit status 0 when every test passed, 1 otherwise.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "utilities/Common.h"
#include "utilities/Main.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
      bku::SetSelfTestFolder(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: velmora-selftest [--folder <scratch folder holding \"3d ref.txt\">]\n");
      return 2;
    }
  }
  // Messages of the library go to standard error; the report is printed below.
  platform::SetMessageSink([](const platform::MessageRequest& r) {
    std::fprintf(stderr, "%s: %s\n", r.title.c_str(), r.prompt.c_str());
    return platform::DefaultButton(r.style);
  });
  std::printf("Utilities self-test suite (folder %s)\n", bku::SelfTestFolder().c_str());
  bku::TestList failed;
  bool passed = false;
  try {
    passed = bku::MSupport::RunSelfTests(failed);
  } catch (const platform::Error& e) {
    // A test that cannot even run (its scratch folder cannot be made) ends the suite.
    std::fprintf(stderr, "The self-test suite stopped: error %d (%s) in %s\n", e.Number(), e.Description().c_str(),
                 e.Source().c_str());
    return 1;
  }
  if (passed) {
    std::printf("All self tests passed\n");
    return 0;
  }
  std::printf("Failed the following tests:\n");
  for (const std::string& name : failed) std::printf("  %s\n", name.c_str());
  return 1;
}
