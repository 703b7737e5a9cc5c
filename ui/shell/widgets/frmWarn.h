// frmWarn: the modal warning dialog that lists data problems and asks whether to use the data anyway
// (Yes), or not (No, the default and the cancel button).
#pragma once

#include <string>

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmoraui {

class frmWarn : public QDialog {
public:
  explicit frmWarn(QWidget* parent = nullptr);
  /// Fills the texts and shows the dialog modally.
  void Load(const std::string& topText, const std::string& bottomText, const std::string& reportText);
  /// Fills the texts without showing the dialog (what Load shows).
  void Fill(const std::string& topText, const std::string& bottomText, const std::string& reportText);
  /// True when Yes was chosen.
  bool ApplyAnyway() const noexcept { return applyAnyway_; }

  QPushButton* YesButton() const noexcept { return yes_; }
  QPushButton* NoButton() const noexcept { return no_; }
  QPlainTextEdit* ReportBox() const noexcept { return report_; }

private:
  QLabel* top_;
  QLabel* bottom_;
  QPlainTextEdit* report_;
  QPushButton* yes_;
  QPushButton* no_;
  bool applyAnyway_ = false;
};

}  // namespace velmoraui
