// The bump rubber component: data pairs with their unit conversions, the force lookup, the
// "BUMPRUBBER 2.0" file, comparison, validation and the write-and-read-back self-test.
#include "suspension/SuspBumpRubber.h"

#include "external/StartMain.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "utilities/CFileStream.h"
#include "utilities/CInterpolate.h"
#include "utilities/CMathUtils.h"

namespace velmora {

namespace {

using platform::Bounds;
using platform::DoubleArray;
using platform::Variant;

std::string TableKey(int32_t i) { return "TABLE " + std::to_string(i); }

}  // namespace

void SuspBumpRubber::ResetData() {
  freeHeight_ = 0;
  pointCount_ = 0;
  displacement_.ReDim(Bounds{0, 0});
  force_.ReDim(Bounds{0, 0});
}

std::unique_ptr<DataComponent> SuspBumpRubber::NewObject() const {
  auto fresh = std::make_unique<SuspBumpRubber>();
  fresh->SetPosition(position_);
  return fresh;
}

SuspBumpRubber& SuspBumpRubber::operator=(SuspBumpRubber&& other) noexcept {
  DataComponent::operator=(std::move(other));
  pointCount_ = other.pointCount_;
  displacement_ = std::move(other.displacement_);
  force_ = std::move(other.force_);
  freeHeight_ = other.freeHeight_;
  return *this;
}

void SuspBumpRubber::SetPosition(int32_t anPosition) {
  position_ = anPosition;
  name_ = MLibDataClass::PositionName(anPosition, true) + " BumpRubber";
}

DoubleArray SuspBumpRubber::ForceDisplacementTable(int32_t aeForceUnitsName, int32_t aeDisplacementUnitsName) const {
  const UnitsConverter& units = Units();
  DoubleArray t(Bounds{0, pointCount_}, Bounds{0, 1});
  for (int32_t i = 0; i <= pointCount_; ++i) {
    t(i, 0) = units.CExtVal(force_(i), eUCForce, aeForceUnitsName);
    t(i, 1) = units.CExtVal(displacement_(i), eUCDisplacement, aeDisplacementUnitsName);
  }
  return t;
}

void SuspBumpRubber::SetForceDisplacementTable(const DoubleArray& table, int32_t aeForceUnitsName,
                                               int32_t aeDisplacementUnitsName) {
  if (table.Rank() != 2) platform::RaiseSubscriptOutOfRange();
  const UnitsConverter& units = Units();
  const int32_t n = table.UBound(1);
  DoubleArray force(Bounds{0, n < 0 ? 0 : n});
  DoubleArray displacement(Bounds{0, n < 0 ? 0 : n});
  for (int32_t i = 1; i <= n; ++i) {
    force(i) = units.CIntVal(table(i, 0), eUCForce, aeForceUnitsName);
    displacement(i) = units.CIntVal(table(i, 1), eUCDisplacement, aeDisplacementUnitsName);
  }
  force_ = std::move(force);
  displacement_ = std::move(displacement);
  pointCount_ = n < 0 ? 0 : n;
}

double SuspBumpRubber::FreeHeight(int32_t aeUnitsName) const {
  return aeUnitsName == eUCDisplacement_mm ? freeHeight_ : Units().CExtVal(freeHeight_, eUCDisplacement, aeUnitsName);
}

void SuspBumpRubber::SetFreeHeight(double value, int32_t aeUnitsName) {
  freeHeight_ = Units().CIntVal(value, eUCDisplacement, aeUnitsName);
}

double SuspBumpRubber::FindForce(double compression) const {
  if (compression <= 0 || pointCount_ <= 0) return 0;
  return StartMain::Get().Utilities().LibInterpolate()->OneDLinearInterpolate(bku::eInterpExtrapolate, displacement_,
                                                                              force_, compression);
}

// --- file -------------------------------------------------------------------------------------

void SuspBumpRubber::WriteFields(bku::CFileStream& fs) const {
  fs.AddField("HEIGHT", Variant(freeHeight_));
  fs.AddField("N ITEMS", Variant(pointCount_));
  for (int32_t i = 1; i <= pointCount_; ++i)
    fs.AddField(TableKey(i), Variant::List({Variant(force_(i)), Variant(displacement_(i))}));
}

void SuspBumpRubber::ReadFields(const ReadContext& context) {
  bku::CFileStream& fs = context.stream;
  SetFreeHeight(fs.GetFieldNumber("HEIGHT").ToDouble(), eUCDisplacement_mm);
  const int32_t n = fs.GetFieldNumber("N ITEMS").ToLong();
  DoubleArray t(Bounds{0, n}, Bounds{0, 1});
  for (int32_t i = 1; i <= n; ++i) {
    const Variant pair = fs.GetFieldNumber(TableKey(i));
    // A missing field, or one with fewer than two values, has no force and compression to give.
    if (!pair.IsArray() || !pair.Array().Contains(1)) platform::RaiseSubscriptOutOfRange();
    t(i, 0) = pair.Array()(0).ToDouble();
    t(i, 1) = pair.Array()(1).ToDouble();
  }
  SetForceDisplacementTable(t, eUCForce_N, eUCDisplacement_mm);
}

// --- comparison and validation ----------------------------------------------------------------

bool SuspBumpRubber::DataDiffers(const DataComponent& other) const {
  const auto& o = static_cast<const SuspBumpRubber&>(other);
  const auto math = StartMain::Get().Utilities().LibMathUtils();
  if (!math->NumbersAreEqual(Variant(freeHeight_), Variant(o.freeHeight_), 3)) return true;
  const DoubleArray theirs = o.ForceDisplacementTable(eUCForce_N, eUCDisplacement_mm);
  if (theirs.UBound(1) != pointCount_) return true;
  return !math->ArraysAreEqual(Variant::FromDoubles(ForceDisplacementTable(eUCForce_N, eUCDisplacement_mm)),
                               Variant::FromDoubles(theirs), 2, 3);
}

void SuspBumpRubber::Validate(std::string& status) const {
  using MLibDataClass::CheckInBounds;
  CheckInBounds(Variant(freeHeight_), "Free height", status, bku::evcGreaterThan, Variant(0));
  CheckInBounds(Variant(pointCount_), "Number of data pairs", status, bku::evcGreaterThan, Variant(1));
  for (int32_t i = 1; i <= pointCount_; ++i) {
    const std::string index = platform::SignedNumberText(static_cast<double>(i));
    CheckInBounds(Variant(force_(i)), "Force value" + index, status, bku::evcGreaterThan, Variant(0));
    CheckInBounds(Variant(displacement_(i)), "Displacement value" + index, status, bku::evcGreaterThan, Variant(0));
    CheckInBounds(Variant(force_(i)), "Force value" + index, status, bku::evcGreaterThan, Variant(force_(i - 1)));
    CheckInBounds(Variant(displacement_(i)), "Displacement value" + index, status, bku::evcGreaterThan,
                  Variant(displacement_(i - 1)));
  }
}

// --- self-test --------------------------------------------------------------------------------

namespace {

constexpr double kSampleForces[] = {50, 100, 180.4, 259.8, 340.2};      // [N]
constexpr double kSampleCompressions[] = {2, 4, 6, 8, 10};             // [mm]
constexpr double kSampleFreeHeight = 30.1;                             // [mm]
constexpr double kNewtonsPerPound = 4.448222;
constexpr double kMillimetresPerInch = 25.4;

std::unique_ptr<SuspBumpRubber> MakeSample(double forceScale, double lengthScale, int32_t forceUnits,
                                           int32_t lengthUnits) {
  auto rubber = std::make_unique<SuspBumpRubber>();
  rubber->Initialise();
  rubber->SetDescription("sample data");
  rubber->SetFreeHeight(kSampleFreeHeight / lengthScale, lengthUnits);
  DoubleArray t(Bounds{0, 5}, Bounds{0, 1});
  for (int32_t i = 1; i <= 5; ++i) {
    t(i, 0) = kSampleForces[i - 1] / forceScale;
    t(i, 1) = kSampleCompressions[i - 1] / lengthScale;
  }
  rubber->SetForceDisplacementTable(t, forceUnits, lengthUnits);
  rubber->SetForceDisplacementTable(rubber->ForceDisplacementTable(forceUnits, lengthUnits), forceUnits, lengthUnits);
  return rubber;
}

}  // namespace

std::unique_ptr<SuspBumpRubber> SuspBumpRubber::CreateSampleMetric() {
  return MakeSample(1.0, 1.0, eUCForce_N, eUCDisplacement_mm);
}

std::unique_ptr<SuspBumpRubber> SuspBumpRubber::CreateSampleImperial() {
  return MakeSample(kNewtonsPerPound, kMillimetresPerInch, eUCForce_lb, eUCDisplacement_in);
}

void SuspBumpRubber::TestsRun(bku::TestList& failed, bku::TestList& passed) {
  SuspBumpRubber blank;
  blank.Initialise();
  MLibDataClass::SelfTestSerialise("BumpRubber.rub", failed, passed, *CreateSampleMetric(), blank);
  MLibDataClass::SelfTestSerialise("BumpRubber.rub", failed, passed, *CreateSampleImperial(), blank);
}

}  // namespace velmora
