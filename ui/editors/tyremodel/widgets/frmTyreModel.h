// frmTyreModel: the modal dialog "Tyre Model Import". The user chooses a Magic Formula version and the
// sign convention of its coefficients, types or pastes the coefficients into four two-column tables
// (names read-only, values edited in place) and gives the slip angle, normal load and camber ranges; OK
// checks them and builds the lateral force, shape factor and aligning torque tables, which the caller
// reads after the showing. OK and Cancel only hide the dialog, so the next showing finds its entries as
// they were; closing it through its window frame counts as Cancel and forgets them.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "editors/tyremodel/TyreModelImport.h"
#include "platform/SafeArray.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

namespace velmora {
class UnitsConverter;
}

namespace velmoraui::editors {

struct EditorEnvironment;

/// One coefficient table: column 0 the names (neither selectable nor editable), column 1 the value texts.
class CoefficientColumnModel : public QAbstractTableModel {
public:
  explicit CoefficientColumnModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  /// New rows with these names and empty values.
  void SetRows(std::span<const tyremodel::Coef> rows);
  int32_t Rows() const noexcept { return static_cast<int32_t>(names_.size()); }
  const std::string& Name(int32_t row) const { return names_.at(static_cast<std::size_t>(row)); }
  const std::string& Value(int32_t row) const { return values_.at(static_cast<std::size_t>(row)); }
  void SetValue(int32_t row, const std::string& text);
  /// Every value text empty (the names stay).
  void ClearValues();
  const std::vector<std::string>& Values() const noexcept { return values_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  std::vector<std::string> names_;
  std::vector<std::string> values_;
};

class frmTyreModel : public QDialog {
public:
  /// `units` is the engine's units converter: the force unit's name, and the conversions of the tables.
  frmTyreModel(EditorEnvironment& env, const velmora::UnitsConverter& units, QWidget* parent = nullptr);
  ~frmTyreModel() override;

  /// Shows the dialog modally; returns when it is hidden or closed.
  void Raise();

  bool Cancelled() const noexcept { return cancelled_; }
  platform::DoubleArray LateralForceTable() const { return import_.LateralForceTable(); }
  platform::DoubleArray ShapeFactorTable() const { return import_.ShapeFactorTable(); }
  platform::DoubleArray AligningTorqueTable() const { return import_.AligningTorqueTable(); }
  bool GotShapeFactor() const { return import_.GotShapeFactor(); }
  bool GotAligningTorque() const { return import_.GotAligningTorque(); }

  /// The number of lines of a clipboard text: its carriage returns, plus one when the text after the last
  /// one is neither empty nor a single line feed.
  static int32_t CountLines(const std::string& text);

  // --- parts and actions, for tests ---
  QComboBox& ModelList() const noexcept { return *cboModel_; }
  QLineEdit& FromBox(int32_t range) const { return *txtFrom_.at(static_cast<std::size_t>(range)); }
  QLineEdit& ToBox(int32_t range) const { return *txtTo_.at(static_cast<std::size_t>(range)); }
  QLineEdit& StepBox(int32_t range) const { return *txtStep_.at(static_cast<std::size_t>(range)); }
  QLabel& UnitsLabel(int32_t range) const { return *labUnits_.at(static_cast<std::size_t>(range)); }
  QLabel& TableHeading(int32_t table) const { return *labTables_.at(static_cast<std::size_t>(table)); }
  QRadioButton& IsoOption() const noexcept { return *optISO_; }
  QRadioButton& SaeOption() const noexcept { return *optSAE_; }
  QTableView& CoefficientView(int32_t table) const { return *grdCoeffs_.at(static_cast<std::size_t>(table)); }
  CoefficientColumnModel& Coefficients(int32_t table) const { return *models_.at(static_cast<std::size_t>(table)); }
  QMenu& EditMenu() const noexcept { return *mnuEdit_; }
  QAction& CopyAction() const noexcept { return *mnuCopy_; }
  QAction& PasteAction() const noexcept { return *mnuPaste_; }
  QAction& ClearContentsAction() const noexcept { return *mnuClearContents_; }
  QPushButton& ClearButton() const noexcept { return *cmdClear_; }
  QPushButton& OkButton() const noexcept { return *cmdOK_; }
  QPushButton& CancelButton() const noexcept { return *cmdCancel_; }
  QPushButton& HelpButton() const noexcept { return *cmdHelp_; }
  /// The table the Edit menu serves.
  int32_t ServedTable() const noexcept { return servedTable_; }
  /// A right-click on a table at a row of it (-1: below the last row): selection, served table and the
  /// pop-up menu, opened without waiting.
  void RightClick(int32_t table, int32_t row);

  void ModelChosen(int index);
  void ClearTables();
  void OkClicked();
  void reject() override;
  void GridCopy(int32_t table);
  void GridPaste(int32_t table);
  void ClearContents(int32_t table);
  void HelpClicked();

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  /// The first showing's state: no model, tables disabled and without rows, ranges empty, ISO/TYDEX.
  void ResetEntries();
  /// The value rows of the selection of a table, top to bottom (one row: the current cell alone).
  std::vector<int32_t> SelectedRows(int32_t table) const;
  /// Whether a value cell holds text other than what Clear Tables leaves.
  bool HasTypedValues() const;
  void SelectRows(int32_t table, int32_t first, int32_t last);

  EditorEnvironment& env_;
  const velmora::UnitsConverter& units_;
  tyremodel::TyreModelImport import_;
  std::array<QLineEdit*, 3> txtFrom_{}, txtTo_{}, txtStep_{};
  std::array<QLabel*, 3> labUnits_{};
  std::array<QLabel*, 4> labTables_{};
  std::array<QTableView*, 4> grdCoeffs_{};
  std::array<CoefficientColumnModel*, 4> models_{};
  QComboBox* cboModel_ = nullptr;
  QRadioButton* optISO_ = nullptr;
  QRadioButton* optSAE_ = nullptr;
  QPushButton* cmdClear_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  QPushButton* cmdHelp_ = nullptr;
  QMenu* mnuEdit_ = nullptr;
  QAction* mnuCopy_ = nullptr;
  QAction* mnuPaste_ = nullptr;
  QAction* mnuClearContents_ = nullptr;
  int32_t modelIndex_ = 0;
  bool modelChosen_ = false;
  bool clearing_ = false;
  bool cancelled_ = true;
  bool loaded_ = false;
  int32_t servedTable_ = 0;
};

}  // namespace velmoraui::editors
