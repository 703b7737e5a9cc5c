// InputTrackProfile: the editor of a track profile: the points (distance, bank, Z value, gear) in a grid,
// a chart of bank, Z value or gear against distance, copy, paste and resize of the grid, and the rule
// that the first distance is 0. Cells the user leaves alone go back exactly as they came; a grid that
// cannot be stored (a cell that is no number, a single point) is named and nothing is written. Laid out in
// Qt layouts: the plot options over the chart, the grid beside it, the description below.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"
#include "platform/SafeArray.h"

class QPlainTextEdit;
class QRadioButton;
class QTableView;

namespace velmora {
class TrackProfile;
}

namespace velmoraui::editors {

class GridModel;
class TableChart;

class InputTrackProfile : public QWidget, public IInputUI {
public:
  /// The most points a paste takes.
  static constexpr int32_t kMaxPasteRows = 100000;

  explicit InputTrackProfile(QWidget* parent = nullptr);
  ~InputTrackProfile() override;

  void Action(int32_t aeAction) override;
  bool DataGet() override;
  bool DataSet() override;
  void EditObjectSet(velmora::DataComponent& aoEditObject) override;
  QWidget* Extender() override { return this; }
  std::string FileSpec() const override { return fileSpec_; }
  void Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) override;
  std::string Name() const override { return name_; }
  std::unique_ptr<velmora::DataComponent> NewObject() const override;
  void Refresh() override;

  /// The chart of the chosen column, then the first-distance rule.
  void PlotRefresh();
  void Copy();
  void Paste();
  void ResizeTable();
  /// Saves the grid as a comma-separated file chosen in the save dialog.
  void SaveAsCsv();

  // --- controls, for tests ---
  GridModel& Grid() const noexcept { return *grid_; }
  QTableView& GridView() const noexcept { return *grdEntry_; }
  TableChart& Chart() const noexcept { return *graGraph_; }
  QRadioButton& BankOption() const noexcept { return *optBank_; }
  QRadioButton& ZOption() const noexcept { return *optZValue_; }
  QRadioButton& GearOption() const noexcept { return *optGear_; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Build();
  void GridLayout(int32_t rows);
  void Fill(const platform::DoubleArray& table);
  /// The grid as a profile table; raises fieldtext::Refused for a cell that cannot be stored.
  platform::DoubleArray ReadGrid() const;

  frmInput* host_ = nullptr;
  velmora::TrackProfile* profile_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  platform::DoubleArray shown_;  ///< the table DataGet showed (current units)

  GridModel* grid_ = nullptr;
  QTableView* grdEntry_ = nullptr;
  TableChart* graGraph_ = nullptr;
  QRadioButton* optBank_ = nullptr;
  QRadioButton* optZValue_ = nullptr;
  QRadioButton* optGear_ = nullptr;
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
