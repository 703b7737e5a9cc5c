// The plot control's diagnostics: the state file, the picture file and the self-tests.
#include <sys/stat.h>

#include <string>

#include "control/ErrorMessage.h"
#include "control/MTestRunner.h"
#include "control/StateFile.h"
#include "control/Surface.h"
#include "control/render/PngPicture.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/MessageSink.h"

namespace bksurface {

namespace {

// The first element of the array selects one of these and the second holds the path. Other numbers
// do nothing.
enum DiagnosticsAction : int32_t { kSaveState = 1, kLoadState = 2, kSavePicture = 3 };

/// The path argument: a text naming something other than an existing folder or device.
std::string TargetPath(const platform::VariantArray& actions) {
  // Counted from the lower bound, so arrays starting at 0 and at 1 work alike.
  const std::string path = actions(actions.LBound() + 1).ToString();
  if (path.empty())
    platform::Raise(platform::err::kBadFileNameOrNumber, std::string(Surface::kSource),
                    "Bad file name or number: no file was named");
  // A path that does not exist makes stat fail and is let through, so a save can create a new
  // file; a load then reports it as not found.
  struct stat st {};
  // stat follows links, so a link to a device or a folder is refused as they are.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    platform::Raise(platform::err::kPathFileAccessError, std::string(Surface::kSource),
                    "Path/File access error: \"" + path + "\" is not a regular file");
  return path;
}

void WriteTarget(const std::string& path, std::string_view bytes) {
  try {
    platform::WriteFileAtomically(path, bytes);
  } catch (...) {
    platform::Reraise(Surface::kSource);
  }
}

}  // namespace

// No error leaves this method: whatever is thrown inside, by the path check, the encoding or the
// file access, ends up in ShowCurrentError. An empty or multi-dimensional array is ignored without
// a message.
void Surface::Diagnostics(const platform::VariantArray& actions) noexcept {
  try {
    if (actions.Rank() != 1 || actions.Count() == 0) return;
    const int32_t action = actions(actions.LBound()).ToLong();
    switch (action) {
      case kSaveState: {
        // The path is checked before the state is collected, so a bad one fails before any of that
        // work.
        const std::string path = TargetPath(actions);
        const std::vector<uint8_t> state = State(bkcStateTypeFormattingAndData);
        WriteTarget(path, StateFile::Encode(state));
        break;
      }
      case kLoadState: {
        const std::string path = TargetPath(actions);
        std::string file;
        if (!platform::ReadFileBytes(path, file))
          platform::Raise(platform::err::kFileNotFound, std::string(kSource),
                          "File not found: state file \"" + path + "\" cannot be read");
        // Decoding finishes before SetState is called, so an exception from Decode leaves the plot
        // as it was.
        const std::vector<uint8_t> state = StateFile::Decode(file, path);
        SetState(bkcStateTypeFormattingAndData, std::span<const uint8_t>(state));
        break;
      }
      case kSavePicture: {
        const std::string path = TargetPath(actions);
        // Encodes what offscreen_ holds at this moment; nothing is painted first.
        WriteTarget(path, MSurface::EncodePng(offscreen_));
        break;
      }
      default: break;
    }
  } catch (...) {
    ShowCurrentError();
  }
}

// To be called from within a catch handler, as Diagnostics does. A description of "Disk full" with
// number 7 is shown as "Error: Disk full (7)".
void ShowCurrentError() noexcept {
  try {
    const platform::Error error = platform::CurrentError();
    platform::ShowMessage("Error: " + error.Description() + " (" + std::to_string(error.Number()) + ")",
                          platform::mb::kOkOnly, "bkSurface");
  } catch (...) {
    // A sink that fails has nowhere left to report to.
  }
}

bool Surface::RunSelfTests() {
  platform::StringArray names, results, messages;
  MTestRunner::RunTests(names, results, messages);
  return MTestRunner::CountFailures(names, results) == 0;
}

}  // namespace bksurface
