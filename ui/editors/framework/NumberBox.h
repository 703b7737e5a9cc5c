// A text box for one number in the user's current units: it shows the number's plain text and gives
// back exactly that number while its text is unchanged; a changed text is read once, tolerantly
// (text that is no number is 0).
#pragma once

#include <QLineEdit>

namespace velmoraui::editors {

class NumberBox : public QLineEdit {
public:
  explicit NumberBox(QWidget* parent = nullptr) : QLineEdit(parent) {}
  /// Shows a number (15 significant digits, the user's decimal separator).
  void SetValue(double value);
  /// Shows a number through a text of its own (a rounded display format): the number itself still comes
  /// back while that text is unchanged.
  void SetValueShown(double value, const QString& shown);
  /// The number shown, or the changed text read as a number.
  double Value() const;
  /// Whether the text differs from the one SetValue wrote.
  bool Changed() const { return !hasValue_ || text() != shown_; }

private:
  double value_ = 0;
  bool hasValue_ = false;
  QString shown_;
};

}  // namespace velmoraui::editors
