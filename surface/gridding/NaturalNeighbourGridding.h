// Natural-neighbour gridding of scattered points onto a regular grid, behind the eleven-argument
// entry and 160-byte option record through which the natural-neighbour resampler calls it: Sibson
// interpolation on a Delaunay triangulation of the points, with a fixed rule outside their hull.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/SafeArray.h"

namespace bksurface {

/// The option record, 160 bytes, little-endian; flags are 32-bit 1 or 0.
struct NNGridROptions {
  int32_t MagX = 1, MagY = 1, MagZ = 1;
  int32_t IChoro = 0, Densi = 0, IGrad = 0, NonNeg = 0, Extrap = 1;
  int32_t Reserved32 = 0;
  int32_t SDip = 0, Rads = 0, Optim = 0;
  double XMax = 0.0, YMax = 0.0;
  int32_t NodesX = 0, NodesY = 0;
  int64_t Reserved72 = 0;
  int32_t Updir = 0, ClipToFloor = 0;
  double Taughtness = 0.0, BJ = 3.0;
  double XMin = 0.0, YMin = 0.0;
  double HoriLap = 1.0, VertLap = 1.0;
  double Reserved136 = 0.0, Reserved144 = 0.0;
  double Floor = 0.0;
};
static_assert(sizeof(NNGridROptions) == 160, "the option record is 160 bytes");
static_assert(offsetof(NNGridROptions, XMax) == 48 && offsetof(NNGridROptions, NodesX) == 64 &&
                  offsetof(NNGridROptions, Updir) == 80 && offsetof(NNGridROptions, Taughtness) == 88 &&
                  offsetof(NNGridROptions, XMin) == 104 && offsetof(NNGridROptions, Floor) == 152,
              "the option record's layout");

/// Results of NNGRIDR.
enum NNGridRResult : int32_t {
  kNNGridROk = 0,
  /// An argument is missing or out of range: no options, points or output arrays, n < 1, node
  /// counts below 1 or beyond 32767 per axis, a rectangle that is not finite.
  kNNGridRBadArguments = 1,
  /// The points span no triangle: fewer than three distinct (x, y), or all on one line.
  kNNGridRNotTriangulable = 2,
  /// Memory ran out.
  kNNGridROutOfMemory = 3,
};

/// Grids the n points (x(i), y(i), z(i)) onto NodesX x NodesY nodes spread evenly over the record's
/// rectangle, from XMin to XMax and YMin to YMax inclusive (a single node per axis sits at the
/// minimum). Node (ix, iy) is element iy * NodesX + ix of the three outputs, arrays from 0.
///
/// Inside the hull of the points a node gets Sibson's natural-neighbour interpolant, computed in
/// coordinates scaled to the points' bounding box: data points come back exactly, a plane is
/// reproduced to rounding, and the surface is continuous. Points repeating an earlier (x, y) are
/// dropped. Outside the hull, with "Extrap" set, a node takes the value at the nearest point of
/// the hull's border (linear along each border edge), so the grid stays continuous; without it the
/// node gets 0. Afterwards "NonNeg" raises negative values to 0 and "ClipToFloor" values below
/// "Floor" to "Floor". The other options (gradients, tautness, magnification and the rest) are
/// accepted and do not change the result. `work` (56 bytes) and the two further outputs are not
/// used. Nothing is thrown: the result says how it went, and the outputs change only on success.
int32_t NNGRIDR(const NNGridROptions* options, const double* x, const double* y, const double* z, int32_t n,
                void* work, platform::DoubleArray* outX, platform::DoubleArray* outY, platform::DoubleArray* outZ,
                platform::DoubleArray* extra1, platform::DoubleArray* extra2) noexcept;

}  // namespace bksurface
