// Paints a plot scene with QPainter on any device (a widget, an image, a PDF page): page layout from the
// device's font metrics, frame, grid, tick labels, captions, title, zoom caption and the clipped traces.
#pragma once

#include <QColor>
#include <QSizeF>

#include "results/PlotScene.h"

class QPainter;

namespace velmoraui {

/// The one conversion of a Windows colour value 0x00BBGGRR.
QColor ToQColor(int32_t windowsColour);

class PlotCanvas {
public:
  /// The layout of a device of `size` (device units) for the painter's device and font.
  static plot::PlotLayout Layout(QPainter& painter, QSizeF size);
  /// Paints the scene on white over `size`; answers the layout used (not valid: only the background).
  static plot::PlotLayout Paint(QPainter& painter, QSizeF size, const plot::PlotScene& scene);
};

}  // namespace velmoraui
