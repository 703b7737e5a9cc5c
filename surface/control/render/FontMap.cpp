// Texture font.
#include "control/render/FontMap.h"

#include <GL/gl.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "control/render/MSurface.h"
#include "platform/CodePage.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

/// Unpack state of every upload: tightly packed single bytes.
void SetUnpackState() {
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

/// The alpha test: texels below one sixteenth of full coverage are no ink.
constexpr GLfloat kAlphaThreshold = 0.0625f;

}  // namespace

CFontMap::~CFontMap() { Destroy(); }

// Can be called repeatedly: a texture count of 0 marks the font as having nothing to delete or
// draw. The glyph metrics stay as they are.
void CFontMap::Destroy() noexcept {
  if (layout_.TextureCount != 0) {
    // Texture names mean something only in the context that made them; under another one the same
    // numbers could belong to other textures, so they are just forgotten.
    if (owner_ && MSurface::CurrentRenderContext() == owner_)
      glDeleteTextures(layout_.TextureCount, textureNames_.data());
    layout_.TextureCount = 0;
    textureNames_.fill(0);
  }
  owner_ = nullptr;
}

// Tries the largest number of cells per side first and rounds the length up to a power of two.
// With cells of 20 and a limit of 256, 13 cells need 260 and thus 512, too large, while 12 need
// 240 and fit 256. False, with the outputs untouched, when not even one cell fits.
bool CFontMap::FitCellsToTexture(int32_t cellSize, int32_t maxTextureSize, int32_t& side, int32_t& count) noexcept {
  for (int32_t n = kMaxCellsPerSide; n >= 1; --n) {
    const int64_t need = static_cast<int64_t>(n) * std::max(cellSize, 0);
    int64_t s = 1;
    while (s < need) s *= 2;
    if (s <= maxTextureSize) {
      side = static_cast<int32_t>(s);
      count = n;
      return true;
    }
  }
  return false;
}

// Columns and rows are fitted independently, so a texture need not be square. The result is built
// in a local, so the caller's layout changes only on success.
bool CFontMap::ChooseLayout(int32_t widest, int32_t tallest, int32_t maxTextureSize, Layout& layout) noexcept {
  Layout l;
  if (!FitCellsToTexture(widest, maxTextureSize, l.TextureWidth, l.CellsAcross)) return false;
  if (!FitCellsToTexture(tallest, maxTextureSize, l.TextureHeight, l.CellsDown)) return false;
  // Shares the spare texels among the cells: a side of 256 with 12 cells gives 21.33, rounded to
  // 21.
  l.CellWidth = static_cast<int32_t>(platform::RoundHalfEven(static_cast<double>(l.TextureWidth) / l.CellsAcross));
  l.CellHeight = static_cast<int32_t>(platform::RoundHalfEven(static_cast<double>(l.TextureHeight) / l.CellsDown));
  const int32_t perTexture = l.CellsAcross * l.CellsDown;
  // Rounds up, so that a partly filled last texture counts: ten codes at four per texture give (10
  // + 3) / 4 = 3.
  l.TextureCount = (kCodes + perTexture - 1) / perTexture;
  layout = l;
  return true;
}

// Build and Plot both place glyphs through this mapping, so upload and drawing agree. With 4 by 4
// cells, code 65 lies in texture 4, row 0, column 1. The lower bounds of 1 keep the divisions
// defined for a layout without cells.
void CFontMap::LocateGlyph(unsigned char code, int32_t& texture, int32_t& row, int32_t& column) const noexcept {
  const int32_t perTexture = std::max(layout_.CellsAcross * layout_.CellsDown, 1);
  const int32_t across = std::max(layout_.CellsAcross, 1);
  texture = code / perTexture;
  const int32_t r = code % perTexture;
  row = r / across;
  column = r % across;
}

int32_t CFontMap::GetMaxTextureSize() noexcept {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  SetUnpackState();
  const GLubyte zero = 0;
  int k = 1;
  for (; k < 30; ++k) {
    const GLsizei side = GLsizei{1} << k;
    // A proxy upload only asks whether the size would be accepted: it reads no pixels, so one byte
    // is enough, and a refusal shows as zero width or height. The internal format is the one
    // InitTextures uses.
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_INTENSITY4, side, side, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, &zero);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width == 0 || height == 0) break;
  }
  glDeleteTextures(1, &name);
  // The last accepted side is one doubling below the refused one: a refusal at 4096 gives 2048. If
  // no size was refused the answer is 0, which Build takes as failure.
  return k < 30 ? int32_t{1} << (k - 1) : 0;
}

void CFontMap::InitTextures() {
  // Texels that no glyph covers must be zero, so that the alpha test in Plot drops them.
  const std::vector<GLubyte> zeros(static_cast<std::size_t>(layout_.TextureWidth) *
                                   static_cast<std::size_t>(layout_.TextureHeight));
  glGenTextures(layout_.TextureCount, textureNames_.data());
  for (int32_t i = 0; i < layout_.TextureCount; ++i) {
    glBindTexture(GL_TEXTURE_2D, textureNames_[static_cast<std::size_t>(i)]);
    // The default minifying filter expects mipmaps; as none are uploaded, the texture would count
    // as incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    SetUnpackState();
    // An intensity format copies the coverage into alpha as well as colour, and alpha is what Plot
    // tests and blends by.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_INTENSITY4, layout_.TextureWidth, layout_.TextureHeight, 0, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, zeros.data());
  }
}

bool CFontMap::Create(const DeviceContext& device, const Font& font) noexcept {
  const void* context = MSurface::CurrentRenderContext();
  if (!context) {
    Destroy();
    return false;
  }
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  // Pixel store settings are client state, which glPushAttrib does not save.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  bool success = false;
  try {
    success = Build(device, font);
  } catch (...) {
    success = false;
  }
  glPopClientAttrib();
  glPopAttrib();
  // A half-built font must not be drawn: afterwards the texture count is 0 and Plot returns at
  // once.
  if (!success) Destroy();
  return success;
}

bool CFontMap::Build(const DeviceContext& device, const Font& font) {
  // The old textures go first, since InitTextures overwrites their names; a failed rebuild
  // therefore leaves no font rather than the previous one.
  Destroy();
  if (maxTextureSize_ == 0) maxTextureSize_ = GetMaxTextureSize();
  if (maxTextureSize_ == 0) return false;

  const std::unique_ptr<SystemFont> face = MLibFontUtils::CreateGdiFont(font, device, 0);
  if (!face) return false;

  // Measure every code: the widest and the tallest ink give the cell.
  int32_t widest = 0, tallest = 0;
  for (int32_t code = 0; code < kCodes; ++code) {
    GlyphMetrics& m = glyphMetrics_[static_cast<std::size_t>(code)];
    m = GlyphMetrics{};
    face->GetGlyphOutline(static_cast<unsigned char>(code), GlyphFormat::Metrics, m, 0, nullptr);
    widest = std::max(widest, static_cast<int32_t>(std::min<uint32_t>(m.gmBlackBoxX, INT32_MAX)));
    tallest = std::max(tallest, static_cast<int32_t>(std::min<uint32_t>(m.gmBlackBoxY, INT32_MAX)));
  }
  Layout layout;
  if (!ChooseLayout(widest, tallest, maxTextureSize_, layout)) return false;
  // Checked before anything is allocated, with the product taken in 64 bits.
  if (static_cast<int64_t>(layout.TextureWidth) * layout.TextureHeight * layout.TextureCount > kMaxAtlasTexels)
    return false;
  // Layout and owner are set before the textures are made, so that if a later step throws, the
  // Destroy in Create can delete them.
  layout_ = layout;
  owner_ = MSurface::CurrentRenderContext();
  InitTextures();
  // InitTextures left the alignment at 1. From here OpenGL steps rows of w bytes rounded up to a
  // multiple of 4, so a glyph 5 wide is read 8 bytes apart, and the pitch computed below has to
  // match that.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

  std::vector<uint8_t> in, out;
  int32_t bound = -1;
  for (int32_t code = 0; code < kCodes; ++code) {
    const auto c = static_cast<unsigned char>(code);
    int32_t texture = 0, row = 0, column = 0;
    LocateGlyph(c, texture, row, column);
    if (texture != bound) {
      glBindTexture(GL_TEXTURE_2D, textureNames_[static_cast<std::size_t>(texture)]);
      bound = texture;
    }
    GlyphMetrics& m = glyphMetrics_[static_cast<std::size_t>(code)];
    const int32_t size = face->GetGlyphOutline(c, GlyphFormat::Gray8Bitmap, m, 0, nullptr);
    if (size <= 0) continue;
    // The buffers only grow and are reused, so they may hold leftovers of a larger glyph beyond
    // the current size.
    if (in.size() < static_cast<std::size_t>(size)) {
      in.resize(static_cast<std::size_t>(size));
      out.resize(static_cast<std::size_t>(size));
    }
    GlyphMetrics scratch;
    if (face->GetGlyphOutline(c, GlyphFormat::Gray8Bitmap, scratch, static_cast<uint32_t>(size), in.data()) <= 0)
      continue;
    const int64_t w = m.gmBlackBoxX, h = m.gmBlackBoxY;
    if (h <= 0) continue;
    const int64_t pitch = size / h;
    // Bottom row first, so that t grows upwards through the glyph; 64 levels scaled to bytes.
    for (int64_t r = 0; r < h; ++r)
      for (int64_t col = 0; col < pitch; ++col)
        out[static_cast<std::size_t>(r * pitch + col)] = static_cast<uint8_t>(
            platform::RoundHalfEven(in[static_cast<std::size_t>((h - 1 - r) * pitch + col)] * 255.0 / 65.0));
    // The texel column left free here is made up for by the extra 1 that ForEachQuad subtracts
    // from the start.
    const int64_t x = static_cast<int64_t>(column) * layout_.CellWidth + 1;
    const int64_t y = static_cast<int64_t>(row) * layout_.CellHeight;
    // A glyph that fails these tests is not uploaded, and its cell stays blank.
    if (w >= 1 && w <= layout_.CellWidth && x + w <= layout_.TextureWidth && h >= 1 && h <= layout_.CellHeight &&
        y + h <= layout_.TextureHeight)
      glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w),
                      static_cast<GLsizei>(h), GL_LUMINANCE, GL_UNSIGNED_BYTE, out.data());
  }
  return true;
}

// Needs no context or textures, only the metrics. It unites the ink boxes along the advancing pen
// rather than adding advances: two glyphs with origin 1, box 8 and advance 10 cover 1 to 9 and 11
// to 19, so the width is 18. Empty text gives 0 by 0.
void CFontMap::GetTextExtent(std::string_view text, int32_t& width, int32_t& height) const noexcept {
  width = 0;
  height = 0;
  int64_t px = 0, py = 0;
  int64_t minX = INT32_MAX, minY = INT32_MAX, maxX = -INT32_MAX, maxY = -INT32_MAX;
  bool seen = false;
  for (std::size_t i = 0; i < text.size();) {
    // NextCp1252Byte moves i forward, which is why the loop has no step of its own.
    const GlyphMetrics& m = glyphMetrics_[platform::NextCp1252Byte(text, i)];
    const int64_t left = m.gmptGlyphOrigin.x + px;
    const int64_t top = m.gmptGlyphOrigin.y + py;
    const int64_t right = left + m.gmBlackBoxX;
    const int64_t bottom = top - m.gmBlackBoxY;
    minX = std::min(minX, left);
    maxX = std::max(maxX, right);
    maxY = std::max(maxY, top);
    minY = std::min(minY, bottom);
    px += m.gmCellIncX;
    py += m.gmCellIncY;
    seen = true;
  }
  if (!seen) return;
  width = static_cast<int32_t>(std::clamp<int64_t>(maxX - minX, 0, INT32_MAX));
  height = static_cast<int32_t>(std::clamp<int64_t>(maxY - minY, 0, INT32_MAX));
}

// Shared by Plot and PlotBounds, so that the bounds match what is drawn. It passes the lower left
// corner of each cell; y is the baseline, and a glyph with origin 10 and box height 12 starts 2
// below it.
template <class Quad>
void CFontMap::ForEachQuad(std::string_view text, double x, double y, Quad quad) const {
  bool first = true;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = platform::NextCp1252Byte(text, i);
    const GlyphMetrics& m = glyphMetrics_[c];
    const double ox = m.gmptGlyphOrigin.x;
    const double by = static_cast<double>(m.gmptGlyphOrigin.y) - static_cast<double>(m.gmBlackBoxY);
    if (first) {
      // Puts the first glyph's ink exactly at x: with x = 100 and an origin of 2 the pen starts at
      // 97, the quad at 99, and the ink one texel further, at 100.
      x = x - ox - 1;
      first = false;
    }
    // A space has no quad.
    if (c != ' ') quad(c, x + ox, y + by);
    x += m.gmCellIncX;
  }
}

void CFontMap::Plot(std::string_view text, double x, double y, double z) noexcept {
  // In any context but the owner the stored names would select wrong textures or none.
  if (layout_.TextureCount == 0 || !owner_ || MSurface::CurrentRenderContext() != owner_) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glAlphaFunc(GL_GEQUAL, kAlphaThreshold);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // With a line mode left current, the cells' outlines would be drawn instead of the glyphs.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

  const double tw = layout_.TextureWidth, th = layout_.TextureHeight;
  const double cw = layout_.CellWidth, ch = layout_.CellHeight;
  glBegin(GL_QUADS);
  int32_t bound = -1;
  ForEachQuad(text, x, y, [&](unsigned char c, double left, double bottom) {
    int32_t texture = 0, row = 0, column = 0;
    LocateGlyph(c, texture, row, column);
    if (texture != bound) {
      // Binding is not allowed between glBegin and glEnd, so a change of texture closes the batch
      // and opens another. The first glyph takes this path too, as bound starts at -1.
      glEnd();
      glBindTexture(GL_TEXTURE_2D, textureNames_[static_cast<std::size_t>(texture)]);
      glBegin(GL_QUADS);
      bound = texture;
    }
    // Each quad shows a whole cell at one unit per texel. Column 2 with cells 21 wide in a texture
    // of 256 spans 42/256 to 63/256.
    const double s0 = column * cw / tw, s1 = (column * cw + cw) / tw;
    const double t0 = row * ch / th, t1 = (row * ch + ch) / th;
    glTexCoord2d(s0, t0);
    glVertex3d(left, bottom, z);
    glTexCoord2d(s1, t0);
    glVertex3d(left + cw, bottom, z);
    glTexCoord2d(s1, t1);
    glVertex3d(left + cw, bottom + ch, z);
    glTexCoord2d(s0, t1);
    glVertex3d(left, bottom + ch, z);
  });
  glEnd();
  glPopAttrib();
}

// Encloses whole cells, not just ink, so the box is usually larger than the one from
// GetTextExtent. Without textures, or for text that is empty or only spaces, it returns false and
// leaves the outputs untouched.
bool CFontMap::PlotBounds(std::string_view text, double x, double y, double& left, double& bottom, double& right,
                          double& top) const noexcept {
  if (layout_.TextureCount == 0) return false;
  const double cw = layout_.CellWidth, ch = layout_.CellHeight;
  bool any = false;
  ForEachQuad(text, x, y, [&](unsigned char, double qx, double qy) {
    if (!any) {
      left = qx, bottom = qy, right = qx + cw, top = qy + ch;
      any = true;
      return;
    }
    left = std::min(left, qx), bottom = std::min(bottom, qy);
    right = std::max(right, qx + cw), top = std::max(top, qy + ch);
  });
  return any;
}

}  // namespace bksurface
