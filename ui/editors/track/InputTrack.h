// InputTrack: the editor of a track: the element grid (19 columns: the element number, its length and
// distance, and the 16 columns of the element table, energy functions as text), the track map beside it
// with the selected elements highlighted and clicks that select rows, the lap lengths, resolution, start
// element, regeneration and boost demand (the track's declared fields, on a property form) and the
// description, all laid out in Qt layouts; Redraw, Apply Track Profile, import,
// resize, copy and paste of the grid, the column choice, a comma-separated copy of the grid, and a
// diagnostic view of the track's segments. Cells the user leaves alone go back exactly as they came.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"
#include "platform/SafeArray.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace velmora {
class Track;
}

namespace velmoraui {
class VelmoraTrackMap;
}

namespace velmoraui::editors {

class GridModel;
class NumberBox;
class PropertyForm;
class PropertyModel;

class InputTrack : public QWidget, public IInputUI {
public:
  /// The most element rows a paste takes.
  static constexpr int32_t kMaxPasteRows = 20000;
  /// The most characters an energy-function cell is parsed in.
  static constexpr int32_t kMaxEnergyText = 1000;

  explicit InputTrack(QWidget* parent = nullptr);
  ~InputTrack() override;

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

  // --- the commands, as their buttons and the host call them ---
  void RedrawClicked();
  void ApplyTrackProfileClicked();
  /// Reads a track profile file and applies it to the track; true when applied.
  bool ApplyTrackProfile(const std::string& path);
  void ImportTrack();
  void ResizeTable();
  void ColumnsSelect();
  void Copy();
  void Paste();
  /// Saves the grid as a comma-separated file chosen in the save dialog.
  void SaveAsCsv();
  /// The diagnostic segment view (a double click on the control's surface): asks, then switches between
  /// segments and elements.
  void SegmentViewToggle();
  /// The map's segment click.
  void SegmentClicked(int32_t segment, int32_t energyFunction);
  /// The grid's notice after a cell edit.
  void CellEdited(int32_t row, int32_t column);

  // --- state and controls, for tests ---
  bool ShowsSegments() const noexcept { return showsSegments_; }
  struct Highlight {
    int32_t first = 0, last = 0, step = 1;
  };
  Highlight Highlighted() const noexcept { return highlight_; }
  GridModel& Grid() const noexcept { return *grid_; }
  QTableView& GridView() const noexcept { return *grdEntry_; }
  VelmoraTrackMap& Map() const noexcept { return *map_; }
  QLabel& LengthLabel() const noexcept { return *labLength_; }
  NumberBox& OfficialLengthBox() const noexcept { return *txtOfficialLapLength_; }
  QCheckBox& UseOfficialBox() const noexcept { return *chkUseOfficialLapLength_; }
  NumberBox& ResolutionBox() const noexcept { return *txtResolution_; }
  NumberBox& StartElementBox() const noexcept { return *txtStartElement_; }
  QRadioButton& RegenOption(int i) const { return *optRegen_[i]; }
  QRadioButton& BoostOption(int i) const { return *optBoost_[i]; }
  QPushButton& RedrawButton() const noexcept { return *cmdRedraw_; }
  QPushButton& ApplyProfileButton() const noexcept { return *cmdApplyTrackProfile_; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }
  QLabel& DistanceUnitsLabel(int i) const { return *labDistanceUnits_[i]; }

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  void Build();
  void GridLayout(int32_t rows);
  void FillElements();
  void ColumnVisibilityApply();
  void MapDraw();
  void TrackMapSelectionDraw();
  void SelectionChanged();
  void GridClicked();
  /// Back to the element rows when the grid shows segments (before anything reads the grid).
  void ElementsBack();
  /// DataSet without a refusal message of its own: raises fieldtext::Refused.
  void Store();

  frmInput* host_ = nullptr;
  velmora::Track* track_ = nullptr;
  std::string fileSpec_, name_;
  bool busy_ = false;
  bool built_ = false;
  bool showsSegments_ = false;
  Highlight highlight_;
  platform::DoubleArray shown_;  ///< the element table the grid was filled with (current units)
  std::string shownDescription_;

  PropertyModel* model_ = nullptr;  ///< the lap settings, over the edited track
  PropertyForm* form_ = nullptr;
  GridModel* grid_ = nullptr;
  QTableView* grdEntry_ = nullptr;
  VelmoraTrackMap* map_ = nullptr;
  QPushButton* cmdRedraw_ = nullptr;
  QLabel* labLength_ = nullptr;
  QLabel* labDistanceUnits_[2] = {};
  NumberBox* txtOfficialLapLength_ = nullptr;
  QCheckBox* chkUseOfficialLapLength_ = nullptr;
  NumberBox* txtResolution_ = nullptr;
  NumberBox* txtStartElement_ = nullptr;
  QPushButton* cmdApplyTrackProfile_ = nullptr;
  QRadioButton* optRegen_[2] = {};
  QRadioButton* optBoost_[3] = {};
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
