// The contouring page: colour map, blending, how the levels are set, and the levels set by hand.
// Every entry of the level list carries its level's value: the list shows it in the Z axis' label
// format, and Apply stores the value itself, not the number read back from the text.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "control/Surface.h"
#include "control/pages/SubPages.h"
#include "platform/NumberText.h"

namespace bksurface::pages {

using namespace page_values;

namespace {
// Edits the contouring settings and a working list of levels that reaches the live contours only
// in DataSet. DataGet fills the controls and builds the list from the contours; Add, Edit, Delete
// and Clear All change the list alone. In manual mode DataSet rebuilds the contours from the list,
// carrying over the look of levels whose value is unchanged, and in the other modes it writes just
// the settings. The list is then rebuilt in ascending order. Init must come first, as it supplies
// the surface the other steps read.
constexpr int kValueRole = Qt::UserRole;

// The item is created without a list; addItem then takes ownership. The value is stored under its
// own role, so a text shortened by the label format loses nothing.
QListWidgetItem* LevelItem(const QString& text, double value) {
  auto* item = new QListWidgetItem(text);
  item->setData(kValueRole, value);
  return item;
}
}  // namespace

PPContouring::PPContouring(IPageServices& services, QWidget* parent) : SubPage(services, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  lstColorMap_ = List("lstColorMap");
  top->addRow(QStringLiteral("Color map:"), lstColorMap_);
  chkBlend_ = Check("chkBlend", "Blend");
  top->addRow(chkBlend_);
  outer->addLayout(top);
  auto* control = Group("Interval Control");
  auto* controlForm = new QFormLayout(control);
  auto* typeBox = Group("Interval Type", control);
  auto* typeRow = new QHBoxLayout(typeBox);
  intervalType_ = new QButtonGroup(this);
  typeRow->addWidget(Option(intervalType_, bkcAutoSetByInterval, "optAutoIntervalByInterval", "By Interval"));
  typeRow->addWidget(
      Option(intervalType_, bkcAutoSetByIntervalCount, "optAutoIntervalByIntervalCount", "By Interval Count"));
  typeRow->addWidget(Option(intervalType_, bkcAutoSetOff, "optAutoIntervalOff", "Manual"));
  controlForm->addRow(typeBox);
  txtAutoInterval_ = Text(controlForm, "txtAutoInterval", "Interval:");
  txtAutoIntervalCount_ = Text(controlForm, "txtAutoIntervalCount", "Interval Count:");
  outer->addWidget(control);
  auto* levels = Group("Contour Levels");
  auto* levelsRow = new QHBoxLayout(levels);
  lstContourLevels_ = new QListWidget(this);
  lstContourLevels_->setObjectName(QStringLiteral("lstContourLevels"));
  levelsRow->addWidget(lstContourLevels_, 1);
  auto* buttons = new QVBoxLayout;
  cmdClearAll_ = Button("cmdClearAll", "Clear All");
  cmdAdd_ = Button("cmdAdd", "Add...");
  cmdEdit_ = Button("cmdEdit", "Edit...");
  cmdDelete_ = Button("cmdDelete", "Delete");
  for (QPushButton* b : {cmdClearAll_, cmdAdd_, cmdEdit_, cmdDelete_}) buttons->addWidget(b);
  buttons->addStretch(1);
  levelsRow->addLayout(buttons);
  outer->addWidget(levels);

  // In the order the page applies them, the level-setting type and the levels between.
  blendBound_ = {{"InterpolateColors", chkBlend_}};
  intervalBound_ = {{"AutoSetInterval", nullptr, nullptr, txtAutoInterval_},
                    {"AutoSetIntervalCount", nullptr, nullptr, txtAutoIntervalCount_}};

  connect(intervalType_, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (!on) return;
    emit Changed();
    UpdateControlStates();
  });
  // Edit and Delete need a selected row, so their state follows the current row as well as the
  // interval type.
  connect(lstContourLevels_, &QListWidget::currentRowChanged, this, [this] { UpdateControlStates(); });
  connect(lstContourLevels_, &QListWidget::itemDoubleClicked, this, [this] { EditLevel(); });
  connect(cmdAdd_, &QPushButton::clicked, this, [this] { AddLevel(); });
  connect(cmdEdit_, &QPushButton::clicked, this, [this] { EditLevel(); });
  connect(cmdDelete_, &QPushButton::clicked, this, [this] { DeleteLevel(); });
  // Only the list is emptied here; the contours stay until DataSet.
  connect(cmdClearAll_, &QPushButton::clicked, this, [this] {
    lstContourLevels_->clear();
    UpdateControlStates();
    emit Changed();
  });
}

void PPContouring::Init(bksurface::Surface& surface) {
  surface_ = &surface;
  DataGet();
}

void PPContouring::DataGet() {
  const Contouring& c = surface_->Contouring();
  // The list is refilled on each call, so it is cleared first to avoid duplicate entries. An
  // entry's position is the stored colour map number, so the order of the names below must not
  // change.
  lstColorMap_->clear();
  for (const char* entry : {"bkcColorMapNone", "bkcColorMapUser", "bkcColorMapBlueRed", "bkcColorMapRedBlue",
                            "bkcColorMapRainbow", "bkcColorMapRainbowReverse", "bkcColorMapRainbowStriped",
                            "bkcColorMapZebraStriped", "bkcColorMapLandSeaDark", "bkcColorMapLandSeaLight"})
    lstColorMap_->addItem(QString::fromUtf8(entry));
  // A number outside 0 to 9 selects nothing; DataSet then skips the colour map, and the stored
  // number survives an Apply.
  lstColorMap_->setCurrentIndex(c.ColorMapType() >= 0 && c.ColorMapType() < lstColorMap_->count() ? c.ColorMapType()
                                                                                                   : -1);
  ShowBound(blendBound_, Contouring::Properties(), c.Settings());
  // Type 1 is by interval and 2 by count; any other number shows as manual.
  const int type = c.AutoSetContoursType();
  if (QAbstractButton* b = intervalType_->button(type == 1 ? bkcAutoSetByInterval
                                                 : type == 2 ? bkcAutoSetByIntervalCount
                                                             : bkcAutoSetOff))
    b->setChecked(true);
  ShowBound(intervalBound_, Contouring::Properties(), c.Settings());
  RefreshContourLevelList();
  UpdateControlStates();
}

void PPContouring::DataSet() {
  Contouring& c = surface_->Contouring();
  const FormatProperties<ContouringSettings>& declared = Contouring::Properties();
  const auto let = [&c](auto member, auto value) { c.Let(member, value); };
  if (lstColorMap_->currentIndex() >= 0) c.Let(declared.MemberOf<int32_t>("ColorMap"), lstColorMap_->currentIndex());
  ApplyBound(blendBound_, declared, let);
  const auto type = declared.MemberOf<int32_t>("AutoSetContoursType");
  // The type is written before the interval and count, which follow after the switch in all modes.
  // With no option checked the type and the contours are left as they are.
  switch (intervalType_->checkedId()) {
    case bkcAutoSetByInterval:
      c.Let(type, bkcAutoSetByInterval);
      break;
    case bkcAutoSetByIntervalCount:
      c.Let(type, bkcAutoSetByIntervalCount);
      break;
    case bkcAutoSetOff: {
      c.Let(type, bkcAutoSetOff);
      // The whole list first, then the contours: a level that stays keeps its colours and line.
      std::vector<double> values;
      values.reserve(static_cast<std::size_t>(lstContourLevels_->count()));
      for (int i = 0; i < lstContourLevels_->count(); ++i)
        values.push_back(lstContourLevels_->item(i)->data(kValueRole).toDouble());
      Contours& contours = c.Contours();
      // The old levels are copied out before RemoveAll, since their colours and line settings
      // could not be read from the collection afterwards.
      std::vector<ContourLevel> old;
      old.reserve(static_cast<std::size_t>(contours.Count()));
      for (int32_t i = 0; i < contours.Count(); ++i) old.push_back(contours.Item(i)->Level());
      // Marks the old levels already taken, so equal values pair off one to one: two old levels at
      // 5 with different colours give their looks to the first and the second 5 in the list.
      std::vector<bool> used(old.size(), false);
      contours.RemoveAll();
      for (double v : values) {
        std::size_t match = old.size();
        // Exact comparison works because the list items carry the original doubles: a level of
        // 1.23456 still matches when its text reads 1.2.
        for (std::size_t k = 0; k < old.size(); ++k)
          if (!used[k] && old[k].value == v) {
            match = k;
            break;
          }
        if (match == old.size()) {
          // A level with no old counterpart. One edited from 5 to 6 also ends up here unless an
          // old level had the value 6, so it does not inherit the look of the 5.
          contours.Add(v, -1, -1);
          continue;
        }
        used[match] = true;
        const ContourLevel& level = old[match];
        // Add takes the colours only; the line style and width are set afterwards on the contour
        // at the index it returns.
        const int32_t index = contours.Add(v, level.color, level.colorBelow);
        const std::shared_ptr<Contour>& added = contours.Item(index);
        added->SetLineDrawStyle(level.lineDrawStyle);
        added->SetLineWidth(level.lineWidth);
      }
      break;
    }
    default:
      break;
  }
  ApplyBound(intervalBound_, declared, let);
  // Added and edited levels stand at the end of the list in plain number text; this puts them in
  // order and in the label format.
  RefreshContourLevelList();
}

// Shell sort, ascending and in place. The gaps run 1, 4, 13 and so on up to the element count,
// then back down: 20 values use 13, 4 and 1. The last pass with gap 1 is a plain insertion sort,
// which is what guarantees the order. An empty vector passes through untouched.
void PPContouring::SortValues(std::vector<double>& values) {
  const std::size_t n = values.size();
  std::size_t gap = 1;
  while (3 * gap + 1 <= n) gap = 3 * gap + 1;
  for (; gap > 0; gap /= 3) {
    for (std::size_t i = gap; i < n; ++i) {
      const double v = values[i];
      std::size_t j = i;
      // Larger values move up one gap until the place for v is found. The test on j keeps the
      // index from going below zero, and equal values are not moved.
      while (j >= gap && values[j - gap] > v) {
        values[j] = values[j - gap];
        j -= gap;
      }
      values[j] = v;
    }
  }
}

void PPContouring::RefreshContourLevelList() {
  lstContourLevels_->clear();
  const Contours& contours = surface_->Contouring().Contours();
  // The list has already been cleared, so with no contours it stays empty.
  if (contours.Count() < 1) return;
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(contours.Count()));
  for (int32_t i = 0; i < contours.Count(); ++i) values.push_back(contours.Item(i)->Value());
  SortValues(values);
  const std::string& format = surface_->Axes().ZAxis().LabelsFormat();
  for (double v : values) lstContourLevels_->addItem(LevelItem(QString::fromStdString(platform::FormatNumber(v, format)), v));
}

void PPContouring::UpdateControlStates() {
  const int type = intervalType_->checkedId();
  const bool manual = type == bkcAutoSetOff;
  txtAutoInterval_->setEnabled(type == bkcAutoSetByInterval);
  txtAutoIntervalCount_->setEnabled(type == bkcAutoSetByIntervalCount);
  lstContourLevels_->setEnabled(manual);
  cmdClearAll_->setEnabled(manual);
  cmdAdd_->setEnabled(manual);
  // The current row is -1 when nothing is selected.
  const bool selected = lstContourLevels_->currentRow() >= 0;
  cmdDelete_->setEnabled(manual && selected);
  cmdEdit_->setEnabled(manual && selected);
}

// Compares the stored doubles exactly, so two levels that merely look alike in the label format
// count as different.
bool PPContouring::ListHolds(double value) const {
  for (int i = 0; i < lstContourLevels_->count(); ++i)
    if (lstContourLevels_->item(i)->data(kValueRole).toDouble() == value) return true;
  return false;
}

void PPContouring::AddLevel() {
  const QString answer = services_.InputBox(QStringLiteral("Enter new contour level value"), QStringLiteral("Add"),
                                            QString(), this);
  double value = 0.0;
  // Blank text, text that is not a number, and a value already listed add nothing. A new level
  // goes to the end; sorting waits for the next refresh.
  if (MPropertyPageUtils::TryTextToDouble(answer, value) && !ListHolds(value))
    lstContourLevels_->addItem(LevelItem(QString::fromStdString(platform::NumberText(value)), value));
  UpdateControlStates();
  emit Changed();
}

void PPContouring::EditLevel() {
  QListWidgetItem* selected = lstContourLevels_->currentItem();
  if (selected == nullptr) return;
  // The prompt starts from the level's full value, so that OK without typing changes nothing.
  const QString answer =
      services_.InputBox(QStringLiteral("Enter new contour level value"), QStringLiteral("Edit"),
                         MPropertyPageUtils::NumberBoxText(selected->data(kValueRole).toDouble()), this);
  double value = 0.0;
  // The selected item is still in the list during this check, so confirming its own value counts
  // as already present and the item is kept.
  if (MPropertyPageUtils::TryTextToDouble(answer, value) && !ListHolds(value)) {
    // takeItem gives up the list's ownership, so the item must be deleted here; the selected
    // pointer is invalid from then on.
    delete lstContourLevels_->takeItem(lstContourLevels_->row(selected));
    lstContourLevels_->addItem(LevelItem(QString::fromStdString(platform::NumberText(value)), value));
  }
  UpdateControlStates();
  emit Changed();
}

void PPContouring::DeleteLevel() {
  const int row = lstContourLevels_->currentRow();
  if (row < 0) return;
  delete lstContourLevels_->takeItem(row);
  // The selection moves to the row above: deleting row 2 selects row 1, and deleting row 0 selects
  // the new row 0. Repeated deletes therefore need no new click.
  if (lstContourLevels_->count() > 0) lstContourLevels_->setCurrentRow(row > 0 ? row - 1 : 0);
  else lstContourLevels_->setCurrentRow(-1);
  UpdateControlStates();
  emit Changed();
}

}  // namespace bksurface::pages
