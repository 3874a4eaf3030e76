#pragma once
// A small map from an object's address to a value, for the per-node bookkeeping that every node
// entering or leaving the stage touches (the scheduler's and the action manager's pause states).
// Open addressing with linear probing in one array: an insert or erase allocates nothing unless the
// table grows, and erasing shifts the following entries back, so no tombstones pile up while
// thousands of short-lived nodes come and go. Not for iteration in any order.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

template <typename Value>
class PointerTable {
  public:
    /// The value of key, or null.
    [[nodiscard]] Value* find(const void* key) {
        if (size_ == 0) return nullptr;
        for (size_t i = home(key);; i = next(i)) {
            Slot& s = slots_[i];
            if (!s.key) return nullptr;
            if (s.key == key) return &s.value;
        }
    }
    [[nodiscard]] const Value* find(const void* key) const {
        return const_cast<PointerTable*>(this)->find(key);
    }
    [[nodiscard]] bool contains(const void* key) const { return find(key) != nullptr; }

    /// Sets key's value, adding the key if it is new. A null key is ignored.
    void set(const void* key, Value value) {
        if (!key) return;
        if (Value* v = find(key)) {
            *v = std::move(value);
            return;
        }
        if ((size_ + 1) * 4 > slots_.size() * 3) grow();
        size_t i = home(key);
        while (slots_[i].key) i = next(i);
        slots_[i] = Slot{key, std::move(value)};
        ++size_;
    }

    /// Removes key; false when it was not there.
    bool erase(const void* key) {
        if (size_ == 0 || !key) return false;
        size_t i = home(key);
        while (slots_[i].key != key) {
            if (!slots_[i].key) return false;
            i = next(i);
        }
        // Backward shift: move every later entry of the run that may sit in the hole's place.
        for (size_t j = next(i);; j = next(j)) {
            if (!slots_[j].key) break;
            const size_t h = home(slots_[j].key);
            // Entry j may move to i when its home is not in the cyclic range (i, j].
            const bool between = i <= j ? (h > i && h <= j) : (h > i || h <= j);
            if (!between) {
                slots_[i] = std::move(slots_[j]);
                i = j;
            }
        }
        slots_[i] = Slot{};
        --size_;
        return true;
    }

    void clear() {
        slots_.clear();
        size_ = 0;
    }
    [[nodiscard]] size_t size() const { return size_; }

  private:
    struct Slot {
        const void* key = nullptr;
        Value value{};
    };
    [[nodiscard]] size_t home(const void* key) const {
        // Fibonacci hashing of the address; the low bits are alignment and carry nothing.
        const auto k = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    [[nodiscard]] size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        const size_t capacity = old.empty() ? 16 : old.size() * 2;
        slots_.assign(capacity, Slot{});
        shift_ = 64;
        for (size_t c = capacity; c > 1; c >>= 1) --shift_;
        size_ = 0;
        for (Slot& s : old) {
            if (!s.key) continue;
            size_t i = home(s.key);
            while (slots_[i].key) i = next(i);
            slots_[i] = std::move(s);
            ++size_;
        }
    }

    std::vector<Slot> slots_;
    size_t size_ = 0;
    int shift_ = 64;
};

}  // namespace eng
