// The built-in demonstration surface of ShowSampleData: Z = 0.3 sin(X + Y) on a 30 x 30 grid over
// 0 to 4, with a notched user hull, set through the control's public object model only.
#pragma once

namespace bksurface {

class Surface;

namespace MSurface {

/// Resets the control and loads the sample; an error of a member it calls ends it at that step.
void LoadSampleData(Surface& surface);

}  // namespace MSurface

}  // namespace bksurface
