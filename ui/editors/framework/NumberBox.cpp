// The number box.
#include "editors/framework/NumberBox.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "shell/Services.h"

namespace velmoraui::editors {

void NumberBox::SetValue(double value) {
  value_ = value;
  hasValue_ = true;
  shown_ = QString::fromStdString(platform::NumberText(value));
  setText(shown_);
  Fit();
}

void NumberBox::SetValueShown(double value, const QString& shown) {
  value_ = value;
  hasValue_ = true;
  shown_ = shown;
  setText(shown_);
  Fit();
}

void NumberBox::SetDigits(int digits) {
  digits_ = digits;
  updateGeometry();
}

double NumberBox::Value() const {
  if (!Changed()) return value_;
  return Services::ValueToDouble(platform::Variant(text().toStdString()));
}

QSize NumberBox::sizeHint() const {
  // The line box's own hint is for 17 letters; this one is for the digits, or the widest text shown,
  // measured in the font the box has now.
  const QSize hint = QLineEdit::sizeHint();
  const QFontMetrics fm = fontMetrics();
  const int letters = fm.horizontalAdvance(QLatin1Char('x')) * 17;
  const int text = std::max(fm.horizontalAdvance(QString(digits_, QLatin1Char('0'))), fm.horizontalAdvance(widest_) + 4);
  return QSize(hint.width() - letters + text, hint.height());
}

void NumberBox::Fit() {
  // A number of fewer characters than the digits the box has room for fits: no character of a number is
  // much wider than a digit.
  if (text().size() < digits_ - 1 || text().size() <= widest_.size()) return;
  widest_ = text();
  updateGeometry();
}

void NumberBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) updateGeometry();
  QLineEdit::changeEvent(event);
}

}  // namespace velmoraui::editors
