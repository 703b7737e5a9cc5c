// Vertex adjacency table: distinct vertices within the tolerance (also across the table's cell
// boundaries), the identifiers each lists, edges of registered polygons, and growth.
#include "gridding/CAdjacencyTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "TestSupport.h"

namespace {

using bksurface::CAdjacencyTable;
using platform::DoubleArray;

// The two triangles share the corners (1, 0) and (0, 1), so six corners make four vertices.
// Vertices are numbered from 0 in order of first appearance: (1, 0) is 1 and (1, 1), the last new
// one, is 3.
TEST(CAdjacencyTable, OneVertexPerPointWithEveryIdentifier) {
  CAdjacencyTable table;
  table.AddPolygon(3, 0, 3, DoubleArray::FromList({0, 1, 0}), DoubleArray::FromList({0, 0, 1}),
                   DoubleArray::FromList({0.5, 0.5, 0.5}));
  table.AddPolygon(4, 1, 3, DoubleArray::FromList({1, 0, 1}), DoubleArray::FromList({0, 1, 1}),
                   DoubleArray::FromList({0.5, 0.5, 0.5}));
  EXPECT_EQ(table.GetVertexCount(), 4);
  const auto shared = table.FindVertexEntry(1, 0, 0.5);
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->VertexId(), 1);
  ASSERT_EQ(shared->PolygonCount(), 2);
  int32_t id1 = 0, id2 = 0;
  // A vertex lists the identifier pairs of its polygons in the order they were added, returned
  // through the two reference arguments.
  shared->GetPolygonId(0, id1, id2);
  EXPECT_EQ(id1, 3);
  EXPECT_EQ(id2, 0);
  shared->GetPolygonId(1, id1, id2);
  EXPECT_EQ(id1, 4);
  EXPECT_EQ(id2, 1);
  // Valid indexes run from 0 to PolygonCount() - 1, so 2 is the first one refused.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { shared->GetPolygonId(2, id1, id2); }), 9);
  EXPECT_EQ(table.FindVertexEntry(1, 1, 0.5)->VertexId(), 3);
  EXPECT_FALSE(table.FindVertexEntry(1, 1, 0.6));  // same x and y, other z: another point
  // Short arrays: error 9 and nothing added.
  EXPECT_EQ(testing_support::ErrorNumberOf([&] {
              // Three points are announced but y has only two values. The first two points would
              // be complete, so an unchanged count shows that not even these were added.
              table.AddPolygon(5, 0, 3, DoubleArray::FromList({7, 8, 9}), DoubleArray::FromList({7, 8}),
                               DoubleArray::FromList({7, 8, 9}));
            }),
            9);
  EXPECT_EQ(table.GetVertexCount(), 4);
}

// Two points form an edge when their vertices list a common identifier pair, with both numbers
// equal. The order of the points does not matter.
TEST(CAdjacencyTable, FindEdge) {
  CAdjacencyTable table;
  table.AddPolygon(0, 0, 2, DoubleArray::FromList({0, 1}), DoubleArray::FromList({0, 0}), DoubleArray::FromList({0, 0}));
  table.AddPolygon(1, 0, 2, DoubleArray::FromList({1, 1}), DoubleArray::FromList({0, 1}), DoubleArray::FromList({0, 0}));
  table.AddPolygon(1, 5, 2, DoubleArray::FromList({5, 6}), DoubleArray::FromList({0, 0}), DoubleArray::FromList({0, 0}));
  table.AddPolygon(2, 5, 1, DoubleArray::FromList({7}), DoubleArray::FromList({0}), DoubleArray::FromList({0}));
  struct Case {
    double x1, y1, x2, y2;
    bool edge;
  };
  // Vertex (1, 0) lists (0, 0) and (1, 0), so it has an edge to each neighbour, while (0, 0) and
  // (1, 1) share no pair. A point that is not in the table, such as (9, 9), gives false and no
  // error. The last row finds (1, 0) through the tolerance.
  const Case cases[] = {
      {0, 0, 1, 0, true},  {1, 0, 0, 0, true},   {1, 0, 1, 1, true},  {0, 0, 1, 1, false},  // different polygons only
      {0, 0, 9, 9, false}, {5, 0, 6, 0, true},   {6, 0, 7, 0, false},  // (1, 5) and (2, 5): one part differs
      {1, 1e-15, 1, 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(table.FindEdge(c.x1, c.y1, 0, c.x2, c.y2, 0), c.edge) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

TEST(CAdjacencyTable, PointsEqualWithinTheToleranceAreOneVertexAcrossCellBoundaries) {
  // Pairs straddling a 1e-6 step, zero, and both at once; and pairs just too far apart.
  struct Case {
    double x1, y1, z1, x2, y2, z2;
    bool same;
  };
  const double step = 1e-6;
  // Differences up to 2.2e-14 count as equal and 3e-14 does not. The tolerance holds for each
  // coordinate separately: in the third row all three differ by 2e-14, a distance of about
  // 3.5e-14, and the points are still one vertex.
  const Case cases[] = {
      {0.25 * step * 4, 0.3, 0.1, 0.25 * step * 4 - 1e-15, 0.3, 0.1, true},
      {0.000123, 0.5, 0.5, 0.000123 + 2e-14, 0.5, 0.5, true},
      {0.000123 - 1e-14, 0.000456 + 1e-14, 0.7, 0.000123 + 1e-14, 0.000456 - 1e-14, 0.7 + 1e-14, true},
      {-1e-15, 0.2, -1e-15, 1e-15, 0.2, 1e-15, true},
      {0.9, 0.000001, 0.3, 0.9, 0.000001 - 2.2e-14, 0.3, true},
      {0.000123, 0.5, 0.5, 0.000123 + 3e-14, 0.5, 0.5, false},
      {12.000002, 3, 4, 12.000002 + 1.7e-14, 3, 4, true},
  };
  for (const Case& c : cases) {
    CAdjacencyTable table;
    table.AddVertex(1, 0, c.x1, c.y1, c.z1);
    table.AddVertex(2, 0, c.x2, c.y2, c.z2);
    EXPECT_EQ(table.GetVertexCount(), c.same ? 1 : 2) << c.x1 << " " << c.y1;
    if (c.same) {
      // Compares the records themselves: both points must lead to the same one, which then lists
      // both identifiers.
      EXPECT_EQ(table.FindVertexEntry(c.x2, c.y2, c.z2), table.FindVertexEntry(c.x1, c.y1, c.z1));
      EXPECT_EQ(table.FindVertexEntry(c.x1, c.y1, c.z1)->PolygonCount(), 2);
    }
  }
  // Many random pairs just either side of a step, in every coordinate.
  std::mt19937 generator(8);
  std::uniform_int_distribution<int> cell(0, 999'999);
  // At most 1e-14 to either side, so the two points of a pair differ by about 2e-14 at most and
  // stay within the tolerance.
  std::uniform_real_distribution<double> offset(-1e-14, 1e-14);
  CAdjacencyTable table;
  for (int i = 0; i < 2000; ++i) {
    const double x = cell(generator) * step, y = cell(generator) * step, z = cell(generator) * step;
    table.AddVertex(i, 0, x + offset(generator), y + offset(generator), z + offset(generator));
    table.AddVertex(i, 1, x + offset(generator), y + offset(generator), z + offset(generator));
  }
  // One vertex for each pair. This also needs the 2000 base points to be distinct, which is
  // practically certain with a million steps in each coordinate.
  EXPECT_EQ(table.GetVertexCount(), 2000);
}

TEST(CAdjacencyTable, IdentifierArraysGrowBySixAndTheTableWithItsVertices) {
  CAdjacencyTable table;
  for (int i = 0; i < 6; ++i) table.AddVertex(i, -i, 0.5, 0.5, 0.5);
  const auto record = table.FindVertexEntry(0.5, 0.5, 0.5);
  EXPECT_EQ(record->Capacity(), 6);
  // The seventh identifier does not fit into six places. The record fetched before shows the new
  // capacity, so growth happens within the record and does not replace it.
  table.AddVertex(6, -6, 0.5, 0.5, 0.5);
  EXPECT_EQ(record->Capacity(), 12);
  EXPECT_EQ(record->PolygonCount(), 7);
  int32_t id1 = 0, id2 = 0;
  record->GetPolygonId(6, id1, id2);
  EXPECT_EQ(id1, 6);
  EXPECT_EQ(id2, -6);
  EXPECT_EQ(table.GetVertexCount(), 1);

  // 200,000 vertices of a regular grid: each keeps its identifier and is found again.
  CAdjacencyTable big;
  // 447 * 447 = 199,809 vertices, enough to make the table grow.
  const int side = 447;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) big.AddVertex(i, j, i / double(side), j / double(side), 0.25);
  EXPECT_EQ(big.GetVertexCount(), side * side);
  for (int i = 0; i < side; i += 7)
    for (int j = 0; j < side; j += 5) {
      const auto r = big.FindVertexEntry(i / double(side), j / double(side), 0.25);
      ASSERT_TRUE(r);
      // The inner loop runs over j, so the number follows from the order of adding: i = 7 and j =
      // 5 give 7 * 447 + 5 = 3134.
      EXPECT_EQ(r->VertexId(), i * side + j);
    }
}

TEST(CAdjacencyTable, RemoveAllForgetsEverything) {
  CAdjacencyTable table;
  table.AddVertex(1, 1, 0.1, 0.2, 0.3);
  const auto kept = table.FindVertexEntry(0.1, 0.2, 0.3);
  table.AddVertex(2, 2, 0.4, 0.5, 0.6);
  table.RemoveAll();
  EXPECT_EQ(table.GetVertexCount(), 0);
  EXPECT_FALSE(table.FindVertexEntry(0.1, 0.2, 0.3));
  EXPECT_EQ(kept->VertexX(), 0.1);  // a record a caller holds stays readable
  // RemoveAll also unlinks the records, so one that is still held does not lead to others from the
  // emptied table.
  EXPECT_FALSE(kept->NextRecord());
  table.AddVertex(3, 3, 0.4, 0.5, 0.6);
  // Numbering starts again at 0. The same point had number 1 before RemoveAll.
  EXPECT_EQ(table.FindVertexEntry(0.4, 0.5, 0.6)->VertexId(), 0);
}

}  // namespace
