// Vertex adjacency table.
#include "gridding/CAdjacencyTable.h"

#include <array>
#include <cmath>

#include "gridding/PointCells.h"

namespace bksurface {

namespace {

// Merges points that coincide within a tolerance into numbered vertex records, each listing the
// identifier pairs of the polygons using it. AddPolygon hands its points to AddVertex, which files
// a new record only when Find has no match; FindEdge compares the lists of two records. ChainOf
// masks the low bits of a cell key, so the number of chains has to start as a power of two and may
// only be doubled.
constexpr std::size_t kFirstChains = 1024;

using point_cells::Cell;
using point_cells::CellOf;
using point_cells::KeyOf;

bool Same(double a, double b) { return std::fabs(a - b) < CAdjacencyTable::kEpsilon; }

}  // namespace

CAdjacencyRecord::~CAdjacencyRecord() { next_.reset(); }

void CAdjacencyRecord::AddPolygonId(int32_t id1, int32_t id2) {
  if (polygonCount_ == capacity_) {
    // Capacity is an upper index, so the arrays hold one slot more: the seventh identifier raises
    // it from 6 to 12 and the arrays to 13 slots.
    capacity_ += 6;
    first_.resize(static_cast<std::size_t>(capacity_) + 1);
    second_.resize(static_cast<std::size_t>(capacity_) + 1);
  }
  first_[static_cast<std::size_t>(polygonCount_)] = id1;
  second_[static_cast<std::size_t>(polygonCount_)] = id2;
  ++polygonCount_;
}

void CAdjacencyRecord::GetPolygonId(int32_t index, int32_t& id1, int32_t& id2) const {
  // SetPolygonCount can put the count above what is stored, so the array size is checked as well.
  if (index < 0 || index >= polygonCount_ || static_cast<std::size_t>(index) >= first_.size())
    platform::RaiseSubscriptOutOfRange();
  id1 = first_[static_cast<std::size_t>(index)];
  id2 = second_[static_cast<std::size_t>(index)];
}

CAdjacencyTable::CAdjacencyTable() : chains_(kFirstChains) {}

void CAdjacencyTable::AddPolygon(int32_t id1, int32_t id2, int32_t pointCount, const platform::DoubleArray& x,
                                 const platform::DoubleArray& y, const platform::DoubleArray& z) {
  if (pointCount <= 0) return;
  for (const platform::DoubleArray* a : {&x, &y, &z})
    if (!a->Contains(0) || !a->Contains(pointCount - 1)) platform::RaiseSubscriptOutOfRange();
  for (int32_t i = 0; i < pointCount; ++i) AddVertex(id1, id2, x(i), y(i), z(i));
}

CAdjacencyRecordPtr CAdjacencyTable::FindInChain(uint64_t key, double x, double y, double z) const {
  // Different cells can share a chain, so the coordinates decide the match, not the key.
  for (const CAdjacencyRecordPtr* r = &chains_[ChainOf(key)]; *r; r = &(*r)->next_)
    if (Same((*r)->x_, x) && Same((*r)->y_, y) && Same((*r)->z_, z)) return *r;
  return nullptr;
}

CAdjacencyRecordPtr CAdjacencyTable::Find(double x, double y, double z) const {
  const Cell cx = CellOf(x), cy = CellOf(y), cz = CellOf(z);
  // The point's own cell, then the neighbouring cells it lies close enough to.
  const std::array<int64_t, 2> xs = {cx.index, cx.index + cx.alternative};
  const std::array<int64_t, 2> ys = {cy.index, cy.index + cy.alternative};
  const std::array<int64_t, 2> zs = {cz.index, cz.index + cz.alternative};
  // A zero alternative means no neighbour to search on that axis. The loops therefore try one cell
  // for most points' simplest case and up to eight when all three axes have an alternative.
  for (int i = 0; i < (cx.alternative != 0 ? 2 : 1); ++i)
    for (int j = 0; j < (cy.alternative != 0 ? 2 : 1); ++j)
      for (int k = 0; k < (cz.alternative != 0 ? 2 : 1); ++k)
        if (CAdjacencyRecordPtr found = FindInChain(KeyOf(xs[i], ys[j], zs[k]), x, y, z)) return found;
  return nullptr;
}

CAdjacencyRecordPtr CAdjacencyTable::AddVertex(int32_t id1, int32_t id2, double x, double y, double z) {
  CAdjacencyRecordPtr record = Find(x, y, z);
  if (!record) {
    record = std::make_shared<CAdjacencyRecord>();
    record->x_ = x;
    record->y_ = y;
    record->z_ = z;
    record->vertexId_ = vertexCount_++;
    // The record is filed under its own cell only; Find covers the neighbours. Later points that
    // match it leave its coordinates unchanged.
    record->key_ = KeyOf(CellOf(x).index, CellOf(y).index, CellOf(z).index);
    CAdjacencyRecordPtr& head = chains_[ChainOf(record->key_)];
    record->next_ = std::move(head);
    head = record;
    // Growing comes after linking, so the new record is moved with the others; vertex 1025 takes
    // the table from 1024 to 2048 chains. The reference head is invalid from here on.
    if (static_cast<std::size_t>(vertexCount_) > chains_.size()) Grow();
  }
  record->AddPolygonId(id1, id2);
  return record;
}

void CAdjacencyTable::Grow() {
  std::vector<CAdjacencyRecordPtr> old(chains_.size() * 2);
  // The swap has to come before any ChainOf call, which masks by the size of chains_.
  old.swap(chains_);
  for (CAdjacencyRecordPtr& head : old) {
    // Move each chain's records over one by one, keeping their order within a chain.
    std::vector<CAdjacencyRecordPtr> records;
    for (CAdjacencyRecordPtr r = std::move(head); r;) {
      CAdjacencyRecordPtr next = std::move(r->next_);
      records.push_back(std::move(r));
      r = std::move(next);
    }
    // Records are pushed at the front of their new chain, so going backwards keeps their order: C,
    // B, A pushed in turn reads A, B, C.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
      CAdjacencyRecordPtr& target = chains_[ChainOf((*it)->key_)];
      (*it)->next_ = std::move(target);
      target = std::move(*it);
    }
  }
}

void CAdjacencyTable::Reserve(int32_t vertices) {
  // For 5000 vertices the chains double from 1024 to 8192. RemoveAll drops back to 1024, so a
  // reservation has to follow it.
  while (vertices > 0 && chains_.size() < static_cast<std::size_t>(vertices) && chains_.size() < (std::size_t{1} << 26))
    Grow();
}

CAdjacencyRecordPtr CAdjacencyTable::FindVertexEntry(double x, double y, double z) const { return Find(x, y, z); }

bool CAdjacencyTable::FindEdge(double x1, double y1, double z1, double x2, double y2, double z2) const {
  const CAdjacencyRecordPtr a = Find(x1, y1, z1);
  if (!a) return false;
  const CAdjacencyRecordPtr b = Find(x2, y2, z2);
  if (!b) return false;
  // A shared identifier pair is the whole test, so opposite corners of one quadrilateral also
  // count.
  for (int32_t i = 0; i < a->polygonCount_; ++i)
    for (int32_t j = 0; j < b->polygonCount_; ++j)
      if (a->first_[static_cast<std::size_t>(i)] == b->first_[static_cast<std::size_t>(j)] &&
          a->second_[static_cast<std::size_t>(i)] == b->second_[static_cast<std::size_t>(j)])
        return true;
  return false;
}

void CAdjacencyTable::RemoveAll() {
  for (CAdjacencyRecordPtr& head : chains_) {
    CAdjacencyRecordPtr r = std::move(head);
    while (r) {
      // Unlinking the successor before releasing a record keeps destruction flat; otherwise each
      // destructor would run the next one inside itself, as deep as the chain is long.
      CAdjacencyRecordPtr next = std::move(r->next_);
      r = std::move(next);
    }
  }
  chains_.assign(kFirstChains, nullptr);
  vertexCount_ = 0;
}

}  // namespace bksurface
