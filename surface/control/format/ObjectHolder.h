// CObjectHolder: how a child reaches its owner without holding it. The owner creates the holder,
// answers its ObjectRequest with itself and hands the holder, never itself, to its children; a
// child asks GetObject when it needs the owner and uses the answer at once. The owner owns its
// children and the holder, a child only shares the holder, so no reference cycle keeps a tree
// alive, and once the owner is gone the holder answers nothing.
#pragma once

#include <memory>

#include "platform/Event.h"

namespace bksurface {

/// Base of every object that answers through a holder; a child casts the answer to the interface
/// it needs of its owner (a View to IViewDataSet).
class HeldObject {
public:
  virtual ~HeldObject() = default;
};

class CObjectHolder {
public:
  /// Raised by GetObject with an empty reference; the owner's handler puts itself there.
  platform::Event<HeldObject*&> ObjectRequest;

  /// The owner, or nullptr when nobody answered (the owner is gone or never bound).
  HeldObject* GetObject() const {
    HeldObject* object = nullptr;
    ObjectRequest.Raise(object);
    return object;
  }
};

/// The owner's side: creates the holder, answers its requests with the owner while it lives and
/// stops answering when it goes. Keep it as a member of the owner.
class HolderAnswer {
public:
  explicit HolderAnswer(HeldObject* owner)
      : holder_(std::make_shared<CObjectHolder>()),
        token_(holder_->ObjectRequest.Subscribe([owner](HeldObject*& object) { object = owner; })) {}
  ~HolderAnswer() { holder_->ObjectRequest.Unsubscribe(token_); }
  HolderAnswer(const HolderAnswer&) = delete;
  HolderAnswer& operator=(const HolderAnswer&) = delete;

  /// The holder to hand to children.
  const std::shared_ptr<CObjectHolder>& Holder() const noexcept { return holder_; }

private:
  std::shared_ptr<CObjectHolder> holder_;
  platform::Event<HeldObject*&>::Token token_;
};

}  // namespace bksurface
