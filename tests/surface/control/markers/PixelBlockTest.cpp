// The 3 x 3 block of the pixel tests, read at once: every one of the nine pixels counts and no
// other, and a block that reaches past the picture's edge reads nothing from outside it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "RenderFixture.h"
#include "control/labels/CLabelsManager.h"

using namespace bksurface;
using render_test::CurrentSurface;

namespace {

/// Sets the stencil (and paints the colour) of one pixel.
void Mark(int x, int y, float r, float g, float b) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, 1, 1);
  glClearStencil(1);
  glClearColor(r, g, b, 1.0f);
  glClear(GL_STENCIL_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

void Blank() {
  glClearStencil(0);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_STENCIL_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
}

}  // namespace

TEST(PixelBlock, EachOfTheNinePixelsAndNoOtherCounts) {
  CurrentSurface s(40, 30);
  ASSERT_TRUE(s.Ready());
  for (int dx = -2; dx <= 2; ++dx) {
    for (int dy = -2; dy <= 2; ++dy) {
      SCOPED_TRACE(std::to_string(dx) + ", " + std::to_string(dy));
      Blank();
      Mark(20 + dx, 15 + dy, 1.0f, 1.0f, 1.0f);
      const bool inside = dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
      // Window positions are truncated: 20.9 is pixel 20.
      EXPECT_EQ(CPixelVisibilityStencil::StencilSetNear(20.9, 15.2), inside);
      EXPECT_EQ(CPixelVisibilityRGB::ColourNear(20.9, 15.2, 1.0f, 1.0f, 1.0f), inside);
      EXPECT_FALSE(CPixelVisibilityRGB::ColourNear(20.9, 15.2, 0.5f, 1.0f, 1.0f));
    }
  }
}

TEST(PixelBlock, ABlockAtTheEdgeReadsOnlyThePicture) {
  CurrentSurface s(40, 30);
  ASSERT_TRUE(s.Ready());
  Blank();
  for (const auto& corner : {std::pair{0.0, 0.0}, std::pair{39.5, 29.5}, std::pair{0.0, 29.0}}) {
    EXPECT_FALSE(CPixelVisibilityStencil::StencilSetNear(corner.first, corner.second));
    EXPECT_FALSE(CPixelVisibilityRGB::ColourNear(corner.first, corner.second, 1.0f, 1.0f, 1.0f));
    // Black is what the picture holds there; what lies outside it must not answer for it either.
    EXPECT_TRUE(CPixelVisibilityRGB::ColourNear(corner.first, corner.second, 0.0f, 0.0f, 0.0f));
  }
  Mark(39, 29, 1.0f, 1.0f, 1.0f);
  EXPECT_TRUE(CPixelVisibilityStencil::StencilSetNear(39.5, 29.5));
  EXPECT_TRUE(CPixelVisibilityRGB::ColourNear(39.5, 29.5, 1.0f, 1.0f, 1.0f));
  EXPECT_FALSE(CPixelVisibilityStencil::StencilSetNear(-5.0, 10.0));
  EXPECT_FALSE(CPixelVisibilityRGB::ColourNear(-5.0, 10.0, 0.0f, 0.0f, 0.0f));
}

TEST(PixelBlock, TheStencilTestInBatchesAnswersAsOneByOne) {
  CurrentSurface s(64, 48);
  ASSERT_TRUE(s.Ready());
  // A depth picture: a quad at z = 0 over the left half, nothing (depth 1) on the right. Points
  // in front, on and behind it, two on one pixel, more than one round, and some outside.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glBegin(GL_QUADS);
  glVertex3d(0, 0, 0), glVertex3d(32, 0, 0), glVertex3d(32, 48, 0), glVertex3d(0, 48, 0);
  glEnd();
  std::vector<PixelQuery> queries;
  auto add = [&](double x, double y, double z) { queries.push_back(PixelQuery{x, y, z, x, y}); };
  for (int i = 0; i < 300; ++i) {
    const double x = 0.5 + (i * 7) % 64, y = 0.5 + (i * 11) % 48;
    const double z = (i % 3 == 0) ? 0.5 : (i % 3 == 1 ? 0.0 : -0.5);  // behind, on, in front
    add(x, y, z);
  }
  add(10.2, 10.2, 0.5), add(10.7, 10.9, 0.5), add(12.5, 11.5, 0.5);  // crowded, all in front
  add(-3, 5, -0.5), add(70, 5, -0.5), add(5, std::nan(""), -0.5);
  // A window position a hair short of the pixel border the point is drawn across.
  queries.push_back(PixelQuery{20.0, 30.0, 0.5, 19.9999999, 30.0});
  CPixelVisibilityStencil test;
  ASSERT_TRUE(test.AnswersInBatches());
  test.BeginPixelTests();
  std::vector<uint8_t> batched(queries.size(), 7);
  test.PixelsVisible(queries, batched);
  std::vector<uint8_t> single;
  for (const PixelQuery& q : queries) single.push_back(test.PixelVisible(q.x, q.y, q.z, q.winX, q.winY) ? 1 : 0);
  EXPECT_EQ(batched, single);
  // Both kinds of answer occur, and the stencil is left clear.
  EXPECT_NE(std::count(single.begin(), single.end(), 1), 0);
  EXPECT_NE(std::count(single.begin(), single.end(), 0), 0);
  EXPECT_EQ(batched[300], 1);
  EXPECT_EQ(batched[301], 1);
  EXPECT_EQ(batched[302], 1);
  EXPECT_EQ(batched.back(), 1);
  for (int x = 0; x < 64; x += 3)
    for (int y = 0; y < 48; y += 3) ASSERT_FALSE(CPixelVisibilityStencil::StencilSetNear(x + 0.5, y + 0.5)) << x << " " << y;
}

namespace {

// The stencil test asked one point at a time, counting the questions.
struct CountingStencil : CPixelVisibilityStencil {
  bool PixelVisible(double x, double y, double z, double winX, double winY) override {
    ++asked;
    return CPixelVisibilityStencil::PixelVisible(x, y, z, winX, winY);
  }
  int asked = 0;
};
struct OneByOne : CountingStencil {
  bool AnswersInBatches() const noexcept override { return false; }
};

}  // namespace

// Points asked in order (some behind a quad over the left half), each visible one drawing a
// square in front of everything just right of it, so that a drawing hides some points after it: asked at once with the questions repeated
// only within a drawing's reach, the same points are drawn as when each is asked between the
// drawings, and the picture is the same.
TEST(PixelBlock, DrawingInOrderAnswersAsAskingBetweenTheDrawings) {
  CurrentSurface s(128, 96);
  ASSERT_TRUE(s.Ready());
  std::vector<PixelQuery> queries;
  for (int i = 0; i < 120; ++i) {
    const double x = 1.5 + (i * 5) % 126, y = 1.5 + (i * 13) % 94;
    queries.push_back(PixelQuery{x, y, (i % 4 == 0) ? -0.5 : 0.5, x, y});  // some behind the quad
  }
  queries.push_back(PixelQuery{3.0, 3.0, 0.5, std::nan(""), 3.0});
  struct Run {
    std::vector<std::size_t> drawn;
    std::vector<int32_t> picture;
    int asked = 0;
  };
  auto run = [&](CountingStencil& test, double reachScale) {
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glColor3ub(0, 0, 255);
    glBegin(GL_QUADS);
    glVertex3d(0, 0, 0), glVertex3d(64, 0, 0), glVertex3d(64, 96, 0), glVertex3d(0, 96, 0);
    glEnd();
    Run r;
    test.BeginPixelTests();
    DrawVisibleInOrder(test, queries, [&](std::size_t k) {
      r.drawn.push_back(k);
      const double cx = queries[k].winX + 4.0, cy = queries[k].winY;
      glColor3ub(255, 255, 0);
      glBegin(GL_QUADS);
      glVertex3d(cx - 3, cy - 3, 0.9), glVertex3d(cx + 3, cy - 3, 0.9);
      glVertex3d(cx + 3, cy + 3, 0.9), glVertex3d(cx - 3, cy + 3, 0.9);
      glEnd();
      return WindowReach{cx, cy, reachScale * 3.0 * std::sqrt(2.0) + 0.5};
    });
    test.EndPixelTests();
    glDisable(GL_DEPTH_TEST);
    s.ReadBack();
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 128; ++x) r.picture.push_back(s.At(x, y));
    r.asked = test.asked;
    return r;
  };
  OneByOne single;
  const Run one = run(single, 1.0);
  CountingStencil batched;
  const Run many = run(batched, 1.0);
  EXPECT_EQ(many.drawn, one.drawn);
  EXPECT_EQ(many.picture, one.picture);
  EXPECT_EQ(one.asked, static_cast<int>(queries.size()));
  EXPECT_GT(many.asked, 0);          // some points lay within a reach
  EXPECT_LT(many.asked, one.asked);  // others did not
  // Drawings hid points: fewer are drawn than are in front of the first picture.
  const auto inFront = static_cast<std::size_t>(std::count_if(queries.begin(), queries.end(), [](const PixelQuery& q) {
    return std::isfinite(q.winX) && (q.z > 0.0 || q.winX > 64.0);
  }));
  EXPECT_LT(one.drawn.size(), inFront);
  // A reach that says too little gives other answers: the reach is what keeps them the same.
  CountingStencil blind;
  EXPECT_NE(run(blind, 0.0).drawn, one.drawn);
  // A reach that is no number holds every point after it: all of those are asked again.
  CountingStencil unknown;
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  std::size_t first = SIZE_MAX;
  DrawVisibleInOrder(unknown, queries, [&](std::size_t k) {
    if (first == SIZE_MAX) first = k;
    return WindowReach{std::nan(""), 0.0, 1.0};
  });
  EXPECT_EQ(unknown.asked, static_cast<int>(queries.size() - first - 1) - 1);  // not the one without position
}
