// The sweep parameter dialog, "Sweep Parameter": edits one sweep dimension (which catalogue parameter, and
// its range or its list of module or component files) and loads and saves it as a ".spm" file.
//
// SweepParamEditor is the part that lives for the whole run of the program: the working dimension, the
// files last used and the cancelled flag. It makes a frmSweepParamEdit window each time it is shown; every
// change in a control is written into the working dimension at once and the dimension's own rules decide
// the values that follow from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/widgets/HelpDialog.h"
#include "sweeps/core/SweepControl.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

namespace velmoraui {

class CSweepParams;
class SweepDialogServices;

class SweepParamEditor {
public:
  SweepParamEditor(const CSweepParams& catalogue, SweepDialogServices& services);

  /// The working dimension's "SWEEPPARAM 1.0" text.
  std::string State() const;
  /// Replaces the working dimension (a text that cannot be read raises and leaves it as it was); the
  /// controls are filled when the dialog opens.
  void SetState(const std::string& text);
  /// True unless the dialog was last left with a valid OK (Cancel, Escape and the close box all cancel).
  bool WasCancelled() const noexcept { return cancelled_; }
  void Reset();
  /// Shows the dialog modally over `parent`.
  void Show(QWidget* parent);
  /// State in, the dialog shown, the edited State text out; none when cancelled or when `state` cannot be
  /// read (shown).
  std::optional<std::string> Edit(QWidget* parent, const std::string& state);

  CSweepControl& Working() noexcept { return working_; }
  const CSweepParams& Catalogue() const noexcept { return catalogue_; }
  SweepDialogServices& Services() const noexcept { return services_; }
  /// The parameter file and module file last used in this run of the program (empty at first).
  std::string lastParameterFile;
  std::string lastModuleFile;

private:
  friend class frmSweepParamEdit;
  const CSweepParams& catalogue_;
  SweepDialogServices& services_;
  CSweepControl working_;
  bool cancelled_ = true;
};

class frmSweepParamEdit : public HelpDialog {
  Q_OBJECT

public:
  /// The window over `editor`'s working dimension, its controls filled (the cancelled flag set until OK).
  explicit frmSweepParamEdit(SweepParamEditor& editor, QWidget* parent = nullptr);

  QComboBox* GroupCombo() const noexcept { return cboGroup_; }
  QComboBox* ParamCombo() const noexcept { return cboParam_; }
  QWidget* RangePanel() const noexcept { return fraRange_; }
  QWidget* FilePanel() const noexcept { return fraFileList_; }
  QWidget* ComponentPanel() const noexcept { return fraCompList_; }
  QLineEdit* StartBox() const noexcept { return txtStart_; }
  QLineEdit* EndBox() const noexcept { return txtEnd_; }
  QLineEdit* StepBox() const noexcept { return txtStep_; }
  QLineEdit* CountBox() const noexcept { return txtCount_; }
  QLabel* UnitsLabel(int i) const { return labUnits_[i]; }
  QLabel* StepLabel() const noexcept { return labStep_; }
  QLabel* CountLabel() const noexcept { return labCount_; }
  QRadioButton* StepOption() const noexcept { return optStep_; }
  QRadioButton* CountOption() const noexcept { return optCount_; }
  QListWidget* FileList() const noexcept { return lstFiles_; }
  QPushButton* AddButton() const noexcept { return cmdFileAdd_; }
  QPushButton* RemoveButton() const noexcept { return cmdFileRemove_; }
  QListWidget* ComponentList() const noexcept { return lstComponents_; }
  QPushButton* LoadButton() const noexcept { return cmdLoad_; }
  QPushButton* SaveButton() const noexcept { return cmdSave_; }
  QPushButton* OkButton() const noexcept { return cmdOK_; }
  QPushButton* CancelButton() const noexcept { return cmdCancel_; }
  QPushButton* HelpButton() const noexcept { return cmdHelp_; }

  /// The help context of the panel shown (1289 range, 1290 components, 1291 files, else 1288).
  int32_t HelpContext() const;

private:
  void ParamSelectionShow();
  void ControlsRefresh();
  void ComponentListFill();
  void AutoFindApply(bool stepAutomatic);
  bool SettingsValidate(bool withMessage);
  void GroupChosen();
  void ParamChosen();
  void RangeEdited(int box);
  void FileAdd();
  void FileRemove();
  void Ok();
  void Load();
  void Save();
  void Help() override;
  void ShowRange(QLineEdit* box, double value);
  void ShowCount();
  void ShowError(const std::string& procedure);

  SweepParamEditor& editor_;
  bool updating_ = false;
  QComboBox* cboGroup_;
  QComboBox* cboParam_;
  QWidget* fraRange_;
  QLineEdit* txtStart_;
  QLineEdit* txtEnd_;
  QLineEdit* txtStep_;
  QLineEdit* txtCount_;
  QLabel* labStep_;
  QLabel* labCount_;
  QLabel* labUnits_[3];
  QRadioButton* optStep_;
  QRadioButton* optCount_;
  QWidget* fraFileList_;
  QListWidget* lstFiles_;
  QPushButton* cmdFileAdd_;
  QPushButton* cmdFileRemove_;
  QWidget* fraCompList_;
  QListWidget* lstComponents_;
  QPushButton* cmdLoad_;
  QPushButton* cmdSave_;
  QPushButton* cmdOK_;
  QPushButton* cmdCancel_;
  QPushButton* cmdHelp_;
};

}  // namespace velmoraui
