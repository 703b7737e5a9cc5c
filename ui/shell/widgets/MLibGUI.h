// Dialog placement kept from one run of the program to the next: the position of each dialog in the
// per-user settings under the program's title, in a section named after the dialog (twips).
#pragma once

#include <cstdint>

class QWidget;

namespace velmoraui::MLibGUI {

/// Twips per pixel at the screen's logical resolution (15 at 96 dots per inch).
inline constexpr int kTwipsPerPixel = 15;

/// Left and top from the settings section named after the window's object name, centred on the screen
/// when nothing is stored, negatives moved to 0; width and height [twips] from the store or the defaults
/// only when above 0.
void FormPlacementRestore(QWidget& form, int32_t defaultWidth, int32_t defaultHeight);
/// Stores left and top, and width and height when asked (else 0), unless the window is maximised.
void FormPlacementSave(const QWidget& form, bool saveSize);

}  // namespace velmoraui::MLibGUI
