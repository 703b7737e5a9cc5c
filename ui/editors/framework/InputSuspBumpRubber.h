// InputSuspBumpRubber: the editor of a bump rubber component (its force against compression, its free
// height and its description), the smallest complete editor: it shows the clone in the user's current
// units, writes it back, and forwards the table commands to its table control. The free height is a
// property form over the rubber's declared field (PropertyForm.h); the table and its chart are laid out
// beside each other above it, all in Qt layouts.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"

class QLabel;
class QPlainTextEdit;

namespace velmora {
class SuspBumpRubber;
}

namespace velmoraui::editors {

class NumberBox;
class PropertyForm;
class PropertyModel;
class TableChart;
class VelmoraGrid;

class InputSuspBumpRubber : public QWidget, public IInputUI {
public:
  explicit InputSuspBumpRubber(QWidget* parent = nullptr);
  ~InputSuspBumpRubber() override;

  void Action(int32_t aeAction) override;
  bool DataGet() override;
  bool DataSet() override;
  void EditObjectSet(velmora::DataComponent& aoEditObject) override;
  QWidget* Extender() override { return this; }
  std::string FileSpec() const override { return fileSpec_; }
  void Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) override;
  std::string Name() const override { return name_; }
  std::unique_ptr<velmora::DataComponent> NewObject() const override;
  void Refresh() override {}

  // --- controls, for tests ---
  VelmoraGrid* ForceDisplacementGrid() const noexcept { return ucForceDisp_; }
  TableChart* Chart() const noexcept { return chtChart_; }
  /// The free height's box and its units label (the form's, by the field's key "HEIGHT").
  NumberBox* HeightBox() const noexcept { return txtHeight_; }
  QPlainTextEdit* CommentBox() const noexcept { return txtComment_; }
  QLabel* UnitsLabel() const noexcept { return labUnits_; }
  PropertyForm& Form() const noexcept { return *form_; }

private:
  void Build();

  frmInput* host_ = nullptr;
  velmora::SuspBumpRubber* rubber_ = nullptr;
  std::string fileSpec_;
  std::string name_;
  PropertyModel* model_ = nullptr;
  PropertyForm* form_ = nullptr;
  VelmoraGrid* ucForceDisp_ = nullptr;
  TableChart* chtChart_ = nullptr;
  NumberBox* txtHeight_ = nullptr;
  QLabel* labUnits_ = nullptr;
  QPlainTextEdit* txtComment_ = nullptr;
  std::string shownComment_;
};

}  // namespace velmoraui::editors
