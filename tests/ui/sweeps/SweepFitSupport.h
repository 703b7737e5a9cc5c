// Whether the texts of a window fit their controls: every label, button, tick box, option, group box title,
// combo box entry, number in a text box and grid cell shown is measured with its own font (QFontMetrics and the style's
// text rectangles) against the control's size, and each control laid inside a group box lies within the
// box's contents. The faces a Linux desktop shows them in: DejaVu Sans (fontconfig's sans-serif on Debian) at
// 10 points, and the same at 125 % (12.5 points), as a desktop scaled to 125 % asks of the fonts.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>

#include <algorithm>
#include <string>
#include <vector>

namespace sweep_fit {

struct Face {
  const char* name;  ///< for the pictures' names
  double points;
};
/// The faces of the checks, DejaVu Sans at the desktop's size and at 125 %.
inline const std::vector<Face>& Faces() {
  static const std::vector<Face> faces = {{"desktop", 10}, {"desktop-125", 12.5}};
  return faces;
}

/// The program's font for a scope: DejaVu Sans at `points`; the font before when it ends.
class FontScope {
public:
  explicit FontScope(double points) : before_(QApplication::font()) {
    static const QString family = [] {
      const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
      return id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty()
                 ? QFontDatabase::applicationFontFamilies(id).front()
                 : QString("DejaVu Sans");
    }();
    QFont font(family);
    font.setPointSizeF(points);
    QApplication::setFont(font);
  }
  ~FontScope() { QApplication::setFont(before_); }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

private:
  QFont before_;
};

/// A caption as shown: "&" marks the access key and is not drawn, "&&" is one "&".
inline QString Shown(const QString& caption) {
  QString out;
  for (int i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

inline std::string Name(const QWidget& w, const QString& text) {
  std::string name = w.metaObject()->className();
  if (!w.objectName().isEmpty()) name += " " + w.objectName().toStdString();
  if (!text.isEmpty()) name += " \"" + text.toStdString() + "\"";
  return name;
}

inline std::string Need(int needW, int needH, const QRect& has) {
  return ": needs " + std::to_string(needW) + "x" + std::to_string(needH) + ", has " + std::to_string(has.width()) +
         "x" + std::to_string(has.height());
}

/// The texts of `root`'s shown controls that do not fit, one line each (none: everything fits).
inline std::vector<std::string> Misfits(QWidget& root) {
  std::vector<std::string> out;
  for (QWidget* w : root.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&root) || w->width() <= 0) continue;
    const QFontMetrics fm(w->font());
    QStyle* style = w->style();
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->text().isEmpty() || label->textFormat() == Qt::RichText) continue;
      const QString text = label->buddy() != nullptr || label->text().contains('&') ? Shown(label->text()) : label->text();
      const QRect has = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
      if (label->wordWrap()) {
        const int needH = fm.boundingRect(has, Qt::TextWordWrap, text).height();
        if (needH > has.height()) out.push_back(Name(*label, text) + Need(has.width(), needH, has));
      } else {
        const int needW = fm.horizontalAdvance(text);
        if (needW > has.width() || fm.height() > has.height()) out.push_back(Name(*label, text) + Need(needW, fm.height(), has));
      }
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
      if (button->text().isEmpty()) continue;
      QStyleOptionButton opt;
      opt.initFrom(button);
      opt.text = button->text();
      if (button->isDefault() || button->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
      const QRect has = style->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
      const QString text = Shown(button->text());
      const int needW = fm.horizontalAdvance(text);
      if (needW > has.width() || fm.height() > has.height()) out.push_back(Name(*button, text) + Need(needW, fm.height(), has));
    } else if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr) {
      auto* box = static_cast<QAbstractButton*>(w);
      const QSize need = box->sizeHint();
      if (need.width() > box->width() || need.height() > box->height())
        out.push_back(Name(*box, Shown(box->text())) + Need(need.width(), need.height(), box->rect()));
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      QStyleOptionGroupBox opt;
      opt.initFrom(group);
      opt.text = group->title();
      opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
      opt.textAlignment = group->alignment();
      opt.lineWidth = 1;
      const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
      const QString text = Shown(group->title());
      if (!text.isEmpty() && (label.right() >= group->width() || fm.horizontalAdvance(text) > label.width()))
        out.push_back(Name(*group, text) + Need(fm.horizontalAdvance(text), fm.height(), label));
      const QRect contents = group->contentsRect();
      for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(group)) continue;
        if (!contents.contains(child->geometry()))
          out.push_back(Name(*child, QString()) + " lies outside the contents of " + Name(*group, text) + " (" +
                        std::to_string(child->y()) + " to " + std::to_string(child->geometry().bottom()) + " in " +
                        std::to_string(contents.top()) + " to " + std::to_string(contents.bottom()) + ")");
      }
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      QStyleOptionComboBox opt;
      opt.initFrom(combo);
      opt.editable = combo->isEditable();
      const QRect has = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
      for (int i = 0; i < combo->count(); ++i) {
        const int needW = fm.horizontalAdvance(combo->itemText(i));
        if (needW > has.width() || fm.height() > has.height())
          out.push_back(Name(*combo, combo->itemText(i)) + Need(needW, fm.height(), has));
      }
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      // A number in a box is read whole or misread; a folder or a name scrolls in its box as it is typed.
      static const QRegularExpression number("^[-+]?[0-9.,]+([eE][-+]?[0-9]+)?$");
      if (!number.match(edit->text()).hasMatch()) continue;
      // The box's frame and its own margin of 2 each side, and any text margins.
      const int frame = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
      const QRect has = edit->rect().adjusted(frame + 2, frame, -frame - 2, -frame).marginsRemoved(edit->textMargins());
      // The box scrolls a text that leaves no room for its cursor and the glyphs' overhang.
      const QString text = edit->text();
      const int needW = fm.horizontalAdvance(text) + 1 + std::max(0, -fm.leftBearing(text.front())) +
                        std::max(0, -fm.rightBearing(text.back()));
      if (needW > has.width() || fm.height() > has.height()) out.push_back(Name(*edit, edit->text()) + Need(needW, fm.height(), has));
    } else if (auto* table = qobject_cast<QTableView*>(w)) {
      const QAbstractItemModel* model = table->model();
      if (model == nullptr) continue;
      QStyleOptionViewItem opt;
      opt.initFrom(table);
      opt.font = table->font();
      opt.features = QStyleOptionViewItem::HasDisplay;
      for (int r = 0; r < model->rowCount(); ++r) {
        if (table->isRowHidden(r)) continue;
        for (int c = 0; c < model->columnCount(); ++c) {
          if (table->isColumnHidden(c)) continue;
          const QModelIndex index = model->index(r, c);
          const QString text = index.data().toString();
          if (text.isEmpty()) continue;
          // A merged cell has the width of its columns.
          int width = 0;
          for (int k = c; k < c + table->columnSpan(r, c) && k < model->columnCount(); ++k) width += table->columnWidth(k);
          const QSize need = table->itemDelegateForIndex(index)->sizeHint(opt, index);
          if (need.width() > width || fm.height() > table->rowHeight(r))
            out.push_back(Name(*table, text) + " at (" + std::to_string(r) + ", " + std::to_string(c) + ")" +
                          Need(need.width(), fm.height(), QRect(0, 0, width, table->rowHeight(r))));
        }
      }
    }
  }
  return out;
}

}  // namespace sweep_fit
