// Resampling settings and their three children in the property bag: the exact keys, a round trip
// through the bag's bytes, defaults for missing keys, no events on reading, and a failed read that
// leaves everything as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "format/PropertyBag.h"
#include "gridding/Resampling.h"

namespace {

using bksurface::PropertyBag;
using bksurface::PropertyType;
using bksurface::Resampling;
using testing_support::Catch;

struct Recorder {
  std::vector<std::string> names;
  explicit Recorder(Resampling& source) {
    source.PropertyChanged.Subscribe([this](const std::string& name) { names.push_back(name); });
  }
};

// Every persisted value away from its default.
void SetEverything(Resampling& r) {
  r.ApplyDefaults();
  r.SetAutoRange(false);
  r.SetIntervalCount(7);
  r.SetResamplerType(bksurface::bkcResamplerTypeKriging);
  r.SetXMin(-3.5);
  r.SetXMax(11.25);
  r.SetYMin(0.1);
  r.SetYMax(0.30000000000000004);
  r.Kriging().SetAutoSetRange(false);
  r.Kriging().SetBlockMode(false);
  r.Kriging().SetModelSemiVariogram(bksurface::bkcKrigingMSVSpherical);
  r.Kriging().SetNugget(0.25);
  r.Kriging().SetRange(7.5);
  r.Kriging().SetSill(4);
  r.InverseDistance().SetWeightingPower(3.5);
  r.NNGridR().SetUseGradients(true);
  r.NNGridR().SetTaughtness(0.25);
}

TEST(ResamplingPersistence, KeysTypesAndValuesAsWritten) {
  Resampling r;
  SetEverything(r);
  PropertyBag bag;
  r.WriteProperties("Datasets.DataSet1.Resampling.", bag);
  struct Expected {
    const char* key;
    PropertyType type;
    double value;
  };
  const std::string p = "Datasets.DataSet1.Resampling.";
  const Expected expected[] = {
      {"AutoRange", PropertyType::Boolean, 0},
      {"IntervalCount", PropertyType::Long, 7},
      {"ResamperType", PropertyType::Long, 2},
      {"XMax", PropertyType::Double, 11.25},
      {"XMin", PropertyType::Double, -3.5},
      {"YMax", PropertyType::Double, 0.30000000000000004},
      {"YMin", PropertyType::Double, 0.1},
      {"Kriging.AutoSetRange", PropertyType::Boolean, 0},
      {"Kriging.BlockMode", PropertyType::Boolean, 0},
      {"Kriging.ModelSemiVariogram", PropertyType::Long, 1},
      {"Kriging.Nugget", PropertyType::Double, 0.25},
      {"Kriging.Range", PropertyType::Double, 7.5},
      {"Kriging.Sill", PropertyType::Double, 4},
      {"InverseDistance.Weighting", PropertyType::Double, 3.5},
      {"NNGridrBI", PropertyType::Double, 1.5},
      {"NNGridrIGrad", PropertyType::Boolean, -1},
  };
  ASSERT_EQ(bag.Count(), std::size(expected));  // nothing else: no extents, no intervals, no hidden parameters
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const PropertyBag::Entry& entry = bag.Entries()[i];
    EXPECT_EQ(entry.key, p + expected[i].key);  // written exactly so, in this order
    EXPECT_EQ(entry.value.Type(), expected[i].type) << expected[i].key;
    EXPECT_EQ(entry.value.AsDouble(), expected[i].value) << expected[i].key;
  }
}

TEST(ResamplingPersistence, RoundTripThroughTheBagsBytes) {
  Resampling source;
  SetEverything(source);
  source.NNGridR().SetFloor(5);  // not kept: comes back as the reader's own value
  PropertyBag written;
  source.WriteProperties("R.", written);
  PropertyBag read;
  read.SetContents(written.Contents());

  Resampling target;
  target.ApplyDefaults();
  target.SetDataLimits(1, 2, 3, 4);
  Recorder events(target);
  target.ReadProperties("R.", read);
  EXPECT_TRUE(events.names.empty());
  EXPECT_EQ(target.Format(), source.Format());
  EXPECT_EQ(target.NNGridR().Floor(), 0.0);
  // The intervals follow what was read (AutoRange off keeps the limits read).
  EXPECT_DOUBLE_EQ(target.XInterval(), (11.25 + 3.5) / 7);
  EXPECT_DOUBLE_EQ(target.YInterval(), (0.30000000000000004 - 0.1) / 7);
  EXPECT_EQ(target.Kriging().Range(), 7.5);
  EXPECT_EQ(target.Kriging().Sill(), 4.0);
  EXPECT_EQ(target.NNGridR().Taughtness(), 0.25);
  EXPECT_TRUE(target.NNGridR().UseGradients());
}

TEST(ResamplingPersistence, MissingKeysReadAsDefaultsAndValuesAreNotChecked) {
  Resampling r;
  SetEverything(r);
  PropertyBag bag;
  bag.WriteDouble("R.Kriging.Range", 7.5);
  bag.WriteDouble("R.Kriging.Sill", 4);
  bag.WriteLong("R.IntervalCount", 0);   // the let refuses it, a read stores it
  bag.WriteLong("R.ResamperType", 9);    // outside the enumeration, stored as it is
  bag.WriteDouble("R.InverseDistance.Weighting", -1);
  r.ReadProperties("R.", bag);
  EXPECT_EQ(r.Kriging().Range(), 7.5);
  EXPECT_EQ(r.Kriging().Sill(), 4.0);
  EXPECT_EQ(r.Kriging().Nugget(), 1.0);
  EXPECT_TRUE(r.Kriging().BlockMode());
  EXPECT_TRUE(r.AutoRange());
  EXPECT_EQ(r.IntervalCount(), 0);
  EXPECT_EQ(r.ResamplerType(), 9);
  EXPECT_EQ(r.InverseDistance().WeightingPower(), -1.0);
  EXPECT_EQ(r.NNGridR().BI(), 1.0);
  EXPECT_FALSE(r.NNGridR().UseGradients());
  EXPECT_EQ(r.XMax(), 0.0);
}

TEST(ResamplingPersistence, AFailedReadChangesNothing) {
  // The bad value stands in the last child read, after every other value was worked out.
  Resampling r;
  SetEverything(r);
  const bksurface::ResamplingFormat before = r.Format();
  PropertyBag bag;
  bag.WriteBoolean("R.AutoRange", true);
  bag.WriteLong("R.IntervalCount", 3);
  bag.WriteString("R.NNGridrBI", "not a number");
  const testing_support::Raised raised = Catch([&] { r.ReadProperties("R.", bag); });
  EXPECT_EQ(raised.number, 13);
  EXPECT_NE(raised.description.find("R.NNGridrBI"), std::string::npos) << raised.description;
  EXPECT_EQ(r.Format(), before);
  EXPECT_EQ(r.IntervalCount(), 7);
}

}  // namespace
