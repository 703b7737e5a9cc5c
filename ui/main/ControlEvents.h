// What the main window makes of its controls' events, worked out without windows: the description label's
// caption for the component selected in the event tree, and where the track map's cursor goes when the
// mouse moves over a plot.
#pragma once

#include <string>

namespace velmoraui {

/// The channel a plot must be drawn against for the track map's cursor to follow the mouse.
inline constexpr const char* kLapDistanceChannel = "LDIS";

/// The description label's caption: empty for an empty description, else " [" description "]".
std::string DescriptionCaption(const std::string& description);

/// The lap distance the track map's cursor goes to [m]: the X value under the mouse when the plot is drawn
/// against lap distance (`xChannel` "LDIS", compared exactly), else the start (0).
double TrackCursorDistance(const std::string& xChannel, double x);

}  // namespace velmoraui
