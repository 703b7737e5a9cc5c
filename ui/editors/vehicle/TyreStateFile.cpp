// The external tyre model's state-file dialogue.
#include "editors/vehicle/TyreStateFile.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "editors/framework/EditorEnvironment.h"
#include "external/ExternalLibraries.h"
#include "external/ExternalModelAbi.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "shell/MMessage.h"

namespace velmoraui::editors {

// Hands the external tyre library the path of a state file, lets it raise its own dialogue, and
// turns the path it leaves into a bare name again. Edit checks the name, builds the path, calls
// the library and reads the result. The text pointer may come back unchanged, replaced or null,
// and Edit frees what it then holds.
TyreStateFile::TyreStateFile()
    : library_(std::make_unique<velmora::ExternalLibraryFile>("XMTyre2", velmora::ExternalModelFolder())) {}

// Defined here because the unique_ptr needs the complete library type to delete it.
TyreStateFile::~TyreStateFile() = default;

bool TyreStateFile::IsPlainName(const std::string& name) {
  // The length 3 keeps the NUL in the set; without it the string would end after the backslash. An
  // empty name passes.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos && name != "." && name != "..";
}

std::string TyreStateFile::PathOf(const std::string& projectFolder, const std::string& name) {
  if (name.empty()) return {};
  std::string folder = projectFolder;
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + name + ".stt";
}

std::string TyreStateFile::FileTitle(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the last extension goes, so "a.b.stt" gives "a.b", and a leading dot is kept, so ".stt"
  // stays whole.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

std::size_t TyreStateFile::BufferSize(const std::string& path) {
  return std::max<std::size_t>(PATH_MAX, path.size() + 1);
}

std::optional<std::string> TyreStateFile::Edit(EditorEnvironment& env, const std::string& name) {
  if (!IsPlainName(name)) {
    env.messages.MessageShow("The state file name \"" + name +
                                 "\" is not a plain file name: give the name of a file of the project folder without "
                                 "its folder or extension.",
                             48, "");
    return std::nullopt;
  }
  // Converted before the buffer is sized, so the size counts the bytes that are copied.
  const std::string path = platform::Utf8ToCp1252(PathOf(env.ProjectFolder(), name));
  try {
    library_->Retry();
    auto* raise = reinterpret_cast<XmRaiseEditDialogFn*>(library_->Bind("RaiseEditDialog"));
    // A buffer of PATH_MAX bytes at least, ending in NUL: a library that writes a path back in place has
    // room for any path, and one that replaces the text (as the text convention allows) frees this one.
    const std::size_t size = BufferSize(path);
    auto* buffer = static_cast<char*>(std::calloc(size, 1));
    if (buffer == nullptr) return std::nullopt;
    std::memcpy(buffer, path.data(), path.size());
    XmText text = buffer;
    raise(env.altTyreClient ? env.altTyreClient() : 0, &text);
    std::string after;
    // Written in place: the last byte is set to NUL so that the read ends within the buffer.
    if (text == buffer) {
      buffer[size - 1] = '\0';
      after.assign(buffer, strnlen(buffer, size));
    } else if (text != nullptr) {
      after = text;
    }
    std::free(text);
    return FileTitle(platform::Cp1252ToUtf8(after));
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    // Other errors end without a message.
    if (e.Number() == 53)
      env.messages.MessageShow(
          "There was a problem raising the edit dialogue from the external Tyre module.\rCheck that the module is "
          "present.",
          48, "");
    return std::nullopt;
  }
}

}  // namespace velmoraui::editors
