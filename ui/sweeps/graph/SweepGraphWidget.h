// The sweep graph on the screen: paints the graph's scene with the plot canvas, draws the cursor, its value
// labels and the zoom box over it, hands mouse and keys to the graph in plot units, and copies or saves the
// drawing. No handler lets an error out.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "results/PlotScene.h"
#include "sweeps/graph/SweepGraph.h"

namespace velmora {
class UnitsConverter;
}

namespace velmoraui {

class SweepGraphWidget : public QWidget {
  Q_OBJECT

public:
  /// A graph whose values are converted and formatted by `units` (which must outlive it).
  explicit SweepGraphWidget(const velmora::UnitsConverter& units, QWidget* parent = nullptr);
  ~SweepGraphWidget() override;

  /// The graph the report feeds (`CSweepReport::SetGraph(&widget.Graph())`).
  SweepGraph& Graph() noexcept { return graph_; }
  const SweepGraph& Graph() const noexcept { return graph_; }

  /// The current drawing at the widget's size, without the cursor (null before the first paint at a size).
  QImage Picture() const { return image_; }
  /// "Copy Graph Snapshot": the drawing onto the clipboard as an image.
  void Copy() const;
  /// Saves the drawing as PNG, or paints it on a PDF page, by the path's extension (".png", ".pdf"); false
  /// when it could not be written whole (an existing file is then left as it was).
  bool SavePicture(const QString& path) const;
  /// Where the plot space lies on the widget (not valid before a plot is drawn).
  const plot::PlotLayout& Layout() const noexcept { return layout_; }

signals:
  void DblClick();
  void RightClick();
  /// The X channel's value under the mouse [internal units]; Y always 0.
  void MouseMoveData(double x, double y);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void Render();

  SweepGraph graph_;
  QImage image_;
  plot::PlotLayout layout_;
};

}  // namespace velmoraui
