// frmSettings: the modal options dialog: tabs "General", "Appearance" and "Auto" over the program's settings
// and the engine's project folder; Apply and OK take the controls at once, Cancel leaves everything.
#pragma once

#include <string>

#include "shell/SettingsDialog.h"
#include "shell/widgets/HelpDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace velmora {
class UnitsConverter;
}

namespace velmoraui {

class MMessage;
class WindowServices;

// The dialog keeps no SettingsForm as a member: pending edits live in the controls alone. Form
// reads them out, Show overwrites them, and they reach the settings only through Apply.
class frmSettings : public HelpDialog {
  Q_OBJECT

public:
  // The engine's functions are held by value, but the other objects are only referred to and must
  // live as long as the dialog.
  frmSettings(AppSettings& settings, const velmora::UnitsConverter& units, SettingsEngine engine, OptionsHost* host,
              MMessage& messages, WindowServices& windows, QWidget* parent = nullptr);

  /// What the controls hold now.
  SettingsForm Form() const;

  QTabWidget* Tabs() const noexcept { return tabs_; }
  QLineEdit* ProjectFolderBox() const noexcept { return projectFolder_; }
  QPushButton* ProjectFolderBrowse() const noexcept { return browseProject_; }
  QLineEdit* ExportFolderBox() const noexcept { return exportFolder_; }
  QPushButton* ExportFolderBrowse() const noexcept { return browseExport_; }
  QLineEdit* PollingPeriodBox() const noexcept { return pollingPeriod_; }
  QLineEdit* ExportStepBox() const noexcept { return exportStep_; }
  QLabel* ExportStepUnitLabel() const noexcept { return exportStepUnit_; }
  QLabel* ExportStepLabel() const noexcept { return exportStepLabel_; }
  // The button for base 0 (Segment), 1 (Time) or 2 (Distance), else null.
  QRadioButton* ExportBaseOption(int base) const;
  // The button for format 1 (CSV) or 2 (Toolbox), else null; unlike the bases, formats do not
  // start at 0.
  QRadioButton* ExportFormatOption(int format) const;
  /// The check box whose caption is `caption` (with its "&").
  QCheckBox* CheckBox(const QString& caption) const;
  QPushButton* ResetSplittersButton() const noexcept { return resetSplitters_; }
  QPushButton* OkButton() const noexcept { return ok_; }
  QPushButton* CancelButton() const noexcept { return cancel_; }
  QPushButton* ApplyButton() const noexcept { return apply_; }
  QPushButton* HelpButton() const noexcept { return help_; }

protected:
  void Help() override;

private:
  // Replaces all pending edits; form.exportBase must be 0 to 2.
  void Show(const SettingsForm& form);
  // Refreshes only the step's controls, for a base the user has just clicked.
  void ExportBaseChosen(int base);
  // True when nothing was refused; the dialog stays open either way.
  bool Apply();
  void Ok();
  void Browse(QLineEdit& box, const char* title);

  AppSettings& settings_;
  const velmora::UnitsConverter& units_;
  SettingsEngine engine_;
  // Not owned; it is tested for null before the splitters are reset.
  OptionsHost* host_;
  MMessage& messages_;
  WindowServices& windows_;
  QTabWidget* tabs_;
  QLineEdit* projectFolder_;
  QPushButton* browseProject_;
  QLineEdit* exportFolder_;
  QPushButton* browseExport_;
  QLineEdit* pollingPeriod_;
  QLineEdit* exportStep_;
  QLabel* exportStepUnit_;
  QLabel* exportStepLabel_;
  // Indexed by exportBase itself.
  QRadioButton* base_[3];
  // Indexed by exportFormat less 1.
  QRadioButton* format_[2];
  QPushButton* resetSplitters_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* apply_;
  QPushButton* help_;
  // Runs parallel to the table of check rows in the source file: entry i shows the flag of row i.
  // The boxes belong to their Qt parents, not to this vector.
  std::vector<QCheckBox*> checks_;
};

}  // namespace velmoraui
