// InputAeroVar: the editor of the aero map: the downforce, drag and front-share tables over front and
// rear ride height (in the user's displacement units) in one table control with a page each, and the
// page in view drawn beside it by the plot control as a 2-D map or a 3-D surface, which copies to the
// clipboard and saves as a PNG picture.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"

class QPlainTextEdit;
class QRadioButton;

namespace bksurface::widget {
class SurfaceWidget;
}

namespace velmora {
class AeroVariable;
}

namespace velmoraui::editors {

class VelmoraGrid;

class InputAeroVar : public QWidget, public IInputUI {
public:
  explicit InputAeroVar(QWidget* parent = nullptr);
  ~InputAeroVar() override;

  /// 0 copy, 1 paste, 2 resize of the table; other codes nothing; errors are ignored.
  void Action(int32_t aeAction) override;
  bool DataGet() override;
  bool DataSet() override;
  void EditObjectSet(velmora::DataComponent& aoEditObject) override;
  QWidget* Extender() override { return this; }
  std::string FileSpec() const override { return fileSpec_; }
  void Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) override;
  std::string Name() const override { return name_; }
  std::unique_ptr<velmora::DataComponent> NewObject() const override;
  void Refresh() override;

  /// Draws the page of the table (0: page 1) in the plot, or leaves the plot reset when it cannot be drawn.
  void PlotRefresh(int32_t page);
  /// Puts the plot's picture on the clipboard; false when it could not.
  bool PlotCopy();
  /// Asks for a file name and saves the plot's picture there as PNG (written whole or not at all); false
  /// when cancelled or not written.
  bool PlotSave();

  // --- controls, for tests ---
  VelmoraGrid& Grid() const noexcept { return *ucAeroGrid_; }
  bksurface::widget::SurfaceWidget& Plot() const noexcept { return *Surface1_; }
  QRadioButton& Option2D() const noexcept { return *opt2D_; }
  QRadioButton& Option3D() const noexcept { return *opt3D_; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }
  int32_t PageShown() const noexcept { return pageIndex_; }
  const std::string& PageNameShown() const noexcept { return pageName_; }
  /// Whether the last plot refresh handed the control data.
  bool PlotHasData() const noexcept { return plotHasData_; }

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void Build();
  void ReportError(const std::string& procedure);

  frmInput* host_ = nullptr;
  velmora::AeroVariable* map_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  bool loading_ = false;
  int32_t pageIndex_ = 0;
  std::string pageName_;
  bool plotHasData_ = false;
  std::string shownDescription_;

  VelmoraGrid* ucAeroGrid_ = nullptr;
  bksurface::widget::SurfaceWidget* Surface1_ = nullptr;
  QRadioButton* opt2D_ = nullptr;
  QRadioButton* opt3D_ = nullptr;
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
