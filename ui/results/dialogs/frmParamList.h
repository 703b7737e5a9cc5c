// frmParamList, "Select Channels": chooses the channels (up to 40, in order) of the current view tab, and for
// plots the X channel and whether the reference run is overlaid. It edits the tab's CView when Apply or OK
// is pressed, whole or not at all, and asks the display refresh to draw the view again.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "results/ChannelSelection.h"
#include "shell/widgets/HelpDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace velmoraui {

class COutputChannels;
class CView;
class ResultsDialogServices;
class VelmoraGraph;

class frmParamList : public HelpDialog {
  Q_OBJECT

public:
  /// The dialog over the current tab `view` of view kind `viewKind` (6 plots, 5 tables, 7 reports); `plot` is
  /// the current plot (its overlay switch; none for other kinds); `refresh` is the display refresh.
  frmParamList(COutputChannels& channels, CView& view, int16_t viewKind, VelmoraGraph* plot,
               std::function<void(int16_t request)> refresh, ResultsDialogServices& services,
               QWidget* parent = nullptr);

  QComboBox* Groups() const noexcept { return groups_; }
  QListWidget* Available() const noexcept { return available_; }
  QListWidget* Selected() const noexcept { return selectedList_; }
  QPushButton* AddButton() const noexcept { return add_; }
  QPushButton* RemoveButton() const noexcept { return remove_; }
  QRadioButton* XOption(int i) const { return xOptions_.at(static_cast<std::size_t>(i)); }
  QLineEdit* UserXBox() const noexcept { return userX_; }
  QPushButton* AddXButton() const noexcept { return addX_; }
  QCheckBox* OverlayBox() const noexcept { return overlay_; }
  QGroupBox* XFrame() const noexcept { return xFrame_; }
  QPushButton* OkButton() const noexcept { return ok_; }
  QPushButton* CancelButton() const noexcept { return cancel_; }
  QPushButton* ApplyButton() const noexcept { return apply_; }
  QPushButton* HelpButton() const noexcept { return help_; }

  /// Writes the lists back into the view (Apply); false when it was refused and nothing was written.
  bool SelectionApply();

private:
  void AvailableListFill(int group);
  void SelectedListShow();
  void Add();
  void Remove();
  void AddX();
  void Help() override;

  COutputChannels& channels_;
  CView& view_;
  int16_t viewKind_;
  VelmoraGraph* plot_;
  std::function<void(int16_t)> refresh_;
  ResultsDialogServices& services_;
  std::vector<selection::ChannelEntry> availableEntries_;
  std::vector<selection::ChannelEntry> selected_;
  QComboBox* groups_;
  QListWidget* available_;
  QListWidget* selectedList_;
  QPushButton* add_;
  QPushButton* remove_;
  QGroupBox* xFrame_;
  std::vector<QRadioButton*> xOptions_;
  QLineEdit* userX_;
  QPushButton* addX_;
  QCheckBox* overlay_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* apply_;
  QPushButton* help_;
};

}  // namespace velmoraui
