// System fonts on FreeType, found through fontconfig.
#include "control/render/SystemFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <limits>
#include <utility>

#include "format/Font.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace bksurface {

// Finds a font file for a font object, opens it as a FreeType face at one pixel size and turns
// Windows-1252 character codes into metrics and grey bitmaps. CreateGdiFont ties the steps
// together: GdiFontHeight gives the size, LocateFontFile asks the installed locator and then
// fontconfig for a file, and FromFile opens it. The Face record owns the FreeType library and the
// face made from it, and frees the face first because it belongs to the library. Glyph requests
// load into the face's single glyph slot, so one request overwrites the result of the one before.
struct SystemFont::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

/// Unicode code point of a Windows-1252 byte.
char32_t CodePointOf(unsigned char code) {
  const std::string utf8 = platform::Cp1252ToUtf8(std::string(1, static_cast<char>(code)));
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i])); };
  if (utf8.size() == 1) return b(0);
  if (utf8.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  // Three UTF-8 bytes: the euro sign, code 0x80, is E2 82 AC and gives 0x2000 | 0x80 | 0x2C =
  // 0x20AC.
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

/// Largest character height a face is made at [px]; beyond it no texture could hold a glyph.
constexpr int32_t kMaxPixelHeight = 0x7FFF;

// One locator for the whole process, made on first use and empty until SetFontFileLocator fills
// it.
MLibFontUtils::FontFileLocator& Locator() {
  static MLibFontUtils::FontFileLocator locator;
  return locator;
}

}  // namespace

SystemFont::SystemFont(std::unique_ptr<Face> face, std::string file, int32_t pixels)
    : face_(std::move(face)), file_(std::move(file)), pixels_(pixels) {}

SystemFont::~SystemFont() = default;

std::unique_ptr<SystemFont> SystemFont::FromFile(const std::string& path, int32_t index, int32_t pixels) {
  if (pixels <= 0 || pixels > kMaxPixelHeight) return nullptr;
  // From here on an early return destroys the Face, which frees only what has been opened so far.
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library) != 0) return nullptr;
  if (FT_New_Face(face->library, path.c_str(), index, &face->face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(face->face)) return nullptr;
  // GetGlyphOutline looks glyphs up by Unicode code point, so a face without such a character map
  // is refused.
  if (FT_Select_Charmap(face->face, FT_ENCODING_UNICODE) != 0) return nullptr;
  // A width of 0 tells FreeType to use the height for both directions.
  if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixels)) != 0) return nullptr;
  return std::unique_ptr<SystemFont>(new SystemFont(std::move(face), path, pixels));
}

std::string SystemFont::FamilyName() const { return face_->face->family_name ? face_->face->family_name : ""; }

bool SystemFont::IsBold() const noexcept { return (face_->face->style_flags & FT_STYLE_FLAG_BOLD) != 0; }

bool SystemFont::IsItalic() const noexcept { return (face_->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0; }

int32_t SystemFont::GetGlyphOutline(unsigned char code, GlyphFormat format, GlyphMetrics& metrics,
                                    uint32_t bufferSize, uint8_t* buffer) {
  FT_Face face = face_->face;
  // A character the face lacks gives index 0, the face's missing-glyph shape, and is not treated
  // as a failure.
  const FT_UInt glyph = FT_Get_Char_Index(face, CodePointOf(code));
  const bool render = format == GlyphFormat::Gray8Bitmap && buffer != nullptr && bufferSize > 0;
  // Loading presets the bitmap's box as rendering would make it, so the metrics need no raster.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return -1;
  FT_GlyphSlot slot = face->glyph;
  if (render && slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
    return -1;

  // Collected in a local first, so the failure returns further down leave the caller's metrics
  // alone.
  GlyphMetrics m;
  m.gmBlackBoxX = slot->bitmap.width;
  m.gmBlackBoxY = slot->bitmap.rows;
  m.gmptGlyphOrigin.x = slot->bitmap_left;
  m.gmptGlyphOrigin.y = slot->bitmap_top;
  // Advances are in 1/64 pixel; adding 32 rounds to the nearest: 620 (9.69 px) gives 652 >> 6 =
  // 10.
  m.gmCellIncX = static_cast<int16_t>((slot->advance.x + 32) >> 6);
  m.gmCellIncY = static_cast<int16_t>((slot->advance.y + 32) >> 6);
  if (m.gmBlackBoxX == 0 || m.gmBlackBoxY == 0) {
    // A glyph without ink (the space) has an empty box at the origin.
    m.gmBlackBoxX = m.gmBlackBoxY = 0;
    m.gmptGlyphOrigin.x = m.gmptGlyphOrigin.y = 0;
  }
  if (format == GlyphFormat::Metrics) {
    metrics = m;
    return 1;
  }

  // Rows are padded to 4 bytes: a box 5 wide and 7 high has a pitch of 8 and takes 56 bytes.
  const uint64_t pitch = (static_cast<uint64_t>(m.gmBlackBoxX) + 3) / 4 * 4;
  const uint64_t size = pitch * m.gmBlackBoxY;
  if (size > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return -1;
  if (!render) {
    metrics = m;
    return static_cast<int32_t>(size);
  }
  if (size > bufferSize) return -1;
  const FT_Bitmap& bitmap = slot->bitmap;
  // Bitmaps embedded in a font may hold another pixel layout, such as one bit a pixel, which the
  // loop below cannot read. A glyph without ink passes, as no pixel is read.
  if (size > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return -1;
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  for (uint32_t row = 0; row < m.gmBlackBoxY; ++row) {
    // A negative pitch means the rows are stored bottom first: with 10 rows, row 0 is then read 9
    // strides into the buffer.
    const unsigned char* source =
        bitmap.pitch >= 0 ? bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch
                          : bitmap.buffer + static_cast<std::ptrdiff_t>(bitmap.rows - 1 - row) * -bitmap.pitch;
    uint8_t* target = buffer + row * pitch;
    // With 256 greys the divisor is 255: coverage 255 gives (16320 + 127) / 255 = 64 and 128 gives
    // (8192 + 127) / 255 = 32.
    const unsigned grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (uint32_t col = 0; col < m.gmBlackBoxX; ++col)  // coverage on 65 levels, 0 to 64
      target[col] = static_cast<uint8_t>((source[col] * 64u + grays / 2) / grays);
  }
  metrics = m;
  return static_cast<int32_t>(size);
}

namespace MLibFontUtils {

int32_t GdiFontHeight(const Font& font, const DeviceContext& device) {
  const int64_t points = platform::ToLongRounded(font.Size());
  const int64_t product = points * device.LogPixelsY;
  // Multiply, then divide with rounding to the nearest (halves away from zero).
  const int64_t magnitude = ((product < 0 ? -product : product) + 36) / 72;
  // The sign goes back on only after the division, because adding 36 rounds correctly for positive
  // values alone. 10 points at 96 pixels per inch: (960 + 36) / 72 = 13, so the height is -13.
  const int64_t height = -(product < 0 ? -magnitude : magnitude);
  if (height < std::numeric_limits<int32_t>::min() || height > std::numeric_limits<int32_t>::max())
    platform::Raise(platform::err::kOverflow, "bkSurface.MLibFontUtils");
  return static_cast<int32_t>(height);
}

bool LocateFontFile(const Font& font, std::string& path, int32_t& index) {
  if (const FontFileLocator& locator = Locator(); locator && locator(font, path, index)) return true;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  // A weight of 0 or less counts as not set and becomes normal; above 1000, the end of the
  // OpenType scale, it is capped below.
  const int weight = font.Weight() > 0 ? font.Weight() : Font::kWeightNormal;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.Name().c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 1000 ? 1000 : weight));
  FcPatternAddInteger(pattern, FC_SLANT, font.Italic() ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // Both substitutions must precede FcFontMatch: the first applies the configured aliases and
  // rules, the second fills in what the request left open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  int faceIndex = 0;
  FcBool scalable = FcFalse;
  // fontconfig answers with the closest font it has, which need not meet the request, so
  // scalability is checked again on the match.
  const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
                     FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
  if (found) {
    // The file name belongs to the match, so it is copied before the match is destroyed.
    path = reinterpret_cast<const char*>(file);
    index = FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) == FcResultMatch ? faceIndex : 0;
  }
  FcPatternDestroy(match);
  return found;
}

// The caller gets the previous locator and can install it again later.
FontFileLocator SetFontFileLocator(FontFileLocator locator) { return std::exchange(Locator(), std::move(locator)); }

std::unique_ptr<SystemFont> CreateGdiFont(const Font& font, const DeviceContext& device, int32_t orientation) noexcept {
  // Errors raised below, such as the overflow from GdiFontHeight, end as null here, since nothing
  // may leave a noexcept function.
  try {
    const int32_t height = GdiFontHeight(font, device);
    if (height == 0) return nullptr;
    std::string path;
    int32_t index = 0;
    if (!LocateFontFile(font, path, index)) return nullptr;
    // Widened before the sign change, because the smallest 32-bit value has no positive
    // counterpart.
    const int64_t pixels = height < 0 ? -static_cast<int64_t>(height) : height;
    if (pixels > kMaxPixelHeight) return nullptr;
    return SystemFont::FromFile(path, index, static_cast<int32_t>(pixels));
  } catch (...) {
    return nullptr;
  }
}

}  // namespace MLibFontUtils

}  // namespace bksurface
