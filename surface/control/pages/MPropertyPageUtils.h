// Procedures shared by the property sheet, its pages and the format dialogs: check values, number
// texts in the user's locale, the colour and font choosers, list selection by item data, and the
// expansion and selection of the topic tree across a rebuild. No state.
#pragma once

#include <QLabel>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>

#include "control/pages/PageServices.h"

class QComboBox;
class QTreeWidget;

namespace bksurface {
class Font;
}

namespace bksurface::pages {

/// A label used as a colour swatch: its background is the colour (an OLE colour, 0x00BBGGRR).
class ColorSwatch : public QLabel {
public:
  explicit ColorSwatch(QWidget* parent = nullptr);
  int32_t Color() const noexcept { return color_; }
  void SetColor(int32_t oleColor);
  /// Run on a double-click (the format dialogs with a single click, SetOnClick).
  std::function<void()> onDoubleClick;
  std::function<void()> onClick;

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  int32_t color_ = 0;
};

namespace MPropertyPageUtils {

/// Item-data role of a tree node's key (unique within the tree).
inline constexpr int kNodeKeyRole = Qt::UserRole + 10;

/// 1 (ticked) and 2 (grey) are true; anything else is false.
bool CheckToBoolean(int32_t checkValue) noexcept;
/// 1 for true, 0 for false.
int32_t BooleanToCheck(bool value) noexcept;
/// The number of a text in the user's locale (blanks around it, sign, the decimal separator,
/// exponent); 0 for an empty or non-numeric text.
double TextToDouble(const QString& text);
/// Whether the text is a number in the user's locale (and which).
bool TryTextToDouble(const QString& text, double& value);
/// The text's number rounded to a whole number (halves to even), as a double; 0 for a non-numeric
/// text; error 6 (overflow) outside the 32-bit signed range.
double TextToLong(const QString& text);
/// The text a number box shows for a value: its plain text in the user's locale, with as many digits
/// as it takes to read back as the same value.
QString NumberBoxText(double value);
/// The colour chooser on the swatch's colour; the swatch takes the choice (a cancel leaves it).
/// Returns the swatch's colour afterwards.
int32_t PickColor(IPageServices& services, ColorSwatch& swatch);
/// Selects the first entry whose item data equals the value; false (selection unchanged) when none does.
bool ComboSelectByData(QComboBox& combo, int32_t value);
/// Bold, italic, name and size, from one font to another; nothing else.
void CopyFont(const Font& source, PageFont& target);
void CopyFont(const PageFont& source, Font& target);
/// The font chooser on the font; the choice is copied back. Sets changed when the font differs
/// afterwards, never clears it.
void PickFont(IPageServices& services, PageFont& font, bool& changed, QWidget* parent);
/// Bold, italic, name (letter case counts) and size compared.
bool FontsDiffer(const PageFont& a, const PageFont& b) noexcept;
/// The selected node's key (left as it was with no selection) and the keys of the collapsed nodes.
void TreeStateSave(const QTreeWidget& tree, QSet<QString>& collapsed, QString& selectedKey);
/// Every node expanded but the collapsed ones; the node with the selected key selected and scrolled
/// to, or no node selected when none carries it.
void TreeStateRestore(QTreeWidget& tree, const QSet<QString>& collapsed, const QString& selectedKey);

}  // namespace MPropertyPageUtils
}  // namespace bksurface::pages
