// The resampling page: a data set's resampler, its resampling grid, and the parameter group of the
// selected resampler (all three groups are written on Apply).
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

PPResampling::PPResampling(IPageServices& services, QWidget* parent) : SubPage(services, parent) {
  auto* outer = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  cboResamplingType_ = List("cboResamplingType");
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
  connect(cboResamplingType_, &QComboBox::currentIndexChanged, this, [this] { ShowResamplerFrame(); });
  connect(chkAutoRange_, &QCheckBox::stateChanged, this, [this] { UpdateRangeControls(); });
}

void PPResampling::Init(bksurface::Surface& surface, bksurface::Resampling& resampling) {
  surface_ = &surface;
  resampling_ = &resampling;
  DataGet();
}

void PPResampling::ShowResamplerFrame() {
  const int type = cboResamplingType_->currentIndex();
  for (QGroupBox* g : {fraInverseDistance_, fraKriging_, fraNaturalNeighbour_}) {
    g->setVisible(false);
    g->setEnabled(false);
  }
  QGroupBox* shown = type == 1 ? fraInverseDistance_ : type == 2 ? fraKriging_ : type == 3 ? fraNaturalNeighbour_ : nullptr;
  if (shown != nullptr) {
    shown->setVisible(true);
    shown->setEnabled(true);
  }
}

void PPResampling::UpdateRangeControls() {
  const bool manual = chkAutoRange_->checkState() == Qt::Unchecked;
  for (QLineEdit* box : {txtXMin_, txtXMax_, txtYMin_, txtYMax_}) box->setEnabled(manual);
}

void PPResampling::DataGet() {
  Resampling& r = *resampling_;
  chkAutoRange_->setCheckState(CheckOf(r.AutoRange()));
  UpdateRangeControls();
  SetWhole(txtIntervalCount_, r.IntervalCount());
  cboResamplingType_->setCurrentIndex(static_cast<int>(r.ResamplerType()));
  ShowResamplerFrame();
  SetFloat(txtXMin_, r.XMin());
  SetFloat(txtXMax_, r.XMax());
  labXInterval_->setText(QString::fromStdString(platform::NumberText(r.XInterval())));
  SetFloat(txtYMin_, r.YMin());
  SetFloat(txtYMax_, r.YMax());
  labYInterval_->setText(QString::fromStdString(platform::NumberText(r.YInterval())));
  SetFloat(txtWeighting_, r.InverseDistance().WeightingPower());
  const Kriging& k = r.Kriging();
  chkAutoSetRange_->setCheckState(CheckOf(k.AutoSetRange()));
  chkKrigingBlockMode_->setCheckState(CheckOf(k.BlockMode()));
  lstKrigingModel_->setCurrentIndex(static_cast<int>(k.ModelSemiVariogram()));
  SetFloat(txtNugget_, k.Nugget());
  SetFloat(txtSill_, k.Sill());
  SetFloat(txtRange_, k.Range());
  SetFloat(txtTaughtness_, r.NNGridR().Taughtness());
  chkUseGradients_->setCheckState(CheckOf(r.NNGridR().UseGradients()));
}

void PPResampling::DataSet() {
  Resampling& r = *resampling_;
  r.SetAutoRange(Flag(chkAutoRange_));
  r.SetIntervalCount(Whole(txtIntervalCount_));
  if (cboResamplingType_->currentIndex() >= 0)
    r.SetResamplerType(static_cast<EResamplerType>(cboResamplingType_->currentIndex()));
  r.SetXMin(Float(txtXMin_));
  r.SetXMax(Float(txtXMax_));
  r.SetYMin(Float(txtYMin_));
  r.SetYMax(Float(txtYMax_));
  r.InverseDistance().SetWeightingPower(Float(txtWeighting_));
  Kriging& k = r.Kriging();
  k.SetAutoSetRange(Flag(chkAutoSetRange_));
  k.SetBlockMode(Flag(chkKrigingBlockMode_));
  if (lstKrigingModel_->currentIndex() >= 0)
    k.SetModelSemiVariogram(static_cast<EKrigingModelSemiVariogramType>(lstKrigingModel_->currentIndex()));
  k.SetSill(Float(txtSill_));
  k.SetNugget(Float(txtNugget_));
  k.SetRange(Float(txtRange_));
  r.NNGridR().SetTaughtness(Float(txtTaughtness_));
  r.NNGridR().SetUseGradients(Flag(chkUseGradients_));
}

}  // namespace bksurface::pages
