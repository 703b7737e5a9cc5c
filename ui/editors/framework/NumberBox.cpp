// The number box.
#include "editors/framework/NumberBox.h"

#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "shell/Services.h"

namespace velmoraui::editors {

void NumberBox::SetValue(double value) {
  value_ = value;
  hasValue_ = true;
  shown_ = QString::fromStdString(platform::NumberText(value));
  setText(shown_);
}

void NumberBox::SetValueShown(double value, const QString& shown) {
  value_ = value;
  hasValue_ = true;
  shown_ = shown;
  setText(shown_);
}

double NumberBox::Value() const {
  if (!Changed()) return value_;
  return Services::ValueToDouble(platform::Variant(text().toStdString()));
}

}  // namespace velmoraui::editors
