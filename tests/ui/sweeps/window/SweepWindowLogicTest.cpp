// The sweep window's rules without a window: the layout it chooses and the sizes of each, the kinds of
// grid selection and what they do to the graph, the run bar's steps and the shortening of a long path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sweeps/window/SweepWindowLogic.h"

namespace {

namespace sw = velmoraui::sweepwindow;

TEST(SweepWindowLogic, LayoutFollowsTheSweepTheResultsAndTheReportPanesSwitch) {
  struct Case {
    sw::LayoutInputs in;
    int32_t layout;
  };
  const std::vector<Case> cases = {
      {{false, false, false, 0, false}, sw::eLayoutCompact},
      {{false, false, true, 0, false}, sw::eLayoutProgress},   // running without report columns
      {{false, false, true, 2, false}, sw::eLayoutFull},       // running with report columns
      {{false, false, false, 2, false}, sw::eLayoutCompact},   // columns asked for but no results yet
      {{false, false, false, 0, true}, sw::eLayoutFull},       // results stay on show after the sweep
      {{false, true, false, 0, true}, sw::eLayoutCompact},     // switched off while results exist
      {{false, true, true, 2, true}, sw::eLayoutProgress},     // switched off during a sweep
      {{true, false, false, 0, false}, sw::eLayoutFull},       // switched on with nothing to show
  };
  for (const Case& c : cases)
    EXPECT_EQ(sw::ChooseLayout(c.in), c.layout) << c.in.forcedOn << c.in.forcedOff << c.in.running << c.in.reportCount
                                                << c.in.hasResults;
}

TEST(SweepWindowLogic, LayoutSizesComeFromTheDesignAndTheFullSizeHasAFloor) {
  const sw::LayoutSizes s = sw::SizesFrom(sw::kDesignWindow);
  EXPECT_EQ(s.full, (sw::TwipSize{12495, 10815}));
  EXPECT_EQ(s.progress, (sw::TwipSize{6120, 6480}));
  EXPECT_EQ(s.compact, (sw::TwipSize{6120, 3600}));
  EXPECT_EQ(s.Of(sw::eLayoutCompact), s.compact);
  EXPECT_EQ(s.Of(sw::eLayoutProgress), s.progress);
  EXPECT_EQ(s.Of(sw::eLayoutFull), s.full);
  EXPECT_EQ(s.FullMinimum(), (sw::TwipSize{6720, 7080}));
  EXPECT_EQ(s.FullResized({3000, 2000}), (sw::TwipSize{6720, 7080}));
  EXPECT_EQ(s.FullResized({9000, 2000}), (sw::TwipSize{9000, 7080}));
  EXPECT_EQ(s.FullResized({20000, 15000}), (sw::TwipSize{20000, 15000}));
}

// The sizes grow to what the parameter panel needs at the font; the full size by as much as the progress
// size, so that the report panes keep their room; what the design holds stays.
TEST(SweepWindowLogic, LayoutSizesGrowToThePanelsNeeds) {
  const sw::LayoutSizes design = sw::SizesFrom(sw::kDesignWindow);
  struct Case {
    sw::TwipSize compactNeed, progressNeed;
    sw::TwipSize compact, progress, full;
  };
  const std::vector<Case> cases = {
      {{6000, 3500}, {6000, 6400}, {6120, 3600}, {6120, 6480}, {12495, 10815}},  // the design holds
      {{7245, 3600}, {7245, 6480}, {7245, 3600}, {7245, 6480}, {13620, 10815}},  // wider by 1125
      {{6120, 4365}, {6120, 7470}, {6120, 4365}, {6120, 7470}, {12495, 11805}},  // taller by 990
      {{7245, 4365}, {6120, 3000}, {7245, 4365}, {7245, 6480}, {13620, 10815}},  // progress at least compact
      {{6120, 7000}, {6120, 6000}, {6120, 7000}, {6120, 7000}, {12495, 11335}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.compactNeed.width) + "x" + std::to_string(c.compactNeed.height));
    const sw::LayoutSizes s = sw::FitSizes(design, c.compactNeed, c.progressNeed);
    EXPECT_EQ(s.compact, c.compact);
    EXPECT_EQ(s.progress, c.progress);
    EXPECT_EQ(s.full, c.full);
    EXPECT_EQ(s.FullMinimum(), (sw::TwipSize{c.progress.width + 600, c.progress.height + 600}));
  }
}

// A one-parameter grid of 5 values and 3 report columns: rows 0 to 6, columns 0 to 3.
TEST(SweepWindowLogic, SelectionsAreClassifiedInEitherDirection) {
  struct Case {
    int32_t r1, c1, r2, c2;
    int32_t kind;
  };
  const std::vector<Case> cases = {
      {4, 2, 4, 2, sw::eSelectCell},
      {2, 1, 6, 1, sw::eSelectColumnWhole},
      {6, 1, 0, 1, sw::eSelectColumnWhole},  // dragged upwards from the last row into the headings
      {3, 1, 6, 1, sw::eSelectColumnPart},   // starts below the first value row
      {2, 1, 5, 1, sw::eSelectColumnPart},   // stops before the last row
      {4, 1, 4, 3, sw::eSelectRowWhole},
      {4, 3, 4, 0, sw::eSelectRowWhole},
      {4, 2, 4, 3, sw::eSelectRowPart},
      {2, 1, 6, 3, sw::eSelectAll},
      {6, 3, 0, 0, sw::eSelectAll},
      {2, 1, 5, 3, sw::eSelectBlock},
      {3, 2, 4, 3, sw::eSelectBlock},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sw::SelectionKind(c.r1, c.c1, c.r2, c.c2, 6, 3), c.kind) << c.r1 << "," << c.c1 << " to " << c.r2 << "," << c.c2;
}

TEST(SweepWindowLogic, ASelectionChoosesTheGraphOrIsRefused) {
  struct Case {
    int32_t r1, c1, r2, c2, dims;
    bool allowed;
    std::optional<int32_t> graph;
  };
  const std::vector<Case> cases = {
      {4, 2, 4, 2, 1, true, std::nullopt},  // a cell changes nothing
      {2, 2, 6, 2, 1, true, 2},             // a column shows that column
      {3, 3, 5, 3, 2, true, 3},             // part of a column: the anchor's column
      {4, 1, 4, 3, 1, false, std::nullopt},  // a row of a one-parameter grid is refused
      {4, 1, 4, 3, 2, true, -4},             // ...and shown with two parameters
      {5, 3, 5, 2, 2, true, -5},
      {2, 1, 6, 3, 2, false, 0},  // the whole grid is refused and clears the graph
      {2, 1, 5, 3, 2, false, std::nullopt},  // any other block is refused
  };
  for (const Case& c : cases) {
    const sw::SelectionOutcome o = sw::SelectionChanging(c.r1, c.c1, c.r2, c.c2, 6, 3, c.dims);
    EXPECT_EQ(o.allowed, c.allowed) << c.r1 << "," << c.c1 << " to " << c.r2 << "," << c.c2 << " dims " << c.dims;
    EXPECT_EQ(o.graph, c.graph) << c.r1 << "," << c.c1 << " to " << c.r2 << "," << c.c2 << " dims " << c.dims;
  }
}

TEST(SweepWindowLogic, TheRunBarIgnoresAFallOfOne) {
  // 10, 50, 49, 48.4, 20 shown in turn: 49 is a fall of one; 48.4 becomes 48, two below 50.
  int32_t bar = 0;
  std::vector<int32_t> shown;
  for (double p : {10.0, 50.0, 49.0, 48.4, 20.0}) {
    if (const auto v = sw::RunBarValue(bar, p)) bar = *v;
    shown.push_back(bar);
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{10, 50, 50, 48, 20}));
  // Halves go to the even neighbour: 50.5 is 50 (no move), 51.5 is 52.
  EXPECT_FALSE(sw::RunBarValue(50, 50.5).has_value());
  EXPECT_EQ(sw::RunBarValue(50, 51.5), std::optional<int16_t>(52));
  EXPECT_EQ(sw::RunBarValue(50, 48.5), std::optional<int16_t>(48));
  // Values that are no 16-bit number leave the bar.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300, -40000.0})
    EXPECT_FALSE(sw::RunBarValue(50, bad).has_value()) << bad;
}

TEST(SweepWindowLogic, ALongPathLosesItsFoldersOneByOne) {
  const auto chars = [](const std::string& t) { return static_cast<int32_t>(t.size()); };
  const std::string text = "Step 2/3 : /home/bb/ccc/file.aro";  // 32 characters
  struct Case {
    int32_t width;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {100, text},  // fits: shown whole
      {32, text},   // exactly fits
      {31, "Step 2/3 : /.../bb/ccc/file.aro"},
      {30, "Step 2/3 : /.../ccc/file.aro"},
      {28, "Step 2/3 : /.../ccc/file.aro"},
      {27, "Step 2/3 : /.../file.aro"},  // as short as it gets
      {1, "Step 2/3 : /.../file.aro"},
  };
  for (const Case& c : cases) EXPECT_EQ(sw::ShortenPath(text, c.width, chars), c.shown) << c.width;
  // A text without a path, and a file in the root, stay as they are.
  EXPECT_EQ(sw::ShortenPath("Step 1/2 : file.aro", 3, chars), "Step 1/2 : file.aro");
  EXPECT_EQ(sw::ShortenPath("Step 1/2 : /file.aro", 3, chars), "Step 1/2 : /file.aro");
}

}  // namespace
