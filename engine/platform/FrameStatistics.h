#pragma once
// Figures of a run's frames and ticks: how long they took, what the renderer drew, how much memory the
// process peaked at. The program feeds it one sample per tick and one per frame and reads percentiles
// back (for --stats and the F3 overlay).
//
// Memory stays bounded however long the run: each series keeps every sample up to its capacity, then
// a uniform reservoir of that size (each sample seen so far is kept with the same chance), so the
// percentiles are exact up to the capacity and an unbiased estimate after it. The count and the
// maximum are always exact.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

/// The value at percentile `p` (0..100) of `values` by nearest rank: the smallest value with at least
/// p percent of the values at or below it (p = 0: the smallest). Reorders `values`; 0 when empty.
[[nodiscard]] double percentileOf(std::vector<double>& values, double p);
/// The median of `values`: the middle value, or the mean of the two middle ones for an even count.
/// Reorders `values`; 0 when empty.
[[nodiscard]] double medianOf(std::vector<double>& values);

/// One kind of sample (frame times, say), bounded in memory.
class SampleSeries {
  public:
    /// Samples kept at most by default: about 4.5 minutes of frames at 60 per second, exactly.
    static constexpr size_t kDefaultCapacity = 16384;

    explicit SampleSeries(size_t capacity = kDefaultCapacity);

    void add(double value);
    /// Samples added in all (also those the reservoir let go).
    [[nodiscard]] uint64_t count() const { return count_; }
    /// The largest sample added (exact), 0 when none.
    [[nodiscard]] double max() const { return max_; }
    /// Percentile (0..100, nearest rank) of the samples kept; 0 when none.
    [[nodiscard]] double percentile(double p) const;
    /// The samples kept: all of them up to the capacity, then a uniform reservoir of that size.
    [[nodiscard]] const std::vector<double>& kept() const { return kept_; }

  private:
    size_t capacity_;
    std::vector<double> kept_;
    mutable std::vector<double> scratch_;
    uint64_t count_ = 0;
    double max_ = 0.0;
    uint64_t state_ = 0x9e3779b97f4a7c15ull;  ///< the reservoir's own random stream (not the game's)
};

/// What --stats writes and the overlay shows.
struct FrameFigures {
    uint64_t frames = 0;      ///< frames counted (presented frames, or ticks when headless)
    double fps = 0.0;         ///< median over the frames of each one's rate, 1000 / frame ms
    double frameMsP50 = 0.0;  ///< wall time of a frame, milliseconds
    double frameMsP95 = 0.0;
    double frameMsMax = 0.0;
    double drawCallsP50 = 0.0;  ///< GL draw calls of a frame (0 for frames not drawn)
    double quadsP50 = 0.0;      ///< quads of a frame
    double tickUsP50 = 0.0;     ///< wall time of one program tick, microseconds
    double tickUsP99 = 0.0;
    double tickUsMax = 0.0;
    double peakRssMib = 0.0;   ///< the process's peak resident memory so far, MiB
    double heapLiveMib = 0.0;  ///< the heap's live bytes now, MiB (see heapFigures; 0 uncounted)
    double heapHeldMib = 0.0;  ///< what the heap's allocator holds from the system now, MiB
    double startupMs = 0.0;    ///< from the program's start to its first frame, milliseconds
    double assetLoadMs = 0.0;  ///< the start-up load of the game's data and sounds, milliseconds
};

/// Collects the samples of a run.
class FrameStatistics {
  public:
    explicit FrameStatistics(size_t capacity = SampleSeries::kDefaultCapacity);

    /// One program tick took `us` microseconds.
    void addTick(double us);
    /// One frame took `ms` milliseconds and drew with so many calls and quads.
    void addFrame(double ms, uint32_t drawCalls, uint32_t quads);
    /// Frames counted so far.
    [[nodiscard]] uint64_t frames() const { return frameMs_.count(); }
    /// The program's first frame came `ms` milliseconds after its start.
    void setStartupMs(double ms) { startupMs_ = ms; }
    /// The start-up load took `ms` milliseconds.
    void setAssetLoadMs(double ms) { assetLoadMs_ = ms; }
    /// The figures now (peak memory read from the system at this call).
    [[nodiscard]] FrameFigures figures() const;

  private:
    SampleSeries frameMs_;
    SampleSeries fps_;
    SampleSeries drawCalls_;
    SampleSeries quads_;
    SampleSeries tickUs_;
    double startupMs_ = 0.0;
    double assetLoadMs_ = 0.0;
};

/// The process's peak resident set size in MiB (VmHWM of /proc/self/status, else getrusage), 0 if
/// neither answers.
[[nodiscard]] double peakRssMib();
/// The process's resident set size now in MiB (VmRSS of /proc/self/status), 0 where there is none.
[[nodiscard]] double residentMib();

/// Who counts the heap in this build.
enum class HeapCounter {
    None,       ///< nobody: the figures are 0
    Glibc,      ///< the C library's allocator (mallinfo2)
    Sanitizer,  ///< AddressSanitizer's allocator, which stands in for the C library's
};

/// What the heap holds now, as its allocator counts it. Unlike the resident memory, the live bytes
/// are the program's own: a sanitizer keeps freed blocks in quarantine and caches for its own ends,
/// and an allocator keeps the pages it has freed, so resident memory tells little of what the
/// program itself holds.
struct HeapFigures {
    HeapCounter counter = HeapCounter::None;
    uint64_t liveBytes = 0;  ///< handed out and not yet freed
    uint64_t heldBytes = 0;  ///< taken from the system by the allocator: the live bytes, its free
                             ///< blocks and, under a sanitizer, the quarantine and its caches
};

/// The heap figures now (a walk over the allocator's free lists: for samples, not for every tick).
[[nodiscard]] HeapFigures heapFigures();
/// "glibc", "sanitizer" or "none".
[[nodiscard]] const char* heapCounterName(HeapCounter counter);

}  // namespace eng
