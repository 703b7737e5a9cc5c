// The contract of the property sheet's sub-pages: each edits one object of the control (or a pair)
// through its public properties; its controls are the pending values. DataGet loads the controls,
// DataSet writes them in the page's order (a value the object refuses ends it there, what was
// written stays), Changed is raised by every edit of a control that DataSet writes.
#pragma once

#include <QWidget>
#include <functional>

#include "control/pages/MPropertyPageUtils.h"
#include "control/pages/PageServices.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace bksurface {
class Line;
class Surface;
}  // namespace bksurface

namespace bksurface::pages {

class SubPage : public QWidget {
  Q_OBJECT

public:
  explicit SubPage(IPageServices& services, QWidget* parent = nullptr);
  /// Fills every control from the bound object(s).
  virtual void DataGet() = 0;
  /// Writes every control into the bound object(s).
  virtual void DataSet() = 0;
  bksurface::Surface* BoundSurface() const noexcept { return surface_; }

signals:
  void Changed();

protected:
  // Builders: each control gets its name as object name and raises Changed when edited.
  QGroupBox* Group(const char* caption, QWidget* parent = nullptr);
  QLineEdit* Text(QFormLayout* form, const char* name, const char* caption);
  QCheckBox* Check(const char* name, const char* caption);
  QRadioButton* Option(QButtonGroup* group, int id, const char* name, const char* caption);
  QComboBox* List(const char* name);
  QPushButton* Button(const char* name, const char* caption);
  /// A swatch with its "..." button: the colour chooser on a click of the button or a double-click
  /// of the swatch, Changed when the colour differs.
  ColorSwatch* Swatch(QFormLayout* form, const char* name, const char* buttonName, const char* caption);
  /// A font label with its "..." button on a private font: Changed when the font differs.
  QLabel* FontLabel(QFormLayout* form, const char* name, const char* buttonName, const char* caption, PageFont& font);
  /// A "Format..." button that opens the line dialog on the line the getter gives, at once.
  QPushButton* LineButton(const char* name, std::function<bksurface::Line&()> line);
  void ShowFont(QLabel* label, const PageFont& font);
  /// Runs an immediate action; an error goes to the message box.
  void Guarded(const std::function<void()>& action);

  IPageServices& services_;
  bksurface::Surface* surface_ = nullptr;
};

}  // namespace bksurface::pages
