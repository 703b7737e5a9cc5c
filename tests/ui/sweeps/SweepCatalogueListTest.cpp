// The whole sweep catalogue on the sample event, written as one list (number, name, group, kind, units
// class, the value the sample holds, the decimals of the parameter's declared field) and compared with the
// list kept in data/sweep-catalogue.txt: a row that changes its place, its name, its class or what it
// reads from the modules shows here as a changed line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SweepTestSupport.h"
#include "TestSupport.h"
#include "foundation/ComponentFields.h"
#include "platform/Error.h"
#include "sweeps/core/SweepParams.h"

namespace {

namespace fs = std::filesystem;
using velmoraui::CSweepParam;

class SweepCatalogueList : public sweep_testing::SampleEventTest {
protected:
  /// One line a parameter: its columns separated by tabs. A number is written to 17 significant digits, so
  /// that the list differs wherever the value does; a file by its path below the event's folder.
  std::vector<std::string> Lines() {
    const std::string folder = fs::path(home_.File("event")).lexically_normal().generic_string() + "/";
    std::vector<std::string> lines;
    for (const CSweepParam* p : program_->SweepParams().Params()) {
      std::string value;
      try {
        const platform::Variant v = p->Value();
        if (p->ParamType() == velmoraui::eSweepReal) {
          char text[40];
          std::snprintf(text, sizeof text, "%.17g", v.ToDouble());
          value = text;
        } else if (p->ParamType() == velmoraui::eSweepWhole) {
          value = std::to_string(v.ToLong());
        } else {
          value = fs::path(v.ToString()).lexically_normal().generic_string();
          if (value.rfind(folder, 0) == 0) value = value.substr(folder.size());
        }
      } catch (const platform::Error& e) {
        value = "error " + std::to_string(e.Number());
      }
      const velmora::FieldInfo* field = p->Field();
      std::ostringstream line;
      line << p->Number() << '\t' << p->Name() << '\t' << p->Group() << '\t' << p->ParamType() << '\t'
           << p->UnitsType() << '\t' << value << '\t' << (field != nullptr ? std::to_string(field->decimals) : "-");
      lines.push_back(line.str());
    }
    return lines;
  }
};

std::vector<std::string> Columns(const std::string& line) {
  std::vector<std::string> columns;
  std::istringstream in(line);
  for (std::string c; std::getline(in, c, '\t');) columns.push_back(c);
  return columns;
}

TEST_F(SweepCatalogueList, TheWholeCatalogueAsKept) {
  const std::vector<std::string> now = Lines();
  // The list as it is now, into the file VELMORA_CATALOGUE_OUT names, for a look at what moved.
  if (const char* out = std::getenv("VELMORA_CATALOGUE_OUT")) {
    std::ofstream file(out);
    for (const std::string& line : now) file << line << '\n';
  }
  const fs::path keptPath = fs::path(__FILE__).parent_path() / "data" / "sweep-catalogue.txt";
  std::ifstream in(keptPath);
  ASSERT_TRUE(in) << keptPath;
  std::vector<std::string> kept;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') kept.push_back(line);

  ASSERT_EQ(now.size(), 191u);
  ASSERT_EQ(now.size(), kept.size());
  // Parameters whose rows were spelt by hand in the kept list and are made from their component's
  // declaration now: they gain the declaration's decimals, and nothing else of theirs may change.
  const std::set<std::string> declaredSince = {"4", "5", "6", "7", "9", "10", "11", "12", "13", "14", "105",
                                               "106", "108", "110", "111", "117", "202", "203", "204", "205",
                                               "206", "302", "303", "402", "403", "404", "405", "426", "427",
                                               "428", "429", "430", "431", "472", "473", "474", "475", "476",
                                               "477", "502", "505", "514", "515", "516", "517", "518", "519",
                                               "520", "521", "522", "523", "524", "525", "526", "527", "528",
                                               "529", "530", "531", "532", "533", "534", "535", "536", "537",
                                               "604"};
  for (std::size_t i = 0; i < now.size(); ++i) {
    std::vector<std::string> a = Columns(kept[i]);
    std::vector<std::string> b = Columns(now[i]);
    ASSERT_EQ(a.size(), 7u) << kept[i];
    ASSERT_EQ(b.size(), 7u) << now[i];
    if (declaredSince.count(a[0]) != 0) {
      EXPECT_EQ(a[6], "-") << "kept: " << kept[i];
      EXPECT_NE(b[6], "-") << now[i] << ": its row is not made from a declaration";
      a[6] = b[6];
    }
    EXPECT_EQ(b, a) << "kept: " << kept[i] << "\nnow:  " << now[i];
  }
}

}  // namespace
