// The gearbox editor.
#include "editors/powertrain/InputGears.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/frmInput.h"
#include "editors/framework/MLibInputForm.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "powertrain/Gearbox.h"
#include "shell/AppSetting.h"
#include "shell/Caught.h"
#include "shell/FileKinds.h"

namespace velmoraui::editors {

namespace {

using velmora::Gearbox;

// Edits one gearbox by moving its values between the object and a set of Qt widgets. Init binds
// the gearbox and the host and builds the widgets once, so it has to run before loading or
// storing. DataGet then fills the boxes and DataSet writes them back, the declared fields through
// a property form and the gears box by box. Edits to a teeth box refresh that pair's ratio, and
// edits to the ratio count enable or grey the gear rows. The teeth and ratio arrays share one
// index: 1 to 10 for change gears, 11 to 13 for the fixed pairs.
const char* const kGearCaptions[InputGears::kRows + 1] = {"",      "&1st:", "&2nd:", "&3rd:", "&4th:", "&5th:",
                                                          "&6th:", "&7th:", "&8th:", "&9th:", "1&0th:"};
// The gear table's columns: caption, teeth in and its spin, teeth out and its spin, ratio, change-up rpm
// and its spin, change-down rpm and its spin, change time and its unit.
enum Column { kCaption = 0, kIn, kInSpin, kOut, kOutSpin, kRatio, kUp, kUpSpin, kDown, kDownSpin, kTime, kTimeUnit };

/// A box of whole numbers of a few digits, that keeps its width.
NumberBox* SmallBox(const QString& name, const QString& text, int digits, QWidget* parent) {
  auto* box = new NumberBox(parent);
  box->setObjectName(name);
  box->setText(text);
  box->SetDigits(digits);
  box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return box;
}

/// Arrows for a box.
SpinButton* Spin(NumberBox* box, double step, double minimum, double maximum, QWidget* parent) {
  auto* spin = new SpinButton(parent);
  spin->Bind(box, step, minimum, maximum);
  return spin;
}

QLabel* Heading(const char* text, QWidget* parent) { return new QLabel(text, parent); }

}  // namespace

InputGears::InputGears(QWidget* parent) : QWidget(parent) { setObjectName("InputGears"); }

// Nothing is deleted by hand: Qt destroys the child widgets with this one, and the host and the
// gearbox belong to others.
InputGears::~InputGears() = default;

// Runs once, from Init, after host_ and gearbox_ are set, because the first lines dereference
// both.
void InputGears::Build() {
  model_ = new PropertyModel(host_->Environment().Units(), this);
  // The values are read tolerantly (a text that is no number is 0), the number of ratios strictly and
  // within its bound.
  model_->SetTextRule(PropertyModel::TextRule::Zero);
  model_->SetTextRule("N CHANGE RATIOS", PropertyModel::TextRule::RefuseOutsideCheck);
  model_->SetComponent(*gearbox_);
  form_ = new PropertyForm(*model_, this);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  // Left: the CVT switch, the efficiency and the fixed gears.
  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  auto* top = new QWidget(left);
  PropertyGrid topGrid(*form_, *top, 1);
  topGrid.Flag("IS CVT");
  topGrid.Line({"P EFF"});
  leftLayout->addWidget(top);
  chkIsCVT_ = &form_->Check("IS CVT");
  chkIsCVT_->setObjectName("chkIsCVT");
  txtPcEff_ = &form_->Box("P EFF");
  txtPcEff_->SetDigits(4);
  txtPcEff_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  upDown1_ = Spin(txtPcEff_, 1, 0, 200, top);
  topGrid.Beside("P EFF", upDown1_);

  fraFixedGears_ = new QGroupBox("Fixed Gears", left);
  fraFixedGears_->setObjectName("fraFixedGears");
  auto* fixed = new QGridLayout(fraFixedGears_);
  leftLayout->addWidget(fraFixedGears_);
  leftLayout->addStretch(1);

  fraChangeGears_ = new QGroupBox("Change Gears", this);
  fraChangeGears_->setObjectName("fraChangeGears");
  auto* changeLayout = new QVBoxLayout(fraChangeGears_);
  auto* counts = new QWidget(fraChangeGears_);
  PropertyGrid countGrid(*form_, *counts, 1);
  countGrid.Line({"N CHANGE RATIOS"});
  countGrid.Line({"CHANGE DELAY"});
  txtNumberOfRatios_ = &form_->Box("N CHANGE RATIOS");
  txtNumberOfRatios_->SetDigits(3);
  txtNumberOfRatios_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The arrows have the same bounds, 1 to kRows, that RowRules enforces on typed text.
  spnNumberOfRatios_ = Spin(txtNumberOfRatios_, 1, 1, kRows, counts);
  countGrid.Beside("N CHANGE RATIOS", spnNumberOfRatios_);
  txtChangeDelay_ = &form_->Box("CHANGE DELAY");
  txtChangeDelay_->SetDigits(6);
  txtChangeDelay_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  changeLayout->addWidget(counts);
  auto* gearsArea = new QWidget(fraChangeGears_);
  auto* gears = new QGridLayout(gearsArea);
  gears->setContentsMargins(0, 0, 0, 0);
  // The empty column past the last one takes all spare width, so the table stays packed to the
  // left when the window grows.
  gears->setColumnStretch(kTimeUnit + 1, 1);
  changeLayout->addWidget(gearsArea);
  changeLayout->addStretch(1);

  // One teeth pair: In box and spin, Out box and spin, the ratio label, over `rows` grid rows.
  const auto pair = [this](QGridLayout* grid, QWidget* parent, int k, int row, int rows, int minimum, int maximum) {
    // Both boxes start at 1 and the label at 1.0000, so a pair is consistent before any signal is
    // connected.
    txtIn_[k] = SmallBox(QString("txtIn%1").arg(k), "1", 5, parent);
    spnIn_[k] = Spin(txtIn_[k], 1, minimum, maximum, parent);
    txtOut_[k] = SmallBox(QString("txtOut%1").arg(k), "1", 5, parent);
    spnOut_[k] = Spin(txtOut_[k], 1, minimum, maximum, parent);
    labRatio_[k] = new QLabel("1.0000", parent);
    labRatio_[k]->setObjectName(QString("labRatio%1").arg(k));
    MLibInputForm::ValueFrameSet(*labRatio_[k]);
    // Room for five digits before the point: 1 tooth in and 10000 out, the widest ratio the change
    // gear arrows can reach, shows as 10000.0000.
    labRatio_[k]->setMinimumWidth(labRatio_[k]->fontMetrics().horizontalAdvance("00000.0000") + 8);
    grid->addWidget(txtIn_[k], row, kIn, rows, 1);
    grid->addWidget(spnIn_[k], row, kInSpin, rows, 1);
    grid->addWidget(txtOut_[k], row, kOut, rows, 1);
    grid->addWidget(spnOut_[k], row, kOutSpin, rows, 1);
    grid->addWidget(labRatio_[k], row, kRatio, rows, 1);
    // Connected only once both boxes and the label exist, since RatioShow(k) uses all three. k is
    // captured by value because the lambda outlives this call.
    connect(txtIn_[k], &QLineEdit::textChanged, this, [this, k] { RatioShow(k); });
    connect(txtOut_[k], &QLineEdit::textChanged, this, [this, k] { RatioShow(k); });
  };

  fixed->addWidget(Heading("In:", fraFixedGears_), 0, kIn);
  fixed->addWidget(Heading("Out:", fraFixedGears_), 0, kOut);
  fixed->addWidget(Heading("Ratio:", fraFixedGears_), 0, kRatio);
  fixed->setColumnStretch(kRatio + 1, 1);
  const char* fixedCaptions[] = {"&Input:", "&Transfer:", "Fin&al drive:"};
  for (int k = kFirstFixed; k <= kLastFixed; ++k) {
    // Row 0 holds the headings, so pair 11 goes to row 1 and pair 13 to row 3.
    const int row = 1 + k - kFirstFixed;
    auto* label = new QLabel(fixedCaptions[k - kFirstFixed], fraFixedGears_);
    fixed->addWidget(label, row, kCaption);
    pair(fixed, fraFixedGears_, k, row, 1, 1, 100);
    label->setBuddy(txtIn_[k]);
  }

  // The gear table: two heading rows, then two grid rows per gear, so that the change time of gear i
  // stands half a row above it, between the rows of the gears it changes from and into.
  gears->addWidget(Heading("Teeth:", gearsArea), 0, kIn, 1, 4, Qt::AlignHCenter);
  gears->addWidget(Heading("Change rpm:", gearsArea), 0, kUp, 1, 4, Qt::AlignHCenter);
  gears->addWidget(Heading("Change time:", gearsArea), 0, kTime, 1, 2);
  gears->addWidget(Heading("In:", gearsArea), 1, kIn);
  gears->addWidget(Heading("Out:", gearsArea), 1, kOut);
  gears->addWidget(Heading("Ratio:", gearsArea), 1, kRatio);
  gears->addWidget(Heading("Up:", gearsArea), 1, kUp);
  gears->addWidget(Heading("Down:", gearsArea), 1, kDown);
  for (int i = 1; i <= kRows; ++i) {
    // Gear 1 takes grid rows 2 and 3, gear 2 rows 4 and 5. The change time of gear 2 starts at row
    // 3 and spans two, so it straddles the boundary between them.
    const int row = 2 * i;
    labChangeGear_[i] = new QLabel(kGearCaptions[i], gearsArea);
    gears->addWidget(labChangeGear_[i], row, kCaption, 2, 1);
    // Change gears may be stepped down to 0 teeth, unlike the fixed pairs, which stop at 1;
    // RatioShow has to cope with that 0.
    pair(gears, gearsArea, i, row, 2, 0, 10000);
    // The caption's underlined key moves the focus to the In box. Gear 10 uses the 0 of its
    // caption because 1 already belongs to first gear.
    labChangeGear_[i]->setBuddy(txtIn_[i]);
    txtChangeRPM_[i] = SmallBox(QString("txtChangeRPM%1").arg(i), "0", 6, gearsArea);
    spnRPM_[i] = Spin(txtChangeRPM_[i], 50, 1, 20000, gearsArea);
    txtChangeDownRPM_[i] = SmallBox(QString("txtChangeDownRPM%1").arg(i), "0", 6, gearsArea);
    spnDownRPM_[i] = Spin(txtChangeDownRPM_[i], 50, 1, 20000, gearsArea);
    gears->addWidget(txtChangeRPM_[i], row, kUp, 2, 1);
    gears->addWidget(spnRPM_[i], row, kUpSpin, 2, 1);
    gears->addWidget(txtChangeDownRPM_[i], row, kDown, 2, 1);
    gears->addWidget(spnDownRPM_[i], row, kDownSpin, 2, 1);
    if (i == kRows) {
      // The top gear has no gear to change down from into it: its box keeps its place, unseen.
      for (QWidget* w : std::initializer_list<QWidget*>{txtChangeDownRPM_[i], spnDownRPM_[i]}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->setVisible(false);
      }
    }
    // A change time belongs to the step from gear i-1 into gear i, so gear 1 has none. Entry 1 of
    // txtChangeTime_ stays null, and each loop over the rows has to keep this i >= 2 test.
    if (i >= 2) {
      txtChangeTime_[i] = SmallBox(QString("txtChangeTime%1").arg(i), "0", 6, gearsArea);
      gears->addWidget(txtChangeTime_[i], row - 1, kTime, 2, 1);
      gears->addWidget(new QLabel("s", gearsArea), row - 1, kTimeUnit, 2, 1);
    }
  }
  // Connected after the loop because RowRules touches the controls of all ten rows.
  connect(txtNumberOfRatios_, &QLineEdit::textChanged, this, [this] { RowRules(); });

  layout->addWidget(left, 0, 0);
  layout->addWidget(fraChangeGears_, 0, 1);
  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 3 + 10);
  descLabel->setBuddy(txtDescription_);
  layout->addWidget(descLabel, 1, 0, 1, 2);
  layout->addWidget(txtDescription_, 2, 0, 1, 2);
  layout->setColumnStretch(1, 1);
  // Qt raises toggled when code changes the state as well as on a click, so the frames follow the
  // switch either way.
  connect(chkIsCVT_, &QCheckBox::toggled, this, [this] { Refresh(); });
  // Set last, so Init treats the widgets as built only when Build ran to its end.
  built_ = true;
}

// The order matters: the gearbox and the host are set before Build, which uses them. A later Init
// keeps the existing widgets and only points them at the new gearbox.
void InputGears::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Gearbox>().editor.fileFilter;
  name_ = "Gearbox Module";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  if (!built_) Build();
  form_->ShowLabels();
  // Called directly because the signal comes only with a change of the count's text, while the
  // host's setting for the top gear also decides what is enabled.
  RowRules();
}

// Raises before anything is assigned when the object is not a gearbox, so the editor stays on the
// one it had. The pointer is borrowed: the object must outlive its use here.
void InputGears::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* gearbox = dynamic_cast<Gearbox*>(&aoEditObject);
  if (gearbox == nullptr) platform::Raise(13, "InputGears.EditObjectSet", "Type mismatch");
  gearbox_ = gearbox;
  // On the first Init the model does not exist yet; Build hands it the gearbox later.
  if (model_ != nullptr) model_->SetComponent(*gearbox_);
}

std::unique_ptr<velmora::DataComponent> InputGears::NewObject() const { return std::make_unique<Gearbox>(); }

// A CVT hides both gear frames but clears nothing: DataSet still stores the hidden boxes, so
// switching CVT on and off again loses no gear data.
void InputGears::Refresh() {
  const bool cvt = chkIsCVT_->isChecked();
  SetShown(*fraFixedGears_, !cvt);
  SetShown(*fraChangeGears_, !cvt);
}

// First turns both texts into plain whole numbers, then shows teeth out over teeth in: 20 in and
// 50 out gives 2.5000. With either count below 1 it shows 0, which also avoids dividing by zero.
void InputGears::RatioShow(int k) {
  try {
    for (QLineEdit* box : {static_cast<QLineEdit*>(txtIn_[k]), static_cast<QLineEdit*>(txtOut_[k])}) {
      const QString whole = QString::number(fieldtext::TolerantWhole(box->text().toStdString()));
      if (box->text() != whole) {
        // Setting the text moves the caret to the end, so its place is saved and put back, cut to
        // the new length: a caret at 3 in a text shortened to one digit goes to 1.
        const int caret = box->cursorPosition();
        box->setText(whole);  // runs this again, which finds the texts whole
        box->setCursorPosition(std::min(caret, static_cast<int>(whole.size())));
        // The nested call has already checked both boxes and set the label, so this one must not
        // go on.
        return;
      }
    }
    const int32_t in = txtIn_[k]->text().toInt(), out = txtOut_[k]->text().toInt();
    labRatio_[k]->setText(in >= 1 && out >= 1
                              ? QString::fromStdString(platform::FormatNumber(static_cast<double>(out) / in, "0.0000"))
                              : QString("0"));
  } catch (const std::exception& e) {
    // The ratio shown is a read-out of the boxes; a box the check cannot read leaves it as it was.
    LogCaught("InputGears.RatioShow", e);
  }
}

// The colour is set for all colour groups and stays until the next call. Enable or disable these
// boxes through here, or the shade and the state drift apart.
void InputGears::Paint(QLineEdit& box, bool enabled) {
  box.setEnabled(enabled);
  QPalette palette = box.palette();
  palette.setColor(QPalette::Base, enabled ? QColor(Qt::white) : box.palette().color(QPalette::Button));
  box.setPalette(palette);
}

// For change gears 1 to 10 only: the label and rpm arrays have no entries for the fixed pairs.
void InputGears::SetRowEnabled(int i, bool enabled) {
  labChangeGear_[i]->setEnabled(enabled);
  labRatio_[i]->setEnabled(enabled);
  for (QLineEdit* box : {txtIn_[i], txtOut_[i], txtChangeRPM_[i], txtChangeDownRPM_[i]}) Paint(*box, enabled);
  for (SpinButton* spin : {spnIn_[i], spnOut_[i], spnRPM_[i], spnDownRPM_[i]}) spin->setEnabled(enabled);
  if (i >= 2) Paint(*txtChangeTime_[i], enabled);
}

// The In box stands for the row because RowRules may disable the rpm boxes of an enabled top gear.
// An index outside the array throws; the fixed pairs are not touched by the row rules.
bool InputGears::RowEnabled(int i) const { return txtIn_.at(i)->isEnabled(); }

// Turns the count into enabled rows. A count out of bounds is corrected in the box, and the signal
// from that change runs this again with the good value: 12 becomes 10, and the nested call sets
// the rows.
void InputGears::RowRules() {
  try {
    const std::string text = txtNumberOfRatios_->text().toStdString();
    if (fieldtext::TolerantNumber(text) > kRows) {
      txtNumberOfRatios_->setText(QString::number(kRows));
      return;
    }
    const std::optional<int32_t> strict = fieldtext::StrictWhole(text);
    // An empty box, as while retyping the count, therefore does not grey the whole table.
    if (!strict) return;  // the rows stay as they were
    if (*strict < 1) {
      txtNumberOfRatios_->setText("1");
      return;
    }
    const double v = fieldtext::TolerantNumber(text);
    // With a count of 6, rows 1 to 6 are enabled and 7 to 10 greyed.
    for (int i = 1; i <= kRows; ++i) SetRowEnabled(i, v >= i);
    const int n = static_cast<int>(fieldtext::RoundHalfEven(v));
    if (n >= 1 && n <= kRows) {
      // Comes after the loop, which has just enabled the whole top row. The highest gear in use
      // has no gear above it, so its change-down speed is greyed, and its change-up speed is open
      // only when the application setting allows a separate top gear limit.
      const bool separateTop = host_ != nullptr && host_->Environment().app.AllowSeparateTopGearMaxRPM;
      Paint(*txtChangeRPM_[n], separateTop);
      spnRPM_[n]->setEnabled(separateTop);
      Paint(*txtChangeDownRPM_[n], false);
      spnDownRPM_[n]->setEnabled(false);
    }
  } catch (const std::exception& e) {
    // The rows keep the rules they had; the count is checked again when the editor stores.
    LogCaught("InputGears.RowRules", e);
  }
}

// Loads all widgets from the gearbox and notes what DataSet later needs to tell edits from
// untouched values.
bool InputGears::DataGet() {
  const Gearbox& g = *gearbox_;
  shownDescription_ = g.Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  // The switch, the efficiency, the number of ratios (the row rules show a count below 1 as 1) and the
  // minimum time in gear.
  form_->Show();
  // All ten rows are loaded whatever the count, so greyed rows hold their real values and DataSet
  // can write them back. Each changed teeth text also refreshes the ratio through RatioShow.
  for (int i = 1; i <= kRows; ++i) {
    txtIn_[i]->setText(QString::number(g.ChangeGearTeethIn(i)));
    txtOut_[i]->setText(QString::number(g.ChangeGearTeethOut(i)));
    txtChangeRPM_[i]->setText(QString::number(g.ChangeUpRPM(i)));
    txtChangeDownRPM_[i]->setText(QString::number(g.ChangeDownRPM(i)));
    if (i >= 2) {
      const double time = g.ChangeTimes(i);
      // The box gets the full value beside its rounded text, and DataSet skips a box that reports
      // no change, so a time is not rounded by merely being shown.
      txtChangeTime_[i]->SetValueShown(time, QString::fromStdString(velmora::ShownNumberText(time, velmora::kSignificantDecimals)));
    }
  }
  // Both lists run in index order, input, transfer, final drive: k = 13 reads element 2, the final
  // drive.
  const int32_t in[] = {g.InputGearTeethIn(), g.TransferTeethIn(), g.FinalDriveTeethIn()};
  const int32_t out[] = {g.InputGearTeethOut(), g.TransferTeethOut(), g.FinalDriveTeethOut()};
  for (int k = kFirstFixed; k <= kLastFixed; ++k) {
    txtIn_[k]->setText(QString::number(in[k - kFirstFixed]));
    txtOut_[k]->setText(QString::number(out[k - kFirstFixed]));
  }
  // An efficiency that shows as none is shown, and stored, as 100 %.
  const QString shown = txtPcEff_->text();
  // The flag lets DataSet write the 100 % even though the user never typed it, as the box itself
  // then counts as unchanged.
  efficiencyDefaulted_ = shown.isEmpty() || fieldtext::TolerantNumber(shown.toStdString()) == 0;
  if (efficiencyDefaulted_) txtPcEff_->SetValueShown(100, "100");
  // Needed even after the form has filled the count: the same count as before raises no signal.
  RowRules();
  return true;
}

// Works in two stages, the form's fields and then the boxes of the gear tables. Each failure is
// reported to the user and returned as false, and no exception leaves the method.
bool InputGears::DataSet() {
  // The form is read first: a text it cannot store (the number of ratios) is named and nothing is written.
  try {
    form_->Store();
  } catch (const fieldtext::Refused& refused) {
    fieldtext::RefuseField(host_->Environment(), refused.field, refused.text, refused.why);
    return false;
  } catch (...) {
    // The catch-all has no exception object to read, so the error is fetched while the handler is
    // still running.
    const platform::Error e = platform::CurrentError();
    fieldtext::RefuseField(host_->Environment(), "the gearbox", "", e.Description());
    return false;
  }
  try {
    Gearbox& g = *gearbox_;
    const std::string description = txtDescription_->toPlainText().toStdString();
    // Compared with the text loaded by DataGet, so an equal description is not set again.
    if (description != shownDescription_) g.SetDescription(description);
    const auto whole = [](const QLineEdit* box) { return fieldtext::TolerantWhole(box->text().toStdString()); };
    // Greyed rows are stored too, as is the hidden change-down box of gear 10; each holds what
    // DataGet put there unless it was edited.
    for (int i = 1; i <= kRows; ++i) {
      g.SetChangeGearTeethIn(i, whole(txtIn_[i]));
      g.SetChangeGearTeethOut(i, whole(txtOut_[i]));
      g.SetChangeUpRPM(i, whole(txtChangeRPM_[i]));
      g.SetChangeDownRPM(i, whole(txtChangeDownRPM_[i]));
      if (i >= 2 && txtChangeTime_[i]->Changed()) g.SetChangeTimes(i, txtChangeTime_[i]->Value());
    }
    // DataGet filled these boxes by position from index 11. The pair constants of Gearbox must
    // name the same indices, or a pair would be stored under another's name.
    g.SetInputGearTeethIn(whole(txtIn_[Gearbox::kInputPair]));
    g.SetInputGearTeethOut(whole(txtOut_[Gearbox::kInputPair]));
    g.SetTransferTeethIn(whole(txtIn_[Gearbox::kTransferPair]));
    g.SetTransferTeethOut(whole(txtOut_[Gearbox::kTransferPair]));
    g.SetFinalDriveTeethIn(whole(txtIn_[Gearbox::kFinalDrivePair]));
    g.SetFinalDriveTeethOut(whole(txtOut_[Gearbox::kFinalDrivePair]));
    // Runs after the form has stored its fields, so 1.0, the fraction for the 100 % shown, is what
    // remains. An efficiency the user typed counts as changed and is left as the form stored it.
    if (!txtPcEff_->Changed() && efficiencyDefaulted_) g.SetMechanicalEfficiency(1.0);
    return true;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    fieldtext::RefuseField(host_->Environment(), "the gearbox", "", e.Description());
    return false;
  }
}

}  // namespace velmoraui::editors
