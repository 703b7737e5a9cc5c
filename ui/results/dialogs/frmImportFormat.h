// frmImportFormat, "Import Format": the header row, first value row and delimiter of a delimited column file,
// with the file's raw text and a preview of its columns as they would be imported, refreshed once per change.
// Large files show only their start, and say so. The settings outlast the dialog in the column importer's
// store.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "results/ImportFormat.h"
#include "shell/widgets/HelpDialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace bku {
class CImportColumnData;
}

namespace velmoraui {

class DataGridView;
class ResultsDialogServices;

class frmImportFormat : public HelpDialog {
  Q_OBJECT

public:
  /// The dialog for the file `filepath` (may be empty); opening reads the stored settings and refreshes once.
  frmImportFormat(const std::string& filepath, ResultsDialogServices& services, QWidget* parent = nullptr);
  ~frmImportFormat() override;

  const std::string& Filepath() const;
  void SetFilepath(const std::string& path);

  QLineEdit* HeaderRowBox() const noexcept { return headerRow_; }
  QLineEdit* FirstValueRowBox() const noexcept { return firstRow_; }
  QRadioButton* DelimiterOption(importformat::EDelimiter option) const {
    return options_.at(static_cast<std::size_t>(option));
  }
  QLineEdit* CustomBox() const noexcept { return custom_; }
  QPushButton* AscButton() const noexcept { return asc_; }
  QPushButton* PrnButton() const noexcept { return prn_; }
  QLabel* ResultBox() const noexcept { return result_; }
  QPlainTextEdit* RawView() const noexcept { return raw_; }
  QLabel* RawNote() const noexcept { return rawNote_; }
  QLabel* PreviewNote() const noexcept { return previewNote_; }
  /// The imported columns as Services::ViewData shows them.
  DataGridView* Grid() const noexcept { return grid_; }
  QPushButton* CloseButton() const noexcept { return close_; }
  QPushButton* HelpButton() const noexcept { return help_; }
  /// How many refreshes ran (each reads and imports the start of the file).
  int RefreshCount() const noexcept { return refreshes_; }
  const bku::CImportColumnData& Importer() const noexcept { return *importer_; }

  void done(int result) override;

private:
  void Fill();
  void Refresh();
  void RowChanged();
  void ApplyPreset(const importformat::Preset& preset);
  void LoadRawView();
  void Help() override;
  importformat::EDelimiter Option() const;

  ResultsDialogServices& services_;
  std::unique_ptr<bku::CImportColumnData> importer_;
  bool suppress_ = false;
  std::string rawPath_;
  bool rawLoaded_ = false;
  int refreshes_ = 0;
  QLineEdit* headerRow_;
  QLineEdit* firstRow_;
  std::vector<QRadioButton*> options_;
  QLineEdit* custom_;
  QPushButton* asc_;
  QPushButton* prn_;
  QLabel* result_;
  QPlainTextEdit* raw_;
  QLabel* rawNote_;
  QLabel* previewNote_;
  DataGridView* grid_;
  QPushButton* help_;
  QPushButton* close_;
};

}  // namespace velmoraui
