// Axis: scale recalculation under every range and interval type, the lets with their checks and
// events, ticks, labels and the keys in the bag.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../../format/Recorder.h"
#include "TestSupport.h"
#include "control/axes/Axis.h"
#include "format/PropertyBag.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"

using namespace bksurface;
using format_test::Names;
using format_test::Recorder;
using testing_support::Catch;

namespace {

// Drives an axis through its setters, data ranges and property bag, then compares the scale it
// reaches and the event names it raises with worked values. The tests share no state. Most of them
// start from an axis with its defaults applied, and a plain one serves as the target of a bag
// read. Under an automatic range each new data range recalculates limits, interval and count
// together, so the order of calls within a test decides the result. Recorders are attached after
// the setup, so that they hold only what the step under test raised.
struct DefaultAxis : Axis {
  DefaultAxis() { ApplyDefaults(); }
};

// The doubles may differ by a few units in the last place, since limits such as 4.95 have no exact
// binary form; the count must match exactly.
void ExpectScale(const Axis& a, double min, double max, double interval, int32_t count) {
  EXPECT_DOUBLE_EQ(a.Min(), min);
  EXPECT_DOUBLE_EQ(a.Max(), max);
  EXPECT_DOUBLE_EQ(a.MajorInterval(), interval);
  EXPECT_EQ(a.MajorIntervalCount(), count);
}

}  // namespace

TEST(Axis, RoundedByCountFollowsTheDataAndKeepsTheCountItReached) {
  struct Case {
    double dataMin, dataMax, min, max, interval;
    int32_t count;
  } cases[] = {
      {0.13, 9.7, 0, 10, 1, 10},
      {0, 37, 0, 40, 4, 10},
      {-3.2, 7.9, -4, 8, 2, 6},
      {5, 5, 4.95, 5.05, 0.01, 10},
      {0, 0, -0.05, 0.05, 0.01, 10},
      {0, 23, 0, 24, 3, 8},
  };
  // Each case needs a fresh axis, because the count reached by one range is the target for the
  // next. For -3.2 ... 7.9 the interval 2 gives the indices -2 and 4, hence -4 ... 8 and 4 - (-2)
  // = 6 intervals.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataMax);
    DefaultAxis a;
    a.SetDataRange(-1, -1);  // a new data range: the defaults hold 0 ... 0 already
    Recorder r(a.ScaleChanged);
    a.SetDataRange(c.dataMin, c.dataMax);
    ExpectScale(a, c.min, c.max, c.interval, c.count);
    // One event stands for all four values, however many of them changed.
    EXPECT_EQ(r.names, Names{"AutoRangeOrIntervalValues"});
  }
  // The count reached replaces the host's: 0 ... 11 gives 6 intervals, and 0 ... 23 then aims at 6.
  DefaultAxis a;
  a.SetDataRange(0, 11);
  ExpectScale(a, 0, 12, 2, 6);
  a.SetDataRange(0, 23);
  ExpectScale(a, 0, 24, 4, 6);
}

TEST(Axis, ExactAndOffRangesAndSpacingByInterval) {
  DefaultAxis exact;
  exact.SetAutoRangeType(bkcAutoRangeExact);
  exact.SetDataRange(2, 7);
  // The limits are the data's own, and the interval is the span over the default count: (7 - 2) /
  // 10 = 0.5.
  ExpectScale(exact, 2, 7, 0.5, 10);

  DefaultAxis off;
  off.SetAutoRangeType(bkcAutoRangeOff);
  off.SetMax(1);
  off.SetMajorIntervalCount(4);
  ExpectScale(off, 0, 1, 0.25, 4);
  // Four intervals have five ticks, indexed 0 ... 4, so the last index equals the count.
  EXPECT_EQ(off.LastMajorTickIndex(), 4);
  EXPECT_DOUBLE_EQ(off.MajorTickPosition(2), 0.5);
  EXPECT_DOUBLE_EQ(off.MajorTickValue(3), 0.75);

  DefaultAxis byInterval;
  byInterval.SetAutoRangeType(bkcAutoRangeOff);
  byInterval.SetMax(10);
  byInterval.SetMajorIntervalType(bkcIntervalTypeByInterval);
  byInterval.SetMajorInterval(3);
  // 10 / 3 = 3.33 rounds to 3 intervals, and the ticks at 0, 3, 6 and 9 stop short of Max.
  EXPECT_EQ(byInterval.MajorIntervalCount(), 3);
  EXPECT_EQ(byInterval.LastMajorTickIndex(), 3);
  byInterval.SetMajorInterval(4);
  EXPECT_EQ(byInterval.MajorIntervalCount(), 2);  // 2.5 to the even 2
  EXPECT_EQ(byInterval.LastMajorTickIndex(), 2);

  DefaultAxis rounded;
  rounded.SetMajorIntervalType(bkcIntervalTypeByInterval);
  rounded.SetMajorInterval(2.1);
  rounded.SetDataRange(-2, 9);
  // The limits are whole multiples of 2.1: -2 / 2.1 goes down to -1 and 9 / 2.1 = 4.29 goes up to
  // 5, which makes 5 - (-1) = 6 intervals.
  ExpectScale(rounded, -2.1, 10.5, 2.1, 6);
}

TEST(Axis, AHostRangeUnderAnAutomaticRangeIsPutBackAtOnce) {
  DefaultAxis a;
  a.SetDataRange(0, 37);
  Recorder r(a.ScaleChanged);
  a.SetMax(100);
  EXPECT_EQ(a.Max(), 40);
  // The recalculation runs inside the let, so its event comes before the one for Max, and a
  // handler of either already finds 40.
  EXPECT_EQ(r.names, (Names{"AutoRangeOrIntervalValues", "Max"}));
}

TEST(Axis, LetsOfTheStoredValueRaiseNothingAndRefusedValuesChangeNothing) {
  DefaultAxis a;
  a.SetDataRange(0, 10);
  const AxisFormat before = a.Format();
  Recorder r(a.ScaleChanged);
  a.SetAutoRangeType(a.AutoRangeType());
  a.SetMajorIntervalType(a.MajorIntervalType());
  a.SetMajorInterval(a.MajorInterval());
  a.SetMajorIntervalCount(a.MajorIntervalCount());
  a.SetMax(a.Max());
  a.SetMin(a.Min());
  EXPECT_TRUE(r.names.empty());

  // NaN compares unequal to everything, itself included, so a test for an unchanged value cannot
  // stop it; it needs a check of its own.
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const std::function<void()> refused[] = {
      [&] { a.SetAutoRangeType(3); },  [&] { a.SetAutoRangeType(-1); }, [&] { a.SetMajorIntervalType(2); },
      [&] { a.SetMajorIntervalCount(0); }, [&] { a.SetMax(nan); },      [&] { a.SetMin(-inf); },
      [&] { a.SetMajorInterval(inf); },
  };
  // All the refused lets act on the same axis, so the checks after the loop cover their combined
  // effect.
  for (const auto& let : refused) {
    const auto raised = Catch(let);
    EXPECT_EQ(raised.number, 5);
    EXPECT_EQ(raised.source, "bkSurface.Axis");
  }
  EXPECT_TRUE(r.names.empty());
  EXPECT_EQ(a.Format().min, before.min);
  EXPECT_EQ(a.Format().max, before.max);
  EXPECT_EQ(a.MajorIntervalCount(), before.majorIntervalCount);
  EXPECT_EQ(a.AutoRangeType(), before.autoRangeType);
}

TEST(Axis, NoDataAndUnusableSpacingsLeaveTheScale) {
  DefaultAxis a;
  a.SetDataRange(0, 10);
  const AxisFormat before = a.Format();
  Recorder r(a.ScaleChanged);
  a.SetDataRange(1.79769313486231e308, -1.79769313486231e308);  // no data in any data set
  EXPECT_EQ(a.Max(), before.max);
  EXPECT_TRUE(r.names.empty());

  // Rounded by interval before an interval was given (the default 0), or with a negative one.
  a.SetMajorIntervalType(bkcIntervalTypeByInterval);
  a.SetMajorInterval(0);
  a.SetDataRange(0, 55);
  // Data up to 55 could not fit below the old maximum of 10, so an unchanged Max shows that the
  // recalculation was skipped.
  EXPECT_EQ(a.Max(), before.max);
  a.SetMajorInterval(-2);
  a.SetDataRange(0, 66);
  EXPECT_EQ(a.Max(), before.max);
  // The data range is remembered even while the interval is unusable. A usable one is applied to 0
  // ... 66 at once: 66 / 5 = 13.2 goes up to 14, and 14 * 5 = 70.
  a.SetMajorInterval(5);
  EXPECT_EQ(a.Max(), 70);

  // A count below 1 can come from a bag: the scale stays until a usable one arrives.
  PropertyBag bag;
  bag.WriteLong("MajorIntervalCount", 0);
  DefaultAxis b;
  // Reading takes the 0 that SetMajorIntervalCount would refuse, so the recalculation has to guard
  // against dividing by it.
  b.ReadProperties("", bag);
  b.SetAutoRangeType(bkcAutoRangeExact);
  b.SetDataRange(0, 3);
  EXPECT_EQ(b.MajorInterval(), 0.0);
  EXPECT_EQ(b.MajorIntervalCount(), 0);
  // -1 means no tick at all, as index 0 would still stand for one.
  EXPECT_EQ(b.LastMajorTickIndex(), -1);
}

TEST(Axis, OneIntervalOverAnyRangeWorksByCount) {
  DefaultAxis a;
  a.SetMajorIntervalCount(1);
  a.SetDataRange(2.95, 3.05);
  EXPECT_GT(a.MajorInterval(), 0.0);
  EXPECT_LE(a.Min(), 2.95);
  EXPECT_GE(a.Max(), 3.05);
  // The quotient may miss a whole number by a rounding error, so it is rounded before the
  // comparison.
  EXPECT_EQ(a.MajorIntervalCount(), platform::RoundHalfEven((a.Max() - a.Min()) / a.MajorInterval()));
}

TEST(Axis, TicksNeedAPositiveIntervalAndARange) {
  DefaultAxis a;
  a.SetAutoRangeType(bkcAutoRangeOff);
  EXPECT_EQ(a.LastMajorTickIndex(), -1);  // Min = Max = 0
  // With an empty range the position is 0 instead of the result of a division by Max - Min.
  EXPECT_EQ(a.MajorTickPosition(1), 0.0);
  a.SetMax(5);
  a.SetMin(5);
  EXPECT_EQ(a.LastMajorTickIndex(), -1);
  a.SetMajorIntervalType(bkcIntervalTypeByInterval);
  a.SetMax(1);
  a.SetMin(0);
  a.SetMajorInterval(1e-300);
  // 1 / 1e-300 is far beyond an int32_t, so the count is held at the largest value instead of
  // overflowing.
  EXPECT_EQ(a.MajorIntervalCount(), 2147483647);
  EXPECT_EQ(a.LastMajorTickIndex(), 2147483647);
  EXPECT_DOUBLE_EQ(Axis::TickSize(), 0.025);
}

TEST(Axis, LabelsFollowThePatternInTheUsersSeparator) {
  DefaultAxis a;
  EXPECT_EQ(a.FormatLabel(0.5), "0.50");
  // This must run before the comma is set, which then applies to the rest of the test.
  testing_support::DecimalSeparatorScope comma(',');
  EXPECT_EQ(a.FormatLabel(0.5), "0,50");
}

TEST(Axis, DefaultsAndTheKeysInTheBag) {
  DefaultAxis a;
  EXPECT_EQ(a.AxisLine().Width(), 2);
  EXPECT_EQ(a.LabelsFont().Name(), "Arial");
  EXPECT_EQ(a.LabelsFont().Size(), 8.0);
  EXPECT_FALSE(a.LabelsFont().Bold());
  EXPECT_TRUE(a.TitleFont().Bold());
  EXPECT_EQ(a.Zoom(), 1.0);
  a.SetTitle("Speed");
  a.SetDataRange(0, 37);
  PropertyBag bag;
  a.WriteProperties("Axes.XAxis.", bag);
  const char* keys[] = {"AutoRangeType", "MajorInterval", "MajorIntervalCount", "MajorIntervalType", "Max", "Min",
                        "LabelsFormat", "LabelsVisible", "LabelFont.Name", "Title", "TitleVisible",
                        "TitleFont.Bold", "Zoom", "AxisLine.Width"};
  // The position is not reset between keys, so a key stored ahead of its predecessor is not found;
  // other entries may lie between them.
  std::size_t at = 0;
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    bool found = false;
    for (; at < bag.Entries().size(); ++at)
      if (bag.Entries()[at].key == std::string("Axes.XAxis.") + key) {
        found = true;
        break;
      }
    EXPECT_TRUE(found);  // present and in this order
  }
  // No defaults are applied here, so the values checked below show what the read itself delivers.
  Axis b;
  Recorder scale(b.ScaleChanged), font(b.FontChanged);
  // The prefix differs in case from the one written: keys are matched without regard to case.
  b.ReadProperties("axes.xaxis.", bag);
  EXPECT_TRUE(scale.names.empty());
  EXPECT_TRUE(font.names.empty());
  EXPECT_EQ(b.Title(), "Speed");
  EXPECT_EQ(b.Max(), 40);
  EXPECT_EQ(b.MajorInterval(), 4);
  EXPECT_EQ(b.AxisLine().Width(), 2);
  EXPECT_TRUE(b.TitleFont().Bold());

  // A value that cannot be converted fails the read before anything changes.
  PropertyBag bad;
  bad.WriteString("Title", "kept?");
  // Title comes before Zoom in the bag, so a read that stored values as it went would already have
  // changed the title when this one failed.
  bad.WriteString("Zoom", "wide");
  const auto raised = Catch([&] { b.ReadProperties("", bad); });
  EXPECT_EQ(raised.number, 13);
  EXPECT_EQ(b.Title(), "Speed");
}

TEST(Axis, WithoutOwnerItsFontChangesAreRaisedAndItsLineStays) {
  DefaultAxis a;
  Recorder font(a.FontChanged), scale(a.ScaleChanged);
  a.LabelsFont().SetBold(true);
  a.AxisLine().SetWidth(5);
  // The font recorder holds this one name although the line width changed too, so a line change
  // raises neither event.
  EXPECT_EQ(font.names, Names{"Bold"});
  EXPECT_TRUE(scale.names.empty());
  EXPECT_EQ(a.AxisLine().Width(), 5);
  a.SetLabelsFormat("0.0");
  EXPECT_EQ(a.LabelsFormat(), "0.0");
}
