// The property form and its grids.
#include "editors/framework/PropertyForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyleOptionViewItem>
#include <QTabWidget>

#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyDelegates.h"
#include "editors/framework/PropertyModel.h"
#include "foundation/ComponentFields.h"
#include "platform/Error.h"

namespace velmoraui::editors {

namespace {

// Being [[noreturn]] lets Need dereference its pointer straight after the null test, with no
// return path for a missing field.
[[noreturn]] void RaiseNotPlaced(std::string_view key) {
  platform::Raise(platform::err::kSubscriptOutOfRange, "PropertyForm", "No field \"" + std::string(key) + "\" is placed");
}

// The cast is checked at run time because a field's control follows from its declared kind: asking
// Check for a field whose editor is a combo box raises a type mismatch instead of handing out a
// bad reference.
template <class W>
W& As(QWidget& widget, std::string_view key) {
  auto* w = dynamic_cast<W*>(&widget);
  if (w == nullptr)
    platform::Raise(platform::err::kTypeMismatch, "PropertyForm",
                    "The field \"" + std::string(key) + "\" is not shown by that kind of control");
  return *w;
}

}  // namespace

// The delegates are children of the form and go with it. The editors and labels belong to the
// parent widgets given to Place, and the form keeps plain pointers to them, so those widgets must
// live as long as the form is used.
PropertyForm::PropertyForm(PropertyModel& model, QObject* parent)
    : QObject(parent),
      model_(model),
      number_(new NumberDelegate(this)),
      whole_(new WholeDelegate(this)),
      flag_(new FlagDelegate(this)),
      text_(new TextDelegate(this)),
      choice_(new ChoiceDelegate(this)) {
  // SetComponent ends in a model reset, by which time the new rows are filled, so Bind can look
  // them up. With the form as context object the connection ends with the form.
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] { Bind(); });
}

PropertyForm::~PropertyForm() = default;

const PropertyForm::Field* PropertyForm::Find(std::string_view key) const {
  for (const Field& f : fields_)
    if (f.key == key) return &f;
  return nullptr;
}

PropertyForm::Field* PropertyForm::Find(std::string_view key) {
  for (Field& f : fields_)
    if (f.key == key) return &f;
  return nullptr;
}

const PropertyForm::Field& PropertyForm::Need(std::string_view key) const {
  const Field* f = Find(key);
  if (f == nullptr) RaiseNotPlaced(key);
  return *f;
}

// The reference points into a vector: placing a further field may move the entries, so don't hold
// it across a call to Place.
PropertyForm::Field& PropertyForm::Need(std::string_view key) {
  Field* f = Find(key);
  if (f == nullptr) RaiseNotPlaced(key);
  return *f;
}

// A key placed before returns its existing widget and ignores the parent given now. An unknown key
// raises in NeedRow before anything is made.
QWidget& PropertyForm::Place(std::string_view key, QWidget* parent) {
  if (Field* f = Find(key)) return *f->editor;
  const int row = model_.NeedRow(key);
  const QModelIndex index = model_.index(row, PropertyModel::kValueColumn);
  const QStyledItemDelegate* delegate = number_;
  // The model answers a whole number with a list of choices as kChoiceKind, not Integer, so it
  // gets the combo box. A kind without a case here keeps the number delegate chosen above.
  switch (index.data(PropertyModel::KindRole).toInt()) {
    case PropertyModel::kChoiceKind: delegate = choice_; break;
    case static_cast<int>(velmora::FieldKind::Integer): delegate = whole_; break;
    case static_cast<int>(velmora::FieldKind::Flag): delegate = flag_; break;
    case static_cast<int>(velmora::FieldKind::Text): delegate = text_; break;
    default: break;
  }
  Field field;
  field.key = std::string(key);
  field.row = row;
  field.delegate = delegate;
  field.editor = delegate->createEditor(parent, QStyleOptionViewItem(), index);
  fields_.push_back(std::move(field));
  return *fields_.back().editor;
}

QLabel& PropertyForm::PlaceCaption(std::string_view key, QWidget* parent) {
  QWidget& editor = Place(key, parent);
  // Look the field up after Place, not before: Place may add an entry and move the vector, which
  // would leave an earlier reference dangling.
  Field& f = Need(key);
  if (f.caption == nullptr) {
    f.caption = new QLabel(model_.Caption(f.row), parent);
    f.caption->setObjectName("caption:" + QString::fromUtf8(key.data(), static_cast<int>(key.size())));
    f.caption->setBuddy(&editor);
  }
  return *f.caption;
}

QLabel& PropertyForm::PlaceUnits(std::string_view key, QWidget* parent) {
  Place(key, parent);
  Field& f = Need(key);
  if (f.units == nullptr) {
    f.units = new QLabel(model_.UnitsText(f.row), parent);
    f.units->setObjectName("units:" + QString::fromUtf8(key.data(), static_cast<int>(key.size())));
  }
  return *f.units;
}

NumberBox& PropertyForm::Box(std::string_view key) const { return As<NumberBox>(Editor(key), key); }
QCheckBox& PropertyForm::Check(std::string_view key) const { return As<QCheckBox>(Editor(key), key); }
QComboBox& PropertyForm::Choice(std::string_view key) const { return As<QComboBox>(Editor(key), key); }
QLineEdit& PropertyForm::TextBox(std::string_view key) const { return As<QLineEdit>(Editor(key), key); }

QLabel& PropertyForm::Units(std::string_view key) const {
  const Field& f = Need(key);
  // The field may be placed without a units label, since PropertyGrid::Line makes one just for the
  // first field of a line; asking for another's raises, with " units" added to the key in the
  // message.
  if (f.units == nullptr) RaiseNotPlaced(std::string(key) + " units");
  return *f.units;
}

QLabel& PropertyForm::Caption(std::string_view key) const {
  const Field& f = Need(key);
  if (f.caption == nullptr) RaiseNotPlaced(std::string(key) + " caption");
  return *f.caption;
}

// Offering a field again makes its widgets visible but doesn't refill them; a line box emptied
// here stays empty until Show runs.
void PropertyForm::SetOffered(std::string_view key, bool offered) {
  Field& f = Need(key);
  f.offered = offered;
  for (QWidget* w : {f.editor, static_cast<QWidget*>(f.caption), static_cast<QWidget*>(f.units)})
    if (w != nullptr) SetShown(*w, offered);
  // Line boxes lose their text; a check box or a combo box keeps its state while hidden.
  if (!offered) {
    if (auto* box = dynamic_cast<QLineEdit*>(f.editor)) box->clear();
  }
}

void PropertyForm::Bind() {
  // The same class of component declares the same fields: the rows are found again by key.
  for (Field& f : fields_) f.row = model_.NeedRow(f.key);
  // Units and hints may differ for the new component, so the next Show must write them again.
  labelsShown_ = false;
}

void PropertyForm::ShowLabels() {
  for (Field& f : fields_) {
    if (f.units != nullptr) {
      const QString units = model_.UnitsText(f.row);
      if (f.units->text() != units) f.units->setText(units);
    }
    const QString hint = model_.Hint(f.row);
    if (hint != f.editor->toolTip()) f.editor->setToolTip(hint);
  }
  labelsShown_ = true;
}

void PropertyForm::Show() {
  // The labels are written once per binding, not on each Show; code that needs them refreshed
  // without a model reset calls ShowLabels itself.
  if (!labelsShown_) ShowLabels();
  for (Field& f : fields_) {
    if (!f.offered) continue;
    f.delegate->setEditorData(f.editor, model_.index(f.row, PropertyModel::kValueColumn));
    const bool marked = !model_.KeepsCheck(f.row);
    if (marked != f.marked) {
      // The colours are saved on the way into the marked state, before red is set. Saving them
      // while already marked would keep the red as the widget's own colour and the mark could not
      // be taken off.
      if (!f.marked) f.palette = f.editor->palette();
      f.marked = marked;
      QPalette palette = f.palette;
      if (marked) palette.setColor(QPalette::Text, QColor(192, 0, 0));
      f.editor->setPalette(palette);
    }
  }
}

void PropertyForm::Store() {
  // Every changed text is read before anything is stored.
  for (const Field& f : fields_) {
    // Number and whole number boxes are tested ahead; the model's Refusal accepts any text for
    // flags, texts and choices. The delegate comparison also makes the cast to NumberBox below
    // valid.
    if (!f.offered || (f.delegate != number_ && f.delegate != whole_)) continue;
    if (model_.RuleOf(f.row) == PropertyModel::TextRule::Zero) continue;  // takes every text
    const auto& box = static_cast<const NumberBox&>(*f.editor);
    // An untouched box is passed over, so a held value that already breaks its check doesn't stop
    // the other fields from being stored.
    if (!box.Changed()) continue;
    if (std::optional<fieldtext::Refused> refused = model_.Refusal(f.row, box.text())) throw *refused;
  }
  for (const Field& f : fields_)
    if (f.offered) f.delegate->setModelData(f.editor, &model_, model_.index(f.row, PropertyModel::kValueColumn));
}

// --- the grid ---------------------------------------------------------------------------------------

PropertyGrid::PropertyGrid(PropertyForm& form, QWidget& parent, int valueColumns)
    : form_(form), parent_(parent), layout_(new QGridLayout(&parent)), valueColumns_(valueColumns) {
  // The columns after the units take what width is left, so that the values keep their own.
  layout_->setColumnStretch(UnitsColumn() + 1, 1);
}

QLabel* PropertyGrid::Heading(const QString& text) {
  auto* label = new QLabel(text, &parent_);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

int PropertyGrid::Headings(std::initializer_list<const char*> headings, const QString& caption) {
  const int line = line_++;
  if (!caption.isEmpty()) layout_->addWidget(new QLabel(caption, &parent_), line, 0);
  int column = 1;
  for (const char* h : headings) layout_->addWidget(Heading(QString::fromUtf8(h)), line, column++);
  return line;
}

// PlaceCaption also makes the field's editor, which is not laid out here: a later line with a
// caption of its own must name the key to give it a cell.
int PropertyGrid::CaptionLine(std::string_view key, std::initializer_list<const char*> headings) {
  const int line = line_++;
  layout_->addWidget(&form_.PlaceCaption(key, &parent_), line, 0);
  int column = 1;
  for (const char* h : headings) layout_->addWidget(Heading(QString::fromUtf8(h)), line, column++);
  return line;
}

int PropertyGrid::Line(std::initializer_list<std::string_view> keys) {
  // The empty caption keeps the other overload from filling column 0, which the first field's own
  // caption then takes. An empty list still uses up a line.
  const int line = Line(QString(), keys);
  if (keys.size() > 0) layout_->addWidget(&form_.PlaceCaption(*keys.begin(), &parent_), line, 0);
  return line;
}

// Give at most as many keys as the grid has value columns. With two, the values take columns 1 and
// 2 and the units column 3; a third key would share the units' cell.
int PropertyGrid::Line(const QString& caption, std::initializer_list<std::string_view> keys) {
  const int line = line_++;
  int column = 1;
  QWidget* first = nullptr;
  for (std::string_view key : keys) {
    QWidget& w = form_.Place(key, &parent_);
    layout_->addWidget(&w, line, column++);
    if (first == nullptr) {
      first = &w;
      layout_->addWidget(&form_.PlaceUnits(key, &parent_), line, UnitsColumn());
    }
  }
  if (!caption.isEmpty()) {
    auto* label = new QLabel(caption, &parent_);
    // QLabel reads "&" as an access key mark when it has a buddy; a caption without one needs
    // none.
    if (caption.contains('&')) label->setBuddy(first);
    layout_->addWidget(label, line, 0);
  }
  return line;
}

int PropertyGrid::Flag(std::string_view key) {
  const int line = line_++;
  // With one value column the units are column 2 and the stretching column is 3, so the span is 4
  // and a long caption doesn't widen the value column.
  layout_->addWidget(&form_.Place(key, &parent_), line, 0, 1, UnitsColumn() + 2);
  return line;
}

void PropertyGrid::Beside(std::string_view key, QWidget* widget) {
  QWidget& editor = form_.Editor(key);
  // The editor must lie directly in this grid. After one Beside it sits in a nested layout, so a
  // second call for the same field raises.
  const int at = layout_->indexOf(&editor);
  if (at < 0) platform::Raise(platform::err::kSubscriptOutOfRange, "PropertyGrid", "The field \"" + std::string(key) + "\" is not in this grid");
  int row = 0, column = 0, rows = 0, columns = 0;
  // The position is read before the removal, since the item index means nothing afterwards; the
  // new cell then takes over the same place and span.
  layout_->getItemPosition(at, &row, &column, &rows, &columns);
  layout_->removeWidget(&editor);
  auto* cell = new QHBoxLayout;
  cell->setSpacing(0);
  cell->addWidget(&editor);
  cell->addWidget(widget);
  cell->addStretch(1);
  layout_->addLayout(cell, row, column, rows, columns);
}

int PropertyGrid::Wide(QWidget* widget) {
  const int line = line_++;
  widget->setParent(&parent_);
  layout_->addWidget(widget, line, 0, 1, UnitsColumn() + 2);
  return line;
}

int PropertyGrid::Derived(const QString& caption, QWidget* widget) {
  const int line = line_++;
  auto* label = new QLabel(caption, &parent_);
  if (caption.contains('&')) label->setBuddy(widget);
  widget->setParent(&parent_);
  layout_->addWidget(label, line, 0);
  layout_->addWidget(widget, line, 1);
  return line;
}

// The stretch goes to the first free row, so call this after the last line: a line added later
// would land in the stretching row.
void PropertyGrid::End() { layout_->setRowStretch(line_, 1); }

void SetShown(QWidget& widget, bool shown) {
  // isHidden tells the widget's own state. isVisible is also false for a widget on a page that is
  // not showing, and would cause needless calls there.
  if (widget.isHidden() == shown) widget.setVisible(shown);
}

void ShowTabsWhole(QTabWidget& tabs) {
  tabs.setUsesScrollButtons(false);
  tabs.setElideMode(Qt::ElideNone);
}

}  // namespace velmoraui::editors
