// Auto-run requests: the private folder where the engine leaves a request for the windowed program and
// the program looks for it, the checks on what a request names, and the one program the engine started
// to serve its requests.
#pragma once

#include <sys/types.h>

#include <string>

namespace velmora::AutoRunRequests {

/// The request file's name.
inline constexpr const char* kRequestFileName = "autorun.txt";
/// The windowed program's executable name.
inline constexpr const char* kProgramName = "velmoraui";

/// The private per-user folder of requests, ending in "/": the settings folder's "AutoRun/", made with
/// mode 0700 when missing. Error 76 when there is no settings folder yet (before start-up); the
/// folder's own creation error when it cannot be made.
std::string Folder(const std::string& settingsFolder);
/// A folder itself (not a link) owned by the user, which nobody else may write to.
bool IsPrivateFolder(const std::string& folder);
/// The path made absolute against the working folder, "." and ".." resolved by name.
std::string AbsolutePath(const std::string& path);
/// A path the user may have an output written to: an existing folder the user may write to, and at the
/// path either nothing or a regular file (not a link) the user may write.
bool IsWritableOutputPath(const std::string& path);

/// The program the engine started to serve its requests: only this one is ever ended.
class StartedProgram {
public:
  StartedProgram() = default;
  /// A started program goes on running when the engine lets go of it.
  ~StartedProgram() = default;
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  /// Starts the program at the path, without arguments and with the engine's environment; raises the
  /// start error (53 missing, 70 not allowed, 75 otherwise) with the given source.
  void Start(const std::string& path, const std::string& source);
  /// Ends the started program when it still runs and waits for its end; true when it was ended. The
  /// engine holds no program afterwards. Never raises.
  bool End() noexcept;
  /// The process id of the started program, 0 when none is held.
  pid_t Id() const noexcept { return pid_; }

private:
  /// Whether the held program still runs (one that ended is collected).
  bool Running() noexcept;

  pid_t pid_ = 0;
};

}  // namespace velmora::AutoRunRequests
