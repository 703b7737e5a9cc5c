// The gearbox editor.
#include "editors/powertrain/InputGears.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "editors/framework/ComponentValues.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/frmInput.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "powertrain/Gearbox.h"
#include "shell/AppSetting.h"
#include "shell/FileKinds.h"

namespace velmoraui::editors {

namespace {
constexpr int kTwips = 15;
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}
const char* const kGearCaptions[InputGears::kRows + 1] = {"",      "&1st:", "&2nd:", "&3rd:", "&4th:", "&5th:",
                                                          "&6th:", "&7th:", "&8th:", "&9th:", "1&0th:"};
constexpr int kRowPitch = 400;
constexpr int kFirstRowTop = 1320;
}  // namespace

namespace gv = values::gearbox;

InputGears::InputGears(QWidget* parent) : QWidget(parent) {
  setObjectName("InputGears");
  setFixedSize(10710 / kTwips, 6885 / kTwips);
}

InputGears::~InputGears() = default;

void InputGears::Build() {
  chkIsCVT_ = new QCheckBox("Use &continuously variable transmission", this);
  chkIsCVT_->setObjectName("chkIsCVT");
  chkIsCVT_->setGeometry(Twips(120, 120, 4200, 285));
  auto* effLabel = new QLabel("Overall  &efficiency:", this);
  effLabel->setGeometry(Twips(120, 600, 1680, 285));
  txtPcEff_ = new NumberBox(this);
  txtPcEff_->setObjectName("txtPcEff");
  txtPcEff_->setGeometry(Twips(1800, 600, 600, 285));
  txtPcEff_->setText("100");
  effLabel->setBuddy(txtPcEff_);
  upDown1_ = new SpinButton(this);
  upDown1_->setGeometry(Twips(2400, 600, 255, 285));
  upDown1_->Bind(txtPcEff_, 1, 0, 200);
  (new QLabel("%", this))->setGeometry(Twips(2700, 600, 200, 285));

  fraFixedGears_ = new QGroupBox("Fixed Gears", this);
  fraFixedGears_->setObjectName("fraFixedGears");
  fraFixedGears_->setGeometry(Twips(120, 1200, 4200, 2100));
  fraChangeGears_ = new QGroupBox("Change Gears", this);
  fraChangeGears_->setObjectName("fraChangeGears");
  fraChangeGears_->setGeometry(Twips(4440, 0, 6240, 5760));

  // One teeth pair: In box and spin, Out box and spin, the ratio label.
  const auto pair = [this](QWidget* parent, int k, int left, int top, int minimum, int maximum) {
    txtIn_[k] = new QLineEdit("1", parent);
    txtIn_[k]->setObjectName(QString("txtIn%1").arg(k));
    txtIn_[k]->setGeometry(Twips(left, top, 600, 285));
    spnIn_[k] = new SpinButton(parent);
    spnIn_[k]->setGeometry(Twips(left + 600, top, 255, 285));
    spnIn_[k]->Bind(txtIn_[k], 1, minimum, maximum);
    txtOut_[k] = new QLineEdit("1", parent);
    txtOut_[k]->setObjectName(QString("txtOut%1").arg(k));
    txtOut_[k]->setGeometry(Twips(left + 960, top, 600, 285));
    spnOut_[k] = new SpinButton(parent);
    spnOut_[k]->setGeometry(Twips(left + 1560, top, 255, 285));
    spnOut_[k]->Bind(txtOut_[k], 1, minimum, maximum);
    labRatio_[k] = new QLabel("1.0000", parent);
    labRatio_[k]->setObjectName(QString("labRatio%1").arg(k));
    labRatio_[k]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    labRatio_[k]->setGeometry(Twips(left + 1920, top, 720, 285));
    connect(txtIn_[k], &QLineEdit::textChanged, this, [this, k] { RatioShow(k); });
    connect(txtOut_[k], &QLineEdit::textChanged, this, [this, k] { RatioShow(k); });
  };

  (new QLabel("In:", fraFixedGears_))->setGeometry(Twips(1080, 300, 500, 240));
  (new QLabel("Out:", fraFixedGears_))->setGeometry(Twips(2040, 300, 500, 240));
  (new QLabel("Ratio:", fraFixedGears_))->setGeometry(Twips(3000, 300, 600, 240));
  const char* fixedCaptions[] = {"&Input:", "&Transfer:", "Fin&al drive:"};
  for (int k = kFirstFixed; k <= kLastFixed; ++k) {
    const int top = 600 + (k - kFirstFixed) * 480;
    auto* label = new QLabel(fixedCaptions[k - kFirstFixed], fraFixedGears_);
    label->setGeometry(Twips(60, top, 1000, 285));
    pair(fraFixedGears_, k, 1080, top, 1, 100);
    label->setBuddy(txtIn_[k]);
  }

  auto* countLabel = new QLabel("&Number of ratios:", fraChangeGears_);
  countLabel->setGeometry(Twips(120, 300, 1560, 285));
  txtNumberOfRatios_ = new QLineEdit("6", fraChangeGears_);
  txtNumberOfRatios_->setObjectName("txtNumberOfRatios");
  txtNumberOfRatios_->setGeometry(Twips(1680, 300, 500, 285));
  countLabel->setBuddy(txtNumberOfRatios_);
  spnNumberOfRatios_ = new SpinButton(fraChangeGears_);
  spnNumberOfRatios_->setGeometry(Twips(2180, 300, 255, 285));
  spnNumberOfRatios_->Bind(txtNumberOfRatios_, 1, 1, kRows);
  auto* delayLabel = new QLabel("&Min time in gear:", fraChangeGears_);
  delayLabel->setGeometry(Twips(2640, 300, 1620, 285));
  txtChangeDelay_ = new NumberBox(fraChangeGears_);
  txtChangeDelay_->setObjectName("txtChangeDelay");
  txtChangeDelay_->setGeometry(Twips(4320, 300, 700, 285));
  txtChangeDelay_->setText("0");
  delayLabel->setBuddy(txtChangeDelay_);
  (new QLabel("s", fraChangeGears_))->setGeometry(Twips(5070, 300, 200, 285));
  (new QLabel("Teeth:", fraChangeGears_))->setGeometry(Twips(900, 720, 900, 240));
  (new QLabel("In:", fraChangeGears_))->setGeometry(Twips(720, 960, 500, 240));
  (new QLabel("Out:", fraChangeGears_))->setGeometry(Twips(1680, 960, 500, 240));
  (new QLabel("Ratio:", fraChangeGears_))->setGeometry(Twips(2640, 960, 600, 240));
  (new QLabel("Change rpm:", fraChangeGears_))->setGeometry(Twips(3600, 720, 1200, 240));
  (new QLabel("Up:", fraChangeGears_))->setGeometry(Twips(3360, 960, 500, 240));
  (new QLabel("Down:", fraChangeGears_))->setGeometry(Twips(4260, 960, 700, 240));
  (new QLabel("Change time:", fraChangeGears_))->setGeometry(Twips(5040, 720, 1200, 240));
  for (int i = 1; i <= kRows; ++i) {
    const int top = kFirstRowTop + (i - 1) * kRowPitch;
    labChangeGear_[i] = new QLabel(kGearCaptions[i], fraChangeGears_);
    labChangeGear_[i]->setGeometry(Twips(60, top, 600, 285));
    pair(fraChangeGears_, i, 720, top, 0, 10000);
    labChangeGear_[i]->setBuddy(txtIn_[i]);
    txtChangeRPM_[i] = new QLineEdit("0", fraChangeGears_);
    txtChangeRPM_[i]->setObjectName(QString("txtChangeRPM%1").arg(i));
    txtChangeRPM_[i]->setGeometry(Twips(3360, top, 600, 285));
    spnRPM_[i] = new SpinButton(fraChangeGears_);
    spnRPM_[i]->setGeometry(Twips(3960, top, 255, 285));
    spnRPM_[i]->Bind(txtChangeRPM_[i], 50, 1, 20000);
    txtChangeDownRPM_[i] = new QLineEdit("0", fraChangeGears_);
    txtChangeDownRPM_[i]->setObjectName(QString("txtChangeDownRPM%1").arg(i));
    txtChangeDownRPM_[i]->setGeometry(Twips(4260, top, 600, 285));
    spnDownRPM_[i] = new SpinButton(fraChangeGears_);
    spnDownRPM_[i]->setGeometry(Twips(4860, top, 255, 285));
    spnDownRPM_[i]->Bind(txtChangeDownRPM_[i], 50, 1, 20000);
    if (i == kRows) {
      txtChangeDownRPM_[i]->setVisible(false);
      spnDownRPM_[i]->setVisible(false);
    }
    if (i >= 2) {
      // Between the rows of the gears it changes from and into.
      txtChangeTime_[i] = new NumberBox(fraChangeGears_);
      txtChangeTime_[i]->setObjectName(QString("txtChangeTime%1").arg(i));
      txtChangeTime_[i]->setGeometry(Twips(5280, top - kRowPitch / 2, 600, 285));
      txtChangeTime_[i]->setText("0");
      (new QLabel("s", fraChangeGears_))->setGeometry(Twips(5900, top - kRowPitch / 2, 200, 285));
    }
  }
  connect(txtNumberOfRatios_, &QLineEdit::textChanged, this, [this] { RowRules(); });

  auto* descLabel = new QLabel("&Description:", this);
  descLabel->setGeometry(Twips(120, 5820, 1200, 240));
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setGeometry(Twips(120, 6060, 10560, 780));
  descLabel->setBuddy(txtDescription_);
  connect(chkIsCVT_, &QCheckBox::toggled, this, [this] { Refresh(); });
  built_ = true;
}

void InputGears::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Gearbox>().editor.fileFilter;
  name_ = "Gearbox Module";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  if (!built_) Build();
  RowRules();
}

void InputGears::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* gearbox = dynamic_cast<velmora::Gearbox*>(&aoEditObject);
  if (gearbox == nullptr) platform::Raise(13, "InputGears.EditObjectSet", "Type mismatch");
  gearbox_ = gearbox;
}

std::unique_ptr<velmora::DataComponent> InputGears::NewObject() const { return std::make_unique<velmora::Gearbox>(); }

void InputGears::Refresh() {
  const bool cvt = chkIsCVT_->isChecked();
  fraFixedGears_->setVisible(!cvt);
  fraChangeGears_->setVisible(!cvt);
}

void InputGears::RatioShow(int k) {
  try {
    for (QLineEdit* box : {txtIn_[k], txtOut_[k]}) {
      const QString whole = QString::number(fieldtext::TolerantWhole(box->text().toStdString()));
      if (box->text() != whole) {
        const int caret = box->cursorPosition();
        box->setText(whole);  // runs this again, which finds the texts whole
        box->setCursorPosition(std::min(caret, static_cast<int>(whole.size())));
        return;
      }
    }
    const int32_t in = txtIn_[k]->text().toInt(), out = txtOut_[k]->text().toInt();
    labRatio_[k]->setText(in >= 1 && out >= 1
                              ? QString::fromStdString(platform::FormatNumber(static_cast<double>(out) / in, "0.0000"))
                              : QString("0"));
  } catch (...) {
  }
}

void InputGears::Paint(QLineEdit& box, bool enabled) {
  box.setEnabled(enabled);
  QPalette palette = box.palette();
  palette.setColor(QPalette::Base, enabled ? QColor(Qt::white) : box.palette().color(QPalette::Button));
  box.setPalette(palette);
}

void InputGears::SetRowEnabled(int i, bool enabled) {
  labChangeGear_[i]->setEnabled(enabled);
  labRatio_[i]->setEnabled(enabled);
  for (QLineEdit* box : {txtIn_[i], txtOut_[i], txtChangeRPM_[i], txtChangeDownRPM_[i]}) Paint(*box, enabled);
  for (SpinButton* spin : {spnIn_[i], spnOut_[i], spnRPM_[i], spnDownRPM_[i]}) spin->setEnabled(enabled);
  if (i >= 2) Paint(*txtChangeTime_[i], enabled);
}

bool InputGears::RowEnabled(int i) const { return txtIn_.at(i)->isEnabled(); }

void InputGears::RowRules() {
  try {
    const std::string text = txtNumberOfRatios_->text().toStdString();
    if (fieldtext::TolerantNumber(text) > kRows) {
      txtNumberOfRatios_->setText(QString::number(kRows));
      return;
    }
    const std::optional<int32_t> strict = fieldtext::StrictWhole(text);
    if (!strict) return;  // the rows stay as they were
    if (*strict < 1) {
      txtNumberOfRatios_->setText("1");
      return;
    }
    const double v = fieldtext::TolerantNumber(text);
    for (int i = 1; i <= kRows; ++i) SetRowEnabled(i, v >= i);
    const int n = static_cast<int>(fieldtext::RoundHalfEven(v));
    if (n >= 1 && n <= kRows) {
      const bool separateTop = host_ != nullptr && host_->Environment().app.AllowSeparateTopGearMaxRPM;
      Paint(*txtChangeRPM_[n], separateTop);
      spnRPM_[n]->setEnabled(separateTop);
      Paint(*txtChangeDownRPM_[n], false);
      spnDownRPM_[n]->setEnabled(false);
    }
  } catch (...) {
  }
}

bool InputGears::DataGet() {
  shownDescription_ = gearbox_->Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  chkIsCVT_->setChecked(values::Get(gv::IsCVT, *gearbox_));
  const int32_t count = values::Get(gv::ChangeGearCount, *gearbox_);
  txtNumberOfRatios_->setText(QString::number(count < 1 ? 1 : count));
  for (int i = 1; i <= kRows; ++i) {
    txtIn_[i]->setText(QString::number(values::Get(gv::TeethIn, *gearbox_, i)));
    txtOut_[i]->setText(QString::number(values::Get(gv::TeethOut, *gearbox_, i)));
    txtChangeRPM_[i]->setText(QString::number(values::Get(gv::ChangeUpRPM, *gearbox_, i)));
    txtChangeDownRPM_[i]->setText(QString::number(values::Get(gv::ChangeDownRPM, *gearbox_, i)));
    if (i >= 2) txtChangeTime_[i]->SetValue(values::Get(gv::ChangeTimes, *gearbox_, 0, i));
  }
  for (int k = kFirstFixed; k <= kLastFixed; ++k) {
    txtIn_[k]->setText(QString::number(values::Get(gv::TeethIn, *gearbox_, k)));
    txtOut_[k]->setText(QString::number(values::Get(gv::TeethOut, *gearbox_, k)));
  }
  const double efficiency = values::Get(gv::MechanicalEfficiency, *gearbox_, 0);
  const std::string shown = platform::FormatNumber(efficiency * 100, "##");
  efficiencyDefaulted_ = shown.empty() || fieldtext::TolerantNumber(shown) == 0;
  if (efficiencyDefaulted_)
    txtPcEff_->SetValueShown(100, "100");
  else
    txtPcEff_->SetValueShown(efficiency * 100, QString::fromStdString(shown));
  const double delay = values::Get(gv::ChangeDelay, *gearbox_, 0);
  txtChangeDelay_->SetValueShown(delay, QString::fromStdString(platform::FormatNumber(delay, "0.000")));
  RowRules();
  return true;
}

bool InputGears::DataSet() {
  // Everything is read first: a text that cannot be stored is named and nothing is written.
  const std::string countText = txtNumberOfRatios_->text().toStdString();
  const std::optional<int32_t> count = fieldtext::StrictWhole(countText);
  if (!count || *count < 1 || *count > velmora::Gearbox::kMaxChangeGears) {
    fieldtext::RefuseField(host_->Environment(), "Number of ratios", countText,
                           "it must be a whole number from 1 to 10.");
    return false;
  }
  try {
    velmora::Gearbox& g = *gearbox_;
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) g.SetDescription(description);
    values::Set(gv::IsCVT, g, chkIsCVT_->isChecked());
    values::Set(gv::ChangeGearCount, g, *count);
    const auto whole = [](const QLineEdit* box) { return fieldtext::TolerantWhole(box->text().toStdString()); };
    for (int i = 1; i <= kRows; ++i) {
      values::Set(gv::TeethIn, g, whole(txtIn_[i]), i);
      values::Set(gv::TeethOut, g, whole(txtOut_[i]), i);
      values::Set(gv::ChangeUpRPM, g, whole(txtChangeRPM_[i]), i);
      values::Set(gv::ChangeDownRPM, g, whole(txtChangeDownRPM_[i]), i);
      if (i >= 2 && txtChangeTime_[i]->Changed()) values::Set(gv::ChangeTimes, g, 0, txtChangeTime_[i]->Value(), i);
    }
    for (int k = kFirstFixed; k <= kLastFixed; ++k) {
      values::Set(gv::TeethIn, g, whole(txtIn_[k]), k);
      values::Set(gv::TeethOut, g, whole(txtOut_[k]), k);
    }
    if (txtPcEff_->Changed())
      values::Set(gv::MechanicalEfficiency, g, 0, fieldtext::TolerantNumber(txtPcEff_->text().toStdString()) / 100);
    else if (efficiencyDefaulted_)
      values::Set(gv::MechanicalEfficiency, g, 0, 1.0);
    if (txtChangeDelay_->Changed()) values::Set(gv::ChangeDelay, g, 0, txtChangeDelay_->Value());
    return true;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    fieldtext::RefuseField(host_->Environment(), "the gearbox", "", e.Description());
    return false;
  }
}

}  // namespace velmoraui::editors
