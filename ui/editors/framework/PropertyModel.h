// The declared fields of a component as a Qt table model: one row per field the component declares (its
// numbers, whole numbers, flags and texts; tables are not rows), in the order the declaration gives them.
// Each row takes everything it shows from the field's declaration: its caption, its units class and
// units label, its decimals, its check and its hint. The value column shows the number in the user's
// current display unit rounded to the field's decimals; what is stored keeps full precision, and a value
// given back as it was shown is stored as exactly the number it was. A typed text is read by the row's
// text rule: a text that is no number is taken as 0, or refused naming the field.
//
// The model reads and writes the component's data in place, as its declaration reaches them (a value
// held as its size is stored as its absolute value); it holds no copy, so that a component changed
// underneath it (a refresh, a file read into it) shows as it now is. It must not outlive the component.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "editors/framework/FieldText.h"
#include "foundation/ComponentFields.h"

namespace velmora {
class DataComponent;
class UnitsConverter;
}  // namespace velmora

namespace velmoraui::editors {

class PropertyModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { kCaptionColumn = 0, kValueColumn, kUnitsColumn, kColumnCount };
  enum Role {
    /// The value column's number in the display unit, exactly (a flag 0 or 1, a choice its code).
    ShownValueRole = Qt::UserRole + 1,
    /// The field's velmora::FieldKind, as an int; a whole number with choices answers kChoiceKind.
    KindRole,
    /// The field's key.
    KeyRole,
    /// The caption as the label shows it, "&" before its access key.
    CaptionRole,
    /// A choice's captions, code 0 first, as a QStringList.
    ChoicesRole,
  };
  /// The kind a whole number with a list of choices answers for KindRole.
  static constexpr int kChoiceKind = 100;

  /// How a typed text that is no number is taken.
  enum class TextRule {
    Zero,               ///< as 0 (and a whole number's text as the nearest whole number)
    Refuse,             ///< refused, naming the field
    RefuseOutsideCheck  ///< refused, naming the field, also when the number lies outside the field's check
  };

  explicit PropertyModel(const velmora::UnitsConverter& units, QObject* parent = nullptr);

  /// Shows the declared fields of a component (a reset of the model); the rules set for rows stay with
  /// their keys.
  void SetComponent(velmora::DataComponent& component);
  velmora::DataComponent* Component() const noexcept { return component_; }

  /// The row of a key; -1 when the component declares no such field.
  int RowOf(std::string_view key) const;
  /// The row of a key; raises error 9 naming the key when the component declares no such field.
  int NeedRow(std::string_view key) const;
  const velmora::FieldInfo& Info(int row) const { return rows_.at(static_cast<std::size_t>(row)).info; }
  int Rows() const noexcept { return static_cast<int>(rows_.size()); }
  /// Whether a row is a whole number chosen from a list.
  bool IsChoice(int row) const { return Info(row).choices != nullptr; }

  // --- what a row shows ---
  /// The caption as the label shows it ("&" marking the access key).
  QString Caption(int row) const;
  /// The field's name for messages: the caption without its access key and its closing colon.
  std::string FieldName(int row) const;
  /// The label beside the value for its units ("" for none).
  QString UnitsText(int row) const;
  /// The value in the display unit, exactly (a whole number or a choice as its number, a flag 0 or 1).
  double ShownValue(int row) const;
  /// The value's text: a number to the field's decimals, a whole number, a text; "" for a flag.
  QString ShownText(int row) const;
  /// The flag's value.
  bool FlagValue(int row) const;
  /// The hint and the check in words ("Must be greater than 0"), one line each; "" for neither.
  QString Hint(int row) const;
  /// Whether the stored value keeps to the field's check (always, without one).
  bool KeepsCheck(int row) const;

  // --- storing ---
  void SetTextRule(TextRule rule) noexcept { rule_ = rule; }
  /// The rule of one field (by key: it stays through SetComponent).
  void SetTextRule(std::string_view key, TextRule rule);
  TextRule RuleOf(int row) const;
  /// What storing a typed text would meet: none when it can be stored, else the refusal naming the field.
  std::optional<fieldtext::Refused> Refusal(int row, const QString& text) const;
  /// Stores a typed text by the row's rule (numbers in the display unit); false, and nothing stored, when
  /// refused.
  bool StoreText(int row, const QString& text);
  /// Stores a number given in the display unit (a whole number rounded half to even).
  void StoreShown(int row, double shown);
  void StoreFlag(int row, bool value);
  /// Stores a choice's code.
  void StoreChoice(int row, int32_t code);

  // --- QAbstractTableModel ---
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  struct Row {
    velmora::FieldInfo info;
    std::variant<double*, int32_t*, bool*, std::string*> value;
  };
  class Walk;
  void Changed(int row);

  const velmora::UnitsConverter& units_;
  velmora::DataComponent* component_ = nullptr;
  std::vector<Row> rows_;
  TextRule rule_ = TextRule::Refuse;
  std::vector<std::pair<std::string, TextRule>> rowRules_;
};

}  // namespace velmoraui::editors
