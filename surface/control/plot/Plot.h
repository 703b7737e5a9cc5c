// Plot: the drawing of the data sets' views of one plot position (0 Main, 1 Top, 2 Bottom). The
// geometry of every visible view (contour fill, contour lines, mesh, data and user hull) is
// compiled into one OpenGL display list, opaque views first and transparent ones over them, and
// replayed until the control marks it out of date or its rendering context goes. The projection,
// clip planes, light and the flattening of Top and Bottom are the control's; a plot supplies only
// vertices, normals, colours and the state of each layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "format/FormatObject.h"
#include "gridding/TriangleList.h"

namespace bksurface {

class Axes;
class CAdjacencyTable;
class CCoordMapper;
class CLineList;
class Contouring;
class DataSet;
class DataSets;
class View;

/// What a plot reads of the control while it draws.
class IPlotHost {
public:
  virtual ~IPlotHost() = default;
  virtual const DataSets& PlotDataSets() const = 0;
  virtual const Contouring& PlotContouring() const = 0;
  virtual const Axes& PlotAxes() const = 0;
  virtual bool PlotLightingOn() const = 0;
  /// The screen positions of the position's contour labels, with its transformation current.
  virtual void UpdateContourLabelsScreenInfo(int32_t position) = 0;
  /// One flat marker of the view's DataMarkersMaster at a normalised point (the marker pass).
  virtual void PlotDrawMarker(const View& view, double x, double y, double z) = 0;
};

class Plot : public FormatObject {
public:
  static constexpr std::string_view kSource = "bkSurface.Plot";
  explicit Plot(int32_t position) noexcept : position_(position) {}
  ~Plot() override = default;
  Plot(const Plot&) = delete;
  Plot& operator=(const Plot&) = delete;

  int32_t Position() const noexcept { return position_; }
  /// Nothing to set: a plot holds no formatting of its own.
  void ApplyDefaults() noexcept {}
  /// The display list must be built again before it is next drawn.
  void InvalidateDisplayLists() noexcept { displayListValid_ = false; }
  /// Deletes the display list in the current context when there is one (its name is forgotten
  /// without a context, whose lists went with it), and marks the plot for rebuilding.
  void DeleteDisplayList() noexcept;
  bool DisplayListValid() const noexcept { return displayListValid_; }
  uint32_t DisplayList() const noexcept { return displayList_; }

  /// True as soon as some data set's view of this position is visible.
  bool AnyViewVisible(const DataSets& dataSets) const;
  /// ... visible and showing contour labels.
  bool AnyViewShowsLabels(const DataSets& dataSets) const;
  /// ... visible and showing its contour fill.
  bool AnyViewShowsContourFill(const DataSets& dataSets) const;
  /// ... visible and transparent.
  bool AnyViewTransparent(const DataSets& dataSets) const;

  /// With the control's context current: compiles the list when it is out of date, replays it, then
  /// has the control place the position's contour labels when a view shows them. A compilation
  /// that fails ends and deletes its list, leaves the plot out of date and re-raises.
  void Draw(IPlotHost& host);

  // The layers, public for the control's tests; each draws into the list being compiled.
  /// The fill triangles of one view: a colour per triangle (at its centre) or per corner with
  /// interpolated colours, face normals or, lit, vertex normals averaged over the triangles at a
  /// vertex; alpha from the view's transparency; triangles outside the user hull left out when
  /// the view clips. A data set without data draws nothing and touches no state.
  static void DrawContourFill(const Contouring& contouring, const DataSet& dataSet, bool lightingOn,
                              bool interpolateColors, const View& view, const CCoordMapper& mapper);
  /// The fill's corners as OpenGL takes them from DrawContourFill's calls (single-precision
  /// positions mapped to the axis box, normals, colours of 4 floats in 0..1) and the triangles'
  /// corners as indices; corners with equal values share one vertex. A large fill is built in runs
  /// on threads at once, with the arrays of one pass: `threads` runs, or with 0 as many as serve.
  struct FillArrays {
    std::vector<float> positions, normals, colors;  // 3, 3 and 4 per vertex
    std::vector<uint32_t> indices;                  // 3 per triangle, in the fill's order
  };
  static FillArrays BuildFillArrays(const Contouring& contouring, const DataSet& dataSet, bool lightingOn,
                                    bool interpolateColors, const View& view, const CCoordMapper& mapper,
                                    int32_t threads = 0);
  /// Draws the arrays as triangles; the client arrays are off again afterwards.
  static void DrawFillArrays(const FillArrays& fill);
  /// Every corner of every fill triangle as a vertex used by (triangle, band).
  static std::unique_ptr<CAdjacencyTable> BuildAdjacencyTable(const std::vector<TriangleList>& fill);
  /// Per vertex of the table the unit sum of the face normals of the triangles that meet there
  /// (each triangle once); arrays of GetVertexCount() + 1 entries, left as they were without vertices.
  static void ComputeVertexNormals(const CAdjacencyTable& table, const std::vector<TriangleList>& fill,
                                   std::vector<double>& nx, std::vector<double>& ny, std::vector<double>& nz);
  /// The vertex normals of `ComputeVertexNormals` without a table (`NumberFillVertices`): the
  /// vertex number of every corner (band, triangle, corner order) and per vertex the unit sum of
  /// the face normals at it; the number of vertices (arrays of that many + 1 entries; left as they
  /// were without vertices). A large fill is numbered in runs on threads at once, with the same
  /// numbers: `threads` runs, or with 0 as many as serve. A lit fill is drawn with its data set's
  /// numbering (`DataSet::ContourFillVertices`), which is this one's.
  static int32_t FillVertexNormals(const std::vector<TriangleList>& fill, std::vector<int32_t>& corners,
                                   std::vector<double>& nx, std::vector<double>& ny, std::vector<double>& nz,
                                   int32_t threads = 0);
  /// Contour lines level by level, in the master line or each level's own line.
  static void DrawContourLines(const Contouring& contouring, const DataSet& dataSet, const View& view,
                               const CCoordMapper& mapper);
  static void DrawMesh(const DataSet& dataSet, const View& view, const CCoordMapper& mapper);
  /// One strip per run of lines shown (a line outside the user hull is left out while the view clips).
  static void DrawLineListClipped(const CLineList& list, const View& view, const CCoordMapper& mapper);
  /// The whole list as one strip.
  static void DrawLineListStrip(const CLineList* list, const CCoordMapper& mapper);

  // Data markers. They stand at the input points the host gave (mapped from user units), also
  // when a resampler draws the surface from a grid of its own; points outside the axis box by
  // 2.2204460492503102e-14 or more get none.
  /// True for the flat shapes 10 to 14.
  static bool IsMarkerShape2D(int32_t shape) noexcept;
  /// The half sizes of a solid marker [axis box]: Size / 200 of the box on each axis, kept square
  /// on the screen with KeepXYAspectRatio and divided by the axis zooms. False, for no marker,
  /// when that would divide by a zero axis span or zoom or give a size that is not finite.
  static bool SolidMarkerHalfSizes(const Axes& axes, double size, double& hx, double& hy, double& hz) noexcept;
  /// The solid markers of one view into the list being compiled; nothing for a flat shape.
  static void DrawMarkers3D(const Axes& axes, const DataSet& dataSet, const View& view, const CCoordMapper& mapper);
  /// One cube (shape 0) or pyramid (1): filled, then outlined in the edge line; the polygon mode,
  /// colour and line state stay as the last step set them.
  static void DrawMarker3D(const View& view, double x, double y, double z, double hx, double hy, double hz);
  static void DrawCube(double x, double y, double z, double hx, double hy, double hz);
  static void DrawPyramid(double x, double y, double z, double hx, double hy, double hz);
  /// The flat markers of one view: each input point in the box handed to the host's PlotDrawMarker,
  /// inside a push of every attribute group.
  static void DrawMarkers2D(IPlotHost& host, const DataSet& dataSet, const View& view);

private:
  void BuildDisplayList(IPlotHost& host);
  void DrawDataSets(IPlotHost& host, bool opaquePass);
  void DrawDataSetView(IPlotHost& host, const DataSet& dataSet, const View& view);
  /// Ends the list being compiled, keeps the fill to be drawn after it and opens the next list.
  void CompileFillBetweenLists(FillArrays fill);

  // A frame replays its pieces in order: compiled lists, and between them contour fills drawn from
  // arrays (compiling the fill's corners into a list would cost more than the rest of the frame).
  struct Piece {
    uint32_t list = 0;
    std::shared_ptr<const FillArrays> fill;
  };
  std::vector<Piece> pieces_;
  int32_t position_;
  /// The first list of the pieces.
  uint32_t displayList_ = 0;
  /// The rendering context the list was compiled in.
  const void* owner_ = nullptr;
  bool displayListValid_ = false;
};

}  // namespace bksurface
