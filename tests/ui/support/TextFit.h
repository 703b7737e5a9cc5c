// Whether a window's texts fit their widgets at the fonts it is shown in: every visible label, button,
// check box, radio button, group box title, combo box entry, tab, header section, table cell in view and
// line box of a window is measured with its own font metrics against the room its widget gives the text, on
// every page of its tab controls in turn. The pictures of the pages are saved on the way, where the caller
// keeps them. ScaledFont makes the application's font bigger while it lives (1.25: the desktop's 125 %
// scaling); DesktopFont gives the application the desktop's own font while it lives. Shared by the tests of
// the editors, the shell's windows, the results dialogs and the sweep windows.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QWidget>

#include <QFontDatabase>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui_testing {

/// The application's font scaled while it lives.
class ScaledFont {
public:
  explicit ScaledFont(double scale) : old_(QApplication::font()) {
    QFont font = old_;
    font.setPointSizeF(old_.pointSizeF() * scale);
    QApplication::setFont(font);
    QApplication::processEvents();  // the widgets that exist take the font now
  }
  ~ScaledFont() {
    QApplication::setFont(old_);
    QApplication::processEvents();
  }
  ScaledFont(const ScaledFont&) = delete;
  ScaledFont& operator=(const ScaledFont&) = delete;

private:
  QFont old_;
};

/// The application's font while it lives: the desktop's general font (what a program gets that sets none),
/// scaled; for tests whose programs pin a font of their own for pictures that compare alike.
class DesktopFont {
public:
  explicit DesktopFont(double scale = 1.0) : old_(QApplication::font()) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(font.pointSizeF() * scale);
    QApplication::setFont(font);
    QApplication::processEvents();
  }
  ~DesktopFont() {
    QApplication::setFont(old_);
    QApplication::processEvents();
  }
  DesktopFont(const DesktopFont&) = delete;
  DesktopFont& operator=(const DesktopFont&) = delete;

private:
  QFont old_;
};

/// Saves a picture of a window under a name, where the test program keeps its pictures.
using SavePictureFn = std::function<void(QWidget&, const std::string&)>;

namespace text_fit {

/// The text as a label or a button shows it: "&" marks the access key and "&&" is one "&".
inline QString Shown(const QString& text) {
  QString shown;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

inline std::string Name(const QWidget& w) {
  return std::string(w.metaObject()->className()) + " \"" + w.objectName().toStdString() + "\"";
}

/// Where a widget's text does not fit: "<what> \"<text>\" needs <n> px, has <m>".
inline void Note(std::vector<std::string>& cut, const QWidget& w, const QString& text, int needs, int has) {
  if (needs <= has) return;
  cut.push_back(Name(w) + " \"" + text.toStdString() + "\" needs " + std::to_string(needs) + " px, has " +
                std::to_string(has));
}

inline void Label(std::vector<std::string>& cut, const QLabel& l) {
  if (l.text().isEmpty() || l.textFormat() == Qt::RichText) return;
  const QFontMetrics fm = l.fontMetrics();
  const QRect room = l.contentsRect().adjusted(l.margin(), l.margin(), -l.margin(), -l.margin());
  if (l.wordWrap()) {
    // A wrapped text must find the height its lines need.
    Note(cut, l, l.text(), l.heightForWidth(l.width()), l.height());
    return;
  }
  int indent = l.indent();
  if (indent < 0) indent = l.frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
  // A label shows its access key only with a buddy; without one its "&" stands as it is.
  const QString shown = l.buddy() != nullptr ? Shown(l.text()) : l.text();
  Note(cut, l, shown, fm.horizontalAdvance(shown), room.width() - indent);
  Note(cut, l, shown, fm.height(), room.height());
}

inline void Button(std::vector<std::string>& cut, const QAbstractButton& b) {
  if (b.text().isEmpty() || qobject_cast<const QToolButton*>(&b) != nullptr) return;
  QStyleOptionButton option;
  option.initFrom(&b);
  option.text = b.text();
  option.icon = b.icon();
  option.iconSize = b.iconSize();
  QStyle::SubElement element = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(&b) != nullptr) element = QStyle::SE_CheckBoxContents;
  if (qobject_cast<const QRadioButton*>(&b) != nullptr) element = QStyle::SE_RadioButtonContents;
  QRect room = b.style()->subElementRect(element, &option, &b);
  if (element == QStyle::SE_PushButtonContents) {
    const int margin = b.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &b);
    room.adjust(margin / 2, 0, -margin / 2, 0);
  }
  const QString shown = Shown(b.text());
  const int icon = b.icon().isNull() ? 0 : b.iconSize().width() + 4;
  Note(cut, b, shown, b.fontMetrics().horizontalAdvance(shown) + icon, room.width());
}

inline void Combo(std::vector<std::string>& cut, const QComboBox& c) {
  QStyleOptionComboBox option;
  option.initFrom(&c);
  option.editable = c.isEditable();
  option.frame = c.hasFrame();
  const QRect room = c.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &c);
  for (int i = 0; i < c.count(); ++i)
    Note(cut, c, c.itemText(i), c.fontMetrics().horizontalAdvance(c.itemText(i)), room.width());
}

inline void Group(std::vector<std::string>& cut, const QGroupBox& g) {
  if (g.title().isEmpty()) return;
  const QString shown = Shown(g.title());
  // The title stands inside the frame, indented from its left and right edges.
  const int frame = g.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &g);
  Note(cut, g, shown, g.fontMetrics().horizontalAdvance(shown) + 2 * frame, g.width());
}

inline void Tabs(std::vector<std::string>& cut, const QTabBar& bar) {
  // Every tab whole on the bar: none cut short, none scrolled away.
  for (int i = 0; i < bar.count(); ++i) {
    if (!bar.isTabVisible(i)) continue;
    const QString shown = Shown(bar.tabText(i));
    const QRect rect = bar.tabRect(i);
    Note(cut, bar, shown, bar.fontMetrics().horizontalAdvance(shown), rect.width());
    Note(cut, bar, shown, rect.right() + 1, bar.width());
  }
}

inline void Header(std::vector<std::string>& cut, const QHeaderView& h) {
  const QAbstractItemModel* model = h.model();
  if (model == nullptr) return;
  const int margin = h.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &h);
  for (int i = 0; i < h.count(); ++i) {
    if (h.isSectionHidden(i)) continue;
    const QString text = model->headerData(i, h.orientation(), Qt::DisplayRole).toString();
    if (text.isEmpty()) continue;
    const int room = h.orientation() == Qt::Horizontal ? h.sectionSize(i) : h.width();
    Note(cut, h, text, h.fontMetrics().horizontalAdvance(text) + 2 * margin, room);
  }
}

/// The cells of a table now in view: each text within its cell, as the view draws it.
inline void Cells(std::vector<std::string>& cut, const QTableView& view) {
  const QAbstractItemModel* model = view.model();
  if (model == nullptr) return;
  const QRect viewport = view.viewport()->rect();
  const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  for (int r = 0; r < model->rowCount(); ++r) {
    for (int c = 0; c < model->columnCount(); ++c) {
      const QModelIndex index = model->index(r, c);
      const QRect rect = view.visualRect(index);
      if (!rect.isValid() || !viewport.contains(rect) || view.isRowHidden(r) || view.isColumnHidden(c)) continue;
      const QString text = index.data(Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      const QVariant font = index.data(Qt::FontRole);
      QFont f = view.font();
      if (font.isValid()) f = font.value<QFont>().resolve(view.font());
      const int span = view.columnSpan(r, c) > 1 ? rect.width() : view.columnWidth(c);
      Note(cut, view, QString("cell (%1, %2) ").arg(r).arg(c) + text, QFontMetrics(f).horizontalAdvance(text) + 2 * margin, span);
    }
  }
}

inline void Line(std::vector<std::string>& cut, const QLineEdit& e) {
  if (e.text().isEmpty() || e.echoMode() != QLineEdit::Normal) return;
  // The box's own room for text: its frame and margins taken off.
  QStyleOptionFrame option;
  option.initFrom(&e);
  option.lineWidth = e.hasFrame() ? e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &e) : 0;
  QRect room = e.style()->subElementRect(QStyle::SE_LineEditContents, &option, &e);
  const QMargins margins = e.textMargins();
  room = room.marginsRemoved(margins);
  Note(cut, e, e.text(), e.fontMetrics().horizontalAdvance(e.text()) + 4, room.width());
}

/// The texts of the widgets of `root` now visible that do not fit.
inline std::vector<std::string> CutTexts(QWidget& root) {
  std::vector<std::string> cut;
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.prepend(&root);
  for (QWidget* w : widgets) {
    if (!w->isVisibleTo(&root) || w->width() <= 0) continue;
    // The cell editors of item views and the boxes of combo boxes and spin boxes are not the dialog's.
    if (qobject_cast<QAbstractItemView*>(w->parentWidget()) != nullptr) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) Label(cut, *l);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) Button(cut, *b);
    else if (auto* c = qobject_cast<QComboBox*>(w)) Combo(cut, *c);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) Group(cut, *g);
    else if (auto* t = qobject_cast<QTabBar*>(w)) Tabs(cut, *t);
    else if (auto* h = qobject_cast<QHeaderView*>(w)) Header(cut, *h);
    else if (auto* t = qobject_cast<QTableView*>(w)) Cells(cut, *t);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (qobject_cast<QComboBox*>(e->parentWidget()) == nullptr) Line(cut, *e);
    }
  }
  return cut;
}

/// Makes a page current in every tab control around `w`, so that `w` shows; false (nothing changed) when
/// one of those pages cannot be chosen.
inline bool Reveal(QWidget& w, QWidget& root) {
  std::vector<std::pair<QTabWidget*, int>> pages;
  for (QWidget* child = &w; child != nullptr && child != &root; child = child->parentWidget()) {
    QWidget* parent = child->parentWidget();
    // A tab control's page sits in its stack, whose parent is the tab control.
    if (parent == nullptr) continue;
    auto* tabs = qobject_cast<QTabWidget*>(parent->parentWidget());
    if (tabs == nullptr) continue;
    const int i = tabs->indexOf(child);
    if (i < 0) continue;
    if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) return false;
    pages.emplace_back(tabs, i);
  }
  for (const auto& [tabs, i] : pages) tabs->setCurrentIndex(i);
  return true;
}

}  // namespace text_fit

/// Shows `root`, and every page of every tab control in it in turn (each current in its own tab controls
/// around it), saving a picture of each as `<name>-<n>` and expecting every text to fit. Answers the
/// number of pictures saved.
inline int ExpectTextsFitOnEveryPage(QWidget& root, const std::string& name, const SavePictureFn& save) {
  root.show();
  QApplication::processEvents();
  int pictures = 0;
  const auto check = [&](const std::string& where) {
    root.adjustSize();
    QApplication::processEvents();
    save(root, name + "-" + std::to_string(pictures++));
    for (const std::string& cut : text_fit::CutTexts(root)) ADD_FAILURE() << name << " " << where << ": " << cut;
  };
  const QList<QTabWidget*> tabControls = root.findChildren<QTabWidget*>();
  if (tabControls.isEmpty()) check("");
  for (QTabWidget* tabs : tabControls) {
    if (!text_fit::Reveal(*tabs, root)) continue;
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
      tabs->setCurrentIndex(i);
      check(tabs->objectName().toStdString() + " page " + std::to_string(i) + " \"" +
            text_fit::Shown(tabs->tabText(i)).toStdString() + "\"");
    }
    tabs->setCurrentIndex(current);
  }
  return pictures;
}

/// Makes the window at the desktop's font and again at 1.25 times it (125 % scaling), each time showing every
/// page and expecting every text to fit; the pictures are `<name>-100-<n>` and `<name>-125-<n>`.
inline void ExpectTextsFitAtDesktopSizes(const std::function<std::unique_ptr<QWidget>()>& make,
                                         const std::string& name, const SavePictureFn& save) {
  for (const double scale : {1.0, 1.25}) {
    SCOPED_TRACE(name + " at " + std::to_string(static_cast<int>(scale * 100)) + " %");
    const DesktopFont font(scale);
    const std::unique_ptr<QWidget> window = make();
    ASSERT_NE(window, nullptr);
    EXPECT_GT(ExpectTextsFitOnEveryPage(*window, name + "-" + std::to_string(static_cast<int>(scale * 100)), save), 0);
    window->hide();
  }
}

}  // namespace ui_testing
