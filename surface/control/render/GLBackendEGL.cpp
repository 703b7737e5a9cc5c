// Graphics back end on EGL without a display server: Mesa's surfaceless platform (llvmpipe on
// machines without a GPU), else the first EGL device; pbuffer drawables; OpenGL contexts of the
// compatibility profile, in which OpenGL 1.1 and GLU work as on the desktop.
#include "control/render/GLBackend.h"

#if defined(VELMORA_GL_EGL)

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <climits>

namespace bksurface::glbackend {

namespace {

/// The process's one EGL display, initialised on first use and kept for the life of the process.
struct Display {
  EGLDisplay display = EGL_NO_DISPLAY;
  std::string description;

  // Tries the surfaceless platform first and the first listed device second. A display that fails
  // to initialise is set back to EGL_NO_DISPLAY, so that one value tells the second attempt and
  // OpenDevice that nothing works yet.
  Display() {
    // Asked without a display, EGL names its client extensions, the ones usable before a display
    // exists. Null is taken as an empty list, so both searches below simply find nothing.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const std::string extensions = clientExtensions ? clientExtensions : "";
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    std::string platform;
    if (getPlatformDisplay && extensions.find("EGL_MESA_platform_surfaceless") != std::string::npos) {
      display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      platform = "surfaceless";
      if (display != EGL_NO_DISPLAY && !Initialise()) display = EGL_NO_DISPLAY;
    }
    if (display == EGL_NO_DISPLAY && getPlatformDisplay &&
        extensions.find("EGL_EXT_platform_device") != std::string::npos) {
      auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
      std::array<EGLDeviceEXT, 8> devices{};
      EGLint count = 0;
      // A successful call may still list no device, hence the test of count before devices[0] is
      // used.
      if (queryDevices && queryDevices(static_cast<EGLint>(devices.size()), devices.data(), &count) && count > 0) {
        display = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr);
        platform = "device";
        if (display != EGL_NO_DISPLAY && !Initialise()) display = EGL_NO_DISPLAY;
      }
    }
    if (display == EGL_NO_DISPLAY) {
      description = "EGL unavailable: no surfaceless platform or device display could be initialised (error 0x" +
                    Hex(eglGetError()) + ")";
      return;
    }
    const char* vendor = eglQueryString(display, EGL_VENDOR);
    const char* version = eglQueryString(display, EGL_VERSION);
    description = std::string("EGL ") + (version ? version : "?") + " (" + platform + "): " + (vendor ? vendor : "?");
  }

  bool Initialise() {
    EGLint major = 0, minor = 0;
    return eglInitialize(display, &major, &minor) == EGL_TRUE;
  }

  // Writes the low 16 bits as four digits, highest first: 0x3001 is shifted by 12, 8, 4 and 0 and
  // gives "3001".
  static std::string Hex(EGLint v) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (int shift = 12; shift >= 0; shift -= 4) s.push_back(digits[(v >> shift) & 0xF]);
    return s;
  }
};

// The local static is built once even when several threads make the first call together. If its
// constructor throws, the next call tries again.
Display& TheDisplay() {
  static Display display;
  return display;
}

// v starts at 0, so an attribute that cannot be read counts as 0 bits.
EGLint Attrib(EGLDisplay d, EGLConfig c, EGLint name) {
  EGLint v = 0;
  eglGetConfigAttrib(d, c, name, &v);
  return v;
}

}  // namespace

// config, drawable and bits are set together by ChooseFormat and cleared together by DropDrawable,
// so a drawable other than EGL_NO_SURFACE is the test for a chosen format. The display is borrowed
// from TheDisplay; deleting a Device does not terminate it.
struct Device {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  EGLSurface drawable = EGL_NO_SURFACE;
  FormatBits bits;
};

// Holds its own copy of the display, so the context can still be destroyed after the Device it was
// created for is gone.
struct Context {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
};

namespace {

void DropDrawable(Device& device) noexcept {
  if (device.drawable == EGL_NO_SURFACE) return;
  // EGL puts off destroying a surface that is still current, so it is unbound first. The queries
  // see this thread's binding alone.
  if (eglGetCurrentSurface(EGL_DRAW) == device.drawable || eglGetCurrentSurface(EGL_READ) == device.drawable)
    MakeNoneCurrent();
  eglDestroySurface(device.display, device.drawable);
  device.drawable = EGL_NO_SURFACE;
  device.config = nullptr;
  device.bits = FormatBits{};
}

}  // namespace

void DeviceDeleter::operator()(Device* device) const noexcept {
  if (!device) return;
  DropDrawable(*device);
  delete device;
}

void ContextDeleter::operator()(Context* context) const noexcept {
  if (!context) return;
  if (context->context != EGL_NO_CONTEXT) {
    // Unbinding first lets EGL destroy the context at once instead of when it stops being current.
    if (eglGetCurrentContext() == context->context) MakeNoneCurrent();
    eglDestroyContext(context->display, context->context);
  }
  delete context;
}

DeviceHandle OpenDevice() noexcept {
  try {
    // Building the display's description may run out of memory; the catch below turns that into
    // null, the same answer as for a missing display.
    Display& d = TheDisplay();
    if (d.display == EGL_NO_DISPLAY) return nullptr;
    DeviceHandle device(new Device);
    device->display = d.display;
    return device;
  } catch (...) {
    return nullptr;
  }
}

bool ChooseFormat(Device& device, int32_t width, int32_t height) noexcept {
  // The old drawable goes before anything is checked, so each false return below leaves the device
  // without format.
  DropDrawable(device);
  if (width <= 0 || height <= 0) return false;
  // EGL reads these sizes as minimums, so deeper configs come back too and the loop below has to
  // pick. Alpha is not listed, which lets configs without it through to be scored.
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                           EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                           EGL_BLUE_SIZE,    8,               EGL_DEPTH_SIZE,      24,
                           EGL_STENCIL_SIZE, 8,               EGL_NONE};
  std::array<EGLConfig, 64> configs{};
  EGLint count = 0;
  if (eglChooseConfig(device.display, wanted, configs.data(), static_cast<EGLint>(configs.size()), &count) != EGL_TRUE)
    return false;
  // Closest: exactly 8 bits of red, green and blue (the bitmap is 24-bit), then 8 bits of alpha
  // (the read-back copies such rows as they are and takes their colour bytes out itself; a drawable
  // without alpha has them converted one pixel at a time; alpha is never blended with), else none,
  // then the deepest depth buffer, then a stencil of 8 bits.
  EGLConfig best = nullptr;
  long bestScore = LONG_MIN;
  for (EGLint i = 0; i < count; ++i) {
    const EGLConfig c = configs[static_cast<std::size_t>(i)];
    const EGLint r = Attrib(device.display, c, EGL_RED_SIZE), g = Attrib(device.display, c, EGL_GREEN_SIZE),
                 b = Attrib(device.display, c, EGL_BLUE_SIZE), a = Attrib(device.display, c, EGL_ALPHA_SIZE),
                 z = Attrib(device.display, c, EGL_DEPTH_SIZE), s = Attrib(device.display, c, EGL_STENCIL_SIZE);
    if (r != 8 || g != 8 || b != 8) continue;
    // The weights rank alpha before depth before stencil. Alpha 8, depth 24, stencil 8 scores
    // 2000000 + 2400 + 10 = 2002410 and beats alpha 0 with depth 32, at 1003210. A stencil of
    // exactly 8 bits adds less than one bit of depth, so it decides only between equal depths.
    const long score = (a == 8 ? 2000000L : a == 0 ? 1000000L : 0L) + z * 100L + (s == 8 ? 10L : 0L);
    // Strictly greater: of configs with equal scores, the one EGL listed first stays.
    if (score > bestScore) {
      bestScore = score;
      best = c;
    }
  }
  if (!best) return false;
  const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  const EGLSurface drawable = eglCreatePbufferSurface(device.display, best, size);
  if (drawable == EGL_NO_SURFACE) return false;
  // The device is changed only now that the drawable exists, so a failed creation cannot leave a
  // config without one.
  device.config = best;
  device.drawable = drawable;
  device.bits = FormatBits{Attrib(device.display, best, EGL_RED_SIZE),   Attrib(device.display, best, EGL_GREEN_SIZE),
                           Attrib(device.display, best, EGL_BLUE_SIZE),  Attrib(device.display, best, EGL_ALPHA_SIZE),
                           Attrib(device.display, best, EGL_DEPTH_SIZE), Attrib(device.display, best, EGL_STENCIL_SIZE)};
  return true;
}

bool DescribeFormat(const Device& device, FormatBits& bits) noexcept {
  if (device.drawable == EGL_NO_SURFACE) return false;
  bits = device.bits;
  return true;
}

ContextHandle CreateContext(Device& device) noexcept {
  if (device.drawable == EGL_NO_SURFACE) return nullptr;
  // The bound API is a per-thread setting that starts as OpenGL ES, and eglCreateContext follows
  // it. Without this call a new thread would ask for the wrong kind of context; MakeCurrent binds
  // it again for the same reason.
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) return nullptr;
  // No version asked: the context is of the compatibility profile, with every legacy call.
  const EGLint attributes[] = {EGL_NONE};
  // EGL_NO_CONTEXT as the share context: textures made in one surface's context are unknown in
  // another's.
  const EGLContext context = eglCreateContext(device.display, device.config, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) return nullptr;
  try {
    ContextHandle handle(new Context);
    handle->display = device.display;
    handle->context = context;
    return handle;
  } catch (...) {
    // No handle owns the context yet when the allocation fails, so it is destroyed by hand.
    eglDestroyContext(device.display, context);
    return nullptr;
  }
}

bool MakeCurrent(Device& device, Context& context) noexcept {
  // A device whose format was dropped has no drawable to bind, so it is refused before EGL is
  // called.
  if (device.drawable == EGL_NO_SURFACE || context.context == EGL_NO_CONTEXT) return false;
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) return false;
  return eglMakeCurrent(device.display, device.drawable, device.drawable, context.context) == EGL_TRUE;
}

void MakeNoneCurrent() noexcept {
  // EGL_NO_DISPLAY here means no context is current, so there is nothing to release.
  const EGLDisplay display = eglGetCurrentDisplay();
  if (display != EGL_NO_DISPLAY) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

const void* CurrentContext() noexcept {
  const EGLContext context = eglGetCurrentContext();
  return context == EGL_NO_CONTEXT ? nullptr : context;
}

const void* Identity(const Context& context) noexcept { return context.context; }

// Initialises the display when nothing has used it yet, so it can be asked before the first
// surface is made.
std::string Describe() { return TheDisplay().description; }

}  // namespace bksurface::glbackend

#endif  // VELMORA_GL_EGL
