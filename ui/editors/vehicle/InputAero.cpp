// The aero module editor.
#include "editors/vehicle/InputAero.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include <filesystem>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/MLibInputForm.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/AeroTrimGridModel.h"
#include "editors/vehicle/AeroValues.h"
#include "editors/vehicle/InputAeroTrimGrid.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/Variant.h"
#include "shell/FileKinds.h"
#include "shell/MMessage.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"

namespace velmoraui::editors {

bool InputAero::liveRefreshing_ = false;

namespace {

constexpr int kTwips = 15;
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}
QString Q(const std::string& s) { return QString::fromStdString(s); }
namespace av = values::aero;

/// The steps of the spin buttons (ESpin order).
constexpr double kSpinSteps[] = {1, 1, 1, 1, 0.5};

/// The path of a component file of the project folder by its title, whatever the letter case of its
/// extension ("trm"); the title with the extension in lower case when there is no such file.
std::string ComponentFile(const std::string& folder, const std::string& title, const std::string& extension) {
  std::error_code ec;
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == title.size() + 1 + extension.size() && name.compare(0, title.size(), title) == 0 &&
        name[title.size()] == '.' && platform::EqualsIgnoreCase(name.substr(title.size() + 1), extension))
      return folder + name;
  }
  return folder + title + "." + extension;
}

/// Whether two name lists hold the same names (elements 1 and up).
bool SameTexts(const platform::StringArray& a, const platform::StringArray& b) {
  const int32_t na = a.Rank() == 1 ? a.UBound() : 0, nb = b.Rank() == 1 ? b.UBound() : 0;
  if (na != nb) return false;
  for (int32_t i = 1; i <= na; ++i)
    if (a(i) != b(i)) return false;
  return true;
}

/// Selects the list's entry of the name: the one of exactly that name when there is one, else one that
/// differs only in letter case (the first entry for an empty name); false when there is none.
bool SelectName(EditorEnvironment& env, QComboBox* list, const std::string& name) {
  const int exact = name.empty() ? -1 : list->findText(QString::fromStdString(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (exact >= 0) {
    list->setCurrentIndex(exact);
    return true;
  }
  return MLibInputForm::SelectItemInList(env, list, name);
}

}  // namespace

InputAero::InputAero(QWidget* parent) : QWidget(parent) {
  setObjectName("InputAero");
  setFixedSize(8400 / kTwips, 7500 / kTwips);
}

InputAero::~InputAero() = default;

void InputAero::Build() {
  EditorEnvironment& env = host_->Environment();
  tabTab_ = new QTabWidget(this);
  tabTab_->setObjectName("tabTab");
  tabTab_->setGeometry(Twips(0, 0, 8400, 4800));
  auto* basic = new QWidget;
  auto* trim = new QWidget;
  tabTab_->addTab(basic, "&Basic Data");
  tabTab_->addTab(trim, "&Trim");

  const auto numberBox = [](QWidget* parent, const char* name, QRect where) {
    auto* box = new NumberBox(parent);
    box->setObjectName(name);
    box->setGeometry(where);
    return box;
  };
  const auto label = [](QWidget* parent, const char* caption, QRect where) {
    auto* l = new QLabel(caption, parent);
    l->setGeometry(where);
    return l;
  };

  // Aero data.
  auto* fraData = new QGroupBox("Aero Data", basic);
  fraData->setGeometry(Twips(120, 120, 4080, 2520));
  optVariable_ = new QRadioButton("Variable", fraData);
  optVariable_->setObjectName("optVariableAero0");
  optVariable_->setGeometry(Twips(120, 300, 1200, 285));
  optFixed_ = new QRadioButton("Fixed", fraData);
  optFixed_->setObjectName("optVariableAero1");
  optFixed_->setGeometry(Twips(1440, 300, 1200, 285));
  connect(optVariable_, &QRadioButton::clicked, this, [this] { AeroTypeControlsShow(); });
  connect(optFixed_, &QRadioButton::clicked, this, [this] { AeroTypeControlsShow(); });
  label(fraData, "Reference area:", Twips(120, 720, 1560, 285));
  txtRefArea_ = numberBox(fraData, "txtRefArea", Twips(1680, 720, 1080, 285));
  label(fraData, "m^2", Twips(2820, 720, 600, 285));
  labValues_ = label(fraData, "Aero Values:", Twips(120, 1140, 1560, 285));
  const char* fixedCaptions[] = {"Cz:", "Cx:", "% F:"};
  const char* fixedNames[] = {"txtCl", "txtCd", "txtPcF"};
  NumberBox** fixedBoxes[] = {&txtCl_, &txtCd_, &txtPcF_};
  for (int i = 0; i < 3; ++i) {
    labFixed_[i] = label(fraData, fixedCaptions[i], Twips(1680, 1140 + 360 * i, 600, 285));
    *fixedBoxes[i] = numberBox(fraData, fixedNames[i], Twips(2280, 1140 + 360 * i, 1080, 285));
  }
  fraAeroVar_ = new QFrame(fraData);
  fraAeroVar_->setObjectName("fraAeroVar");
  fraAeroVar_->setGeometry(Twips(60, 1080, 3960, 1380));
  labFilename_ = label(fraAeroVar_, "Variable aero component:", Twips(60, 60, 3000, 285));
  cboAeromap_ = new QComboBox(fraAeroVar_);
  cboAeromap_->setObjectName("cboAeromap");
  cboAeromap_->setGeometry(Twips(60, 360, 3600, 330));
  label(fraAeroVar_, "Front wing angle:", Twips(60, 840, 1560, 285));
  txtFWangle_ = numberBox(fraAeroVar_, "txtFWangle", Twips(1620, 840, 900, 285));
  spins_[eSpinFrontWing] = new SpinButton(fraAeroVar_);
  spins_[eSpinFrontWing]->setGeometry(Twips(2520, 840, 255, 285));
  label(fraAeroVar_, "deg", Twips(2820, 840, 600, 285));

  // Modifiers.
  auto* fraModifiers = new QGroupBox("Modifiers", basic);
  fraModifiers->setGeometry(Twips(4320, 120, 3840, 1980));
  const char* modifierCaptions[] = {"Cz:", "Czf:", "Czr:", "Cx:"};
  const char* modifierNames[] = {"txtLiftModifier", "txtLiftModifierFront", "txtLiftModifierRear", "txtDragModifier"};
  for (int i = 0; i < 4; ++i) {
    const int top = 300 + 390 * i;
    label(fraModifiers, modifierCaptions[i], Twips(120, top, 720, 285));
    modifiers_[i] = numberBox(fraModifiers, modifierNames[i], Twips(840, top, 1080, 285));
    spins_[i] = new SpinButton(fraModifiers);
    spins_[i]->setGeometry(Twips(1920, top, 255, 285));
    label(fraModifiers, "%", Twips(2220, top, 300, 285));
  }

  // Wind-tunnel offsets.
  auto* fraOffsets = new QGroupBox("Wind Tunnel Offsets", basic);
  fraOffsets->setGeometry(Twips(4320, 2220, 3840, 1500));
  const char* offsetCaptions[] = {"Czf:", "Czr:", "Cx:"};
  const char* offsetNames[] = {"txtWToffsetCzf", "txtWToffsetCzr", "txtWToffsetCx"};
  for (int i = 0; i < 3; ++i) {
    const int top = 300 + 390 * i;
    label(fraOffsets, offsetCaptions[i], Twips(120, top, 720, 285));
    offsets_[i] = numberBox(fraOffsets, offsetNames[i], Twips(840, top, 1080, 285));
    offsets_[i]->setText("0");
    NumberBox* box = offsets_[i];
    connect(box, &QLineEdit::textChanged, this, [this, box] { OffsetsLiveRefresh(*box); });
  }
  // The wing box keeps its typed text and caret as the offset boxes do.
  connect(txtFWangle_, &QLineEdit::textChanged, this, [this] { OffsetsLiveRefresh(*txtFWangle_); });
  for (int spin = eSpinLift; spin <= eSpinFrontWing; ++spin)
    spins_[spin]->SetClickHandler([this, spin](int direction) { SpinStep(spin, direction); });
  for (NumberBox* box : {modifiers_[0], modifiers_[1], modifiers_[2], modifiers_[3], txtFWangle_}) box->installEventFilter(this);

  // Trim.
  auto* trimLabel = label(trim, "Aero &Trim component:", Twips(120, 180, 2040, 285));
  cboTrim_ = new QComboBox(trim);
  cboTrim_->setObjectName("cboTrim");
  cboTrim_->setGeometry(Twips(2160, 150, 3600, 330));
  trimLabel->setBuddy(cboTrim_);
  auto* fraList = new QGroupBox("Trim &List", trim);
  fraList->setGeometry(Twips(120, 600, 3480, 3660));
  auto* availableLabel = label(fraList, "&Available items:", Twips(120, 240, 1560, 285));
  lstTrim_ = new QListWidget(fraList);
  lstTrim_->setObjectName("lstTrim");
  lstTrim_->setGeometry(Twips(120, 540, 1560, 3000));
  lstTrim_->setSelectionMode(QAbstractItemView::MultiSelection);
  availableLabel->setBuddy(lstTrim_);
  auto* selectedLabel = label(fraList, "&Selected items:", Twips(1800, 240, 1560, 285));
  lstSelected_ = new QListWidget(fraList);
  lstSelected_->setObjectName("lstSelected");
  lstSelected_->setGeometry(Twips(1800, 540, 1560, 3000));
  lstSelected_->setEnabled(false);
  selectedLabel->setBuddy(lstSelected_);
  auto* gridLabel = label(trim, "Trim &grid:", Twips(3720, 600, 1560, 285));
  ucTrimGrid_ = new InputAeroTrimGrid(env, trim);
  ucTrimGrid_->setGeometry(Twips(3720, 900, 4440, 3360));
  gridLabel->setBuddy(&ucTrimGrid_->View());
  ucTrimGrid_->SelectionChanged.Subscribe([this] { Refresh(); });
  connect(cboTrim_, &QComboBox::currentIndexChanged, this, [this] { TrimChosen(); });
  connect(cboAeromap_, &QComboBox::currentIndexChanged, this, [this] { AeromapChosen(); });
  connect(lstTrim_, &QListWidget::itemSelectionChanged, this, [this] { Refresh(); });

  // Totals and description.
  auto* fraTotals = new QGroupBox("Total Offsets (Wind Tunnel + Front Wing + Trim)", this);
  fraTotals->setGeometry(Twips(0, 4920, 8400, 720));
  const char* totalCaptions[] = {"Czf:", "Czr:", "Cx:"};
  const char* totalNames[] = {"labdClf", "labdClr", "labdCd"};
  for (int i = 0; i < 3; ++i) {
    label(fraTotals, totalCaptions[i], Twips(120 + 2760 * i, 330, 600, 285));
    totals_[i] = label(fraTotals, "", Twips(720 + 2760 * i, 300, 1440, 315));
    totals_[i]->setObjectName(totalNames[i]);
    totals_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    totals_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  auto* descLabel = label(this, "&Description:", Twips(0, 5760, 1200, 240));
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setGeometry(Twips(0, 6000, 8400, 1440));
  descLabel->setBuddy(txtDescription_);
  built_ = true;
}

void InputAero::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Aero>().editor.fileFilter;
  name_ = "Aerodynamic Module";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(0);
  loading_ = true;
  if (!built_) Build();
  tabTab_->setCurrentIndex(0);
  EditorEnvironment& env = aoParent.Environment();
  MLibInputForm::ComponentFileListFill(*cboAeromap_, env.ProjectFolder(), "*.ext");
  MLibInputForm::ComponentFileListFill(*cboTrim_, env.ProjectFolder(), "*.trm");
  ucTrimGrid_->Initialise(eTrimGridSelection);
  loading_ = false;
}

void InputAero::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* aero = dynamic_cast<velmora::Aero*>(&aoEditObject);
  if (aero == nullptr) platform::Raise(13, "InputAero.EditObjectSet", "Type mismatch");
  aero_ = aero;
}

std::unique_ptr<velmora::DataComponent> InputAero::NewObject() const { return std::make_unique<velmora::Aero>(); }

bool InputAero::DataGet() {
  EditorEnvironment& env = host_->Environment();
  const bool wasLoading = loading_;
  loading_ = true;
  bool ok = true;
  try {
    const velmora::Aero& a = *aero_;
    shownDescription_ = a.Description();
    txtDescription_->setPlainText(Q(shownDescription_));
    const double area = values::Get(av::RefArea, a, -1);
    txtRefArea_->SetValueShown(area, Q(env.Units().CExtStr(platform::Variant(area), velmora::eUCScalar_3dp)));
    const bool fixed = values::Get(av::IsFixedAero, a);
    optVariable_->setChecked(!fixed);
    optFixed_->setChecked(fixed);
    txtCl_->SetValue(values::Get(av::FixedCz, a, -1));
    txtCd_->SetValue(values::Get(av::FixedCx, a, -1));
    txtPcF_->SetValue(values::Get(av::FixedBalance, a, -1));
    const std::string map = values::Get(av::AeroVariableComponentName, a);
    if (!SelectName(env, cboAeromap_, map))
      MLibInputForm::ComponentFileMissingMessage(env, "Aero Variable", map, "Aerodynamic");
    offsets_[0]->SetValue(values::Get(av::WTOffsetCzf, a, -1));
    offsets_[1]->SetValue(values::Get(av::WTOffsetCzr, a, -1));
    offsets_[2]->SetValue(values::Get(av::WTOffsetCx, a, -1));
    const values::Number<velmora::Aero>* modifiers[] = {&av::DownforceModifier, &av::DownforceModifierFront,
                                                        &av::DownforceModifierRear, &av::DragModifier};
    for (int i = 0; i < 4; ++i) modifiers_[i]->SetValue(values::Get(*modifiers[i], a, -1) * 100);
    txtFWangle_->SetValue(values::Get(av::FrontWingAngle, a, -1));
    const std::string trim = values::Get(av::AeroTrimSetComponentName, a);
    if (SelectName(env, cboTrim_, trim)) {
      TrimListLoad();
      TrimListSelectionsShow();
      TrimGridLoad();
      ucTrimGrid_->SetTrimGridSelections(a.AeroTrimGridSelections());
    } else {
      // The file as the data names it, in the words of the map's message.
      MLibInputForm::ComponentFileMissingMessage(env, "Aero Trim", trim, "Aerodynamic");
    }
  } catch (...) {
    ok = false;
  }
  loading_ = wasLoading;
  return ok;
}

bool InputAero::DataSet() {
  try {
    velmora::Aero& a = *aero_;
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != shownDescription_) a.SetDescription(description);
    // A box left as shown keeps its exact number, whatever its display rounded.
    const auto number = [&a](NumberBox& box, const values::Number<velmora::Aero>& v, double scale) {
      if (box.Changed()) values::Set(v, a, -1, box.Value() / scale);
    };
    number(*txtRefArea_, av::RefArea, 1);
    const bool fixed = !optVariable_->isChecked();
    if (fixed != values::Get(av::IsFixedAero, a)) values::Set(av::IsFixedAero, a, fixed);
    number(*txtCl_, av::FixedCz, 1);
    number(*txtCd_, av::FixedCx, 1);
    number(*txtPcF_, av::FixedBalance, 1);
    // The file titles as the lists show them: a name the list holds shows exactly that, one found only in
    // another letter case is stored as the file is named, a missing one gives way to the list's choice.
    const std::string map = fixed ? std::string() : MLibInputForm::NoneToEmpty(cboAeromap_->currentText().toStdString());
    if (map != values::Get(av::AeroVariableComponentName, a)) values::Set(av::AeroVariableComponentName, a, map);
    number(*offsets_[0], av::WTOffsetCzf, 1);
    number(*offsets_[1], av::WTOffsetCzr, 1);
    number(*offsets_[2], av::WTOffsetCx, 1);
    number(*modifiers_[0], av::DownforceModifier, 100);
    number(*modifiers_[1], av::DownforceModifierFront, 100);
    number(*modifiers_[2], av::DownforceModifierRear, 100);
    number(*modifiers_[3], av::DragModifier, 100);
    number(*txtFWangle_, av::FrontWingAngle, 1);
    const std::string trim = MLibInputForm::NoneToEmpty(cboTrim_->currentText().toStdString());
    if (trim != values::Get(av::AeroTrimSetComponentName, a)) values::Set(av::AeroTrimSetComponentName, a, trim);
    std::vector<std::string> chosen;
    for (int i = 0; i < lstTrim_->count(); ++i)
      if (lstTrim_->item(i)->isSelected()) chosen.push_back(lstTrim_->item(i)->text().toStdString());
    platform::StringArray list(platform::Bounds{0, static_cast<int32_t>(chosen.size())});
    for (std::size_t i = 0; i < chosen.size(); ++i) list(static_cast<int32_t>(i) + 1) = chosen[i];
    // The names as the list holds them: a selection found in another letter case is stored as the trim
    // set names it, which the aero's own (exact) selection then finds.
    if (!SameTexts(list, a.AeroTrimListSelections())) a.SetAeroTrimListSelections(list);
    const platform::StringArray grid = ucTrimGrid_->TrimGridSelections();
    if (!SameTexts(grid, a.AeroTrimGridSelections())) a.SetAeroTrimGridSelections(grid);
    a.Refresh();
    return true;
  } catch (...) {
    return false;
  }
}

void InputAero::Refresh() {
  if (loading_ || aero_ == nullptr) return;
  AeroTypeControlsShow();
  DataSet();
  DataGet();
  ShowTotals();
  host_->RefreshUI(0);
}

void InputAero::ShowTotals() {
  const double totals[] = {aero_->OffsetCzf(), aero_->OffsetCzr(), aero_->OffsetCx()};
  for (int i = 0; i < 3; ++i) totals_[i]->setText(Q(platform::FormatNumber(totals[i], "0.000")));
}

void InputAero::AeroTypeControlsShow() {
  const bool fixed = optFixed_->isChecked();
  labValues_->setVisible(fixed);
  for (QLabel* l : labFixed_) l->setVisible(fixed);
  for (NumberBox* box : {txtCl_, txtCd_, txtPcF_}) box->setVisible(fixed);
  labFilename_->setVisible(!fixed);
  cboAeromap_->setVisible(!fixed);
  fraAeroVar_->setVisible(!fixed);
}

void InputAero::OffsetsLiveRefresh(QLineEdit& box) {
  if (loading_ || liveRefreshing_) return;
  liveRefreshing_ = true;
  const int caret = box.cursorPosition();
  const QString text = box.text();
  try {
    Refresh();
  } catch (...) {
  }
  box.setText(text);
  box.setCursorPosition(caret);
  liveRefreshing_ = false;
}

void InputAero::SpinStep(int spin, int direction) {
  if (spin < eSpinLift || spin > eSpinFrontWing || direction == 0) return;
  NumberBox& box = spin == eSpinFrontWing ? *txtFWangle_ : *modifiers_[static_cast<std::size_t>(spin)];
  const double value = fieldtext::TolerantNumber(box.text().toStdString()) + (direction > 0 ? 1 : -1) * kSpinSteps[spin];
  box.setText(Q(platform::NumberText(value)));
}

bool InputAero::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      for (int spin = eSpinLift; spin <= eSpinFrontWing; ++spin) {
        const QObject* box = spin == eSpinFrontWing ? static_cast<QObject*>(txtFWangle_) : modifiers_[spin];
        if (box == watched) {
          SpinStep(spin, key == Qt::Key_Up ? 1 : -1);
          return true;
        }
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void InputAero::AeromapChosen() {
  if (loading_) return;
  EditorEnvironment& env = host_->Environment();
  const std::string chosen = MLibInputForm::NoneToEmpty(cboAeromap_->currentText().toStdString());
  if (!chosen.empty()) {
    // A map that cannot be read is named with its error and the map named before is chosen again, so
    // that the aero never names a file it could not read.
    velmora::AeroVariable probe;
    try {
      if (!probe.DataRead(ComponentFile(env.ProjectFolder(), chosen, "ext")))
        platform::Raise(53, "InputAero.cboAeromap", "File not found");
    } catch (...) {
      const platform::Error e = platform::CurrentError();
      env.messages.MessageShow("Unable to load Aero Variable " + chosen + "\r\r" + e.Description(), 48, "");
      const QSignalBlocker quiet(cboAeromap_);
      if (!SelectName(env, cboAeromap_, aero_->AeroVariableComponentName()))
        cboAeromap_->setCurrentIndex(0);
      return;
    }
  }
  DataSet();
  try {
    aero_->Refresh();
  } catch (...) {
  }
  try {
    // The front wing starts at the map's reference angle; the box's change refreshes.
    txtFWangle_->setText(Q(platform::NumberText(aero_->AeroVariable().FrontWingAngleRef())));
  } catch (...) {
  }
}

void InputAero::TrimChosen() {
  if (loading_) return;
  TrimListLoad();
  TrimGridLoad();
}

void InputAero::TrimListLoad() {
  EditorEnvironment& env = host_->Environment();
  const std::string text = cboTrim_->currentText().toStdString();
  // Only " none" itself (or "none") means no trim set, not every name that contains the word.
  if (MLibInputForm::NoneToEmpty(text).empty()) {
    lstTrim_->clear();
    Refresh();
    return;
  }
  std::unique_ptr<velmora::AeroTrimSet> read;
  const velmora::AeroTrimSet* set = &aero_->AeroTrimSet();
  if (text != aero_->AeroTrimSetComponentName()) {
    read = std::make_unique<velmora::AeroTrimSet>();
    bool ok = false;
    try {
      ok = read->DataRead(ComponentFile(env.ProjectFolder(), text, "trm"));
    } catch (...) {
      ok = false;
    }
    if (!ok) {
      env.messages.MessageShow("Unable to load Aero Trim Set " + text, 48, "");
      // The trim component named before stays chosen, with its lists as they were.
      const QSignalBlocker quiet(cboTrim_);
      if (!SelectName(env, cboTrim_, aero_->AeroTrimSetComponentName())) cboTrim_->setCurrentIndex(0);
      return;
    }
    set = read.get();
  }
  QStringList names;
  const auto items = set->TrimListItems();
  for (int32_t i = 1; i <= set->TrimListCount(); ++i)
    if (items(i)) names << Q(items(i)->Name());
  // Sorted as a sorted list box sorts: without regard to letter case.
  names.sort(Qt::CaseInsensitive);
  QStringList shown;
  for (int i = 0; i < lstTrim_->count(); ++i) shown << lstTrim_->item(i)->text();
  // The list is made again only when its names change: a refresh from a click in it keeps its items.
  if (names != shown) {
    const QSignalBlocker quiet(lstTrim_);
    lstTrim_->clear();
    lstTrim_->addItems(names);
  }
  Refresh();
}

void InputAero::TrimListSelectionsShow() {
  EditorEnvironment& env = host_->Environment();
  lstSelected_->clear();
  std::string missing;
  QStringList selected;
  const platform::StringArray names = aero_->AeroTrimListSelections();
  {
    const QSignalBlocker quiet(lstTrim_);
    lstTrim_->clearSelection();
    for (int32_t i = 1; i <= names.UBound(); ++i) {
      const std::string& name = names(i);
      bool found = false;
      const std::string wanted = platform::FoldCase(name);
      for (int k = 0; k < lstTrim_->count(); ++k)
        if (platform::FoldCase(lstTrim_->item(k)->text().toStdString()) == wanted) {
          lstTrim_->item(k)->setSelected(true);
          found = true;
          break;
        }
      if (found) {
        selected << Q(name);
      } else {
        selected << Q(name + " [MISSING] ");
        missing += "\t" + name + "\r";
      }
    }
  }
  selected.sort(Qt::CaseInsensitive);
  lstSelected_->addItems(selected);
  if (!missing.empty())
    env.messages.MessageShow(
        "The following trim list items were previously selected but could not be found in the Aero Trim component:\r" +
            missing + "\rThey will be removed from the selection list.\r\r"
                      "This can happen if you have edited the Aero Trim component since the selection was made.",
        64, "");
}

void InputAero::TrimGridLoad() { ucTrimGrid_->TrimGridDataGet(aero_->AeroTrimSet()); }

}  // namespace velmoraui::editors
