/*
 * Turns a parsed property list into a checked SpriteSheet, or logs one reason and returns nothing.
 * fromPlist reads the metadata first, because the format found there selects the keys that
 * readFrame looks for in each frame. FrameReader fetches single fields and leaves the reason for a
 * failure in a string shared with its caller. The text helpers at the top read the "{x,y}" and
 * "{{x,y},{w,h}}" forms. A single bad frame rejects the whole sheet; whether frames fit their
 * image is not judged here, since no texture is at hand.
 */
#include "engine/render/SpriteSheet.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/render/Plist.h"

namespace eng {

namespace {

// Blanks go first so that the parsers below can test for exact characters: "{ 3, -4 }" arrives as
// "{3,-4}".
std::string withoutBlanks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out.push_back(c);
    }
    return out;
}

std::optional<float> parseFloat(std::string_view s) {
    // The from_chars style of parsing does not accept a leading plus, so it is dropped here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    float v = 0.f;
    auto [end, ec] = floatFromChars(s.data(), s.data() + s.size(), v);
    // The number must use up the whole text, so "12px" is refused rather than read as 12.
    // Infinities and NaN are refused too.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<Vec2> parsePair(std::string_view s) {
    if (s.size() < 2 || s.front() != '{' || s.back() != '}') return std::nullopt;
    s = s.substr(1, s.size() - 2);
    size_t comma = s.find(',');
    // Exactly one comma is allowed; "{1,2,3}" fails here.
    if (comma == std::string_view::npos || s.find(',', comma + 1) != std::string_view::npos)
        return std::nullopt;
    std::optional<float> x = parseFloat(s.substr(0, comma));
    std::optional<float> y = parseFloat(s.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Vec2(*x, *y);
}

}  // namespace

std::optional<Vec2> parseVec2String(std::string_view text) {
    return parsePair(withoutBlanks(text));
}

std::optional<Rect> parseRectString(std::string_view text) {
    std::string s = withoutBlanks(text);
    // The length test comes first, so that both comparisons stay inside the text and the opening
    // and closing pairs cannot overlap.
    if (s.size() < 4 || s.compare(0, 2, "{{") != 0 || s.compare(s.size() - 2, 2, "}}") != 0)
        return std::nullopt;
    std::string_view inner = std::string_view(s).substr(1, s.size() - 2);  // "{x,y},{w,h}"
    // For "{{2,4},{32,16}}" the inner text is "{2,4},{32,16}" and split is 4. The first pair is
    // the 5 characters up to and including its brace, and the second starts at 6, past the comma.
    // The view points into s, which has to stay alive until both are parsed.
    size_t split = inner.find("},{");
    if (split == std::string_view::npos) return std::nullopt;
    std::optional<Vec2> origin = parsePair(inner.substr(0, split + 1));
    std::optional<Vec2> size = parsePair(inner.substr(split + 2));
    if (!origin || !size) return std::nullopt;
    return Rect(origin->x, origin->y, size->x, size->y);
}

namespace {

// Reads the fields of one frame dict; on failure `why` says what is wrong.
class FrameReader {
  public:
    // Keeps references only, so the dict and the string must outlive the reader.
    FrameReader(const PlistValue& dict, std::string& why) : dict_(dict), why_(why) {}

    // Contract shared by the readers: false means that the reason has been set, and true for an
    // absent optional key leaves out as the caller initialised it.
    bool number(const char* key, float& out, bool required) {
        const PlistValue* v = dict_.find(key);
        if (!v) {
            if (required) why_ = std::string("no \"") + key + "\"";
            return !required;
        }
        std::optional<double> d = v->toReal();
        // The range is tested while the value is still a double, before it is narrowed to float.
        if (!d || !std::isfinite(*d) || std::fabs(*d) > SpriteSheet::kMaxCoordinate) {
            why_ = std::string("\"") + key + "\" is not a number in range";
            return false;
        }
        out = static_cast<float>(*d);
        return true;
    }

    bool pair(const char* key, Vec2& out, bool required) {
        const PlistValue* v = dict_.find(key);
        if (!v) {
            if (required) why_ = std::string("no \"") + key + "\"";
            return !required;
        }
        // A value of another type ends up as an empty optional and fails with the same message as
        // badly written text.
        std::optional<Vec2> p = v->isString() ? parseVec2String(v->asString()) : std::nullopt;
        if (!p || !inRange(p->x) || !inRange(p->y)) {
            why_ = std::string("\"") + key + "\" is not \"{x,y}\"";
            return false;
        }
        out = *p;
        return true;
    }

    bool rect(const char* key, Rect& out) {
        const PlistValue* v = dict_.find(key);
        if (!v) {
            why_ = std::string("no \"") + key + "\"";
            return false;
        }
        std::optional<Rect> r = v->isString() ? parseRectString(v->asString()) : std::nullopt;
        if (!r || !inRange(r->origin.x) || !inRange(r->origin.y) || !inRange(r->size.width) ||
            !inRange(r->size.height)) {
            why_ = std::string("\"") + key + "\" is not \"{{x,y},{w,h}}\"";
            return false;
        }
        out = *r;
        return true;
    }

    bool flag(const char* key, bool& out) {
        const PlistValue* v = dict_.find(key);
        // The key is optional in the formats that read it; without it the flag keeps its earlier
        // value.
        if (!v) return true;
        std::optional<bool> b = v->toBool();
        if (!b) {
            why_ = std::string("\"") + key + "\" is not a boolean";
            return false;
        }
        out = *b;
        return true;
    }

  private:
    static bool inRange(float v) { return std::fabs(v) <= SpriteSheet::kMaxCoordinate; }

    const PlistValue& dict_;
    std::string& why_;
};

// Format 0 has a separate number for each field, 1 and 2 use text pairs and rectangles, and
// anything else is read as format 3, so the caller must have limited the range. Every false return
// has to leave a reason, because fromPlist looks at the string and not at the result.
bool readFrame(const PlistValue& dict, int format, SpriteSheet::Frame& f, std::string& why) {
    FrameReader r(dict, why);
    Vec2 size;
    bool haveSize = false;
    if (format == 0) {
        float x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0, ow = 0, oh = 0;
        if (!r.number("x", x, true) || !r.number("y", y, true) || !r.number("width", w, true) ||
            !r.number("height", h, true) || !r.number("offsetX", ox, false) ||
            !r.number("offsetY", oy, false) || !r.number("originalWidth", ow, false) ||
            !r.number("originalHeight", oh, false)) {
            return false;
        }
        f.rect = Rect(x, y, w, h);
        f.offset = Vec2(ox, oy);
        // Some tools write the original size negated; only its magnitude counts.
        size = Vec2(dict.find("originalWidth") ? std::fabs(ow) : w,
                    dict.find("originalHeight") ? std::fabs(oh) : h);
        // Always true here, since a missing original width or height has already been filled in
        // from the rectangle, each on its own.
        haveSize = true;
    } else if (format == 1 || format == 2) {
        if (!r.rect("frame", f.rect) || !r.pair("offset", f.offset, false)) return false;
        // Presence is tested separately from reading: an absent size falls back to the
        // rectangle's, while one that is present but unreadable fails the frame.
        haveSize = dict.find("sourceSize") != nullptr;
        if (haveSize && !r.pair("sourceSize", size, true)) return false;
        // Format 1 does not look at the key at all, even when a frame has it.
        if (format == 2 && !r.flag("rotated", f.rotated)) return false;
    } else {
        if (!r.rect("textureRect", f.rect) || !r.pair("spriteOffset", f.offset, false) ||
            !r.flag("textureRotated", f.rotated)) {
            return false;
        }
        haveSize = dict.find("spriteSourceSize") != nullptr;
        if (haveSize && !r.pair("spriteSourceSize", size, true)) return false;
        if (const PlistValue* aliases = dict.find("aliases")) {
            if (!aliases->isArray()) {
                why = "\"aliases\" is not an array";
                return false;
            }
            for (size_t i = 0; i < aliases->size(); ++i) {
                if (!aliases->at(i).isString()) {
                    why = "an alias is not a string";
                    return false;
                }
                f.aliases.push_back(aliases->at(i).asString());
            }
        }
    }
    // The frame cache tests only the right and bottom edges against the texture, so negative
    // origins and sizes must be stopped here.
    if (f.rect.origin.x < 0 || f.rect.origin.y < 0 || f.rect.size.width < 0 || f.rect.size.height < 0) {
        why = "negative rectangle";
        return false;
    }
    f.originalSize = haveSize ? Size(size.x, size.y) : f.rect.size;
    if (f.originalSize.width < 0 || f.originalSize.height < 0) {
        why = "negative original size";
        return false;
    }
    return true;
}

}  // namespace

// The metadata dict may be absent, and the sheet then keeps its default format. The "frames" dict
// is required, though it may be empty.
std::optional<SpriteSheet> SpriteSheet::fromPlist(const PlistValue& root, const std::string& nameForLogs) {
    const char* name = nameForLogs.c_str();
    if (!root.isDict()) {
        log("sprite sheet %s is malformed: the root is not a dict", name);
        return std::nullopt;
    }
    SpriteSheet sheet;
    if (const PlistValue* meta = root.find("metadata")) {
        if (!meta->isDict()) {
            log("sprite sheet %s is malformed: \"metadata\" is not a dict", name);
            return std::nullopt;
        }
        if (const PlistValue* format = meta->find("format")) {
            std::optional<int64_t> f = format->toInteger();
            // This limit also makes the cast to int lossless and keeps unknown formats out of
            // readFrame's last branch.
            if (!f || *f < 0 || *f > 3) {
                log("sprite sheet %s: unsupported format %s", name, format->asString().c_str());
                return std::nullopt;
            }
            sheet.format = static_cast<int>(*f);
        }
        const PlistValue* tex = meta->find("textureFileName");
        // An empty name counts as missing, so the second key gets its turn. With neither, the name
        // stays empty and the frame cache derives one from the list file.
        if (!tex || tex->asString().empty()) tex = meta->find("realTextureFileName");
        if (tex && tex->isString()) sheet.textureFileName = tex->asString();
        if (const PlistValue* size = meta->find("size"); size && size->isString()) {
            // An unreadable or negative size is passed over without failing the sheet; the frame
            // cache measures the real texture instead.
            if (std::optional<Vec2> s = parseVec2String(size->asString()); s && s->x >= 0 && s->y >= 0) {
                sheet.textureSize = Size(s->x, s->y);
            }
        }
    }
    const PlistValue* frames = root.find("frames");
    if (!frames || !frames->isDict()) {
        log("sprite sheet %s is malformed: no \"frames\" dict", name);
        return std::nullopt;
    }
    sheet.frames.reserve(frames->size());
    for (size_t i = 0; i < frames->size(); ++i) {
        const PlistValue& dict = frames->at(i);
        SpriteSheet::Frame f;
        f.name = frames->keyAt(i);
        // Declared afresh for each frame, because text in it is the sign of failure.
        std::string why;
        if (!dict.isDict()) {
            why = "not a dict";
        } else if (f.name.empty()) {
            why = "empty frame name";
        } else {
            readFrame(dict, sheet.format, f, why);
        }
        if (!why.empty()) {
            log("sprite sheet %s is malformed: frame \"%s\": %s", name, f.name.c_str(), why.c_str());
            return std::nullopt;
        }
        sheet.frames.push_back(std::move(f));
    }
    return sheet;
}

// Text already in memory passes the same checks as a parsed file, since both end in fromPlist.
std::optional<SpriteSheet> SpriteSheet::parse(std::string_view text, const std::string& nameForLogs) {
    std::optional<PlistValue> root = Plist::parseString(text, nameForLogs);
    if (!root) return std::nullopt;
    return fromPlist(*root, nameForLogs);
}

}  // namespace eng
