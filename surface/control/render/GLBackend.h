// The graphics back end behind the off-screen surfaces (private to the render layer). One back end
// is built: EGL without a display server (Mesa's surfaceless platform, else the first EGL device),
// or OSMesa where EGL is missing at configure time.
#pragma once

#include <cstdint>
#include <string>

#include "control/render/GLHandles.h"

namespace bksurface::glbackend {

/// The colour, depth and stencil bits of a device's chosen format (all 0 before one is chosen).
struct FormatBits {
  int32_t red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
};

/// A device without pixel format; null when the graphics system cannot be reached.
DeviceHandle OpenDevice() noexcept;
/// Chooses the pixel format closest to 8-bit red, green, blue and alpha (else none), the deepest depth
/// buffer and an 8-bit stencil, and makes a drawable of width x height pixels in it; false (and no
/// format) when none can be had. Replaces an earlier format of the device.
bool ChooseFormat(Device& device, int32_t width, int32_t height) noexcept;
/// The chosen format; false when the device has none.
bool DescribeFormat(const Device& device, FormatBits& bits) noexcept;
/// A compatibility-profile OpenGL context for the device's format; null without format or on failure.
ContextHandle CreateContext(Device& device) noexcept;
/// Makes the context current on the device's drawable for this thread.
bool MakeCurrent(Device& device, Context& context) noexcept;
/// Makes no context current on this thread.
void MakeNoneCurrent() noexcept;
/// The context current on this thread, as an identity only (null when none is).
const void* CurrentContext() noexcept;
/// The identity of a context, comparable with CurrentContext.
const void* Identity(const Context& context) noexcept;
/// Which back end this is and whether it works ("EGL (surfaceless): Mesa ..." or why not).
std::string Describe();

}  // namespace bksurface::glbackend
