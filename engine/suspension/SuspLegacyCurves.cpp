// The older rocker and camber tables: pairs with their unit conversions, the "VELRATIO 2.0" and
// "CAMBER 1.0" files, comparison, validation, lookups and the write-and-read-back self-tests.
#include "suspension/SuspLegacyCurves.h"

#include <type_traits>

#include "foundation/FieldIndex.h"
#include "foundation/MLibDataClass.h"
#include "foundation/NumericTools.h"
#include "platform/Error.h"
#include "utilities/CFileStream.h"
#include "utilities/CInterpolate.h"

namespace velmora {

namespace {

using platform::Bounds;
using platform::DoubleArray;
using platform::Variant;

constexpr const char* kCrLf = "\r\n";

std::string ItemKey(int32_t k) { return "ITEM " + std::to_string(k); }

// The keys run from ITEM 1 to the count, matching both the 1-based arrays and the keys ReadPairs
// asks for. Without pairs only a count of 0 is written, and the [0..0] placeholder element never
// reaches the file.
void WritePairs(const SuspCurveData& d, bku::CFileStream& fs) {
  fs.AddField("DATA COUNT", Variant(d.pairCount));
  for (int32_t k = 1; k <= d.pairCount; ++k) susp_fields::WriteNumbers(fs, ItemKey(k), {d.lengths(k), d.values(k)});
}

// A count, then one field of strut length and value per pair: the count is checked against the fields
// the text holds before anything is allocated, and the pairs are found through one index.
void ReadPairs(SuspCurveData& d, const ReadContext& context) {
  const FieldIndex index(context.stream);
  FieldInfo count;
  count.key = "DATA COUNT";
  count.kind = FieldKind::Integer;
  const int32_t n = susp_fields::ReadCount(context, index, count);
  // A count of 0 gives the same [0..0] shape that SuspCurveData starts with, because Bounds{1, 0}
  // would describe no element at all.
  DoubleArray lengths(n > 0 ? Bounds{1, n} : Bounds{0, 0});
  DoubleArray values(n > 0 ? Bounds{1, n} : Bounds{0, 0});
  for (int32_t k = 1; k <= n; ++k) {
    const std::string key = ItemKey(k);
    const std::vector<std::string_view> pair = susp_fields::RequireParts(index, key, 2);
    lengths(k) = index.NumberOf(key, pair[0]);
    values(k) = index.NumberOf(key, pair[1]);
  }
  // The data is replaced only once every pair has been parsed, so an exception from the loop
  // leaves the former count and arrays together and unchanged.
  d.pairCount = n;
  d.lengths = std::move(lengths);
  d.values = std::move(values);
}

// The count is compared first, and unequal counts settle the answer before either table is looked
// at.
bool PairsDiffer(const SuspCurveData& a, const SuspCurveData& b) {
  return a.pairCount != b.pairCount || MLibDataClass::TablesDiffer(a.lengths, b.lengths, 3) ||
         MLibDataClass::TablesDiffer(a.values, b.values, 3);
}

}  // namespace

// The static list is built on the first call and exists once per Derived, so the returned
// reference stays valid for the rest of the run.
template <class Derived>
const FieldList<SuspCurveData>& SuspCurve<Derived>::Fields() {
  using F = FieldList<Data>;
  // Custom: one numbered pair per point of the count.
  static const F fields{F::Custom("DATA COUNT", WritePairs, ReadPairs, PairsDiffer)};
  return fields;
}

template <class Derived>
void SuspCurve<Derived>::VisitFields(FieldVisitor& visitor) {
  visitedKeys_.Clear();
  for (int32_t k = 1; k <= data_.pairCount; ++k) {
    // Length and value of a pair are reported under the same ITEM key, length first as in the
    // file. Only the length carries a displacement unit.
    visitor.Number(visitedKeys_.Item(ItemKey(k), FieldKind::Number, 3, eUCDisplacement), data_.lengths(k));
    visitor.Number(visitedKeys_.Item(ItemKey(k), FieldKind::Number, 3), data_.values(k));
  }
}

// Pair k lands in row k - 1 with the value before the length, the reverse of the file's order.
// Without pairs the loop fills nothing and the single row remains; handing that table to SetTable
// would store one pair, since the row count there comes from the bounds.
template <class Derived>
DoubleArray SuspCurve<Derived>::Table(int32_t aeUnitsName) const {
  const int32_t n = data_.pairCount;
  DoubleArray t(Bounds{0, n > 0 ? n - 1 : 0}, Bounds{0, 1});
  for (int32_t k = 1; k <= n; ++k) {
    t(k - 1, 0) = data_.values(k);
    t(k - 1, 1) = this->Units().CExtVal(data_.lengths(k), eUCDisplacement, aeUnitsName);
  }
  return t;
}

template <class Derived>
void SuspCurve<Derived>::SetTable(const DoubleArray& table, int32_t aeUnitsName) {
  // The rank is tested first because the later tests use two subscripts. A table with bounds
  // [0..4] by [0..1] passes and yields five pairs; one whose rows start at 1 is refused.
  if (table.Rank() != 2 || table.LBound(1) != 0 || !table.Contains(table.UBound(1), 1) || !table.Contains(0, 0))
    platform::RaiseSubscriptOutOfRange();
  const int32_t n = table.UBound(1) + 1;
  // New arrays are filled before the members are touched, so a failing unit conversion leaves the
  // old pairs intact.
  DoubleArray lengths(Bounds{1, n});
  DoubleArray values(Bounds{1, n});
  for (int32_t k = 1; k <= n; ++k) {
    values(k) = table(k - 1, 0);
    lengths(k) = this->Units().CIntVal(table(k - 1, 1), eUCDisplacement, aeUnitsName);
  }
  data_.pairCount = n;
  data_.lengths = std::move(lengths);
  data_.values = std::move(values);
}

// Two or more pairs are needed to interpolate, so none gives 0 and one gives its value at every
// length. With the rocker sample, 265.0 mm lies halfway between 263.4 and 266.6 and gives 1.015,
// while 280 mm is clipped to 0.98. With the camber sample extended, 275.0 mm continues the last
// segment to -0.5. The lengths must rise, which CheckPairs reports on and SetTable does not test.
template <class Derived>
double SuspCurve<Derived>::ValueAt(double strutLength, bool extend) const {
  if (data_.pairCount < 1) return 0;
  if (data_.pairCount == 1) return data_.values(1);
  return Interpolation().OneDLinearInterpolate(
      extend ? bku::eInterpExtrapolate : bku::eInterpClip, data_.lengths, data_.values, strutLength);
}

// Messages are appended to whatever the string already holds, and all the checks run even after
// one has failed. Camber passes false for valuesPositive because its angles may be negative.
template <class Derived>
void SuspCurve<Derived>::CheckPairs(std::string& problems, bool valuesPositive) const {
  const Data& d = data_;
  if (!(d.pairCount > 1)) problems += std::string("* Number of data pairs must be greater than 1") + kCrLf;
  for (int32_t k = 1; k <= d.pairCount; ++k) {
    // The negated comparison also catches NaN, which a plain "<= 0" would let through.
    if (valuesPositive && !(d.values(k) > 0))
      problems += "* Ratio value " + std::to_string(k) + " must be greater than 0" + kCrLf;
    if (!(d.lengths(k) > 0)) problems += "* Length value " + std::to_string(k) + " must be greater than 0" + kCrLf;
  }
  for (int32_t k = 2; k <= d.pairCount; ++k) {
    // Equal neighbours count as not rising, since they would leave a segment of zero width. The
    // message is given once, at the first such pair.
    if (!(d.lengths(k) > d.lengths(k - 1))) {
      problems += std::string("* Length values must be monotonic positive") + kCrLf;
      break;
    }
  }
}

// The member bodies are visible only in this source file, so each derived class needs its
// instantiation here for other sources to link.
template class SuspCurve<SuspRocker>;
template class SuspCurve<SuspCamber>;

// --- rocker -----------------------------------------------------------------------------------

std::unique_ptr<DataComponent> SuspRocker::CloneComponent() const {
  // Each step has its own try block, so a failure in one does not keep the next from running.
  // Dirtiness is copied last, after the steps that might change it.
  auto copy = std::make_unique<SuspRocker>();
  try {
    copy->SetState(State());
  } catch (...) {
  }
  try {
    copy->Refresh();
  } catch (...) {
  }
  try {
    copy->SetIsDirty(IsDirty());
  } catch (...) {
  }
  return copy;
}

// --- self-tests -------------------------------------------------------------------------------

namespace {

constexpr double kMillimetresPerInch = 25.4;

// Both arrays share N, so samples of unequal length do not compile. Dividing by lengthScale turns
// millimetres into setUnits: 260.2 / 25.4 is about 10.244 in. Setting, reading back and setting
// again takes the lengths through both unit conversions.
template <class T, std::size_t N>
std::unique_ptr<T> MakeSample(const double (&values)[N], const double (&lengths)[N], double lengthScale,
                              int32_t setUnits, int32_t readBackUnits) {
  auto sample = std::make_unique<T>();
  sample->Initialise();
  sample->SetDescription("sample data");
  DoubleArray t(Bounds{0, static_cast<int32_t>(N) - 1}, Bounds{0, 1});
  for (std::size_t k = 0; k < N; ++k) {
    t(static_cast<int32_t>(k), 0) = values[k];
    t(static_cast<int32_t>(k), 1) = lengths[k] / lengthScale;
  }
  // The table accessors are named differently in the two classes, so only the branch for T may be
  // compiled.
  if constexpr (std::is_same_v<T, SuspRocker>) {
    sample->SetRatioLengthTable(t, setUnits);
    sample->SetRatioLengthTable(sample->RatioLengthTable(readBackUnits), readBackUnits);
  } else {
    sample->SetCamberLengthTable(t, setUnits);
    sample->SetCamberLengthTable(sample->CamberLengthTable(readBackUnits), readBackUnits);
  }
  return sample;
}

constexpr double kRockerRatios[] = {1.0, 1.02, 1.01, 0.99, 0.98};
constexpr double kRockerLengths[] = {260.2, 263.4, 266.6, 270.0, 273.3};  // [mm]
constexpr double kCambers[] = {-1.0, -0.9, -0.8, -0.7, -0.6};              // [deg]
constexpr double kCamberLengths[] = {256.7, 260.3, 263.9, 267.4, 271.2};  // [mm]

}  // namespace

std::unique_ptr<SuspRocker> SuspRocker::CreateSampleMm() {
  return MakeSample<SuspRocker>(kRockerRatios, kRockerLengths, 1.0, eUCDisplacement_mm, eUCDisplacement_mm);
}

std::unique_ptr<SuspRocker> SuspRocker::CreateSampleIn() {
  return MakeSample<SuspRocker>(kRockerRatios, kRockerLengths, kMillimetresPerInch, eUCDisplacement_in,
                                eUCDisplacement_in);
}

void SuspRocker::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) {
  SuspRocker blank;
  // The sample is a temporary that lives until the end of this statement. The same blank object
  // serves both runs.
  MLibDataClass::SelfTestSerialise(run, "rocker.roc", failed, passed, *CreateSampleMm(), blank);
  MLibDataClass::SelfTestSerialise(run, "rocker.roc", failed, passed, *CreateSampleIn(), blank);
}

std::unique_ptr<SuspCamber> SuspCamber::CreateSampleMm() {
  return MakeSample<SuspCamber>(kCambers, kCamberLengths, 1.0, eUCDisplacement_mm, eUCDisplacement_mm);
}

std::unique_ptr<SuspCamber> SuspCamber::CreateSampleIn() {
  // Entered in inches, read back and entered again in millimetres.
  return MakeSample<SuspCamber>(kCambers, kCamberLengths, kMillimetresPerInch, eUCDisplacement_in,
                                eUCDisplacement_mm);
}

void SuspCamber::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) {
  SuspCamber blank;
  MLibDataClass::SelfTestSerialise(run, "Camber.cam", failed, passed, *CreateSampleMm(), blank);
  // This sample matches the millimetre one apart from rounding, because lengths are held in
  // millimetres whichever unit they were entered in; both can therefore use one file name.
  MLibDataClass::SelfTestSerialise(run, "Camber.cam", failed, passed, *CreateSampleIn(), blank);
}

}  // namespace velmora
