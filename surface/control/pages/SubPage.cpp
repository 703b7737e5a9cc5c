// The sub-page builders.
#include "control/pages/SubPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "control/pages/FormatDialogs.h"
#include "platform/Error.h"

namespace bksurface::pages {

// Creates the controls of a property page as children of that page, names them and ties their
// edits to the Changed signal. Text fields, check boxes and lists emit on any change of value,
// even one made by code, so the receiver has to tell loading from editing. The colour and font
// choosers emit only when the result differs from what was there. Group, Option and Button connect
// nothing themselves.
SubPage::SubPage(IPageServices& services, QWidget* parent) : QWidget(parent), services_(services) {}

QGroupBox* SubPage::Group(const char* caption, QWidget* parent) {
  return new QGroupBox(QString::fromUtf8(caption), parent != nullptr ? parent : this);
}

QLineEdit* SubPage::Text(QFormLayout* form, const char* name, const char* caption) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromUtf8(name));
  connect(edit, &QLineEdit::textChanged, this, [this] { emit Changed(); });
  // With a null form the field still belongs to the page, but the caller has to place it.
  if (form != nullptr) form->addRow(QString::fromUtf8(caption), edit);
  return edit;
}

QCheckBox* SubPage::Check(const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), this);
  box->setObjectName(QString::fromUtf8(name));
  connect(box, &QCheckBox::stateChanged, this, [this] { emit Changed(); });
  return box;
}

QRadioButton* SubPage::Option(QButtonGroup* group, int id, const char* name, const char* caption) {
  auto* button = new QRadioButton(QString::fromUtf8(caption), this);
  button->setObjectName(QString::fromUtf8(name));
  // The id is what the group's checkedId() returns, so it must be unique within the group.
  group->addButton(button, id);
  return button;
}

QComboBox* SubPage::List(const char* name) {
  auto* combo = new QComboBox(this);
  combo->setObjectName(QString::fromUtf8(name));
  combo->setEditable(false);
  connect(combo, &QComboBox::currentIndexChanged, this, [this] { emit Changed(); });
  return combo;
}

QPushButton* SubPage::Button(const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), this);
  button->setObjectName(QString::fromUtf8(name));
  // Push buttons in a QDialog are auto-default unless told otherwise; Enter in a text field could
  // then press one.
  button->setAutoDefault(false);
  return button;
}

ColorSwatch* SubPage::Swatch(QFormLayout* form, const char* name, const char* buttonName, const char* caption) {
  auto* swatch = new ColorSwatch(this);
  swatch->setObjectName(QString::fromUtf8(name));
  auto* button = Button(buttonName, "...");
  auto pick = [this, swatch] {
    // Read before the chooser runs, so picking the same colour again counts as no edit.
    const int32_t before = swatch->Color();
    if (MPropertyPageUtils::PickColor(services_, *swatch) != before) emit Changed();
  };
  connect(button, &QPushButton::clicked, this, pick);
  swatch->onDoubleClick = pick;
  auto* row = new QHBoxLayout;
  row->addWidget(swatch, 1);
  row->addWidget(button);
  form->addRow(QString::fromUtf8(caption), row);
  return swatch;
}

QLabel* SubPage::FontLabel(QFormLayout* form, const char* name, const char* buttonName, const char* caption,
                           PageFont& font) {
  // A swatch without a colour of its own: a double-click on the name opens the chooser too.
  auto* label = new ColorSwatch(this);
  label->setAutoFillBackground(false);
  label->setObjectName(QString::fromUtf8(name));
  auto* button = Button(buttonName, "...");
  // The font is captured by reference and must outlive the label and the button; a member of the
  // page does.
  auto pick = [this, label, &font] {
    bool changed = false;
    MPropertyPageUtils::PickFont(services_, font, changed, this);
    ShowFont(label, font);
    if (changed) emit Changed();
  };
  connect(button, &QPushButton::clicked, this, pick);
  label->onDoubleClick = pick;
  auto* row = new QHBoxLayout;
  row->addWidget(label, 1);
  row->addWidget(button);
  form->addRow(QString::fromUtf8(caption), row);
  return label;
}

QPushButton* SubPage::LineButton(const char* name, std::function<bksurface::Line&()> line) {
  auto* button = Button(name, "Format...");
  // The getter runs at each click, not when the button is built, so the dialog opens on the line
  // that is current then. While no surface is bound, a click does nothing.
  connect(button, &QPushButton::clicked, this, [this, line = std::move(line)] {
    if (surface_ != nullptr) frmLine::Raise(services_, line(), *surface_, this);
  });
  return button;
}

// Shows the family name only; a new size, bold or italic leaves the text as it was.
void SubPage::ShowFont(QLabel* label, const PageFont& font) { label->setText(QString::fromStdString(font.name)); }

void SubPage::Guarded(const std::function<void()>& action) {
  try {
    // Qt does not support exceptions leaving a slot, so actions started by a click go through
    // here.
    action();
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    // The description is filled in last, so a percent sequence inside it is not taken for a
    // placeholder.
    services_.ShowMessage(QStringLiteral("Error %1 (%2)").arg(e.Number()).arg(QString::fromStdString(e.Description())),
                          this);
  }
}

}  // namespace bksurface::pages
