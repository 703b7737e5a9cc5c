// The spin button.
#include "editors/framework/SpinButton.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "shell/Services.h"

namespace velmoraui::editors {

// Two stacked arrow buttons step the number in the text box given to Bind, and each click ends in
// Step with +1 or -1. A click handler takes precedence over the box, and with neither set a click
// changes nothing.
SpinButton::SpinButton(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(b);
  }
  connect(up_, &QToolButton::clicked, this, [this] { UpClick(); });
  connect(down_, &QToolButton::clicked, this, [this] { DownClick(); });
  setFixedWidth(17);
  // Laid out beside its box, the arrows take the height of the box's row.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
}

// The box is kept as a plain pointer and not owned, so it must live as long as clicks can reach
// it. The minimum must not exceed the maximum, as std::clamp in Step requires.
void SpinButton::Bind(QLineEdit* box, double step, double minimum, double maximum) {
  box_ = box;
  step_ = step;
  minimum_ = minimum;
  maximum_ = maximum;
}

void SpinButton::UpClick() { Step(+1); }
void SpinButton::DownClick() { Step(-1); }

void SpinButton::Step(int direction) {
  if (!isEnabled()) return;
  if (handler_) {
    handler_(direction);
    return;
  }
  if (box_ == nullptr || !box_->isEnabled()) return;
  const std::string text = box_->text().toStdString();
  double value = 0;
  if (!platform::TryParseNumber(text, value)) value = minimum_;
  // With step 1 and range 0 to 100, "2.6" rounds to 3 and goes up to 4, while 100 stays at 100.
  value = std::clamp(std::round(value) + direction * step_, minimum_, maximum_);
  box_->setText(QString::fromStdString(platform::NumberText(value)));
}

}  // namespace velmoraui::editors
