// Font map cache: one map per look of a font, kept until reset; failed builds are not cached.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "format/Font.h"
#include "control/render/FontMap.h"
#include "control/render/FontMapManager.h"

using namespace bksurface;
using render_test::CurrentSurface;
using render_test::PinnedFont;

namespace {

void Looks(Font& f, const std::string& name, double size, bool bold, bool italic) {
  f.SetName(name);
  f.SetSize(size);
  f.SetBold(bold);
  f.SetItalic(italic);
}

}  // namespace

TEST(FontMapManager, FontsThatLookTheSameShareOneMap) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  CurrentSurface cs(16, 16);
  ASSERT_TRUE(cs.Ready());
  CFontMapManager cache;
  cache.Initialize(DeviceContext{});
  Font a;
  Looks(a, "Arial", 10, false, false);
  CFontMap* map = cache.CreateFontMap(a);
  ASSERT_NE(map, nullptr);
  EXPECT_GT(map->TextureCount(), 0);
  EXPECT_EQ(cache.CreateFontMap(a), map);

  // Another object with the same name, size, bold and italic, other weight, underline and
  // strikethrough: the same map.
  Font same;
  Looks(same, "Arial", 10, false, false);
  same.SetWeight(500);
  same.SetUnderline(true);
  same.SetStrikethrough(true);
  EXPECT_EQ(cache.CreateFontMap(same), map);
  EXPECT_EQ(cache.Count(), 1);

  // Any of the four compared looks differing, letter case of the name included: a map of its own.
  struct Case { const char* name; double size; bool bold, italic; };
  const Case others[] = {{"arial", 10, false, false}, {"Arial", 10.5, false, false},
                         {"Arial", 10, true, false},  {"Arial", 10, false, true}};
  int32_t count = 1;
  for (const Case& c : others) {
    Font o;
    Looks(o, c.name, c.size, c.bold, c.italic);
    CFontMap* other = cache.CreateFontMap(o);
    ASSERT_NE(other, nullptr) << c.name << c.size << c.bold << c.italic;
    EXPECT_NE(other, map) << c.name << c.size << c.bold << c.italic;
    EXPECT_EQ(cache.Count(), ++count);
    EXPECT_EQ(cache.CreateFontMap(o), other);
  }
  EXPECT_EQ(cache.CreateFontMap(a), map);  // the first is still found first
}

TEST(FontMapManager, ResetAndInitializeEmptyTheCacheAndFreeTheTextures) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  CurrentSurface cs(16, 16);
  ASSERT_TRUE(cs.Ready());
  CFontMapManager cache;
  Font f;
  CFontMap* map = cache.CreateFontMap(f);
  ASSERT_NE(map, nullptr);
  const GLuint texture = map->TextureName(0);
  ASSERT_TRUE(glIsTexture(texture));
  cache.Reset();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_FALSE(glIsTexture(texture));
  ASSERT_NE(cache.CreateFontMap(f), nullptr);  // built again
  EXPECT_EQ(cache.Count(), 1);

  // Maps are built for the device the cache was given.
  cache.Initialize(DeviceContext{192});
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(cache.Device().LogPixelsY, 192);
  CFontMap* sharp = cache.CreateFontMap(f);
  ASSERT_NE(sharp, nullptr);
  cache.Reset();
  EXPECT_EQ(cache.Device().LogPixelsY, DeviceContext::kHeadlessPixelsPerInch);
  CFontMap* plain = cache.CreateFontMap(f);
  ASSERT_NE(plain, nullptr);
  int32_t w = 0, h = 0;
  plain->GetTextExtent("H", w, h);
  EXPECT_GT(w, 0);
  // 10 points: 13 pixels at 96 per inch, 27 at 192.
  Font probe;
  CFontMap at192;
  ASSERT_TRUE(at192.Create(DeviceContext{192}, probe));
  int32_t w2 = 0, h2 = 0;
  at192.GetTextExtent("H", w2, h2);
  EXPECT_NEAR(h2, 2.0 * h, 1.5);
}

TEST(FontMapManager, AFailedBuildReturnsNoneAndCachesNothing) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  CFontMapManager cache;
  Font f;
  // Without a current context nothing can be built; with one the same font builds.
  EXPECT_EQ(cache.CreateFontMap(f), nullptr);
  EXPECT_EQ(cache.Count(), 0);
  CurrentSurface cs(16, 16);
  ASSERT_TRUE(cs.Ready());
  EXPECT_NE(cache.CreateFontMap(f), nullptr);
  EXPECT_EQ(cache.Count(), 1);
  for (double size : {0.0, 5000.0, 1e9}) {
    Font bad;
    bad.SetSize(size);
    EXPECT_EQ(cache.CreateFontMap(bad), nullptr) << size;
    EXPECT_EQ(cache.Count(), 1) << size;
  }
}

TEST(FontMapManager, AFontChangedAfterItsMapWasBuiltGetsAMapOfItsNewLooks) {
  PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  CurrentSurface cs(16, 16);
  ASSERT_TRUE(cs.Ready());
  CFontMapManager cache;
  Font f;
  f.SetSize(10);
  CFontMap* small = cache.CreateFontMap(f);
  ASSERT_NE(small, nullptr);
  f.SetSize(20);
  CFontMap* large = cache.CreateFontMap(f);
  ASSERT_NE(large, nullptr);
  EXPECT_NE(large, small);  // never the map of the old size
  int32_t ws = 0, hs = 0, wl = 0, hl = 0;
  small->GetTextExtent("H", ws, hs);
  large->GetTextExtent("H", wl, hl);
  EXPECT_NEAR(hl, 2.0 * hs, 1.5);
  f.SetSize(10);
  EXPECT_EQ(cache.CreateFontMap(f), small);
}
