/*
 * Turns the text of a .fnt file into a font object with glyphs, kernings and page textures.
 * create() resolves the file name, looks in a cache keyed by full path, and on a miss reads the
 * file, hands it to parse(), loads the page images and checks the glyphs against their real sizes.
 * parse() walks the text line by line: tokenize() splits a line into fields and FieldReader checks
 * the numbers. The first problem fills one shared message, which ends the parse, so callers get a
 * complete font or null.
 */
#include "engine/render/BMFontConfiguration.h"

#include <charconv>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

std::unordered_map<std::string, RefPtr<BMFontConfiguration>>& cache() {
    static std::unordered_map<std::string, RefPtr<BMFontConfiguration>> c;
    return c;
}

// One "keyword key=value key="quoted value" ..." line.
struct FntLine {
    // The keyword, keys and values are views into the parsed text, so a line must not outlive it;
    // whatever the font keeps is copied into strings.
    std::string_view keyword;
    std::vector<std::pair<std::string_view, std::string_view>> fields;

    [[nodiscard]] const std::string_view* find(std::string_view key) const {
        // Fields are searched in file order, so when a key is repeated on a line the first one
        // counts.
        for (const auto& [k, v] : fields) {
            if (k == key) return &v;
        }
        return nullptr;
    }
};

bool isSpace(char c) {
    // Counting the carriage return as space lets files with CRLF line ends parse, since parse()
    // cuts lines at the newline only.
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits a line; false (with why) on an unterminated quote.
bool tokenize(std::string_view line, FntLine& out, std::string& why) {
    size_t i = 0, n = line.size();
    auto skipSpace = [&] {
        while (i < n && isSpace(line[i])) ++i;
    };
    skipSpace();
    size_t start = i;
    while (i < n && !isSpace(line[i])) ++i;
    out.keyword = line.substr(start, i - start);
    // Each pass consumes at least one character, either of a key or an equals sign, so the loop
    // ends on any input. For example, page id=0 file="a b.png" gives the keyword page and the
    // fields id with 0 and file with a b.png; a word without an equals sign becomes a key with an
    // empty value.
    while (true) {
        skipSpace();
        if (i >= n) return true;
        start = i;
        while (i < n && !isSpace(line[i]) && line[i] != '=') ++i;
        std::string_view key = line.substr(start, i - start);
        std::string_view value;
        if (i < n && line[i] == '=') {
            ++i;
            if (i < n && line[i] == '"') {
                // The search for the closing quote knows no escapes: the next quote ends the
                // value, and spaces or equals signs before it belong to the value.
                size_t close = line.find('"', i + 1);
                if (close == std::string_view::npos) {
                    why = "unterminated quote after " + std::string(key) + "=";
                    return false;
                }
                value = line.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                start = i;
                while (i < n && !isSpace(line[i])) ++i;
                value = line.substr(start, i - start);
            }
        }
        out.fields.emplace_back(key, value);
    }
}

// Reads checked numbers from one line and writes the reason for a failure into the caller's
// message. It holds references only, so the line and the message must outlive it. Calls are
// chained with && in parse(), so the first bad field stops the chain and its reason is the one
// logged.
class FieldReader {
  public:
    FieldReader(const FntLine& line, std::string& why) : line_(line), why_(why) {}

    // Reads an integer field in [lo, hi]; a missing field keeps `out` unless it is required.
    bool integer(std::string_view key, int& out, int lo, int hi, bool required) {
        const std::string_view* v = line_.find(key);
        if (!v) {
            if (required) why_ = std::string(line_.keyword) + " line without " + std::string(key);
            return !required;
        }
        int value = 0;
        auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), value);
        // The whole value must be consumed, so 12px is refused although from_chars reads 12 from
        // it. An empty value and one too large for int fail here too, and the text quoted in the
        // message is cut to 20 characters.
        if (v->empty() || ec != std::errc() || end != v->data() + v->size() || value < lo || value > hi) {
            why_ = std::string(key) + "=" + std::string(v->substr(0, 20)) + " is not a number in range";
            return false;
        }
        out = value;
        return true;
    }

  private:
    const FntLine& line_;
    std::string& why_;
};

constexpr int kMaxPages = 256;
constexpr int kMaxCodePoint = 0x10FFFF;

// Page files are plain names beside the font (parse refuses any other).
std::string besideFontFile(const std::string& fnt, const std::string& image) {
    // The folder is kept with its slash: fonts/title.fnt and title_0.png give fonts/title_0.png. A
    // font name without a slash leaves the image name as it is.
    size_t slash = fnt.find_last_of('/');
    if (slash == std::string::npos) return image;
    return fnt.substr(0, slash + 1) + image;
}

// A name from the file as it may go into a log line: control characters become '?', and it is cut
// at 60 bytes.
std::string printable(std::string_view name) {
    std::string out(name.substr(0, 60));
    for (char& c : out) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative, compare
        // below 0x20 and turn every non-ASCII letter into a question mark.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return out;
}

}  // namespace

RefPtr<BMFontConfiguration> BMFontConfiguration::parse(std::string_view text,
                                                       const std::string& nameForLogs) {
    const char* name = nameForLogs.c_str();
    if (text.substr(0, 3) == "BMF") {
        log("bitmap font %s is malformed: binary .fnt files are not supported", name);
        return nullptr;
    }
    size_t firstInk = text.find_first_not_of(" \t\r\n");
    if (firstInk != std::string_view::npos && text[firstInk] == '<') {
        log("bitmap font %s is malformed: XML .fnt files are not supported", name);
        return nullptr;
    }

    RefPtr<BMFontConfiguration> font(new BMFontConfiguration());
    font->fileName_ = nameForLogs;
    const int kMax = kMaxCoordinate;
    bool haveCommon = false;
    std::vector<bool> pageSeen;
    std::string why;
    // Counted up before a line is examined, so after a failure it holds the 1-based number of the
    // offending line.
    size_t lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size() && why.empty()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        FntLine line;
        if (!tokenize(raw, line, why)) break;
        FieldReader r(line, why);
        if (line.keyword == "info") {
            if (const std::string_view* face = line.find("face")) font->faceName_ = std::string(*face);
        } else if (line.keyword == "common") {
            int pages = 1;
            // Glyphs and pages already read were checked against the first common line's page
            // count; a second line could shrink the page list under them.
            if (haveCommon) {
                why = "a second common line";
            } else if (r.integer("lineHeight", font->lineHeight_, 1, kMax, true) &&
                       r.integer("base", font->base_, -kMax, kMax, false) &&
                       r.integer("scaleW", font->scaleW_, 0, kMax, false) &&
                       r.integer("scaleH", font->scaleH_, 0, kMax, false) &&
                       r.integer("pages", pages, 1, kMaxPages, false)) {
                haveCommon = true;
                // Sizing both lists here fixes the valid page ids for the rest of the file, which
                // is why page and char lines are refused before this point. With pages=2, ids 0
                // and 1 are accepted. Without a pages field the count stays 1.
                font->pageFiles_.assign(static_cast<size_t>(pages), std::string());
                pageSeen.assign(static_cast<size_t>(pages), false);
            }
        } else if (line.keyword == "page") {
            int id = 0;
            const std::string_view* file = line.find("file");
            if (!haveCommon) {
                why = "page line before the common line";
            } else if (r.integer("id", id, 0, static_cast<int>(font->pageFiles_.size()) - 1, true)) {
                if (!file || file->empty()) {
                    why = "page " + std::to_string(id) + " names no file";
                } else if (!FileUtils::isContainedAssetName(*file)) {
                    why = "page " + std::to_string(id) + " file \"" + printable(*file) +
                          "\" is not a file beside the font";
                } else {
                    font->pageFiles_[static_cast<size_t>(id)] = std::string(*file);
                    pageSeen[static_cast<size_t>(id)] = true;
                }
            }
        } else if (line.keyword == "char") {
            Glyph g;
            int id = 0;
            if (!haveCommon) {
                why = "char line before the common line";
            } else if (r.integer("id", id, 0, kMaxCodePoint, true) && r.integer("x", g.x, 0, kMax, true) &&
                       r.integer("y", g.y, 0, kMax, true) && r.integer("width", g.width, 0, kMax, true) &&
                       r.integer("height", g.height, 0, kMax, true) &&
                       r.integer("xoffset", g.xOffset, -kMax, kMax, false) &&
                       r.integer("yoffset", g.yOffset, -kMax, kMax, false) &&
                       r.integer("xadvance", g.xAdvance, -kMax, kMax, true) &&
                       r.integer("page", g.page, 0, static_cast<int>(font->pageFiles_.size()) - 1, false)) {
                // A glyph may touch the page edge but not cross it: with scaleW=256, x=246 and
                // width=10 end at 256 and pass, while x=250 ends at 260 and fails. A scale of 0
                // means the size was not given and skips that axis. Each operand is at most 65536,
                // so the sums cannot overflow an int.
                if ((font->scaleW_ > 0 && g.x + g.width > font->scaleW_) ||
                    (font->scaleH_ > 0 && g.y + g.height > font->scaleH_)) {
                    why = "char " + std::to_string(id) + " reaches outside the " +
                          std::to_string(font->scaleW_) + "x" + std::to_string(font->scaleH_) + " page";
                } else {
                    // A repeated id replaces the earlier glyph, so the last char line for a
                    // character counts.
                    font->glyphs_[static_cast<char32_t>(id)] = g;
                }
            }
        } else if (line.keyword == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (r.integer("first", first, 0, kMaxCodePoint, true) &&
                r.integer("second", second, 0, kMaxCodePoint, true) &&
                r.integer("amount", amount, -kMax, kMax, true)) {
                // The key is ordered, so the pair 65, 86 is separate from 86, 65. A repeated pair
                // takes the last amount. Unlike glyphs, kernings refer to no page and may come
                // before the common line.
                font->kernings_[pairKey(static_cast<char32_t>(first), static_cast<char32_t>(second))] =
                    amount;
            }
        }
        // Other lines ("chars", "kernings", blank lines, tags of newer tools) carry nothing we use.
        if (end == text.size()) break;
    }
    if (!why.empty()) {
        log("bitmap font %s is malformed: line %zu: %s", name, lineNo, why.c_str());
        return nullptr;
    }
    if (!haveCommon) {
        log("bitmap font %s is malformed: no common line", name);
        return nullptr;
    }
    // Every declared page needs its own line, since create() loads each entry of the list and an
    // unseen one still has an empty name. With pages=2 and only id=0 present, page 1 is reported.
    for (size_t i = 0; i < pageSeen.size(); ++i) {
        if (!pageSeen[i]) {
            log("bitmap font %s is malformed: page %zu has no page line", name, i);
            return nullptr;
        }
    }
    return font;
}

RefPtr<BMFontConfiguration> BMFontConfiguration::create(const std::string& fntFile) {
    std::string path = FileUtils::fullPathForFilename(fntFile);
    if (path.empty()) {
        log("bitmap font file not found: %s", fntFile.c_str());
        return nullptr;
    }
    // Keying by the resolved path lets two names that lead to the same file share one font;
    // getFileName() then gives the name used by the first load.
    if (auto it = cache().find(path); it != cache().end()) return it->second;
    std::optional<std::string> bytes = FileUtils::getDataFromFile(fntFile);  // logs its own failure
    if (!bytes) return nullptr;
    RefPtr<BMFontConfiguration> font = parse(*bytes, fntFile);
    if (!font) return nullptr;
    for (const std::string& file : font->pageFiles_) {
        Texture* page =
            TextureCache::getInstance()->addImage(besideFontFile(fntFile, file));  // logs failures
        if (!page) return nullptr;
        // Pages are appended in id order and any failed load returns, so the index of a texture
        // equals its page id. The glyph check below and getPageTexture() both rely on that.
        font->pages_.emplace_back(page);
    }
    for (const auto& [cp, g] : font->glyphs_) {
        const Texture* page = font->pages_[static_cast<size_t>(g.page)].get();
        // parse() could compare glyphs only with the size the file claims, which may be absent or
        // differ from the image, so they are checked again against the loaded texture.
        if (g.x + g.width > page->getPixelsWide() || g.y + g.height > page->getPixelsHigh()) {
            log("bitmap font %s: char %u reaches outside its %dx%d page image", fntFile.c_str(),
                static_cast<unsigned>(cp), page->getPixelsWide(), page->getPixelsHigh());
            return nullptr;
        }
    }
    // Only a font that passed every check is stored, so a failed file is tried afresh on the next
    // call.
    cache().emplace(std::move(path), font);
    return font;
}

void BMFontConfiguration::purgeCache() {
    // This drops only the cache's own references. The next create() for a file parses it again,
    // giving an object separate from any still held from before.
    cache().clear();
}

const BMFontConfiguration::Glyph* BMFontConfiguration::getGlyph(char32_t cp) const {
    auto it = glyphs_.find(cp);
    // The pointer leads into the font's own map, so it may be used only while the font is kept
    // alive.
    return it == glyphs_.end() ? nullptr : &it->second;
}

int BMFontConfiguration::getKerning(char32_t left, char32_t right) const {
    // Fonts without kerning skip building and hashing a key for each pair.
    if (kernings_.empty()) return 0;
    auto it = kernings_.find(pairKey(left, right));
    return it == kernings_.end() ? 0 : it->second;
}

Texture* BMFontConfiguration::getPageTexture(int page) const {
    // The sign is tested before the cast, as a negative page would become a huge index.
    return page >= 0 && static_cast<size_t>(page) < pages_.size() ? pages_[static_cast<size_t>(page)].get()
                                                                  : nullptr;
}

}  // namespace eng
