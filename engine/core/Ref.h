#pragma once
// Intrusive reference counting. An object starts with a count of 0; the first RefPtr that holds it
// takes it to 1, and the last one to let go deletes it. Parents own children through RefPtr;
// lookups hand out plain non-owning pointers.
#include <cstdint>
#include <utility>

#include "engine/core/Assert.h"

namespace eng {

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    /// Adds one owner.
    void retain() { ++refCount_; }
    /// Drops one owner; deletes the object when none is left.
    void release() {
        ENG_ASSERT(refCount_ > 0, "release of an object nobody owns");
        if (--refCount_ == 0) delete this;
    }
    /// Number of owners.
    [[nodiscard]] uint32_t getReferenceCount() const { return refCount_; }

  protected:
    Ref() = default;

  private:
    uint32_t refCount_ = 0;
};

/// An owning pointer to a Ref-counted object.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    explicit RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) {
        if (p_) p_->retain();
    }
    ~RefPtr() {
        if (p_) p_->release();
    }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    /// Owns `p` in place of the object held (null: nothing); `p` is retained before the old one is
    /// released, so resetting to the object already held keeps it.
    void reset(T* p = nullptr) {
        RefPtr held(p);
        std::swap(p_, held.p_);
    }

    [[nodiscard]] T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    operator T*() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

/// Allocates T, runs its init(args...) and returns it owned, or null when init fails.
template <class T, class... Args>
RefPtr<T> makeInit(Args&&... args) {
    RefPtr<T> obj(new T());
    if (!obj->init(std::forward<Args>(args)...)) return nullptr;
    return obj;
}

}  // namespace eng
