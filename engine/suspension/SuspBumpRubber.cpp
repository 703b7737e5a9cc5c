// The bump rubber component: data pairs with their unit conversions, the force lookup, the
// "BUMPRUBBER 2.0" file, comparison, validation and the write-and-read-back self-test.
#include "suspension/SuspBumpRubber.h"

#include "foundation/FieldIndex.h"
#include "foundation/MLibDataClass.h"
#include "foundation/NumericTools.h"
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

// Numbering starts at 1, so the first pair is "TABLE 1". The writer, the reader and VisitFields
// all build their keys here, which keeps the three in step.
std::string TableKey(int32_t i) { return "TABLE " + std::to_string(i); }

FieldInfo CountInfo() {
  FieldInfo info;
  info.key = "N ITEMS";
  info.kind = FieldKind::Integer;
  return info;
}

// The origin at index 0 is not written, so the count equals the number of "TABLE" fields that
// follow. Each field holds force first and compression second, the order ReadPairs relies on: the
// metric sample gives a count of 5, then "TABLE 1" with 50 and 2.
void WritePairs(const SuspBumpRubber::Data& d, bku::CFileStream& fs) {
  fs.AddField("N ITEMS", Variant(d.pointCount));
  for (int32_t i = 1; i <= d.pointCount; ++i) susp_fields::WriteNumbers(fs, TableKey(i), {d.force(i), d.displacement(i)});
}

// The pairs: a count, then one field of force and compression per pair. The count is checked against
// the fields the text holds before anything is allocated, and the pairs are found through one index.
void ReadPairs(SuspBumpRubber::Data& d, const ReadContext& context) {
  const FieldIndex index(context.stream);
  const int32_t n = susp_fields::ReadCount(context, index, CountInfo());
  // Bounds 0 to n leave a place for the origin at index 0, which the loop below does not assign.
  DoubleArray force(Bounds{0, n});
  DoubleArray displacement(Bounds{0, n});
  for (int32_t i = 1; i <= n; ++i) {
    const std::string key = TableKey(i);
    const std::vector<std::string_view> pair = susp_fields::RequireParts(index, key, 2);
    force(i) = index.NumberOf(key, pair[0]);
    displacement(i) = index.NumberOf(key, pair[1]);
  }
  // The work above is done on locals, so an error raised for a missing field, a short pair or a
  // bad number leaves `d` as it was.
  d.pointCount = n;
  d.force = std::move(force);
  d.displacement = std::move(displacement);
}

// A difference in count settles the result before either table is looked at.
bool PairsDiffer(const SuspBumpRubber::Data& a, const SuspBumpRubber::Data& b) {
  return a.pointCount != b.pointCount || MLibDataClass::TablesDiffer(a.force, b.force, 3) ||
         MLibDataClass::TablesDiffer(a.displacement, b.displacement, 3);
}

}  // namespace

const FieldList<SuspBumpRubber::Data>& SuspBumpRubber::Fields() {
  using F = FieldList<Data>;
  static const F fields{
      F::Number("HEIGHT", kFreeHeight).Compare(3),
      // Custom: one numbered pair per item of the count.
      F::Custom("N ITEMS", WritePairs, ReadPairs, PairsDiffer),
  };
  return fields;
}

// Equal to Initialise on a constructed rubber: description and path are empty, and it has no Refresh of its own.
SuspBumpRubber::SuspBumpRubber() : data_(DefaultData()) { TakeInitialSnapshot(); }

// The defaults are built on the first call and handed out by const reference; the constructor
// copies them, so changing one rubber cannot alter them.
const SuspBumpRubber::Data& SuspBumpRubber::DefaultData() {
  static const Data data;
  return data;
}

// The position is not among the file's fields, so it is carried over here. Going through
// SetPosition gives the new object the matching name as well.
std::unique_ptr<DataComponent> SuspBumpRubber::NewObject() const {
  auto fresh = std::make_unique<SuspBumpRubber>();
  fresh->SetPosition(position_);
  return fresh;
}

// The name is derived from the position, so the two are set together; assigning position_ alone
// would leave Name() out of date.
void SuspBumpRubber::SetPosition(int32_t anPosition) {
  position_ = anPosition;
  name_ = MLibDataClass::PositionName(anPosition, true) + " BumpRubber";
}

void SuspBumpRubber::VisitFields(FieldVisitor& visitor) {
  Component<SuspBumpRubber>::VisitFields(visitor);
  // Each FieldInfo points at key text held in visitedKeys_, so a description kept from an earlier
  // walk becomes invalid here. Without the clearing, the store would grow with every walk.
  visitedKeys_.Clear();
  for (int32_t i = 1; i <= data_.pointCount; ++i) {
    // Both numbers of a pair go under the same key; the units class is what tells force from
    // compression.
    visitor.Number(visitedKeys_.Item(TableKey(i), FieldKind::Number, 3, eUCForce), data_.force(i));
    visitor.Number(visitedKeys_.Item(TableKey(i), FieldKind::Number, 3, eUCDisplacement), data_.displacement(i));
  }
}

DoubleArray SuspBumpRubber::ForceDisplacementTable(int32_t aeForceUnitsName, int32_t aeDisplacementUnitsName) const {
  const UnitsConverter& units = Units();
  DoubleArray t(Bounds{0, data_.pointCount}, Bounds{0, 1});
  // The loop starts at 0 to include the origin, so a rubber without pairs still gives a table of
  // one row.
  for (int32_t i = 0; i <= data_.pointCount; ++i) {
    t(i, 0) = units.CExtVal(data_.force(i), eUCForce, aeForceUnitsName);
    t(i, 1) = units.CExtVal(data_.displacement(i), eUCDisplacement, aeDisplacementUnitsName);
  }
  return t;
}

void SuspBumpRubber::SetForceDisplacementTable(const DoubleArray& table, int32_t aeForceUnitsName,
                                               int32_t aeDisplacementUnitsName) {
  if (table.Rank() != 2) platform::RaiseSubscriptOutOfRange();
  const UnitsConverter& units = Units();
  // The upper row bound, not the number of rows, is the pair count: rows 0 to 5 give 5 pairs, and
  // a table ending at row 0 gives none. A negative bound is treated as 0 below.
  const int32_t n = table.UBound(1);
  DoubleArray force(Bounds{0, n < 0 ? 0 : n});
  DoubleArray displacement(Bounds{0, n < 0 ? 0 : n});
  for (int32_t i = 1; i <= n; ++i) {
    force(i) = units.CIntVal(table(i, 0), eUCForce, aeForceUnitsName);
    displacement(i) = units.CIntVal(table(i, 1), eUCDisplacement, aeDisplacementUnitsName);
  }
  // The members are replaced after every row has been converted, so an error raised in the loop
  // leaves the old pairs in place.
  data_.force = std::move(force);
  data_.displacement = std::move(displacement);
  data_.pointCount = n < 0 ? 0 : n;
}

double SuspBumpRubber::FreeHeight(int32_t aeUnitsName) const { return kFreeHeight.Get(data_, Units(), aeUnitsName); }

void SuspBumpRubber::SetFreeHeight(double value, int32_t aeUnitsName) {
  kFreeHeight.Set(data_, value, Units(), aeUnitsName);
}

double SuspBumpRubber::FindForce(double compression) const {
  // This return keeps the extrapolation on the loaded side: no negative force for a negative
  // compression. It also covers a rubber without pairs, whose arrays hold index 0 alone and so
  // have no segment to extend.
  if (compression <= 0 || data_.pointCount <= 0) return 0;
  // With the metric sample, 3 mm lies halfway between 2 mm (50 N) and 4 mm (100 N) and gives 75 N.
  // At 12 mm the last segment's slope, (340.2 - 259.8) / 2 = 40.2 N/mm, is carried on: 340.2 + 2 *
  // 40.2 = 420.6 N.
  return Interpolation().OneDLinearInterpolate(bku::eInterpExtrapolate, data_.displacement, data_.force,
                                               compression);
}

// --- validation -------------------------------------------------------------------------------

void SuspBumpRubber::Validate(std::string& status) const {
  using MLibDataClass::CheckInBounds;
  const Data& d = data_;
  CheckInBounds(Variant(d.freeHeight), "Free height", status, bku::evcGreaterThan, Variant(0));
  // The bound is strict, so one pair is reported and two are the least that pass.
  CheckInBounds(Variant(d.pointCount), "Number of data pairs", status, bku::evcGreaterThan, Variant(1));
  for (int32_t i = 1; i <= d.pointCount; ++i) {
    const std::string index = platform::SignedNumberText(static_cast<double>(i));
    CheckInBounds(Variant(d.force(i)), "Force value" + index, status, bku::evcGreaterThan, Variant(0));
    CheckInBounds(Variant(d.displacement(i)), "Displacement value" + index, status, bku::evcGreaterThan, Variant(0));
    // Each pair is held against the one before it, the first against the origin. Both columns must
    // rise strictly, so compressions of 4 and 4 are reported; they would leave a segment of no
    // length to interpolate over.
    CheckInBounds(Variant(d.force(i)), "Force value" + index, status, bku::evcGreaterThan, Variant(d.force(i - 1)));
    CheckInBounds(Variant(d.displacement(i)), "Displacement value" + index, status, bku::evcGreaterThan,
                  Variant(d.displacement(i - 1)));
  }
}

// --- self-test --------------------------------------------------------------------------------

namespace {

constexpr double kSampleForces[] = {50, 100, 180.4, 259.8, 340.2};      // [N]
constexpr double kSampleCompressions[] = {2, 4, 6, 8, 10};             // [mm]
constexpr double kSampleFreeHeight = 30.1;                             // [mm]
constexpr double kNewtonsPerPound = 4.448222;
constexpr double kMillimetresPerInch = 25.4;

// The scales are divisors that turn newtons and millimetres into the units named by the last two
// arguments, so scale and unit must be passed as a matching pair. For pounds and inches the first
// pair becomes about 11.24 lb (50 / 4.448222) and 0.0787 in (2 / 25.4).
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
  // The table is read out and set again in the same units, taking the values through both
  // conversions once more. The getter returns a separate table, so the setter does not overwrite
  // what it is reading.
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

void SuspBumpRubber::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) {
  SuspBumpRubber blank;
  blank.Initialise();
  // The sample is a temporary that lives until the call ends, so dereferencing it in the argument
  // list is valid. Both calls use the same file name, so the imperial entry has to match the
  // metric one once converted.
  MLibDataClass::SelfTestSerialise(run, "BumpRubber.rub", failed, passed, *CreateSampleMetric(), blank);
  MLibDataClass::SelfTestSerialise(run, "BumpRubber.rub", failed, passed, *CreateSampleImperial(), blank);
}

}  // namespace velmora
