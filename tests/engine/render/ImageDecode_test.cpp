// Decoding images from bytes: odd but valid PNG chunk layouts, broken ones, and sizes refused before
// any pixel memory is taken. The files are built here from tests/data/render/atlas.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"

using namespace eng;

namespace {

uint32_t crc32(std::string_view bytes) {
    uint32_t c = 0xffffffffu;
    for (char ch : bytes) {
        c ^= static_cast<uint8_t>(ch);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// One PNG chunk with a correct CRC.
std::string chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

struct Chunk {
    std::string type;
    std::string data;
};

// The chunks of a well-formed PNG (signature dropped).
std::vector<Chunk> chunksOf(const std::string& png) {
    std::vector<Chunk> out;
    size_t pos = 8;
    while (pos + 12 <= png.size()) {
        uint32_t len = (static_cast<uint32_t>(static_cast<uint8_t>(png[pos])) << 24) |
                       (static_cast<uint32_t>(static_cast<uint8_t>(png[pos + 1])) << 16) |
                       (static_cast<uint32_t>(static_cast<uint8_t>(png[pos + 2])) << 8) |
                       static_cast<uint32_t>(static_cast<uint8_t>(png[pos + 3]));
        out.push_back({png.substr(pos + 4, 4), png.substr(pos + 8, len)});
        pos += 12 + len;
    }
    return out;
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";

std::string assemble(const std::vector<Chunk>& chunks) {
    std::string out = kSignature;
    for (const Chunk& c : chunks) out += chunk(c.type, c.data);
    return out;
}

std::string ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t colourType) {
    return be32(w) + be32(h) + std::string{static_cast<char>(depth), static_cast<char>(colourType), 0, 0, 0};
}

class ImageDecodeTest : public render_test::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        std::optional<std::string> bytes = FileUtils::getDataFromFile("atlas.png");
        ASSERT_TRUE(bytes);
        atlas_ = *bytes;
        ASSERT_TRUE(reference_.initWithImageData(atlas_, "atlas.png"));
        chunks_ = chunksOf(atlas_);
        ASSERT_GE(chunks_.size(), 3u);
        ASSERT_EQ(chunks_.front().type, "IHDR");
        ASSERT_NE(
            std::find_if(chunks_.begin(), chunks_.end(), [](const Chunk& c) { return c.type == "IDAT"; }),
            chunks_.end());
    }

    // The atlas's chunks with `extra` put in before its first IDAT.
    [[nodiscard]] std::vector<Chunk> withBeforeFirstIdat(const std::vector<Chunk>& extra) const {
        std::vector<Chunk> out;
        bool placed = false;
        for (const Chunk& c : chunks_) {
            if (c.type == "IDAT" && !placed) {
                out.insert(out.end(), extra.begin(), extra.end());
                placed = true;
            }
            out.push_back(c);
        }
        return out;
    }

    // The atlas's first IDAT chunk.
    [[nodiscard]] const Chunk& firstIdat() const {
        return *std::find_if(chunks_.begin(), chunks_.end(), [](const Chunk& c) { return c.type == "IDAT"; });
    }

    std::string atlas_;
    Image reference_;
    std::vector<Chunk> chunks_;
};

}  // namespace

// Zero-length IDAT chunks carry no data and change no pixel, wherever they stand: the image decodes
// exactly as without them. (An empty first IDAT used to send the decoder into a copy to a null
// buffer.)
TEST_F(ImageDecodeTest, EmptyIdatChunksChangeNoPixel) {
    std::vector<Chunk> emptyFirst = withBeforeFirstIdat({{"IDAT", ""}});
    std::vector<Chunk> emptyTwiceAndLast = withBeforeFirstIdat({{"IDAT", ""}, {"IDAT", ""}});
    emptyTwiceAndLast.insert(emptyTwiceAndLast.end() - 1, Chunk{"IDAT", ""});  // before IEND
    // The atlas's one IDAT split in two with an empty one between.
    std::vector<Chunk> split;
    for (const Chunk& c : chunks_) {
        if (c.type != "IDAT") {
            split.push_back(c);
            continue;
        }
        split.push_back({"IDAT", c.data.substr(0, c.data.size() / 2)});
        split.push_back({"IDAT", ""});
        split.push_back({"IDAT", c.data.substr(c.data.size() / 2)});
    }
    struct Case {
        const char* what;
        std::vector<Chunk> chunks;
    } cases[] = {{"empty first IDAT", emptyFirst},
                 {"empty IDATs first and last", emptyTwiceAndLast},
                 {"empty IDAT inside split data", split}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture logs;
        Image img;
        ASSERT_TRUE(img.initWithImageData(assemble(c.chunks), "odd.png"));
        EXPECT_EQ(img.getWidth(), reference_.getWidth());
        EXPECT_EQ(img.getHeight(), reference_.getHeight());
        EXPECT_EQ(img.getData(), reference_.getData());
        EXPECT_TRUE(logs.lines().empty());
    }
}

// A PNG whose only IDAT chunks are empty has no pixels: refused with one line naming it, and its
// header still reads (the texture cache then shows it as clear).
TEST_F(ImageDecodeTest, OnlyEmptyIdatChunksAreRefusedWithOneLine) {
    std::vector<Chunk> chunks;
    for (const Chunk& c : chunks_) chunks.push_back(c.type == "IDAT" ? Chunk{"IDAT", ""} : c);
    const std::string bytes = assemble(chunks);
    LogCapture logs;
    Image img;
    EXPECT_FALSE(img.initWithImageData(bytes, "hollow.png"));
    EXPECT_EQ(img.getWidth(), 0);
    EXPECT_TRUE(img.getData().empty());
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("hollow.png"), 1);
    int w = 0, h = 0;
    EXPECT_TRUE(Image::readImageSize(bytes, "hollow.png", w, h));
    EXPECT_EQ(w, reference_.getWidth());
    EXPECT_EQ(h, reference_.getHeight());
}

// Sizes the game can never need are refused from the header, before the decoder allocates anything,
// and a body far too short to hold its pixels is refused at decode without inflating it (the header
// still reads, as for any cut-off file).
TEST_F(ImageDecodeTest, AbsurdSizesAreRefusedBeforeAllocating) {
    const std::string idat = firstIdat().data;  // 32 x 16 pixels' worth, some dozens of bytes
    struct Case {
        const char* what;
        uint32_t w, h;
        bool headerReads;
        const char* reason;  // in the line of the refused decode
    } cases[] = {
        {"wider than the limit", Image::kMaxDimension + 1, 1, false, "8193 x 1 pixels is too large"},
        {"more pixels than the limit", 4097, 4096, false, "4097 x 4096 pixels is too large"},
        {"within the limits, tiny body", 4096, 4096, true, "cannot hold 4096 x 4096 pixels"},
        {"no width", 0, 16, false, "empty image (0 x 16 pixels)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = assemble({{"IHDR", ihdr(c.w, c.h, 8, 6)}, {"IDAT", idat}, {"IEND", ""}});
        LogCapture logs;
        int w = -1, h = -1;
        EXPECT_EQ(Image::readImageSize(bytes, "huge.png", w, h), c.headerReads);
        EXPECT_EQ(w, c.headerReads ? static_cast<int>(c.w) : 0);
        EXPECT_EQ(h, c.headerReads ? static_cast<int>(c.h) : 0);
        EXPECT_EQ(logs.count("huge.png"), c.headerReads ? 0 : 1);
        Image img;
        EXPECT_FALSE(img.initWithImageData(bytes, "huge.png"));
        EXPECT_TRUE(img.getData().empty());
        EXPECT_EQ(logs.count("huge.png"), c.headerReads ? 1 : 2);
        EXPECT_EQ(logs.count(c.reason), c.headerReads ? 1 : 2);
    }
}

// A file that ends inside an IDAT chunk is refused before the decoder takes a buffer of the length
// the chunk claims (idat_past_end.png, found by fuzzing, claims about 2 GB in 409 bytes); its header
// still reads, so the texture cache shows it as clear.
TEST_F(ImageDecodeTest, AFileEndingInsideItsPixelDataIsRefusedBeforeAllocating) {
    std::optional<std::string> pastEnd = FileUtils::getDataFromFile("idat_past_end.png");
    ASSERT_TRUE(pastEnd);
    const size_t idatAt = atlas_.find("IDAT") - 4;
    struct Case {
        const char* name;
        std::string bytes;
        int w, h;
    } cases[] = {{"idat_past_end.png", *pastEnd, 16, 8},
                 {"cut.png", atlas_.substr(0, idatAt + 8 + firstIdat().data.size() / 2), 32, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        int w = 0, h = 0;
        EXPECT_TRUE(Image::readImageSize(c.bytes, c.name, w, h));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        Image img;
        EXPECT_FALSE(img.initWithImageData(c.bytes, c.name));
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.count(c.name), 1);
        EXPECT_EQ(logs.count("ends inside its pixel data"), 1);
    }
}

// The header and the decode agree on every accepted file, and what the encoder writes decodes back
// to the same pixels.
TEST_F(ImageDecodeTest, EncodedPixelsDecodeBackUnchanged) {
    const std::string encoded =
        encodePng(reference_.getWidth(), reference_.getHeight(), reference_.getData().data(), false);
    ASSERT_FALSE(encoded.empty());
    int w = 0, h = 0;
    ASSERT_TRUE(Image::readImageSize(encoded, "again.png", w, h));
    EXPECT_EQ(w, reference_.getWidth());
    EXPECT_EQ(h, reference_.getHeight());
    Image again;
    ASSERT_TRUE(again.initWithImageData(encoded, "again.png"));
    EXPECT_EQ(again.getData(), reference_.getData());

    LogCapture logs;
    EXPECT_TRUE(encodePng(0, 4, reference_.getData().data(), false).empty());
    EXPECT_TRUE(encodePng(4, 4, nullptr, false).empty());
}
