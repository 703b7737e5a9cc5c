// Natural-neighbour interpolator.
#include "gridding/CInterpolatorNNGridR.h"

#include <array>
#include <string>

#include "gridding/ResampledGridAxes.h"
#include "gridding/Resampling.h"
#include "platform/Error.h"

namespace bksurface {

// Grids the input points by one call of the natural-neighbour routine and reshapes its flat output
// into the interpolator's arrays. This method turns the settings into the option record, with
// switches as 1 or 0, and RefreshGrid passes it on with the points. The node counts given here are
// also the ones used to check and unpack the output, so both sides must use the same nx and ny.
// The members are replaced last, so a failure leaves the earlier grid arrays in place.
NNGridROptions CInterpolatorNNGridR::Options(int32_t nx, int32_t ny) const {
  const Resampling& s = Settings();
  const NNGridR& g = s.NNGridR();
  const auto flag = [](bool b) { return b ? 1 : 0; };
  NNGridROptions o;
  o.MagX = g.MagX();
  o.MagY = g.MagY();
  o.MagZ = g.MagZ();
  o.IChoro = flag(g.IChoro());
  o.Densi = flag(g.Densi());
  o.IGrad = flag(g.UseGradients());
  o.NonNeg = flag(g.NonNeg());
  o.Extrap = flag(g.Extrap());
  o.SDip = flag(g.SDip());
  o.Rads = flag(g.Rads());
  o.Optim = flag(g.Optim());
  o.XMax = s.XMax();
  o.YMax = s.YMax();
  o.NodesX = nx;
  o.NodesY = ny;
  o.Updir = flag(g.Updir());
  o.ClipToFloor = flag(g.ClipToFloor());
  o.Taughtness = g.Taughtness();
  o.BJ = g.BJ();
  o.XMin = s.XMin();
  o.YMin = s.YMin();
  o.HoriLap = g.HoriLap();
  o.VertLap = g.VertLap();
  o.Floor = g.Floor();
  return o;
}

void CInterpolatorNNGridR::RefreshGrid() {
  const Resampling& settings = Settings();
  const int32_t nx = ResampledNodeCount(settings, 0, kSource);
  const int32_t ny = ResampledNodeCount(settings, 1, kSource);
  const NNGridROptions options = Options(nx, ny);
  int32_t n = 0;
  platform::DoubleArray px, py, pz;
  Holder().GetInputData(n, px, py, pz);
  // Must come before the call, which takes the address of element 0 of each point array.
  if (n < 1) platform::Raise(platform::err::kInvalidProcedureCall, kSource, "Natural-neighbour gridding has no input points");
  std::array<unsigned char, 56> work{};
  platform::DoubleArray ox, oy, oz, extra1, extra2;
  const int32_t result =
      NNGRIDR(&options, &px(0), &py(0), &pz(0), n, work.data(), &ox, &oy, &oz, &extra1, &extra2);
  if (result != kNNGridROk) {
    const char* cause = result == kNNGridRNotTriangulable ? "the points span no triangle"
                        : result == kNNGridROutOfMemory   ? "out of memory"
                                                          : "its arguments were refused";
    platform::Raise(platform::err::kInvalidProcedureCall, kSource,
                    "Natural-neighbour gridding failed (result " + std::to_string(result) + "): " + cause);
  }
  // Widened before multiplying, so that a large grid cannot overflow the product that the output
  // sizes are compared with.
  const int64_t count = static_cast<int64_t>(nx) * ny;
  for (const platform::DoubleArray* a : {&ox, &oy, &oz})
    if (a->Rank() != 1 || a->LBound() != 0 || a->Count() < count)
      platform::Raise(platform::err::kSubscriptOutOfRange, kSource,
                      "Natural-neighbour gridding returned fewer than " + std::to_string(count) + " nodes");
  platform::DoubleArray gx(platform::Bounds{0, nx - 1}), gy(platform::Bounds{0, ny - 1});
  platform::DoubleArray gz(platform::Bounds{0, nx - 1}, platform::Bounds{0, ny - 1});
  for (int32_t iy = 0; iy < ny; ++iy)
    for (int32_t ix = 0; ix < nx; ++ix) {
      // The output runs along x first: with nx = 4, node ix = 2, iy = 1 is element 1 * 4 + 2 = 6.
      // Each axis value is written once per crossing row or column, and the last one written
      // stays.
      const int32_t k = iy * nx + ix;
      gx(ix) = ox(k);
      gy(iy) = oy(k);
      gz(ix, iy) = oz(k);
    }
  gridX_ = std::move(gx);
  gridY_ = std::move(gy);
  gridZ_ = std::move(gz);
  outOfDate_ = false;
}

}  // namespace bksurface
