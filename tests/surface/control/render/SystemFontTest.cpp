// System fonts: the height a font takes on a device, the face fontconfig finds for a font object,
// and glyphs as 65-level grey bitmaps with their metrics.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "RenderFixture.h"
#include "TestSupport.h"
#include "format/Font.h"
#include "control/render/SystemFont.h"

using namespace bksurface;

namespace {

// All four properties are set on each call, so leaving out bold and italic clears them on a font
// that had them.
void SetFont(Font& f, const std::string& name, double size, bool bold = false, bool italic = false) {
  f.SetName(name);
  f.SetSize(size);
  f.SetBold(bold);
  f.SetItalic(italic);
}

}  // namespace

TEST(SystemFont, HeightIsMinusPointsTimesResolutionOver72RoundedBothWays) {
  struct Case { double points; int32_t dpi; int32_t height; };
  // Two roundings are pinned: the size goes to whole points first, and only then is it scaled by
  // dpi / 72 and rounded again. The half-point rows tell this apart from a single rounding: 10.5
  // points at 96 dpi would scale straight to 14, but going through 10 points gives 13.33 and so
  // 13.
  const Case cases[] = {
      {10, 96, -13},    // 13.33
      {10.5, 96, -13},  // 10.5 points round to 10 (halves to even)
      {11.5, 96, -16},  // 12 points
      {11, 96, -15},    // 14.67
      {9, 96, -12},     // exact
      {7.5, 96, -11},   // 8 points: 10.67
      {12, 72, -12},
      {8, 120, -13},    // 13.33
      {3, 120, -5},     // 5.0
      {0.4, 96, 0},
  };
  for (const Case& c : cases) {
    Font f;
    f.SetSize(c.points);
    EXPECT_EQ(MLibFontUtils::GdiFontHeight(f, DeviceContext{c.dpi}), c.height) << c.points << " pt at " << c.dpi;
  }
  Font huge;
  huge.SetSize(3e9);  // beyond a whole number of 32 bits
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { MLibFontUtils::GdiFontHeight(huge, DeviceContext{}); }), 6);
  // The points alone pass here; 2e9 * 96 / 72 is about 2.67e9, past the signed limit of
  // 2147483647, so the second step has to raise the overflow.
  huge.SetSize(2e9);  // fits, but times 96 / 72 it does not
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { MLibFontUtils::GdiFontHeight(huge, DeviceContext{}); }), 6);
}

TEST(SystemFont, FontconfigFindsTheLiberationFacesForArialWithWeightAndSlant) {
  std::string reason;
  // Checked first so that a machine without the expected font stops here with a reason, not with a
  // puzzling family name mismatch below.
  ASSERT_FALSE(render_test::PinnedFontFile(reason).empty()) << reason;
  struct Case { bool bold, italic; };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    Font f;
    SetFont(f, "Arial", 10, c.bold, c.italic);
    const auto font = MLibFontUtils::CreateGdiFont(f, DeviceContext{}, 0);
    ASSERT_NE(font, nullptr) << c.bold << c.italic;
    EXPECT_EQ(font->FamilyName(), "Liberation Sans") << font->File();
    EXPECT_EQ(font->IsBold(), c.bold) << font->File();
    EXPECT_EQ(font->IsItalic(), c.italic) << font->File();
    // 10 points at 96 dpi are 13.33 pixels; the face reports the size as a positive 13, while
    // GdiFontHeight gives -13.
    EXPECT_EQ(font->PixelHeight(), 13);
  }
  // A family that is installed under its own name is taken as it is.
  Font mono;
  SetFont(mono, "Liberation Mono", 12);
  const auto font = MLibFontUtils::CreateGdiFont(mono, DeviceContext{}, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->FamilyName(), "Liberation Mono");
  EXPECT_EQ(font->PixelHeight(), 16);
}

TEST(SystemFont, NoFaceForSizesItCannotTakeOrAFileThatIsNoFont) {
  render_test::PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  // 0.0 and 0.4 both come to a height of 0. For 3e9 GdiFontHeight raises error 6, yet creating the
  // font must answer with null instead.
  for (double size : {0.0, 0.4, 1e6, 3e9, -1e6}) {
    Font f;
    f.SetSize(size);
    EXPECT_EQ(MLibFontUtils::CreateGdiFont(f, DeviceContext{}, 0), nullptr) << size;
  }
  const testing_support::ScratchFolder folder;
  // The unnamed stream is closed at the end of this statement, so the text is on disk before
  // FromFile opens it.
  std::ofstream(folder.File("not-a-font.ttf")) << "plain text";
  EXPECT_EQ(SystemFont::FromFile(folder.File("not-a-font.ttf"), 0, 13), nullptr);
  EXPECT_EQ(SystemFont::FromFile(folder.File("missing.ttf"), 0, 13), nullptr);
  // The same index and height succeed with a real font, so the two nulls above are due to the
  // files.
  EXPECT_NE(SystemFont::FromFile(pinned.File(), 0, 13), nullptr);
}

TEST(SystemFont, GlyphsAreGreyBitmapsOf65LevelsWithPaddedRowsTopFirst) {
  std::string reason;
  const std::string file = render_test::PinnedFontFile(reason);
  ASSERT_FALSE(file.empty()) << reason;
  const auto font = SystemFont::FromFile(file, 0, 32);
  ASSERT_NE(font, nullptr);

  // Codes above 127 are kept as int and cast to unsigned char, because a plain char may be signed
  // and turn them negative.
  for (const int glyph : {int{'H'}, int{'T'}, int{'i'}, int{'o'}, 0xC9 /* É */, 0x80 /* euro */}) {
    const auto code = static_cast<unsigned char>(glyph);
    GlyphMetrics m, g;
    ASSERT_EQ(font->GetGlyphOutline(code, GlyphFormat::Metrics, m, 0, nullptr), 1) << code;
    // With a null buffer the call returns the byte count needed, which sizes the buffer for the
    // real read below.
    const int32_t size = font->GetGlyphOutline(code, GlyphFormat::Gray8Bitmap, g, 0, nullptr);
    // The metrics are those of the bitmap.
    EXPECT_EQ(g.gmBlackBoxX, m.gmBlackBoxX) << code;
    EXPECT_EQ(g.gmBlackBoxY, m.gmBlackBoxY) << code;
    EXPECT_EQ(g.gmptGlyphOrigin.x, m.gmptGlyphOrigin.x) << code;
    EXPECT_EQ(g.gmptGlyphOrigin.y, m.gmptGlyphOrigin.y) << code;
    EXPECT_EQ(g.gmCellIncX, m.gmCellIncX) << code;
    EXPECT_EQ(g.gmCellIncY, 0) << code;
    // Rows are padded to a multiple of four bytes: a box 21 pixels wide takes 24.
    const uint32_t pitch = (m.gmBlackBoxX + 3) / 4 * 4;
    ASSERT_EQ(size, static_cast<int32_t>(pitch * m.gmBlackBoxY)) << code;
    ASSERT_GT(m.gmBlackBoxX, 2u);
    EXPECT_EQ(font->GetGlyphOutline(code, GlyphFormat::Gray8Bitmap, g, static_cast<uint32_t>(size) - 1,
                                    std::vector<uint8_t>(size).data()),
              -1)
        << "buffer one byte short";
    // The fill value 0xEE is above 64, so any byte the call fails to write, padding included,
    // breaks the level check below.
    std::vector<uint8_t> bits(static_cast<std::size_t>(size), 0xEE);
    ASSERT_EQ(font->GetGlyphOutline(code, GlyphFormat::Gray8Bitmap, g, static_cast<uint32_t>(size), bits.data()),
              size);
    int32_t full = 0;
    for (uint32_t r = 0; r < m.gmBlackBoxY; ++r) {
      for (uint32_t c = 0; c < pitch; ++c) {
        const uint8_t v = bits[r * pitch + c];
        EXPECT_LE(v, 64) << code << " at " << r << "," << c;
        if (c >= m.gmBlackBoxX) {
          EXPECT_EQ(v, 0) << "padding of row " << r;
        }
        full += v == 64;
      }
    }
    EXPECT_GT(full, 0) << code << ": a 32-pixel glyph has fully covered pixels";
  }

  // The top row first: the bar of a T is at the top, its stem alone at the bottom.
  GlyphMetrics m;
  const int32_t size = font->GetGlyphOutline('T', GlyphFormat::Gray8Bitmap, m, 0, nullptr);
  std::vector<uint8_t> bits(static_cast<std::size_t>(size));
  font->GetGlyphOutline('T', GlyphFormat::Gray8Bitmap, m, static_cast<uint32_t>(size), bits.data());
  // The size is pitch times rows, so this division is exact.
  const uint32_t pitch = static_cast<uint32_t>(size) / m.gmBlackBoxY;
  // Counts the pixels of a row that are more than half covered, leaving out the padding.
  auto inked = [&](uint32_t row) {
    return std::count_if(bits.begin() + row * pitch, bits.begin() + row * pitch + m.gmBlackBoxX,
                         [](uint8_t v) { return v > 32; });
  };
  EXPECT_GT(inked(0), inked(m.gmBlackBoxY - 1) * 3);
  // A capital sits on the baseline and reaches up to its top.
  EXPECT_EQ(static_cast<uint32_t>(m.gmptGlyphOrigin.y), m.gmBlackBoxY);
}

TEST(SystemFont, TheSpaceHasAnAdvanceButNoInk) {
  std::string reason;
  const std::string file = render_test::PinnedFontFile(reason);
  ASSERT_FALSE(file.empty()) << reason;
  const auto font = SystemFont::FromFile(file, 0, 32);
  ASSERT_NE(font, nullptr);
  GlyphMetrics m;
  // An empty glyph returns 0, distinct from the -1 of a buffer too small, and its metrics are
  // still filled in.
  EXPECT_EQ(font->GetGlyphOutline(' ', GlyphFormat::Gray8Bitmap, m, 0, nullptr), 0);
  EXPECT_EQ(m.gmBlackBoxX, 0u);
  EXPECT_EQ(m.gmBlackBoxY, 0u);
  // Liberation Sans's space is 569 of 2048 units wide: 8.9 pixels at 32.
  EXPECT_NEAR(m.gmCellIncX, 569.0 * 32 / 2048, 1.0);
}
