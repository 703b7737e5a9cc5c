// The external tyre model's own edit dialogue for a state file: the state-file name checked as a plain
// file name, the path in the project folder, the library's RaiseEditDialog called with a buffer that a
// library writing a longer path back cannot overrun, and the name read back from it. The library file
// loads from the engine's external-model folder only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velmora {
class ExternalLibraryFile;
}

namespace velmoraui::editors {

struct EditorEnvironment;

class TyreStateFile {
public:
  /// The library "libXMTyre2.so" of the engine's external-model folder.
  TyreStateFile();
  ~TyreStateFile();

  /// Whether a state-file name is a plain file name: no folder separator, not "." or "..", no NUL.
  static bool IsPlainName(const std::string& name);
  /// The path handed to the library: the project folder (one separator after it), the name and ".stt";
  /// empty for an empty name.
  static std::string PathOf(const std::string& projectFolder, const std::string& name);
  /// The file title of a path: without folders (either separator) and without its extension.
  static std::string FileTitle(const std::string& path);
  /// The bytes of the buffer handed to the library: at least PATH_MAX, and more for a longer path.
  static std::size_t BufferSize(const std::string& path);

  /// Raises the library's dialogue for the state file `name`; the name it leaves (the file title of the
  /// path it wrote back), or none when nothing changes: a name that is not a plain file name, the library
  /// missing (each with its message), or any other failure (nothing shown).
  std::optional<std::string> Edit(EditorEnvironment& env, const std::string& name);

private:
  std::unique_ptr<velmora::ExternalLibraryFile> library_;
};

}  // namespace velmoraui::editors
