// A table cell whose text is not a number is refused by every component reader (error 13 naming the
// field), whichever way the table is read: declared 3-D pages (aero map), declared 2-D tables and
// counted maps (energy), the engine's torque map pages.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "vehicle/AeroVariable.h"

namespace {

const std::filesystem::path kTests = std::filesystem::path(__FILE__).parent_path().parent_path();

/// The text of a saved file with the first occurrence of `line` replaced.
std::string SavedWith(const std::filesystem::path& file, const std::string& line, const std::string& replacement) {
  std::string text = testing_support::ReadBytes(file.string());
  const std::size_t at = text.find(line);
  EXPECT_NE(at, std::string::npos) << line;
  if (at != std::string::npos) text.replace(at, line.size(), replacement);
  return text;
}

/// Reads the good file into an object, then the bad text saved as a file: the bad one must raise 13
/// from `source` naming `field`, the cell and the file, and leave the object as the good file made it.
template <class T>
void ExpectCellRefused(const std::string& good, const std::string& bad, const std::string& source,
                       const std::string& field) {
  T read;
  ASSERT_TRUE(read.DataRead(good));
  T before;
  ASSERT_TRUE(before.DataRead(good));
  testing_support::ScratchFolder dir;
  const std::string badFile = dir.File("bad");
  testing_support::WriteBytes(badFile, bad);
  const platform::Error e = testing_support::RaisedBy([&] { read.DataRead(badFile); });
  EXPECT_EQ(e.Number(), platform::err::kTypeMismatch) << field << ": " << e.Description();
  EXPECT_EQ(e.Source(), source) << field;
  EXPECT_NE(e.Description().find("\"" + field + "\""), std::string::npos) << e.Description();
  EXPECT_NE(e.Description().find("\"high\""), std::string::npos) << e.Description();
  EXPECT_NE(e.Description().find(badFile), std::string::npos) << e.Description();
  EXPECT_FALSE(read.IsDifferent(before)) << field;
}

}  // namespace

TEST(TableCellNumbers, ACellThatIsNoNumberIsRefusedNamingItsFieldAndChangesNothing) {
  testing_support::DecimalSeparatorScope dot{'.'};
  struct Case {
    const char* what;
    std::function<void(const std::string&, const std::string&)> check;
    std::filesystem::path file;
    const char* line;
    const char* replacement;
  };
  const auto aero = [](const std::string& good, const std::string& bad) {
    ExpectCellRefused<velmora::AeroVariable>(good, bad, "AeroVariable.DataRead", "AERO DATA TABLES PAGE 2");
  };
  const auto engineMap = [](const std::string& good, const std::string& bad) {
    ExpectCellRefused<velmora::Engine>(good, bad, "Engine.DataRead", "TORQUE DATA MAP 1 PAGE 1");
  };
  const auto energyMap = [](const std::string& good, const std::string& bad) {
    ExpectCellRefused<velmora::Energy>(good, bad, "Energy.DataRead", "MOTOR TORQUE DATA MAP 1");
  };
  const auto energyTable = [](const std::string& good, const std::string& bad) {
    ExpectCellRefused<velmora::Energy>(good, bad, "Energy.DataRead", "MGU POWER LOSS DATA");
  };
  const std::filesystem::path energyFile = kTests / "powertrain" / "data" / "energy" / "v1.2 two maps.egy";
  const Case cases[] = {
      {"aero map page cell", aero, kTests / "vehicle" / "data" / "aero" / "map-2.0.ext", "20\t1\t1.1\t1.2",
       "20\t1\t high \t1.2"},
      {"engine torque map cell", engineMap, kTests / "powertrain" / "data" / "engine" / "v2.3 two maps.eng",
       "3000\t-10\t80", "3000\t-10\thigh"},
      {"energy motor map cell", energyMap, energyFile, "2000\t-40\t150", "2000\thigh\t150"},
      {"energy declared table cell", energyTable, energyFile, "1000\t500\t500", "1000\t500\thigh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check(c.file.string(), SavedWith(c.file, c.line, c.replacement));
  }
}
