// CObjectHolder: how a child reaches its owner without holding it. The owner creates the holder,
// answers its ObjectRequest with itself and hands the holder, never itself, to its children; a
// child asks GetObject when it needs the owner and uses the answer at once. The owner owns its
// children and the holder, a child only shares the holder, so no reference cycle keeps a tree
// alive, and once the owner is gone the holder answers nothing. A holder is typed by what the
// child sees of its owner (a View its data set as IViewDataSet, an Axis its Axes), so the answer
// needs no cast.
#pragma once

#include <memory>

#include "platform/Event.h"

namespace bksurface {

template <class Owner>
class CObjectHolder {
public:
  /// Raised by GetObject with an empty reference; the owner's handler puts itself there.
  platform::Event<Owner*&> ObjectRequest;

  /// The owner, or nullptr when nobody answered (the owner is gone or never bound).
  Owner* GetObject() const {
    Owner* object = nullptr;
    ObjectRequest.Raise(object);
    return object;
  }
};

/// The owner's side: creates the holder, answers its requests with the owner while it lives and
/// stops answering when it goes. Keep it as a member of the owner.
template <class Owner>
class HolderAnswer {
public:
  explicit HolderAnswer(Owner* owner)
      : holder_(std::make_shared<CObjectHolder<Owner>>()),
        token_(holder_->ObjectRequest.Subscribe([owner](Owner*& object) { object = owner; })) {}
  ~HolderAnswer() { holder_->ObjectRequest.Unsubscribe(token_); }
  HolderAnswer(const HolderAnswer&) = delete;
  HolderAnswer& operator=(const HolderAnswer&) = delete;

  /// The holder to hand to children.
  const std::shared_ptr<CObjectHolder<Owner>>& Holder() const noexcept { return holder_; }

private:
  std::shared_ptr<CObjectHolder<Owner>> holder_;
  typename platform::Event<Owner*&>::Token token_;
};

}  // namespace bksurface
