// The table of all editors of the program: which editor control edits which interface, in the order the
// host tests them, with its help id, display name, file filter, menu state, import command and the kind
// of clone it edits; and the registry that creates the editor controls by programmatic identifier.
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

/// One row of the editor table.
struct EditorRow {
  const char* interfaceName;  ///< the engine class ("Aero")
  bool (*implements)(const velmora::DataComponent&);
  const char* controlName;    ///< "InputAero"
  int32_t helpContextId;
  const char* name;           ///< `Name` of the editor
  const char* fileSpec;       ///< `FileSpec` of the editor
  int32_t uiState;            ///< the state the editor passes in Init
  const char* importCaption;  ///< "&Import Track..." (empty: no import)
  const char* importTip;      ///< "Import Track"
  bool cloneAll;              ///< the copy is made with CloneAll
};

/// The rows in the order the host tests them.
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
