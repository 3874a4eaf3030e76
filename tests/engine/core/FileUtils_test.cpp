// Reading a whole file: every byte, at every size around the reader's pieces, also from a file
// whose size says nothing of what it holds.
#include "engine/core/FileUtils.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(FileUtils, AWholeFileReadsBackByteForByte) {
    std::string folder = (fs::temp_directory_path() / "quorla-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    for (const size_t size :
         {size_t{0}, size_t{1}, size_t{16383}, size_t{16384}, size_t{16385}, (size_t{1} << 20) + 7}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 8));
        const std::string path = folder + "/f" + std::to_string(size);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
        const std::optional<std::string> read = eng::FileUtils::getDataFromFile(path);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->size(), size);
        EXPECT_TRUE(*read == bytes);
    }
    fs::remove_all(folder);
}

TEST(FileUtils, AFileWhoseSizeSaysNothingIsReadToItsEnd) {
    // The kernel's files give their size as 0 and hold bytes all the same.
    const std::string path = "/proc/self/cmdline";
    std::error_code ec;
    if (!fs::exists(path, ec) || fs::file_size(path, ec) != 0)
        GTEST_SKIP() << "no " << path << " of size 0 here";
    std::ifstream in(path, std::ios::binary);
    const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(expected.empty());
    const std::optional<std::string> read = eng::FileUtils::getDataFromFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, expected);
}

}  // namespace
