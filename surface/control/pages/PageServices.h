// The choosers, prompts, messages and modal loops of the property sheet, behind one service so
// that the pages and dialogs can be driven without a screen (tests install their own).
#pragma once

#include <QString>
#include <cstdint>
#include <string>

class QDialog;
class QWidget;

namespace bksurface::pages {

/// The pending value of a font on a page: the four attributes the sheet edits.
struct PageFont {
  std::string name = "Arial";
  int64_t sizeTenThousandths = 100000;  ///< size [pt] in ten-thousandths
  bool bold = false;
  bool italic = false;
  bool operator==(const PageFont&) const = default;
};

class IPageServices {
public:
  virtual ~IPageServices() = default;
  /// Colour chooser started at the colour; true and the choice in the argument when the user chose.
  virtual bool ChooseColor(int32_t& oleColor, QWidget* parent) = 0;
  /// Font chooser started at the font; true and the choice in the argument when the user chose.
  virtual bool ChooseFont(PageFont& font, QWidget* parent) = 0;
  /// A modal prompt with a text field; an empty text when cancelled.
  virtual QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                           QWidget* parent) = 0;
  /// A message box with an OK button.
  virtual void ShowMessage(const QString& text, QWidget* parent) = 0;
  /// Runs a dialog modally until it closes.
  virtual int Exec(QDialog& dialog) = 0;
};

/// QColorDialog, QFontDialog, QInputDialog, QMessageBox and QDialog::exec.
class QtPageServices : public IPageServices {
public:
  bool ChooseColor(int32_t& oleColor, QWidget* parent) override;
  bool ChooseFont(PageFont& font, QWidget* parent) override;
  QString InputBox(const QString& prompt, const QString& title, const QString& defaultText, QWidget* parent) override;
  void ShowMessage(const QString& text, QWidget* parent) override;
  int Exec(QDialog& dialog) override;
};

/// The services of the windowed program (one instance for the process).
IPageServices& DefaultPageServices();

}  // namespace bksurface::pages
