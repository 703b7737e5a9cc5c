// A surface's picture as a PNG file's bytes: 8-bit RGB, top row first, every row of the bottom-up
// bitmap read with its padded stride.
#pragma once

#include <string>

namespace bksurface {

struct DibSurface;

namespace MSurface {

/// The PNG bytes of the surface's bitmap; error 5 from "bkSurface.Surface" without a bitmap (no
/// frame drawn) and 7 when the encoder fails.
std::string EncodePng(const DibSurface& surface);

}  // namespace MSurface

}  // namespace bksurface
