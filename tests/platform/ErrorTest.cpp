// The error type and the re-raise helper.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/Error.h"

using platform::Error;

// Raise has to leave by throwing: if it returned, FAIL would end the test there. The description
// is expected from what() too, so code that catches only std::exception gets the same text.
TEST(Error, CarriesNumberSourceAndDescription) {
  try {
    platform::Raise(380, "Track.Refresh", "X values are coincident");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 380);
    EXPECT_EQ(e.Source(), "Track.Refresh");
    EXPECT_EQ(e.Description(), "X values are coincident");
    EXPECT_STREQ(e.what(), "X values are coincident");
  }
}

// Without a description of its own, an Error takes one from its number. A number with no standard
// text, such as 12345, gets the general sentence instead of an empty string.
TEST(Error, StandardErrorsGetTheirStandardDescription) {
  EXPECT_EQ(Error(6, "x").Description(), "Overflow");
  EXPECT_EQ(Error(9, "x").Description(), "Subscript out of range");
  EXPECT_EQ(Error(11, "x").Description(), "Division by zero");
  EXPECT_EQ(Error(13, "x").Description(), "Type mismatch");
  EXPECT_EQ(Error(53, "x").Description(), "File not found");
  EXPECT_EQ(Error(12345, "x").Description(), "Application-defined or object-defined error");
}

TEST(Error, ReraiseKeepsNumberAndDescriptionAndSetsTheCatchingSource) {
  try {
    try {
      platform::Raise(53, "CFile.FileExists", "File \"a.trk\" not found");
    } catch (...) {
      // Reraise is handed only the new source, so it has to run inside a handler, where the
      // exception being handled supplies the number and description.
      platform::Reraise("Track.DataRead");
    }
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 53);
    EXPECT_EQ(e.Source(), "Track.DataRead");
    EXPECT_EQ(e.Description(), "File \"a.trk\" not found");
  }
}

TEST(Error, ReraiseTranslatesOtherExceptions) {
  // Runs thrower, passes what it throws through Reraise and returns the resulting Error. If
  // thrower throws nothing, the number is 0, which matches none of the expected ones.
  auto reraised = [](auto thrower) -> Error {
    try {
      try {
        thrower();
      } catch (...) {
        platform::Reraise("Here.There");
      }
    } catch (const Error& e) {
      return e;
    }
    return Error(0, "", "");
  };
  EXPECT_EQ(reraised([] { throw std::bad_alloc(); }).Number(), 7);
  // The error code inside the exception leads to 53 here, the same number as a missing file raised
  // directly.
  const Error fs = reraised([] {
    throw std::filesystem::filesystem_error("open", std::make_error_code(std::errc::no_such_file_or_directory));
  });
  EXPECT_EQ(fs.Number(), 53);
  EXPECT_EQ(fs.Source(), "Here.There");
  // An exception of no more specific kind becomes 51 and keeps its what() text as the description.
  const Error other = reraised([] { throw std::runtime_error("boom"); });
  EXPECT_EQ(other.Number(), 51);
  EXPECT_EQ(other.Description(), "boom");
}

TEST(Error, ErrorInFlightSeesOnlyTheErrorBeingHandled) {
  EXPECT_FALSE(platform::ErrorInFlight().has_value());
  try {
    platform::Raise(53, "a", "File not found");
  } catch (...) {
    auto e = platform::ErrorInFlight();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->Number(), 53);
  }
  // Leaving the handler ends the exception's handling, so the optional is empty again.
  EXPECT_FALSE(platform::ErrorInFlight().has_value());
}
