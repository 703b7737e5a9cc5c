// The plot control's text in window pixels, the header and legend strips, the contour label boxes
// and the legend's colour bar.
#include <GL/gl.h>

#include <cmath>

#include "control/Surface.h"
#include "control/render/FontMap.h"
#include "control/render/LineStyles.h"
#include "control/render/MLibGDI.h"
#include "platform/Numbers.h"

namespace bksurface {

namespace {

// Keeps the current matrix mode across a text operation, which works on both stacks.
class MatrixModeScope {
public:
  // glPushMatrix and glPopMatrix do not touch the matrix mode, so it is read here and set again by
  // the destructor, after the pops at the end of the drawing methods and on any early way out.
  MatrixModeScope() { glGetIntegerv(GL_MATRIX_MODE, &mode_); }
  ~MatrixModeScope() { glMatrixMode(static_cast<GLenum>(mode_)); }
  MatrixModeScope(const MatrixModeScope&) = delete;
  MatrixModeScope& operator=(const MatrixModeScope&) = delete;

private:
  GLint mode_ = GL_MODELVIEW;
};

void ColorBytes(OleColor color) {
  glColor3ub(MLibGDI::ColorRed(color), MLibGDI::ColorGreen(color), MLibGDI::ColorBlue(color));
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double Round(double v) { return platform::RoundHalfEven(v); }

}  // namespace

// Draws the text turned by angle about a window point, in a pixel space built on the modelview
// stack over a viewport that covers the whole control. The unnamed parameter, a depth, has no
// effect. DrawText3D ends here too, once it has its window point.
void SurfaceRenderer::DrawTextAtWindow(std::string_view text, CFontMap* fontMap, double x, double y, double, int32_t hAlign,
                               int32_t vAlign, int32_t hOffset, int32_t vOffset, double angle) {
  if (!fontMap || s_.width_ <= 0 || s_.height_ <= 0) return;
  const double rx = Round(x), ry = Round(y);
  // Only the anchor is tested, edges included, so text that starts inside the viewport may run
  // past it.
  if (!(s_.viewport_[0] <= rx && rx <= s_.viewport_[0] + s_.viewport_[2] && s_.viewport_[1] <= ry &&
        ry <= s_.viewport_[1] + s_.viewport_[3]))
    return;
  const MatrixModeScope mode;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glViewport(0, 0, s_.width_, s_.height_);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // The calls apply to a vertex in reverse order: turned, moved to the anchor, then scaled to the
  // -1 to 1 range. With a width of 400 and x = 300 the anchor is moved by 100 and scaled by 2/400
  // to 0.5, which the full viewport shows at pixel 300.
  glScaled(2.0 / s_.width_, 2.0 / s_.height_, 1.0);
  glTranslated(x - s_.width_ / 2.0, y - s_.height_ / 2.0, 0.0);
  glRotated(angle, 0.0, 0.0, 1.0);

  int32_t w = 0, h = 0;
  fontMap->GetTextExtent(text, w, h);
  double x0 = 0.0, y0 = 0.0;
  // Offsets along the text, before the turn. With w = 40 and hOffset = 3 the cases give -17
  // (centred), 3 (starting at the anchor) and -43 (ending there).
  switch (hAlign) {
    case 0: x0 = Round(hOffset - w / 2.0); break;
    case 1: x0 = hOffset; break;
    case 2: x0 = -(w + hOffset); break;
    default: break;
  }
  // Upwards is positive here. With h = 12 and vOffset = 2 the cases give 2 (above the anchor), -8
  // (centred) and -14 (below it).
  switch (vAlign) {
    case 0: y0 = vOffset; break;
    case 1: y0 = -Round(h / 2.0 + vOffset); break;
    case 2: y0 = -(h + vOffset); break;
    default: break;
  }
  fontMap->Plot(text, x0, y0, -1.0);

  // The pops act on the stack of the current mode, so each needs its glMatrixMode first; the scope
  // object then puts the caller's mode back.
  glViewport(s_.viewport_[0], s_.viewport_[1], s_.viewport_[2], s_.viewport_[3]);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void SurfaceRenderer::DrawText3D(std::string_view text, CFontMap* fontMap, double x, double y, double z, int32_t hAlign,
                         int32_t vAlign, int32_t hOffset, int32_t vOffset, double angle) {
  double wx = 0, wy = 0, wz = 0;
  // The projection relies on the matrices last captured by screen_, so a caller that changes the
  // viewport or a matrix must call CaptureMatrices before drawing text. A point that does not
  // project draws nothing.
  if (s_.screen_.ProjectPoint(x, y, z, wx, wy, wz)) DrawTextAtWindow(text, fontMap, wx, wy, wz, hAlign, vAlign, hOffset, vOffset, angle);
}

// Draws fill, edge and text in that order and returns a circle about the anchor that holds all of
// it; an empty result means that nothing was drawn. DrawDataSetLabelBoxes hands this reach to the
// pixel test for the labels that follow.
WindowReach SurfaceRenderer::DrawLabelBox(std::string_view text, CFontMap* fontMap, double x, double y, double,
                                          int32_t hAlign, int32_t vAlign, int32_t hOffset, int32_t vOffset,
                                          double angle, bool fillVisible, OleColor fillColor, bool edgeVisible,
                                          const Line& edgeLine, int32_t margin) {
  if (!fontMap || s_.width_ <= 0 || s_.height_ <= 0 || !std::isfinite(x) || !std::isfinite(y)) return {};
  // The anchor is cut to a whole pixel, where DrawTextAtWindow rounds only for its viewport test:
  // 10.7 becomes 10 and the box is placed from there.
  const double xa = std::trunc(x), ya = std::trunc(y);
  if (!(s_.viewport_[0] <= xa && xa <= s_.viewport_[0] + s_.viewport_[2] && s_.viewport_[1] <= ya &&
        ya <= s_.viewport_[1] + s_.viewport_[3]))
    return {};
  const MatrixModeScope mode;
  PushWindowPixelSpace();
  glLoadIdentity();
  glTranslated(xa, ya, 0.0);
  glRotated(angle, 0.0, 0.0, 1.0);

  int32_t w = 0, h = 0;
  fontMap->GetTextExtent(text, w, h);
  double x0 = 0.0, y0 = 0.0;
  switch (hAlign) {
    // The half width is cut before the offset is added, so an odd width stays on whole pixels: w =
    // 41 with no offset gives -20.
    case 0: x0 = Round(hOffset - std::trunc(w / 2.0)); break;
    case 1: x0 = hOffset; break;
    case 2: x0 = -(w + hOffset); break;
    default: break;
  }
  // y0 is a distance below the anchor.
  switch (vAlign) {
    // With h = 12 and vOffset = 2 the cases give -2, 8 and 14; the text is plotted at -y0, so they
    // mean 2 above, 8 below and 14 below the anchor.
    case 0: y0 = -vOffset; break;
    case 1: y0 = Round(std::trunc(h / 2.0) + vOffset); break;
    case 2: y0 = h + vOffset; break;
    default: break;
  }
  // What is drawn, in the label's own turned pixels about the anchor: the box with its edge line
  // and the text's quads.
  double drawnLeft = 0, drawnBottom = 0, drawnRight = 0, drawnTop = 0;
  bool any = fontMap->PlotBounds(text, x0, -y0, drawnLeft, drawnBottom, drawnRight, drawnTop);
  double pad = 1.0;
  const auto cover = [&](double l, double b, double r, double t) {
    // The first rectangle replaces the starting zeros instead of being merged with them, or the
    // anchor itself would count as drawn.
    drawnLeft = any ? std::min(drawnLeft, l) : l, drawnBottom = any ? std::min(drawnBottom, b) : b;
    drawnRight = any ? std::max(drawnRight, r) : r, drawnTop = any ? std::max(drawnTop, t) : t;
    any = true;
  };
  if (fillVisible || edgeVisible) {
    // Holds the polygon mode, colour and line width changed for the box, so that the text and the
    // next label do not inherit them.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    if (fillVisible) {
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      ColorBytes(fillColor);
      // With an edge the fill stops one pixel short of the margin, leaving that pixel to the line:
      // margin 3 fills 2 pixels around the text. A margin of 0 stays 0.
      const double mf = edgeVisible && margin >= 1 ? margin - 1 : margin;
      const double bottom = -(y0 + mf);
      glBegin(GL_QUADS);
      glVertex3d(x0 - mf, bottom, 0.99);
      glVertex3d(x0 + w + mf, bottom, 0.99);
      glVertex3d(x0 + w + mf, bottom + h + 2 * mf, 0.99);
      glVertex3d(x0 - mf, bottom + h + 2 * mf, 0.99);
      glEnd();
      cover(x0 - mf, bottom, x0 + w + mf, bottom + h + 2 * mf);
    }
    if (edgeVisible) {
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      SetColorFore();
      MSurface::ApplyLineStyle(edgeLine);
      // The edge is drawn 0.375 pixel inside the full margin. For x0 = -20, w = 40 and margin 3 it
      // runs from -22.625 to 22.625, just outside the fill's -22 to 22.
      const double left = x0 - margin + 0.375, right = x0 + w + margin - 0.375;
      const double bottom = -(y0 + margin) + 0.375, top = -(y0 + margin) + h + 2 * margin - 0.375;
      glBegin(GL_QUADS);
      glVertex3d(left, bottom, 1.0);
      glVertex3d(right, bottom, 1.0);
      glVertex3d(right, top, 1.0);
      glVertex3d(left, top, 1.0);
      glEnd();
      cover(left, bottom, right, top);
      // A line of width 0 or less keeps the width before it (and draws nothing).
      GLfloat width = 1.0f;
      // Has to be read before glPopAttrib, which brings back the earlier width.
      glGetFloatv(GL_LINE_WIDTH, &width);
      pad = std::max(pad, static_cast<double>(width));
    }
    glPopAttrib();
  }
  SetColorFore();
  // In the projection of PushWindowPixelSpace a greater z is nearer, so the text and edge at 1.0
  // lie in front of the fill at 0.99.
  fontMap->Plot(text, x0, -y0, 1.0);

  PopWindowPixelSpace();
  if (!any) return {};
  // Turned about the anchor, the rectangle lies within its farthest corner's distance; a pixel is
  // changed only where its centre lies within a line's width of it.
  const double reach =
      std::max(std::hypot(std::max(-drawnLeft, drawnRight), std::max(-drawnBottom, drawnTop)), 0.0);
  // Valid for every angle, as turning keeps distances from the anchor. A rectangle from -30 to 30
  // across and -40 to 40 up has its corners at 50; with a pad of 1 the reach is 52.
  return {xa, ya, reach + pad + 1.0};
}

void SurfaceRenderer::DrawLegendStrip(int32_t& width, int32_t& height) {
  // Bar, label column and gap together: a width of 800 with labels 36 wide gives 20 + 36 + 4 = 60.
  // The width drops to 740 before the call because that is also the legend's left edge.
  const auto w = static_cast<int32_t>(Round(Round(width / 40.0) + s_.zLabelWidth_ + 4));
  width -= w;
  DrawLegend(s_.contouring_, width, 0, w, height);
}

// Takes a strip twice the text's height off the top: a text height of 15 in a height of 600 uses
// 570 to 600 and leaves 570 to the caller. Without a header font the strip has no height.
void SurfaceRenderer::DrawHeaderStrip(int32_t& width, int32_t& height) {
  int32_t tw = 0, th = 0;
  if (s_.fonts_.Header()) s_.fonts_.Header()->GetTextExtent(s_.header_.Text(), tw, th);
  const int32_t hh = 2 * th;
  glViewport(0, height - hh, width, hh);
  const MatrixModeScope mode;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Taken after the new viewport and projection, so that the text's origin is projected into the
  // strip. The modelview matrix is the caller's, unchanged here.
  s_.screen_.CaptureMatrices();
  SetColorFore();
  DrawText3D(s_.header_.Text(), s_.fonts_.Header(), 0, 0, 0, 0, 1, 0, 0, 0.0);
  height -= hh;
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
}

void SurfaceRenderer::DrawContourLabelBoxes() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_LIGHTING);
  // Labels are drawn whole, even where the plot itself is cut; the attribute pop brings the planes
  // and lighting back.
  for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_PLANE0 + i);
  SetColorFore();
  for (int32_t i = 0; i < s_.dataSets_.Count(); ++i) DrawDataSetLabelBoxes(s_.dataSets_.Item(i));
  glPopAttrib();
}

// For each visible position, gathers the labels that may show and draws them one by one as the
// pixel test allows. One begin and end of the pixel tests encloses all positions.
void SurfaceRenderer::DrawDataSetLabelBoxes(const DataSet& dataSet) {
  if (!s_.pixelVisibility_) s_.CreatePixelVisibility();
  s_.pixelVisibility_->BeginPixelTests();
  const double zTop = Axis::NormalisedMax(), zBottom = Axis::NormalisedMin();
  for (const int32_t position : {PlotPosition::Main, PlotPosition::Top, PlotPosition::Bottom}) {
    const View* view = dataSet.GetView(position);
    if (!view || !view->Visible() || !view->ContourLabelsVisible() || !s_.labels_.ContourLabelsShown(position)) continue;
    const LabelGroupArray& levels = dataSet.GetContourLabels(position);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (position != PlotPosition::Main) {
      // The scale reaches a point first: z becomes 0, then the translation lifts the flat labels
      // onto the top or bottom plane.
      glTranslated(0.0, 0.0, position == PlotPosition::Top ? zTop : zBottom);
      glScaled(1.0, 1.0, 0.0);
    }
    // The label points must be projected through the flattened matrix; the second capture, after
    // the pop, keeps it from reaching the next position.
    s_.screen_.CaptureMatrices();
    // The labels left to the pixel test, in their order, each drawn before the next is asked.
    shownLabels_.clear();
    labelQueries_.clear();
    for (const auto& group : levels) {
      if (!group) continue;
      for (const auto& label : *group) {
        if (!label || label->Hide) continue;
        if (view->UserHullClipping() && label->Line && label->Line->OutsideUserHull) continue;
        // Both lists grow together, so index k names the same label in each. The plain pointers
        // hold only while the label groups stay unchanged during this pass.
        shownLabels_.push_back(label.get());
        labelQueries_.push_back(PixelQuery{label->X, label->Y, label->Z, label->ScreenX, label->ScreenY});
      }
    }
    // Alignments 0 and 1 centre each box on its label's screen point. The returned reach tells the
    // following tests which pixels this label may have changed.
    DrawVisibleInOrder(*s_.pixelVisibility_, labelQueries_, [&](std::size_t k) {
      const CLabel& label = *shownLabels_[k];
      return DrawLabelBox(label.Text, s_.fonts_.Labels(), label.ScreenX, label.ScreenY, label.ScreenZ, 0, 1, 0, 0,
                          view->ContourLabelsRotation() ? label.Angle : 0.0, view->ContourLabelsFillVisible(),
                          view->ContourLabelsFillColor(), view->ContourLabelsEdgeVisible(),
                          view->ContourLabelsEdgeLine(), label.Margin);
    });
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    s_.screen_.CaptureMatrices();
  }
  s_.pixelVisibility_->EndPixelTests();
}

void SurfaceRenderer::DrawLegend(const bksurface::Contouring& contouring, int32_t left, int32_t bottom, int32_t width,
                         int32_t height) {
  const Contours& contours = contouring.Contours();
  const int32_t k = contours.Count();
  // Leaves before any OpenGL state is touched; the code below divides by k and reads the first and
  // last contour.
  if (k == 0) return;
  const int32_t barW = width - s_.zLabelWidth_ - 4;
  const int32_t barH = height - 2 * s_.maxLabelHeight_;
  // OpenGL refuses a negative viewport (and keeps the one before): such a bar has no room.
  if (barW >= 0 && barH >= 0) glViewport(left, bottom + s_.maxLabelHeight_, barW, barH);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();

  if (barW > 0 && barH > 0) {
    SetColorFore();
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_POLYGON);
    // The bar takes seven eighths of the viewport's width, from -1 to 0.75; the rest is for the
    // tick lines.
    glVertex3d(-1, -1, -1);
    glVertex3d(0.75, -1, -1);
    glVertex3d(0.75, 1, -1);
    glVertex3d(-1, 1, -1);
    glEnd();
  }

  const double b = contours.Item(0)->Value();
  double r = contours.Item(k - 1)->Value() - b;
  // A single contour, or equal first and last values, would otherwise divide by zero; all levels
  // then fall at 0.
  if (r == 0.0) r = 1.0;
  // Contour values become heights from 0 to 1: 10, 20 and 40 give 0, 1/3 and 1.
  auto level = [&](int32_t i) { return (contours.Item(i)->Value() - b) / r; };
  // Leaves room for a half band at each end. With four contours half is 0.625, so the view runs
  // from -0.125 to 1.125, exactly where the end bands stop.
  const double half = (1.0 + 1.0 / k) / 2.0;
  glMatrixMode(GL_PROJECTION);
  glOrtho(-1.0, 1.0, 0.5 - half, 0.5 + half, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);

  if (barW > 0 && barH > 0) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the fill back in depth, so that the outline and ticks, which lie at the same depth,
    // are not covered by it when depth testing is on.
    glPolygonOffset(1.0f, 1.0f);
    const bool smooth = contouring.InterpolateColors();
    glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
    auto band = [](double y0, double y1, OleColor lower, OleColor upper) {
      // Flat shading takes a quad's colour from its last vertex, the upper one, so flat bands must
      // be given the same colour twice.
      ColorBytes(lower);
      glVertex3d(-1, y0, 1);
      glVertex3d(0.75, y0, 1);
      ColorBytes(upper);
      glVertex3d(0.75, y1, 1);
      glVertex3d(-1, y1, 1);
    };
    const double end = 1.0 / (2.0 * k);
    glBegin(GL_QUADS);
    // k contours make k + 1 bands: one below the first level, one above the last and one between
    // each pair. Smooth bands run from a contour's own colour to the next one's colour below.
    band(-end, level(0), contours.Item(0)->ColorBelow(), contours.Item(0)->ColorBelow());
    band(level(k - 1), 1.0 + end, contours.Item(k - 1)->Color(), contours.Item(k - 1)->Color());
    for (int32_t i = 0; i + 1 < k; ++i) {
      const OleColor lower = contours.Item(i)->Color();
      band(level(i), level(i + 1), lower, smooth ? contours.Item(i + 1)->ColorBelow() : lower);
    }
    glEnd();

    SetColorFore();
    glBegin(GL_LINES);
    for (int32_t i = 0; i < k; ++i) {
      glVertex3d(1, level(i), 1);
      glVertex3d(0.75, level(i), 1);
    }
    glEnd();
  }

  if (s_.maxLabelWidth_ >= 0 && barH >= 0)
    glViewport(left + barW + 2, bottom + s_.maxLabelHeight_, s_.maxLabelWidth_, barH);
  // The label viewport shares the bar's bottom and height and the projection is still in place, so
  // each label is projected to the height of its tick.
  s_.screen_.CaptureMatrices();
  const Axis& z = s_.axes_.ZAxis();
  for (int32_t i = 0; i < k; ++i)
    DrawText3D(z.FormatLabel(contours.Item(i)->Value()), s_.fonts_.Labels(), -1, level(i), 0, 1, 1, 0, 0, 0.0);

  glDisable(GL_POLYGON_OFFSET_FILL);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

// One unit is one pixel, with the origin at the bottom left. The modelview matrix is pushed but
// not reset, so the caller loads the identity itself, and PopWindowPixelSpace must follow to
// balance both stacks.
void SurfaceRenderer::PushWindowPixelSpace() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, s_.width_, 0.0, s_.height_, -1.0, 1.0);
  glViewport(0, 0, s_.width_, s_.height_);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

void SurfaceRenderer::PopWindowPixelSpace() {
  glViewport(s_.viewport_[0], s_.viewport_[1], s_.viewport_[2], s_.viewport_[3]);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace bksurface
