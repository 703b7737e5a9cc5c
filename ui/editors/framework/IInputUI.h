// The contract of every component editor: the host dialog frmInput creates the editor that matches the
// edited object, hands it a clone and then talks to it only through these ten members. Also the table
// command codes and the menu state bits that cross the contract.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class QWidget;

namespace velmora {
class DataComponent;
}

namespace velmoraui::editors {

class frmInput;

/// Table commands (aeAction), each issued by one menu entry of the host.
enum EInputAction : int32_t {
  eActionCopy = 0,           ///< copy the current table to the clipboard
  eActionPaste = 1,          ///< paste the clipboard into the current table
  eActionResize = 2,         ///< resize the current table
  eActionImport = 3,         ///< import (tracks from logged data, tyre models from coefficients)
  eActionSelectColumns = 4,  ///< choose the visible columns
};

/// Menu state bits (aeUIState) an editor passes to frmInput::RefreshUI.
enum EInputUIState : int32_t {
  eUIStateEdit = 1,     ///< the Edit menu and the table buttons
  eUIStateOptions = 4,  ///< the Options menu with "Select &Columns..."
};

/// The editor contract, members in slot order.
class IInputUI {
public:
  virtual ~IInputUI() = default;
  /// Carries out a table command on the current table; codes the editor does not offer do nothing.
  virtual void Action(int32_t aeAction) = 0;
  /// Shows every value of the edited object in the user's current units; true when the controls show it.
  virtual bool DataGet() = 0;
  /// Writes every control into the edited object; true when all values were taken.
  virtual bool DataSet() = 0;
  /// Replaces the edited object without touching the controls.
  virtual void EditObjectSet(velmora::DataComponent& aoEditObject) = 0;
  /// The control as the host places it.
  virtual QWidget* Extender() = 0;
  /// The file-dialog filter: description and pattern joined by "|".
  virtual std::string FileSpec() const = 0;
  /// Stores the host and the edited object, shows the menus it offers and sets up its fixed controls.
  virtual void Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) = 0;
  /// The display name of the edited kind of component.
  virtual std::string Name() const = 0;
  /// A new, default engine object of the edited kind.
  virtual std::unique_ptr<velmora::DataComponent> NewObject() const = 0;
  /// Brings derived displays up to date after the edited object changed underneath the controls.
  virtual void Refresh() = 0;
};

/// An editor whose OK also acts on the program outside the clone (display links, the views): the host
/// calls Committed once the clone was committed into the object it was opened on, and never after a
/// refused or failed commit, a file command or a cancelled validity check.
class IInputCommitted {
public:
  virtual ~IInputCommitted() = default;
  virtual void Committed() = 0;
};

}  // namespace velmoraui::editors
