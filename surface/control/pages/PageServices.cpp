// The Qt choosers behind the property sheet.
#include "control/pages/PageServices.h"

#include <QColorDialog>
#include <QDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <cmath>

namespace bksurface::pages {

// Runs Qt's stock modal dialogs for the property sheet and converts between their types and the
// plain values the pages hold: colours as packed integers, font sizes in ten-thousandths of a
// point. The colour and font choosers start from the caller's value and overwrite it only after an
// accepted choice, so a cancel leaves it untouched.
bool QtPageServices::ChooseColor(int32_t& oleColor, QWidget* parent) {
  const QColor start(oleColor & 0xFF, (oleColor >> 8) & 0xFF, (oleColor >> 16) & 0xFF);
  const QColor chosen = QColorDialog::getColor(start, parent);
  if (!chosen.isValid()) return false;
  // Red takes the low byte, then green, then blue: red 255, green 128, blue 0 gives 255 + 128 *
  // 256 = 33023.
  oleColor = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
  return true;
}

bool QtPageServices::ChooseFont(PageFont& font, QWidget* parent) {
  QFont start(QString::fromStdString(font.name));
  start.setPointSizeF(static_cast<double>(font.sizeTenThousandths) / 10000.0);
  start.setBold(font.bold);
  start.setItalic(font.italic);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, start, parent);
  if (!ok) return false;
  font.name = chosen.family().toStdString();
  // The chooser works in single precision, as the size it is given.
  font.sizeTenThousandths = std::llround(static_cast<double>(static_cast<float>(chosen.pointSizeF())) * 10000.0);
  font.bold = chosen.bold();
  font.italic = chosen.italic();
  return true;
}

QString QtPageServices::InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                 QWidget* parent) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, defaultText, &ok);
  // isEmpty() is true both after a cancel and after OK on an empty field.
  return ok ? text : QString();
}

void QtPageServices::ShowMessage(const QString& text, QWidget* parent) {
  QMessageBox::information(parent, QStringLiteral("Surface"), text, QMessageBox::Ok);
}

int QtPageServices::Exec(QDialog& dialog) { return dialog.exec(); }

IPageServices& DefaultPageServices() {
  // Built on the first call and kept until the process ends, so pages may hold the reference.
  static QtPageServices services;
  return services;
}

}  // namespace bksurface::pages
