#pragma once
// Counts the bytes that operator new hands out in this test program (HeapCount.cpp replaces it),
// so that a test can say how much a call holds at its peak: a buffer that is copied, or a container
// that grows by doubling, shows here although nothing is left behind.
#include <cstddef>

namespace heap {

/// Bytes handed out by operator new and not yet deleted.
[[nodiscard]] size_t liveBytes();

/// Watches the peak from its construction: peakAbove() is the most that was held at once beyond
/// what was held when the watch began.
class PeakWatch {
  public:
    PeakWatch();
    [[nodiscard]] size_t peakAbove() const;

  private:
    size_t start_;
};

}  // namespace heap
