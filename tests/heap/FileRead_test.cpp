// What reading a whole file costs the heap at its peak: one buffer of the file's size, not the
// buffers of a stream that grows by doubling and then a copy of them (about three times the file:
// the game reads a 4.6 MB font at start-up).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HeapCount.h"
#include "engine/core/FileUtils.h"

namespace fs = std::filesystem;

namespace {

TEST(FileReadHeap, AWholeFileCostsOneBufferOfItsSize) {
    std::string folder = (fs::temp_directory_path() / "quorla-heap-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    // The stream's own buffer, the paths and the log: small beside the files.
    constexpr size_t kSlack = 64u << 10;
    for (const size_t size : {size_t{200} << 10, (size_t{3} << 20) + 123}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 1000);
        const std::string path = folder + "/file" + std::to_string(size) + ".bin";
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));

        heap::PeakWatch watch;
        std::optional<std::string> read = eng::FileUtils::getDataFromFile(path);
        const size_t peak = watch.peakAbove();
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE(*read == bytes) << "read " << read->size() << " bytes";
        EXPECT_GE(peak, size) << "the counting sees the buffer itself";
        EXPECT_LE(peak, size + kSlack) << "reading held " << peak << " bytes at once for " << size;
    }
    fs::remove_all(folder);
}

}  // namespace
