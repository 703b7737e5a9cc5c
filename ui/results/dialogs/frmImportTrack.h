// frmImportTrack, "Import Track": builds the track it is raised for from a lap of logged data (lap distance,
// lateral acceleration and speed columns) through the engine's track generation, reports the result, the
// track length and the gap between start and end, warns of a large gap and previews the track on a map.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "results/TrackImport.h"
#include "shell/widgets/HelpDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace bku {
class CImportColumnData;
}
namespace velmora {
class Track;
class UnitsConverter;
}  // namespace velmora

namespace velmoraui {

class ResultsDialogServices;
class VelmoraTrackMap;

class frmImportTrack : public HelpDialog {
  Q_OBJECT

public:
  /// Units names and lengths are shown in the display units of `units`.
  frmImportTrack(const velmora::UnitsConverter& units, ResultsDialogServices& services, QWidget* parent = nullptr);
  ~frmImportTrack() override;

  /// Shows the dialog modally for `track`, which a successful import replaces (already refreshed).
  void Raise(velmora::Track& track);

  QLineEdit* FileBox() const noexcept { return file_; }
  QPushButton* BrowseButton() const noexcept { return browse_; }
  QLineEdit* LateralGBox() const noexcept { return lateralG_; }
  QLineEdit* SpeedBox() const noexcept { return speed_; }
  QLineEdit* LapDistanceBox() const noexcept { return lapDistance_; }
  QLineEdit* GainBox() const noexcept { return gain_; }
  QLineEdit* OffsetBox() const noexcept { return offset_; }
  QLineEdit* RotationBox() const noexcept { return rotation_; }
  QCheckBox* JoinBox() const noexcept { return join_; }
  QCheckBox* InvertBox() const noexcept { return invert_; }
  QPushButton* FormatButton() const noexcept { return format_; }
  QPushButton* ImportButton() const noexcept { return import_; }
  QPushButton* CloseButton() const noexcept { return close_; }
  QPushButton* HelpButton() const noexcept { return help_; }
  QPlainTextEdit* ResultsBox() const noexcept { return results_; }
  VelmoraTrackMap* Map() const noexcept { return map_; }
  QLabel* UnitsLabel(int which) const;  ///< 0 lateral G, 1 speed, 2 distance, 3 offset
  /// Steps the offset spinner (its value in tenths).
  void SetOffsetSpinner(int value);
  int OffsetSpinner() const noexcept { return offsetSpinner_; }

  /// The import of "&Import" and Enter.
  void Import();

  void reject() override;
  void done(int result) override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void Browse();
  void ImportFormat();
  void Help() override;
  trackimport::Boxes BoxesShown() const;

  const velmora::UnitsConverter& units_;
  ResultsDialogServices& services_;
  velmora::Track* track_ = nullptr;
  std::unique_ptr<bku::CImportColumnData> importer_;
  int offsetSpinner_ = 0;
  bool closingByFrame_ = false;
  QLineEdit* file_;
  QPushButton* browse_;
  QLineEdit* lateralG_;
  QLineEdit* speed_;
  QLineEdit* lapDistance_;
  QLineEdit* gain_;
  QLineEdit* offset_;
  QLineEdit* rotation_;
  QLabel* units_labels_[4];
  QCheckBox* join_;
  QCheckBox* invert_;
  QPushButton* format_;
  QPushButton* import_;
  QPushButton* help_;
  QPushButton* close_;
  QPlainTextEdit* results_;
  VelmoraTrackMap* map_;
};

}  // namespace velmoraui
