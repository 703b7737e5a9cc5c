// Line styles: the stipple of every draw style, widths, colours, and the styled segment, checked
// on the pixels they draw.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Pictures.h"
#include "RenderFixture.h"
#include "format/Line.h"
#include "control/render/LineStyles.h"

using namespace bksurface;
using render_test::CurrentSurface;

namespace {

// Checks MSurface's line styling by drawing on small off-screen surfaces and looking at the
// outcome in two ways: the pixels after a read-back, and the OpenGL state through glGet queries.
// DrawLine3d is expected to draw one segment and leave the caller's state as it found it, while
// ApplyLineStyle leaves its settings in force for later drawing. Pixel look-ups see the last
// read-back, so ReadBack has to follow the drawing and come before Row or At.
constexpr int32_t kW = 64, kH = 16;

GLint Integer(GLenum name) {
  // Room for one value only, so pass only names for which OpenGL returns a single integer.
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

/// Which pixels of row y are lit, as a text of '#' and '.'.
std::string Row(const CurrentSurface& cs, int32_t y, int32_t from = 0, int32_t to = kW) {
  std::string r;
  // Lit means not black, so this suits pictures on the fixture's black background, not one cleared
  // to another colour.
  for (int32_t x = from; x < to; ++x) r.push_back(cs.At(x, y) != 0 ? '#' : '.');
  return r;
}

/// The pattern drawn along a line from its first pixel: bit 0 first.
std::string Expected(uint16_t pattern, int32_t length) {
  std::string r;
  // The pattern repeats every 16 pixels, lowest bit leftmost: 0xEEEE ends in binary 1110 and so
  // reads ".###.###" and so on.
  for (int32_t i = 0; i < length; ++i) r.push_back((pattern >> (i % 16)) & 1 ? '#' : '.');
  return r;
}

/// A line format with the three values.
struct Styled {
  Line line;
  Styled(OleColor color, int32_t style, int32_t width) { line.SetFormat(LineFormat{color, style, width}); }
};

}  // namespace

TEST(LineStyles, EveryDrawStyleDrawsItsPatternFromTheFirstPixel) {
  struct Case { int32_t style; uint16_t pattern; };
  const Case cases[] = {{bkcDrawStyleSolid, 0xFFFF},   {bkcDrawStyleDash, 0xEEEE},
                        {bkcDrawStyleDot, 0xAAAA},     {bkcDrawStyleDashDot, 0xD6B4},
                        {bkcDrawStyleDashDotDot, 0xEAEA}};
  for (const Case& c : cases) {
    uint16_t pattern = 0;
    ASSERT_TRUE(MSurface::StipplePattern(c.style, pattern));
    EXPECT_EQ(pattern, c.pattern) << c.style;

    // A fresh black surface for each style keeps the pixels of the previous pattern out of the
    // comparison.
    CurrentSurface cs(kW, kH);
    ASSERT_TRUE(cs.Ready());
    // y = 8.5 is the centre of pixel row 8, so a line one pixel wide lights that row alone; rows 7
    // and 9 are checked to stay dark.
    MSurface::DrawLine3d(Styled(0x0000FF, c.style, 1).line, 0.0, 8.5, 0.0, kW, 8.5, 0.0);
    ASSERT_TRUE(cs.ReadBack());
    EXPECT_EQ(Row(cs, 8), Expected(c.pattern, kW)) << "style " << c.style;
    EXPECT_EQ(Row(cs, 7), std::string(kW, '.')) << "style " << c.style;
    EXPECT_EQ(Row(cs, 9), std::string(kW, '.')) << "style " << c.style;
  }
}

TEST(LineStyles, AStyleOutsideTheEnumerationLeavesThePatternInForce) {
  CurrentSurface cs(kW, kH);
  ASSERT_TRUE(cs.Ready());
  for (int32_t style : {5, -1, 100}) {
    // Sets a known pattern before each attempt, so that 0xAAAA afterwards shows the unknown style
    // changed nothing.
    MSurface::SetLineStipple(bkcDrawStyleDot);
    MSurface::SetLineStipple(style);
    EXPECT_EQ(Integer(GL_LINE_STIPPLE_PATTERN), 0xAAAA) << style;
    EXPECT_EQ(Integer(GL_LINE_STIPPLE_REPEAT), 1) << style;
    uint16_t pattern = 0x1234;
    EXPECT_FALSE(MSurface::StipplePattern(style, pattern));
  }
}

TEST(LineStyles, ApplyLineStyleMakesTheLineCurrentWithoutPushing) {
  CurrentSurface cs(kW, kH);
  ASSERT_TRUE(cs.Ready());
  const GLint depth = Integer(GL_ATTRIB_STACK_DEPTH);
  MSurface::ApplyLineStyle(Styled(0x00123456, bkcDrawStyleDashDot, 3).line);
  EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
  EXPECT_EQ(Integer(GL_LINE_STIPPLE_PATTERN), 0xD6B4);
  GLfloat width = 0, colour[4] = {};
  glGetFloatv(GL_LINE_WIDTH, &width);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(width, 3.0f);
  // Colours are 0x00BBGGRR, so red comes from the lowest byte, 0x56, and blue from 0x12.
  EXPECT_NEAR(colour[0], 0x56 / 255.0, 1e-6);
  EXPECT_NEAR(colour[1], 0x34 / 255.0, 1e-6);
  EXPECT_NEAR(colour[2], 0x12 / 255.0, 1e-6);
  EXPECT_EQ(Integer(GL_ATTRIB_STACK_DEPTH), depth);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(LineStyles, WidthAndColourReachThePixels) {
  CurrentSurface cs(kW, kH);
  ASSERT_TRUE(cs.Ready());
  // From x = 4 to x = 60 the line covers the 56 pixels 4 to 59, leaving four dark ones at each end
  // of the 64-pixel row.
  MSurface::DrawLine3d(Styled(0x00336699, bkcDrawStyleSolid, 3).line, 4.0, 8.5, 0.0, 60.0, 8.5, 0.0);
  glBegin(GL_POINTS);  // and the fill colour procedure
  MSurface::SetGLColor(0x00ABCDEF);
  // The centre of pixel (1, 1), clear of the line's rows 7 to 9.
  glVertex2d(1.5, 1.5);
  glEnd();
  ASSERT_TRUE(cs.ReadBack());
  for (int32_t y = 0; y < kH; ++y) {
    const bool inLine = y >= 7 && y <= 9;  // three pixels wide about y = 8
    EXPECT_EQ(cs.At(30, y), inLine ? 0x00336699 : 0) << y;
  }
  EXPECT_EQ(Row(cs, 8), std::string(4, '.') + std::string(56, '#') + std::string(4, '.'));
  EXPECT_EQ(cs.At(1, 1), 0x00ABCDEF);
}

TEST(LineStyles, TheSegmentLeavesTheCallersStateAsItWas) {
  CurrentSurface cs(kW, kH);
  ASSERT_TRUE(cs.Ready());
  // Every value set here differs from what the styled segment needs (width 2, factor 1, pattern
  // 0xAAAA, stipple on), so a setting that leaked out would show.
  glColor3ub(10, 20, 30);
  glLineWidth(5.0f);
  glLineStipple(2, 0x0F0F);
  glDisable(GL_LINE_STIPPLE);
  const GLint depth = Integer(GL_ATTRIB_STACK_DEPTH);
  MSurface::DrawLine3d(Styled(0x0000FF, bkcDrawStyleDot, 2).line, 0.0, 4.0, 0.0, 10.0, 4.0, 0.0);
  GLfloat width = 0, colour[4] = {};
  glGetFloatv(GL_LINE_WIDTH, &width);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(width, 5.0f);
  EXPECT_NEAR(colour[0] * 255.0, 10.0, 1e-3);
  EXPECT_NEAR(colour[2] * 255.0, 30.0, 1e-3);
  EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
  EXPECT_EQ(Integer(GL_LINE_STIPPLE_PATTERN), 0x0F0F);
  EXPECT_EQ(Integer(GL_LINE_STIPPLE_REPEAT), 2);
  EXPECT_EQ(Integer(GL_ATTRIB_STACK_DEPTH), depth);
}

TEST(LineStyles, AWidthOfZeroOrLessDrawsNothingAndRaisesNoOpenGLError) {
  for (int32_t width : {0, -1, -40}) {
    CurrentSurface cs(kW, kH);
    ASSERT_TRUE(cs.Ready());
    // Blue is 3 here but 0 in the line's colour 0x0000FF, so a leaked colour would fail the check
    // below.
    glColor3ub(1, 2, 3);
    glLineWidth(4.0f);
    const GLint depth = Integer(GL_ATTRIB_STACK_DEPTH);
    const Styled styled(0x0000FF, bkcDrawStyleSolid, width);
    const Line& line = styled.line;
    MSurface::DrawLine3d(line, 0.0, 8.5, 0.0, kW, 8.5, 0.0);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_NEAR(colour[2] * 255.0, 3.0, 1e-3) << width;  // not even the colour was touched
    EXPECT_EQ(Integer(GL_ATTRIB_STACK_DEPTH), depth) << width;

    // Lines drawn after ApplyLineStyle leave no pixel either, and the width in force stays.
    MSurface::ApplyLineStyle(line);
    // The caller's width of 4 is still in force for this segment, so a blank picture cannot be put
    // down to the width OpenGL holds.
    glBegin(GL_LINES);
    glVertex2d(0.0, 4.5);
    glVertex2d(kW, 4.5);
    glEnd();
    GLfloat lineWidth = 0;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(lineWidth, 4.0f) << width;
    // glLineWidth raises GL_INVALID_VALUE for a width of zero or less, so such a width must not
    // reach it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << width;
    ASSERT_TRUE(cs.ReadBack());
    for (int32_t y = 0; y < kH; ++y) EXPECT_EQ(Row(cs, y), std::string(kW, '.')) << width << " row " << y;
  }
}

TEST(LineStyles, EveryStyleInEveryWidthIsAsThickAsItsWidth) {
  constexpr int32_t W = 140, H = 120;
  CurrentSurface cs(W, H);
  ASSERT_TRUE(cs.Ready());
  // White background, because style 0 is drawn in colour 0 and would not show on the fixture's
  // black.
  glClearColor(1, 1, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // Rows of lines: five styles, each in widths 1, 2 and 3, 7 pixels apart, from x = 10.
  for (int32_t style = 0; style < 5; ++style)
    for (int32_t width = 1; width <= 3; ++width) {
      // Lines are numbered 0 to 14, three per style. Style 2 in width 3 is number 8, at y = 6.5 +
      // 56 = 62.5; the last lies at 104.5, inside the height of 120.
      const double y = 6.5 + (style * 3 + (width - 1)) * 7.0;
      MSurface::DrawLine3d(Styled(0x00000000 + 0x20 * style, style, width).line, 10.0, y, 0.0, 130.0, y, 0.0);
    }
  ASSERT_TRUE(cs.ReadBack());
  EXPECT_FALSE(render_test::SavePicture(cs.Surface(), "line-styles-and-widths").empty());
  // Each line is as thick as its width wherever it is drawn, in its colour, and inks the share of
  // its length that its pattern sets (the rasteriser may shift a dash by a pixel, so whole
  // lines are counted, not pixel by pixel).
  const int32_t setBits[5] = {16, 12, 8, 9, 10};
  for (int32_t style = 0; style < 5; ++style)
    for (int32_t width = 1; width <= 3; ++width) {
      const int32_t centre = 6 + (style * 3 + (width - 1)) * 7;
      // 99 is above any thickness the seven scanned rows can give, so the first inked column
      // replaces it.
      int32_t lit = 0, thickest = 0, thinnest = 99;
      for (int32_t x = 10; x < 130; ++x) {
        int32_t thick = 0;
        // Seven rows scanned for lines seven apart: the bands touch but never overlap, so no pixel
        // is counted for two lines.
        for (int32_t y = centre - 3; y <= centre + 3; ++y) {
          if (cs.At(x, y) == 0xFFFFFF) continue;
          ++thick;
          EXPECT_EQ(cs.At(x, y), 0x20 * style) << "style " << style << " at " << x << "," << y;
        }
        // Columns in a gap of the pattern are left out, or thinnest would be 0 for every broken
        // style.
        if (thick == 0) continue;
        ++lit;
        thickest = std::max(thickest, thick);
        thinnest = std::min(thinnest, thick);
      }
      EXPECT_EQ(thickest, width) << "style " << style << ", width " << width;
      EXPECT_EQ(thinnest, width) << "style " << style << ", width " << width;
      // The 120 columns hold seven and a half repeats. Nine set bits give 67.5 expected columns;
      // the margin of 4 covers the half repeat and shifted dashes.
      EXPECT_NEAR(lit, 120.0 * setBits[style] / 16.0, 4.0) << "style " << style << ", width " << width;
    }
}
