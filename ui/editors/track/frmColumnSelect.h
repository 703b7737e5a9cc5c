// frmColumnSelect, "Select Columns": a list of column names with a tick each, shown modally; OK keeps the
// ticks (at least one must be ticked), Cancel and the close box leave the caller's flags as they were.
// Also the program-wide column flags of the track editor as it applies them.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace velmoraui::editors {

struct EditorEnvironment;

namespace trackcolumns {
/// The flags of columns 1 to `columns` from a stored list of any length: missing flags are true (shown),
/// flags beyond the last column are kept; index 0 is unused.
std::vector<bool> Extended(std::vector<bool> flags, int32_t columns);
}  // namespace trackcolumns

class frmColumnSelect : public QDialog {
public:
  explicit frmColumnSelect(EditorEnvironment& env, QWidget* parent = nullptr);
  ~frmColumnSelect() override;

  /// Shows the names (from index 0) ticked by `selected` (same size) modally; after OK `selected` holds
  /// the ticks.
  void Raise(const std::vector<std::string>& asColumnNames, std::vector<bool>& abSelected);
  /// True unless the last showing ended with a completed OK.
  bool Cancelled() const noexcept { return cancelled_; }

  QListWidget& List() const noexcept { return *lstColumns_; }
  QPushButton& OkButton() const noexcept { return *cmdOK_; }
  QPushButton& CancelButton() const noexcept { return *cmdCancel_; }
  QPushButton& HelpButton() const noexcept { return *cmdHelp_; }
  /// OK: keeps the ticks and closes, or says that one must be ticked and stays open.
  void OkClicked();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  EditorEnvironment& env_;
  QListWidget* lstColumns_;
  QPushButton* cmdOK_;
  QPushButton* cmdCancel_;
  QPushButton* cmdHelp_;
  std::vector<bool> working_;
  bool cancelled_ = true;
};

}  // namespace velmoraui::editors
