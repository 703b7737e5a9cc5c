// The program's table of the kinds of file it edits: the event, each of the event's modules (one row per
// module the engine declares, keyed by the engine's module kind) and each component file a module names. A
// row carries what the program needs of its kind and the engine does not: its editor (control name, help
// topic, file filter, import entry), its Data menu entry, its picture and key in the event tree and its
// group in the sweep catalogue. The menus and their command state, the event tree and its clicks, the
// editor registry and the sweep catalogue walk this table; a module's name and whether it belongs to lap
// runs only are read from the engine's table (SimEvent::ModuleTable()), never written here again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "event/SimEvent.h"

namespace velmora {
class DataComponent;
}  // namespace velmora

namespace velmoraui {

/// Where a kind's entry stands in the Data menu.
enum class DataMenu { kNone, kModules, kComponents };

/// One kind of file the program edits.
struct FileKind {
  using ModuleKind = velmora::SimEvent::ModuleKind;

  /// The kind's editor in the host dialog.
  struct Editor {
    /// The editor's control name ("InputGears"), registered as "VelmoraUI." & it; none: the kind has no editor.
    const char* id = nullptr;
    int32_t helpId = 0;              ///< the editor's help topic
    const char* fileFilter = "";     ///< the open and save dialogs' filter ("GEARBOX files (*.GBX)|*.gbx")
    const char* importCaption = "";  ///< the dialog's import entry ("&Import Track..."); empty: none
    const char* importTip = "";      ///< the import button's tool tip ("Import Track")
    bool cloneAll = false;           ///< the dialog edits a copy that takes the module's components with it
  };
  /// The kind's entry in the Data menu: a new file of the kind in the host dialog by itself.
  struct Menu {
    DataMenu place = DataMenu::kNone;
    const char* entry = nullptr;            ///< the entry's control name ("mnuEGears")
    const char* caption = nullptr;          ///< "&Gearbox..."
    const char* separatorBefore = nullptr;  ///< the control name of a separator ahead of the entry
  };
  /// The kind's node in the event tree.
  struct Tree {
    const char* icon = nullptr;  ///< the picture's key without its " y" or " n" ("gear"); none: no node
    const char* prefix = "";     ///< put ahead of the node's file name ("Env": "Env: track day")
  };
  /// The module's group in the sweep catalogue.
  struct Sweep {
    int32_t group = -1;          ///< the group's number (-1: no group)
    const char* name = nullptr;  ///< the group's name ("Tyres")
  };

  std::type_index type = typeid(void);  ///< the engine's class of the kind's objects
  /// Whether an object is of the kind (a class derived from the kind's counts).
  bool (*is)(const velmora::DataComponent& object) = nullptr;
  /// A new object of the kind at its defaults; none for the event and the generic library's module, which
  /// only an engine makes.
  std::unique_ptr<velmora::DataComponent> (*make)() = nullptr;
  std::optional<ModuleKind> module;  ///< the engine's module; none for the event and the components
  std::string className;             ///< the engine's class name ("Gearbox", "SuspBumpRubber")
  /// The kind's node key in the event tree: a module's is the engine's name of it ("TyreSet"); a component
  /// at a corner has its corner ahead of it ("FL BumpRubber").
  std::string key;
  bool lapOnly = false;  ///< used by lap runs only: hidden from the tree and the Data menu in manoeuvre mode
  Editor editor;
  Menu menu;
  Tree tree;
  Sweep sweep;

  /// Whether the kind's objects are of class T.
  template <class T>
  bool Is() const noexcept {
    return type == std::type_index(typeid(T));
  }
  /// The pattern of the kind's files as a file listing takes it, in lower case ("*.gbx"): the filter's
  /// first pattern. Empty without a filter.
  std::string FilePattern() const;
};

/// Every kind: the event, the modules in the order of the Data menu and the event tree, then the components.
const std::vector<FileKind>& FileKinds();
/// The row of an engine module.
const FileKind& FileKindOf(FileKind::ModuleKind module);
/// The row of an engine class; error 5 naming the class for a class the table does not hold.
const FileKind& FileKindOf(std::type_index type);
template <class T>
const FileKind& FileKindOf() {
  return FileKindOf(std::type_index(typeid(T)));
}
/// The row whose key is `key` (compared exactly); none for any other text.
const FileKind* FileKindKeyed(const std::string& key);
/// The module row of a sweep group; none for a number no module has.
const FileKind* SweepGroupKind(int32_t group);

}  // namespace velmoraui
