// The resampling page: a data set's resampler, its resampling grid, and the parameter group of the
// selected resampler (all three groups are written on Apply). Its boxes are bound to the declared
// properties of the resampling settings and of each resampler by key.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "control/Surface.h"
#include "control/pages/SubPages.h"
#include "gridding/Resampling.h"
#include "platform/NumberText.h"

namespace bksurface::pages {

using namespace page_values;

// Builds all groups first, then the binding lists, and connects the signals last, since the
// handlers use widgets from every part of the page.
PPResampling::PPResampling(IPageServices& services, QWidget* parent) : SubPage(services, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  cboResamplingType_ = List("cboResamplingType");
  // The position of an entry is its EResamplerType value: DataGet casts the type to an index,
  // DataSet casts it back, and ShowResamplerFrame tests for 1, 2 and 3. Entries can't be reordered
  // or inserted without changing all of these.
  for (const char* entry : {"bkcResamplerTypeNone", "bkcResamplerTypeInverseDistance", "bkcResamplerTypeKriging",
                            "bkcResamplerTypeNaturalNeighbour"})
    cboResamplingType_->addItem(QString::fromUtf8(entry));
  top->addRow(QStringLiteral("Resampling type:"), cboResamplingType_);
  outer->addLayout(top);
  auto* grid = Group("Resampling Grid");
  auto* gridForm = new QFormLayout(grid);
  txtXMin_ = Text(gridForm, "txtXMin", "XMin:");
  txtYMin_ = Text(gridForm, "txtYMin", "YMin:");
  txtXMax_ = Text(gridForm, "txtXMax", "XMax:");
  txtYMax_ = Text(gridForm, "txtYMax", "YMax:");
  txtIntervalCount_ = Text(gridForm, "txtIntervalCount", "IntervalCount:");
  chkAutoRange_ = Check("chkAutoRange", "AutoRange");
  gridForm->addRow(chkAutoRange_);
  // The two intervals are labels because they are results, not settings: DataGet fills them from
  // the resampling and DataSet never reads them.
  labXInterval_ = new QLabel(this);
  labXInterval_->setObjectName(QStringLiteral("labXInterval"));
  labXInterval_->setFrameShape(QFrame::Box);
  labYInterval_ = new QLabel(this);
  labYInterval_->setObjectName(QStringLiteral("labYInterval"));
  labYInterval_->setFrameShape(QFrame::Box);
  gridForm->addRow(QStringLiteral("XInterval:"), labXInterval_);
  gridForm->addRow(QStringLiteral("YInterval:"), labYInterval_);
  outer->addWidget(grid);
  // The three parameter groups share one place; only the selected resampler's is shown.
  fraInverseDistance_ = Group("Inverse Distance");
  fraInverseDistance_->setObjectName(QStringLiteral("fraInverseDistance"));
  auto* idwForm = new QFormLayout(fraInverseDistance_);
  txtWeighting_ = Text(idwForm, "txtWeighting", "Weighting Power:");
  fraKriging_ = Group("Kriging");
  fraKriging_->setObjectName(QStringLiteral("fraKriging"));
  auto* krigingForm = new QFormLayout(fraKriging_);
  lstKrigingModel_ = List("lstKrigingModel");
  // As with the resampler types, the position in the list is the enum value, here of
  // EKrigingModelSemiVariogramType.
  for (const char* entry :
       {"bkcKrigingMSVLinear", "bkcKrigingMSVSpherical", "bkcKrigingMSVExponential", "bkcKrigingMSVGaussian"})
    lstKrigingModel_->addItem(QString::fromUtf8(entry));
  krigingForm->addRow(QStringLiteral("Model:"), lstKrigingModel_);
  txtNugget_ = Text(krigingForm, "txtNugget", "Nugget:");
  txtSill_ = Text(krigingForm, "txtSill", "Sill:");
  txtRange_ = Text(krigingForm, "txtRange", "Range:");
  chkKrigingBlockMode_ = Check("chkKrigingBlockMode", "Block mode");
  chkAutoSetRange_ = Check("chkAutoSetRange", "AutoSetRange");
  krigingForm->addRow(chkKrigingBlockMode_);
  krigingForm->addRow(chkAutoSetRange_);
  fraNaturalNeighbour_ = Group("Natural Neighbour");
  fraNaturalNeighbour_->setObjectName(QStringLiteral("fraNaturalNeighbour"));
  auto* nnForm = new QFormLayout(fraNaturalNeighbour_);
  chkUseGradients_ = Check("chkUseGradients", "Use Gradients");
  nnForm->addRow(chkUseGradients_);
  txtTaughtness_ = Text(nnForm, "txtTaughtness", "Taughtness:");
  outer->addWidget(fraInverseDistance_);
  outer->addWidget(fraKriging_);
  outer->addWidget(fraNaturalNeighbour_);
  outer->addStretch(1);
  // In the order the page applies them, the resampler type, the model and the tautness between.
  gridBound_ = {{"AutoRange", chkAutoRange_}, {"IntervalCount", nullptr, nullptr, txtIntervalCount_}};
  // Kept apart from gridBound_ so that DataSet can write AutoRange, IntervalCount and the
  // resampler type before the four limits.
  rectangleBound_ = {{"XMin", nullptr, nullptr, txtXMin_},
                     {"XMax", nullptr, nullptr, txtXMax_},
                     {"YMin", nullptr, nullptr, txtYMin_},
                     {"YMax", nullptr, nullptr, txtYMax_}};
  inverseDistanceBound_ = {{"Weighting", nullptr, nullptr, txtWeighting_}};
  // The flags have their own list because the model is written between them and the values. The
  // full order is AutoSetRange, BlockMode, model, Sill, Nugget, Range, so AutoSetRange is in place
  // before Range arrives.
  krigingFlagsBound_ = {{"AutoSetRange", chkAutoSetRange_}, {"BlockMode", chkKrigingBlockMode_}};
  krigingValuesBound_ = {{"Sill", nullptr, nullptr, txtSill_},
                         {"Nugget", nullptr, nullptr, txtNugget_},
                         {"Range", nullptr, nullptr, txtRange_}};
  naturalNeighbourBound_ = {{"IGrad", chkUseGradients_}};
  // Connected only now because adding the first entry to an empty combo box already changes its
  // index from -1 to 0. An earlier connection would run ShowResamplerFrame before the three groups
  // exist.
  connect(cboResamplingType_, &QComboBox::currentIndexChanged, this, [this] { ShowResamplerFrame(); });
  connect(chkAutoRange_, &QCheckBox::stateChanged, this, [this] { UpdateRangeControls(); });
}

// Both objects are kept by pointer and must outlive the page's use of them. DataGet needs
// resampling_, so the pointers are set first.
void PPResampling::Init(bksurface::Surface& surface, bksurface::Resampling& resampling) {
  surface_ = &surface;
  resampling_ = &resampling;
  DataGet();
}

// Turns all three groups off and then at most one back on, so no group of an earlier choice stays
// visible. Hiding a group does not change the values in its boxes.
void PPResampling::ShowResamplerFrame() {
  const int type = cboResamplingType_->currentIndex();
  for (QGroupBox* g : {fraInverseDistance_, fraKriging_, fraNaturalNeighbour_}) {
    g->setVisible(false);
    g->setEnabled(false);
  }
  // Index 2, for example, gives the Kriging group. Index 0 (no resampler) and -1 (nothing
  // selected) give nullptr, and all three groups stay hidden.
  QGroupBox* shown = type == 1 ? fraInverseDistance_ : type == 2 ? fraKriging_ : type == 3 ? fraNaturalNeighbour_ : nullptr;
  if (shown != nullptr) {
    shown->setVisible(true);
    shown->setEnabled(true);
  }
}

// The limits can be typed only while AutoRange is fully unchecked; a partially checked box counts
// as automatic.
void PPResampling::UpdateRangeControls() {
  const bool manual = chkAutoRange_->checkState() == Qt::Unchecked;
  for (QLineEdit* box : {txtXMin_, txtXMax_, txtYMin_, txtYMax_}) box->setEnabled(manual);
}

void PPResampling::DataGet() {
  const Resampling& r = *resampling_;
  // One snapshot of the settings feeds all the ShowBound calls below, including those for the
  // nested resampler settings.
  const ResamplingFormat f = r.Format();
  ShowBound(gridBound_, Resampling::Properties(), f);
  // Called directly because stateChanged is not emitted when the box already has the state it is
  // given.
  UpdateRangeControls();
  cboResamplingType_->setCurrentIndex(static_cast<int>(r.ResamplerType()));
  // Needed as well as the signal. On a new page the combo box is already at index 0, so a
  // resampling of type 0 changes nothing, no signal comes, and without this call all three groups
  // would stay visible.
  ShowResamplerFrame();
  ShowBound(rectangleBound_, Resampling::Properties(), f);
  labXInterval_->setText(QString::fromStdString(platform::NumberText(r.XInterval())));
  labYInterval_->setText(QString::fromStdString(platform::NumberText(r.YInterval())));
  ShowBound(inverseDistanceBound_, InverseDistance::Properties(), f.inverseDistance);
  ShowBound(krigingFlagsBound_, Kriging::Properties(), f.kriging);
  lstKrigingModel_->setCurrentIndex(static_cast<int>(r.Kriging().ModelSemiVariogram()));
  ShowBound(krigingValuesBound_, Kriging::Properties(), f.kriging);
  // The tautness has no entry in naturalNeighbourBound_; it goes through Taughtness() here and
  // SetTaughtness() in DataSet, because the box holds a different number from the stored setting.
  SetFloat(txtTaughtness_, r.NNGridR().Taughtness());
  ShowBound(naturalNeighbourBound_, NNGridR::Properties(), f.nnGridR);
}

// Writes the boxes in a fixed order and doesn't read the settings back. The interval labels, and
// the text of a value that was clamped, stay as they are until DataGet runs again.
void PPResampling::DataSet() {
  Resampling& r = *resampling_;
  // A generic lambda, since the same one serves flags, whole numbers and floating-point values,
  // each with its own type of member pointer.
  const auto let = [&r](auto member, auto value) { r.Let(member, value); };
  ApplyBound(gridBound_, Resampling::Properties(), let);
  // The index is -1 when nothing is selected. That is no resampler type, so the current one is
  // kept.
  if (cboResamplingType_->currentIndex() >= 0)
    r.Let(&ResamplingFormat::resamplerType, static_cast<EResamplerType>(cboResamplingType_->currentIndex()));
  ApplyBound(rectangleBound_, Resampling::Properties(), let);
  ::bksurface::InverseDistance& idw = r.InverseDistance();
  ApplyBound(inverseDistanceBound_, InverseDistance::Properties(),
             [&idw](auto member, auto value) { idw.Let(member, value); });
  ::bksurface::Kriging& k = r.Kriging();
  const auto letKriging = [&k](auto member, auto value) { k.Let(member, value); };
  ApplyBound(krigingFlagsBound_, Kriging::Properties(), letKriging);
  // Guarded like the resampler type: without a selection the model keeps its value.
  if (lstKrigingModel_->currentIndex() >= 0)
    k.Let(&KrigingFormat::model, static_cast<EKrigingModelSemiVariogramType>(lstKrigingModel_->currentIndex()));
  ApplyBound(krigingValuesBound_, Kriging::Properties(), letKriging);
  // The box shows the tautness, which the settings keep as "BI" = 1 + 2 * tautness, clamped.
  ::bksurface::NNGridR& nn = r.NNGridR();
  // The tautness is set before the gradient flag, through its own setter rather than Let.
  nn.SetTaughtness(Float(txtTaughtness_));
  ApplyBound(naturalNeighbourBound_, NNGridR::Properties(), [&nn](auto member, auto value) { nn.Let(member, value); });
}

}  // namespace bksurface::pages
