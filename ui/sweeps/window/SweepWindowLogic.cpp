/*
 * Pure functions that turn sizes, cell indices, progress values and text into results, keeping no
 * state between calls. Layout sizes are derived in two steps: SizesFrom subtracts the panes from
 * the full size, then FitSizes grows that result to the room the panel needs. A selection is first
 * classified, then mapped to a permission and a graph change. Text width comes from the caller's
 * measure function.
 */
#include "sweeps/window/SweepWindowLogic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmoraui::sweepwindow {

int32_t ChooseLayout(const LayoutInputs& in) noexcept {
  bool full = false;
  // Forced on wins when both flags are set. Unforced, existing results are enough for the full
  // layout, even with no run and no report columns.
  if (in.forcedOn) full = true;
  else if (in.forcedOff) full = false;
  else full = (in.running && in.reportCount > 0) || in.hasResults;
  if (full) return eLayoutFull;
  return in.running ? eLayoutProgress : eLayoutCompact;
}

LayoutSizes SizesFrom(TwipSize full, TwipSize grid, TwipSize graph, TwipSize progressFrame) noexcept {
  LayoutSizes s;
  s.full = full;
  // With the default sizes, progress is 12495 - 6375 = 6120 by 10815 - 4335 = 6480, and compact is
  // 6120 by 6480 - 2880 = 3600.
  s.progress = {full.width - (grid.width + 240), full.height - (graph.height + 195)};
  s.compact = {s.progress.width, s.progress.height - (progressFrame.height + 225)};
  return s;
}

LayoutSizes FitSizes(const LayoutSizes& design, TwipSize compactNeed, TwipSize progressNeed) noexcept {
  LayoutSizes s;
  s.compact = {std::max(design.compact.width, compactNeed.width), std::max(design.compact.height, compactNeed.height)};
  // Including the compact size keeps progress from being smaller than compact in either direction.
  s.progress = {std::max({design.progress.width, progressNeed.width, s.compact.width}),
                std::max({design.progress.height, progressNeed.height, s.compact.height})};
  // The report panes keep their design room beside and under the grown panel.
  s.full = {std::max(design.full.width, s.progress.width + (design.full.width - design.progress.width)),
            std::max(design.full.height, s.progress.height + (design.full.height - design.progress.height))};
  return s;
}

TwipSize LayoutSizes::FullResized(TwipSize wanted) const noexcept {
  const TwipSize least = FullMinimum();
  return {std::max(wanted.width, least.width), std::max(wanted.height, least.height)};
}

TwipSize LayoutSizes::Of(int32_t layout) const noexcept {
  return layout == eLayoutFull ? full : layout == eLayoutProgress ? progress : compact;
}

int32_t SelectionKind(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t lastRow, int32_t lastCol) noexcept {
  if (row1 > row2) std::swap(row1, row2);
  if (col1 > col2) std::swap(col1, col2);
  if (row1 == row2 && col1 == col2) return eSelectCell;
  // A start in any of the first three rows counts as whole: with lastRow 10, rows 2 to 10 are
  // whole, 3 to 10 a part.
  if (col1 == col2) return row1 < 3 && row2 == lastRow ? eSelectColumnWhole : eSelectColumnPart;
  if (row1 == row2) return col1 < 2 && col2 == lastCol ? eSelectRowWhole : eSelectRowPart;
  if (row1 < 3 && col1 < 2 && row2 == lastRow && col2 == lastCol) return eSelectAll;
  return eSelectBlock;
}

SelectionOutcome SelectionChanging(int32_t anchorRow, int32_t anchorCol, int32_t endRow, int32_t endCol,
                                   int32_t lastRow, int32_t lastCol, int32_t dimensions) noexcept {
  switch (SelectionKind(anchorRow, anchorCol, endRow, endCol, lastRow, lastCol)) {
    case eSelectCell:
      return {true, std::nullopt};
    case eSelectRowWhole:
    case eSelectRowPart:
      if (dimensions != 2) return {false, std::nullopt};
      // Both ends share this row, so the anchor's will do; row 3 gives -3.
      return {true, -anchorRow};
    case eSelectColumnWhole:
    case eSelectColumnPart:
      return {true, anchorCol};
    case eSelectAll:
      // Refused, yet the graph selection is still cleared: 0 means none, while nullopt leaves it
      // as it was.
      return {false, 0};
    default:
      return {false, std::nullopt};
  }
}

namespace {

/// Rounded to a 16-bit whole number, halves to even; none beyond that range or not a number.
std::optional<int16_t> Whole16(double v) noexcept {
  // NaN would pass both range comparisons below and reach the cast.
  if (!std::isfinite(v)) return std::nullopt;
  const double r = std::nearbyint(v);  // the default rounding mode sends halves to the even neighbour
  if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max()) return std::nullopt;
  return static_cast<int16_t>(r);
}

}  // namespace

std::optional<int16_t> RunBarValue(int32_t current, double percent) noexcept {
  const std::optional<int16_t> now = Whole16(static_cast<double>(current));
  const std::optional<int16_t> next = Whole16(percent);
  if (!now || !next) return std::nullopt;
  // From 50, 49 gives none, 48 gives 48 and 50.5 rounds to 50, so none.
  if (*next > *now || *next < *now - 1) return next;
  return std::nullopt;
}

std::string ShortenPath(const std::string& text, int32_t width, const std::function<int32_t(const std::string&)>& measure) {
  std::string out = text;
  if (measure(out) <= width) return out;
  // The path follows the step's " : "; its root "/" stays.
  const std::size_t colon = out.find(" : ");
  const std::size_t first = out.find('/', colon == std::string::npos ? 0 : colon + 3);
  if (first == std::string::npos) return out;
  const std::size_t kept = first + 1;
  // "/a/bb/f.txt" becomes "/.../bb/f.txt", then "/.../f.txt", which is returned even if still too
  // wide.
  while (measure(out) > width) {
    const std::size_t last = out.rfind('/');
    if (out.compare(kept, 4, ".../") == 0) {
      // The "..." stands: the folder after it goes, while one is left before the file name.
      if (kept + 3 >= last) break;
      const std::size_t next = out.find('/', kept + 4);
      out.erase(kept + 4, next - (kept + 4) + 1);
    } else {
      const std::size_t next = out.find('/', kept);
      // The file lies directly under the root, so no folder can go.
      if (next == std::string::npos) break;
      out.replace(kept, next - kept, "...");
    }
  }
  return out;
}

}  // namespace velmoraui::sweepwindow
