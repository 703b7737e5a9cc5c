// Tests of the last run's extra results: gear-change speeds and equivalent masses in the caller's
// units, the position check, and the time on the rev limiter.
#include <gtest/gtest.h>

#include "foundation/EngineErrors.h"
#include "foundation/ResultsInfo.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"

namespace velmora {
namespace {

constexpr const char* kTitle = "VelmoraCalc 1.0.16";

/// Runs `action` and returns the error it raised (number 0 when it raised none).
template <class Action>
platform::Error RaisedBy(Action&& action) {
  try {
    action();
  } catch (const platform::Error& e) {
    return e;
  }
  return platform::Error(0, "", "nothing raised");
}

/// Results info on a default converter, with powertrain tables for ratio indices 0 to 2.
class ResultsInfoTest : public ::testing::Test {
protected:
  ResultsInfoTest() : info_(units_, kTitle) {
    info_.SetChangeSpeeds(platform::DoubleArray::FromList({0.0, 15.0, 25.0}),
                          platform::DoubleArray::FromList({20.0, 30.0, 50.0}));
    info_.SetEquivalentMasses(platform::DoubleArray::FromList({11.0, 12.0, 13.0}),
                              platform::DoubleArray::FromList({31.0, 32.0, 33.0}));
  }

  UnitsConverter units_;
  ResultsInfo info_;
};

TEST_F(ResultsInfoTest, ChangeSpeedsComeInTheAskedSpeedUnit) {
  struct Case {
    int32_t ratioIndex;
    int32_t units;
    double down;
    double up;
  };
  const Case cases[] = {
      {1, eUCSpeed_m_per_s, 15.0, 30.0},
      {1, eUCSpeed_kph, 54.0, 108.0},
      {2, eUCSpeed_mph, 25.0 * 3600 / 1609.344, 50.0 * 3600 / 1609.344},
      {2, eUCSpeed_mm_per_s, 25000.0, 50000.0},
      {0, kCurrentDisplayUnits, 0.0, 72.0},  // the user's display unit, kph by default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ratio " + std::to_string(c.ratioIndex) + ", unit " + std::to_string(c.units));
    EXPECT_DOUBLE_EQ(info_.ChangeDownSpeed(c.ratioIndex, c.units), c.down);
    EXPECT_DOUBLE_EQ(info_.ChangeUpSpeed(c.ratioIndex, c.units), c.up);
  }
  EXPECT_DOUBLE_EQ(info_.ChangeUpSpeed(2), 50.0);  // m/s when no unit is given
  EXPECT_EQ(units_.Units(eUCSpeed), eUCSpeed_kph);
}

TEST_F(ResultsInfoTest, EquivalentMassOfEachAxleInTheAskedMassUnit) {
  EXPECT_DOUBLE_EQ(info_.EquivalentMass(1, 0), 11.0);
  EXPECT_DOUBLE_EQ(info_.EquivalentMass(2, 0), 31.0);
  EXPECT_DOUBLE_EQ(info_.EquivalentMass(1, 2, eUCMass_kg), 13.0);
  EXPECT_DOUBLE_EQ(info_.EquivalentMass(2, 1, eUCMass_lb), 32.0 / 0.45359237);
}

TEST_F(ResultsInfoTest, PositionsOtherThanTheAxlesAreRefused) {
  // Refused before any table is looked at, so an index outside the tables does not matter.
  const int32_t positions[] = {0, 3, 4, 7, -1};
  for (const int32_t position : positions) {
    const platform::Error error = RaisedBy([&] { info_.EquivalentMass(position, 99); });
    EXPECT_EQ(error.Number(), 381) << "position " << position;
    EXPECT_EQ(error.Source(), kTitle);
    EXPECT_EQ(error.Description(), "Invalid position argument");
  }
}

TEST_F(ResultsInfoTest, UnitsOfAnotherClassAndIndicesOutsideTheTablesFail) {
  EXPECT_EQ(RaisedBy([&] { info_.ChangeUpSpeed(1, eUCMass_kg); }).Number(), err::kUnitsNotRecognised);
  EXPECT_EQ(RaisedBy([&] { info_.EquivalentMass(1, 1, eUCSpeed_kph); }).Number(), err::kUnitsNotRecognised);
  EXPECT_EQ(units_.Units(eUCSpeed), eUCSpeed_kph);
  EXPECT_EQ(units_.Units(eUCMass), eUCMass_kg);

  EXPECT_EQ(RaisedBy([&] { info_.ChangeDownSpeed(3); }).Number(), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(RaisedBy([&] { info_.ChangeUpSpeed(-1); }).Number(), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(RaisedBy([&] { info_.EquivalentMass(2, 3); }).Number(), platform::err::kSubscriptOutOfRange);
}

TEST(ResultsInfoBeforeARunTest, HasNoGearFiguresAndNoTimeOnTheRevLimiter) {
  UnitsConverter units;
  ResultsInfo info(units, kTitle);
  EXPECT_EQ(info.TimeOnRevLimit(), 0.0);
  EXPECT_EQ(RaisedBy([&] { info.ChangeDownSpeed(0); }).Number(), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(RaisedBy([&] { info.EquivalentMass(1, 0); }).Number(), platform::err::kSubscriptOutOfRange);

  info.SetTimeOnRevLimit(1.75);
  EXPECT_EQ(info.TimeOnRevLimit(), 1.75);
  info.SetTimeOnRevLimit(0.0);
  EXPECT_EQ(info.TimeOnRevLimit(), 0.0);
}

TEST_F(ResultsInfoTest, NewTablesReplaceTheOldOnes) {
  info_.SetChangeSpeeds(platform::DoubleArray::FromList({5.0}), platform::DoubleArray::FromList({6.0}));
  EXPECT_DOUBLE_EQ(info_.ChangeDownSpeed(0), 5.0);
  EXPECT_DOUBLE_EQ(info_.ChangeUpSpeed(0), 6.0);
  EXPECT_EQ(RaisedBy([&] { info_.ChangeUpSpeed(1); }).Number(), platform::err::kSubscriptOutOfRange);
  EXPECT_DOUBLE_EQ(info_.EquivalentMass(2, 2), 33.0);  // masses untouched
}

}  // namespace
}  // namespace velmora
