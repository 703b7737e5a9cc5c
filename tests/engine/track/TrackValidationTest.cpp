// Track validation: the report's heading and lines, the bounds checks, the element checks that stop at
// the first geometry problem, and the energy-function onset rules.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "DeclaredChecks.h"
#include "track/Track.h"

using platform::Bounds;
using platform::DoubleArray;
using velmora::Track;

namespace {

// Reports put this in front of the problem lines, with a carriage return and line feed after each
// line. The tests compare whole texts, so spacing and line ends count.
const std::string kHeading = "Track Data\r\n----------------\r\n";

// A valid track of `count` elements along a square spiral (no two consecutive end points equal),
// grip 1, with each element's cells editable before it is set.
struct Builder {
  explicit Builder(int32_t count) : table(Bounds{0, count - 1}, Bounds{0, 15}) {
    for (int32_t r = 0; r < count; ++r) {
      // Each end point is 100 further in x and 10 further in y than the last: element 1 ends at
      // (100, 0) and element 8 at (800, 70). Tests that want a zero length copy the neighbour's
      // point from this pattern.
      table(r, Track::eColX) = 100.0 * (r + 1);
      table(r, Track::eColY) = 10.0 * r;
      table(r, Track::eColGrip) = 1;
    }
  }
  // The element counts from 1 and the column from 0. Returning the builder lets calls be chained,
  // but on a temporary the reference is good only until the end of the full expression, so cases
  // store a copy.
  Builder& Set(int32_t element, int32_t column, double value) {
    table(element - 1, column) = value;
    return *this;
  }
  DoubleArray table;
};

// The problem lines of a track set from the builder (the heading checked and removed); "" when valid.
std::string Problems(const Builder& b, bool regenTorque = false) {
  Track t;
  // Resolution and start element stay at the defaults of a new track. Those pass their bounds
  // checks, so the lines that come back are about the elements.
  t.SetElementDataTable(b.table);
  t.SetUseRegenTorqueDemand(regenTorque);
  std::string status;
  if (t.IsValid(status)) return "";
  // With position 0, rfind can match at the very beginning alone, which makes this a test for a
  // prefix.
  EXPECT_EQ(status.rfind(kHeading, 0), 0u) << status;
  return status.substr(kHeading.size());
}

}  // namespace

TEST(TrackValidation, NewTrackReportsOnlyTheMissingElements) {
  Track t;
  std::string status;
  EXPECT_FALSE(t.IsValid(status));
  // The two spaces before the 0 are part of the text. No other line appears, since the defaults of
  // a new track are within bounds.
  EXPECT_EQ(status, kHeading + "* Number of Track elements must be greater than  0\r\n");
}

TEST(TrackValidation, AValidTrackLeavesTheStatusAsPassed) {
  Track t;
  t.SetElementDataTable(Builder(5).table);
  // Text put in beforehand shows that a valid track neither clears the status nor adds to it.
  std::string status = "caller's text";
  EXPECT_TRUE(t.IsValid(status));
  EXPECT_EQ(status, "caller's text");
}

TEST(TrackValidation, BoundsChecksOfTheProperties) {
  struct Case {
    const char* name;
    int32_t resolution;
    int32_t startElement;
    bool useOfficial;
    double official;
    std::string lines;
  };
  // The rows sit on both sides of each limit: 999 fails and 1000 passes, and start element 5 of 5
  // passes while 6 fails. The official length is looked at only when it is in use, so -3 passes in
  // one row and not in another. The last row shows that these checks do not stop at the first
  // problem.
  const Case cases[] = {
      {"resolution 1000", 1000, 1, false, 0, ""},
      {"resolution 999", 999, 1, false, 0, "* Resolution must be greater than  999\r\n"},
      {"start element 0", 1000, 0, false, 0, "* Start Element must be greater than  0\r\n"},
      {"start element 5 of 5", 1000, 5, false, 0, ""},
      {"start element 6 of 5", 1000, 6, false, 0, "* Start Element 6 is beyond the last Track element (5)\r\n"},
      {"negative official length not in use", 1000, 1, false, -3, ""},
      {"official length 0 in use", 1000, 1, true, 0, ""},
      {"negative official length in use", 1000, 1, true, -3, "* Official track length  must be greater than  0\r\n"},
      {"all at once", 10, 0, true, -1,
       "* Resolution must be greater than  999\r\n* Start Element must be greater than  0\r\n"
       "* Official track length  must be greater than  0\r\n"},
  };
  for (const Case& c : cases) {
    Track t;
    t.SetElementDataTable(Builder(5).table);
    t.SetResolution(c.resolution);
    t.SetStartElement(c.startElement);
    t.SetUseOfficialTrackLength(c.useOfficial);
    t.SetTrackLengthOfficial(c.official);
    std::string status;
    // No Refresh comes before this call, so validation works from the settings and the element
    // table and needs no segments.
    EXPECT_EQ(t.IsValid(status), c.lines.empty()) << c.name;
    if (!c.lines.empty()) {
      EXPECT_EQ(status, kHeading + c.lines) << c.name;
    }
  }
}

TEST(TrackValidation, DeclaredChecksAreTheBoundsOfTheValidationOfATrackThatUsesItsOfficialLength) {
  Track t;
  t.SetElementDataTable(Builder(5).table);
  // The check of the official length applies only with this flag on. Without it the set of names
  // below would be one short.
  t.SetUseOfficialTrackLength(true);
  t.SetTrackLengthOfficial(4000);
  EXPECT_EQ(testing_support::ExpectDeclaredChecksAreTheValidityChecks(t),
            (std::set<std::string>{"RESOLUTION", "START ELEMENT", "OFFICIAL LAP LENGTH"}));
}

TEST(TrackValidation, WhatValidationPassesRefreshCanCut) {
  // The start element and resolution rules cover what Refresh refuses.
  for (int32_t start : {0, 1, 3, 4}) {
    Track t;
    t.SetElementDataTable(Builder(3).table);
    t.SetStartElement(start);
    std::string status;
    // The test compares two yes-or-no answers, so the kind of error does not matter and anything
    // thrown counts as a refusal. Of three elements, starts 1 and 3 must satisfy both methods and
    // 0 and 4 neither.
    bool refreshed = true;
    try {
      t.Refresh();
    } catch (...) {
      refreshed = false;
    }
    EXPECT_EQ(t.IsValid(status), refreshed) << start << " " << status;
  }
}

TEST(TrackValidation, ElementGeometryGripGradeBankAndGear) {
  struct Case {
    const char* name;
    Builder builder;
    std::string lines;
  };
  // Each of these problems ends the walk through the elements. In the second row element 4 is
  // moved onto (300, 20), where element 3 ends, and the zero grip of element 6 and the grade of 45
  // on element 7 go unreported. The limits themselves pass: grade 30, bank -90 and gear 0. Bank is
  // judged by size, so -90.001 is reported as greater than 90.
  const std::vector<Case> cases = {
      {"element 1 ends at the origin", Builder(3).Set(1, 0, 0).Set(1, 1, 0),
       "* X and Y values for element 1 are 0. X and Y values define the endpoint of the element and X and/or Y must "
       "be non-zero for element 1 (whose start point is X=0,Y=0).\r\n"},
      {"elements 3 and 4 coincide, later problems unseen",
       Builder(8).Set(4, 0, 300).Set(4, 1, 20).Set(6, 5, 0).Set(7, 2, 45),
       "* One or more element lengths are 0 (element 4). Check element X, Y values\r\n"},
      {"grip 0 on element 2 hides a steep element 5", Builder(6).Set(2, 5, 0).Set(5, 2, 40),
       "* One or more element grip modifiers are 0 (element 2). Grip modifier values must be greater than 0\r\n"},
      {"negative grip", Builder(3).Set(3, 5, -0.5),
       "* One or more element grip modifiers are 0 (element 3). Grip modifier values must be greater than 0\r\n"},
      {"grade 30, bank -90 and gear 0 pass", Builder(3).Set(1, 2, 30).Set(2, 4, -90).Set(3, 6, 0), ""},
      {"grade 30.001", Builder(3).Set(2, 2, 30.001),
       "* One or more element gradients are greater than 30 degrees (element 2). This is unlikely to be correct.\r\n"},
      {"bank -90.001", Builder(3).Set(3, 4, -90.001),
       "* One or more element bank angles are greater than 90 degrees (element 3). This is unlikely to be "
       "correct.\r\n"},
      {"gear -1", Builder(3).Set(2, 6, -1),
       "* One or more element gears is less than 0 (element 2). This is unlikely to be correct.\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Problems(c.builder), c.lines) << c.name;
}

TEST(TrackValidation, EnergyFunctionOnsets) {
  struct Case {
    const char* name;
    // The value is rounded to a whole number, thousands are dropped, and the rest is read as a sum
    // of onsets: 1 boost, 2 lift-off, 4 regen, 8 motor control, 16 priority level. So 3008 is
    // motor control alone, and 1005 is 5 = 1 + 4, two onsets at once. Rounding 16.5 to the even 16
    // leaves one onset, where 17 would be 16 + 1.
    double function;
    double data;
    // The flag decides the sign regen data must have. The same -50 is wrong as a power and right
    // as a torque.
    bool regenTorque;
    std::string lines;
  };
  const Case cases[] = {
      {"boost with data", 1, 100, false, ""},
      {"boost without data", 1, 0, false, "* Energy data for boost onset at element 2 should be > 0\r\n"},
      {"lift-off with any data", 2, -7, false, ""},
      {"regen power", 4, -50, false, "* Energy data for regen power onset at element 2 should be > 0\r\n"},
      {"regen torque", 4, -50, true, ""},
      {"regen torque positive", 4, 50, true, "* Energy data for regen torque onset at element 2 should be < 0\r\n"},
      {"motor control 2", 8, 2, false, ""},
      {"motor control 2.5", 8, 2.5, false,
       "* Energy data for motor control onset at element 2 must be one of the following: 1 2 3\r\n"},
      {"motor control 4", 8, 4, false,
       "* Energy data for motor control onset at element 2 must be one of the following: 1 2 3\r\n"},
      {"priority level", 16, 0, false, "* Energy data for priority level onset at element 2 should be > 0\r\n"},
      {"thousands are not looked at", 3008, 1, false, ""},
      {"boost and regen together", 1005, -5, false,
       "* Energy function at element 2 should only contain a single function onset\r\n"
       "* Energy data for boost onset at element 2 should be > 0\r\n"
       "* Energy data for regen power onset at element 2 should be > 0\r\n"},
      {"rounded half to even", 16.5, 1, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Problems(Builder(3).Set(2, 14, c.function).Set(2, 15, c.data), c.regenTorque), c.lines) << c.name;
}

TEST(TrackValidation, EnergyLinesComeInElementOrderBeforeAZeroLength) {
  Builder b(10);
  b.Set(2, 14, 1).Set(2, 15, 0).Set(6, 14, 16).Set(6, 15, -1);
  // Element 9 would end at (900, 80) by the builder's pattern. Moving it to (800, 70) leaves it no
  // length.
  b.Set(9, 0, 800).Set(9, 1, 70);  // element 9 ends where element 8 does
  // Energy problems do not end the checks, so elements 2 and 6 both have their line before the
  // zero length closes the report.
  EXPECT_EQ(Problems(b),
            "* Energy data for boost onset at element 2 should be > 0\r\n"
            "* Energy data for priority level onset at element 6 should be > 0\r\n"
            "* One or more element lengths are 0 (element 9). Check element X, Y values\r\n");
}

TEST(TrackValidation, AnErrorWhileCheckingIsReportedNotRaised) {
  // An energy function beyond the range of a whole number cannot be rounded.
  Track t;
  // Element 1 has a boost without data, so one line is already written when element 3 fails.
  t.SetElementDataTable(Builder(3).Set(3, 14, 1e12).Set(1, 14, 1).Set(1, 15, 0).table);
  std::string status;
  EXPECT_FALSE(t.IsValid(status));
  // The report keeps the line found before the failure and adds the error's text, but it has no
  // heading. That is why this test compares the status itself instead of calling Problems, which
  // expects one.
  EXPECT_EQ(status,
            "* Energy data for boost onset at element 1 should be > 0\r\n"
            "An error occurred while testing input data for validity\r\nError was: Overflow\r\n");
}
