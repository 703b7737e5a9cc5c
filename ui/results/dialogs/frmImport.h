// frmImport, "Import": brings measured data from a delimited column file into the program as overlay channels
// in four steps (the file, the lap-distance column and its units, the column format, the import), showing the
// imported columns and handing the file to the shell's overlay import. It imports on "&Import", Enter, and after
// the file and format dialogs, never while a path is being typed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "results/MeasuredImport.h"
#include "shell/widgets/HelpDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace bku {
class CImportColumnData;
}
namespace velmora {
class UnitsConverter;
}

namespace velmoraui {

class DataGridView;
class ResultsDialogServices;

class frmImport : public HelpDialog {
  Q_OBJECT

public:
  /// `overlay` is the shell's overlay import; `projectFolder` where the file dialog starts without a folder.
  frmImport(const velmora::UnitsConverter& units, std::function<std::string()> projectFolder,
            measured::OverlayImport overlay, ResultsDialogServices& services, QWidget* parent = nullptr);
  ~frmImport() override;

  /// Opens the dialog from the stored settings and shows it modally; the object, with whether the last attempt
  /// imported, is kept for the next showing.
  int ShowModal();

  QLineEdit* FileBox() const noexcept { return file_; }
  QPushButton* BrowseButton() const noexcept { return browse_; }
  QLineEdit* LapDistanceBox() const noexcept { return lapDistance_; }
  QLabel* UnitsLabel() const noexcept { return units_label_; }
  QPushButton* FormatButton() const noexcept { return format_; }
  QPushButton* ImportButton() const noexcept { return import_; }
  QPushButton* CloseButton() const noexcept { return close_; }
  QPushButton* HelpButton() const noexcept { return help_; }
  /// The imported columns as Services::ViewData shows them.
  DataGridView* Grid() const noexcept { return grid_; }
  /// Whether the latest attempt imported (the overlay import answered true).
  bool Imported() const noexcept { return imported_; }

  /// One import attempt.
  void Import();

  void reject() override;
  void done(int result) override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void Open();
  void Browse();
  void ImportFormat();
  void Help() override;
  measured::Settings Boxes() const;

  const velmora::UnitsConverter& units_;
  std::function<std::string()> projectFolder_;
  measured::OverlayImport overlay_;
  ResultsDialogServices& services_;
  std::unique_ptr<bku::CImportColumnData> importer_;
  bool loaded_ = false;
  bool imported_ = false;
  bool closingByFrame_ = false;
  QLineEdit* file_;
  QPushButton* browse_;
  QLineEdit* lapDistance_;
  QLabel* units_label_;
  QPushButton* format_;
  QPushButton* import_;
  QPushButton* help_;
  QPushButton* close_;
  DataGridView* grid_;
};

}  // namespace velmoraui
