// InputAeroTrimGrid: the trim grid of an aero trim set shown in a table over AeroTrimGridModel. In edit
// mode (the trim set editor) boxes beside the grid edit the names, the values and the availability of
// the current cell; in selection mode (the aero editor) the grid fills the control and a check box per
// cell switches that front and rear pair on. frmResizeAeroTrimGrid asks for the new numbers of front and
// rear items. Both are laid out in Qt layouts.
#pragma once

#include <QDialog>
#include <QWidget>

#include <cstdint>

#include "platform/Event.h"
#include "platform/SafeArray.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace velmora {
class AeroTrimSet;
}

namespace velmoraui::editors {

struct EditorEnvironment;
class AeroTrimGridModel;
class NumberBox;

class InputAeroTrimGrid : public QWidget {
public:
  InputAeroTrimGrid(EditorEnvironment& env, QWidget* parent = nullptr);
  ~InputAeroTrimGrid() override;

  /// Sets the mode (ETrimGridMode) and lays the control out.
  void Initialise(int32_t aeGridMode);
  /// Fills the grid from the set (its own items).
  void TrimGridDataGet(velmora::AeroTrimSet& aoEditObject);
  /// Writes the grid back into the set: names (edit mode only) and items.
  void TrimGridDataSet(velmora::AeroTrimSet& aoEditObject);
  /// Asks for new counts and resizes the set's grid, keeping the top-left block; true when the set changed
  /// (the caller shows the grid again).
  bool TrimGridResize(velmora::AeroTrimSet& aoEditObject);
  /// The ticked pairs as "front~rear" (a name list, element 0 empty).
  platform::StringArray TrimGridSelections() const;
  /// Ticks the pairs the texts name (nothing is cleared).
  void SetTrimGridSelections(const platform::StringArray& asSelections);

  /// Raised in selection mode after the user ticked or cleared the box of an available cell.
  platform::Event<> SelectionChanged;

  // --- parts, for the editors and tests ---
  AeroTrimGridModel& Model() const noexcept { return *model_; }
  QTableView& View() const noexcept { return *grid_; }
  int32_t GridMode() const noexcept { return mode_; }
  /// Makes a grid cell current, as a click on it does.
  void SetCurrentCell(int32_t row, int32_t column);
  NumberBox& CzfBox() const noexcept { return *txtCzf_; }
  NumberBox& CzrBox() const noexcept { return *txtCzr_; }
  NumberBox& CxBox() const noexcept { return *txtCx_; }
  QCheckBox& AvailableBox() const noexcept { return *chkAvailable_; }
  QGroupBox& ValueFrame() const noexcept { return *fraAeroValue_; }
  QLineEdit& FrontNameBox() const noexcept { return *txtAeroGridFrontItemName_; }
  QLineEdit& RearNameBox() const noexcept { return *txtAeroGridRearItemName_; }

private:
  void CurrentItemShow();
  void CurrentItemStore();
  void SpansAndWidths();
  void OnCellTicked(int row, int column);

  EditorEnvironment& env_;
  AeroTrimGridModel* model_;
  QTableView* grid_;
  QWidget* detail_;  ///< the boxes beside the grid, in edit mode
  QGroupBox* fraAeroValue_;
  NumberBox* txtCzf_;
  NumberBox* txtCzr_;
  NumberBox* txtCx_;
  QCheckBox* chkAvailable_;
  QGroupBox* fraName_;
  QLineEdit* txtAeroGridFrontItemName_;
  QLineEdit* txtAeroGridRearItemName_;
  int32_t mode_ = 0;
  bool loading_ = false;
};

/// The dialog "Resize Grid": the numbers of front and rear items.
class frmResizeAeroTrimGrid : public QDialog {
public:
  frmResizeAeroTrimGrid(EditorEnvironment& env, QWidget* parent = nullptr);
  /// Shows the counts and the dialog modally; on OK the counts are the ones typed (a text that is no
  /// number reads as 0) and true is returned; on Cancel they stay as they were.
  bool Raise(int32_t& anItemCountF, int32_t& anItemCountR);
  /// OK: takes both counts; counts beyond what a grid may hold are refused with a message and the dialog
  /// stays open.
  void OkClicked();
  QLineEdit& FrontBox() const noexcept { return *txtRowOrdinateCount_; }
  QLineEdit& RearBox() const noexcept { return *txtColOrdinateCount_; }
  QPushButton& OkButton() const noexcept { return *cmdOk_; }
  QPushButton& CancelButton() const noexcept { return *cmdCancel_; }

private:
  EditorEnvironment& env_;
  QLineEdit* txtRowOrdinateCount_;
  QLineEdit* txtColOrdinateCount_;
  QPushButton* cmdOk_;
  QPushButton* cmdCancel_;
  bool answered_ = false;
  int32_t front_ = 0, rear_ = 0;
};

}  // namespace velmoraui::editors
