// The sweep window's rules that need no toolkit: the layout it takes and the sizes of each layout, the
// kinds of grid selection and what each does to the graph, the run bar's steps, and the shortening of a
// long file path to the width of its line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace velmoraui::sweepwindow {

/// Twips per pixel at 96 dots per inch.
inline constexpr int32_t kTwipsPerPixel = 15;

enum ESweepLayout : int32_t { eLayoutCompact = 0, eLayoutProgress = 1, eLayoutFull = 2 };

/// What the layout is chosen from.
struct LayoutInputs {
  bool forcedOn = false;    ///< "&Report Panes" switched on for this opening
  bool forcedOff = false;   ///< switched off
  bool running = false;
  int32_t reportCount = 0;  ///< report columns the setup asks for
  bool hasResults = false;
};
int32_t ChooseLayout(const LayoutInputs& in) noexcept;

/// A width and height [twips].
struct TwipSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const TwipSize&, const TwipSize&) = default;
};

/// The design sizes of the window's parts [twips].
inline constexpr TwipSize kDesignWindow{12495, 10815};
inline constexpr TwipSize kDesignGrid{6135, 5775};
inline constexpr TwipSize kDesignGraph{12255, 4140};
inline constexpr TwipSize kDesignProgressFrame{5895, 2655};

/// The sizes of the three layouts, worked out from the full size.
struct LayoutSizes {
  TwipSize full;
  TwipSize progress;
  TwipSize compact;
  /// The full layout may not shrink below the progress size and 600 more each way.
  TwipSize FullMinimum() const noexcept { return {progress.width + 600, progress.height + 600}; }
  /// The size a user's resize of the full layout ends at.
  TwipSize FullResized(TwipSize wanted) const noexcept;
  TwipSize Of(int32_t layout) const noexcept;
};
LayoutSizes SizesFrom(TwipSize full, TwipSize grid = kDesignGrid, TwipSize graph = kDesignGraph,
                      TwipSize progressFrame = kDesignProgressFrame) noexcept;
/// The sizes of `design` grown to what the parameter panel needs at the window's font, without the progress
/// frame (compact) and with it; the full size grows with the progress size, so the report panes keep their
/// room.
LayoutSizes FitSizes(const LayoutSizes& design, TwipSize compactNeed, TwipSize progressNeed) noexcept;

/// The kinds of a grid selection from (row1, col1) to (row2, col2), in either order.
enum ESelectionKind : int32_t {
  eSelectCell = 0,
  eSelectColumnWhole = 1,
  eSelectRowWhole = 2,
  eSelectColumnPart = 3,
  eSelectRowPart = 4,
  eSelectAll = 5,
  eSelectBlock = 6,
};
int32_t SelectionKind(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t lastRow, int32_t lastCol) noexcept;

/// What a selection about to be made does: whether it is allowed, and the graph selection it leads to (a
/// column, minus a row, 0 for none) when it changes it.
struct SelectionOutcome {
  bool allowed = true;
  std::optional<int32_t> graph;
};
/// The selection from the anchor to the end about to be made, in a grid of `dimensions` parameters.
SelectionOutcome SelectionChanging(int32_t anchorRow, int32_t anchorCol, int32_t endRow, int32_t endCol,
                                   int32_t lastRow, int32_t lastCol, int32_t dimensions) noexcept;

/// The run bar's new value for a progress report: the bar moves when the new value is above its value or
/// more than one below it, so a fall of exactly one is ignored. Both are rounded to 16-bit whole numbers,
/// halves to even; none when the bar stays or the value cannot be one.
std::optional<int16_t> RunBarValue(int32_t current, double percent) noexcept;

/// The description of a module-file dimension shortened to `width` as measured by `measure`: the path after
/// the step's " : " keeps its root "/"; then the folder after it, and later each folder after the "..." put
/// in its place, goes while the text is too wide and a folder is left before the file name.
std::string ShortenPath(const std::string& text, int32_t width, const std::function<int32_t(const std::string&)>& measure);

}  // namespace velmoraui::sweepwindow
