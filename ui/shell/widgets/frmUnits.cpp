// The units dialog: binds the frames and the speed box to the units dialog's steps.
#include "shell/widgets/frmUnits.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/UnitsClasses.h"
#include "platform/MessageSink.h"
#include "platform/MousePointer.h"
#include "shell/Caught.h"
#include "shell/MLibHelp.h"
#include "shell/MMessage.h"
#include "shell/widgets/MLibGUI.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui {

namespace {

/// The frames of each of the five columns, by caption.
const std::vector<std::vector<std::string>>& Columns() {
  // Each caption must equal one in UnitsFrames, because the constructor uses the frame it finds
  // without a further check. A frame whose caption is not listed here does not appear in the
  // dialog.
  static const std::vector<std::vector<std::string>> columns = {
      {"Acceleration", "Displacement", "Angular Spring Rate", "Force"},
      {"BSFC", "Distance", "Mass", "Mass Flow Rate"},
      {"Power", "Pressure", "Rotational Inertia"},
      {"Speed", "Spring Rate", "Temperature"},
      {"Torque", "Torsional Spring Rate", "Energy"},
  };
  return columns;
}

}  // namespace

frmUnits::frmUnits(velmora::UnitsConverter& units, std::function<std::string()> projectFolder, UnitsApplyHooks hooks,
                   MMessage& messages, WindowServices& windows, QWidget* parent)
    : HelpDialog(parent),
      units_(units),
      projectFolder_(std::move(projectFolder)),
      hooks_(std::move(hooks)),
      messages_(messages),
      windows_(windows) {
  setObjectName("frmUnits");
  setWindowTitle("Units");
  setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint &
                 ~Qt::WindowMinMaxButtonsHint);
  // The speed box and its unit are made before the frames, with the dialog as a first parent, and
  // move into the Force frame when the loop reaches it.
  vNorm_ = new QLineEdit(this);
  vNorm_->setObjectName("txtVNorm");
  vNormUnit_ = new QLabel(this);
  vNormUnit_->setTextFormat(Qt::PlainText);

  auto* columns = new QHBoxLayout;
  for (const std::vector<std::string>& column : Columns()) {
    auto* stack = new QVBoxLayout;
    for (const std::string& caption : column) {
      // This points into the list that UnitsFrames gives, and the Speed frame's click handler
      // keeps the pointer, so the list must stay in place as long as the dialog lives.
      const UnitsFrame* frame = nullptr;
      for (const UnitsFrame& f : UnitsFrames())
        if (caption == f.caption) frame = &f;
      auto* box = new QGroupBox(QString::fromUtf8(frame->caption), this);
      auto* inner = new QVBoxLayout(box);
      auto* group = new QButtonGroup(box);
      group->setExclusive(true);
      for (std::size_t i = 0; i < frame->options.size(); ++i) {
        auto* option = new QRadioButton(QString::fromUtf8(frame->options[i].caption), box);
        // The id is the option's index in its frame. Fill, Ok and Option all rely on this, so the
        // three must change together with it.
        group->addButton(option, static_cast<int>(i));
        inner->addWidget(option);
      }
      groups_[frame->unitsClass] = group;
      if (frame->unitsClass == velmora::eUCForce) {
        auto* line = new QFrame(box);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        inner->addWidget(line);
        inner->addWidget(new QLabel("Normalising speed:", box));
        auto* speed = new QHBoxLayout;
        vNorm_->setParent(box);
        vNormUnit_->setParent(box);
        vNorm_->setMaximumWidth(vNorm_->fontMetrics().horizontalAdvance("00000.000") + 12);
        speed->addWidget(vNorm_);
        speed->addWidget(vNormUnit_);
        speed->addStretch(1);
        inner->addLayout(speed);
      }
      if (frame->unitsClass == velmora::eUCSpeed) {
        // idClicked does not fire for setChecked, so filling the dialog does not count as choosing
        // a speed unit.
        connect(group, &QButtonGroup::idClicked, this, [this, frame](int id) {
          if (id >= 0) SpeedChosen(frame->options[static_cast<std::size_t>(id)].unitName);
        });
      }
      stack->addWidget(box);
    }
    stack->addStretch(1);
    columns->addLayout(stack);
  }
  // textEdited comes from typing and not from setText, so vNormEdited is not raised when Fill or
  // SpeedChosen writes the box.
  connect(vNorm_, &QLineEdit::textEdited, this, [this](const QString& text) {
    selection_.vNormText = text.toStdString();
    selection_.vNormEdited = true;
  });

  ok_ = new QPushButton("OK", this);
  cancel_ = new QPushButton("Cancel", this);
  help_ = new QPushButton("&Help", this);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &frmUnits::Ok);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(help_, &QPushButton::clicked, this, &frmUnits::Help);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(help_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  Fill();
  MLibGUI::FormPlacementRestore(*this, -1, -1);
}

void frmUnits::Fill() {
  filling_ = true;
  try {
    selection_ = UnitsShow(units_);
  } catch (const std::exception& e) {
    // The controls stay as far as they were filled.
    LogCaught("frmUnits.Fill", e);
  }
  for (const auto& [unitsClass, group] : groups_) {
    // A class with no entry gets -1. Ids start at 0, so no button matches and the group shows no
    // choice.
    const int chosen = selection_.selected.count(unitsClass) != 0 ? selection_.selected.at(unitsClass) : -1;
    // An exclusive group can show no option only while it is not exclusive.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) b->setChecked(group->id(b) == chosen);
    group->setExclusive(true);
  }
  vNorm_->setText(QString::fromStdString(selection_.vNormText));
  vNormUnit_->setText(QString::fromStdString(selection_.vNormUnit));
  filling_ = false;
}

void frmUnits::SpeedChosen(const std::string& unit) {
  // The clicked unit takes effect in selection_ straight away, and the box and its unit are then
  // rewritten from there. The other groups are not touched.
  UnitsChooseSpeed(units_, selection_, unit);
  vNorm_->setText(QString::fromStdString(selection_.vNormText));
  vNormUnit_->setText(QString::fromStdString(selection_.vNormUnit));
}

QRadioButton* frmUnits::Option(int32_t unitsClass, int index) const {
  const auto it = groups_.find(unitsClass);
  // An unknown class gives null, and so does an unknown index, since button returns null and the
  // cast passes it on.
  return it == groups_.end() ? nullptr : qobject_cast<QRadioButton*>(it->second->button(index));
}

void frmUnits::Ok() {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  // Clicks in the groups are not tracked in selection_, so the choices are collected now. A group
  // with nothing checked stores -1, the same value Fill uses for no choice.
  for (const auto& [unitsClass, group] : groups_) selection_.selected[unitsClass] = group->checkedId();
  UnitsApplyResult result;
  try {
    // A missing projectFolder function counts as an empty folder, since calling it would throw.
    result = UnitsApply(units_, selection_, projectFolder_ ? projectFolder_() : std::string(), hooks_);
  } catch (...) {
    // A failure of any type becomes a result that is not applied, so it takes the same path below
    // as a refusal.
    result.applied = false;
    result.message = platform::CurrentError().Description();
  }
  // The message and the applied flag are separate: a result that was applied may still carry a
  // message, which is shown before the dialog closes.
  if (!result.message.empty()) {
    try {
      messages_.MessageShow(result.message, platform::mb::kExclamation, std::string());
    } catch (const std::exception& e) {
      LogCaught("frmUnits.Ok", e);
    }
  }
  // When nothing was applied the dialog stays open with the user's choices intact, so they can be
  // changed and tried again.
  if (!result.applied) return;
  MLibGUI::FormPlacementSave(*this, false);
  accept();
}

void frmUnits::Help() { windows_.HelpContextShow(this, kHelpUnits); }

}  // namespace velmoraui
