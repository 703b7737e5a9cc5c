// Measured data over the results: imported channels after the built-in ones, the lap-distance column found
// by its stored name and shifted to 0, the simulated lap stretched onto the measured one, the overlay
// rebuilt after every run; and measured files that cannot be laid over the lap leaving the overlay, the
// catalogue and the results as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "MainTestSupport.h"
#include "TestSupport.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Settings.h"
#include "results/COutputChannels.h"
#include "results/OverlayData.h"
#include "shell/AppSetting.h"
#include "utilities/CImportColumnData.h"

namespace {

using main_testing::SampleProgramTest;

/// A measured file as the importer reads it by default: eight comment lines, the header on line 9, a
/// units line, the values from line 11, TAB between fields.
std::string MeasuredText(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (int i = 1; i <= 8; ++i) text += "comment " + std::to_string(i) + "\r\n";
  for (std::size_t c = 0; c < headers.size(); ++c) text += (c ? "\t" : "") + headers[c];
  text += "\r\nunits\r\n";
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) text += (c ? "\t" : "") + row[c];
    text += "\r\n";
  }
  return text;
}

std::string Num(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

/// Rows of a lap from `start` to `start + length` in `count` steps: distance, 2 x distance, a constant.
std::vector<std::vector<std::string>> LinearLap(double start, double length, int count) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < count; ++i) {
    const double d = start + length * i / (count - 1);
    rows.push_back({Num(d), Num(2 * (d - start)), "7.5"});
  }
  return rows;
}

class Overlay : public SampleProgramTest {
protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = home_.File(name);
    testing_support::WriteBytes(path, text);
    return path;
  }
  int32_t BuiltIn() const {
    int32_t n = 0;
    for (const auto& c : program_->Channels())
      if (!c->IsImported()) ++n;
    return n;
  }
  std::vector<std::string> ImportedNames() const {
    std::vector<std::string> names;
    for (const auto& c : program_->Channels())
      if (c->IsImported()) names.push_back(c->ShortName());
    return names;
  }
  /// Every catalogue channel has a row in the results.
  void ExpectCatalogueWithinResults() const {
    for (const auto& c : program_->Channels()) EXPECT_LE(c->Index(), program_->Results().UBound(1)) << c->ShortName();
  }
  double At(int32_t row, int32_t state) const { return program_->Results()(row, state); }
};

TEST_F(Overlay, ColumnsBecomeChannelsAfterTheBuiltInOnesResampledOntoTheStretchedLap) {
  RunLap(5000.0);
  const int32_t builtIn = BuiltIn();
  // The measured lap is 2 % longer and its distance starts at 1500 m; the header carries a unit in brackets.
  const std::string file = Write("lap.asc", MeasuredText({"lap distance [m]", "Twice", "Flat"}, LinearLap(1500, 5100, 51)));
  ASSERT_TRUE(program_->ImportOverlayData(file));
  EXPECT_EQ(host_.statuses.back(), "Finished importing external data");
  ASSERT_EQ(program_->Channels().Count(), builtIn + 3);
  const std::vector<std::string> names = ImportedNames();
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& n : names) EXPECT_EQ(n.rfind("IMP_", 0), 0u) << n;
  const int32_t first = program_->Channels().Item(names[0])->Index();
  EXPECT_GT(first, builtIn - 1);
  EXPECT_EQ(program_->Channels().Item(names[2])->Index(), first + 2) << "in column order";
  ASSERT_EQ(program_->Results().UBound(1), first + 2);
  ExpectCatalogueWithinResults();

  const double factor = program_->Units().CFactor(velmora::eUCDistance);
  for (int32_t k : {1, 37, 100}) {
    SCOPED_TRACE(k);
    const double d = 5000.0 * k / 100;  // the simulated distance [m]
    EXPECT_NEAR(At(first, k), 1.02 * d * factor, 1e-6) << "shifted to 0 and stretched by 5100 / 5000";
    EXPECT_NEAR(At(first + 1, k), 2 * 1.02 * d * factor, 1e-6);
    EXPECT_DOUBLE_EQ(At(first + 2, k), 7.5);
    EXPECT_DOUBLE_EQ(At(Channel("AY"), k), 40.0 + k) << "the built-in rows are the run's";
  }
  EXPECT_EQ(At(0, 50), 0.0);

  // Importing again replaces the channels: the catalogue grows only by the second file's columns.
  const std::string second = Write("second.asc", MeasuredText({"Lap Distance", "Speed"}, {{"0", "1"}, {"5000", "3"}}));
  ASSERT_TRUE(program_->ImportOverlayData(second));
  EXPECT_EQ(program_->Channels().Count(), builtIn + 2);
  ExpectCatalogueWithinResults();
  const int32_t speed = program_->Channels().Item(ImportedNames()[1])->Index();
  EXPECT_NEAR(At(speed, 50), 2.0, 1e-9);
}

TEST_F(Overlay, EveryRunLaysTheMeasuredDataOverItsNewResults) {
  RunLap(5000.0);
  const std::string file = Write("lap.asc", MeasuredText({"Lap Distance", "Twice", "Flat"}, LinearLap(0, 5000, 11)));
  ASSERT_TRUE(program_->ImportOverlayData(file));
  const int32_t twice = program_->Channels().Item(ImportedNames()[1])->Index();
  RunLap(4000.0, 40);  // a shorter lap with fewer states: stretched onto the same measured lap
  ASSERT_EQ(program_->Results().UBound(2), 40);
  ASSERT_GE(program_->Results().UBound(1), twice);
  EXPECT_EQ(program_->Channels().Item(ImportedNames()[1])->Index(), twice) << "the same indices again";
  EXPECT_NEAR(At(twice, 20), 2 * 2500.0 * program_->Units().CFactor(velmora::eUCDistance), 1e-6);
  EXPECT_NEAR(At(twice, 40), 2 * 5000.0 * program_->Units().CFactor(velmora::eUCDistance), 1e-6);
  ExpectCatalogueWithinResults();
  ASSERT_GE(program_->History().RunCount(), 1);
  const auto& run = program_->History().Run(program_->History().CurrentRun());
  EXPECT_EQ(run->ResultsMatrix().UBound(1), program_->Results().UBound(1)) << "the history keeps the overlaid results";
  EXPECT_EQ(run->Results(), program_->CurrentResults()) << "the one object, not a copy";
}

TEST_F(Overlay, AFileImportedBeforeTheFirstRunIsLaidOverThatRun) {
  const std::string file = Write("lap.asc", MeasuredText({"Lap Distance", "Twice", "Flat"}, LinearLap(0, 5000, 11)));
  const int32_t before = program_->Channels().Count();
  EXPECT_FALSE(program_->ImportOverlayData(file)) << "nothing to lay it over yet";
  EXPECT_EQ(program_->Channels().Count(), before);
  RunLap(5000.0);
  EXPECT_EQ(program_->Channels().Count(), before + 3);
  ExpectCatalogueWithinResults();
}

TEST_F(Overlay, TheStoredLapDistanceNameIsTrimmedAndAnEmptyOneMeansTheDefault) {
  RunLap(5000.0);
  struct Case {
    const char* stored;
    const char* header;
    bool found;
  };
  const Case cases[] = {{"   ", "LAP DISTANCE (m)", true},
                        {"", "Lap Distance", true},
                        {"  dist ", "Distance [km]", true},
                        {"dist", "Time", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.stored + "' in '" + c.header + "'");
    platform::SaveSetting(velmoraui::kSettingsApplication, velmoraui::kImportSettingsSection,
                          velmoraui::kLapDistanceKey, c.stored);
    host_.boxes.clear();
    const std::string file = Write("named.asc", MeasuredText({"Speed", c.header}, {{"1", "0"}, {"2", "5000"}}));
    EXPECT_EQ(program_->ImportOverlayData(file), c.found);
    EXPECT_EQ(host_.boxes.empty(), c.found);
  }
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].prompt, "Import could not find a Lap Distance channel called: dist\r"
                                   "Check that the import file contains a Lap Distance channel and check its name.");
  EXPECT_EQ(host_.boxes[0].title, "Import");
}

TEST_F(Overlay, MeasuredDataThatCannotBeLaidOverTheLapChangeNothing) {
  RunLap(5000.0);
  const std::string good = Write("good.asc", MeasuredText({"Lap Distance", "Twice", "Flat"}, LinearLap(0, 5000, 11)));
  ASSERT_TRUE(program_->ImportOverlayData(good));
  const platform::DoubleArray results = program_->Results();
  const std::vector<std::string> names = ImportedNames();
  struct Case {
    const char* name;
    std::string text;
    const char* message;  ///< part of the box's text; empty: no box (the importer refused the file)
  };
  const std::vector<Case> cases = {
      {"nodistance.asc", MeasuredText({"Time", "Speed"}, {{"0", "1"}, {"1", "2"}}), "could not find a Lap Distance"},
      {"onerow.asc", MeasuredText({"Lap Distance", "Speed"}, {{"0", "1"}}), "at least two"},
      {"falls.asc", MeasuredText({"Lap Distance", "Speed"}, {{"0", "1"}, {"100", "2"}, {"90", "3"}, {"200", "4"}}),
       "falls from 100 to 90 at row 3"},
      {"standstill.asc", MeasuredText({"Lap Distance", "Speed"}, {{"12", "1"}, {"12", "2"}}), "does not rise"},
      {"textdistance.asc", MeasuredText({"Lap Distance", "Speed"}, {{"10", "1"}, {"abc", "2"}}), "falls"},
      {"headeronly.asc", MeasuredText({"Lap Distance", "Speed"}, {}), ""},
      {"ragged.asc", MeasuredText({"Lap Distance", "Speed"}, {{"0", "1"}, {"10"}, {"20", "3"}}), ""},
      {"huge.asc", MeasuredText({"Lap Distance", "Speed"}, {{"0", "1"}, {"1e400", "2"}}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.boxes.clear();
    const std::string path = Write(c.name, c.text);
    EXPECT_FALSE(program_->ImportOverlayData(path));
    if (*c.message == '\0') {
      EXPECT_TRUE(host_.boxes.empty());
    } else {
      ASSERT_EQ(host_.boxes.size(), 1u);
      EXPECT_NE(host_.boxes[0].prompt.find(c.message), std::string::npos) << host_.boxes[0].prompt;
      if (std::string(c.message).rfind("could not", 0) != 0) {
        EXPECT_NE(host_.boxes[0].prompt.find(path), std::string::npos) << "the message names the file";
      }
    }
    EXPECT_TRUE(program_->Results() == results) << "the results are as they were";
    EXPECT_EQ(ImportedNames(), names) << "the catalogue is as it was";
  }
  // The measured file the program holds is still the good one: the next run lays it over again.
  RunLap(5000.0);
  EXPECT_EQ(ImportedNames().size(), 3u);
  ExpectCatalogueWithinResults();
}

TEST_F(Overlay, ALapWithoutLengthIsRefusedAndTheCatalogueKeepsNoChannelWithoutARow) {
  RunLap(5000.0);
  const std::string good = Write("good.asc", MeasuredText({"Lap Distance", "Twice", "Flat"}, LinearLap(0, 5000, 11)));
  ASSERT_TRUE(program_->ImportOverlayData(good));
  host_.boxes.clear();
  RunLap(0.0);  // the run's results have no length to stretch the measured lap onto
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_NE(host_.boxes[0].prompt.find("The simulated lap has no length"), std::string::npos);
  EXPECT_NE(host_.boxes[0].prompt.find(good), std::string::npos);
  EXPECT_EQ(program_->Results().UBound(1), 298) << "the run's results unchanged";
  EXPECT_TRUE(ImportedNames().empty()) << "no view may read a row the results do not have";
  ExpectCatalogueWithinResults();
  RunLap(5000.0);
  EXPECT_EQ(ImportedNames().size(), 3u) << "a lap with a length gets them back";
  ExpectCatalogueWithinResults();
}

TEST_F(Overlay, AMeasuredFileOf200MegabytesIsReadAndRefusedWithoutChangingTheResults) {
  RunLap(5000.0);
  const platform::DoubleArray results = program_->Results();
  const std::string path = home_.File("big.asc");
  {
    std::ofstream out(path, std::ios::binary);
    out << MeasuredText({"Lap Distance", "Speed"}, {});
    const std::string line = "1234.5678901\t123.4567890\r\n";  // 27 bytes
    for (long i = 0; i < 200L * 1000 * 1000 / 27; ++i) out << line;
    out << "1\r\n";  // a ragged last line: the whole file is read before it is refused
  }
  EXPECT_FALSE(program_->ImportOverlayData(path));
  EXPECT_TRUE(program_->Results() == results);
  EXPECT_TRUE(ImportedNames().empty());
}

}  // namespace
