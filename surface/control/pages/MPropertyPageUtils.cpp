// Property sheet procedures.
#include "control/pages/MPropertyPageUtils.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <charconv>
#include <cmath>
#include <limits>

#include "format/Font.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace bksurface::pages {

// Turns control input into values and back for the property pages and dialogs: swatch colours,
// check states, locale numbers, fonts, and the expansion and selection of a tree. The swatch holds
// its OLE colour next to the palette colour derived from it, and hands mouse events to the
// callbacks set on it. The choosers work on a copy and write it back only when the service reports
// a choice. TreeStateSave must run before a tree is rebuilt and TreeStateRestore after it, because
// they carry node keys, not item pointers.
ColorSwatch::ColorSwatch(QWidget* parent) : QLabel(parent) {
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  setMinimumSize(60, 18);
  SetColor(0);
}

void ColorSwatch::SetColor(int32_t oleColor) {
  color_ = oleColor;
  QPalette p = palette();
  // Red sits in the lowest byte, so 0x00FF8000 gives red 0, green 128 and blue 255.
  p.setColor(QPalette::Window, QColor(oleColor & 0xFF, (oleColor >> 8) & 0xFF, (oleColor >> 16) & 0xFF));
  setPalette(p);
}

void ColorSwatch::mouseDoubleClickEvent(QMouseEvent* event) {
  if (onDoubleClick) onDoubleClick();
  event->accept();
}

// On a double-click the first press arrives here, so onClick runs before onDoubleClick when both
// are set; the second press goes to the double-click handler alone.
void ColorSwatch::mousePressEvent(QMouseEvent* event) {
  if (onClick) onClick();
  event->accept();
}

namespace MPropertyPageUtils {

bool CheckToBoolean(int32_t checkValue) noexcept { return checkValue == 1 || checkValue == 2; }

int32_t BooleanToCheck(bool value) noexcept { return value ? 1 : 0; }

bool TryTextToDouble(const QString& text, double& value) {
  const std::string s = text.trimmed().toStdString();
  if (s.empty()) return false;
  return platform::TryParseNumber(s, value);
}

double TextToDouble(const QString& text) {
  double v = 0.0;
  return TryTextToDouble(text, v) ? v : 0.0;
}

double TextToLong(const QString& text) {
  double v = 0.0;
  if (!TryTextToDouble(text, v)) return 0.0;
  const double r = std::nearbyint(v);  // the default rounding: halves to even
  // The range is tested after rounding: 2147483647.4 passes, while 2147483647.5 rounds to
  // 2147483648 and raises. The negated test also catches NaN, for which both comparisons are
  // false.
  if (!(r >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
        r <= static_cast<double>(std::numeric_limits<int32_t>::max())))
    platform::Raise(platform::err::kOverflow, "MPropertyPageUtils.TextToLong");
  return r;
}

QString NumberBoxText(double value) {
  std::string text = platform::NumberText(value);
  double back = 0.0;
  if (!std::isfinite(value) || (platform::TryParseNumber(text, back) && back == value))
    return QString::fromStdString(text);
  // The plain text did not read back as the same value. to_chars ignores the locale, so the point
  // is swapped for the user's separator below; otherwise TryTextToDouble might not read the box
  // again.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);  // shortest text that reads back
  text.assign(buf, res.ptr);
  const char separator = platform::UserDecimalSeparator();
  for (char& c : text) {
    if (c == 'e') c = 'E';
    else if (c == '.') c = separator;
  }
  return QString::fromStdString(text);
}

int32_t PickColor(IPageServices& services, ColorSwatch& swatch) {
  int32_t color = swatch.Color();
  if (services.ChooseColor(color, &swatch)) swatch.SetColor(color);
  return swatch.Color();
}

bool ComboSelectByData(QComboBox& combo, int32_t value) {
  for (int i = 0; i < combo.count(); ++i) {
    // An entry without item data converts to 0 and so matches a value of 0.
    if (combo.itemData(i).toInt() == value) {
      combo.setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

void CopyFont(const Font& source, PageFont& target) {
  target.bold = source.Bold();
  target.italic = source.Italic();
  target.name = source.Name();
  target.sizeTenThousandths = source.SizeTenThousandths();
}

void CopyFont(const PageFont& source, Font& target) {
  target.SetBold(source.bold);
  target.SetItalic(source.italic);
  target.SetName(source.name);
  target.SetSizeTenThousandths(source.sizeTenThousandths);
}

void PickFont(IPageServices& services, PageFont& font, bool& changed, QWidget* parent) {
  const PageFont old = font;
  PageFont chosen = font;
  if (services.ChooseFont(chosen, parent)) font = chosen;
  // The fonts are compared, not the chooser's result, so confirming an unaltered font does not
  // count as a change.
  if (FontsDiffer(font, old)) changed = true;
}

bool FontsDiffer(const PageFont& a, const PageFont& b) noexcept {
  return a.bold != b.bold || a.italic != b.italic || a.name != b.name ||
         a.sizeTenThousandths != b.sizeTenThousandths;
}

void TreeStateSave(const QTreeWidget& tree, QSet<QString>& collapsed, QString& selectedKey) {
  if (QTreeWidgetItem* current = tree.currentItem()) selectedKey = current->data(0, kNodeKeyRole).toString();
  collapsed.clear();
  // Only nodes with children are recorded, since a leaf has nothing to collapse. The cast is there
  // because the iterator takes a non-const tree; the loop only reads.
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
    if ((*it)->childCount() > 0 && !(*it)->isExpanded()) collapsed.insert((*it)->data(0, kNodeKeyRole).toString());
}

void TreeStateRestore(QTreeWidget& tree, const QSet<QString>& collapsed, const QString& selectedKey) {
  tree.setUpdatesEnabled(false);
  QTreeWidgetItem* selected = nullptr;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
    const QString key = (*it)->data(0, kNodeKeyRole).toString();
    (*it)->setExpanded(!collapsed.contains(key));
    if (selected == nullptr && key == selectedKey) selected = *it;
  }
  if (selected != nullptr) {
    // Going to the top first makes the final scroll position independent of where the view stood
    // before.
    tree.scrollToItem(tree.topLevelItem(0));
    tree.scrollToItem(selected);
    tree.setCurrentItem(selected);
  } else {
    tree.setCurrentItem(nullptr);
  }
  tree.setUpdatesEnabled(true);
}

}  // namespace MPropertyPageUtils
}  // namespace bksurface::pages
