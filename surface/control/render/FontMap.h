// CFontMap: one font turned into a glyph atlas for OpenGL, which has no text of its own. Create
// rasterises the 256 character codes of the Windows-1252 code page as 65-level grey glyphs, packs
// them one per cell into as few textures as the largest texture allows and keeps each code's
// metrics; Plot draws a string as one textured quad per character, alpha-tested and blended so
// that only the ink covers the picture; GetTextExtent measures a string from the metrics. A map's
// textures belong to the rendering context that was current when it was built.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "control/render/DeviceContext.h"
#include "control/render/SystemFont.h"

namespace bksurface {

class Font;

class CFontMap {
public:
  /// Number of character codes held.
  static constexpr int32_t kCodes = 256;
  /// Most cells along one side of a texture.
  static constexpr int32_t kMaxCellsPerSide = 16;
  /// Most texels all textures of one map may hold together; a larger font fails to build.
  static constexpr int64_t kMaxAtlasTexels = int64_t{64} << 20;

  /// The sizes of an atlas.
  struct Layout {
    int32_t TextureWidth = 0, TextureHeight = 0;
    int32_t CellsAcross = 0, CellsDown = 0;
    int32_t CellWidth = 0, CellHeight = 0;
    int32_t TextureCount = 0;
  };

  /// A map without atlas.
  CFontMap() = default;
  ~CFontMap();
  CFontMap(const CFontMap&) = delete;
  CFontMap& operator=(const CFontMap&) = delete;

  /// Builds the atlas of the font, sized for the device, into the context current on this thread
  /// (false, with no OpenGL call, when none is). Destroys the atlas held before. True only when
  /// every step ran; on failure the map is without atlas. Raises nothing; leaves the OpenGL
  /// attributes and pixel-store state as they were.
  bool Create(const DeviceContext& device, const Font& font) noexcept;
  /// Deletes the textures when the context they belong to is current; otherwise only forgets them
  /// (they go with their context).
  void Destroy() noexcept;
  /// Width and height [texels] of the ink of the text as the metrics set it; 0 x 0 for an empty
  /// text. A character the code page lacks counts as "?". Needs no OpenGL context.
  void GetTextExtent(std::string_view text, int32_t& width, int32_t& height) const noexcept;
  /// Draws the text with its first character's ink starting at x and its baseline at y, in the
  /// plane z, one unit per texel, in the current colour and alpha. A character the code page
  /// lacks is drawn as "?". Draws nothing without atlas or when the atlas's context is not current.
  void Plot(std::string_view text, double x, double y, double z) noexcept;
  /// The rectangle that holds every quad Plot draws for the text at (x, y): left, bottom, right and
  /// top in Plot's units. False, for nothing drawn, without atlas or when the text has no character
  /// but spaces. Needs no OpenGL context.
  bool PlotBounds(std::string_view text, double x, double y, double& left, double& bottom, double& right,
                  double& top) const noexcept;

  int32_t TextureCount() const noexcept { return layout_.TextureCount; }
  int32_t TextureWidth() const noexcept { return layout_.TextureWidth; }
  int32_t TextureHeight() const noexcept { return layout_.TextureHeight; }
  int32_t CellsAcross() const noexcept { return layout_.CellsAcross; }
  int32_t CellsDown() const noexcept { return layout_.CellsDown; }
  int32_t CellWidth() const noexcept { return layout_.CellWidth; }
  int32_t CellHeight() const noexcept { return layout_.CellHeight; }
  /// Largest square texture side the OpenGL implementation takes; 0 until first probed.
  int32_t MaxTextureSize() const noexcept { return maxTextureSize_; }
  /// Metrics of a character code.
  const GlyphMetrics& Metrics(unsigned char code) const noexcept { return glyphMetrics_[code]; }
  /// OpenGL name of atlas texture i (0 to TextureCount - 1).
  uint32_t TextureName(int32_t i) const noexcept { return textureNames_[static_cast<std::size_t>(i)]; }
  /// Texture, cell row and cell column of a character code.
  void LocateGlyph(unsigned char code, int32_t& texture, int32_t& row, int32_t& column) const noexcept;

  /// For n = 16 down to 1, the smallest power of two not below n x cellSize; the first that does
  /// not exceed maxTextureSize gives side and count. False when not even one cell fits.
  static bool FitCellsToTexture(int32_t cellSize, int32_t maxTextureSize, int32_t& side, int32_t& count) noexcept;
  /// The atlas for the widest and the tallest glyph: sides and cells across and down by
  /// FitCellsToTexture, cell sizes the nearest whole numbers to side / cells, and as many textures
  /// as 256 cells need. False when a glyph does not fit the largest texture.
  static bool ChooseLayout(int32_t widest, int32_t tallest, int32_t maxTextureSize, Layout& layout) noexcept;

private:
  /// Plot's walk along the text: quad(code, left, bottom) for the cell of every character but a space.
  template <class Quad>
  void ForEachQuad(std::string_view text, double x, double y, Quad quad) const;
  int32_t GetMaxTextureSize() noexcept;
  void InitTextures();
  bool Build(const DeviceContext& device, const Font& font);

  std::array<GlyphMetrics, kCodes + 1> glyphMetrics_{};
  std::array<uint32_t, kCodes + 1> textureNames_{};
  Layout layout_;
  int32_t maxTextureSize_ = 0;
  /// The rendering context the textures belong to.
  const void* owner_ = nullptr;
};

}  // namespace bksurface
