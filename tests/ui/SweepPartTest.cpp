// The sweep part the program-wide state takes from the sweeps' layer above it: without it the program starts
// and has no catalogue; with it Init makes the catalogue last, and a catalogue that cannot be made fails Init.
#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "UiTestSupport.h"
#include "platform/Error.h"
#include "session/StartMain.h"
#include "sweeps/core/SweepParams.h"
#include "sweeps/core/SweepPart.h"

namespace {

class SweepPartTest : public ui_testing::ProgramTest {
protected:
  velmoraui::StartMain& Program(velmoraui::SweepPart part) {
    program_ = std::make_unique<velmoraui::StartMain>(host_);
    program_->SetSweepPart(std::move(part));
    return *program_;
  }
};

TEST_F(SweepPartTest, WithoutItTheProgramStartsWithoutACatalogue) {
  velmoraui::StartMain& program = Program({});
  ASSERT_NO_THROW(program.Init());
  EXPECT_TRUE(program.HasEngine());
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { program.SweepParams(); }), 91);
}

TEST_F(SweepPartTest, WithItInitMakesTheCatalogueOverTheProgramsModules) {
  velmoraui::StartMain& program = Program(velmoraui::ProgramSweepPart());
  program.Init();
  velmoraui::CSweepParams& catalogue = program.SweepParams();
  EXPECT_GT(catalogue.Count(), 100);
  EXPECT_EQ(&program.SweepParams(), &catalogue) << "made once, by Init";
  velmoraui::CSweepParam* drag = catalogue.Item("Drag modifier");
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(&drag->Access()->modules(), &program.Modules());
}

TEST_F(SweepPartTest, ACatalogueThatCannotBeMadeFailsInit) {
  velmoraui::SweepPart broken;
  broken.makeCatalogue = [](velmoraui::StartMain&) -> std::shared_ptr<velmoraui::CSweepParams> {
    platform::Raise(5, "Sweeps.Make", "No catalogue");
  };
  velmoraui::StartMain& program = Program(broken);
  const testing_support::Raised r = testing_support::Catch([&] { program.Init(); });
  EXPECT_EQ(r.number, 5);
  EXPECT_EQ(r.source, "StartMain.Init");
  EXPECT_NE(r.description.find("No catalogue"), std::string::npos) << r.description;
}

}  // namespace
