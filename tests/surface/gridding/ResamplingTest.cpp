// Resampling settings and the resamplers' parameter objects: defaults, checks, the automatic
// rectangle, intervals, change events (with their persisted names) and the interpolator contract's
// input holder.
#include "gridding/Resampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "gridding/IInterpolator.h"

namespace {

using bksurface::Resampling;
using testing_support::Catch;

// Records the names a PropertyChanged event raises.
struct Recorder {
  std::vector<std::string> names;
  template <class Source>
  explicit Recorder(Source& source) {
    // The subscription keeps this recorder's address, so the recorder must stay where it is and
    // outlive the source's last event.
    source.PropertyChanged.Subscribe([this](const std::string& name) { names.push_back(name); });
  }
};

Resampling& Defaulted(Resampling& r) {
  r.ApplyDefaults();
  return r;
}

// Construction and ApplyDefaults are two separate states: the parent already has usable values
// when built, whereas its children become usable only after the call.
TEST(Resampling, DefaultsAndChildDefaults) {
  Resampling fresh;
  EXPECT_TRUE(fresh.AutoRange());
  EXPECT_EQ(fresh.IntervalCount(), 10);
  EXPECT_EQ(fresh.ResamplerType(), bksurface::bkcResamplerTypeNone);
  EXPECT_EQ(fresh.XInterval(), 0.0);
  EXPECT_EQ(fresh.InverseDistance().WeightingPower(), 0.0);  // children hold zeros until ApplyDefaults
  EXPECT_FALSE(fresh.Kriging().BlockMode());
  EXPECT_FALSE(fresh.NNGridR().Extrap());
  // Subscribing before the three setters gives a count of three, one for each real change, so an
  // event from ApplyDefaults would show up as a fourth.
  Recorder events(fresh);
  fresh.SetXMax(4);
  fresh.SetAutoRange(false);
  fresh.SetResamplerType(bksurface::bkcResamplerTypeKriging);
  fresh.ApplyDefaults();
  EXPECT_EQ(events.names.size(), 3u);  // ApplyDefaults raises nothing
  EXPECT_TRUE(fresh.AutoRange());
  EXPECT_EQ(fresh.XMax(), 0.0);
  EXPECT_EQ(fresh.ResamplerType(), bksurface::bkcResamplerTypeNone);
  EXPECT_EQ(fresh.InverseDistance().WeightingPower(), 2.0);
  const bksurface::Kriging& k = fresh.Kriging();
  EXPECT_TRUE(k.AutoSetRange());
  EXPECT_TRUE(k.BlockMode());
  EXPECT_EQ(k.ModelSemiVariogram(), bksurface::bkcKrigingMSVLinear);
  EXPECT_EQ(k.Nugget(), 1.0);
  EXPECT_EQ(k.Range(), 1.0);
  EXPECT_EQ(k.Sill(), 2.0);
  const bksurface::NNGridR& nn = fresh.NNGridR();
  EXPECT_FALSE(nn.UseGradients());
  EXPECT_EQ(nn.Taughtness(), 0.0);
  // BI is the stored form of the tautness: 0 corresponds to BI 1.
  EXPECT_EQ(nn.BI(), 1.0);
  EXPECT_EQ(nn.BJ(), 3.0);
  EXPECT_EQ(nn.MagX(), 1);
  EXPECT_EQ(nn.MagZ(), 1);
  EXPECT_TRUE(nn.Extrap());
  EXPECT_EQ(nn.HoriLap(), 1.0);
  EXPECT_EQ(nn.VertLap(), 1.0);
  EXPECT_EQ(nn.Floor(), 0.0);
  EXPECT_FALSE(nn.ClipToFloor());
}

TEST(Resampling, IntervalCountIsCheckedAndDrivesTheIntervals) {
  Resampling r;
  Defaulted(r);
  // The automatic rectangle has to be off first, or the limits set next would be replaced by the
  // data extents.
  r.SetAutoRange(false);
  r.SetXMin(-2);
  r.SetXMax(3);
  r.SetYMax(10);
  // (3 - (-2)) / 10 = 0.5 in x; y runs from its default 0 to 10, which gives 1.
  EXPECT_DOUBLE_EQ(r.XInterval(), 0.5);
  EXPECT_DOUBLE_EQ(r.YInterval(), 1.0);
  Recorder events(r);
  // A refused count must leave the old one in place and raise no event, which the list at the end
  // confirms.
  for (const int32_t bad : {0, -1, INT32_MIN}) {
    const testing_support::Raised raised = Catch([&] { r.SetIntervalCount(bad); });
    EXPECT_EQ(raised.number, 5) << bad;
    EXPECT_EQ(raised.source, "Resampling");
    EXPECT_EQ(raised.description, "Invalid procedure call or argument");
    EXPECT_EQ(r.IntervalCount(), 10);
  }
  r.SetIntervalCount(10);  // equal: nothing
  r.SetIntervalCount(4);
  // The intervals are up to date right after the setter: 5 / 4 = 1.25 and 10 / 4 = 2.5.
  EXPECT_DOUBLE_EQ(r.XInterval(), 1.25);
  EXPECT_DOUBLE_EQ(r.YInterval(), 2.5);
  EXPECT_EQ(events.names, (std::vector<std::string>{"IntervalCount"}));
}

TEST(Resampling, AutomaticRectangleFollowsTheDataExtents) {
  Resampling r;
  Defaulted(r);
  Recorder events(r);
  // Four limits move in this call, yet listeners get a single "Limits" event rather than one per
  // limit.
  r.SetDataLimits(2, 12, -1, 4);
  EXPECT_EQ(r.XMin(), 2.0);
  EXPECT_EQ(r.XMax(), 12.0);
  EXPECT_EQ(r.YMin(), -1.0);
  EXPECT_EQ(r.YMax(), 4.0);
  EXPECT_DOUBLE_EQ(r.XInterval(), 1.0);
  EXPECT_DOUBLE_EQ(r.YInterval(), 0.5);
  r.SetDataLimits(2, 12, -1, 4);  // unchanged: nothing
  EXPECT_EQ(events.names, (std::vector<std::string>{"Limits"}));
  r.SetXMin(0);  // undone at once, but reported
  EXPECT_EQ(r.XMin(), 2.0);
  EXPECT_EQ(events.names.back(), "XMin");
  r.SetDataLimits(2, 12, -1, 5);
  EXPECT_EQ(r.YMax(), 5.0);
  EXPECT_EQ(events.names.back(), "Limits");
  EXPECT_EQ(events.names.size(), 3u);
  // With the automatic rectangle off the limits stay as set, also when the data move.
  r.SetAutoRange(false);
  r.SetXMin(0);
  r.SetXMax(20);
  // The new extents are remembered and reported even though the rectangle ignores them; switching
  // the automatic rectangle back on below relies on that.
  r.SetDataLimits(5, 6, 7, 8);
  EXPECT_EQ(r.XMin(), 0.0);
  EXPECT_EQ(r.XMax(), 20.0);
  EXPECT_DOUBLE_EQ(r.XInterval(), 2.0);
  // Back on, the rectangle jumps to the data.
  r.SetAutoRange(true);
  EXPECT_EQ(r.XMin(), 5.0);
  EXPECT_EQ(r.YMax(), 8.0);
  // The x extents 5 to 6 over 10 intervals give 0.1.
  EXPECT_DOUBLE_EQ(r.XInterval(), 0.1);
  // The second "Limits" comes from YMax moving to 5, and the last from the extents handed in while
  // the automatic rectangle was off. Limits overwritten by the automatic rectangle raise no events
  // of their own.
  EXPECT_EQ(events.names, (std::vector<std::string>{"Limits", "XMin", "Limits", "AutoRange", "XMin", "XMax", "Limits",
                                                    "AutoRange"}));
  // The first extents ever handed in count as a change, whatever they are.
  Resampling other;
  Defaulted(other);
  Recorder first(other);
  // All zeros equals what the object already holds, so comparing values alone would miss this
  // change.
  other.SetDataLimits(0, 0, 0, 0);
  EXPECT_EQ(first.names, (std::vector<std::string>{"Limits"}));
}

TEST(Resampling, EventNamesOfEveryPropertyAndOfTheChildren) {
  Resampling r;
  Defaulted(r);
  // Switched off before the recorder is attached, so this change stays out of the expected list
  // and the limits set below are kept.
  r.SetAutoRange(false);
  Recorder events(r);
  r.SetResamplerType(bksurface::bkcResamplerTypeKriging);
  r.SetResamplerType(bksurface::bkcResamplerTypeKriging);
  r.SetResamplerType(static_cast<bksurface::EResamplerType>(7));  // stored unchecked
  EXPECT_EQ(r.ResamplerType(), 7);
  r.SetXMax(1);
  r.SetYMin(-1);
  r.SetYMax(1);
  r.SetYMax(1);
  r.SetXMin(std::numeric_limits<double>::quiet_NaN());  // neither smaller nor larger: no change
  // Changes in the children arrive through the parent's event under the bare property name, with
  // no prefix telling which child raised them.
  r.Kriging().SetNugget(0.5);
  r.Kriging().SetRange(3);
  r.Kriging().SetSill(2);  // equal
  r.Kriging().SetBlockMode(false);
  r.Kriging().SetAutoSetRange(false);
  r.Kriging().SetModelSemiVariogram(bksurface::bkcKrigingMSVGaussian);
  r.InverseDistance().SetWeightingPower(3);
  r.NNGridR().SetUseGradients(true);
  // The tautness is reported as "BI", the value actually stored, which goes from 1 to 1.5 here.
  r.NNGridR().SetTaughtness(0.25);
  r.NNGridR().SetFloor(-2);
  r.NNGridR().SetMagY(3);
  r.NNGridR().SetExtrap(true);  // equal
  // The spelling "ResamperType" is deliberate to keep: the same text serves as the key in the
  // property bag. Repeated or equal values add no entry, which is why it occurs twice for three
  // calls.
  EXPECT_EQ(events.names,
            (std::vector<std::string>{"ResamperType", "ResamperType", "XMax", "YMin", "YMax", "Nugget", "Range",
                                      "BlockMode", "AutoSetRange", "ModelSemiVariogram", "Weighting", "IGrad", "BI",
                                      "Floor", "MagY"}));
  // The NaN was dropped without an error, so the default limit is still there.
  EXPECT_EQ(r.XMin(), 0.0);
  EXPECT_EQ(r.Kriging().ModelSemiVariogram(), bksurface::bkcKrigingMSVGaussian);
}

TEST(InverseDistance, WeightingPowerMustNotBeNegative) {
  bksurface::InverseDistance settings;
  settings.ApplyDefaults();
  Recorder events(settings);
  struct Case {
    double value;
    bool accepted;
  };
  // The check has a tiny tolerance: -1e-17 passes and is stored unrounded, while -2.3e-16 is
  // refused.
  const Case cases[] = {{-1, false}, {-2.3e-16, false}, {-1e-17, true}, {0, true}, {0.5, true}, {1e300, true}};
  for (const Case& c : cases) {
    // No case uses 2, so starting from it makes each accepted value a real change and lets a
    // refused one be recognised by the 2 left behind. Clearing afterwards removes the event of
    // this reset.
    settings.SetWeightingPower(2.0);
    events.names.clear();
    const testing_support::Raised raised = Catch([&] { settings.SetWeightingPower(c.value); });
    if (c.accepted) {
      EXPECT_EQ(raised.number, 0) << c.value;
      EXPECT_EQ(settings.WeightingPower(), c.value);
      EXPECT_EQ(events.names, (std::vector<std::string>{"Weighting"}));
    } else {
      EXPECT_EQ(raised.number, 5) << c.value;
      EXPECT_EQ(raised.source, "bkSurface.InverseDistance");
      EXPECT_EQ(raised.description, "Weighting power must be greater than or equal to 0");
      EXPECT_EQ(settings.WeightingPower(), 2.0);
      EXPECT_TRUE(events.names.empty());
    }
  }
  events.names.clear();
  settings.SetWeightingPower(settings.WeightingPower());
  EXPECT_TRUE(events.names.empty());
}

TEST(NNGridR, TautnessIsClampedAndKeptAsBI) {
  bksurface::NNGridR settings;
  settings.ApplyDefaults();
  Recorder events(settings);
  struct Case {
    double set, bi, readBack;
  };
  // The value is clamped to 0 to 1 and kept as BI = 1 + 2t, so 0.25 becomes 1.5 and reads back as
  // (1.5 - 1) / 2 = 0.25. These numbers are exact in binary, which permits plain equality.
  const Case cases[] = {{1.5, 3.0, 1.0}, {-0.2, 1.0, 0.0}, {0.25, 1.5, 0.25}, {1.0, 3.0, 1.0}, {0.0, 1.0, 0.0}};
  for (const Case& c : cases) {
    settings.SetTaughtness(c.set);
    EXPECT_EQ(settings.BI(), c.bi) << c.set;
    EXPECT_EQ(settings.Taughtness(), c.readBack) << c.set;
  }
  // BI went 1 -> 3 -> 1 -> 1.5 -> 3 -> 1: one event per change.
  EXPECT_EQ(events.names, (std::vector<std::string>(5, "BI")));
  events.names.clear();
  settings.SetTaughtness(-5);  // clamps to 0: BI stays 1
  EXPECT_TRUE(events.names.empty());
}

TEST(IInterpolator, HoldsCopiesOfTheInputAndRefusesBadCounts) {
  bksurface::IInterpolator holder;
  // Starting at -1 shows that an empty holder really writes its count of 0.
  int32_t count = -1;
  platform::DoubleArray x, y, z;
  holder.GetInputData(count, x, y, z);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(x.IsAllocated());
  platform::DoubleArray px = platform::DoubleArray::FromList({1, 2, 3});
  const platform::DoubleArray py = platform::DoubleArray::FromList({4, 5, 6});
  const platform::DoubleArray pz = platform::DoubleArray::FromList({7, 8, 9});
  holder.SetInputData(3, px, py, pz);
  px(0) = 100;  // a copy was stored
  holder.GetInputData(count, x, y, z);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(x(0), 1.0);
  EXPECT_EQ(y(2), 6.0);
  EXPECT_EQ(z(1), 8.0);
  struct Case {
    int32_t count;
    platform::DoubleArray x;
    int32_t number;
  };
  // A count below 1 raises 5. An x array that does not cover indexes 0 to count - 1 raises 9:
  // three values for a count of 4, a list that begins at index 1, or an unallocated array.
  const Case cases[] = {
      {0, px, 5},
      {-4, px, 5},
      {4, px, 9},
      {2, platform::DoubleArray::FromList({1, 2}, 1), 9},
      {2, platform::DoubleArray(), 9},
  };
  for (const Case& c : cases) {
    const testing_support::Raised raised = Catch([&] { holder.SetInputData(c.count, c.x, py, pz); });
    EXPECT_EQ(raised.number, c.number) << c.count;
    if (c.number == 5) {
      EXPECT_EQ(raised.source, "IInterpolator");
    }
    // Reading back after each refusal shows that the input is checked before anything is stored,
    // so old and new data never mix.
    holder.GetInputData(count, x, y, z);  // left as they were, the count included
    EXPECT_EQ(count, 3);
    EXPECT_EQ(x(0), 1.0);
  }
  // The contract's grid members do nothing in the holder itself.
  holder.RefreshGrid();
  // The 42 is a marker: it survives only if the call leaves its output argument untouched.
  platform::DoubleArray gx = platform::DoubleArray::FromList({42});
  holder.GetOutputData(gx, y, z);
  EXPECT_EQ(gx(0), 42.0);
}

}  // namespace
