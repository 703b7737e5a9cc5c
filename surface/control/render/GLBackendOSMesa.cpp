// Graphics back end on OSMesa, for machines whose build found no EGL: the drawable is a buffer in
// memory of 8-bit red, green, blue and alpha, with a 24-bit depth and an 8-bit stencil buffer.
#include "control/render/GLBackend.h"

#if defined(VELMORA_GL_OSMESA)

#include <GL/osmesa.h>

#include <vector>

namespace bksurface::glbackend {

// Renders into plain memory that the Device owns. ChooseFormat allocates the buffer, CreateContext
// makes a context with matching depths, and MakeCurrent joins the two, so the calls must come in
// that order; hasFormat makes the later two fail until the buffer exists. While a context is
// current it draws straight into that buffer, which is why the deleter of the device unbinds
// before the memory goes.
struct Device {
  bool hasFormat = false;
  int32_t width = 0, height = 0;
  std::vector<unsigned char> buffer;
};

struct Context {
  OSMesaContext context = nullptr;
};

namespace {

// Stated, not queried: these numbers must agree with the attribute list in CreateContext and with
// the 4 bytes per pixel that ChooseFormat allocates.
constexpr FormatBits kFormat{8, 8, 8, 8, 24, 8};

}  // namespace

void DeviceDeleter::operator()(Device* device) const noexcept {
  if (!device) return;
  // The buffer is the drawable of whichever context is current on it: unbind before freeing it.
  if (OSMesaGetCurrentContext() && !device->buffer.empty()) {
    void* current = nullptr;
    GLint w = 0, h = 0, bytes = 0;
    // The address of the colour buffer shows whether the current context draws into this device; a
    // context bound to another device's buffer stays current.
    if (OSMesaGetColorBuffer(OSMesaGetCurrentContext(), &w, &h, &bytes, &current) && current == device->buffer.data())
      MakeNoneCurrent();
  }
  delete device;
}

void ContextDeleter::operator()(Context* context) const noexcept {
  if (!context) return;
  if (context->context) {
    if (OSMesaGetCurrentContext() == context->context) MakeNoneCurrent();
    OSMesaDestroyContext(context->context);
  }
  delete context;
}

DeviceHandle OpenDevice() noexcept {
  try {
    return DeviceHandle(new Device);
  } catch (...) {
    return nullptr;
  }
}

bool ChooseFormat(Device& device, int32_t width, int32_t height) noexcept {
  device.hasFormat = false;
  device.buffer.clear();
  if (width <= 0 || height <= 0) return false;
  try {
    // Widened to size_t before multiplying: 30000 x 20000 x 4 is 2400000000 bytes, more than an
    // int32_t holds.
    device.buffer.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  } catch (...) {
    return false;
  }
  device.width = width;
  device.height = height;
  device.hasFormat = true;
  return true;
}

bool DescribeFormat(const Device& device, FormatBits& bits) noexcept {
  if (!device.hasFormat) return false;
  bits = kFormat;
  return true;
}

ContextHandle CreateContext(Device& device) noexcept {
  if (!device.hasFormat) return nullptr;
  // Pairs of name and value, ended by a single 0. OSMESA_RGBA with GL_UNSIGNED_BYTE in MakeCurrent
  // gives the four bytes per pixel of the buffer.
  const int attributes[] = {OSMESA_FORMAT,       OSMESA_RGBA, OSMESA_DEPTH_BITS, 24, OSMESA_STENCIL_BITS, 8,
                            OSMESA_ACCUM_BITS,   0,           OSMESA_PROFILE,    OSMESA_COMPAT_PROFILE, 0};
  const OSMesaContext context = OSMesaCreateContextAttribs(attributes, nullptr);
  if (!context) return nullptr;
  try {
    ContextHandle handle(new Context);
    handle->context = context;
    return handle;
  } catch (...) {
    OSMesaDestroyContext(context);
    return nullptr;
  }
}

bool MakeCurrent(Device& device, Context& context) noexcept {
  if (!device.hasFormat || !context.context) return false;
  return OSMesaMakeCurrent(context.context, device.buffer.data(), GL_UNSIGNED_BYTE, device.width, device.height) ==
         GL_TRUE;
}

void MakeNoneCurrent() noexcept { OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0); }

const void* CurrentContext() noexcept { return OSMesaGetCurrentContext(); }

const void* Identity(const Context& context) noexcept { return context.context; }

std::string Describe() { return "OSMesa (memory buffer)"; }

}  // namespace bksurface::glbackend

#endif  // VELMORA_GL_OSMESA
