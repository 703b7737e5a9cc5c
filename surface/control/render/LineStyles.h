// How a Line format becomes OpenGL state: the stipple of each draw style, the width in pixels and
// the colour as three bytes; the colour call of fills and markers; one styled 3-D segment. They
// draw into whatever OpenGL context is current.
#pragma once

#include <cstdint>

#include "format/FormatTypes.h"

namespace bksurface {

class Line;

namespace MSurface {

/// The 16-bit stipple pattern of a draw style (bit 0 drawn first); false for a value outside EDrawStyle.
bool StipplePattern(int32_t style, uint16_t& pattern) noexcept;
/// glLineStipple(1, pattern of the style); another value leaves the pattern in force.
void SetLineStipple(int32_t style) noexcept;
/// glColor3ub of the colour's red, green and blue bytes.
void SetGLColor(OleColor color) noexcept;
/// Enables line stipple, then the line's stipple, width and colour; pushes nothing (the caller
/// saves and restores the state around it). A width of 0 or less sets the empty stipple pattern
/// instead of the width, so lines drawn with it leave no pixel and no OpenGL error arises.
void ApplyLineStyle(const Line& line) noexcept;
/// One segment from (x1, y1, z1) to (x2, y2, z2) in the current coordinates, in the line's style,
/// inside a push of the current, line and enable groups. A width of 0 or less draws nothing and
/// makes no OpenGL call.
void DrawLine3d(const Line& line, double x1, double y1, double z1, double x2, double y2, double z2) noexcept;

}  // namespace MSurface

}  // namespace bksurface
