// The object holder: a child reaches its owner while the owner lives and never keeps it alive.
#include <gtest/gtest.h>

#include <memory>

#include "format/ObjectHolder.h"

using bksurface::CObjectHolder;
using bksurface::HolderAnswer;

namespace {

class Owner {
public:
  Owner() : answer_(this) {}
  const std::shared_ptr<CObjectHolder<Owner>>& GetHolder() const { return answer_.Holder(); }

private:
  HolderAnswer<Owner> answer_;
};

// A child as the host may keep it after its owner has gone.
struct Child {
  std::shared_ptr<CObjectHolder<Owner>> holder;
};

TEST(ObjectHolder, AnswersTheOwnerWhileItLivesAndNothingAfter) {
  auto owner = std::make_shared<Owner>();
  std::weak_ptr<Owner> watch = owner;
  Child child{owner->GetHolder()};
  EXPECT_EQ(child.holder->GetObject(), owner.get());
  EXPECT_EQ(child.holder->GetObject(), owner.get());  // asked again, the same answer
  owner.reset();
  EXPECT_TRUE(watch.expired());  // the child's holder did not keep the owner alive
  EXPECT_EQ(child.holder->GetObject(), nullptr);
}

TEST(ObjectHolder, AHolderNobodyAnswersGivesNothing) {
  CObjectHolder<Owner> holder;
  EXPECT_EQ(holder.GetObject(), nullptr);
}

}  // namespace
