// Texture font: the atlas layout, the texels of the atlas, where Plot puts the ink and how it
// blends it, text extents in several sizes and resolutions, and the OpenGL state around it all.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "Pictures.h"
#include "RenderFixture.h"
#include "format/Font.h"
#include "control/render/FontMap.h"

using namespace bksurface;
using render_test::CurrentSurface;
using render_test::PinnedFont;

namespace {

// Starts from 0 because glGetIntegerv writes nothing when it rejects a name. It has room for a
// single value, so state that comes in pairs, such as GL_POLYGON_MODE, must be read with an array
// instead.
GLint Integer(GLenum name) {
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

void SetSize(Font& f, double points) { f.SetSize(points); }

/// The bounding box of the lit pixels of the last read-back.
struct Ink {
  // An empty box has left above right, so the first lit pixel sets all four sides through min and
  // max. Right and top are inclusive: a width is right - left + 1. Any can look at right alone
  // because the sides are updated together.
  int32_t left = INT32_MAX, bottom = INT32_MAX, right = -1, top = -1;
  bool Any() const { return right >= 0; }
};

// Counts every pixel that is not 0 as ink, so it suits pictures on a black background; the test
// that draws on white scans for itself. Row 0 is the bottom row, which makes the smallest y the
// bottom of the ink.
Ink InkOf(const CurrentSurface& cs, int32_t w, int32_t h) {
  Ink ink;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (cs.At(x, y) != 0) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.bottom = std::min(ink.bottom, y);
        ink.top = std::max(ink.top, y);
      }
  return ink;
}

/// Texels of atlas texture i, row by row from t = 0.
std::vector<uint8_t> Texels(const CFontMap& map, int32_t i) {
  std::vector<uint8_t> texels(static_cast<std::size_t>(map.TextureWidth()) * map.TextureHeight());
  // The pack alignment is client state, so it is saved here and restored by the pop. With the
  // default alignment of 4, OpenGL would pad rows whose width is no multiple of four and write
  // past the tightly sized vector.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, map.TextureName(i));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels.data());
  // Leaves texture 0 bound, not the one bound before the call.
  glBindTexture(GL_TEXTURE_2D, 0);
  glPopClientAttrib();
  return texels;
}

}  // namespace

TEST(FontMap, AtlasLayoutFitsAsManyCellsAsTheLargestTextureTakes) {
  struct Case {
    int32_t widest, tallest, maxTexture;
    bool fits;
    int32_t textureWidth, cellsAcross, cellWidth, textureHeight, cellsDown, cellHeight, textures;
  };
  // Expected layouts, worked for 17 wide: 16 cells need 272 texels, the next power of two is 512,
  // and 512 / 16 gives cells of 32. Where the limit caps the texture, as for 20 x 20 in 256, 256 /
  // 20 gives 12 cells of 256 / 12 = 21 texels; 12 x 12 = 144 cells hold too few of the 256
  // characters, hence two textures. Glyphs without any extent still get a texture of 1 x 1.
  const Case cases[] = {
      {13, 15, 16384, true, 256, 16, 16, 256, 16, 16, 1},
      {16, 16, 16384, true, 256, 16, 16, 256, 16, 16, 1},
      {17, 9, 16384, true, 512, 16, 32, 256, 16, 16, 1},
      {20, 20, 256, true, 256, 12, 21, 256, 12, 21, 2},  // 16 cells need 512, 12 take 240
      {20, 16, 256, true, 256, 12, 21, 256, 16, 16, 2},  // 12 x 16 = 192 cells
      {64, 64, 256, true, 256, 4, 64, 256, 4, 64, 16},
      {0, 0, 256, true, 1, 16, 0, 1, 16, 0, 1},
      {257, 10, 256, false, 0, 0, 0, 0, 0, 0, 0},
      {10, 300, 256, false, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CFontMap::Layout l;
    ASSERT_EQ(CFontMap::ChooseLayout(c.widest, c.tallest, c.maxTexture, l), c.fits) << c.widest << "x" << c.tallest;
    // When a glyph is larger than the largest texture just the refusal counts; the zeros in those
    // rows are fillers and are not compared.
    if (!c.fits) continue;
    EXPECT_EQ(l.TextureWidth, c.textureWidth) << c.widest;
    EXPECT_EQ(l.CellsAcross, c.cellsAcross) << c.widest;
    EXPECT_EQ(l.CellWidth, c.cellWidth) << c.widest;
    EXPECT_EQ(l.TextureHeight, c.textureHeight) << c.tallest;
    EXPECT_EQ(l.CellsDown, c.cellsDown) << c.tallest;
    EXPECT_EQ(l.CellHeight, c.cellHeight) << c.tallest;
    EXPECT_EQ(l.TextureCount, c.textures) << c.widest << "x" << c.tallest;
  }
}

TEST(FontMap, BuildingNeedsACurrentContextAndTheMapStartsWithoutAtlas) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  CFontMap map;
  EXPECT_EQ(map.TextureCount(), 0);
  EXPECT_EQ(map.MaxTextureSize(), 0);
  Font f;
  // The font is ready at this point and no surface has been made, so the missing context is what
  // makes the build fail. Creating a CurrentSurface earlier in this test would defeat it.
  EXPECT_FALSE(map.Create(DeviceContext{}, f));  // no context current
  EXPECT_EQ(map.TextureCount(), 0);
  // Starting at -1 shows that GetTextExtent writes both results even when it has nothing to
  // measure.
  int32_t w = -1, h = -1;
  map.GetTextExtent("Hello", w, h);  // all metrics zero
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  map.Plot("Hello", 1, 2, 0);  // nothing to draw, nothing to fail
}

TEST(FontMap, TheAtlasHoldsEveryGlyphFlippedInItsCellOnTheQuantisedLevels) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  CurrentSurface cs(64, 64);
  ASSERT_TRUE(cs.Ready());
  Font f;
  SetSize(f, 24);  // 32 pixels at 96 per inch
  CFontMap map;
  ASSERT_TRUE(map.Create(DeviceContext{}, f));
  EXPECT_EQ(map.MaxTextureSize(), Integer(GL_MAX_TEXTURE_SIZE));
  ASSERT_EQ(map.TextureCount(), 1);
  EXPECT_EQ(map.CellsAcross(), 16);
  EXPECT_EQ(map.CellsDown(), 16);
  int32_t widest = 0, tallest = 0;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int code = 0; code < 256; ++code) {
    widest = std::max<int32_t>(widest, static_cast<int32_t>(map.Metrics(static_cast<unsigned char>(code)).gmBlackBoxX));
    tallest = std::max<int32_t>(tallest, static_cast<int32_t>(map.Metrics(static_cast<unsigned char>(code)).gmBlackBoxY));
  }
  EXPECT_GE(map.CellWidth(), widest);
  EXPECT_GE(map.CellHeight(), tallest);
  EXPECT_EQ(map.TextureWidth(), map.CellWidth() * 16);

  // Every texel is one of the 65 levels scaled by 255 / 65; full coverage is 251.
  std::set<int> levels;
  // Examples: level 1 gives 3.92, stored as 4, and level 32 gives 125.54, stored as 126. No
  // product falls on an exact half, so the rounding mode for ties does not matter.
  for (int k = 0; k <= 64; ++k) levels.insert(static_cast<int>(std::nearbyint(k * 255.0 / 65.0)));
  const std::vector<uint8_t> texels = Texels(map, 0);
  std::set<int> seen(texels.begin(), texels.end());
  for (int v : seen) EXPECT_TRUE(levels.count(v)) << "texel value " << v;
  // Besides bounding the values, this demands that at least one texel in the atlas is fully
  // covered.
  EXPECT_EQ(*seen.rbegin(), 251);

  // The glyph of 'H' sits one texel into its cell, its bottom row on the cell's first texel row.
  const auto face = SystemFont::FromFile(pinned.File(), 0, 32);
  ASSERT_NE(face, nullptr);
  GlyphMetrics m;
  // Asked twice: without a buffer the call returns the number of bytes, which sizes the vector
  // that the second call fills.
  const int32_t size = face->GetGlyphOutline('H', GlyphFormat::Gray8Bitmap, m, 0, nullptr);
  std::vector<uint8_t> gray(static_cast<std::size_t>(size));
  face->GetGlyphOutline('H', GlyphFormat::Gray8Bitmap, m, static_cast<uint32_t>(size), gray.data());
  // The bytes per row come from the total size because bitmap rows may be padded beyond the black
  // box width; using gmBlackBoxX as the pitch would skew the comparison.
  const int32_t pitch = size / static_cast<int32_t>(m.gmBlackBoxY);
  int32_t texture = 0, row = 0, column = 0;
  // 'H' is character 72, so with 16 cells across it belongs in row 4, column 8. The expectations
  // below rely on the single texture and the 16 x 16 cells asserted above.
  map.LocateGlyph('H', texture, row, column);
  EXPECT_EQ(texture, 0);
  EXPECT_EQ(row, 'H' / 16);
  EXPECT_EQ(column, 'H' % 16);
  const int32_t x0 = column * map.CellWidth() + 1, y0 = row * map.CellHeight();
  const int32_t w = static_cast<int32_t>(m.gmBlackBoxX), h = static_cast<int32_t>(m.gmBlackBoxY);
  // The outline's row 0 is the top of the glyph while texel row 0 is the bottom, so glyph row r is
  // looked up at y0 + h - 1 - r: the last row, h - 1, lands on y0. ASSERT stops at the first wrong
  // texel instead of reporting each one.
  for (int32_t r = 0; r < h; ++r)
    for (int32_t c = 0; c < w; ++c)
      ASSERT_EQ(texels[static_cast<std::size_t>((y0 + h - 1 - r) * map.TextureWidth() + x0 + c)],
                static_cast<int>(std::nearbyint(gray[static_cast<std::size_t>(r * pitch + c)] * 255.0 / 65.0)))
          << "glyph row " << r << ", column " << c;
  // Outside the glyph the cell is empty: its first texel column and the rows above the ink.
  for (int32_t y = y0; y < y0 + map.CellHeight(); ++y)
    EXPECT_EQ(texels[static_cast<std::size_t>(y * map.TextureWidth() + x0 - 1)], 0) << y;
  for (int32_t y = y0 + h; y < y0 + map.CellHeight(); ++y)
    for (int32_t x = x0 - 1; x < x0 - 1 + map.CellWidth(); ++x)
      ASSERT_EQ(texels[static_cast<std::size_t>(y * map.TextureWidth() + x)], 0) << x << "," << y;
}

TEST(FontMap, PlotPutsTheFirstInkAtXAndTheBaselineAtYBlendingTheCoverage) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  constexpr int32_t W = 96, H = 64;
  CurrentSurface cs(W, H);
  ASSERT_TRUE(cs.Ready());
  Font f;
  SetSize(f, 24);
  CFontMap map;
  ASSERT_TRUE(map.Create(DeviceContext{}, f));
  // With white as the colour, each channel read back is the blended coverage itself, which the
  // checks on the levels below depend on.
  glColor3ub(255, 255, 255);
  map.Plot("H", 10, 20, 0);
  ASSERT_TRUE(cs.ReadBack());
  const GlyphMetrics& m = map.Metrics('H');
  const Ink ink = InkOf(cs, W, H);
  ASSERT_TRUE(ink.Any());
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.bottom, 20);
  EXPECT_EQ(ink.right, 10 + static_cast<int32_t>(m.gmBlackBoxX) - 1);
  EXPECT_EQ(ink.top, 20 + static_cast<int32_t>(m.gmBlackBoxY) - 1);

  // The colour is scaled by the coverage and blended by it again: full coverage (251) gives
  // 251 x 251 / 255; texels below a sixteenth of full coverage leave the picture alone.
  std::vector<int32_t> drawn;  // what each texel level that passes the alpha test gives
  // Level 3 is stored as 12, and 12 / 255 = 0.047 fails the alpha test. Level 4 is stored as 16,
  // and 16 / 255 = 0.0627 just passes, giving 16 x 16 / 255 = 1. Level 64 gives 251 x 251 / 255 =
  // 247, the brightest ink possible.
  for (int k = 0; k <= 64; ++k) {
    const double t = std::nearbyint(k * 255.0 / 65.0);
    if (t / 255.0 >= 0.0625) drawn.push_back(static_cast<int32_t>(std::nearbyint(t * t / 255.0)));
  }
  int32_t full = 0;
  for (int32_t y = ink.bottom; y <= ink.top; ++y)
    for (int32_t x = ink.left; x <= ink.right; ++x) {
      const int32_t v = cs.RedAt(x, y);
      EXPECT_EQ(cs.At(x, y), v * 0x010101) << "grey ink at " << x << "," << y;
      if (v == 0) continue;
      // One step of tolerance allows for the rounding of the blend. The limit of 246 for full ink
      // below is 247 less the same step.
      const bool level = std::any_of(drawn.begin(), drawn.end(), [v](int32_t d) { return std::abs(d - v) <= 1; });
      EXPECT_TRUE(level) << v << " at " << x << "," << y;
      full += v >= 246;
    }
  EXPECT_EQ(drawn.back(), 247);
  EXPECT_GT(full, 2 * static_cast<int32_t>(m.gmBlackBoxY));  // the two stems at least
}

TEST(FontMap, EachCharacterIsOneQuadOfTheWholeCellAndTheSpaceOnlyAdvances) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  constexpr int32_t W = 128, H = 48;
  CurrentSurface cs(W, H);
  ASSERT_TRUE(cs.Ready());
  Font f;
  SetSize(f, 18);
  CFontMap map;
  ASSERT_TRUE(map.Create(DeviceContext{}, f));

  std::vector<GLfloat> feedback(4096);
  // The buffer has to be set before feedback mode is entered, or OpenGL refuses the switch. In
  // this mode nothing reaches the pixels, which is why the text is plotted a second time further
  // down.
  glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_2D, feedback.data());
  glRenderMode(GL_FEEDBACK);
  map.Plot("l l", 20, 10, 0);
  const GLint used = glRenderMode(GL_RENDER);
  // The return to render mode yields the number of floats written, or a negative number if the
  // buffer was too small, so this catches an overflow as well as an empty plot.
  ASSERT_GT(used, 0);
  int32_t vertices = 0, perPolygon = 0;
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  // Each record is the polygon token, the vertex count n and n pairs of x and y, so the next one
  // starts 2 + 2n floats on: 10 for a quad, 8 for a triangle.
  for (GLint i = 0; i < used;) {
    ASSERT_EQ(feedback[static_cast<std::size_t>(i)], static_cast<GLfloat>(GL_POLYGON_TOKEN));
    const int32_t n = static_cast<int32_t>(feedback[static_cast<std::size_t>(i + 1)]);
    // An OpenGL implementation may feed a quad back whole or split into two triangles. The two
    // letters therefore give 2 x 4 = 8 vertices or 2 x 2 x 3 = 12, and this count tells which to
    // expect.
    perPolygon = n;
    for (int32_t k = 0; k < n; ++k) {
      const float x = feedback[static_cast<std::size_t>(i + 2 + 2 * k)], y = feedback[static_cast<std::size_t>(i + 3 + 2 * k)];
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    vertices += n;
    i += 2 + 2 * n;
  }
  // Two quads (as two polygons of four or four triangles), none for the space.
  EXPECT_EQ(vertices, perPolygon == 3 ? 12 : 8);
  const GlyphMetrics& l = map.Metrics('l');
  const GlyphMetrics& space = map.Metrics(' ');
  // Both letters are the same glyph, so their side bearings cancel out and the distance between
  // their quads is just the advance of the first letter plus that of the space.
  const float step = static_cast<float>(l.gmCellIncX + space.gmCellIncX);
  EXPECT_FLOAT_EQ(minX, 20.0f - 1.0f);  // the cell starts one texel before the ink
  EXPECT_FLOAT_EQ(maxX, 20.0f - 1.0f + step + static_cast<float>(map.CellWidth()));
  // The glyph origin's y is the top of the black box above the baseline; less the box height it is
  // the lowest ink row, which is also the first texel row of the cell and so the quad's lower
  // edge.
  EXPECT_FLOAT_EQ(minY, 10.0f + static_cast<float>(l.gmptGlyphOrigin.y) - static_cast<float>(l.gmBlackBoxY));
  EXPECT_FLOAT_EQ(maxY, minY + static_cast<float>(map.CellHeight()));

  // On the pixels: the second letter's ink starts after the advances of the first and the space.
  glColor3ub(255, 255, 255);
  map.Plot("l l", 20, 10, 0);
  ASSERT_TRUE(cs.ReadBack());
  std::vector<int32_t> starts;
  const int32_t y = 10 + static_cast<int32_t>(l.gmBlackBoxY) / 2;
  // A start is a lit pixel with a dark one to its left. The row halfway up the letter crosses each
  // stem once, and testing x == 0 first keeps At from being asked for column -1.
  for (int32_t x = 0; x < W; ++x)
    if (cs.At(x, y) != 0 && (x == 0 || cs.At(x - 1, y) == 0)) starts.push_back(x);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], 20);
  EXPECT_EQ(starts[1], 20 + l.gmCellIncX + space.gmCellIncX);
}

// PlotBounds walks the text as Plot does: its rectangle is the one the quads Plot feeds back span,
// for texts with spaces first, last and between and with characters beyond ASCII (one the code
// page lacks among them); nothing for empty and all-space texts and without atlas.
TEST(FontMap, PlotBoundsAreTheRectangleOfTheQuadsPlotDraws) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  CurrentSurface cs(256, 128);  // every quad inside, so that none is clipped
  ASSERT_TRUE(cs.Ready());
  Font f;
  SetSize(f, 14);
  CFontMap map;
  double left = 0, bottom = 0, right = 0, top = 0;
  EXPECT_FALSE(map.PlotBounds("4.20", 0, 0, left, bottom, right, top));
  ASSERT_TRUE(map.Create(DeviceContext{}, f));
  // The fractional positions are exact in binary, so a rounding made by just one of Plot and
  // PlotBounds would show. In " l" the rectangle must begin after the space's advance, because a
  // space has no quad. The escaped text is UTF-8: eight bytes for three characters.
  const struct {
    const char* text;
    double x, y;
  } cases[] = {{"4.20", 30, 20}, {" l", 10.5, 12.25}, {"Ag y ", 40, 30}, {"\xc3\xa9\xe2\x82\xac\xe2\x98\x83", 60, 8}, {"-0.125", 100.75, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<GLfloat> feedback(8192);
    glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_2D, feedback.data());
    glRenderMode(GL_FEEDBACK);
    map.Plot(c.text, c.x, c.y, 0);
    const GLint used = glRenderMode(GL_RENDER);
    ASSERT_GT(used, 0);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (GLint i = 0; i < used;) {
      const int32_t n = static_cast<int32_t>(feedback[static_cast<std::size_t>(i + 1)]);
      for (int32_t k = 0; k < n; ++k) {
        const float x = feedback[static_cast<std::size_t>(i + 2 + 2 * k)], y = feedback[static_cast<std::size_t>(i + 3 + 2 * k)];
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
      i += 2 + 2 * n;
    }
    ASSERT_TRUE(map.PlotBounds(c.text, c.x, c.y, left, bottom, right, top));
    EXPECT_FLOAT_EQ(static_cast<float>(left), minX);
    EXPECT_FLOAT_EQ(static_cast<float>(right), maxX);
    EXPECT_FLOAT_EQ(static_cast<float>(bottom), minY);
    EXPECT_FLOAT_EQ(static_cast<float>(top), maxY);
  }
  EXPECT_FALSE(map.PlotBounds("", 5, 5, left, bottom, right, top));
  EXPECT_FALSE(map.PlotBounds("   ", 5, 5, left, bottom, right, top));
}

TEST(FontMap, TextExtentIsTheInkOfTheSetText) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  CurrentSurface cs(200, 60);
  ASSERT_TRUE(cs.Ready());
  Font f;
  SetSize(f, 16);
  CFontMap map;
  ASSERT_TRUE(map.Create(DeviceContext{}, f));
  int32_t w = -1, h = -1;
  map.GetTextExtent("", w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);

  const GlyphMetrics& m = map.Metrics('H');
  map.GetTextExtent("H", w, h);
  EXPECT_EQ(w, static_cast<int32_t>(m.gmBlackBoxX));
  EXPECT_EQ(h, static_cast<int32_t>(m.gmBlackBoxY));
  int32_t w2 = 0, h2 = 0, w3 = 0, h3 = 0;
  map.GetTextExtent("HH", w2, h2);
  map.GetTextExtent("HHH", w3, h3);
  // Each further 'H' adds one advance, while the extent ends at the ink of the last letter: n
  // letters measure (n - 1) advances plus one black box.
  EXPECT_EQ(w2 - w, m.gmCellIncX);
  EXPECT_EQ(w3 - w2, m.gmCellIncX);
  EXPECT_EQ(h3, h);
  // A descender reaches below the baseline, an accent above the capitals.
  int32_t wg = 0, hg = 0, we = 0, he = 0;
  map.GetTextExtent("Hg", wg, hg);
  map.GetTextExtent("H\xC3\x89", we, he);  // "HÉ"
  EXPECT_GT(hg, h);
  EXPECT_GT(he, h);

  // Drawn, the text's ink lies inside its extent, at most a faint edge pixel short of it.
  const std::string text = "Velmora 2.0 | gyp";
  map.GetTextExtent(text, w, h);
  glColor3ub(255, 255, 255);
  const int32_t x = 5, baseline = 20;
  map.Plot(text, x, baseline, 0);
  ASSERT_TRUE(cs.ReadBack());
  const Ink ink = InkOf(cs, 200, 60);
  ASSERT_TRUE(ink.Any());
  EXPECT_NEAR(ink.right - ink.left + 1, w, 1);
  EXPECT_NEAR(ink.top - ink.bottom + 1, h, 1);
  EXPECT_GE(ink.left, x);
}

TEST(FontMap, TextSizeFollowsPointsAndTheDevicesResolution) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  // Nothing is drawn in this test; the surface is there for the context that Create needs, so its
  // size does not matter.
  CurrentSurface cs(8, 8);
  ASSERT_TRUE(cs.Ready());
  // Liberation Sans's capitals are 1409 of 2048 units tall, its 'x' 1082.
  struct Case { double points; int32_t dpi; double em; };
  // The em is points x dpi / 72, rounded to whole pixels: 8 at 96 gives 10.67, so 11, and 10 at
  // 120 gives 16.67, so 17. For an em of 32 the capitals are then expected at 22.0 pixels and the
  // 'x' at 16.9, give or take one.
  const Case cases[] = {{8, 96, 11}, {12, 96, 16}, {24, 96, 32}, {12, 192, 32}, {10, 120, 17}};
  for (const Case& c : cases) {
    Font f;
    SetSize(f, c.points);
    CFontMap map;
    ASSERT_TRUE(map.Create(DeviceContext{c.dpi}, f)) << c.points;
    int32_t w = 0, h = 0, wx = 0, hx = 0;
    map.GetTextExtent("H", w, h);
    map.GetTextExtent("x", wx, hx);
    EXPECT_NEAR(h, c.em * 1409.0 / 2048.0, 1.0) << c.points << " pt at " << c.dpi;
    EXPECT_NEAR(hx, c.em * 1082.0 / 2048.0, 1.0) << c.points << " pt at " << c.dpi;
    // Advance of 'H': 1479 units.
    EXPECT_NEAR(map.Metrics('H').gmCellIncX, c.em * 1479.0 / 2048.0, 1.0) << c.points << " pt at " << c.dpi;
  }
}

TEST(FontMap, ACharacterTheCodePageLacksIsDrawnAndMeasuredAsAQuestionMark) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  Font f;
  SetSize(f, 14);
  std::vector<int32_t> pictures[2];
  // Two question marks are due, one per character: a conversion byte by byte, or by UTF-16 units,
  // of which the emoji takes two, would give more. The literal is split before "b" because b is a
  // hex digit and would be read as part of the \x80 escape.
  const char* texts[2] = {"a\xCE\xA9\xF0\x9F\x98\x80" "b", "a??b"};  // Greek omega and an emoji
  CFontMap map;
  for (int i = 0; i < 2; ++i) {
    CurrentSurface cs(80, 30);
    ASSERT_TRUE(cs.Ready());
    // Built anew in each pass because the atlas belongs to the context it was made in, and each
    // pass has its own surface, which also gives the second text a fresh picture.
    ASSERT_TRUE(map.Create(DeviceContext{}, f));
    glColor3ub(255, 255, 255);
    map.Plot(texts[i], 4, 8, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_TRUE(cs.ReadBack());
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 80; ++x) pictures[i].push_back(cs.At(x, y));
  }
  EXPECT_EQ(pictures[0], pictures[1]);
  int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  map.GetTextExtent(texts[0], w1, h1);
  map.GetTextExtent(texts[1], w2, h2);
  EXPECT_EQ(w1, w2);
  EXPECT_EQ(h1, h2);
}

TEST(FontMap, BuildingAndPlottingLeaveTheCallersStateAsItWas) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  CurrentSurface cs(64, 32);
  ASSERT_TRUE(cs.Ready());
  // The state is set to values other than OpenGL's defaults, so that code which merely resets to
  // defaults instead of restoring what it found fails the checks below.
  GLuint mine = 0;
  glGenTextures(1, &mine);
  glBindTexture(GL_TEXTURE_2D, mine);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  glColor4ub(200, 100, 50, 255);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  const GLint depth = Integer(GL_ATTRIB_STACK_DEPTH);
  const GLint clientDepth = Integer(GL_CLIENT_ATTRIB_STACK_DEPTH);

  Font f;
  SetSize(f, 12);
  CFontMap map;
  ASSERT_TRUE(map.Create(DeviceContext{}, f));
  map.Plot("Axis 1.5", 2, 4, 0);
  // The refused build runs before the checks as well, so a path that returns early without popping
  // its attributes would show in the stack depths.
  Font absurd;
  SetSize(absurd, 4000);  // its atlas would be far too large
  CFontMap failed;
  EXPECT_FALSE(failed.Create(DeviceContext{}, absurd));
  EXPECT_EQ(failed.TextureCount(), 0);

  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(Integer(GL_ATTRIB_STACK_DEPTH), depth);
  EXPECT_EQ(Integer(GL_CLIENT_ATTRIB_STACK_DEPTH), clientDepth);
  EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(mine));
  EXPECT_EQ(Integer(GL_UNPACK_ALIGNMENT), 2);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // The polygon mode comes as two values, front and back, which Integer cannot hold.
  GLint modes[2] = {};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_LINE);
  GLfloat colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_NEAR(colour[0] * 255.0f, 200.0f, 1e-3);
  EXPECT_NEAR(colour[2] * 255.0f, 50.0f, 1e-3);
}

TEST(FontMap, TexturesAreFreedOnlyInTheContextTheyBelongTo) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  Font f;
  SetSize(f, 10);
  DibSurface a, b;
  MSurface::CreateDibSurface(16, 16, a);
  MSurface::CreateDibSurface(16, 16, b);
  ASSERT_TRUE(a.IsComplete() && b.IsComplete()) << MSurface::GraphicsBackend();

  ASSERT_TRUE(MSurface::MakeCurrent(a));
  CFontMap map;
  ASSERT_TRUE(map.Create(DeviceContext{}, f));
  const GLuint first = map.TextureName(0);
  ASSERT_TRUE(glIsTexture(first));
  ASSERT_TRUE(map.Create(DeviceContext{}, f));  // a new build frees the old atlas
  // OpenGL may give the freed name to the new atlas. An old name that is still a texture is
  // accepted if it is the map's current one.
  EXPECT_FALSE(glIsTexture(first) && first != map.TextureName(0));
  const GLuint name = map.TextureName(0);

  // Another context has textures of the same name; they are not the map's. Its picture starts
  // black, so that anything drawn there shows.
  ASSERT_TRUE(MSurface::MakeCurrent(b));
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // The second context numbers its textures independently, so one of eight fresh names is expected
  // to equal the map's; the assertion after the loop makes sure that it did. Binding matters,
  // because a name that was merely generated does not yet count as a texture for glIsTexture.
  std::vector<GLuint> others(8);
  glGenTextures(8, others.data());
  for (GLuint o : others) {
    glBindTexture(GL_TEXTURE_2D, o);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 1, 1, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, "\0");
  }
  ASSERT_NE(std::find(others.begin(), others.end(), name), others.end());
  map.Plot("drawn nowhere", 1, 1, 0);
  map.Destroy();  // only forgets
  EXPECT_EQ(map.TextureCount(), 0);
  // The name now refers to the second context's own texture; had Destroy deleted by number here,
  // that texture would be gone.
  EXPECT_TRUE(glIsTexture(name));
  ASSERT_TRUE(MSurface::ReadBackPixels(b));
  EXPECT_EQ(MSurface::PixelColor(b, 1, 1), 0);

  // Destroyed in its own context, the atlas goes.
  ASSERT_TRUE(MSurface::MakeCurrent(a));
  ASSERT_TRUE(map.Create(DeviceContext{}, f));
  const GLuint again = map.TextureName(0);
  map.Destroy();
  EXPECT_FALSE(glIsTexture(again));
  // Leaves no context current for whatever runs next in this process, such as the test that
  // expects a build without a context to fail.
  MSurface::MakeNoneCurrent();
}

TEST(FontMap, TextsInThreeSizesStandOnTheirBaselinesAsTallAsTheirExtents) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  constexpr int32_t W = 320, H = 90;
  CurrentSurface cs(W, H);
  ASSERT_TRUE(cs.Ready());
  glClearColor(1, 1, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3ub(0, 0, 0);
  struct Line { double points; int32_t baseline; const char* text; };
  const Line lines[] = {{8, 72, "Ride height 8 pt"}, {12, 48, "Downforce [N] 12 pt"}, {24, 12, "Lap 1:23.4"}};
  CFontMap maps[3];
  int32_t widths[3] = {}, heights[3] = {};
  for (int i = 0; i < 3; ++i) {
    Font f;
    SetSize(f, lines[i].points);
    ASSERT_TRUE(maps[i].Create(DeviceContext{}, f));
    maps[i].GetTextExtent(lines[i].text, widths[i], heights[i]);
    maps[i].Plot(lines[i].text, 6, lines[i].baseline, 0);
  }
  ASSERT_TRUE(cs.ReadBack());
  EXPECT_FALSE(render_test::SavePicture(cs.Surface(), "texts-8-12-24-pt").empty());
  for (int i = 0; i < 3; ++i) {
    // The band of each line: from below its baseline (descenders) up to the next line.
    const int32_t from = lines[i].baseline - 8, to = i == 0 ? H : lines[i - 1].baseline - 8;
    // In numbers, the bands are rows 64 to 89, 40 to 63 and 4 to 39. They do not overlap, so no
    // ink is counted for two lines. InkOf would not do here, since the background is white.
    Ink ink;
    for (int32_t y = std::max(from, 0); y < to; ++y)
      for (int32_t x = 0; x < W; ++x)
        if (cs.At(x, y) != 0xFFFFFF) {
          ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
          ink.bottom = std::min(ink.bottom, y), ink.top = std::max(ink.top, y);
        }
    ASSERT_TRUE(ink.Any()) << lines[i].text;
    // R, D and L each begin with an upright stem, so the ink starts sharply at x; a round first
    // letter could lose a faint edge column to the alpha test.
    EXPECT_EQ(ink.left, 6) << lines[i].text;
    EXPECT_NEAR(ink.right - ink.left + 1, widths[i], 1) << lines[i].text;
    EXPECT_NEAR(ink.top - ink.bottom + 1, heights[i], 1) << lines[i].text;
  }
  // The ems are 32 and 11 pixels and both texts contain a descender, so the ratio is nearly three;
  // twice leaves room for rounding.
  EXPECT_GT(heights[2], 2 * heights[0]);
}
