// The plot view: preparing a plot from the results, its picture and files, the cursor, zoom, mouse and keys.
#include "results/view/VelmoraGraph.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>

#include "foundation/UnitsConverter.h"
#include "platform/MessageSink.h"
#include "platform/NumberText.h"
#include "results/NumberDisplay.h"
#include "results/view/PlotCanvas.h"
#include "shell/Caught.h"
#include "shell/MMessage.h"
#include "utilities/CMathUtils.h"

namespace velmoraui {
namespace {

// Prepares, draws and operates one plot. DisplayPlot fits the channel ranges, copies the rows it
// needs into the traces, builds a scene and renders it into an image; painting then shows that
// image with the zoom box and cursor on top, so moving the mouse does not redraw the traces.
// Zooming changes the zoom state and asks for a redraw, which computes the scales and the scene
// again. The ranges live in the shared channel catalogue, so when the plot must not change them
// they are lent for the drawing and put back afterwards.
constexpr int32_t kPalette[10] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0x00FF00,
                                  0xFFFF00, 0x008080, 0x808000, 0x000080, 0x800000};

/// The number of channels a results table holds (its first dimension's upper bound), 0 for none.
int32_t ChannelsOf(const platform::DoubleArray& table) noexcept {
  if (table.Rank() != 2 || table.empty()) return 0;
  // Works for any lower bound: 41 entries from 0 and 40 entries from 1 both answer 40.
  return table.LBound(1) + table.Count(1) - 1;
}

/// A channel's values of states 1 to n; empty when the table lacks the channel.
std::shared_ptr<std::vector<double>> RowOf(const velmora::ResultsView& m, int32_t channel) {
  auto row = std::make_shared<std::vector<double>>();
  // A missing channel gives an empty row rather than a null one, so callers can use it directly
  // and its line has no states to draw.
  if (!m.HasChannel(channel)) return row;
  const int32_t n = m.StateCount();
  row->resize(static_cast<std::size_t>(n));
  for (int32_t s = 1; s <= n; ++s) (*row)[static_cast<std::size_t>(s - 1)] = m.At(channel, s);
  return row;
}

}  // namespace

VelmoraGraph::VelmoraGraph(COutputChannels& channels, const velmora::UnitsConverter& units, QWidget* parent)
    : QWidget(parent), channels_(channels), units_(units), beep_([] { platform::Beep(); }) {
  // Needed for the zoom, cursor and copy keys to arrive, by tabbing as well as by clicking.
  setFocusPolicy(Qt::StrongFocus);
  // Delivers mouse moves with no button held, so the cursor follows the pointer.
  setMouseTracking(true);
  // paintEvent fills its whole area itself, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

VelmoraGraph::~VelmoraGraph() = default;

void VelmoraGraph::DisplayPlot(const platform::DoubleArray& results, const platform::DoubleArray& reference,
                               int32_t xChannel, bool locked, bool xMonotonic) {
  // A results table whose bounds cannot be read has no traces to draw: said with a beep.
  if (results.Rank() != 2 && beep_) beep_();
  DisplayPlot(velmora::ResultsView::Of(results), ChannelsOf(results), velmora::ResultsView::Of(reference),
              ChannelsOf(reference), xChannel, locked, xMonotonic);
}

void VelmoraGraph::DisplayPlot(const RunResults& results, const RunResults& reference, int32_t xChannel, bool locked,
                               bool xMonotonic) {
  if (results.Matrix().Rank() != 2 && beep_) beep_();
  DisplayPlot(results.View(), ChannelsOf(results.Matrix()), reference.View(), ChannelsOf(reference.Matrix()), xChannel,
              locked, xMonotonic);
}

void VelmoraGraph::DisplayPlot(const velmora::ResultsView& results, int32_t resultsChannels,
                               const velmora::ResultsView& reference, int32_t referenceChannels, int32_t xChannel,
                               bool locked, bool xMonotonic) {
  // Every step runs whatever an earlier one met; nothing is raised to the caller.
  const Ranges own = keepsScales_ ? RangesOf(channels_) : Ranges{};
  try {
    std::string message;
    bool resolved = true;
    // When the scales are kept, the ranges are fitted for this drawing and the catalogue's own are
    // put back below. Otherwise SetMinMaxAuto leaves its ranges in the catalogue.
    if (keepsScales_) {
      plot::FitAutomaticRanges(results, resultsChannels, channels_, xChannel);
      resolved = channels_.ResolveSameAs(message, false);
    } else {
      resolved = plot::SetMinMaxAuto(results, resultsChannels, channels_, xChannel, message);
    }
    if (!resolved && !message.empty() && report_) report_("SetMinMaxAuto", message, "", eSevWarning, nullptr);
  } catch (const std::exception& e) {
    LogCaught("VelmoraGraph.DisplayPlot", e);
  }
  try {
    // Comes after the fitting and before PreparePlot, which turns the ranges into plot scales.
    if (locked) plot::LockScales(channels_);
  } catch (const std::exception& e) {
    LogCaught("VelmoraGraph.DisplayPlot", e);
  }
  // Stored before the scene is built, which needs it to find the visible states; the cursor values
  // and ZoomIn depend on it later.
  xMonotonic_ = xMonotonic;
  try {
    PreparePlot(results, resultsChannels, xChannel);
  } catch (const std::exception& e) {
    LogCaught("VelmoraGraph.DisplayPlot", e);
  }
  if (keepsScales_) {
    // The ranges drawn with are remembered for Redraw. BuildScene must run before PutRanges
    // because it reads the axis limits from the catalogue; Render needs only the finished scene.
    plotRanges_ = RangesOf(channels_);
    BuildScene();
    PutRanges(channels_, own);
    Render();
    return;
  }
  // Left empty, this tells Redraw to take the ranges straight from the catalogue.
  plotRanges_ = Ranges{};
  overlay_.clear();
  overlayTraces_.clear();
  if (showOverlay_) {
    // An overlay was asked for but there is no reference run: a beep says so, and the plot is
    // still drawn without it.
    if (reference.StateCount() == 0 || referenceChannels == 0) {
      if (beep_) beep_();
    } else {
      // The reference run by its own X values, so both runs line up by X (lap distance), not by state.
      const auto x = RowOf(reference, xChannel);
      for (int32_t t = 1; t <= plot::kMaxTraces; ++t) {
        if (!traces_[static_cast<std::size_t>(t)].shown) continue;
        plot::TraceLine line;
        line.x = x;
        line.y = RowOf(reference, traces_[static_cast<std::size_t>(t)].channel);
        line.colour = 0;
        // The two lists grow together: entry i of overlayTraces_ names the trace whose Y scale
        // overlay line i uses.
        overlay_.push_back(std::move(line));
        overlayTraces_.push_back(t);
      }
    }
  }
  BuildScene();
  Render();
}

// Steps through entries 1 to 10 and starts again at 1. A reset selects entry 1, so the first call
// without reset after it answers entry 2, 0xFF0000, which is blue in this byte order.
int32_t VelmoraGraph::GetNextColour(bool reset) noexcept {
  palette_ = palette_ % 10 + 1;
  if (reset) palette_ = 1;
  return kPalette[palette_ - 1];
}

void VelmoraGraph::HideCursor() {
  // Hidden, the cursor keeps its position: an offset moves it from there.
  const double x = cursor_.x, y = cursor_.y;
  cursor_ = CursorReadout{};
  cursor_.x = x;
  cursor_.y = y;
  update();
}

void VelmoraGraph::PreparePlot(const velmora::ResultsView& results, int32_t resultsChannels, int32_t xChannel) {
  // A position outside the frame hides the cursor, whose labels belong to the old traces; its
  // place is kept.
  DrawCursors(-1, -1, false);
  GetNextColour(true);
  // The zoom survives a new plot; only a zero factor, which would flatten the drawing, is replaced
  // by the default state.
  if (zoom_.zoomX == 0 || zoom_.zoomY == 0) zoom_ = plot::ZoomState{};
  xChannel_ = xChannel;
  // Fills the scales and answers the channels to show in trace order. They go into traces 1
  // upwards without gaps, since entry 0 is the X channel.
  const std::vector<int32_t> shown = plot::SetPlotScales(channels_, xChannel, zoom_, scales_);
  for (TraceInfo& t : traces_) t = TraceInfo{};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const COutputChannel& c = *channels_.ItemByIndex(shown[i]);
    TraceInfo& t = traces_[i + 1];
    t.shown = true;
    t.channel = shown[i];
    // Imported channels keep their own colour even when colours are chosen automatically, and do
    // not use up a palette entry.
    t.colour = autoSelectColours_ && !c.IsImported() ? GetNextColour(false) : c.Color();
    t.unitsClass = c.UnitsType();
    t.frmt = c.Frmt();
  }
  TraceInfo& x = traces_[0];
  // Set before CopyRows, which looks up rows by channel number. The X entry is not marked as
  // shown, so loops over shown traces pass it by.
  x.channel = xChannel;
  CopyRows(results, resultsChannels);
  xShortName_.clear();
  if (channels_.Exists(channels_.ShortNameFromIndex(xChannel))) {
    const COutputChannel& c = *channels_.ItemByIndex(xChannel);
    xShortName_ = c.ShortName();
    x.colour = c.Color();
    x.unitsClass = c.UnitsType();
    x.frmt = c.Frmt();
  }
}

void VelmoraGraph::CopyRows(const velmora::ResultsView& results, int32_t resultsChannels) {
  // The rows of the X channel and the traces, read state by state along the matrix's rows.
  std::vector<std::pair<std::vector<double>*, int32_t>> wanted;
  const int32_t n = results.StateCount();
  for (TraceInfo& t : traces_) {
    if (&t != &traces_[0] && !t.shown) continue;
    auto row = std::make_shared<std::vector<double>>();
    // A channel missing from this table leaves its row empty, not null, so readers need only check
    // the length.
    if (t.channel <= resultsChannels && results.HasChannel(t.channel)) {
      row->reserve(static_cast<std::size_t>(n));
      // The plain pointer stays good after the move below, because the shared pointer in the trace
      // keeps the same vector alive.
      wanted.emplace_back(row.get(), t.channel);
    }
    t.data = std::move(row);
  }
  for (int32_t s = 1; s <= n; ++s) {
    // The state's row is looked up once and then read for each wanted channel.
    const double* values = results.Row(s);
    for (const auto& [row, channel] : wanted) row->push_back(results.Value(values, channel));
  }
}

// Gathers what the canvas needs, so that drawing no longer looks at the catalogue. It must run
// while the catalogue holds the ranges of this plot. A failed lookup is logged and the rest is
// still built.
void VelmoraGraph::BuildScene() {
  plot::PlotScene s;
  s.drawn = true;
  s.zoom = zoom_;
  s.thickLines = thickLines_;
  s.markers = showMarkers_;
  const COutputChannel* xc = nullptr;  // the X axis's channel, when the catalogue has it
  try {
    if (channels_.Exists(channels_.ShortNameFromIndex(xChannel_))) xc = channels_.ItemByIndex(xChannel_).get();
  } catch (const std::exception& e) {
    LogCaught("VelmoraGraph.BuildScene", e);
  }
  std::string title;
  try {
    if (xc != nullptr) s.xAxis = {xc->Min(), xc->Max(), xc->Frmt(), xc->Color(), xc->UnitsName(), xc->ShortName()};
    for (int32_t t = 1; t <= plot::kMaxTraces; ++t) {
      const TraceInfo& info = traces_[static_cast<std::size_t>(t)];
      if (!info.shown) continue;
      const COutputChannel& c = *channels_.ItemByIndex(info.channel);
      // Only the first traces have an axis. As traces have no gaps, the order of this list matches
      // the label columns.
      if (t <= plot::kAxisTraces) s.yAxes.push_back({c.Min(), c.Max(), info.frmt, info.colour, c.UnitsName(), c.ShortName()});
      // Long names are joined with commas and followed by the X channel: channels A and B over C
      // give "A, B v C".
      title += (title.empty() ? "" : ", ") + c.LongName();
    }
    if (!title.empty() && xc != nullptr) title += " v " + xc->LongName();
  } catch (const std::exception& e) {
    LogCaught("VelmoraGraph.BuildScene", e);
  }
  s.title = title;

  // The states a zoomed window shows, from the X axis's maximum in internal units.
  double xMax = 0;
  try {
    if (xc != nullptr) xMax = units_.CIntVal(xc->Max(), xc->UnitsType());
  } catch (const std::exception& e) {
    LogCaught("VelmoraGraph.BuildScene", e);
  }
  const auto visible = [&](const std::vector<double>& xs, plot::TraceLine& line) {
    // If no range is found, 0 to 0 remains, which the canvas skips.
    line.first = line.last = 0;
    plot::VisibleStateRange(xs.data(), static_cast<int32_t>(xs.size()), xMonotonic_, xMax, zoom_, scales_, line.first,
                            line.last);
  };
  for (std::size_t i = 0; i < overlay_.size(); ++i) {
    plot::TraceLine line = overlay_[i];
    line.sx = scales_.entries[0];
    // The overlay uses the scale of the trace it belongs to, so equal values lie at equal heights
    // in both runs.
    line.sy = scales_.entries[static_cast<std::size_t>(overlayTraces_[i])];
    // The reference has its own X row, so its visible states are found separately from the current
    // run's.
    if (line.x) visible(*line.x, line);
    s.lines.push_back(std::move(line));
  }
  const std::shared_ptr<const std::vector<double>> x = traces_[0].data;
  plot::TraceLine current;
  // The current traces share one X row, so the visible range is found once and copied into each
  // line. They are added after the overlay and so are painted over it.
  if (x) visible(*x, current);
  for (int32_t t = 1; t <= plot::kMaxTraces; ++t) {
    const TraceInfo& info = traces_[static_cast<std::size_t>(t)];
    if (!info.shown) continue;
    plot::TraceLine line = current;
    line.x = x;
    line.y = info.data;
    line.sx = scales_.entries[0];
    line.sy = scales_.entries[static_cast<std::size_t>(t)];
    line.colour = info.colour;
    s.lines.push_back(std::move(line));
  }
  scene_ = std::move(s);
}

void VelmoraGraph::Render() {
  const QSize size = this->size();
  // Without an area there is no picture; clearing the layout also stops the painting and mouse
  // code from converting positions.
  if (size.width() <= 0 || size.height() <= 0) {
    image_ = QImage();
    layout_ = plot::PlotLayout{};
    update();
    return;
  }
  // The image is reused while the size stays the same, which works because Paint first fills it
  // with white.
  if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
  QPainter painter(&image_);
  layout_ = PlotCanvas::Paint(painter, QSizeF(size), scene_);
  // The painter must let go of the image before it is shown, copied or saved.
  painter.end();
  update();
}

void VelmoraGraph::RequestRedraw() {
  // A connected owner is asked to show the results again, with request 0 for a repeat; without a
  // listener the plot redraws from the rows it holds.
  if (isSignalConnected(QMetaMethod::fromSignal(&VelmoraGraph::RefreshRequested)))
    emit RefreshRequested(0);
  else
    Redraw();
}

// Computes scales and scene again for the present zoom from the rows already copied, so the
// results table is not needed.
void VelmoraGraph::Redraw() {
  HideCursor();
  // A plot that keeps the channels' scales redraws with the ranges it drew with, the channels' own put back.
  const bool keep = keepsScales_ && !plotRanges_.min.empty();
  const Ranges own = keep ? RangesOf(channels_) : Ranges{};
  if (keep) PutRanges(channels_, plotRanges_);
  try {
    plot::SetPlotScales(channels_, xChannel_, zoom_, scales_);
  } catch (const std::exception& e) {
    LogCaught("VelmoraGraph.Redraw", e);
  }
  BuildScene();
  if (keep) PutRanges(channels_, own);
  Render();
}

VelmoraGraph::Ranges VelmoraGraph::RangesOf(const COutputChannels& channels) {
  Ranges r;
  const auto n = static_cast<std::size_t>(std::max<int32_t>(0, channels.Count()));
  // Channel indexes start at 1 and are used directly as positions, so 4 channels need 5 entries
  // and entry 0 stays unused.
  r.min.resize(n + 1);
  r.max.resize(n + 1);
  r.autoScale.resize(n + 1);
  for (const auto& c : channels) {
    const int32_t i = c->Index();
    if (i < 1 || static_cast<std::size_t>(i) > n) continue;
    r.min[static_cast<std::size_t>(i)] = c->Min();
    r.max[static_cast<std::size_t>(i)] = c->Max();
    r.autoScale[static_cast<std::size_t>(i)] = c->AutoScale() ? 1 : 0;
  }
  return r;
}

// Writes saved ranges back by channel index. Channels beyond the saved size keep what they have,
// so an empty set changes nothing.
void VelmoraGraph::PutRanges(COutputChannels& channels, const Ranges& r) {
  for (const auto& c : channels) {
    const int32_t i = c->Index();
    if (i < 1 || static_cast<std::size_t>(i) >= r.min.size()) continue;
    c->SetMin(r.min[static_cast<std::size_t>(i)]);
    c->SetMax(r.max[static_cast<std::size_t>(i)]);
    c->SetAutoScale(r.autoScale[static_cast<std::size_t>(i)] != 0);
  }
}

std::vector<int32_t> VelmoraGraph::TraceColours() const {
  std::vector<int32_t> colours;
  for (int32_t t = 1; t <= plot::kMaxTraces; ++t)
    if (traces_[static_cast<std::size_t>(t)].shown) colours.push_back(traces_[static_cast<std::size_t>(t)].colour);
  return colours;
}

void VelmoraGraph::Copy() const {
  // The image holds the plot alone; cursor and zoom box are painted over it on screen and do not
  // get into the copy.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(image_);
}

bool VelmoraGraph::SavePicture(const QString& path) const {
  // A PDF is drawn afresh from the scene at page size; any other name receives the screen image as
  // PNG, whatever its ending.
  if (path.endsWith(".pdf", Qt::CaseInsensitive)) {
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a return before that leaves an earlier file
    // as it was.
    if (!file.open(QIODevice::WriteOnly)) return false;
    {
      // The inner block ends the painter and then the writer, which completes the PDF, before the
      // file is committed.
      QPdfWriter writer(&file);
      writer.setPageSize(QPageSize(QPageSize::A4));
      writer.setPageOrientation(QPageLayout::Landscape);
      QPainter painter(&writer);
      if (!painter.isActive()) return false;
      PlotCanvas::Paint(painter, QSizeF(writer.width(), writer.height()), scene_);
    }
    return file.commit();
  }
  if (image_.isNull()) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!image_.save(&file, "PNG")) return false;
  return file.commit();
}

bool VelmoraGraph::SaveVisibleStates(const QString& path) const {
  const TraceInfo& x = traces_[0];
  if (!x.data || x.data->empty()) return false;
  int32_t first = 0, last = 0;
  for (const plot::TraceLine& line : scene_.lines)
    if (line.x == x.data) {
      first = line.first;
      last = line.last;
      break;
    }
  if (first == 0) {
    // No drawn line gave a range, for instance with no traces shown, so it is worked out here in
    // the same way as for the scene.
    double xMax = 0;
    try {
      const COutputChannel& c = *channels_.ItemByIndex(xChannel_);
      xMax = units_.CIntVal(c.Max(), c.UnitsType());
    } catch (const std::exception& e) {
      LogCaught("VelmoraGraph.SaveVisibleStates", e);
    }
    plot::VisibleStateRange(x.data->data(), static_cast<int32_t>(x.data->size()), xMonotonic_, xMax, zoom_, scales_,
                            first, last);
  }
  std::string text;
  std::vector<const TraceInfo*> columns = {&x};
  for (int32_t t = 1; t <= plot::kMaxTraces; ++t)
    if (traces_[static_cast<std::size_t>(t)].shown) columns.push_back(&traces_[static_cast<std::size_t>(t)]);
  std::vector<double> factors;
  for (const TraceInfo* c : columns) {
    std::string heading = "?";
    // A channel that cannot be looked up still gets its column, headed "?" and with unconverted
    // values.
    double factor = 1;
    try {
      const COutputChannel& ch = *channels_.ItemByIndex(c->channel);
      heading = ch.ShortName() + " [" + ch.UnitsName() + "]";
      factor = ch.CFactor();
    } catch (const std::exception& e) {
      LogCaught("VelmoraGraph.SaveVisibleStates", e);
    }
    text += (c == columns.front() ? "" : ",") + std::string("\"") + heading + "\"";
    factors.push_back(factor);
  }
  text += "\r\n";
  // If no range was found, first is 0 and the file has its heading line only.
  for (int32_t s = first; s >= 1 && s <= last; ++s) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::vector<double>& d = *columns[i]->data;
      if (i > 0) text += ",";
      const auto k = static_cast<std::size_t>(s - 1);
      // The field stays empty where a row is too short or a value is not finite; its comma is
      // still written, so later columns keep their place. A stored 50 with factor 3.6 is written
      // as 180.
      if (k < d.size() && std::isfinite(d[k])) text += platform::NumberTextInvariant(d[k] * factors[i]);
    }
    text += "\r\n";
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) return false;
  return file.commit();
}

// Answers the stored value at the located state, without interpolating. The search needs ordered X
// values, so the caller checks xMonotonic_ first.
bool VelmoraGraph::TraceValueAtX(double x, int32_t trace, double& value) const {
  const TraceInfo& xs = traces_[0];
  const TraceInfo& t = traces_[static_cast<std::size_t>(trace)];
  if (!xs.data || !t.data || xs.data->empty()) return false;
  const double v = scales_.PlotToValueX(x);
  int32_t index = 0;
  bku::CMathUtils math;
  // Only while the cursor's X lies within the data does the label name a state of the trace.
  if (!math.ArrayLocate(xs.data->data(), 1, static_cast<int32_t>(xs.data->size()), v, index)) return false;
  // A trace can have fewer values than the X row, or none, when its channel was missing.
  if (index < 1 || static_cast<std::size_t>(index) > t.data->size()) return false;
  value = (*t.data)[static_cast<std::size_t>(index - 1)];
  return std::isfinite(value);
}

void VelmoraGraph::DrawCursors(double x, double y, bool isOffset) {
  if (isOffset) {
    // An offset counts from the kept position even while the cursor is hidden.
    x += cursor_.x;
    y += cursor_.y;
  }
  if (scales_.entries[0].scale == 0 || scales_.entries[1].scale == 0 || !plot::PointInPlotExact(x, y)) {
    // The new position is dropped and the old one stays. From y 0, Down aims at -1 and hides the
    // cursor; Up then shows it at 1.
    HideCursor();
    return;
  }
  cursor_.shown = true;
  cursor_.x = x;
  cursor_.y = y;
  for (int32_t i = 1; i <= plot::kAxisTraces; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    const TraceInfo& t = traces_[static_cast<std::size_t>(i)];
    // Both flags are cleared first, so a label that cannot be formatted is left out instead of
    // showing its old text.
    cursor_.axisShown[k] = cursor_.valueShown[k] = false;
    if (!t.shown) continue;
    try {
      cursor_.axisLabel[k] = DisplayValueText(units_, scales_.PlotToValueY(y, i), t.unitsClass);
      cursor_.axisShown[k] = true;
    } catch (const std::exception& e) {
      LogCaught("VelmoraGraph.DrawCursors", e);
    }
    double value = 0;
    // A height on the axis can be read for any plot, but a trace value needs X values in order to
    // name one state.
    if (xMonotonic_ && TraceValueAtX(x, i, value)) {
      try {
        cursor_.valueLabel[k] = DisplayValueText(units_, value, t.unitsClass);
        cursor_.valueShown[k] = true;
      } catch (const std::exception& e) {
        LogCaught("VelmoraGraph.DrawCursors", e);
      }
    }
  }
  try {
    cursor_.xLabel = DisplayValueText(units_, scales_.PlotToValueX(x), traces_[0].unitsClass);
    cursor_.xLabelShown = true;
  } catch (...) {
    cursor_.xLabelShown = false;
  }
  update();
}

void VelmoraGraph::ZoomToBox(double x0, double x1, double y0, double y1) {
  // The called function changes zoom_ itself, so on success only the redraw is left to do.
  switch (plot::ZoomToBox(zoom_, x0, x1, y0, y1)) {
    case plot::ZoomOutcome::Refused:
      if (beep_) beep_();
      return;
    case plot::ZoomOutcome::Ignored:
      return;
    case plot::ZoomOutcome::Zoomed:
      RequestRedraw();
      return;
  }
}

void VelmoraGraph::ZoomIn() {
  if (!xMonotonic_) return;
  double a = 0, b = 0;
  plot::ZoomInWindow(cursor_.shown, cursor_.x, a, b);
  // The full height is passed, so this narrows the window along X.
  ZoomToBox(a, b, plot::kPlotHeight, 0);
  // The redraw hid the cursor; an offset of nothing shows it again at its kept place, with labels
  // read from the new scales.
  DrawCursors(0, 0, true);
}

void VelmoraGraph::ZoomOut(bool full) {
  plot::ZoomOut(zoom_, full);
  // A full zoom out sends the cursor to the origin, a single step leaves it where it was. Redraw
  // then hides it but keeps that position for the arrow keys.
  DrawCursors(0, 0, !full);
  RequestRedraw();
}

namespace {

/// The font of the cursor's labels.
QFont CursorLabelFont() {
  QFont font = QGuiApplication::font();
  font.setPointSizeF(7);
  return font;
}

}  // namespace

QRectF VelmoraGraph::ValueLabelBox(int32_t trace) const {
  if (trace < 1 || trace > plot::kAxisTraces || !layout_.valid) return {};
  const auto k = static_cast<std::size_t>(trace - 1);
  if (!cursor_.shown || !cursor_.valueShown[k]) return {};
  const QFontMetricsF fm(CursorLabelFont(), this);
  const QString text = QString::fromStdString(cursor_.valueLabel[k]);
  // The 4 and 2 units added to width and height match the box in which paintEvent centres the
  // text.
  const double height = fm.height() + 2;
  // Above the top tick label, whose text is centred on the frame's top line.
  const double tickTop = TickLabelBox(trace, plot::kPlotHeight).top();
  return QRectF(layout_.DeviceX(layout_.columnLeft[trace]), tickTop - height - 1, fm.horizontalAdvance(text) + 4, height);
}

QRectF VelmoraGraph::TickLabelBox(int32_t trace, double y) const {
  if (trace < 1 || trace > plot::kAxisTraces || !layout_.valid) return {};
  // The tick labels are written with their top half a text height above their grid line.
  const double top = layout_.DeviceY(y + layout_.digitH / 2);
  // The layout holds sizes in plot units; multiplying by the scales turns them back into pixels.
  return QRectF(layout_.DeviceX(layout_.columnLeft[trace]), top, layout_.columnWidth[trace] * layout_.kx,
                layout_.digitH * layout_.ky);
}

void VelmoraGraph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!image_.isNull()) p.drawImage(0, 0, image_);
  // Without a valid layout, plot positions cannot be turned into pixels, so box and cursor are
  // left out.
  if (!layout_.valid) return;
  const plot::PlotLayout& l = layout_;
  if (boxShown_) {
    QPen pen(Qt::black, 0, Qt::DashDotLine);
    p.setPen(pen);
    p.setBrush(QBrush(ToQColor(0xC0C0C0), Qt::Dense4Pattern));
    // The box may be dragged in any direction. Its top is the larger Y because plot Y grows
    // upwards while pixels count downwards.
    const double left = std::min(anchor_.x, corner_.x), top = std::max(anchor_.y, corner_.y);
    const double right = std::max(anchor_.x, corner_.x), bottom = std::min(anchor_.y, corner_.y);
    p.drawRect(QRectF(QPointF(l.DeviceX(left), l.DeviceY(top)), QPointF(l.DeviceX(right), l.DeviceY(bottom))));
  }
  if (!cursor_.shown) return;
  p.setPen(QPen(ToQColor(0xC0C0C0), 0));
  p.drawLine(QPointF(l.DeviceX(cursor_.x), l.DeviceY(0)), QPointF(l.DeviceX(cursor_.x), l.DeviceY(plot::kPlotHeight)));
  p.drawLine(QPointF(l.DeviceX(0), l.DeviceY(cursor_.y)), QPointF(l.DeviceX(plot::kPlotWidth), l.DeviceY(cursor_.y)));
  const QFont font = CursorLabelFont();
  const QFontMetricsF fm(font, this);
  const auto label = [&](const std::string& text, double left, double top, QColor colour, bool border, bool underline) {
    QFont f = font;
    f.setUnderline(underline);
    p.setFont(f);
    const QString s = QString::fromStdString(text);
    const QRectF box(left, top, fm.horizontalAdvance(s) + 4, fm.height() + 2);
    if (border) {
      p.setPen(QPen(Qt::black, 0));
      // The box is filled before the text is written, so the label stays readable over grid and
      // traces.
      p.setBrush(palette().window());
      p.drawRect(box);
    }
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, s);
  };
  for (int32_t i = 1; i <= plot::kAxisTraces; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    if (cursor_.axisShown[k])
      label(cursor_.axisLabel[k], l.DeviceX(l.columnLeft[i]) - 2, l.DeviceY(cursor_.y) - fm.height() / 2, Qt::black, true,
            false);
    if (cursor_.valueShown[k]) {
      const QRectF box = ValueLabelBox(i);
      label(cursor_.valueLabel[k], box.left(), box.top(), ToQColor(traces_[static_cast<std::size_t>(i)].colour), false,
            true);
    }
  }
  if (cursor_.xLabelShown) {
    // The same width as the label's own box, so that half of it centres the label on the cursor
    // line.
    const double w = fm.horizontalAdvance(QString::fromStdString(cursor_.xLabel)) + 4;
    label(cursor_.xLabel, l.DeviceX(cursor_.x) - w / 2, l.DeviceY(-l.digitH / 2) - 2, Qt::black, true, false);
  }
}

void VelmoraGraph::mouseDoubleClickEvent(QMouseEvent*) { emit DblClick(); }

void VelmoraGraph::mousePressEvent(QMouseEvent* event) {
  const double x = layout_.PlotX(event->position().x()), y = layout_.PlotY(event->position().y());
  // The comparison is with the whole set of held buttons, so pressing a second button as well
  // starts neither action.
  if (event->buttons() == Qt::RightButton) {
    emit RightClick();
  } else if (event->buttons() == Qt::LeftButton) {
    if (layout_.valid && plot::PointInPlotExact(x, y)) anchor_ = {x, y};
    dragging_ = true;
  }
}

void VelmoraGraph::mouseMoveEvent(QMouseEvent* event) {
  const double x = layout_.PlotX(event->position().x()), y = layout_.PlotY(event->position().y());
  // Runs before the drag is handled, so the cursor keeps following the pointer while a box is
  // drawn.
  if (layout_.valid) DrawCursors(x, y, false);
  emit MouseMoveData(scales_.PlotToValueX(x), 0);
  if (dragging_ && event->buttons() == Qt::LeftButton && layout_.valid) {
    // Dragging past the frame selects up to its edge: an x of -300 becomes 0.
    corner_ = {std::clamp(x, 0.0, plot::kPlotWidth), std::clamp(y, 0.0, plot::kPlotHeight)};
    boxShown_ = true;
    update();
  }
}

void VelmoraGraph::mouseReleaseEvent(QMouseEvent*) {
  // The box appears only after a move, so a plain click does not zoom.
  if (dragging_ && boxShown_) {
    boxShown_ = false;
    update();
    ZoomToBox(anchor_.x, corner_.x, anchor_.y, corner_.y);
  }
  dragging_ = false;
}

void VelmoraGraph::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    Copy();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Escape: ZoomOut(true); break;
    case Qt::Key_Minus: ZoomOut(false); break;
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key, so zooming in works without Shift.
    case Qt::Key_Equal: ZoomIn(); break;
    // Each arrow key moves the cursor by one plot unit, which can be less than a pixel.
    case Qt::Key_Left: DrawCursors(-1, 0, true); break;
    case Qt::Key_Right: DrawCursors(1, 0, true); break;
    case Qt::Key_Up: DrawCursors(0, 1, true); break;
    case Qt::Key_Down: DrawCursors(0, -1, true); break;
    // Keys not used here go to the base class, which lets them travel on to the parent widget.
    default: QWidget::keyPressEvent(event); break;
  }
}

}  // namespace velmoraui
