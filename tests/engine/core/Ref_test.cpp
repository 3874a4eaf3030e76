// Reference counting: taking ownership is spelled out, and reset() hands it over safely.
#include "engine/core/Ref.h"

#include <gtest/gtest.h>

#include <type_traits>

using eng::Ref;
using eng::RefPtr;

namespace {

// Counts its deletions.
class Counted : public Ref {
  public:
    explicit Counted(int& deleted) : deleted_(deleted) {}
    ~Counted() override { ++deleted_; }

  private:
    int& deleted_;
};

// A raw pointer never turns into an owner unseen: no `RefPtr<T> p = raw;`, no `p = raw;`.
static_assert(!std::is_convertible_v<Counted*, RefPtr<Counted>>);
static_assert(!std::is_assignable_v<RefPtr<Counted>&, Counted*>);
static_assert(std::is_constructible_v<RefPtr<Counted>, Counted*>);

TEST(RefPtr, ResetHandsOwnershipOverAndKeepsTheObjectItAlreadyHolds) {
    int deleted = 0;
    RefPtr<Counted> p(new Counted(deleted));
    Counted* first = p.get();

    p.reset(first);  // the only owner: released after the retain, so it lives on
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(p.get(), first);
    EXPECT_EQ(first->getReferenceCount(), 1u);

    Counted* second = new Counted(deleted);
    p.reset(second);
    EXPECT_EQ(deleted, 1);  // the first had no other owner
    EXPECT_EQ(second->getReferenceCount(), 1u);

    RefPtr<Counted> other(second);
    p.reset();
    EXPECT_EQ(p.get(), nullptr);
    EXPECT_EQ(deleted, 1);  // `other` still owns it
    EXPECT_EQ(second->getReferenceCount(), 1u);
}

}  // namespace
