// An owning doubly linked list of line pieces: appending without repeats, insertion and removal,
// and the extraction of one connected polyline.
#pragma once

#include "gridding/CLine.h"

namespace bksurface {

/// The list stores copies of the pieces given to it. Nodes it hands out stay valid as long as
/// somebody holds them, also after the list has dropped them (a dropped node's links are cleared).
class CLineList {
public:
  /// Tolerance of equal coordinates.
  static constexpr double kEpsilon = 2.2204460492503102e-14;

  CLineList() = default;
  CLineList(const CLineList&) = delete;
  CLineList& operator=(const CLineList&) = delete;
  CLineList(CLineList&& other) noexcept;
  CLineList& operator=(CLineList&& other) noexcept;
  ~CLineList() { RemoveAll(); }

  /// Appends a copy unless an equal piece, in either direction, is already held; true when appended.
  bool Add(const CLine& line);
  /// Inserts a copy before the head.
  void AddHead(const CLine& line);
  /// Appends a copy after the tail.
  void AddTail(const CLine& line);
  /// Appends copies of all pieces of `list`, head to tail.
  void AddListTail(const CLineList& list);
  /// Moves the pieces of `list` themselves, in their order, after the tail (MoveListTail) or before
  /// the head (MoveListHead); `list` is left empty. Nothing for the list itself.
  void MoveListTail(CLineList& list);
  void MoveListHead(CLineList& list);
  /// The head piece, or empty.
  CLinePtr GetHead() const { return head_; }
  /// The piece after `node`, or empty.
  static CLinePtr GetNext(const CLine& node) { return node.Next; }
  /// The piece before `node`, or empty.
  static CLinePtr GetPrev(const CLine& node) { return node.Prev.lock(); }
  /// The tail piece, or empty.
  CLinePtr GetTail() const { return tail_; }
  /// Whether the list holds no piece.
  bool IsEmpty() const { return head_ == nullptr; }
  /// Unlinks `node`, which must be a piece of this list.
  void Remove(const CLinePtr& node);
  /// Removes every piece, head first.
  void RemoveAll();
  /// Unlinks the head piece; the list must not be empty.
  void RemoveHead();
  /// Unlinks the tail piece; the list must not be empty.
  void RemoveTail();
  /// Moves one connected polyline, the one through the head, into a new list: every piece oriented
  /// from the new list's head to its tail. Pieces that do not connect stay here.
  CLineList ExtractConnectedLine();

private:
  CLinePtr head_;
  CLinePtr tail_;
};

}  // namespace bksurface
