// frmUnits: the modal units dialog: one frame per units class with an option per unit, the normalising
// speed inside the force frame, OK, Cancel and Help (F1 anywhere).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "shell/UnitsDialog.h"
#include "shell/widgets/HelpDialog.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {
class UnitsConverter;
}

namespace velmoraui {

class MMessage;
class WindowServices;

class frmUnits : public HelpDialog {
  Q_OBJECT

public:
  /// Over the engine's converter; `projectFolder` answers where "units.dat" goes.
  frmUnits(velmora::UnitsConverter& units, std::function<std::string()> projectFolder, UnitsApplyHooks hooks,
           MMessage& messages, WindowServices& windows, QWidget* parent = nullptr);

  QRadioButton* Option(int32_t unitsClass, int index) const;
  QLineEdit* VNormBox() const noexcept { return vNorm_; }
  QLabel* VNormUnitLabel() const noexcept { return vNormUnit_; }
  QPushButton* OkButton() const noexcept { return ok_; }
  QPushButton* CancelButton() const noexcept { return cancel_; }
  QPushButton* HelpButton() const noexcept { return help_; }

private:
  void Fill();
  void SpeedChosen(const std::string& unit);
  void Ok();
  void Help() override;

  velmora::UnitsConverter& units_;
  std::function<std::string()> projectFolder_;
  UnitsApplyHooks hooks_;
  MMessage& messages_;
  WindowServices& windows_;
  std::map<int32_t, QButtonGroup*> groups_;
  UnitsSelection selection_;
  QLineEdit* vNorm_;
  QLabel* vNormUnit_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* help_;
  bool filling_ = false;
};

}  // namespace velmoraui
