// The property model.
#include "editors/framework/PropertyModel.h"

#include <QColor>
#include <QStringList>

#include <cmath>
#include <limits>

#include "foundation/DataComponent.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace velmoraui::editors {

namespace {

using velmora::FieldCheck;
using velmora::FieldInfo;
using velmora::FieldKind;

velmora::UnitsRule UnitsOf(const FieldInfo& info) { return velmora::UnitsRule{info.unitsClass, info.perUnit}; }

/// The check with its bounds in the display unit of the field (a fraction's bounds in percent).
FieldCheck ShownCheck(const FieldInfo& info, const velmora::UnitsConverter& units) {
  // This works on a copy: the declared bounds stay in the engine's units, which KeepsCheck
  // compares with the held value.
  FieldCheck shown = info.check;
  const velmora::UnitsRule rule = UnitsOf(info);
  if (shown.hasMin) shown.min = rule.Out(units, shown.min, velmora::kCurrentDisplayUnits);
  if (shown.hasMax) shown.max = rule.Out(units, shown.max, velmora::kCurrentDisplayUnits);
  // A conversion that turns the scale round (none of the engine's does) would swap the bounds' sides.
  if (shown.hasMin && shown.hasMax && shown.min > shown.max) {
    // The inclusive marks travel with their bounds. From 0 (included) to 10 (excluded), a
    // conversion that changes the sign gives 0 and -10, which becomes from -10 (excluded) to 0
    // (included).
    std::swap(shown.min, shown.max);
    std::swap(shown.minInclusive, shown.maxInclusive);
  }
  return shown;
}

}  // namespace

/// Collects the rows of a component's declared fields.
class PropertyModel::Walk final : public velmora::FieldVisitor {
public:
  // Each row holds a pointer to the component's own value, so storing writes straight into the
  // component. It must stay alive and in place until SetComponent is called with another.
  explicit Walk(std::vector<Row>& rows) : rows_(rows) {}
  void Number(const FieldInfo& info, double& value) override { rows_.push_back({info, &value}); }
  void Integer(const FieldInfo& info, int32_t& value) override { rows_.push_back({info, &value}); }
  void Flag(const FieldInfo& info, bool& value) override { rows_.push_back({info, &value}); }
  void Text(const FieldInfo& info, std::string& value) override { rows_.push_back({info, &value}); }
  // A table gets no row, so its key is unknown to RowOf and placing it on a form raises.
  void Table(const FieldInfo&, platform::DoubleArray&) override {}

private:
  std::vector<Row>& rows_;
};

PropertyModel::PropertyModel(const velmora::UnitsConverter& units, QObject* parent)
    : QAbstractTableModel(parent), units_(units) {}

// The rows are replaced between begin and end of the reset, so that views and forms drop their old
// indexes and look again once the new rows are complete. Text rules are kept by key and stay in
// force for the next component.
void PropertyModel::SetComponent(velmora::DataComponent& component) {
  beginResetModel();
  component_ = &component;
  rows_.clear();
  Walk walk(rows_);
  component.VisitFields(walk);
  endResetModel();
}

// Gives -1 for an undeclared key; NeedRow turns that into an error for callers that can't go on
// without the field.
int PropertyModel::RowOf(std::string_view key) const {
  for (std::size_t r = 0; r < rows_.size(); ++r)
    if (key == rows_[r].info.key) return static_cast<int>(r);
  return -1;
}

int PropertyModel::NeedRow(std::string_view key) const {
  const int row = RowOf(key);
  if (row < 0)
    platform::Raise(platform::err::kSubscriptOutOfRange, "PropertyModel",
                    "The component declares no field \"" + std::string(key) + "\"");
  return row;
}

// The "&" marks stay in, for labels and check boxes that use them as access keys; FieldName is the
// form for messages and item views.
QString PropertyModel::Caption(int row) const { return QString::fromUtf8(Info(row).caption); }

std::string PropertyModel::FieldName(int row) const {
  const std::string caption = Info(row).caption;
  std::string name;
  // "&Wall && roof: " becomes "Wall & roof": the single "&" is dropped, the double one gives one
  // "&", and the colon and blank at the end are cut off below.
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&') continue;
    if (caption[i] == '&') ++i;  // "&&" shows one "&"
    name.push_back(caption[i]);
  }
  while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
  // A caption with nothing left, such as ":", falls back to the key, so that a message still names
  // the field.
  return name.empty() ? std::string(Info(row).key) : name;
}

QString PropertyModel::UnitsText(int row) const {
  const FieldInfo& info = Info(row);
  const std::string name = info.unitsClass >= 0 ? units_.UnitsName(info.unitsClass) : std::string();
  if (info.unitsLabel == nullptr) return QString::fromStdString(name);
  std::string text = info.unitsLabel;
  // The search goes on behind the inserted name, so a name that itself held "%u" could not be
  // replaced without end. With the name "ft", "1/%u" becomes "1/ft" and the search resumes at
  // position 4.
  for (std::size_t at = text.find("%u"); at != std::string::npos; at = text.find("%u", at + name.size()))
    text.replace(at, 2, name);
  return QString::fromStdString(text);
}

// A text field gives 0. The number is not rounded to the field's decimals here, as it is in
// ShownText.
double PropertyModel::ShownValue(int row) const {
  const Row& r = rows_.at(static_cast<std::size_t>(row));
  if (const auto* number = std::get_if<double*>(&r.value))
    return UnitsOf(r.info).Out(units_, **number, velmora::kCurrentDisplayUnits);
  if (const auto* whole = std::get_if<int32_t*>(&r.value)) return **whole;
  if (const auto* flag = std::get_if<bool*>(&r.value)) return **flag ? 1 : 0;
  return 0;
}

QString PropertyModel::ShownText(int row) const {
  const Row& r = rows_.at(static_cast<std::size_t>(row));
  if (const auto* number = std::get_if<double*>(&r.value))
    return QString::fromStdString(
        velmora::ShownNumberText(UnitsOf(r.info).Out(units_, **number, velmora::kCurrentDisplayUnits), r.info.decimals));
  if (const auto* whole = std::get_if<int32_t*>(&r.value)) {
    // A code outside the list shows as an empty text, which keeps the array from being read beyond
    // its ends.
    if (r.info.choices != nullptr)
      return **whole >= 0 && **whole < r.info.choiceCount ? QString::fromUtf8(r.info.choices[**whole]) : QString();
    return QString::number(**whole);
  }
  if (const auto* text = std::get_if<std::string*>(&r.value)) return QString::fromStdString(**text);
  return QString();
}

bool PropertyModel::FlagValue(int row) const {
  const Row& r = rows_.at(static_cast<std::size_t>(row));
  const auto* flag = std::get_if<bool*>(&r.value);
  return flag != nullptr && **flag;
}

QString PropertyModel::Hint(int row) const {
  const FieldInfo& info = Info(row);
  QString hint = QString::fromUtf8(info.tip);
  // The bounds are converted at each call, so the words follow the current display units; a
  // tooltip already set on a widget doesn't.
  if (info.check.Any()) {
    if (!hint.isEmpty()) hint += '\n';
    hint += "Must be " + QString::fromStdString(ShownCheck(info, units_).Text());
  }
  return hint;
}

// The held value is compared with the declared bounds, both in the engine's units, so no
// conversion or rounding to decimals can tip the result. Flags and texts pass.
bool PropertyModel::KeepsCheck(int row) const {
  const Row& r = rows_.at(static_cast<std::size_t>(row));
  if (!r.info.check.Any()) return true;
  if (const auto* number = std::get_if<double*>(&r.value)) return r.info.check.Holds(**number);
  if (const auto* whole = std::get_if<int32_t*>(&r.value)) return r.info.check.Holds(**whole);
  return true;
}

// Rules are held by key, not by row, so they may be set before a component is and outlast a change
// of it. A second rule for the same key replaces the first.
void PropertyModel::SetTextRule(std::string_view key, TextRule rule) {
  for (auto& [k, r] : rowRules_)
    if (k == key) {
      r = rule;
      return;
    }
  rowRules_.emplace_back(std::string(key), rule);
}

PropertyModel::TextRule PropertyModel::RuleOf(int row) const {
  const char* key = Info(row).key;
  for (const auto& [k, r] : rowRules_)
    if (k == key) return r;
  return rule_;
}

// An empty result means the text may be stored. Nothing is changed here, which lets
// PropertyForm::Store test its number boxes before it stores the first.
std::optional<fieldtext::Refused> PropertyModel::Refusal(int row, const QString& text) const {
  const Row& r = rows_.at(static_cast<std::size_t>(row));
  const TextRule rule = RuleOf(row);
  const bool number = std::holds_alternative<double*>(r.value);
  const bool whole = std::holds_alternative<int32_t*>(r.value) && r.info.choices == nullptr;
  if (rule == TextRule::Zero || !(number || whole)) return std::nullopt;
  const std::string typed = text.toStdString();
  const auto refused = [&](const std::string& why) { return fieldtext::Refused{FieldName(row), typed, why}; };
  // A double holds every 32-bit whole number exactly, so one variable serves both kinds in the
  // check below.
  std::optional<double> value;
  if (whole) {
    if (const std::optional<int32_t> w = fieldtext::StrictWhole(typed)) value = *w;
  } else {
    value = fieldtext::StrictNumber(typed);
  }
  // The typed number is in display units and so must the bounds be: 50 percent passes a fraction's
  // 0 to 1 once that reads 0 to 100. This test comes first because its message also covers text
  // that is no number, and names the bounds.
  if (rule == TextRule::RefuseOutsideCheck && r.info.check.Any()) {
    const FieldCheck shown = ShownCheck(r.info, units_);
    if (!value || !shown.Holds(*value))
      return refused(std::string("it must be ") + (whole ? "a whole number " : "a number ") + shown.Text() + ".");
  }
  if (!value) return refused(whole ? "it is not a whole number." : "it is not a number.");
  return std::nullopt;
}

// Returns false with the value untouched when the rule refuses the text; a caller that needs the
// reason asks Refusal.
bool PropertyModel::StoreText(int row, const QString& text) {
  if (Refusal(row, text)) return false;
  const Row& r = rows_.at(static_cast<std::size_t>(row));
  const std::string typed = text.toStdString();
  // A refusing rule has found the text a number of the user's format; the tolerant one reads what it can.
  const bool tolerant = RuleOf(row) == TextRule::Zero;
  if (std::holds_alternative<double*>(r.value)) {
    // The strict result can be dereferenced because Refusal has just read the same text with the
    // same function. A choice is not tested there, so its typed code takes the tolerant reading
    // below even under a refusing rule.
    StoreShown(row, tolerant ? fieldtext::TolerantNumber(typed) : *fieldtext::StrictNumber(typed));
  } else if (const auto* whole = std::get_if<int32_t*>(&r.value)) {
    **whole = tolerant || r.info.choices != nullptr ? fieldtext::TolerantWhole(typed) : *fieldtext::StrictWhole(typed);
    Changed(row);
  } else if (std::holds_alternative<bool*>(r.value)) {
    StoreFlag(row, fieldtext::TolerantNumber(typed) != 0);
  } else if (const auto* value = std::get_if<std::string*>(&r.value)) {
    **value = typed;
    Changed(row);
  }
  return true;
}

// Takes a number in display units and turns it into the held unit. Neither the text rule nor the
// field's check is consulted on this path.
void PropertyModel::StoreShown(int row, double shown) {
  const Row& r = rows_.at(static_cast<std::size_t>(row));
  if (auto* const* number = std::get_if<double*>(&r.value)) {
    double held = UnitsOf(r.info).In(units_, shown, velmora::kCurrentDisplayUnits);
    // A magnitude field keeps no sign: a converted -5 is held as 5.
    if (r.info.magnitude) held = std::fabs(held);
    **number = held;
  } else if (auto* const* whole = std::get_if<int32_t*>(&r.value)) {
    const double rounded = fieldtext::RoundHalfEven(shown);
    // The range is tested before the cast, which is undefined for a value that doesn't fit:
    // 3000000000 raises an overflow. Written as a negation, the test also catches a NaN, for which
    // both comparisons are false.
    if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max()))
      platform::Raise(platform::err::kOverflow, "PropertyModel",
                      "The value of " + FieldName(row) + " lies beyond a whole number's range");
    **whole = static_cast<int32_t>(rounded);
  } else if (auto* const* flag = std::get_if<bool*>(&r.value)) {
    **flag = shown != 0;
  } else {
    // A text field has no number to take, so it is left alone and no change is announced.
    return;
  }
  Changed(row);
}

// An equal value is not announced, unlike in StoreText and StoreShown, which signal at each store.
// A field of another kind is left alone.
void PropertyModel::StoreFlag(int row, bool value) {
  const Row& r = rows_.at(static_cast<std::size_t>(row));
  if (auto* const* flag = std::get_if<bool*>(&r.value); flag != nullptr && **flag != value) {
    **flag = value;
    Changed(row);
  }
}

// The code is stored as given, without a look at the list's length.
void PropertyModel::StoreChoice(int row, int32_t code) {
  const Row& r = rows_.at(static_cast<std::size_t>(row));
  if (auto* const* whole = std::get_if<int32_t*>(&r.value); whole != nullptr && **whole != code) {
    **whole = code;
    Changed(row);
  }
}

// The signal covers the whole row and names no roles, so views also ask again for the colour,
// which depends on the value.
void PropertyModel::Changed(int row) { emit dataChanged(index(row, 0), index(row, kColumnCount - 1)); }

// A cell has no children: giving 0 below a valid parent is what Qt expects of a flat table.
int PropertyModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Rows(); }

int PropertyModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant PropertyModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Rows()) return {};
  const int row = index.row();
  const FieldInfo& info = Info(row);
  // These roles answer the same in whichever column they are asked, so a delegate needs no
  // particular one; the column matters for the roles below.
  switch (role) {
    case KindRole: return IsChoice(row) ? kChoiceKind : static_cast<int>(info.kind);
    case KeyRole: return QString::fromUtf8(info.key);
    case ShownValueRole: return ShownValue(row);
    case CaptionRole: return Caption(row);
    case ChoicesRole: {
      QStringList choices;
      for (int32_t c = 0; c < info.choiceCount; ++c) choices << QString::fromUtf8(info.choices[c]);
      return choices;
    }
    case Qt::ToolTipRole: return Hint(row);
    default: break;
  }
  switch (index.column()) {
    case kCaptionColumn:
      return role == Qt::DisplayRole ? QVariant(QString::fromStdString(FieldName(row))) : QVariant();
    case kUnitsColumn: return role == Qt::DisplayRole ? QVariant(UnitsText(row)) : QVariant();
    case kValueColumn:
      // A flag answers with its check state alone: a display text would stand beside the box in an
      // item view.
      if (info.kind == FieldKind::Flag)
        return role == Qt::CheckStateRole ? QVariant(FlagValue(row) ? Qt::Checked : Qt::Unchecked) : QVariant();
      if (role == Qt::DisplayRole) return ShownText(row);
      // A choice is edited by its code, which is the combo box's entry index; other fields are
      // edited as the text that is shown.
      if (role == Qt::EditRole) return IsChoice(row) ? QVariant(static_cast<int>(ShownValue(row))) : QVariant(ShownText(row));
      if (role == Qt::ForegroundRole && !KeepsCheck(row)) return QColor(192, 0, 0);
      return {};
    default: return {};
  }
}

// True means the value was taken, even if it equalled the old one; false comes from a wrong cell,
// an unknown role or a refused text. A number too large for a whole number field raises instead.
bool PropertyModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != kValueColumn || index.row() >= Rows()) return false;
  const int row = index.row();
  switch (role) {
    case ShownValueRole: StoreShown(row, value.toDouble()); return true;
    case Qt::CheckStateRole:
      // A partly checked state counts as off.
      StoreFlag(row, value.toInt() == Qt::Checked);
      return true;
    case Qt::EditRole:
      if (Info(row).kind == FieldKind::Flag) {
        StoreFlag(row, value.toBool());
        return true;
      }
      // Choices are sorted out before StoreText, so that the code is stored as a number and not
      // read as typed text.
      if (IsChoice(row)) {
        StoreChoice(row, value.toInt());
        return true;
      }
      return StoreText(row, value.toString());
    default: return false;
  }
}

Qt::ItemFlags PropertyModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() == kValueColumn) {
    // A flag is checkable but not editable, so a view toggles it in place through CheckStateRole
    // and opens no editor.
    f |= Info(index.row()).kind == FieldKind::Flag ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  }
  return f;
}

QVariant PropertyModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
    case kCaptionColumn: return QStringLiteral("Property");
    case kValueColumn: return QStringLiteral("Value");
    case kUnitsColumn: return QStringLiteral("Units");
    default: return {};
  }
}

}  // namespace velmoraui::editors
