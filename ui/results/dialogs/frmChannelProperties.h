// frmChannelProperties, "Channel Properties": the display properties of the output channels, one group at a
// time, in a grid over our own model: autoscale, fixed minimum and maximum, colour and the channel whose scale
// is shared. Edits stay in the dialog, in every group visited, until Apply or OK commits them all; Cancel
// changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractTableModel>

#include "results/ChannelPropertiesEdit.h"
#include "shell/widgets/HelpDialog.h"

class QComboBox;
class QRadioButton;
class QPushButton;
class QTableView;

namespace velmoraui {

class COutputChannels;
class ResultsDialogServices;

/// The grid's cells: the rows of the group shown, columns Name, Description, Autoscale, Min, Max, Colour,
/// Same as and the hidden engine index.
class ChannelPropertiesModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum Column { kName = 0, kDescription, kAutoscale, kMin, kMax, kColour, kSameAs, kIndex, kColumns };
  explicit ChannelPropertiesModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  /// Shows these rows (kept by the edit, which outlives the model's use of them).
  void Show(std::vector<properties::Row>* rows);
  properties::Row* RowAt(int row) const;
  /// Sets every Autoscale cell.
  void SetAllAutoScale(bool on);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  std::vector<properties::Row>* rows_ = nullptr;
};

class frmChannelProperties : public HelpDialog {
  Q_OBJECT

public:
  /// Over the catalogue; `autoSelectColours` is the application setting the colour option edits; `zoomReset`
  /// unzooms (and so redraws) the first plot tab after a commit.
  frmChannelProperties(COutputChannels& channels, bool& autoSelectColours, std::function<void()> zoomReset,
                       ResultsDialogServices& services, QWidget* parent = nullptr);
  ~frmChannelProperties() override;

  QComboBox* Groups() const noexcept { return groups_; }
  QTableView* Grid() const noexcept { return grid_; }
  ChannelPropertiesModel& Model() const noexcept { return *model_; }
  QPushButton* AllOnButton() const noexcept { return allOn_; }
  QPushButton* AllOffButton() const noexcept { return allOff_; }
  QRadioButton* AutoOption() const noexcept { return auto_; }
  QRadioButton* ManualOption() const noexcept { return manual_; }
  QPushButton* OkButton() const noexcept { return ok_; }
  QPushButton* CancelButton() const noexcept { return cancel_; }
  QPushButton* ApplyButton() const noexcept { return apply_; }
  QPushButton* HelpButton() const noexcept { return help_; }
  /// The Same as list (built once at opening).
  const std::vector<properties::SameAsEntry>& SameAsEntries() const noexcept { return sameAs_; }

  /// Apply: commits every kept edit; false when refused (nothing committed) or failed.
  bool PropertiesApply();
  /// Opens the colour dialog for a row's Colour cell.
  void ColourPick(int row);

  void done(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void GridFill(int group);
  void Help() override;

  COutputChannels& channels_;
  bool& autoSelectColours_;
  std::function<void()> zoomReset_;
  ResultsDialogServices& services_;
  properties::ChannelPropertiesEdit edit_;
  std::vector<properties::SameAsEntry> sameAs_;
  ChannelPropertiesModel* model_;
  QComboBox* groups_;
  QTableView* grid_;
  QPushButton* allOn_;
  QPushButton* allOff_;
  QRadioButton* auto_;
  QRadioButton* manual_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* apply_;
  QPushButton* help_;
};

}  // namespace velmoraui
