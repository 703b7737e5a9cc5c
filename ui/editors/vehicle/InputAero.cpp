// The aero module editor.
#include "editors/vehicle/InputAero.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <filesystem>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/MLibInputForm.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/AeroTrimGridModel.h"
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

// The trim grid's smallest size, given in twips (15 to the pixel).
constexpr int kTwips = 15;
QString Q(const std::string& s) { return QString::fromStdString(s); }

/// The boxes of the spin buttons and their steps (ESpin order).
const char* const kSpinKeys[] = {"CL MOD", "CLF MOD", "CLR MOD", "CD MOD", "FW ANGLE"};
constexpr double kSpinSteps[] = {1, 1, 1, 1, 0.5};
/// The wind-tunnel offsets, whose every keystroke refreshes the totals.
const char* const kOffsetKeys[] = {"CLF WT OFFSET", "CLR WT OFFSET", "CD WT OFFSET"};

/// A framed label showing a total offset, wide enough for a number of eight digits.
QLabel* TotalLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  MLibInputForm::ValueFrameSet(*label);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString(8, QLatin1Char('0'))) + 8);
  return label;
}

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

InputAero::InputAero(QWidget* parent) : QWidget(parent) { setObjectName("InputAero"); }

InputAero::~InputAero() = default;

const char* InputAero::SpinKey(int spin) {
  return spin >= eSpinLift && spin <= eSpinFrontWing ? kSpinKeys[spin] : "";
}

void InputAero::Build() {
  EditorEnvironment& env = host_->Environment();
  model_ = new PropertyModel(env.Units(), this);
  // Every box is read tolerantly: a text that is no number is stored as 0, and the host's validity check
  // judges the values.
  model_->SetTextRule(PropertyModel::TextRule::Zero);
  model_->SetComponent(*aero_);
  form_ = new PropertyForm(*model_, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tabTab_ = new QTabWidget(this);
  tabTab_->setObjectName("tabTab");
  ShowTabsWhole(*tabTab_);
  layout->addWidget(tabTab_);
  auto* basic = new QWidget;
  auto* trim = new QWidget;
  tabTab_->addTab(basic, "&Basic Data");
  tabTab_->addTab(trim, "&Trim");
  const auto spin = [this](PropertyGrid& grid, int which) {
    spins_[which] = new SpinButton(&grid.Parent());
    grid.Beside(kSpinKeys[which], spins_[which]);
  };
  // A plain area of a frame with a grid of fields and no margins of its own.
  const auto area = [this](QWidget* w) {
    PropertyGrid grid(*form_, *w, 1);
    grid.Layout().setContentsMargins(0, 0, 0, 0);
    return grid;
  };

  // Basic data: the aero data on the left, the modifiers and the wind-tunnel offsets on the right.
  auto* basicLayout = new QHBoxLayout(basic);
  auto* fraData = new QGroupBox("Aero Data", basic);
  auto* data = new QVBoxLayout(fraData);
  {
    auto* options = new QHBoxLayout;
    optVariable_ = new QRadioButton("Variable", fraData);
    optVariable_->setObjectName("optVariableAero0");
    optFixed_ = new QRadioButton(model_->Caption(model_->NeedRow("FIXEDAERO")), fraData);
    optFixed_->setObjectName("optVariableAero1");
    options->addWidget(optVariable_);
    options->addWidget(optFixed_);
    options->addStretch(1);
    data->addLayout(options);
    auto* area1 = new QWidget(fraData);
    PropertyGrid refArea = area(area1);
    refArea.Line({"REFAREA"});
    data->addWidget(area1);
    fraFixed_ = new QWidget(fraData);
    fraFixed_->setObjectName("fraFixed");
    PropertyGrid fixed = area(fraFixed_);
    fixed.Headings({}, "Aero Values:");
    fixed.Line({"CL"});
    fixed.Line({"CD"});
    fixed.Line({"PCF"});
    data->addWidget(fraFixed_);
    fraAeroVar_ = new QFrame(fraData);
    fraAeroVar_->setObjectName("fraAeroVar");
    auto* map = new QVBoxLayout(fraAeroVar_);
    map->setContentsMargins(0, 0, 0, 0);
    map->addWidget(new QLabel(model_->Caption(model_->NeedRow("AEROMAP")), fraAeroVar_));
    cboAeromap_ = new QComboBox(fraAeroVar_);
    cboAeromap_->setObjectName("cboAeromap");
    map->addWidget(cboAeromap_);
    auto* wing = new QWidget(fraAeroVar_);
    PropertyGrid wingGrid = area(wing);
    wingGrid.Line({"FW ANGLE"});
    spin(wingGrid, eSpinFrontWing);
    map->addWidget(wing);
    data->addWidget(fraAeroVar_);
    data->addStretch(1);
  }
  basicLayout->addWidget(fraData, 1);
  auto* right = new QVBoxLayout;
  basicLayout->addLayout(right, 1);
  {
    auto* fraModifiers = new QGroupBox("Modifiers", basic);
    PropertyGrid modifiers(*form_, *fraModifiers, 1);
    for (int s = eSpinLift; s <= eSpinDrag; ++s) {
      modifiers.Line({kSpinKeys[s]});
      spin(modifiers, s);
    }
    right->addWidget(fraModifiers);
    auto* fraOffsets = new QGroupBox("Wind Tunnel Offsets", basic);
    PropertyGrid offsets(*form_, *fraOffsets, 1);
    for (const char* key : kOffsetKeys) {
      offsets.Line({key});
      NumberBox* box = &form_->Box(key);
      box->setText("0");
      connect(box, &QLineEdit::textChanged, this, [this, box] { OffsetsLiveRefresh(*box); });
    }
    right->addWidget(fraOffsets);
    right->addStretch(1);
  }
  // The wing box keeps its typed text and caret as the offset boxes do.
  NumberBox* wingBox = &form_->Box("FW ANGLE");
  connect(wingBox, &QLineEdit::textChanged, this, [this, wingBox] { OffsetsLiveRefresh(*wingBox); });
  for (int s = eSpinLift; s <= eSpinFrontWing; ++s) {
    spins_[s]->SetClickHandler([this, s](int direction) { SpinStep(s, direction); });
    form_->Box(kSpinKeys[s]).installEventFilter(this);
  }

  // Trim: the component, its list and its grid.
  {
    auto* trimLayout = new QVBoxLayout(trim);
    auto* component = new QHBoxLayout;
    auto* trimLabel = new QLabel(model_->Caption(model_->NeedRow("TRIM FILE")), trim);
    cboTrim_ = new QComboBox(trim);
    cboTrim_->setObjectName("cboTrim");
    trimLabel->setBuddy(cboTrim_);
    component->addWidget(trimLabel);
    component->addWidget(cboTrim_);
    component->addStretch(1);
    trimLayout->addLayout(component);
    auto* lists = new QHBoxLayout;
    trimLayout->addLayout(lists, 1);
    auto* fraList = new QGroupBox("Trim &List", trim);
    auto* listGrid = new QGridLayout(fraList);
    auto* availableLabel = new QLabel("&Available items:", fraList);
    lstTrim_ = new QListWidget(fraList);
    lstTrim_->setObjectName("lstTrim");
    lstTrim_->setSelectionMode(QAbstractItemView::MultiSelection);
    availableLabel->setBuddy(lstTrim_);
    auto* selectedLabel = new QLabel("&Selected items:", fraList);
    lstSelected_ = new QListWidget(fraList);
    lstSelected_->setObjectName("lstSelected");
    lstSelected_->setEnabled(false);
    selectedLabel->setBuddy(lstSelected_);
    listGrid->addWidget(availableLabel, 0, 0);
    listGrid->addWidget(selectedLabel, 0, 1);
    listGrid->addWidget(lstTrim_, 1, 0);
    listGrid->addWidget(lstSelected_, 1, 1);
    listGrid->setRowStretch(1, 1);
    lists->addWidget(fraList, 1);
    auto* gridColumn = new QVBoxLayout;
    auto* gridLabel = new QLabel("Trim &grid:", trim);
    ucTrimGrid_ = new InputAeroTrimGrid(env, trim);
    ucTrimGrid_->setMinimumSize(4440 / kTwips, 3360 / kTwips);
    gridLabel->setBuddy(&ucTrimGrid_->View());
    gridColumn->addWidget(gridLabel);
    gridColumn->addWidget(ucTrimGrid_, 1);
    lists->addLayout(gridColumn, 1);
  }
  ucTrimGrid_->SelectionChanged.Subscribe([this] { Refresh(); });
  connect(cboTrim_, &QComboBox::currentIndexChanged, this, [this] { TrimChosen(); });
  connect(cboAeromap_, &QComboBox::currentIndexChanged, this, [this] { AeromapChosen(); });
  connect(lstTrim_, &QListWidget::itemSelectionChanged, this, [this] { Refresh(); });
  connect(optVariable_, &QRadioButton::clicked, this, [this] { AeroTypeControlsShow(); });
  connect(optFixed_, &QRadioButton::clicked, this, [this] { AeroTypeControlsShow(); });

  // Totals and description below the tabs.
  auto* fraTotals = new QGroupBox("Total Offsets (Wind Tunnel + Front Wing + Trim)", this);
  auto* totals = new QHBoxLayout(fraTotals);
  const char* totalCaptions[] = {"Czf:", "Czr:", "Cx:"};
  const char* totalNames[] = {"labdClf", "labdClr", "labdCd"};
  for (int i = 0; i < 3; ++i) {
    totals->addWidget(new QLabel(totalCaptions[i], fraTotals));
    totals_[i] = TotalLabel(totalNames[i], fraTotals);
    totals->addWidget(totals_[i]);
    totals->addStretch(1);
  }
  layout->addWidget(fraTotals);
  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 4 + 10);
  descLabel->setBuddy(txtDescription_);
  layout->addWidget(descLabel);
  layout->addWidget(txtDescription_);
  built_ = true;
}

NumberBox& InputAero::Box(const std::string& key) const { return form_->Box(key); }

QLabel& InputAero::UnitsLabel(const std::string& key) const { return form_->Units(key); }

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
  form_->ShowLabels();
  loading_ = false;
}

void InputAero::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* aero = dynamic_cast<velmora::Aero*>(&aoEditObject);
  if (aero == nullptr) platform::Raise(13, "InputAero.EditObjectSet", "Type mismatch");
  aero_ = aero;
  if (model_ != nullptr) model_->SetComponent(*aero_);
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
    if (txtDescription_->toPlainText().toStdString() != shownDescription_)
      txtDescription_->setPlainText(Q(shownDescription_));
    form_->Show();
    const bool fixed = a.IsFixedAero();
    optVariable_->setChecked(!fixed);
    optFixed_->setChecked(fixed);
    const std::string map = a.AeroVariableComponentName();
    if (!SelectName(env, cboAeromap_, map))
      MLibInputForm::ComponentFileMissingMessage(env, "Aero Variable", map, "Aerodynamic");
    const std::string trim = a.AeroTrimSetComponentName();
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
    form_->Store();
    const bool fixed = !optVariable_->isChecked();
    if (fixed != a.IsFixedAero()) a.SetIsFixedAero(fixed);
    // The file titles as the lists show them: a name the list holds shows exactly that, one found only in
    // another letter case is stored as the file is named, a missing one gives way to the list's choice.
    const std::string map = fixed ? std::string() : MLibInputForm::NoneToEmpty(cboAeromap_->currentText().toStdString());
    if (map != a.AeroVariableComponentName()) a.SetAeroVariableComponentName(map);
    const std::string trim = MLibInputForm::NoneToEmpty(cboTrim_->currentText().toStdString());
    if (trim != a.AeroTrimSetComponentName()) a.SetAeroTrimSetComponentName(trim);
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
  SetShown(*fraFixed_, fixed);
  SetShown(*fraAeroVar_, !fixed);
}

void InputAero::OffsetsLiveRefresh(QLineEdit& box) {
  if (loading_ || liveRefreshing_) return;
  liveRefreshing_ = true;
  const int caret = box.cursorPosition();
  const QString text = box.text();
  try {
    Refresh();
  } catch (const platform::Error&) {
    // A keystroke's refresh shows nothing of a failure: the box keeps what was typed and the host's
    // validity check judges the values at OK.
  }
  box.setText(text);
  box.setCursorPosition(caret);
  liveRefreshing_ = false;
}

void InputAero::SpinStep(int spin, int direction) {
  if (spin < eSpinLift || spin > eSpinFrontWing || direction == 0) return;
  NumberBox& box = form_->Box(kSpinKeys[spin]);
  const double value = fieldtext::TolerantNumber(box.text().toStdString()) + (direction > 0 ? 1 : -1) * kSpinSteps[spin];
  box.setText(Q(platform::NumberText(value)));
}

bool InputAero::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      for (int spin = eSpinLift; spin <= eSpinFrontWing; ++spin) {
        if (&form_->Box(kSpinKeys[spin]) == watched) {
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
  // Each step that fails is skipped: the map was read above, and what else the aero's refresh meets the
  // host's validity check reports at OK.
  try {
    aero_->Refresh();
  } catch (const platform::Error&) {
    // The wing box below still starts at the map's reference angle.
  }
  try {
    // The front wing starts at the map's reference angle; the box's change refreshes.
    form_->Box("FW ANGLE").setText(Q(platform::NumberText(aero_->AeroVariable().FrontWingAngleRef())));
  } catch (const platform::Error&) {
    // The box keeps the angle it showed.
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
