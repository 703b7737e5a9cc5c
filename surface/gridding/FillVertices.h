// The distinct corners of a contour fill numbered once, with the unit sum of the face normals of
// the triangles at each vertex: what a lit fill is drawn with.
#pragma once

#include <cstdint>
#include <vector>

#include "gridding/TriangleList.h"

namespace bksurface {

/// The vertex number of every corner of the fill (band, triangle, corner order; corners whose X, Y
/// and Z each differ by less than the adjacency table's tolerance are one vertex, numbered in the
/// order of first use as the table numbers them) and per vertex the unit sum of the face normals of
/// the triangles at it, summed in the table's order; the number of vertices (arrays of that many +
/// 1 entries; left as they were without vertices). A large fill is numbered in runs on threads at
/// once, with the same numbers: `threads` runs, or with 0 as many as serve.
int32_t NumberFillVertices(const std::vector<TriangleList>& fill, std::vector<int32_t>& corners, std::vector<double>& nx,
                           std::vector<double>& ny, std::vector<double>& nz, int32_t threads = 0);

/// A fill's vertices as NumberFillVertices gives them.
struct FillVertices {
  int32_t count = 0;
  std::vector<int32_t> corners;
  std::vector<double> nx, ny, nz;
};

}  // namespace bksurface
