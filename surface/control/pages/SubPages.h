// The eight sub-pages of the property sheet: the control itself, the axes and one axis, the
// contouring, the faces and one face, one view of a data set, and a data set's resampling.
#pragma once

#include <string>
#include <vector>

#include <QCheckBox>

#include "control/pages/SubPage.h"
#include "format/FormatProperties.h"

class QListWidget;
class QTabWidget;

namespace bksurface {
class Axis;
class Face;
class Resampling;
class View;
}  // namespace bksurface

namespace bksurface::pages {

/// A box of a page and the declared property it stands for, by the property's key: a check box for a
/// flag, a swatch for a colour, a text box for a number (whole or not, by the property's kind) or a text.
struct BoundBox {
  const char* key;
  QCheckBox* flag = nullptr;
  ColorSwatch* color = nullptr;
  QLineEdit* text = nullptr;
};

/// The control's own settings on two tabs, "Appearance" and "General".

class PPSurface : public SubPage {
public:
  explicit PPSurface(IPageServices& services, QWidget* parent = nullptr);
  void Init(bksurface::Surface& surface);
  void DataGet() override;
  void DataSet() override;

private:
  QTabWidget* tabMain_;
  QButtonGroup* plotType_;
  QLineEdit *txtZoom_, *txtXRot_, *txtYRot_, *txtZRot_, *txtHPosition_, *txtVPosition_;
  ColorSwatch *labSurfaceForeColor_, *labSurfaceBackColor_;
  QComboBox *cboAppearance_, *cboBorderStyle_;
  QCheckBox *chkLegendVisible_, *chkLightingOn_;
  QLineEdit *txtSpotlightIntensity_, *txtAmbientIntensity_, *txtShininess_;
  QCheckBox* chkTitleVisible_;
  QLineEdit* txtPlotTitle_;
  QLabel* labTitleFont_;
  PageFont titleFont_;
  QCheckBox *chkAutoRefresh_, *chkEnabled_;
  QLineEdit* txtDataSetCount_;
  QCheckBox* chkCursorVisible_;
  QButtonGroup* cursorMode_;
  QLineEdit *txtCursorX_, *txtCursorY_, *txtCursorZ_;
  std::vector<BoundBox> refreshBound_, ownBound_, legendBound_, cursorBound_, headerBound_, rotationBound_,
      lightingBound_;
};

/// The master settings of the three axes and their display scales.
class PPAxes : public SubPage {
public:
  explicit PPAxes(IPageServices& services, QWidget* parent = nullptr);
  void Init(bksurface::Surface& surface);
  void DataGet() override;
  void DataSet() override;

private:
  QCheckBox *chkUseMasterPropertiesAxes_, *chkLabelsVisible_, *chkTitleVisible_, *chkKeepXYRatio_;
  QLabel *labLabelFont_, *labTitleFont_;
  PageFont labelsFont_, titleFont_;
  QLineEdit *txtXScale_, *txtYScale_, *txtZScale_;
  /// The X, Y and Z axis' scale, then the masters in groups between the fonts.
  std::vector<BoundBox> scaleBound_, ratioBound_, labelsBound_, titleBound_;
};

/// One axis: range, major interval, title, labels and line.
class PPAxis : public SubPage {
public:
  explicit PPAxis(IPageServices& services, QWidget* parent = nullptr);
  void Init(bksurface::Surface& surface, bksurface::Axis& axis);
  void DataGet() override;
  void DataSet() override;
  bksurface::Axis* BoundAxis() const noexcept { return axis_; }

private:
  void UpdateRangeControls();
  void UpdateIntervalControls();
  void EnableMasterDependentControls(bool enabled);
  void RangeEdited();

  bksurface::Axis* axis_ = nullptr;
  bool loading_ = false;
  QButtonGroup *autoRange_, *intervalType_;
  QLineEdit *txtMin_, *txtMax_, *txtInterval_, *txtAutoIntervalCount_, *txtTitle_, *txtLabelFormat_;
  QCheckBox *chkTitleVisible_, *chkLabelsVisible_;
  QLabel *labTitleFont_, *labLabelFont_;
  QPushButton *cmdTitleFont_, *cmdLabelFont_, *cmdFormatLine_;
  PageFont labelsFont_, titleFont_;
  std::vector<BoundBox> rangeBound_, byIntervalBound_, byCountBound_, labelsBound_, titleBound_;
};

/// Colour map, blending, how levels are set and the list of levels set by hand.
class PPContouring : public SubPage {
public:
  explicit PPContouring(IPageServices& services, QWidget* parent = nullptr);
  void Init(bksurface::Surface& surface);
  void DataGet() override;
  void DataSet() override;
  /// Shell sort, ascending (gaps 1, 4, 13, 40, ...).
  static void SortValues(std::vector<double>& values);

private:
  void RefreshContourLevelList();
  void UpdateControlStates();
  void AddLevel();
  void EditLevel();
  void DeleteLevel();
  /// Whether an entry of the list holds the value.
  bool ListHolds(double value) const;

  QComboBox* lstColorMap_;
  QCheckBox* chkBlend_;
  QButtonGroup* intervalType_;
  QLineEdit *txtAutoInterval_, *txtAutoIntervalCount_;
  QListWidget* lstContourLevels_;
  QPushButton *cmdClearAll_, *cmdAdd_, *cmdEdit_, *cmdDelete_;
  std::vector<BoundBox> blendBound_, intervalBound_;
};

/// The master settings of the three faces of the axis box.
class PPFaces : public SubPage {
public:
  explicit PPFaces(IPageServices& services, QWidget* parent = nullptr);
  void Init(bksurface::Surface& surface);
  void DataGet() override;
  void DataSet() override;

private:
  QCheckBox *chkUseMasterPropertiesFaces_, *chkEdgeVisible_, *chkGridVisible_, *chkFillVisible_;
  ColorSwatch* labFillColor_;
  std::vector<BoundBox> bound_;
};

/// One face of the axis box.
class PPFace : public SubPage {
public:
  explicit PPFace(IPageServices& services, QWidget* parent = nullptr);
  void Init(bksurface::Surface& surface, bksurface::Face& face);
  void DataGet() override;
  void DataSet() override;
  bksurface::Face* BoundFace() const noexcept { return face_; }

private:
  void EnableFaceControls(bool enabled);

  bksurface::Face* face_ = nullptr;
  QCheckBox *chkEdgeVisible_, *chkGridVisible_, *chkFillVisible_;
  ColorSwatch* labFillColor_;
  std::vector<BoundBox> bound_;
  QList<QWidget*> faceControls_;
};

/// One view (main, top or bottom) of a data set.
class PPView : public SubPage {
public:
  explicit PPView(IPageServices& services, QWidget* parent = nullptr);
  void Init(bksurface::Surface& surface, bksurface::View& view);
  void DataGet() override;
  void DataSet() override;
  bksurface::View* BoundView() const noexcept { return view_; }

private:
  void UpdateContourLinesFormat();

  bksurface::View* view_ = nullptr;
  /// The controls bound to the view's declared properties by their names (the name without its
  /// three-letter prefix is the property's key), in the order the page applies them; "Visible"
  /// is applied last, after the transparency level.
  std::vector<QCheckBox*> boundFlags_;
  std::vector<QLineEdit*> boundWholes_;
  QCheckBox *chkContourLabelsVisible_, *chkContourLabelRotation_, *chkVisible_, *chkContourFillVisible_,
      *chkContourLinesVisible_, *chkUseMasterProperties_, *chkMeshVisible_, *chkDataMarkersVisible_,
      *chkTransparencyOn_, *chkDataHullVisible_, *chkUserHullVisible_, *chkClipToUserHull_;
  QLineEdit *txtContourLabelDensity_, *txtContourLabelLevelSkipping_, *txtTransparency_;
  QPushButton* cmdFormatContourLines_;
};

/// A data set's resampler, resampling grid and the parameters of the selected resampler.
class PPResampling : public SubPage {
public:
  explicit PPResampling(IPageServices& services, QWidget* parent = nullptr);
  void Init(bksurface::Surface& surface, bksurface::Resampling& resampling);
  void DataGet() override;
  void DataSet() override;
  bksurface::Resampling* BoundResampling() const noexcept { return resampling_; }

private:
  void ShowResamplerFrame();
  void UpdateRangeControls();

  bksurface::Resampling* resampling_ = nullptr;
  QComboBox *cboResamplingType_, *lstKrigingModel_;
  QLineEdit *txtXMin_, *txtYMin_, *txtXMax_, *txtYMax_, *txtIntervalCount_, *txtNugget_, *txtSill_, *txtRange_,
      *txtWeighting_, *txtTaughtness_;
  QCheckBox *chkAutoRange_, *chkKrigingBlockMode_, *chkAutoSetRange_, *chkUseGradients_;
  QLabel *labXInterval_, *labYInterval_;
  QGroupBox *fraInverseDistance_, *fraKriging_, *fraNaturalNeighbour_;
  std::vector<BoundBox> gridBound_, rectangleBound_, inverseDistanceBound_, krigingFlagsBound_, krigingValuesBound_,
      naturalNeighbourBound_;
};

/// Shared conversions of the pages.
namespace page_values {
inline Qt::CheckState CheckOf(bool value) {
  return MPropertyPageUtils::BooleanToCheck(value) == 1 ? Qt::Checked : Qt::Unchecked;
}
bool Flag(const QCheckBox* box);
double Float(const QLineEdit* box);
int32_t Whole(const QLineEdit* box);
void SetFloat(QLineEdit* box, double value);
void SetWhole(QLineEdit* box, int32_t value);

/// The declared scalar property under a box's key; error 5 from "bkSurface." and the class name for a
/// key the declaration does not hold as a property.
template <class F>
const typename FormatProperties<F>::Entry& BoundEntry(const BoundBox& box, const FormatProperties<F>& declared) {
  const auto* e = declared.Find(box.key);
  if (e == nullptr || e->IsChild()) RaiseInvalidValue(declared.ClassName());
  return *e;
}
void ShowBox(const BoundBox& box, bool value);
void ShowBox(const BoundBox& box, int32_t value);
void ShowBox(const BoundBox& box, double value);
void ShowBox(const BoundBox& box, const std::string& value);
/// The value a box holds, of the kind of the property it stands for.
template <class T>
T BoxValue(const BoundBox& box);
template <>
bool BoxValue<bool>(const BoundBox& box);
template <>
int32_t BoxValue<int32_t>(const BoundBox& box);
template <>
double BoxValue<double>(const BoundBox& box);
template <>
std::string BoxValue<std::string>(const BoundBox& box);

/// Shows the declared values of `format` in the boxes bound to them.
template <class F>
void ShowBound(const std::vector<BoundBox>& boxes, const FormatProperties<F>& declared, const F& format) {
  for (const BoundBox& b : boxes)
    std::visit([&](auto member) { ShowBox(b, format.*member); }, BoundEntry(b, declared).member);
}
/// Hands each bound box's value to let(member, value), in the boxes' order.
template <class F, class Let>
void ApplyBound(const std::vector<BoundBox>& boxes, const FormatProperties<F>& declared, Let&& let) {
  for (const BoundBox& b : boxes)
    std::visit(
        [&](auto member) {
          using T = MemberType<decltype(member)>;
          let(member, BoxValue<T>(b));
        },
        BoundEntry(b, declared).member);
}
}  // namespace page_values

}  // namespace bksurface::pages
