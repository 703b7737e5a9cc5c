// Dialog placement kept from one run of the program to the next: the position of each dialog in the
// per-user settings under the program's title, in a section named after the dialog (twips).
#pragma once

#include <cstdint>

class QWidget;

namespace velmoraui::MLibGUI {

/// Twips per pixel at the screen's logical resolution (15 at 96 dots per inch).
inline constexpr int kTwipsPerPixel = 15;

/// Width and height [twips] from the settings section named after the window's object name, or the
/// defaults, only when above 0. The position is that of the window's inside (its frame drawn around it by
/// the window manager), so that what is stored is where it opens again: the stored left and top, else
/// centred on its owner (the window of its parent, else the screen). Either way the window, its frame
/// included, lies within the screen it opens on (the nearest one to a stored place on no screen). The
/// window is placed at once with the size it has, and again when it is shown, once its layout has given it
/// its real size.
void FormPlacementRestore(QWidget& form, int32_t defaultWidth, int32_t defaultHeight);
/// Stores left and top of the window's inside, and width and height when asked (else 0), unless the window
/// is maximised.
void FormPlacementSave(const QWidget& form, bool saveSize);

}  // namespace velmoraui::MLibGUI
