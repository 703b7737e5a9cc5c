// The format dialogs of the property sheet: frmLine edits a Line, frmLabel the contour-label
// settings of a View, frmDataMarkers a view's master marker. They write into the live objects and
// refresh the control on Apply and OK; Cancel writes nothing and undoes no earlier Apply.
#pragma once

#include <QDialog>

#include "control/pages/MPropertyPageUtils.h"
#include "control/pages/PageServices.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace bksurface {
class Line;
class Surface;
class View;
}  // namespace bksurface

namespace bksurface::pages {

/// What the three dialogs share: the changed flag with the Apply button, the loading flag, the
/// OK, Cancel and Apply buttons.
class FormatDialog : public QDialog {
public:
  FormatDialog(IPageServices& services, const char* caption, QWidget* parent);
  bool Changed() const noexcept { return changed_; }
  /// Also enables Apply when true and disables it when false.
  void SetChanged(bool changed);
  /// Object to fields, with Apply disabled afterwards.
  void LoadControls();
  /// Fields to object, then the control's Refresh; Apply disabled afterwards.
  void SaveControls();

protected:
  virtual void Load() = 0;
  virtual void Save() = 0;
  /// Adds the three buttons under the fields (OK default, Cancel on Esc).
  void AddButtons(QBoxLayout* layout, const char* okName);
  /// Marks the dialog changed unless loading.
  void Edited() {
    if (!loading_) SetChanged(true);
  }
  void PickColor(ColorSwatch& swatch);
  /// The "Edge" group (visible, and "Format..." for its line) and the "Fill" group (visible, colour) of
  /// the label and marker dialogs, added to the layout with their edit notices.
  struct EdgeAndFill {
    QCheckBox* edgeVisible = nullptr;
    QPushButton* edgeFormat = nullptr;
    QCheckBox* fillVisible = nullptr;
    ColorSwatch* fillColor = nullptr;
  };
  EdgeAndFill AddEdgeAndFill(QBoxLayout* layout);

  IPageServices& services_;
  bksurface::Surface* control_ = nullptr;
  bool loading_ = false;

private:
  bool changed_ = false;
  QPushButton* apply_ = nullptr;
};

class frmLine : public FormatDialog {
public:
  explicit frmLine(IPageServices& services, QWidget* parent = nullptr);
  /// Loads the line's values and shows the dialog modally until it is closed.
  static void Raise(IPageServices& services, bksurface::Line& line, bksurface::Surface& control,
                    QWidget* parent = nullptr);
  /// Binds the line and loads the fields (what Raise does before it shows the dialog).
  void Bind(bksurface::Line& line, bksurface::Surface& control);

protected:
  void Load() override;
  void Save() override;

private:
  bksurface::Line* line_ = nullptr;
  QLineEdit* txtWidth_;
  ColorSwatch* labColor_;
  QComboBox* lstStyle_;
};

class frmLabel : public FormatDialog {
public:
  explicit frmLabel(IPageServices& services, QWidget* parent = nullptr);
  static void Raise(IPageServices& services, bksurface::View& view, bksurface::Surface& control,
                    QWidget* parent = nullptr);
  void Bind(bksurface::View& view, bksurface::Surface& control);

protected:
  void Load() override;
  void Save() override;

private:
  bksurface::View* view_ = nullptr;
  QCheckBox* chkEdgeVisible_;
  QCheckBox* chkFillVisible_;
  ColorSwatch* labColor_;
};

class frmDataMarkers : public FormatDialog {
public:
  explicit frmDataMarkers(IPageServices& services, QWidget* parent = nullptr);
  static void Raise(IPageServices& services, bksurface::View& view, bksurface::Surface& control,
                    QWidget* parent = nullptr);
  void Bind(bksurface::View& view, bksurface::Surface& control);

protected:
  void Load() override;
  void Save() override;

private:
  bksurface::View* view_ = nullptr;
  QComboBox* lstStyle_;
  QLineEdit* txtSize_;
  QCheckBox* chkEdgeVisible_;
  QCheckBox* chkFillVisible_;
  ColorSwatch* labColor_;
};

}  // namespace bksurface::pages
