// Line styles.
#include "control/render/LineStyles.h"

#include <GL/gl.h>

#include "format/Line.h"
#include "control/render/MLibGDI.h"

namespace bksurface {

namespace MSurface {

// Turns a line format into fixed-function OpenGL state: ApplyLineStyle leaves stipple, width and
// colour in force for the caller's own lines, while DrawLine3d wraps it in a push and pop around
// one segment.
bool StipplePattern(int32_t style, uint16_t& pattern) noexcept {
  switch (style) {
    case bkcDrawStyleSolid: pattern = 0xFFFF; return true;
    case bkcDrawStyleDash: pattern = 0xEEEE; return true;
    case bkcDrawStyleDot: pattern = 0xAAAA; return true;
    case bkcDrawStyleDashDot: pattern = 0xD6B4; return true;
    case bkcDrawStyleDashDotDot: pattern = 0xEAEA; return true;
    default: return false;
  }
}

void SetLineStipple(int32_t style) noexcept {
  uint16_t pattern = 0;
  if (StipplePattern(style, pattern)) glLineStipple(1, pattern);
}

void SetGLColor(OleColor color) noexcept {
  glColor3ub(MLibGDI::ColorRed(color), MLibGDI::ColorGreen(color), MLibGDI::ColorBlue(color));
}

void ApplyLineStyle(const Line& line) noexcept {
  glEnable(GL_LINE_STIPPLE);
  // Must come before the width test: the empty pattern set there for a width of 0 or less would
  // otherwise be overwritten by the style's own.
  SetLineStipple(line.DrawStyle());
  if (line.Width() > 0) glLineWidth(static_cast<GLfloat>(line.Width()));
  else glLineStipple(1, 0x0000);  // glLineWidth refuses 0 and less; the empty pattern draws nothing
  SetGLColor(line.Color());
}

void DrawLine3d(const Line& line, double x1, double y1, double z1, double x2, double y2, double z2) noexcept {
  if (line.Width() <= 0) return;
  // The colour is in the current group, width and stipple pattern in the line group, so the pop
  // undoes everything ApplyLineStyle sets.
  glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_ENABLE_BIT);
  ApplyLineStyle(line);
  glBegin(GL_LINES);
  glVertex3d(x1, y1, z1);
  glVertex3d(x2, y2, z2);
  glEnd();
  glPopAttrib();
}

}  // namespace MSurface

}  // namespace bksurface
