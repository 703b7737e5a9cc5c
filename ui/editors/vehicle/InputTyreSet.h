// InputTyreSet: the editor of the tyre set: the tyre component file of each corner chosen among the
// project folder's tyre files, each corner's toe-in, the axle and overall grip modifiers and the
// cornering drag. Without asymmetric entry the right-hand corners follow the left-hand ones, and a
// right-hand toe-in box that follows its left one stores the left one's number. Its numbers are a property
// form over the tyre set's declared fields (PropertyForm.h), each box named by its field's key; the tyre
// lists are its own, all laid out in Qt layouts. A text that is no number is stored as 0.
#pragma once

#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "editors/framework/IInputUI.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;

namespace velmora {
class TyreSet;
}

namespace velmoraui::editors {

class NumberBox;
class PropertyForm;
class PropertyGrid;
class PropertyModel;
class SpinButton;

class InputTyreSet : public QWidget, public IInputUI {
public:
  explicit InputTyreSet(QWidget* parent = nullptr);
  ~InputTyreSet() override;

  void Action(int32_t) override {}
  bool DataGet() override;
  bool DataSet() override;
  void EditObjectSet(velmora::DataComponent& aoEditObject) override;
  QWidget* Extender() override { return this; }
  std::string FileSpec() const override { return fileSpec_; }
  void Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) override;
  std::string Name() const override { return name_; }
  std::unique_ptr<velmora::DataComponent> NewObject() const override;
  void Refresh() override;

  /// The pattern of the tyre files offered: "*.stt" for the external tyre model from interface 210 on.
  static std::string TyreFilePattern(bool altTyreUse, int32_t interfaceVersion);
  /// Steps a corner's toe-in by 0.1 degree in the direction's sign (corners 4 to 7).
  void ToeInStep(int corner, int direction);
  /// The key of a corner's toe-in ("TOE IN4" to "TOE IN7"); "" for another corner.
  static const char* ToeInKey(int corner);

  // --- controls, for tests (corners 4 front left, 5 front right, 6 rear left, 7 rear right) ---
  QTabWidget& Tabs() const noexcept { return *tabTyres_; }
  QComboBox& TyreList(int corner) const { return *cboTyres_.at(corner - 4); }
  /// A number box by its field's key ("TOE IN4", "CORNER DRAG", "GRIP MOD", "GRIP MOD AXLE 1").
  NumberBox& Box(const std::string& key) const;
  /// The units label beside a field's line, by the field's key.
  QLabel& UnitsLabel(const std::string& key) const;
  PropertyForm& Form() const noexcept { return *form_; }
  NumberBox& ToeInBox(int corner) const { return Box(ToeInKey(corner)); }
  SpinButton& ToeInSpin(int corner) const { return *spnSpin_.at(corner - 4); }
  SpinButton& DragSpin() const noexcept { return *spnSpin2_; }
  QGroupBox& GeneralFrame() const noexcept { return *fraGeneral_; }
  QFrame& AxleGripFrame(int axle) const { return axle == 1 ? *fraAxleGripF_ : *fraAxleGripR_; }
  QPlainTextEdit& DescriptionBox() const noexcept { return *txtDescription_; }

private:
  void Build();
  void RightSideMirrorLists();
  void RightSideMirrorToeIn();
  bool Asymmetric() const;
  /// Makes the arrows of a box of whole percent, laid out beside it.
  SpinButton* PercentSpin(PropertyGrid& grid, const char* key, double minimum, double maximum);

  frmInput* host_ = nullptr;
  velmora::TyreSet* tyreSet_ = nullptr;
  std::string fileSpec_, name_;
  bool built_ = false;
  std::string shownDescription_;

  PropertyModel* model_ = nullptr;
  PropertyForm* form_ = nullptr;
  QTabWidget* tabTyres_ = nullptr;
  std::array<QComboBox*, 4> cboTyres_{};
  std::array<NumberBox*, 4> txtToeIn_{};
  std::array<SpinButton*, 4> spnSpin_{};
  QFrame* fraAxleGripF_ = nullptr;
  QFrame* fraAxleGripR_ = nullptr;
  QGroupBox* fraGeneral_ = nullptr;
  SpinButton* spnSpin2_ = nullptr;
  QPlainTextEdit* txtDescription_ = nullptr;
};

}  // namespace velmoraui::editors
