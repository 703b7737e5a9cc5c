// The 3 x 3 block of the pixel tests, read at once: every one of the nine pixels counts and no
// other, and a block that reaches past the picture's edge reads nothing from outside it.
#include <GL/gl.h>
#include <gtest/gtest.h>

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
