// A data set's contour lines traced on a worker thread while its fill is cut: the lines, bands,
// hull outlines and flags of the one stage after the other, and the errors of the stage that fails,
// with what it leaves as it was. Also the fill's vertex numbering made on worker threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "DataSetTestSupport.h"
#include "TestSupport.h"
#include "format/Contours.h"
#include "gridding/FillVertices.h"
#include "platform/Error.h"

namespace {

using namespace dataset_test;
using bksurface::CLine;
using bksurface::CLineList;
using bksurface::DataSet;
using bksurface::DataSets;
using bksurface::TriangleList;
using testing_support::Catch;

constexpr int32_t kLinesFailed = 61;
constexpr int32_t kFillFailed = 57;

// The data set's own contour stages, the lines and the fill allowed to run at once or not; a stage
// told to fail raises before it changes anything. A failing lines stage first waits (a while at
// most) for the fill stage to have succeeded, so that it fails after it.
// A lines stage told to trace after the fill waits for it in the same way, so that its flags are
// written after the fill stage's.
struct OwnStages : bksurface::IContourStages {
  bool beside = true, failLines = false, failFill = false, linesAfterFill = false, numberFill = false;
  std::atomic<int> lines{0}, fills{0}, labels{0};
  std::atomic<bool> fillEnded{false}, fillDone{false}, fillDoneBeforeLines{false};
  void RefreshContourLines(DataSet& ds, const bksurface::Contours& c) override {
    ++lines;
    if (failLines || linesAfterFill) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!fillEnded && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      fillDoneBeforeLines = fillDone.load();
    }
    if (failLines) platform::Raise(kLinesFailed, "lines stage");
    ds.RefreshContourLines(c);
  }
  void RefreshContourFill(DataSet& ds, const bksurface::Contours& c) override {
    ++fills;
    struct Ended {
      std::atomic<bool>& flag;
      ~Ended() { flag = true; }
    } ended{fillEnded};
    if (failFill) platform::Raise(kFillFailed, "fill stage");
    ds.RefreshContourFill(c);
    // As the control does for a lit fill: its vertices numbered on worker threads at once.
    if (numberFill) ds.PrepareContourFillVertices();
    fillDone = true;
  }
  void RefreshContourLabels(DataSet& ds) override {
    ++labels;
    ds.SetContourLabelsDirty(false);
  }
  bool LinesBesideFill() const override { return beside; }
};

using Piece = std::tuple<double, double, double, double, double, double, bool, bool>;
std::vector<Piece> PiecesOf(const CLineList& list) {
  std::vector<Piece> out;
  for (bksurface::CLinePtr p = list.GetHead(); p; p = p->Next)
    out.emplace_back(p->X1, p->Y1, p->Z1, p->X2, p->Y2, p->Z2, p->OutsideDataHull, p->OutsideUserHull);
  return out;
}

// Everything the two stages make, compared whole.
struct Products {
  std::vector<std::vector<std::vector<Piece>>> lines;  // level, polyline, piece (null entries empty)
  std::vector<std::pair<int32_t, std::vector<bksurface::TriangleRecord>>> fill;
  std::vector<Piece> dataOutline, userOutline;
  bool operator==(const Products&) const = default;
};
Products ProductsOf(const DataSet& ds) {
  Products p;
  for (const auto& level : ds.ContourLines()) {
    p.lines.emplace_back();
    for (const auto& line : level) p.lines.back().push_back(line ? PiecesOf(*line) : std::vector<Piece>{});
  }
  for (const TriangleList& band : ds.ContourFill()) p.fill.emplace_back(band.Count, band.Triangles);
  p.dataOutline = PiecesOf(*ds.GetDataHullLines());
  p.userOutline = PiecesOf(*ds.GetUserHullLines());
  return p;
}

void SetLevels(bksurface::Contours& c, std::initializer_list<double> values) {
  for (const double v : values) c.Add(v, 0, 0);
}

// The wavy grid, with a user hull across it or without, its early stages done.
void Prepare(DataSet& ds, bool userHull) {
  SetWavyGrid(ds);
  if (userHull) ds.UserHullSet(5, Values({0.3, 3.6, 3.9, 1.8, 0.2}), Values({0.4, 0.2, 3.1, 3.8, 2.6}));
  ds.RefreshResampledData();
  ds.RefreshInternalData();
}

TEST(LinesBesideFill, GiveTheProductsAndFlagsOfOneStageAfterTheOther) {
  bksurface::Contours levels;
  SetLevels(levels, {-0.8, -0.35, 0.0, 0.2, 0.55, 0.9});
  for (const bool userHull : {false, true}) {
    SCOPED_TRACE(userHull ? "user hull" : "no user hull");
    DataSets oneAfterTheOther, atOnce;
    Prepare(oneAfterTheOther.Item(0), userHull);
    Prepare(atOnce.Item(0), userHull);
    OwnStages sequential, beside;
    sequential.beside = false;
    oneAfterTheOther.Item(0).RefreshDerivedData(levels, sequential);
    atOnce.Item(0).RefreshDerivedData(levels, beside);
    EXPECT_EQ(beside.lines, 1);
    EXPECT_EQ(beside.fills, 1);
    EXPECT_EQ(beside.labels, 1);
    const Products expected = ProductsOf(oneAfterTheOther.Item(0));
    ASSERT_GT(expected.fill.size(), 3u);
    EXPECT_TRUE(ProductsOf(atOnce.Item(0)) == expected);
    EXPECT_EQ(FlagsOf(atOnce.Item(0)), FlagsOf(oneAfterTheOther.Item(0)));
    EXPECT_EQ(FlagsOf(atOnce.Item(0)), (Flags{false, false, false, false, false}));
    // Lines that end after the fill leave its flag as the fill stage left it.
    DataSets late;
    Prepare(late.Item(0), userHull);
    OwnStages slowLines;
    slowLines.linesAfterFill = true;
    late.Item(0).RefreshDerivedData(levels, slowLines);
    EXPECT_TRUE(slowLines.fillDoneBeforeLines) << "the fill ran beside the lines";
    EXPECT_TRUE(ProductsOf(late.Item(0)) == expected);
    EXPECT_EQ(FlagsOf(late.Item(0)), (Flags{false, false, false, false, false}));
    // With only the fill out of date, the fill stage alone runs.
    atOnce.Item(0).SetContourFillDirty(true);
    atOnce.Item(0).RefreshDerivedData(levels, beside);
    EXPECT_EQ(beside.lines, 1);
    EXPECT_EQ(beside.fills, 2);
    EXPECT_TRUE(ProductsOf(atOnce.Item(0)) == expected);
  }
}

// A lines stage that fails after the fill succeeded raises its error and leaves the data set as if
// the fill had not run (bands, outlines and flags of before, the labels not placed); the next
// refresh makes both. A failing fill stage raises its error after the new lines were kept; when
// both fail the lines' error is raised.
TEST(LinesBesideFill, AFailingStageRaisesItsErrorAndLeavesWhatTheOtherOrderWould) {
  bksurface::Contours before, after;
  SetLevels(before, {-0.5, 0.1, 0.6});
  SetLevels(after, {-0.7, -0.2, 0.3, 0.8});
  for (const bool userHull : {false, true}) {
    SCOPED_TRACE(userHull ? "user hull" : "no user hull");
    DataSets sets, fresh;
    DataSet& ds = sets.Item(0);
    Prepare(ds, userHull);
    Prepare(fresh.Item(0), userHull);
    OwnStages ok, reference;
    reference.beside = false;
    ds.RefreshDerivedData(before, ok);
    fresh.Item(0).RefreshDerivedData(after, reference);
    const Products old = ProductsOf(ds), made = ProductsOf(fresh.Item(0));
    ASSERT_FALSE(old == made);

    OwnStages linesFail;
    linesFail.failLines = true;
    linesFail.numberFill = true;
    ds.SetContourLinesDirty(true);
    EXPECT_EQ(Catch([&] { ds.RefreshDerivedData(after, linesFail); }).number, kLinesFailed);
    EXPECT_TRUE(linesFail.fillDoneBeforeLines) << "the fill ran beside the lines and succeeded first";
    EXPECT_EQ(linesFail.labels, 0);
    EXPECT_TRUE(ProductsOf(ds) == old);
    EXPECT_EQ(FlagsOf(ds), (Flags{false, false, true, false, false}));
    // The numbering begun for the fill that was dropped went with it: the vertices are those of the
    // bands put back.
    bksurface::FillVertices kept;
    kept.count = bksurface::NumberFillVertices(ds.ContourFill(), kept.corners, kept.nx, kept.ny, kept.nz, 1);
    const bksurface::FillVertices& numbered = ds.ContourFillVertices();
    EXPECT_EQ(numbered.count, kept.count);
    EXPECT_TRUE(numbered.corners == kept.corners && numbered.nx == kept.nx && numbered.nz == kept.nz);
    ds.RefreshDerivedData(after, ok);
    EXPECT_TRUE(ProductsOf(ds) == made);
    EXPECT_EQ(FlagsOf(ds), (Flags{false, false, false, false, false}));

    // The fill fails: the new lines stay, the bands of before, the fill and labels still to do.
    ds.SetContourLinesDirty(true);
    ds.RefreshDerivedData(before, ok);
    ASSERT_TRUE(ProductsOf(ds) == old);
    ds.SetContourLinesDirty(true);
    OwnStages fillFails;
    fillFails.failFill = true;
    EXPECT_EQ(Catch([&] { ds.RefreshDerivedData(after, fillFails); }).number, kFillFailed);
    EXPECT_EQ(fillFails.labels, 0);
    const Products partly = ProductsOf(ds);
    EXPECT_EQ(partly.lines, made.lines);
    EXPECT_EQ(partly.fill, old.fill);
    EXPECT_EQ(FlagsOf(ds), (Flags{false, false, false, true, true}));

    // Both fail: the lines' error, and nothing changed.
    OwnStages bothFail;
    bothFail.failLines = bothFail.failFill = true;
    ds.SetContourLinesDirty(true);
    const Flags flagsBefore = FlagsOf(ds);
    EXPECT_EQ(Catch([&] { ds.RefreshDerivedData(after, bothFail); }).number, kLinesFailed);
    EXPECT_TRUE(ProductsOf(ds) == partly);
    EXPECT_EQ(FlagsOf(ds), flagsBefore);
    EXPECT_EQ(FlagsOf(ds).lines, true);
  }
}

// The fill's vertices numbered by its data set, on worker threads or when first asked for, are
// those of NumberFillVertices on one thread and on 2, 3 and as many as serve; a new fill drops the
// numbering of the old one.
TEST(FillVertices, TheDataSetsNumberingIsThatOfOneThread) {
  DataSets sets;
  DataSet& ds = sets.Item(0);
  Prepare(ds, false);
  bksurface::Contours levels, others;
  SetLevels(levels, {-0.6, 0.0, 0.45});
  SetLevels(others, {-0.2, 0.3});
  ds.RefreshContourLines(levels);
  ds.RefreshContourFill(levels);
  bksurface::FillVertices one;
  one.count = bksurface::NumberFillVertices(ds.ContourFill(), one.corners, one.nx, one.ny, one.nz, 1);
  ASSERT_GT(one.count, 10000);
  const auto same = [&](const bksurface::FillVertices& v) {
    return v.count == one.count && v.corners == one.corners && v.nx == one.nx && v.ny == one.ny && v.nz == one.nz;
  };
  for (const int32_t threads : {2, 3, 0}) {
    bksurface::FillVertices run;
    run.count = bksurface::NumberFillVertices(ds.ContourFill(), run.corners, run.nx, run.ny, run.nz, threads);
    EXPECT_TRUE(same(run)) << threads << " threads";
  }
  EXPECT_TRUE(same(ds.ContourFillVertices())) << "made when asked for";
  ds.RefreshContourFill(levels);
  ds.PrepareContourFillVertices();
  EXPECT_TRUE(same(ds.ContourFillVertices())) << "made on worker threads";
  // Numbering begun, then the fill cut again with other levels: the numbering asked for is the new fill's.
  ds.RefreshContourFill(levels);
  ds.PrepareContourFillVertices();
  ds.RefreshContourFill(others);
  {
    bksurface::FillVertices other;
    other.count = bksurface::NumberFillVertices(ds.ContourFill(), other.corners, other.nx, other.ny, other.nz, 1);
    EXPECT_EQ(ds.ContourFillVertices().count, other.count);
    EXPECT_TRUE(ds.ContourFillVertices().corners == other.corners);
  }
  ds.RefreshContourFill(levels);

  // Another fill: the numbering is made for it, not kept from the old one.
  ds.RefreshContourFill(others);
  ds.PrepareContourFillVertices();
  bksurface::FillVertices other;
  other.count = bksurface::NumberFillVertices(ds.ContourFill(), other.corners, other.nx, other.ny, other.nz, 1);
  const bksurface::FillVertices& made = ds.ContourFillVertices();
  EXPECT_EQ(made.count, other.count);
  EXPECT_TRUE(made.corners == other.corners && made.nx == other.nx);
  EXPECT_FALSE(same(made));
  // Numbering under way while the data set is emptied or goes: nothing is left reading it.
  ds.RefreshContourFill(levels);
  ds.PrepareContourFillVertices();
  ds.Clear();
  EXPECT_EQ(ds.ContourFillVertices().count, 0);
  ds.RefreshContourFill(levels);
  ds.PrepareContourFillVertices();
}

}  // namespace
