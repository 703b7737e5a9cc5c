// frmProgress: the progress window of a run started from the user interface: a bar, the status text and
// Cancel (Enter and Escape press it), which asks the engine to cancel and hides the window.
#pragma once

#include <functional>
#include <string>

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmoraui {

class frmProgress : public QDialog {
  Q_OBJECT

public:
  /// `cancelRun` asks the run to stop (StartMain::RunCancel).
  explicit frmProgress(std::function<void()> cancelRun, QWidget* parent = nullptr);

  /// Moves the bar: never back by a single step; a value that is not finite or lies outside 0 to 100 is
  /// ignored.
  void DisplayProgress(double percent);
  /// Shows a status text (as plain text) and repaints at once.
  void DisplayStatus(const std::string& text);

  int Progress() const;
  QString Status() const;
  QPushButton* CancelButton() const noexcept { return cancel_; }

public slots:
  /// Escape and the Cancel button: requests the cancel and hides the window (it is never destroyed here).
  void reject() override;

private:
  std::function<void()> cancelRun_;
  QProgressBar* bar_;
  QLabel* status_;
  QPushButton* cancel_;
};

}  // namespace velmoraui
