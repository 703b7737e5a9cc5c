// An editor's form over a property model: for each field it places, the widget its kind's delegate makes
// (named by the field's key), a caption label and a units label, laid out by PropertyGrid in Qt grid
// layouts. Show fills every widget from the model (values, units labels, hints, and a value that breaks
// its field's check in red); Store gives every changed widget back to the model, all or nothing: a typed
// text the model refuses is raised as fieldtext::Refused before anything is stored.
//
// How an editor is made of it: a PropertyModel over the edited clone (SetComponent in Init and
// EditObjectSet), a PropertyForm over the model, one PropertyGrid per page or frame whose lines name the
// fields by key; DataGet calls Show, DataSet calls Store. Everything a line shows of a field comes from the
// field's declaration in the engine; the editor adds only the layout and its own rules between fields.
#pragma once

#include <QObject>
#include <QPalette>
#include <QString>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStyledItemDelegate;
class QTabWidget;
class QWidget;

namespace velmoraui::editors {

class NumberBox;
class PropertyModel;

class PropertyForm : public QObject {
public:
  explicit PropertyForm(PropertyModel& model, QObject* parent = nullptr);
  ~PropertyForm() override;

  PropertyModel& Model() const noexcept { return model_; }

  /// A placed field: its model row, its widgets and whether it is offered.
  struct Field {
    std::string key;
    int row = -1;
    QWidget* editor = nullptr;
    QLabel* caption = nullptr;  ///< the field's own caption label, where a line shows it
    QLabel* units = nullptr;    ///< the units label, where a line shows it
    const QStyledItemDelegate* delegate = nullptr;
    bool offered = true;
    bool marked = false;  ///< shown in red: the value breaks its check
    QPalette palette;     ///< the widget's own colours, while marked
  };

  /// The field's widget, made on `parent` by its kind's delegate the first time; raises error 9 for a key
  /// the component does not declare.
  QWidget& Place(std::string_view key, QWidget* parent);
  /// The field's caption label, made the first time; its access key goes to the field's widget.
  QLabel& PlaceCaption(std::string_view key, QWidget* parent);
  /// The field's units label, made the first time.
  QLabel& PlaceUnits(std::string_view key, QWidget* parent);

  // --- a placed field's widgets (raise error 9 for a field not placed) ---
  QWidget& Editor(std::string_view key) const { return *Need(key).editor; }
  NumberBox& Box(std::string_view key) const;
  QCheckBox& Check(std::string_view key) const;
  QComboBox& Choice(std::string_view key) const;
  QLineEdit& TextBox(std::string_view key) const;
  QLabel& Units(std::string_view key) const;
  QLabel& Caption(std::string_view key) const;
  const std::vector<Field>& Fields() const noexcept { return fields_; }
  /// Whether a field is placed.
  bool Placed(std::string_view key) const { return Find(key) != nullptr; }

  /// A field not offered is hidden with its labels, emptied, and neither shown nor stored.
  void SetOffered(std::string_view key, bool offered);

  /// Fills every offered field's widgets from the model (the units labels and hints too, the first time
  /// after the model was set on a component).
  void Show();
  /// Fills the units labels and the hints (the field's own hint and its check in words) from the model.
  void ShowLabels();
  /// Gives every offered field's changed widget back to the model; raises fieldtext::Refused for the first
  /// text the model refuses, before anything is stored.
  void Store();

private:
  const Field* Find(std::string_view key) const;
  Field* Find(std::string_view key);
  const Field& Need(std::string_view key) const;
  Field& Need(std::string_view key);
  void Bind();
  bool labelsShown_ = false;

  PropertyModel& model_;
  std::vector<Field> fields_;
  QStyledItemDelegate* number_;
  QStyledItemDelegate* whole_;
  QStyledItemDelegate* flag_;
  QStyledItemDelegate* text_;
  QStyledItemDelegate* choice_;
};

/// Lays out fields of a form in a grid on a widget (a page, a frame): captions in column 0, the values of a
/// line in columns 1 to n (the grid's value columns), the units label of the line's first field after them.
class PropertyGrid {
public:
  PropertyGrid(PropertyForm& form, QWidget& parent, int valueColumns = 1);

  QGridLayout& Layout() const noexcept { return *layout_; }
  QWidget& Parent() const noexcept { return parent_; }
  int UnitsColumn() const noexcept { return valueColumns_ + 1; }
  /// The next free line.
  int NextLine() const noexcept { return line_; }

  /// Headings (bold) over the value columns, from column 1, with a caption of the line's own when given.
  int Headings(std::initializer_list<const char*> headings, const QString& caption = {});
  /// The caption of a field with headings over the value columns beside it: the lines below hold its values.
  int CaptionLine(std::string_view key, std::initializer_list<const char*> headings = {});
  /// A line of fields: the first field's caption, their widgets from column 1 on, the first field's units.
  int Line(std::initializer_list<std::string_view> keys);
  /// The same under a caption of the line's own ("Left"), which names no field.
  int Line(const QString& caption, std::initializer_list<std::string_view> keys);
  /// A flag's check box (it carries its caption) across the caption and value columns.
  int Flag(std::string_view key);
  /// A widget right beside a field's widget in its cell (spin arrows).
  void Beside(std::string_view key, QWidget* widget);
  /// A widget across every column.
  int Wide(QWidget* widget);
  /// A label in column 0 and a widget beside it (a value the editor derives); the label's access key
  /// goes to the widget.
  int Derived(const QString& caption, QWidget* widget);
  /// Stretch below the last line, so that the lines keep their heights.
  void End();

private:
  QLabel* Heading(const QString& text);

  PropertyForm& form_;
  QWidget& parent_;
  QGridLayout* layout_;
  int valueColumns_;
  int line_ = 0;
};

/// Shows or hides a widget only where that changes it: each change of a laid-out widget's visibility lays
/// out the window around it again.
void SetShown(QWidget& widget, bool shown);

/// Lets a tab control show every tab whole, whatever the font: no scroll arrows, no shortened captions; the
/// control asks its layout for the width of its tabs.
void ShowTabsWhole(QTabWidget& tabs);

}  // namespace velmoraui::editors
