// Line pieces and line lists: copies stored, appending without repeats, removal by identity,
// extraction of connected polylines, pieces moved between lists, nodes that outlive their list,
// and long lists.
#include "gridding/CLineList.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using bksurface::CLine;
using bksurface::CLineList;
using bksurface::CLinePtr;

CLine Piece(double x1, double y1, double x2, double y2, double z1 = 0, double z2 = 0) {
  CLine line;
  line.X1 = x1;
  line.Y1 = y1;
  line.Z1 = z1;
  line.X2 = x2;
  line.Y2 = y2;
  line.Z2 = z2;
  return line;
}

// The pieces of a list, head to tail, as (x1, y1, x2, y2).
std::vector<std::array<double, 4>> Contents(const CLineList& list) {
  std::vector<std::array<double, 4>> pieces;
  for (CLinePtr node = list.GetHead(); node; node = CLineList::GetNext(*node))
    pieces.push_back({node->X1, node->Y1, node->X2, node->Y2});
  return pieces;
}

// Walking back from the tail gives the same pieces reversed.
bool LinksAgree(const CLineList& list) {
  std::vector<const CLine*> forward, backward;
  for (CLinePtr node = list.GetHead(); node; node = CLineList::GetNext(*node)) forward.push_back(node.get());
  for (CLinePtr node = list.GetTail(); node; node = CLineList::GetPrev(*node)) backward.push_back(node.get());
  return std::vector<const CLine*>(backward.rbegin(), backward.rend()) == forward;
}

TEST(CLineList, StoresCopiesAtEitherEnd) {
  CLineList list;
  EXPECT_TRUE(list.IsEmpty());
  CLine line = Piece(0, 0, 1, 0);
  line.OutsideUserHull = true;
  list.AddTail(line);
  line.X1 = 7;  // changing the argument afterwards leaves the list alone
  list.AddHead(Piece(-1, 0, 0, 0));
  list.AddTail(Piece(1, 0, 2, 0));
  EXPECT_EQ(Contents(list), (std::vector<std::array<double, 4>>{{-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 2, 0}}));
  EXPECT_TRUE(LinksAgree(list));
  const CLinePtr middle = CLineList::GetNext(*list.GetHead());
  EXPECT_TRUE(middle->OutsideUserHull);
  EXPECT_FALSE(middle->OutsideDataHull);
  EXPECT_NE(middle.get(), &line);
  // A copy of a piece in a list sits in no list.
  const CLine copy(*middle);
  EXPECT_FALSE(copy.Next);
  EXPECT_FALSE(copy.Prev.lock());
  EXPECT_EQ(copy.X1, 0.0);
  EXPECT_TRUE(copy.OutsideUserHull);
  CLine target = Piece(9, 9, 9, 9);
  target.CopyFrom(*middle);
  EXPECT_EQ(target.X2, 1.0);
  EXPECT_TRUE(target.OutsideUserHull);

  CLineList other;
  other.AddListTail(list);
  other.AddListTail(other);  // a list appended to itself is copied once
  EXPECT_EQ(Contents(other).size(), 6u);
  EXPECT_TRUE(LinksAgree(other));
}

TEST(CLineList, AddRefusesEqualPiecesInEitherDirection) {
  struct Case {
    CLine piece;
    bool added;
  };
  const Case cases[] = {
      {Piece(0, 0, 1, 1, 0.5, 0.5), false},
      {Piece(1, 1, 0, 0, 0.5, 0.5), false},
      {Piece(1e-14, 0, 1, 1 - 1e-14, 0.5, 0.5), false},
      {Piece(2.3e-14, 0, 1, 1, 0.5, 0.5), true},
      {Piece(0, 0, 1, 1, 0.5, 0.6), true},
      {Piece(0, 0, 1, 2, 0.5, 0.5), true},
  };
  for (const Case& c : cases) {
    CLineList list;
    list.AddTail(Piece(5, 5, 6, 6));
    list.AddTail(Piece(0, 0, 1, 1, 0.5, 0.5));
    EXPECT_EQ(list.Add(c.piece), c.added) << c.piece.X1 << " " << c.piece.Z2;
    EXPECT_EQ(Contents(list).size(), c.added ? 3u : 2u);
  }
}

TEST(CLineList, RemoveByIdentity) {
  CLineList list;
  for (int i = 0; i < 4; ++i) list.AddTail(Piece(i, 0, i + 1, 0));
  const CLinePtr second = CLineList::GetNext(*list.GetHead());
  list.Remove(second);
  EXPECT_EQ(Contents(list), (std::vector<std::array<double, 4>>{{0, 0, 1, 0}, {2, 0, 3, 0}, {3, 0, 4, 0}}));
  EXPECT_TRUE(LinksAgree(list));
  // The removed node is still valid for its holder and sits in no list.
  EXPECT_EQ(second->X1, 1.0);
  EXPECT_FALSE(second->Next);
  EXPECT_FALSE(second->Prev.lock());
  list.Remove(list.GetTail());
  list.Remove(list.GetHead());
  EXPECT_EQ(Contents(list), (std::vector<std::array<double, 4>>{{2, 0, 3, 0}}));
  EXPECT_EQ(list.GetHead(), list.GetTail());
  list.Remove(list.GetHead());
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_FALSE(list.GetTail());
  // An equal piece that is not the node itself is not the node: Remove goes by identity.
  list.AddTail(Piece(0, 0, 1, 0));
  list.AddTail(Piece(0, 0, 1, 0));
  const CLinePtr tail = list.GetTail();
  list.Remove(tail);
  EXPECT_EQ(Contents(list).size(), 1u);
  EXPECT_NE(list.GetHead(), tail);
}

TEST(CLineList, ExtractConnectedLine) {
  // Two separate polylines, pieces shuffled and some pointing the wrong way: (0,0)-(1,0)-(2,0)-(3,0)
  // through the head, and (10,0)-(11,0)-(12,0).
  CLineList list;
  CLine flagged = Piece(3, 0, 2, 0);
  flagged.OutsideDataHull = true;
  list.AddTail(Piece(1, 0, 2, 0));
  list.AddTail(Piece(11, 0, 10, 0));
  list.AddTail(flagged);
  list.AddTail(Piece(12, 0, 11, 0));
  list.AddTail(Piece(1, 0, 0, 0));
  CLineList first = list.ExtractConnectedLine();
  EXPECT_EQ(Contents(first), (std::vector<std::array<double, 4>>{{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 0}}));
  EXPECT_TRUE(first.GetTail()->OutsideDataHull);  // reversed, flags kept
  EXPECT_TRUE(LinksAgree(first));
  EXPECT_EQ(Contents(list), (std::vector<std::array<double, 4>>{{11, 0, 10, 0}, {12, 0, 11, 0}}));
  CLineList second = list.ExtractConnectedLine();
  EXPECT_EQ(Contents(second), (std::vector<std::array<double, 4>>{{12, 0, 11, 0}, {11, 0, 10, 0}}));
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_TRUE(list.ExtractConnectedLine().IsEmpty());
  // A closed loop comes out whole, every piece head to tail.
  CLineList loop;
  loop.AddTail(Piece(0, 0, 1, 0));
  loop.AddTail(Piece(0, 1, 1, 1));
  loop.AddTail(Piece(1, 1, 1, 0));
  loop.AddTail(Piece(0, 0, 0, 1));
  const CLineList closed = loop.ExtractConnectedLine();
  const auto pieces = Contents(closed);
  ASSERT_EQ(pieces.size(), 4u);
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i][2], pieces[i + 1][0]);
    EXPECT_EQ(pieces[i][3], pieces[i + 1][1]);
  }
}

// The pieces themselves move, in their order, to either end of an empty or a filled list; links
// agree both ways afterwards, the source is empty and usable, and a list moved into itself stays.
TEST(CLineList, MovesThePiecesOfAListToEitherEnd) {
  struct Case {
    bool atTail;
    int targetPieces, movedPieces;
  };
  for (const Case c : {Case{true, 0, 1}, Case{true, 2, 1}, Case{true, 2, 3}, Case{true, 2, 0}, Case{false, 0, 2},
                       Case{false, 2, 1}, Case{false, 1, 3}, Case{false, 2, 0}}) {
    SCOPED_TRACE(::testing::Message() << (c.atTail ? "tail " : "head ") << c.targetPieces << " + " << c.movedPieces);
    CLineList target, moved;
    std::vector<std::array<double, 4>> before, pieces;
    for (int i = 0; i < c.targetPieces; ++i) target.AddTail(Piece(i, 0, i + 1, 0));
    for (int i = 0; i < c.movedPieces; ++i) moved.AddTail(Piece(10 + i, 1, 11 + i, 1));
    const CLinePtr firstMoved = moved.GetHead();
    before = Contents(target);
    pieces = Contents(moved);
    if (c.atTail)
      target.MoveListTail(moved);
    else
      target.MoveListHead(moved);
    std::vector<std::array<double, 4>> expected = c.atTail ? before : pieces;
    for (const auto& p : c.atTail ? pieces : before) expected.push_back(p);
    EXPECT_EQ(Contents(target), expected);
    EXPECT_TRUE(LinksAgree(target));
    EXPECT_TRUE(moved.IsEmpty());
    EXPECT_FALSE(moved.GetTail());
    if (firstMoved) {
      // The very node, not a copy.
      bool found = false;
      for (CLinePtr node = target.GetHead(); node; node = CLineList::GetNext(*node)) found = found || node == firstMoved;
      EXPECT_TRUE(found);
    }
    moved.AddTail(Piece(5, 5, 6, 6));
    EXPECT_EQ(Contents(moved).size(), 1u);
    target.MoveListTail(target);
    target.MoveListHead(target);
    EXPECT_EQ(Contents(target), expected);
  }
}

TEST(CLineList, NodesOutliveTheirListAndLongListsFreeWithoutDeepRecursion) {
  CLinePtr held;
  {
    CLineList list;
    for (int i = 0; i < 1'000'000; ++i) list.AddTail(Piece(i, 0, i + 1, 0));
    held = CLineList::GetNext(*CLineList::GetNext(*list.GetHead()));
  }
  ASSERT_TRUE(held);
  EXPECT_EQ(held->X1, 2.0);
  EXPECT_FALSE(held->Next);
  EXPECT_TRUE(held->Prev.expired());
  // Emptied, the list lets go of its pieces the same way.
  CLineList emptied;
  for (int i = 0; i < 3; ++i) emptied.AddTail(Piece(i, 0, i + 1, 0));
  const CLinePtr middle = CLineList::GetNext(*emptied.GetHead());
  emptied.RemoveAll();
  EXPECT_TRUE(emptied.IsEmpty());
  EXPECT_FALSE(emptied.GetTail());
  EXPECT_FALSE(middle->Next);
  EXPECT_TRUE(middle->Prev.expired());
  EXPECT_EQ(middle.use_count(), 1);
  // A long chain of pieces built by hand, outside any list, also frees piece by piece (freed
  // recursively, a million pieces would overflow the stack).
  auto head = std::make_shared<CLine>();
  CLine* last = head.get();
  for (int i = 0; i < 1'000'000; ++i) {
    last->Next = std::make_shared<CLine>();
    last = last->Next.get();
  }
  head.reset();
  // Moving a list moves its pieces.
  CLineList a;
  a.AddTail(Piece(0, 0, 1, 1));
  CLineList b = std::move(a);
  EXPECT_EQ(Contents(b).size(), 1u);
}

}  // namespace
