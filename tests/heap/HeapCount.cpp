/*
 * Replaces the global operator new and delete, so that heap use in this program passes through one
 * pair of functions that keep two shared atomic counters: bytes now held and the highest that
 * figure has been. The throwing, nothrow, array and sized forms lead to the same pair. A watch
 * notes the current figure, lowers the peak to it and later reports the difference. Since the peak
 * is shared, starting a second watch resets it for the first.
 */
#include "HeapCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Each block carries its size in front of it, so that delete knows what it gives back.
constexpr size_t kHeader = alignof(std::max_align_t);
std::atomic<size_t> live{0};
std::atomic<size_t> peak{0};

void* allocate(size_t n) {
    void* base = std::malloc(n + kHeader);
    if (!base) throw std::bad_alloc();
    *static_cast<size_t*>(base) = n;
    const size_t now = live.fetch_add(n) + n;
    size_t seen = peak.load();
    // A failed exchange reloads seen, so the loop ends once this value is stored or another thread
    // has recorded a higher one.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    // Stepping by the strictest fundamental alignment keeps the caller's pointer aligned as
    // malloc's was.
    return static_cast<char*>(base) + kHeader;
}

void release(void* p) noexcept {
    if (!p) return;
    void* base = static_cast<char*>(p) - kHeader;
    live.fetch_sub(*static_cast<size_t*>(base));
    std::free(base);
}

}  // namespace

void* operator new(size_t n) {
    return allocate(n);
}
void* operator new[](size_t n) {
    return allocate(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, size_t) noexcept {
    release(p);
}
void operator delete[](void* p, size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}

namespace heap {

size_t liveBytes() {
    return live.load();
}

PeakWatch::PeakWatch() : start_(live.load()) {
    peak.store(start_);
}

size_t PeakWatch::peakAbove() const {
    const size_t p = peak.load();
    return p > start_ ? p - start_ : 0;
}

}  // namespace heap
