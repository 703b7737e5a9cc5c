// Owning handles of the graphics system behind an off-screen surface: the device (its pixel format
// and drawable) and the OpenGL rendering context. Their insides belong to the graphics back end
// (EGL, or OSMesa where EGL is missing), chosen when the library is configured.
#pragma once

#include <memory>

namespace bksurface::glbackend {

struct Device;
struct Context;

struct DeviceDeleter {
  void operator()(Device* device) const noexcept;
};
struct ContextDeleter {
  void operator()(Context* context) const noexcept;
};

using DeviceHandle = std::unique_ptr<Device, DeviceDeleter>;
using ContextHandle = std::unique_ptr<Context, ContextDeleter>;

}  // namespace bksurface::glbackend
