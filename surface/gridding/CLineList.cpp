// Line pieces and line lists.
#include "gridding/CLineList.h"

#include <cmath>
#include <utility>

namespace bksurface {

namespace {

// Implements line pieces and the doubly linked list that owns them. Ownership runs forward only:
// the head and each Next hold a node, Prev merely observes, so no cycle of references keeps a
// dropped list alive. Every insertion stores a copy, while the MoveList methods relink the nodes
// themselves. ExtractConnectedLine builds on insertion and removal to turn unordered pieces into
// one oriented polyline, with the comparisons below deciding which ends meet.
bool Same(double a, double b) { return std::fabs(a - b) < CLineList::kEpsilon; }
bool SamePoint(double x1, double y1, double z1, double x2, double y2, double z2) {
  return Same(x1, x2) && Same(y1, y2) && Same(z1, z2);
}

CLine Reversed(const CLine& line) {
  CLine r(line);
  std::swap(r.X1, r.X2);
  std::swap(r.Y1, r.Y2);
  std::swap(r.Z1, r.Z2);
  return r;
}

// A node leaving its list keeps no links, so that it holds nothing of the list alive.
void Detach(CLine& node) {
  node.Next.reset();
  node.Prev.reset();
}

}  // namespace

CLine::~CLine() {
  // Free the following run iteratively: a long list must not unwind through one destructor call per piece.
  CLinePtr next = std::move(Next);
  // Each piece gives up its Next before it is released, so its own destructor finds nothing to
  // free. The loop stops at a piece that somebody else holds, because that holder keeps the rest
  // of the run alive.
  while (next && next.use_count() == 1) {
    CLinePtr after = std::move(next->Next);
    next.reset();
    next = std::move(after);
  }
}

void CLine::CopyFrom(const CLine& source) {
  X1 = source.X1;
  Y1 = source.Y1;
  Z1 = source.Z1;
  X2 = source.X2;
  Y2 = source.Y2;
  Z2 = source.Z2;
  OutsideDataHull = source.OutsideDataHull;
  OutsideUserHull = source.OutsideUserHull;
}

CLineList::CLineList(CLineList&& other) noexcept
    : head_(std::move(other.head_)), tail_(std::move(other.tail_)) {}

CLineList& CLineList::operator=(CLineList&& other) noexcept {
  if (this != &other) {
    RemoveAll();
    head_ = std::move(other.head_);
    tail_ = std::move(other.tail_);
  }
  return *this;
}

bool CLineList::Add(const CLine& line) {
  // Compares against every piece held, so filling a list through Add takes time that grows with
  // the square of its length. AddTail skips this search.
  for (CLine* node = head_.get(); node != nullptr; node = node->Next.get()) {
    const bool forward = SamePoint(node->X1, node->Y1, node->Z1, line.X1, line.Y1, line.Z1) &&
                         SamePoint(node->X2, node->Y2, node->Z2, line.X2, line.Y2, line.Z2);
    const bool backward = SamePoint(node->X1, node->Y1, node->Z1, line.X2, line.Y2, line.Z2) &&
                          SamePoint(node->X2, node->Y2, node->Z2, line.X1, line.Y1, line.Z1);
    if (forward || backward) return false;
  }
  AddTail(line);
  return true;
}

void CLineList::AddHead(const CLine& line) {
  auto node = std::make_shared<CLine>(line);
  if (!head_) {
    head_ = tail_ = node;
    return;
  }
  node->Next = head_;
  head_->Prev = node;
  head_ = std::move(node);
}

void CLineList::AddTail(const CLine& line) {
  auto node = std::make_shared<CLine>(line);
  if (tail_) {
    node->Prev = tail_;
    tail_->Next = node;
  } else {
    head_ = node;
  }
  tail_ = std::move(node);
}

void CLineList::AddListTail(const CLineList& list) {
  // Walk to the end first, so that a list appended to itself is copied once.
  const CLine* last = list.tail_.get();
  for (const CLine* node = list.head_.get(); node != nullptr; node = node->Next.get()) {
    AddTail(*node);
    if (node == last) break;
  }
}

void CLineList::RemoveHead() {
  CLinePtr old = std::move(head_);
  // A single piece is both head and tail, so the tail reference must go too or the list would keep
  // the removed piece alive.
  if (!old->Next) {
    tail_.reset();
  } else {
    head_ = old->Next;
    head_->Prev.reset();
  }
  Detach(*old);
}

void CLineList::RemoveTail() {
  CLinePtr old = tail_;
  CLinePtr previous = old->Prev.lock();
  if (!previous) {
    head_.reset();
    tail_.reset();
  } else {
    tail_ = previous;
    tail_->Next.reset();
  }
  Detach(*old);
}

void CLineList::Remove(const CLinePtr& node) {
  if (node == head_) {
    RemoveHead();
  } else if (node == tail_) {
    RemoveTail();
  } else {
    const CLinePtr keep = node;  // the caller's reference may be the one the links hold
    // A piece that is neither head nor tail has neighbours on both sides, so neither link needs a
    // null test here.
    CLinePtr previous = keep->Prev.lock();
    previous->Next = keep->Next;
    keep->Next->Prev = previous;
    Detach(*keep);
  }
}

void CLineList::RemoveAll() {
  // Head first, each piece unlinked as RemoveHead leaves it, the links moved rather than copied.
  CLinePtr node = std::move(head_);
  tail_.reset();
  while (node) {
    // The link is taken out before the piece is released; a piece that a caller still holds is
    // thus left without links.
    CLinePtr next = std::move(node->Next);
    node->Prev.reset();
    node = std::move(next);
  }
}

void CLineList::MoveListTail(CLineList& list) {
  if (&list == this || !list.head_) return;
  if (tail_) {
    // The back link is set first because the next statement empties list.head_.
    list.head_->Prev = tail_;
    tail_->Next = std::move(list.head_);
  } else {
    head_ = std::move(list.head_);
  }
  tail_ = std::move(list.tail_);
}

void CLineList::MoveListHead(CLineList& list) {
  if (&list == this || !list.head_) return;
  if (head_) {
    head_->Prev = list.tail_;
    list.tail_->Next = std::move(head_);
  } else {
    tail_ = std::move(list.tail_);
  }
  head_ = std::move(list.head_);
  // When this list already had pieces, the other tail was only copied into the back link, so it is
  // cleared here to leave the other list empty.
  list.tail_.reset();
}

CLineList CLineList::ExtractConnectedLine() {
  CLineList result;
  if (IsEmpty()) return result;
  result.AddHead(*head_);
  RemoveHead();
  CLinePtr candidate = head_;
  // Grows the polyline at both ends, reversing a piece when its far end is the one that touches.
  // From 0-1, 2-3, 2-1 the start is 0-1; 2-3 does not fit, 2-1 is appended as 1-2, and then 2-3
  // fits, giving 0-1-2-3.
  while (candidate) {
    const CLine& first = *result.head_;
    const CLine& last = *result.tail_;
    const CLine& c = *candidate;
    if (SamePoint(c.X1, c.Y1, c.Z1, last.X2, last.Y2, last.Z2)) {
      result.AddTail(c);
    } else if (SamePoint(c.X2, c.Y2, c.Z2, last.X2, last.Y2, last.Z2)) {
      result.AddTail(Reversed(c));
    } else if (SamePoint(c.X1, c.Y1, c.Z1, first.X1, first.Y1, first.Z1)) {
      result.AddHead(Reversed(c));
    } else if (SamePoint(c.X2, c.Y2, c.Z2, first.X1, first.Y1, first.Z1)) {
      result.AddHead(c);
    } else {
      candidate = candidate->Next;
      continue;
    }
    Remove(candidate);
    // Starts again from the head, since pieces passed over earlier may touch the new end.
    candidate = head_;
  }
  return result;
}

}  // namespace bksurface
