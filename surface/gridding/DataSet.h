// DataSet: one data set of the plot control. It takes its input as a rectangular grid or as
// scattered (x, y, z) points, keeps a normalised internal copy with the bounds of every axis, owns
// the data hull and the user hull, the resampled grid, the surface triangles and mesh lines, the
// contour products and three views (Main, Top, Bottom), and brings its derived data up to date in
// stages marked by five dirty flags.
//
// Coordinates: every derived product is kept normalised, per axis t = (v - Min) / Range over the
// data set's own bounds, Range = Max - Min or 1 when |Max - Min| < 2.22e-16 (a constant axis).
// Axis numbers: 0 X, 1 Y, 2 Z.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "format/ObjectHolder.h"
#include "format/View.h"
#include "gridding/CContourer.h"
#include "gridding/CLabel.h"
#include "gridding/CLineList.h"
#include "gridding/CNodes.h"
#include "gridding/CTriangulate.h"
#include "gridding/FillVertices.h"
#include "gridding/Interpolators.h"
#include "gridding/MLibMaths.h"
#include "gridding/Resampling.h"
#include "gridding/TriangleList.h"
#include "platform/Error.h"
#include "platform/SafeArray.h"

namespace platform {
class BackgroundWork;
}

namespace bksurface {

class Contours;
class DataSet;
class DataSets;
class PropertyBag;

/// Kinds of input and of internal data.
enum EDataType : int32_t {
  bkcDataTypeNone = 0,
  bkcDataTypeRectangularGrid = 1,
  bkcDataTypeScattered = 2,
};

/// A hull polygon in normalised coordinates and the line pieces that draw it. The data hull's
/// arrays run from 0 to Count (the last point repeats the first); the user hull's from 0 to
/// Count - 1 (0 to 0 without points), closing from the last point back to the first.
/// Edge k runs from point k to point k + 1, the last edge back to point 0.
struct HullRecord {
  int32_t Count = 0;
  platform::DoubleArray X, Y;
  std::shared_ptr<CLineList> Lines = std::make_shared<CLineList>();

  /// The edges filed by horizontal bands, so that a point or a piece meets only the edges at its
  /// height; answers exactly as a walk over every edge does.
  struct EdgeBands {
    double minY = 0.0, height = 1.0;
    int32_t bandCount = 0;
    std::vector<int32_t> start;  // band b lists edges[start[b]] to edges[start[b + 1] - 1], ascending
    std::vector<int32_t> edges;
    int32_t BandOf(double y) const noexcept;
  };
  /// Built for the points as they are by IndexEdges; empty (every edge walked) until then. Whoever
  /// changes the points drops it or builds it again.
  std::shared_ptr<const EdgeBands> Bands;
  /// Files the edges of the first Count points by bands.
  void IndexEdges();
  /// Whether (x, y) lies inside by the even-odd rule (false without points).
  bool Contains(double x, double y) const;
};

/// The polylines of one contour level: entries 0 to n - 1, then one empty entry.
using ContourLevelLines = std::vector<std::shared_ptr<CLineList>>;

/// The contour stages of a refresh, run for a data set in this order while their flags are set:
/// lines, fill, labels. The contouring code implements them; each clears its own flag and marks
/// the later stages through the data set's flag setters.
class IContourStages {
public:
  virtual ~IContourStages() = default;
  virtual void RefreshContourLines(DataSet& dataSet, const Contours& contours) = 0;
  virtual void RefreshContourFill(DataSet& dataSet, const Contours& contours) = 0;
  virtual void RefreshContourLabels(DataSet& dataSet) = 0;
  /// Whether a data set's lines stage may run on a worker thread while its fill stage runs on the
  /// refreshing one (the two then share nothing they change; the fill's flag is marked before they
  /// start, and the lines stage leaves it alone). Stages that keep state of their own say no.
  virtual bool LinesBesideFill() const { return false; }
};

/// What a data set keeps of its formatting in the property bag.
struct DataSetFormat {
  ViewFormat viewMain, viewTop, viewBottom;
  ResamplingFormat resampling;
};

class DataSet : public IViewDataSet {
public:
  /// Tolerance of equal coordinates in user units.
  static constexpr double kEpsilon = 2.2204460492503102e-14;
  /// Largest magnitude an input value may have.
  static constexpr double kDataLimit = 1e300;
  /// Error of a user hull that leaves the data hull of scattered data.
  static constexpr int32_t kUserHullOutsideDataHull = platform::err::kObjectErrorBase + 200;

  /// An empty data set, not yet in a collection; views and resampling hold their initial values.
  DataSet();
  ~DataSet() override;
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  // Public members.
  /// Empties the data set, user hull included (the input type stays).
  void Clear();
  /// The data hull in user units: arrays 0 to pointCount, the last point repeating the first.
  /// With no hull pointCount is 0 and the arrays are not touched. The hull exists once the
  /// internal data was built.
  void DataHullGet(int32_t& pointCount, platform::DoubleArray& x, platform::DoubleArray& y) const;
  /// The input grid as the host passed it. Error 394 when the input is not a grid.
  void DataAsRectangularGridGet(platform::DoubleArray& x, int32_t& xCount, platform::DoubleArray& y,
                                int32_t& yCount, platform::DoubleArray& z) const;
  /// The resampled grid, resampling first when it is out of date. Error 5 with no resampler;
  /// xCount and yCount 0, the arrays untouched, while there is no grid.
  void ResampledDataAsRectangularGridGet(platform::DoubleArray& x, int32_t& xCount, platform::DoubleArray& y,
                                         int32_t& yCount, platform::DoubleArray& z);
  /// The resampling settings.
  ::bksurface::Resampling& Resampling() noexcept { return resampling_; }
  const ::bksurface::Resampling& Resampling() const noexcept { return resampling_; }
  /// Replaces the input by the grid x(0..xCount-1) by y(0..yCount-1) with heights z(ix, iy). The
  /// data set is emptied first (its user hull kept) and stays empty when the input is refused:
  /// error 5 for upper bounds below the counts (z needs at least two rows whatever xCount is), for
  /// lower bounds other than 0 and for a value of magnitude 1e300 or more (or not a number);
  /// error 9 for negative counts, arrays of the wrong rank and a z without the elements (0, 0) to
  /// (xCount - 1, yCount - 1).
  void DataAsRectangularGridSet(const platform::DoubleArray& x, int32_t xCount, const platform::DoubleArray& y,
                                int32_t yCount, const platform::DoubleArray& z);
  /// Replaces the input by the scattered points 0 to count - 1 and triangulates them. Refused as
  /// the grid is, and with error 5 naming the cause for points that cannot be triangulated (fewer
  /// than three, repeated x and y, all on one line); the data set then stays empty.
  void DataAsSparseGridSet(int32_t count, const platform::DoubleArray& x, const platform::DoubleArray& y,
                           const platform::DoubleArray& z);
  /// Removes the user hull.
  void UserHullClear();
  /// The user hull: the points 0 to pointCount - 1 in user units, closing from the last back to
  /// the first. Error 9, nothing changed, for a negative count or arrays without those elements.
  void UserHullSet(int32_t pointCount, const platform::DoubleArray& x, const platform::DoubleArray& y);
  View& ViewBottom() noexcept { return viewBottom_; }
  View& ViewMain() noexcept { return viewMain_; }
  View& ViewTop() noexcept { return viewTop_; }
  const View& ViewBottom() const noexcept { return viewBottom_; }
  const View& ViewMain() const noexcept { return viewMain_; }
  const View& ViewTop() const noexcept { return viewTop_; }
  /// The stored bounds [user units], as the last setter or refresh left them.
  double XMax() const noexcept { return bounds_[0].max; }
  double XMin() const noexcept { return bounds_[0].min; }
  double YMax() const noexcept { return bounds_[1].max; }
  double YMin() const noexcept { return bounds_[1].min; }
  double ZMax() const noexcept { return bounds_[2].max; }
  double ZMin() const noexcept { return bounds_[2].min; }
  /// Height [user units] of the surface at a point [user units]: false, z untouched, outside the
  /// bounds (with kEpsilon) or where the surface has no height. Scattered data answer from the
  /// triangulation (also before the first refresh), grids by bilinear lookup in the shown grid.
  bool ZValueInterpolate(double x, double y, double& z) const;

  // Internal operations of the control's classes.
  /// Binds the data set to its collection (through the collection's holder) at its 1-based
  /// position, empties it and gives views and resampling their defaults.
  void ApplyDefaults(const std::shared_ptr<CObjectHolder<DataSets>>& collectionHolder, int32_t index);
  /// The data set's own holder, which answers with the data set.
  const std::shared_ptr<CObjectHolder<IViewDataSet>>& GetHolder() const noexcept { return holder_.Holder(); }
  /// The 1-based position in the collection (0 before ApplyDefaults).
  int32_t Index() const noexcept { return index_; }
  /// The view of plot position 0, 1 or 2; nullptr for any other.
  View* GetView(int32_t position) noexcept;
  const View* GetView(int32_t position) const noexcept { return const_cast<DataSet*>(this)->GetView(position); }
  /// Kind of the input (kept by Clear) and of the internal data.
  EDataType InputType() const noexcept { return inputType_; }
  EDataType InternalType() const noexcept { return internalType_; }
  /// Number of input points (XCount * YCount for a grid).
  int32_t InputPointCount() const noexcept { return inputCount_; }
  /// type = InternalType; for a grid or points, copies of the internal (normalised) arrays.
  void GetInputData(int32_t& type, platform::DoubleArray& x, platform::DoubleArray& y, platform::DoubleArray& z) const;
  /// The flat input arrays [user units], one element per input point (a grid's X outer, Y inner).
  const platform::DoubleArray& InputX() const noexcept { return inputX_; }
  const platform::DoubleArray& InputY() const noexcept { return inputY_; }
  const platform::DoubleArray& InputZ() const noexcept { return inputZ_; }
  /// The input point count and copies of the flat input arrays.
  void GetRawInputData(int32_t& n, platform::DoubleArray& x, platform::DoubleArray& y, platform::DoubleArray& z) const;
  /// The grid shown [user units]: resampled, or the input grid (empty before the first refresh).
  const platform::DoubleArray& GridX() const noexcept { return gridX_; }
  const platform::DoubleArray& GridY() const noexcept { return gridY_; }
  const platform::DoubleArray& GridZ() const noexcept { return gridZ_; }
  /// The internal (normalised) arrays: a grid's axes and heights, or one element per point.
  const platform::DoubleArray& InternalX() const noexcept { return internalX_; }
  const platform::DoubleArray& InternalY() const noexcept { return internalY_; }
  const platform::DoubleArray& InternalZ() const noexcept { return internalZ_; }
  /// The triangulation of scattered input.
  const CTriangulate& Triangulation() const noexcept { return *triangulation_; }

  /// Conversions between user and normalised values; an axis other than 0 to 2 gives 0. The
  /// array forms keep the bounds of their argument.
  double ToUserValue(double value, int32_t axis) const noexcept;
  double ToNormalisedValue(double value, int32_t axis) const noexcept;
  platform::DoubleArray ToUserValues(const platform::DoubleArray& values, int32_t axis) const;
  platform::DoubleArray ToNormalisedValues(const platform::DoubleArray& values, int32_t axis) const;
  platform::DoubleArray ToNormalisedGrid(const platform::DoubleArray& values, int32_t axis) const {
    return ToNormalisedValues(values, axis);
  }
  /// Bounds of the arrays, stored: every Max and Min over its array, Range = Max - Min or 1.
  void UpdateBounds(const platform::DoubleArray& x, const platform::DoubleArray& y, const platform::DoubleArray& z,
                    bool zIsOneDimensional);
  /// Extremes of the arrays.
  static void GetDataRange(const platform::DoubleArray& x, const platform::DoubleArray& y,
                           const platform::DoubleArray& z, bool zIsOneDimensional, double& xMax, double& xMin,
                           double& yMax, double& yMin, double& zMax, double& zMin);
  /// Asks the collection, when there is one, to raise DataChanged for this data set.
  void RaiseDataChanged();

  // Dirty flags: which stages are out of date.
  bool ResampledDataDirty() const noexcept { return resampledDataDirty_; }
  void SetResampledDataDirty(bool dirty) noexcept { resampledDataDirty_ = dirty; }
  bool InternalDataDirty() const noexcept { return internalDataDirty_; }
  void SetInternalDataDirty(bool dirty) noexcept { internalDataDirty_ = dirty; }
  bool ContourLinesDirty() const noexcept { return contourLinesDirty_; }
  void SetContourLinesDirty(bool dirty) noexcept { contourLinesDirty_ = dirty; }
  bool ContourFillDirty() const noexcept { return contourFillDirty_; }
  void SetContourFillDirty(bool dirty) noexcept { contourFillDirty_ = dirty; }
  bool ContourLabelsDirty() const noexcept { return contourLabelsDirty_; }
  void SetContourLabelsDirty(bool dirty) noexcept { contourLabelsDirty_ = dirty; }

  /// Derives the internal data from the input: resampled through the interpolator of the
  /// resampler type, or the input grid or points themselves. Nothing while there is no input. An
  /// error of the interpolator leaves the data set as it was, the flag set.
  void RefreshResampledData();
  /// Rebuilds the hulls, the surface triangles and the mesh lines from the internal data. Nothing
  /// while there is no input. For scattered data a user hull point outside the data hull raises
  /// kUserHullOutsideDataHull and leaves hulls, triangles and mesh as they were, the flag set. A
  /// large grid's triangles and mesh lines are built on up to `mostThreads` threads at once (0: as
  /// many as serve), the same as on one.
  void RefreshInternalData(int32_t mostThreads = 0);
  /// The later stages of a refresh for this data set, each flag read just before its stage:
  /// internal data, then the contour stages. When the lines are out of date and the stages allow
  /// it, the lines are traced on a worker thread while the fill is cut here, with the results,
  /// flags and errors of the one after the other: a failing lines stage raises its error and leaves
  /// the fill, its flag and the hulls' outlines as they were (as if the fill had not run); a
  /// failing fill stage raises its error after the lines were kept.
  void RefreshDerivedData(const Contours& contours, IContourStages& stages);
  /// A view's setting changed: label settings mark the labels; the collection raises ViewChanged.
  void ViewPropertyChanged(int32_t plotPosition, const std::string& propName) override;

  /// Makes the interpolators of RefreshResampledData (CreateInterpolator unless replaced).
  void SetInterpolatorFactory(InterpolatorFactory factory) { interpolatorFactory_ = std::move(factory); }

  // Hulls, mesh and line clipping (normalised coordinates).
  const HullRecord& DataHull() const noexcept { return dataHull_; }
  const HullRecord& UserHull() const noexcept { return userHull_; }
  /// The user hull as the host passed it [user units]: its points 0 to Count - 1, nothing more.
  const platform::DoubleArray& UserHullX() const noexcept { return userHullX_; }
  const platform::DoubleArray& UserHullY() const noexcept { return userHullY_; }
  const TriangleList& Triangles() const noexcept { return triangles_; }
  /// The mesh lines: one list per grid line, or per triangle of scattered data. A grid's lines are
  /// made when first asked for after the refresh that meshed the grid (a hidden mesh costs
  /// nothing), from the hulls and heights of that refresh.
  std::vector<std::shared_ptr<CLineList>> GetMeshLines() const {
    BuildPendingGridMeshLines();
    return meshLines_;
  }
  const std::shared_ptr<CLineList>& GetDataHullLines() const noexcept { return dataHull_.Lines; }
  const std::shared_ptr<CLineList>& GetUserHullLines() const noexcept { return userHull_.Lines; }
  /// The pieces of the line, cut at the data hull and the user hull and flagged against both,
  /// added at the tail of the target in their order along the line.
  void AppendLineClipped(CLineList& target, const CLine& line) const {
    AddLineClipped(target, line, dataHull_, userHull_, false);
  }
  /// The same, the pieces put at the head of the target, still in their order along the line.
  void PrependLineClipped(CLineList& target, const CLine& line) const {
    AddLineClipped(target, line, dataHull_, userHull_, true);
  }
  /// Cuts every line of the list where it crosses an edge of the hull.
  void SplitLinesAtHull(CLineList& list, const HullRecord& hull) const;
  /// Whether the midpoint of the line lies in the hull (true for a hull without points).
  static bool IsLineMidpointInHull(const CLine& line, const HullRecord& hull);
  /// Height of the surface at a normalised point: from the triangulation for scattered data, by
  /// bilinear lookup in the internal grid otherwise; false where there is none. Error 5 outside the
  /// unit square (with kEpsilon).
  bool ZValueAtNormalised(double x, double y, double& z) const;
  /// Vertices 0 and 1 of triangle `kind` (0 to 3) of internal grid cell (i, j): the ends of the
  /// cell's side `kind`, counter-clockwise from (i, j); another kind writes nothing.
  void GetCellTriangleCorners(int32_t kind, int32_t i, int32_t j, std::array<double, 3>& x, std::array<double, 3>& y,
                              std::array<double, 3>& z) const;

  // Contour products, stored by the contour stages.
  /// One entry per level (a single empty entry without triangles or levels); each entry holds the
  /// level's polylines and then one empty reference.
  const std::vector<ContourLevelLines>& ContourLines() const noexcept { return contourLines_; }
  /// One band per interval between levels (levels + 1 bands; a single band without triangles):
  /// triangles 0 to Count - 1, then one all-zero spare record.
  const std::vector<TriangleList>& ContourFill() const noexcept { return contourFill_; }
  /// The placed contour labels of plot position 0, 1 or 2: one element per contour level (null
  /// where a level has none). Another position gives an empty array.
  const LabelGroupArray& GetContourLabels(int32_t position) const noexcept;
  void SetContourLabels(int32_t position, LabelGroupArray labels);
  /// How many labels the position's groups hold together; 0 for another position.
  int32_t GetContourLabelCount(int32_t position) const noexcept;
  void SetContourLabelCount(int32_t position, int32_t count) noexcept;

  // Contour lines and fill (DataSetContours.cpp), run by the contour stages while their flags are set.
  /// Traces every level over the surface triangles and joins each level's segments into
  /// polylines; clears ContourLinesDirty and marks the fill (unless the fill is being cut beside
  /// it, by RefreshDerivedData) and the labels out of date. The levels
  /// of a large surface are worked on up to `mostThreads` threads at once (0: as many as serve),
  /// with the same lines.
  void RefreshContourLines(const Contours& contours, int32_t mostThreads = 0);
  /// Per level the surface triangles whose heights reach it (lowest height <= level <= highest,
  /// every level for a triangle with a height that is not a number), in the triangles' order. Many
  /// triangles are sorted onto the levels in runs on threads at once: at most `mostThreads`, or
  /// with 0 as many as serve.
  std::vector<std::vector<int32_t>> TrianglesAtLevels(const std::vector<double>& levels, int32_t mostThreads = 0) const;
  /// Joins the segments of one level into polylines (pieces clipped at both hulls), in order of
  /// their lowest segment; `lines` ends with one empty reference.
  void JoinContourSegments(const std::vector<ContourSegment>& segments, ContourLevelLines& lines) const;
  /// Cuts every surface triangle into the bands between the levels (band 0 below the first level,
  /// band n above the last; with no level band 0 holds the whole surface), cuts the pieces along
  /// the user hull, flags them against both hulls, gives them normals and rebuilds both hull
  /// outlines as single polylines; clears ContourFillDirty. Without a user hull a large surface is
  /// cut on up to `mostThreads` threads at once (0: as many as serve), with the same bands.
  void RefreshContourFill(const Contours& contours, int32_t mostThreads = 0);
  /// The unit normal (a x b, a = V0 - V1, b = V1 - V2) of every fill triangle, spare records
  /// included, worked on up to `threads` threads at once.
  void ComputeFillNormals(int32_t threads = 1);
  /// The contour fill's vertices numbered, with their normals, as NumberFillVertices gives them:
  /// made once per fill, here when first asked for, or on worker threads from
  /// PrepareContourFillVertices on (this then waits for them and raises what they raised, to be
  /// made afresh when next asked for).
  const FillVertices& ContourFillVertices() const;
  /// Starts numbering the fill's vertices on worker threads; nothing when they are made or being
  /// made. Whatever changes the fill waits for them first and drops them.
  void PrepareContourFillVertices();
  /// The data set's one triangle cutter.
  const CContourer& Contourer();

  // Cutting triangles along a hull (DataSetContours.cpp), in normalised coordinates.
  /// Splits the triangles along the hull polygon so that none straddles a hull edge; the hull's
  /// pieces that cross the triangles go into the hull's line list. Nothing for a hull without points.
  void CutTrianglesAlongHull(TriangleList& triangles, const HullRecord& hull);
  /// Splits the first triangle that holds the point (not at one of its vertices) into a fan.
  void InsertPointIntoTriangles(TriangleList& triangles, double x, double y);
  /// Replaces triangle j by the fan of its vertices and the given nodes around node 0 (degenerate
  /// fan triangles dropped; the triangle kept when all are). The nodes receive the vertices.
  static void SplitTriangleFan(TriangleList& triangles, int32_t j, CNodes& nodes);
  /// Whether the segment crosses the triangle from edge to edge; `line` receives the crossing
  /// piece with the surface heights at its ends, the flags whether each end lies at a vertex.
  bool CutTriangleBySegment(const TriangleRecord& triangle, double xa, double ya, double xb, double yb, CLine& line,
                            bool& startAtVertex, bool& endAtVertex) const;
  /// Whether the segment crosses edge k (vertex k to k + 1) of the triangle, where, whether the two
  /// are collinear and whether a crossing lies at one of the edge's vertices.
  static bool IntersectTriangleEdge(const TriangleRecord& triangle, int32_t k, double xa, double ya, double xb,
                                    double yb, double& xi, double& yi, bool& collinear, bool& atVertex);
  /// Whether the triangle's centroid lies inside the hull (always for a hull without points).
  static bool IsTriangleCentroidInHull(const TriangleRecord& triangle, const HullRecord& hull);

  // Persistence.
  /// The views under prefix + "ViewMain.", "ViewTop.", "ViewBottom.", then the resampling settings
  /// under prefix + "Resampling.".
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// The same keys, no event; a read that fails changes nothing. A changed resampling marks the
  /// resampled data, a changed view the labels, out of date.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag) { SetFormat(ReadFormat(prefix, bag)); }
  static DataSetFormat ReadFormat(std::string_view prefix, const PropertyBag& bag);
  DataSetFormat Format() const noexcept;
  void SetFormat(const DataSetFormat& format) noexcept;
  /// The input under prefix + "DataType", "X", "Y", "Z" and the user hull under prefix +
  /// "UserHullX", "UserHullY" (nothing without input).
  void WriteData(std::string_view prefix, PropertyBag& bag) const;
  /// Reads what WriteData wrote and replays the setters (user hull first). Everything is read and
  /// checked before anything changes, so a read that fails leaves the data set as it was.
  void ReadData(std::string_view prefix, const PropertyBag& bag);

  /// Bounds of one axis [user units]; the reset state is Max = -largest, Min = +largest.
  struct AxisBounds {
    double max = -MLibMaths::kLargestDouble;
    double min = MLibMaths::kLargestDouble;
    double range = 1.0;
  };
  using Bounds = std::array<AxisBounds, 3>;
  /// Input checked and copied, ready to be stored without a failure.
  struct PreparedInput {
    EDataType type = bkcDataTypeNone;
    int32_t count = 0, xCount = 0, yCount = 0;
    platform::DoubleArray x, y, z;
    /// Scattered input: its bounds and its triangulation.
    Bounds bounds;
    std::unique_ptr<CTriangulate> triangulation;
  };
  /// Data read from a bag and checked: the user hull (when the bag names a data type) and the
  /// input (when it holds one), stored by ApplyData without a failure.
  struct PreparedData {
    bool setUserHull = false;
    int32_t userHullCount = 0;
    platform::DoubleArray userHullX, userHullY;
    std::unique_ptr<PreparedInput> input;
  };
  /// Reads and checks the data under the prefix (the setters' checks and errors, and error 9 for a
  /// negative count or a flat z shorter than the grid); nothing changes.
  static PreparedData PrepareData(std::string_view prefix, const PropertyBag& bag);
  /// Replays the setters with prepared data: the user hull, then the input.
  void ApplyData(PreparedData&& data);

private:

  static PreparedInput PrepareGrid(const platform::DoubleArray& x, int32_t xCount, const platform::DoubleArray& y,
                                   int32_t yCount, const platform::DoubleArray& z);
  static PreparedInput PrepareScattered(int32_t count, const platform::DoubleArray& x, const platform::DoubleArray& y,
                                        const platform::DoubleArray& z);
  void CommitInput(PreparedInput&& input);
  void ResetContents(bool clearUserHull);
  void ResetDataHull();
  void ResetBounds() noexcept;
  static Bounds ComputeBounds(const platform::DoubleArray& x, const platform::DoubleArray& y,
                              const platform::DoubleArray& z, bool zIsOneDimensional);
  static platform::DoubleArray Normalised(const platform::DoubleArray& values, const AxisBounds& bounds);
  void GridFromPoints(platform::DoubleArray& x, int32_t& xCount, platform::DoubleArray& y, int32_t& yCount,
                      platform::DoubleArray& z) const;
  void OnResamplingChanged();

  // Hulls and mesh, built into the given objects (DataSetMesh.cpp).
  HullRecord NormalisedUserHull() const;
  void BuildGridDataHull(HullRecord& hull) const;
  void BuildScatteredDataHull(HullRecord& hull) const;
  void BuildGridMesh(TriangleList& triangles, int32_t mostThreads) const;
  /// One list per grid line: the lines along Y (one per column), then those along X (one per row).
  void BuildGridMeshLines(const HullRecord& dataHull, const HullRecord& userHull,
                          std::vector<std::shared_ptr<CLineList>>& meshLines, int32_t mostThreads) const;
  /// The grid's mesh lines of the last refresh, made now when they wait to be made; called before the
  /// hulls or the internal data they are made from change (dataHull_, userHull_, internalX_/Y_/Z_).
  void BuildPendingGridMeshLines() const;
  void BuildScatteredMesh(const HullRecord& dataHull, const HullRecord& userHull, TriangleList& triangles,
                          std::vector<std::shared_ptr<CLineList>>& meshLines) const;
  /// The pieces of the line cut at the two hulls and flagged against them, at the target's tail or head.
  void AddLineClipped(CLineList& target, const CLine& line, const HullRecord& dataHull, const HullRecord& userHull,
                      bool atHead) const;
  void AppendLineClipped(CLineList& target, const CLine& line, const HullRecord& dataHull,
                         const HullRecord& userHull) const {
    AddLineClipped(target, line, dataHull, userHull, false);
  }

  HolderAnswer<IViewDataSet> holder_;
  std::shared_ptr<CObjectHolder<DataSets>> parentHolder_;
  int32_t index_ = 0;
  std::unique_ptr<CTriangulate> triangulation_ = std::make_unique<CTriangulate>();

  // Input as flat point lists; a grid's point k = ix * YCount + iy.
  platform::DoubleArray inputX_, inputY_, inputZ_;
  int32_t inputCount_ = 0;
  int32_t inputXCount_ = 0, inputYCount_ = 0;
  EDataType inputType_ = bkcDataTypeNone;

  platform::DoubleArray internalX_, internalY_, internalZ_;
  EDataType internalType_ = bkcDataTypeNone;
  platform::DoubleArray gridX_, gridY_, gridZ_;
  Bounds bounds_;

  TriangleList triangles_;
  // A grid's mesh lines are made on demand (GetMeshLines) while pending, with the refresh's threads.
  mutable std::vector<std::shared_ptr<CLineList>> meshLines_;
  mutable bool gridMeshLinesPending_ = false;
  int32_t gridMeshThreads_ = 0;
  std::vector<ContourLevelLines> contourLines_;
  std::vector<TriangleList> contourFill_;
  // The fill's vertex numbering, once made, and the work making it (which reads contourFill_ and
  // writes only fillVerticesMade_, taken into fillVertices_ once the work has been waited for).
  mutable std::unique_ptr<const FillVertices> fillVertices_;
  mutable std::unique_ptr<platform::BackgroundWork> fillVerticesWork_;
  mutable std::unique_ptr<FillVertices> fillVerticesMade_;
  /// Waits for the fill's vertex numbering when it is being made and drops it: called before
  /// contourFill_ changes.
  void DropContourFillVertices() noexcept;
  std::array<LabelGroupArray, 3> contourLabels_;
  std::array<int32_t, 3> contourLabelCount_{};
  HullRecord dataHull_;
  HullRecord userHull_;
  platform::DoubleArray userHullX_, userHullY_;

  bool resampledDataDirty_ = false;
  bool internalDataDirty_ = false;
  bool contourLinesDirty_ = false;
  bool contourFillDirty_ = false;
  bool contourLabelsDirty_ = false;
  // Set while RefreshDerivedData runs the lines stage beside the fill stage.
  bool fillBesideLines_ = false;
  void RefreshLinesBesideFill(const Contours& contours, IContourStages& stages);

  // The triangle cutter and the working objects of the hull cutting, made on first use and kept.
  std::unique_ptr<CContourer> contourer_;
  CNodes insertNodes_, cutNodes_;
  CLine cutLine_;

  InterpolatorFactory interpolatorFactory_ = CreateInterpolator;
  ::bksurface::Resampling resampling_;
  View viewMain_, viewTop_, viewBottom_;
};

}  // namespace bksurface
