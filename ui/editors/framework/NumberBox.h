// A text box for one number in the user's current units: it shows the number's plain text (or a rounded
// text of its own) and gives back exactly that number while its text is unchanged; a changed text is read
// once, tolerantly (text that is no number is 0). Laid out, it asks for room for a number of digits and
// for the whole of any text it was given to show.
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
  /// Whether the box shows the number through that text already, unchanged.
  bool Shows(double value, const QString& shown) const {
    return hasValue_ && value_ == value && shown_ == shown && text() == shown;
  }
  /// How many digits a layout makes room for (12 unless set).
  void SetDigits(int digits);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void changeEvent(QEvent* event) override;

private:
  /// Asks the layout again when a text shown needs more room than the box asked for.
  void Fit();

  int digits_ = 12;
  QString widest_;  ///< the longest text shown that may need more room than the digits

  double value_ = 0;
  bool hasValue_ = false;
  QString shown_;
};

}  // namespace velmoraui::editors
