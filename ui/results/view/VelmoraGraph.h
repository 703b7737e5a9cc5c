// The plot view: draws the shown result channels against an X channel, fitted and scaled through the
// channel catalogue, optionally over the reference run in black, and lets the user read it with a
// cross-hair cursor and zoom into it by box, keys and commands. The widget holds no engine logic: the
// geometry is plain functions (results/PlotGeometry.h), the painting PlotCanvas.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/ResultsView.h"
#include "platform/SafeArray.h"
#include "results/COutputChannels.h"
#include "results/PlotScene.h"
#include "results/RunResults.h"

namespace velmora {
class UnitsConverter;
}

namespace velmoraui {

/// What the cursor shows: the X value label, the axis value labels of traces 1 to 4 at the cursor height and
/// their data value labels at the cursor's X.
struct CursorReadout {
  bool shown = false;
  double x = 0, y = 0;  ///< plot units
  bool xLabelShown = false;
  std::string xLabel;
  std::array<bool, 4> axisShown{};
  std::array<std::string, 4> axisLabel;
  std::array<bool, 4> valueShown{};
  std::array<std::string, 4> valueLabel;
};

class VelmoraGraph : public QWidget {
  Q_OBJECT

public:
  /// A plot view over the program's catalogue; values are formatted by `units`.
  VelmoraGraph(COutputChannels& channels, const velmora::UnitsConverter& units, QWidget* parent = nullptr);
  ~VelmoraGraph() override;

  /// Draws the shown channels of `results` against channel `xChannel`, with `reference` under them in black
  /// when the overlay is on; `locked` gives all one range; `xMonotonic` says that X grows with the state.
  /// Raises nothing.
  void DisplayPlot(const platform::DoubleArray& results, const platform::DoubleArray& reference, int32_t xChannel,
                   bool locked, bool xMonotonic);
  /// As DisplayPlot on the matrices of results objects (the trace table copies the rows it draws).
  void DisplayPlot(const RunResults& results, const RunResults& reference, int32_t xChannel, bool locked,
                   bool xMonotonic);
  /// As DisplayPlot on views of matrices (channels 1 to `resultsChannels` and `referenceChannels`).
  void DisplayPlot(const velmora::ResultsView& results, int32_t resultsChannels, const velmora::ResultsView& reference,
                   int32_t referenceChannels, int32_t xChannel, bool locked, bool xMonotonic);

  bool ShowMarkers() const noexcept { return showMarkers_; }
  void SetShowMarkers(bool on) noexcept { showMarkers_ = on; }
  bool ShowOverlayPlot() const noexcept { return showOverlay_; }
  void SetShowOverlayPlot(bool on) noexcept { showOverlay_ = on; }
  /// The application settings the plot reads: traces of non-imported channels coloured from the palette,
  /// traces drawn thick.
  void SetAppearance(bool autoSelectColours, bool thickLines) noexcept {
    autoSelectColours_ = autoSelectColours;
    thickLines_ = thickLines;
  }

  /// Whether the plot leaves the channels' scales as it found them: the automatic ranges it fits are for its
  /// own drawings (their zooms included) and neither stay on the channels nor reach the channel files. The
  /// program sets it outside lap simulation, so that a manoeuvre's ranges never replace a lap's.
  void SetKeepsScales(bool keeps) noexcept { keepsScales_ = keeps; }
  bool KeepsScales() const noexcept { return keepsScales_; }

  /// The drawing of the last plot at the widget's size (null before the first plot or at no size).
  QImage Picture() const { return image_; }
  /// Copies the drawing to the clipboard.
  void Copy() const;
  /// Saves the drawing as PNG, or paints the plot on a PDF page (by the path's extension); false when it
  /// could not be written.
  bool SavePicture(const QString& path) const;
  /// Saves the X channel and the traces at the visible states of the current run as comma-separated text
  /// [display units]; false when it could not be written.
  bool SaveVisibleStates(const QString& path) const;

  /// Draws the cursor at a plot point, or moved by the offsets when `isOffset`.
  void DrawCursors(double x, double y, bool isOffset);
  /// Zooms to an X window of half the width around the cursor (monotonic X only).
  void ZoomIn();
  /// One zoom level out, or fully out.
  void ZoomOut(bool full);
  bool SupportsZoom() const noexcept { return true; }
  /// The X channel of the last plot.
  const std::string& XChannelShortName() const noexcept { return xShortName_; }

  /// What refusals sound through (a beep by default).
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }
  /// Where the plot reports a problem of the same-as links (MMessage::Report's arguments).
  void SetReporter(ChannelReportHook report) { report_ = std::move(report); }

  const plot::ZoomState& Zoom() const noexcept { return zoom_; }
  const plot::ScaleTable& Scales() const noexcept { return scales_; }
  const plot::PlotScene& Scene() const noexcept { return scene_; }
  const plot::PlotLayout& Layout() const noexcept { return layout_; }
  const CursorReadout& Cursor() const noexcept { return cursor_; }
  /// The box [widget pixels] of the cursor's data value label of trace 1 to 4: in the trace's label column,
  /// above the plot area and clear of the axis's top tick label. Empty while it is not shown.
  QRectF ValueLabelBox(int32_t trace) const;
  /// The box [widget pixels] of an axis's tick label at a height of the plot [plot units].
  QRectF TickLabelBox(int32_t trace, double y) const;
  bool ZoomBoxShown() const noexcept { return boxShown_; }
  /// The trace colours of the last plot, trace 1 first.
  std::vector<int32_t> TraceColours() const;

signals:
  void DblClick();
  void RightClick();
  /// The X channel's value under the mouse [internal units]; Y always 0.
  void MouseMoveData(double x, double y);
  /// Asks the display refresh to draw again (0: the last plot request). Unconnected, the plot redraws itself.
  void RefreshRequested(int plotRequest);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  struct TraceInfo {
    bool shown = false;
    int32_t channel = 0;
    int32_t colour = 0;
    std::string frmt;
    int32_t unitsClass = 0;
    std::shared_ptr<std::vector<double>> data;
  };

  void PreparePlot(const velmora::ResultsView& results, int32_t resultsChannels, int32_t xChannel);
  int32_t GetNextColour(bool reset) noexcept;
  void CopyRows(const velmora::ResultsView& results, int32_t resultsChannels);
  void BuildScene();
  void Render();
  void RequestRedraw();
  void Redraw();
  bool TraceValueAtX(double x, int32_t trace, double& value) const;
  void ZoomToBox(double x0, double x1, double y0, double y1);
  void HideCursor();

  COutputChannels& channels_;
  const velmora::UnitsConverter& units_;
  bool showMarkers_ = false;
  bool showOverlay_ = false;
  bool autoSelectColours_ = true;
  bool thickLines_ = false;
  bool keepsScales_ = false;
  /// The channels' scales (by engine index from 1) this plot drew with when it keeps the channels' own.
  struct Ranges {
    std::vector<double> min, max;
    std::vector<char> autoScale;
  };
  static Ranges RangesOf(const COutputChannels& channels);
  static void PutRanges(COutputChannels& channels, const Ranges& ranges);
  Ranges plotRanges_;
  bool xMonotonic_ = false;
  std::string xShortName_;
  int32_t xChannel_ = 0;
  int32_t palette_ = 0;
  std::array<TraceInfo, plot::kMaxTraces + 1> traces_;
  std::vector<plot::TraceLine> overlay_;  ///< the reference run's lines of the last plot
  std::vector<int32_t> overlayTraces_;    ///< the trace number of each overlay line
  plot::ZoomState zoom_;
  plot::ScaleTable scales_;
  plot::PlotScene scene_;
  plot::PlotLayout layout_;
  QImage image_;
  CursorReadout cursor_;
  bool dragging_ = false;
  bool boxShown_ = false;
  plot::Point anchor_, corner_;
  std::function<void()> beep_;
  ChannelReportHook report_;
};

}  // namespace velmoraui
