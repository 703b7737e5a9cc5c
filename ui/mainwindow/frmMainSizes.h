// The main window's designed sizes [twips] and the keys of its stored placement and pane layouts, which
// the files of frmMain share.
#pragma once

#include "mainwindow/frmMain.h"

namespace velmoraui::main_window {

inline constexpr const char* kWindowSettings = "WindowSettings";
inline constexpr const char* kGridLayoutMain = "GridLayoutMain";
inline constexpr const char* kGridLayoutOutput = "GridLayoutOutput";
/// "True" when the window was maximised as it closed (its placement is then the one it goes back to).
inline constexpr const char* kMainMaximised = "MainMaximised";
// Designed and default sizes [twips].
inline constexpr int kDefaultWidth = 11800;
inline constexpr int kDefaultHeight = 8300;
inline constexpr int kEventRowHeight = 2550;
inline constexpr int kLapInfoHeight = 840;
inline constexpr int kTrackMapRowHeight = 2550;
inline constexpr int kRunLogHeight = 2000;
inline constexpr int kLeftColumnWidth = 2490;
inline constexpr int kOutputWidth = 9465;
inline constexpr int kViewRowHeight = 6750;
inline constexpr int kWarningPanelWidth = 400;
inline constexpr int kStatusPanelMin = 2540;
inline constexpr int kTimePanelMin = 1235;

/// A designed size [twips] in pixels.
inline int Px(int twips) { return twips / kMainTwipsPerPixel; }

}  // namespace velmoraui::main_window
