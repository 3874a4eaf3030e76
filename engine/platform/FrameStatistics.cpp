#include "engine/platform/FrameStatistics.h"

#include <sys/resource.h>

// AddressSanitizer replaces the C library's allocator and counts its own heap.
#if defined(__SANITIZE_ADDRESS__)
#define ENG_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_SANITIZER_HEAP 1
#endif
#endif
#if defined(ENG_SANITIZER_HEAP)
#include <sanitizer/allocator_interface.h>
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#define ENG_GLIBC_HEAP 1
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

double percentileOf(std::vector<double>& values, double p) {
    if (values.empty()) return 0.0;
    const double n = static_cast<double>(values.size());
    const double clamped = std::clamp(p, 0.0, 100.0);
    // Nearest rank: rank ceil(p/100 * n), counted from 1; rank 1 for p = 0.
    double rank = std::ceil(clamped / 100.0 * n);
    if (rank < 1.0) rank = 1.0;
    const auto at = static_cast<std::ptrdiff_t>(rank) - 1;
    std::nth_element(values.begin(), values.begin() + at, values.end());
    return values[static_cast<size_t>(at)];
}

double medianOf(std::vector<double>& values) {
    if (values.empty()) return 0.0;
    const size_t mid = values.size() / 2;
    const auto midAt = values.begin() + static_cast<std::ptrdiff_t>(mid);
    std::nth_element(values.begin(), midAt, values.end());
    const double upper = *midAt;
    if (values.size() % 2 == 1) return upper;
    // The lower middle one is the largest of the values before it.
    const double lower = *std::max_element(values.begin(), midAt);
    return 0.5 * (lower + upper);
}

SampleSeries::SampleSeries(size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

void SampleSeries::add(double value) {
    ++count_;
    if (count_ == 1 || value > max_) max_ = value;
    if (kept_.size() < capacity_) {
        kept_.push_back(value);
        return;
    }
    // Reservoir: the n-th sample replaces a random kept one with probability capacity / n.
    state_ += 0x9e3779b97f4a7c15ull;  // splitmix64
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    const uint64_t slot = z % count_;
    if (slot < capacity_) kept_[static_cast<size_t>(slot)] = value;
}

double SampleSeries::percentile(double p) const {
    scratch_.assign(kept_.begin(), kept_.end());
    return percentileOf(scratch_, p);
}

FrameStatistics::FrameStatistics(size_t capacity)
    : frameMs_(capacity), fps_(capacity), drawCalls_(capacity), quads_(capacity), tickUs_(capacity) {}

void FrameStatistics::addTick(double us) {
    tickUs_.add(us);
}

void FrameStatistics::addFrame(double ms, uint32_t drawCalls, uint32_t quads) {
    frameMs_.add(ms);
    // A frame shorter than the clock can tell would have an endless rate: count it as a nanosecond.
    fps_.add(1000.0 / std::max(ms, 1e-6));
    drawCalls_.add(drawCalls);
    quads_.add(quads);
}

FrameFigures FrameStatistics::figures() const {
    FrameFigures f;
    f.frames = frameMs_.count();
    std::vector<double> rates = fps_.kept();
    f.fps = medianOf(rates);
    f.frameMsP50 = frameMs_.percentile(50);
    f.frameMsP95 = frameMs_.percentile(95);
    f.frameMsMax = frameMs_.max();
    f.drawCallsP50 = drawCalls_.percentile(50);
    f.quadsP50 = quads_.percentile(50);
    f.tickUsP50 = tickUs_.percentile(50);
    f.tickUsP99 = tickUs_.percentile(99);
    f.tickUsMax = tickUs_.max();
    f.peakRssMib = peakRssMib();
    const HeapFigures heap = heapFigures();
    f.heapLiveMib = static_cast<double>(heap.liveBytes) / (1024.0 * 1024.0);
    f.heapHeldMib = static_cast<double>(heap.heldBytes) / (1024.0 * 1024.0);
    f.startupMs = startupMs_;
    f.assetLoadMs = assetLoadMs_;
    return f;
}

namespace {
// A "Name:   N kB" line of /proc/self/status in KiB, -1 when there is none.
long statusKib(const char* name) {
    long kib = -1;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        const size_t n = std::strlen(name);
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
                kib = std::strtol(line + n + 1, nullptr, 10);
                break;
            }
        }
        std::fclose(f);
    }
    return kib;
}
}  // namespace

double residentMib() {
    const long kib = statusKib("VmRSS");
    return kib > 0 ? static_cast<double>(kib) / 1024.0 : 0.0;
}

double peakRssMib() {
    if (const long kib = statusKib("VmHWM"); kib > 0) return static_cast<double>(kib) / 1024.0;
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0 && usage.ru_maxrss > 0)
        return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports KiB
    return 0.0;
}

HeapFigures heapFigures() {
    HeapFigures h;
#if defined(ENG_SANITIZER_HEAP)
    h.counter = HeapCounter::Sanitizer;
    h.liveBytes = __sanitizer_get_current_allocated_bytes();
    h.heldBytes = __sanitizer_get_heap_size();
#elif defined(ENG_GLIBC_HEAP)
    const struct mallinfo2 m = mallinfo2();
    h.counter = HeapCounter::Glibc;
    // In use from the arenas, and the blocks large enough to have a mapping of their own.
    h.liveBytes = m.uordblks + m.hblkhd;
    h.heldBytes = m.arena + m.hblkhd;
#endif
    return h;
}

const char* heapCounterName(HeapCounter counter) {
    switch (counter) {
        case HeapCounter::Glibc:
            return "glibc";
        case HeapCounter::Sanitizer:
            return "sanitizer";
        case HeapCounter::None:
            break;
    }
    return "none";
}

}  // namespace eng
