// The main window's commands on event files and components, without windows: opening an event file or
// unpacking a dump into the engine, saving the event, editing a corner component with the offer to copy
// the change to the corners that share its file, and the module entries that open the host dialog or the
// edit dialog of an external model library. The main window calls them; its message boxes, status bar and
// refresh go through the program's ShellHost, the host dialog through an EditorHost.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/DataComponent.h"

namespace velmora {
class SimEvent;
}  // namespace velmora

namespace velmoraui {

class CMRUFileList;
class MruMenu;
class StartMain;
struct FileKind;

/// Input modes of the host dialog.
enum EEditMode : int32_t {
  eEditModePosition = 0,   ///< a component bound to a position of its module
  eEditModeModule = 1,     ///< a module of the current event
  eEditModeStandalone = 2  ///< a component file by itself; nothing is committed
};

/// How an opening of the host dialog ended.
struct EditOutcome {
  /// The dialog committed an edit (frmInput::WasEdited).
  bool edited = false;
  /// In module mode: another object the dialog holds as the module now (the user opened another file
  /// into it); the event takes it over. None when the event's own object was edited.
  std::unique_ptr<velmora::DataComponent> replacement;
};

/// The modal host dialog, as the commands use it (frmInput in the windowed program).
class EditorHost {
public:
  virtual ~EditorHost() = default;
  /// Edits the object modally (an EEditMode) and answers how the dialog ended.
  virtual EditOutcome Raise(velmora::DataComponent& object, int32_t position, int32_t inputMode) = 0;
};

/// The four corner components of a module, front left, front right, rear left, rear right.
using CornerComponents = std::array<velmora::DataComponent*, 4>;
/// Components of one kind by their positions (4 to 7 the corners, 1 front, 2 rear), in the order their
/// names are listed when a change is offered to them.
using PositionedComponents = std::vector<std::pair<int32_t, velmora::DataComponent*>>;

/// The external libraries' edit entries by name, and the messages when a library or entry is missing.
inline constexpr const char* kEditDialogEntry = "RaiseEditDialog";
inline constexpr const char* kComponentEditDialogEntry = "RaiseComponentEditDialog";
/// The longest path an edit dialog may hand back in the text it was given (the system's PATH_MAX).
inline constexpr std::size_t kEditPathCapacity = 4096;

class MainCommands {
public:
  /// Commands of the program, editing through `editors`; the recent-files list and its menu are the main
  /// window's.
  MainCommands(StartMain& program, EditorHost& editors, CMRUFileList& recentFiles, MruMenu& recentMenu);

  /// Opens an event file: the event and its modules are read first, and only when the engine took the
  /// event over do its folder become the project folder and its channel display files, units and (for a
  /// folder other than the last one) run history load. The path joins the recent files either way.
  /// Reports its own failures as warnings; true when the event was read whole.
  bool EventOpen(const std::string& path);
  /// Opens an event file, or a dump file (extension "DMP" in any case) unpacked into the folder beside it
  /// named after its title, after the unsaved-changes question. Reports its own failures.
  void FileOpen(const std::string& path);
  /// Saves the event with its modules, the display units and the channel display files; optional parts
  /// that fail are forced after the user's Yes. False after showing why nothing was saved; unexpected
  /// failures are raised again from "frmMain.EventSave".
  bool EventSave(const std::string& path);

  /// Saves the event under a name the save dialog gave: a name without an extension takes the chosen
  /// filter's (1 ".evt", 2 ".dmp"); ".evt" (any case) saves the event with EventSave, ".dmp" writes the
  /// whole event into one dump file unless the event itself holds unsaved changes; any other name is
  /// refused. Every refusal and failure is shown; the save routine's raised errors are raised again.
  /// True when a file was written.
  bool EventSaveAs(const std::string& chosenPath, int32_t filterIndex);

  /// The loaded event in the host dialog (module mode); what the dialog hands back becomes the event.
  void RaiseInputEvent();
  /// A new, empty module or component of a file kind in the host dialog by itself (standalone mode): the
  /// user makes, opens and saves its file without touching the loaded event. The aero, engine and tyre
  /// kinds open the external library's dialog instead while the event uses it. Error 5 for a kind the host
  /// dialog cannot make (the event, the generic library's module).
  void RaiseInputComponentFile(const FileKind& kind);

  /// Edits one corner component (position 4 to 7) and offers to copy the committed change to the other
  /// corners whose file has the same title (when the setting CopyComponentEdits is on).
  void RaiseInputMultipleComponent(int32_t position, velmora::DataComponent& component,
                                   const CornerComponents& corners);
  /// As above over components at any positions (the bump rubbers of the four corners, the front and the
  /// rear).
  void RaiseInputMultipleComponent(int32_t position, velmora::DataComponent& component,
                                   const PositionedComponents& list);
  /// The aero module (true: the event's own, from the event tree; false: a new aero file, from the Data
  /// menu), in the external aero library's edit dialog while the event uses it.
  void RaiseInputAero(bool module);
  /// As RaiseInputAero for the engine module.
  void RaiseInputEngine(bool module);
  /// The generic library's edit dialog while the event uses it; failures are ignored.
  void RaiseInputExtGeneric(bool module);
  /// A tyre: `key` "FL Tyre" ... "RR Tyre" names the event's corner tyre (standalone false); standalone
  /// true edits a new tyre file. The external tyre library's dialog while the event uses it (interface
  /// 210 and later).
  void RaiseInputTyre(const std::string& key, bool standalone);

  /// Takes over what the host dialog handed back after editing a module of the event, or the event itself, in
  /// module mode (the event tree's editing does it too): the event holds another module object under the
  /// name of its file, another event object becomes the engine's event, and the program takes its module
  /// references again, so the next run uses what the user opened. Nothing for no object or the same one.
  void TakeEditedObject(velmora::DataComponent& edited, std::unique_ptr<velmora::DataComponent> replacement);

  /// What a click on the event tree's node `key` opens (the keys are compared exactly): the event or a
  /// module in the host dialog (module mode), a component of a module (position mode), a corner component
  /// with its kind's list for the copy offer, the external libraries' dialogs while the event uses them.
  /// Any other key, and any key while a run, auto run or sweep is going on, opens nothing.
  void NodeClick(const std::string& key);
  /// Whether an editor may open now: no run, auto run or sweep is going on.
  bool EditingAllowed() const;

  /// The project folder whose run history was last loaded (empty at first).
  const std::string& HistoryFolder() const noexcept { return historyFolder_; }

  /// The unsaved-changes question for the list IsDirtyAll gave.
  static std::string UnsavedChangesQuestion(const std::string& dirtyList);

private:
  /// The position of a corner component's node in the event tree: its key is the corner's name, a space
  /// and the kind's key ("FL Tyre", "F BumpRubber"; the bump rubbers have nodes at the axles as well). 0
  /// for any other key.
  static int32_t CornerPosition(const std::string& key, const FileKind& kind);
  velmora::SimEvent& Event();
  /// The external aero (0) or engine (1) library's edit dialog on `path`; false (after the missing-library
  /// message when the library or its entry is missing) when the call did not happen or left no path.
  bool ExternalEditDialog(int32_t library, const char* kind, std::string& path);
  /// The external tyre library's dialog for a position; false as ExternalEditDialog.
  bool ExternalTyreEditDialog(int32_t position);
  void MissingLibraryMessage(const char* kind);
  void RecentFileAdd(const std::string& path);

  StartMain& program_;
  EditorHost& editors_;
  CMRUFileList& recentFiles_;
  MruMenu& recentMenu_;
  std::string historyFolder_;
};

}  // namespace velmoraui
