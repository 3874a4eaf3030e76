#pragma once
#include <cstddef>
#include <vector>

/// The recorded path of a head, newest entry first: a ring that grows by doubling and never shrinks,
/// so a moving snake records and trims its path without allocating.
template <class T>
class PathTrack {
  public:
    /// Entries held.
    [[nodiscard]] size_t size() const { return count_; }
    [[nodiscard]] bool empty() const { return count_ == 0; }
    /// Entry i, 0 being the newest. i must be below size().
    [[nodiscard]] const T& operator[](size_t i) const { return buf_[(head_ + i) & mask_]; }
    /// The newest entry. The track must not be empty.
    [[nodiscard]] const T& front() const { return buf_[head_]; }
    /// Records a new newest entry.
    void push_front(const T& v) {
        if (count_ == buf_.size()) grow();
        head_ = (head_ + mask_) & mask_;
        buf_[head_] = v;
        ++count_;
    }
    /// Drops the oldest entries until at most n are held.
    void trim(size_t n) {
        if (count_ > n) count_ = n;
    }
    void clear() { count_ = 0; }
    /// Room for at least n entries without growing.
    void reserve(size_t n) {
        while (buf_.size() < n) grow();
    }

  private:
    void grow() {
        size_t cap = buf_.empty() ? 16 : buf_.size() * 2;
        std::vector<T> next(cap);
        for (size_t i = 0; i < count_; ++i) next[i] = (*this)[i];
        buf_.swap(next);
        head_ = 0;
        mask_ = cap - 1;
    }

    std::vector<T> buf_;
    size_t head_ = 0;
    size_t mask_ = 0;
    size_t count_ = 0;
};
