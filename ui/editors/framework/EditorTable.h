// The editors of the program as the host dialog finds them: the rows of the program's file kinds that have
// an editor (shell/FileKinds.h), each with the editor control that edits its interface, its help id, file
// filter, import command and the kind of clone it edits; and the registry that creates the editor controls
// by programmatic identifier, binding each editor class to the engine class it edits.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
class DataComponent;
}

namespace velmoraui::editors {

class IInputUI;

/// One editor of the table: a file kind's editor.
struct EditorRow {
  const char* interfaceName;  ///< the engine class ("Aero")
  bool (*implements)(const velmora::DataComponent&);
  const char* controlName;    ///< "InputAero"
  int32_t helpContextId;
  const char* fileSpec;       ///< the file filter of the kind, the editor's `FileSpec`
  const char* importCaption;  ///< "&Import Track..." (empty: no import)
  const char* importTip;      ///< "Import Track"
  bool cloneAll;              ///< the copy is made with CloneAll
};

/// The rows in the order the host tests them: the order of the file kinds.
const std::vector<EditorRow>& EditorRows();
/// The first row whose interface the object implements; nullptr when none does.
const EditorRow* EditorRowFor(const velmora::DataComponent& object);

/// The prefix of every editor's programmatic identifier.
inline constexpr const char* kProgIdPrefix = "VelmoraUI.";

using EditorCreator = std::function<std::unique_ptr<IInputUI>()>;
/// Registers an editor control under "VelmoraUI." & its control name (a later registration replaces it).
void RegisterEditor(const std::string& progId, EditorCreator creator);
/// Creates the editor of a programmatic identifier; error 429 when no such editor is built.
std::unique_ptr<IInputUI> CreateEditor(const std::string& progId);

/// A clone of the object as the host edits it: CloneAll for the modules whose sub-components go with
/// them (Aero, Suspension), Clone for all others.
std::unique_ptr<velmora::DataComponent> CloneForEditing(const velmora::DataComponent& object);

}  // namespace velmoraui::editors
