// The layers of a plot read back through OpenGL's feedback mode: line strips broken at the user
// hull, the hull strip, the fill's alpha and clipping, and the vertex normals of the lit fill.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FrameFixture.h"
#include "control/axes/CCoordMapper.h"
#include "control/render/MLibGDI.h"
#include "gridding/CAdjacencyTable.h"
#include "gridding/CLineList.h"

using namespace bksurface;

namespace {

// What the feedback buffer held: line segments and polygons.
struct Feedback {
  struct Vertex {
    double x, y, z, r, g, b, a;
  };
  struct Segment {
    Vertex from, to;
  };
  std::vector<Segment> segments;
  std::vector<std::vector<Vertex>> polygons;
};

// Draws in feedback mode: window coordinates of a 100 x 100 target, one unit of box per 100 pixels.
template <class Draw>
Feedback Capture(Draw draw) {
  std::vector<GLfloat> buffer(1 << 16);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const GLint n = glRenderMode(GL_RENDER);
  Feedback f;
  auto vertex = [&](GLint& i) {
    Feedback::Vertex v{buffer[i] / 100.0, buffer[i + 1] / 100.0, buffer[i + 2], buffer[i + 3], buffer[i + 4],
                       buffer[i + 5], buffer[i + 6]};
    i += 7;
    return v;
  };
  for (GLint i = 0; i < n;) {
    const auto token = static_cast<GLint>(buffer[i++]);
    if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      Feedback::Segment s{vertex(i), vertex(i)};
      f.segments.push_back(s);
    } else if (token == GL_POLYGON_TOKEN) {
      const auto count = static_cast<GLint>(buffer[i++]);
      std::vector<Feedback::Vertex> p;
      for (GLint k = 0; k < count; ++k) p.push_back(vertex(i));
      f.polygons.push_back(p);
    } else if (token == GL_POINT_TOKEN) {
      vertex(i);
    } else {
      ADD_FAILURE() << "token " << token;
      break;
    }
  }
  return f;
}

// A control whose data set and axes both span 0 ... 1: its mapper leaves coordinates as they are.
struct UnitBox {
  UnitBox() {
    s.InitProperties();
    platform::DoubleArray x({0, 1}), y({0, 1}), z({0, 1}, {0, 1});
    x(1) = 1, y(1) = 1, z(1, 1) = 1;
    s.DataSets().Item(0).DataAsRectangularGridSet(x, 2, y, 2, z);
    s.Refresh();
    mapper.Init(s.DataSets().Item(0), s.Axes());
  }
  Surface s;
  CCoordMapper mapper;
};

// Pieces that start at y 0.2 and end at y 0.3: within a strip only their end points are sent, so a
// segment from y 0.2 is the first of a strip.
int32_t Strips(const Feedback& f) {
  int32_t n = 0;
  for (const auto& s : f.segments) n += std::fabs(s.from.y - 0.2) < 1e-6;
  return n;
}

CLine Piece(double x1, double y1, double x2, double y2, bool outsideUserHull) {
  CLine line;
  line.X1 = x1, line.Y1 = y1, line.X2 = x2, line.Y2 = y2;
  line.Z1 = line.Z2 = 0.5;
  line.OutsideUserHull = outsideUserHull;
  return line;
}

TriangleRecord Triangle(std::array<double, 3> x, std::array<double, 3> y, std::array<double, 3> z, bool outside = false) {
  TriangleRecord t;
  t.X = x, t.Y = y, t.Z = z;
  t.OutsideUserHull = outside;
  // The unit normal of the face, upwards.
  const double ux = x[1] - x[0], uy = y[1] - y[0], uz = z[1] - z[0];
  const double vx = x[2] - x[0], vy = y[2] - y[0], vz = z[2] - z[0];
  double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const double r = std::sqrt(nx * nx + ny * ny + nz * nz) * (nz < 0 ? -1 : 1);
  t.NormalX = nx / r, t.NormalY = ny / r, t.NormalZ = nz / r;
  return t;
}

}  // namespace

TEST(Plot, LinesOutsideTheUserHullBreakTheStripWhileTheViewClips) {
  render_test::CurrentSurface target(100, 100);
  ASSERT_TRUE(target.Ready());
  UnitBox box;
  View& view = box.s.DataSets().Item(0).ViewMain();
  struct Case {
    std::vector<bool> outside;
    bool clipping;
    int32_t strips, segments;
  };
  const Case cases[] = {
      {{false, true, false}, true, 2, 2},  {{false, true, false}, false, 1, 3}, {{true, true}, true, 0, 0},
      {{true, true}, false, 1, 2},         {{false, false, true}, true, 1, 2},  {{}, true, 0, 0},
  };
  for (const Case& c : cases) {
    CLineList list;
    for (std::size_t i = 0; i < c.outside.size(); ++i)
      list.AddTail(Piece(0.1 * i, 0.2, 0.1 * (i + 1), 0.3, c.outside[i]));
    view.SetUserHullClipping(c.clipping);
    const Feedback f = Capture([&] { Plot::DrawLineListClipped(list, view, box.mapper); });
    EXPECT_EQ(Strips(f), c.strips) << c.outside.size() << " " << c.clipping;
    ASSERT_EQ(static_cast<int32_t>(f.segments.size()), c.segments);
    if (c.strips == 2) {  // the first strip ends where the first line ends, the second starts at the third
      EXPECT_NEAR(f.segments[0].to.x, 0.1, 1e-6);
      EXPECT_NEAR(f.segments[1].from.x, 0.2, 1e-6);
    }
  }
  // A hull strip ignores the flags; an empty list or none draws nothing.
  CLineList hull;
  for (int i = 0; i < 3; ++i) hull.AddTail(Piece(0.1 * i, 0.5, 0.1 * (i + 1), 0.5, true));
  EXPECT_EQ(Capture([&] { Plot::DrawLineListStrip(&hull, box.mapper); }).segments.size(), 3u);
  CLineList empty;
  EXPECT_TRUE(Capture([&] { Plot::DrawLineListStrip(&empty, box.mapper); }).segments.empty());
  EXPECT_TRUE(Capture([&] { Plot::DrawLineListStrip(nullptr, box.mapper); }).segments.empty());
}

TEST(Plot, VertexNormalsAverageTheFacesAtAVertexWhateverTheirSizeAndBand) {
  // A ridge along x = 0.5 (two slopes of 45 degrees), and in the next band a small triangle
  // sloping the other way that shares the ridge's end (0.5, 1, 0.5).
  std::vector<TriangleList> fill(2);
  fill[0].Triangles = {Triangle({0, 0.5, 0.5}, {0, 0, 1}, {0, 0.5, 0.5}), Triangle({0.5, 1, 0.5}, {0, 0, 1}, {0.5, 0, 0.5})};
  fill[0].Count = 2;
  fill[1].Triangles = {Triangle({0.5, 0.6, 0.5}, {1, 1, 1.1}, {0.5, 0.5, 0.6}), TriangleRecord{}};
  fill[1].Count = 1;  // the spare record beyond Count is never read
  const auto table = Plot::BuildAdjacencyTable(fill);
  ASSERT_EQ(table->GetVertexCount(), 6);
  std::vector<double> nx, ny, nz;
  Plot::ComputeVertexNormals(*table, fill, nx, ny, nz);
  ASSERT_EQ(nx.size(), 7u);
  const double h = std::sqrt(0.5), t = 1 / std::sqrt(10.0);
  const struct {
    double x, y, z;
    std::array<double, 3> n;
  } cases[] = {
      {0, 0, 0, {-h, 0, h}},        // one slope only
      {1, 0, 0, {h, 0, h}},         // the other
      {0.5, 0, 0.5, {0, 0, 1}},     // the ridge: the sideways parts cancel
      {0.6, 1, 0.5, {0, -h, h}},    // the small triangle alone
      {0.5, 1, 0.5, {0, -t, 3 * t}},  // all three, the small one counting as much as the large ones
  };
  for (const auto& c : cases) {
    const auto id = static_cast<std::size_t>(table->FindVertexEntry(c.x, c.y, c.z)->VertexId());
    const double n[3] = {nx[id], ny[id], nz[id]};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], c.n[static_cast<std::size_t>(k)], 1e-12) << c.x << " " << c.y << " " << k;
  }
  // Without triangles the arrays stay as they were.
  std::vector<TriangleList> none(1);
  std::vector<double> kept{7.0};
  Plot::ComputeVertexNormals(*Plot::BuildAdjacencyTable(none), none, kept, kept, kept);
  EXPECT_EQ(kept, std::vector<double>{7.0});
}

// The drawing's own vertex numbering and normals against the adjacency table's, corner by corner
// and bit for bit: a wavy 60 x 60 grid in three bands (enough vertices to grow the index several
// times), with copies of some corners moved by less than the tolerance (one vertex) or by more
// (a vertex of its own), also where the move crosses a boundary of the 1e-6 filing grid; numbered
// in one pass and in runs on threads.
TEST(Plot, FillVertexNormalsAreTheTablesNormals) {
  std::vector<TriangleList> fill(3);
  constexpr int kCells = 60;
  auto z = [](double x, double y) { return 0.3 * std::sin(7 * x) * std::cos(5 * y); };
  int32_t cell = 0;
  for (int i = 0; i < kCells; ++i)
    for (int j = 0; j < kCells; ++j, ++cell) {
      const double x0 = double(i) / kCells, x1 = double(i + 1) / kCells;
      const double y0 = double(j) / kCells, y1 = double(j + 1) / kCells;
      TriangleList& band = fill[static_cast<std::size_t>(cell % 3)];
      band.Triangles.push_back(Triangle({x0, x1, x1}, {y0, y0, y1}, {z(x0, y0), z(x1, y0), z(x1, y1)}));
      band.Triangles.push_back(Triangle({x0, x1, x0}, {y0, y1, y1}, {z(x0, y0), z(x1, y1), z(x0, y1)}));
    }
  // Small triangles whose corners sit near others: 4e-15 and 3e-14 away, and astride the filing
  // grid's boundary at x = 0.5 (0.5 is a boundary of the 1e-6 cells).
  const double nearMoves[] = {4e-15, -4e-15, 3e-14};
  for (const double d : nearMoves) {
    fill[0].Triangles.push_back(Triangle({0.5 + d, 0.52, 0.51}, {0.5, 0.51, 0.53}, {z(0.5, 0.5), 0.1, 0.2}));
    fill[1].Triangles.push_back(Triangle({1.0 / 3.0 + d, 0.35, 0.34}, {0.25, 0.26, 0.28}, {z(1.0 / 3.0, 0.25), 0.0, 0.1}));
  }
  for (TriangleList& band : fill) {
    band.Count = static_cast<int32_t>(band.Triangles.size());
    band.Triangles.push_back(TriangleRecord{});  // a spare record beyond Count, never read
  }
  const auto table = Plot::BuildAdjacencyTable(fill);
  std::vector<double> tx, ty, tz;
  Plot::ComputeVertexNormals(*table, fill, tx, ty, tz);
  std::vector<int32_t> corners;
  std::vector<double> nx, ny, nz;
  ASSERT_EQ(Plot::FillVertexNormals(fill, corners, nx, ny, nz), table->GetVertexCount());
  EXPECT_GT(table->GetVertexCount(), 3700);
  ASSERT_EQ(nx.size(), tx.size());
  std::size_t corner = 0;
  for (const TriangleList& band : fill)
    for (int32_t j = 0; j < band.Count; ++j)
      for (std::size_t k = 0; k < 3; ++k, ++corner) {
        const TriangleRecord& t = band.Triangles[static_cast<std::size_t>(j)];
        const int32_t id = table->FindVertexEntry(t.X[k], t.Y[k], t.Z[k])->VertexId();
        ASSERT_EQ(corners[corner], id) << "corner " << corner;
        const auto v = static_cast<std::size_t>(id);
        ASSERT_EQ(nx[v], tx[v]);
        ASSERT_EQ(ny[v], ty[v]);
        ASSERT_EQ(nz[v], tz[v]);
      }
  // Numbered and summed in runs on threads (the runs' seams falling inside bands and between them):
  // the same numbers and normals.
  for (const int32_t threads : {1, 2, 3, 7, 0}) {
    std::vector<int32_t> runCorners;
    std::vector<double> rx, ry, rz;
    ASSERT_EQ(Plot::FillVertexNormals(fill, runCorners, rx, ry, rz, threads), table->GetVertexCount()) << threads;
    EXPECT_TRUE(runCorners == corners) << threads << " runs";
    EXPECT_TRUE(rx == nx && ry == ny && rz == nz) << threads << " runs";
  }
  // 4e-15 is within the tolerance and 3e-14 is not: the first two small triangles reuse the grid
  // corner, the third has a vertex of its own.
  const int32_t gridCorner = table->FindVertexEntry(0.5, 0.5, z(0.5, 0.5))->VertexId();
  EXPECT_EQ(table->FindVertexEntry(0.5 + 4e-15, 0.5, z(0.5, 0.5))->VertexId(), gridCorner);
  EXPECT_NE(table->FindVertexEntry(0.5 + 3e-14, 0.5, z(0.5, 0.5))->VertexId(), gridCorner);
  // Without triangles the arrays stay as they were.
  std::vector<TriangleList> none(1);
  std::vector<double> kept{7.0};
  EXPECT_EQ(Plot::FillVertexNormals(none, corners, kept, kept, kept), 0);
  EXPECT_EQ(kept, std::vector<double>{7.0});
  EXPECT_TRUE(corners.empty());
}

TEST(Plot, FillTakesItsAlphaFromTransparencyAndLeavesClippedTrianglesOut) {
  render_test::CurrentSurface target(100, 100);
  ASSERT_TRUE(target.Ready());
  UnitBox box;
  const DataSet& d = box.s.DataSets().Item(0);
  View& view = box.s.DataSets().Item(0).ViewMain();
  const std::size_t triangles = [&] {
    std::size_t n = 0;
    for (const auto& band : d.ContourFill()) n += static_cast<std::size_t>(band.Count);
    return n;
  }();
  ASSERT_GT(triangles, 0u);
  struct Case {
    bool on;
    double transparency;
    double alpha;
  };
  for (const Case& c : {Case{false, 0.5, 255}, Case{true, 0.5, 128}, Case{true, 1.0, 255}, Case{true, 0.0, 0}}) {
    view.SetTransparencyOn(c.on);
    view.SetTransparency(c.transparency);
    const Feedback f = Capture([&] { Plot::DrawContourFill(box.s.Contouring(), d, false, false, view, box.mapper); });
    ASSERT_EQ(f.polygons.size(), triangles);
    EXPECT_NEAR(f.polygons[0][0].a * 255.0, c.alpha, 1e-3) << c.on << " " << c.transparency;
  }
  // The fill of the unit box inside a user hull over its left half: only the triangles flagged
  // outside are left out, and only while the view clips.
  platform::DoubleArray hx({0, 3}), hy({0, 3});
  const double px[4] = {0, 0.5, 0.5, 0}, py[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) hx(i) = px[i], hy(i) = py[i];
  box.s.DataSets().Item(0).UserHullSet(4, hx, hy);
  box.s.Refresh();
  std::size_t inside = 0, all = 0;
  for (const auto& band : d.ContourFill())
    for (int32_t j = 0; j < band.Count; ++j) {
      ++all;
      inside += !band.Triangles[static_cast<std::size_t>(j)].OutsideUserHull;
    }
  ASSERT_LT(inside, all);
  view.SetUserHullClipping(true);
  EXPECT_EQ(Capture([&] { Plot::DrawContourFill(box.s.Contouring(), d, true, true, view, box.mapper); }).polygons.size(),
            inside);
  view.SetUserHullClipping(false);
  EXPECT_EQ(Capture([&] { Plot::DrawContourFill(box.s.Contouring(), d, true, true, view, box.mapper); }).polygons.size(),
            all);
}

// The fill's arrays hold every corner as the immediate calls would hand it to OpenGL (positions
// mapped and rounded to single precision, the vertex normal or the face normal, the colour bytes as
// floats), lit or not, one or per-corner colours, clipped or not; lit, corners of equal values share
// a vertex; built in runs on threads, the same arrays. A 12 x 9 wavy grid in several bands under a
// user hull.
TEST(Plot, TheFillArraysHoldEveryCornerAsDrawn) {
  render_test::CurrentSurface target(100, 100);
  ASSERT_TRUE(target.Ready());
  Surface s;
  s.InitProperties();
  platform::DoubleArray x({0, 11}), y({0, 8}), z({0, 11}, {0, 8});
  for (int i = 0; i < 12; ++i) x(i) = 2.0 + i * 0.5;
  for (int j = 0; j < 9; ++j) y(j) = -1.0 + j * 0.25;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 9; ++j) z(i, j) = std::sin(i * 0.7) * std::cos(j * 0.9) * 3.0;
  DataSet& d = s.DataSets().Item(0);
  d.DataAsRectangularGridSet(x, 12, y, 9, z);
  platform::DoubleArray hx({0, 3}), hy({0, 3});
  const double px[4] = {2.5, 6.5, 6.5, 2.5}, py[4] = {-0.8, -0.8, 0.9, 0.9};
  for (int i = 0; i < 4; ++i) hx(i) = px[i], hy(i) = py[i];
  d.UserHullSet(4, hx, hy);
  s.Refresh();
  CCoordMapper mapper;
  mapper.Init(d, s.Axes());
  View& view = d.ViewMain();
  view.SetTransparencyOn(true);
  view.SetTransparency(0.4);
  const GLubyte alpha = 102;  // 0.4 * 255, rounded
  std::vector<int32_t> corners;
  std::vector<double> nx, ny, nz;
  ASSERT_GT(Plot::FillVertexNormals(d.ContourFill(), corners, nx, ny, nz), 0);
  const auto unit = [](int byte) { return static_cast<float>(byte) / 255.0F; };
  struct Case {
    bool lit, interpolate, clip;
  };
  for (const Case c : {Case{true, false, false}, Case{true, true, true}, Case{false, false, true}, Case{false, true, false}}) {
    s.Contouring().SetInterpolateColors(c.interpolate);
    view.SetUserHullClipping(c.clip);
    const Plot::FillArrays a = Plot::BuildFillArrays(s.Contouring(), d, c.lit, c.interpolate, view, mapper);
    const std::size_t vertices = a.positions.size() / 3;
    ASSERT_EQ(a.normals.size(), 3 * vertices);
    ASSERT_EQ(a.colors.size(), 4 * vertices);
    std::size_t corner = 0, drawn = 0, skipped = 0;
    for (const TriangleList& band : d.ContourFill())
      for (int32_t j = 0; j < band.Count; ++j, corner += 3) {
        const TriangleRecord& t = band.Triangles[static_cast<std::size_t>(j)];
        if (c.clip && t.OutsideUserHull) {
          ++skipped;
          continue;
        }
        const double centre = (t.Z[0] + t.Z[1] + t.Z[2]) / 3.0;
        for (std::size_t k = 0; k < 3; ++k, ++drawn) {
          ASSERT_LT(drawn, a.indices.size());
          const std::size_t v = a.indices[drawn];
          ASSERT_LT(v, vertices);
          EXPECT_EQ(a.positions[3 * v], static_cast<float>(mapper.CXNEVToGNEV(t.X[k])));
          EXPECT_EQ(a.positions[3 * v + 1], static_cast<float>(mapper.CYNEVToGNEV(t.Y[k])));
          EXPECT_EQ(a.positions[3 * v + 2], static_cast<float>(mapper.CZNEVToGNEV(t.Z[k])));
          const auto id = static_cast<std::size_t>(corners[corner + k]);
          const double n[3] = {c.lit ? nx[id] : t.NormalX, c.lit ? ny[id] : t.NormalY, c.lit ? nz[id] : t.NormalZ};
          for (std::size_t m = 0; m < 3; ++m) EXPECT_EQ(a.normals[3 * v + m], static_cast<float>(n[m]));
          const OleColor colour = c.interpolate ? s.Contouring().FindColor(mapper.CZNEVToEV(t.Z[k]), centre < t.Z[k])
                                                : s.Contouring().FindColor(mapper.CZNEVToEV(centre), true);
          EXPECT_EQ(a.colors[4 * v], unit(MLibGDI::ColorRed(colour)));
          EXPECT_EQ(a.colors[4 * v + 1], unit(MLibGDI::ColorGreen(colour)));
          EXPECT_EQ(a.colors[4 * v + 2], unit(MLibGDI::ColorBlue(colour)));
          EXPECT_EQ(a.colors[4 * v + 3], unit(alpha));
        }
      }
    EXPECT_EQ(a.indices.size(), drawn) << "one index per corner drawn";
    EXPECT_EQ(skipped > 0, c.clip) << "the hull leaves triangles outside, left out only while clipping";
    if (c.lit)
      EXPECT_LT(vertices, drawn / 3) << "lit corners share vertices";
    else
      EXPECT_EQ(vertices, drawn) << "with face normals every corner is a vertex of its own";
    // Built in runs on threads (seams inside bands and between them, shared corners on both sides
    // of a seam): the arrays of one pass.
    ASSERT_EQ(Plot::BuildFillArrays(s.Contouring(), d, c.lit, c.interpolate, view, mapper, 1).indices, a.indices);
    for (const int32_t threads : {2, 3, 7}) {
      const Plot::FillArrays r = Plot::BuildFillArrays(s.Contouring(), d, c.lit, c.interpolate, view, mapper, threads);
      EXPECT_TRUE(r.positions == a.positions && r.normals == a.normals && r.colors == a.colors) << threads << " runs";
      EXPECT_TRUE(r.indices == a.indices) << threads << " runs";
    }
  }
}

TEST(Plot, ADataSetWithoutDataDrawsNoFillAndTouchesNoState) {
  render_test::CurrentSurface target(100, 100);
  ASSERT_TRUE(target.Ready());
  Surface s;
  s.InitProperties();
  CCoordMapper mapper;
  mapper.Init(s.DataSets().Item(0), s.Axes());
  GLint before = -1, after = -1;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &before);
  const Feedback f = Capture([&] {
    Plot::DrawContourFill(s.Contouring(), s.DataSets().Item(0), true, false, s.DataSets().Item(0).ViewMain(), mapper);
    Plot::DrawContourLines(s.Contouring(), s.DataSets().Item(0), s.DataSets().Item(0).ViewMain(), mapper);
  });
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &after);
  EXPECT_TRUE(f.polygons.empty());
  EXPECT_TRUE(f.segments.empty());
  EXPECT_EQ(after, before);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Plot, ALineOfWidthZeroIsNotDrawnAtTheWidthBeforeIt) {
  render_test::CurrentSurface target(100, 100);
  ASSERT_TRUE(target.Ready());
  UnitBox box;
  View& view = box.s.DataSets().Item(0).ViewMain();
  glLineWidth(3.0f);
  for (const int32_t width : {1, 0}) {
    view.MeshLine().SetWidth(width);
    const Feedback f = Capture([&] { Plot::DrawMesh(box.s.DataSets().Item(0), view, box.mapper); });
    EXPECT_EQ(f.segments.empty(), width == 0) << width;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Plot, AListIsDeletedOnlyInTheContextItWasCompiledIn) {
  render_test::CurrentSurface first(16, 16);
  ASSERT_TRUE(first.Ready());
  UnitBox box;
  Plot plot(0);
  plot.Draw(box.s);
  ASSERT_TRUE(plot.DisplayListValid());
  const GLuint name = plot.DisplayList();
  ASSERT_TRUE(glIsList(name));

  // Another context holds a list of the same name: forgetting the plot's list leaves it alone.
  render_test::CurrentSurface second(16, 16);
  ASSERT_TRUE(second.Ready());
  GLuint other = 0;
  while (other < name) other = glGenLists(1);
  ASSERT_EQ(other, name);
  glNewList(other, GL_COMPILE);
  glEndList();
  plot.DeleteDisplayList();
  EXPECT_EQ(plot.DisplayList(), 0u);
  EXPECT_FALSE(plot.DisplayListValid());
  EXPECT_TRUE(glIsList(other));

  // In its own context the list goes.
  ASSERT_TRUE(MSurface::MakeCurrent(first.Surface()));
  plot.Draw(box.s);
  const GLuint again = plot.DisplayList();
  ASSERT_TRUE(glIsList(again));
  plot.DeleteDisplayList();
  EXPECT_FALSE(glIsList(again));
}
