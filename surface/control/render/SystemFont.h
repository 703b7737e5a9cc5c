// System fonts for text drawing: a font object becomes a scalable face found through fontconfig
// (Liberation Sans stands in for Arial), sized in pixels for the device the picture is drawn for,
// and rasterised per character code of the Windows-1252 code page as 65-level grey bitmaps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "control/render/DeviceContext.h"

namespace bksurface {

class Font;

/// The measures of one glyph, in pixels.
struct GlyphMetrics {
  /// Width and height of the ink's box.
  uint32_t gmBlackBoxX = 0;
  uint32_t gmBlackBoxY = 0;
  /// Upper-left corner of the ink's box relative to the character origin, y upwards.
  struct {
    int32_t x = 0;
    int32_t y = 0;
  } gmptGlyphOrigin;
  /// Advance of the pen to the next character.
  int16_t gmCellIncX = 0;
  int16_t gmCellIncY = 0;
};

/// What a glyph request asks for.
enum class GlyphFormat {
  /// The metrics only.
  Metrics,
  /// The metrics and the grey bitmap: one byte per pixel, 0 (no ink) to 64 (full), the top row
  /// first, rows padded to a multiple of 4 bytes.
  Gray8Bitmap,
};

/// One face at one pixel size. Made by MLibFontUtils::CreateGdiFont or from a file.
class SystemFont {
public:
  ~SystemFont();
  SystemFont(const SystemFont&) = delete;
  SystemFont& operator=(const SystemFont&) = delete;

  /// The face of a font file (face `index` of it) at a character height of `pixels`; null when the
  /// file cannot be read as a scalable face or the size is not one it can take.
  static std::unique_ptr<SystemFont> FromFile(const std::string& path, int32_t index, int32_t pixels);

  /// The file the face came from.
  const std::string& File() const noexcept { return file_; }
  /// Family name of the face ("Liberation Sans").
  std::string FamilyName() const;
  bool IsBold() const noexcept;
  bool IsItalic() const noexcept;
  /// Character height (em) [px].
  int32_t PixelHeight() const noexcept { return pixels_; }

  /// The glyph of a character code of the Windows-1252 code page. Metrics: fills `metrics` and
  /// answers 1. Gray8Bitmap without buffer (size 0): fills `metrics` and answers the bitmap's size
  /// in bytes (0 for a glyph without ink, as the space); with a buffer of at least that size also
  /// writes the bitmap. Answers -1 on failure (also for a buffer too small), `metrics` unchanged.
  int32_t GetGlyphOutline(unsigned char code, GlyphFormat format, GlyphMetrics& metrics, uint32_t bufferSize,
                          uint8_t* buffer);

private:
  struct Face;
  explicit SystemFont(std::unique_ptr<Face> face, std::string file, int32_t pixels);
  std::unique_ptr<Face> face_;
  std::string file_;
  int32_t pixels_;
};

namespace MLibFontUtils {

/// Height of a font on a device in the sign convention of a character height: the negative of
/// points x pixels per inch / 72, the points being the font's size rounded to a whole number
/// (halves to even) and the quotient rounded to the nearest. Error 6 when it overflows 32 bits.
int32_t GdiFontHeight(const Font& font, const DeviceContext& device);

/// Finds the font file of a font object: its name as the family, its weight and italic; scalable
/// faces only. Answers the file and the face index in it; false when there is none.
bool LocateFontFile(const Font& font, std::string& path, int32_t& index);

/// A font file lookup that takes the place of fontconfig's (tests pin one font file with it):
/// answers the file for a font, or false to fall back to fontconfig.
using FontFileLocator = std::function<bool(const Font& font, std::string& path, int32_t& index)>;
/// Installs the lookup (an empty one restores fontconfig's); returns the previous one.
FontFileLocator SetFontFileLocator(FontFileLocator locator);

/// A system font made from a font object for a device: the face LocateFontFile finds, at
/// |GdiFontHeight| pixels. The orientation (tenths of a degree) turns the baseline of whole
/// strings only, which the font maps never ask for; characters stay upright. Underline and
/// strikethrough are not part of a glyph. Null when no face can be made (also for a size of 0
/// points or one that overflows).
std::unique_ptr<SystemFont> CreateGdiFont(const Font& font, const DeviceContext& device, int32_t orientation) noexcept;

}  // namespace MLibFontUtils

}  // namespace bksurface
