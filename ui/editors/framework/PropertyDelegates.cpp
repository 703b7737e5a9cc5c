// The property delegates.
#include "editors/framework/PropertyDelegates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyModel.h"

namespace velmoraui::editors {

namespace {

// Moves single property values between the property model and the controls that edit them, one
// delegate for each sort of control. Each createEditor names its control after the property's key,
// setEditorData fills it from the model's roles, and setModelData hands the user's entry back. The
// later two cast the control without a check, so they must get one made by the same delegate.
// Numbers, texts and choices are written back only when they differ, so merely showing a value
// does not alter it; a flag is written every time.
QString KeyOf(const QModelIndex& index) { return index.data(PropertyModel::KeyRole).toString(); }

}  // namespace

QWidget* NumberDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  auto* box = new NumberBox(parent);
  box->setObjectName(KeyOf(index));
  return box;
}

void NumberDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* box = static_cast<NumberBox*>(editor);
  double value = 0;
  QString shown;
  // The direct calls take a row of the property model itself. Behind another model, such as a
  // proxy, rows may be numbered differently, so the value is asked for through the index and its
  // roles.
  if (const auto* model = qobject_cast<const PropertyModel*>(index.model())) {
    value = model->ShownValue(index.row());
    shown = model->ShownText(index.row());
  } else {
    value = index.data(PropertyModel::ShownValueRole).toDouble();
    shown = index.data(Qt::DisplayRole).toString();
  }
  // A box that shows the value already is left as it is (its caret too).
  if (box->Shows(value, shown)) return;
  box->SetValueShown(value, shown);
}

void NumberDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  // A box left as it was shown gives back nothing: the value stays exactly what it was.
  const auto* box = static_cast<const NumberBox*>(editor);
  // The text goes over as typed, leaving its reading to the model. A box that was never filled
  // counts as changed, so its text is written too.
  if (box->Changed()) model->setData(index, box->text(), Qt::EditRole);
}

QWidget* WholeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The cast holds because the base delegate makes a NumberBox; only the room it asks for is
  // reduced, from 12 digits to 8.
  auto* box = static_cast<NumberBox*>(NumberDelegate::createEditor(parent, option, index));
  box->SetDigits(8);
  return box;
}

QWidget* FlagDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  auto* check = new QCheckBox(index.data(PropertyModel::CaptionRole).toString(), parent);
  check->setObjectName(KeyOf(index));
  return check;
}

void FlagDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  // Only the fully checked state ticks the box; a partial one shows as unticked and would be
  // stored as unchecked.
  static_cast<QCheckBox*>(editor)->setChecked(index.data(Qt::CheckStateRole).toInt() == Qt::Checked);
}

void FlagDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  model->setData(index, static_cast<const QCheckBox*>(editor)->isChecked() ? Qt::Checked : Qt::Unchecked,
                 Qt::CheckStateRole);
}

QWidget* TextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  auto* box = new QLineEdit(parent);
  box->setObjectName(KeyOf(index));
  return box;
}

void TextDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* box = static_cast<QLineEdit*>(editor);
  const QString text = index.data(Qt::DisplayRole).toString();
  // Setting the text again would move the caret, so equal text is left alone.
  if (box->text() != text) box->setText(text);
}

void TextDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  const QString text = static_cast<const QLineEdit*>(editor)->text();
  // The comparison is with what the model shows at this moment, not with the text the box was
  // first given.
  if (text != index.data(Qt::DisplayRole).toString()) model->setData(index, text, Qt::EditRole);
}

QWidget* ChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(KeyOf(index));
  // The position in this list is the stored code, so the order of the choices carries meaning.
  combo->addItems(index.data(PropertyModel::ChoicesRole).toStringList());
  return combo;
}

void ChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = static_cast<QComboBox*>(editor);
  const int code = index.data(Qt::EditRole).toInt();
  // A code outside the list shows as no choice: with three entries, code 5 gives index -1, and
  // setModelData then leaves the 5 in place.
  combo->setCurrentIndex(code >= 0 && code < combo->count() ? code : -1);
}

void ChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  // No entry chosen leaves the code as it is.
  const int code = static_cast<const QComboBox*>(editor)->currentIndex();
  if (code >= 0 && code != index.data(Qt::EditRole).toInt()) model->setData(index, code, Qt::EditRole);
}

}  // namespace velmoraui::editors
