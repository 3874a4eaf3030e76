/*
 * Reads XML property lists into trees of PlistValue, and reads arrays of strings on top of that.
 * Text goes through pugixml, then Converter walks the elements recursively and builds values that
 * own their strings, so the XML document can be dropped afterwards. Parsing is all or nothing: the
 * first problem stops the walk, is logged once with the source's name, and yields nullopt. The
 * value accessors convert between scalar types where that makes sense and report nullopt, or empty
 * text from asString, where it does not.
 */
#include "engine/render/Plist.h"

#include <charconv>
#include <cmath>
#include <pugixml.hpp>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"

namespace eng {

// ---- values ----

PlistValue PlistValue::makeString(std::string s, Type type) {
    PlistValue v;
    // Types not stored as text fall back to String, so type_ never names a field that was left
    // unset.
    v.type_ = (type == Type::Date || type == Type::Data) ? type : Type::String;
    v.text_ = std::move(s);
    return v;
}

PlistValue PlistValue::makeInteger(int64_t i) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.integer_ = i;
    return v;
}

PlistValue PlistValue::makeReal(double d) {
    PlistValue v;
    v.type_ = Type::Real;
    v.real_ = d;
    return v;
}

PlistValue PlistValue::makeBoolean(bool b) {
    PlistValue v;
    v.type_ = Type::Boolean;
    v.boolean_ = b;
    return v;
}

PlistValue PlistValue::makeArray() {
    PlistValue v;
    v.type_ = Type::Array;
    return v;
}

PlistValue PlistValue::makeDict() {
    PlistValue v;
    v.type_ = Type::Dict;
    return v;
}

namespace {

// Strips XML whitespace from both ends. The result is a view into the argument, so the argument's
// characters must outlive it.
std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Accepts a number only if it fills the whole trimmed text: " +42 " gives 42, while "42px", an
// empty text or a value beyond int64_t gives nullopt.
std::optional<int64_t> parseInteger(std::string_view text) {
    text = trim(text);
    // from_chars takes a leading minus but refuses a plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Follows the same whole-text rule as parseInteger, with fractions and exponents allowed.
std::optional<double> parseReal(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0.0;
    auto [end, ec] = doubleFromChars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string PlistValue::asString() const {
    switch (type_) {
        case Type::String:
        case Type::Date:
        case Type::Data:
            return text_;
        case Type::Integer:
            return std::to_string(integer_);
        case Type::Real: {
            char buf[64];
            auto res = doubleToChars(buf, buf + sizeof buf, real_);  // shortest text that reads back
            // The text is not null-terminated; its end is the returned pointer.
            return std::string(buf, res.ptr);
        }
        case Type::Boolean:
            return boolean_ ? "true" : "false";
        case Type::Array:
        case Type::Dict:
            break;
    }
    return {};
}

std::optional<int64_t> PlistValue::toInteger() const {
    switch (type_) {
        case Type::Integer:
            return integer_;
        case Type::Real:
            // Out-of-range reals have no integer.
            if (!std::isfinite(real_) || std::fabs(real_) >= 9.2e18) return std::nullopt;
            // Truncates toward zero, so -2.7 gives -2. The limit above stays just under 2^63,
            // because converting a double outside the range of int64_t is undefined behaviour.
            return static_cast<int64_t>(real_);
        case Type::Boolean:
            return boolean_ ? 1 : 0;
        case Type::String: {
            // Tried as an integer first to keep large values exact: 9007199254740993 would become
            // 9007199254740992 by way of a double. Text such as "3.9" falls through to the next
            // test and gives 3.
            if (auto i = parseInteger(text_)) return i;
            if (auto d = parseReal(text_); d && std::isfinite(*d) && std::fabs(*d) < 9.2e18) {
                return static_cast<int64_t>(*d);
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::optional<double> PlistValue::toReal() const {
    switch (type_) {
        case Type::Integer:
            // Integers beyond 2^53 may be rounded here.
            return static_cast<double>(integer_);
        case Type::Real:
            return real_;
        case Type::Boolean:
            return boolean_ ? 1.0 : 0.0;
        case Type::String:
            return parseReal(text_);
        // Dates and data are held as text too, but are not read as numbers.
        default:
            return std::nullopt;
    }
}

std::optional<bool> PlistValue::toBool() const {
    switch (type_) {
        case Type::Boolean:
            return boolean_;
        case Type::Integer:
            return integer_ != 0;
        case Type::Real:
            return real_ != 0.0;
        case Type::String: {
            // Strings are matched exactly, case included: "YES" is true, while "yes" gives
            // nullopt. "2" gives nullopt as well, although the integer 2 counts as true.
            std::string_view t = trim(text_);
            if (t == "true" || t == "1" || t == "YES") return true;
            if (t == "false" || t == "0" || t == "NO") return false;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Linear search over keys_, whose index i matches items_[i]. The pointer leads into items_, so
// adding a key to this dict may invalidate it.
const PlistValue* PlistValue::find(std::string_view key) const {
    if (type_ != Type::Dict) return nullptr;
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) return &items_[i];
    }
    return nullptr;
}

void PlistValue::append(PlistValue v) {
    // On a value that is not an array the call has no effect.
    if (type_ == Type::Array) items_.push_back(std::move(v));
}

// Keeps keys unique and in order of first insertion: setting a, b and then a again leaves a, b
// with the new value for a. Both vectors must grow together, or find() would pair keys with the
// wrong items.
void PlistValue::set(std::string key, PlistValue v) {
    if (type_ != Type::Dict) return;
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) {
            items_[i] = std::move(v);
            return;
        }
    }
    keys_.push_back(std::move(key));
    items_.push_back(std::move(v));
}

// ---- parser ----

namespace {

// Recursive walk from XML elements to values. The steps return false on failure, and callers pass
// that straight up, so the output value may be half built and must be ignored then.
struct Converter {
    std::string error;  // first problem found, empty while all is well

    // Returns false so that a caller can record the reason and leave in one statement; a reason
    // already recorded is kept.
    bool fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }

    // Text content of a leaf element; false when it holds child elements.
    bool leafText(pugi::xml_node node, std::string& out) {
        // Joins the text pieces in order, so plain text around a CDATA section comes out as one
        // string, untrimmed.
        out.clear();
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                out += c.value();
            } else if (c.type() == pugi::node_element) {
                return fail(std::string("<") + node.name() + "> holds an element <" + c.name() + ">");
            }
        }
        return true;
    }

    // Stray text between the elements of a container (only whitespace is allowed).
    bool onlyWhitespaceText(pugi::xml_node node) {
        // Checked before a container's children are converted, because the loops in convert() skip
        // non-element nodes without a word.
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && !trim(c.value()).empty()) {
                return fail(std::string("stray text in <") + node.name() + ">");
            }
        }
        return true;
    }

    // Builds the value for one element. The root has depth 0 and each container passes depth + 1
    // to its children, which bounds the recursion whatever the input.
    bool convert(pugi::xml_node node, int depth, PlistValue& out) {
        std::string_view name = node.name();
        std::string text;
        if (name == "dict") {
            // Containers are accepted at depths 0 to kMaxDepth - 1; a scalar may still sit one
            // level below the deepest one.
            if (depth >= Plist::kMaxDepth) return fail("nested too deeply");
            if (!onlyWhitespaceText(node)) return false;
            out = PlistValue::makeDict();
            pugi::xml_node c = node.first_child();
            // Each round consumes a key and the element after it.
            for (; c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element) continue;
                if (std::string_view(c.name()) != "key") {
                    return fail(std::string("<") + c.name() + "> in a dict where a <key> belongs");
                }
                std::string key;
                if (!leafText(c, key)) return false;
                // The next element is the value whatever its name, so two keys in a row fail as an
                // unknown element <key> when the second one is converted.
                pugi::xml_node v = c.next_sibling();
                while (v && v.type() != pugi::node_element) v = v.next_sibling();
                if (!v) return fail("key \"" + key + "\" has no value");
                PlistValue value;
                if (!convert(v, depth + 1, value)) return false;
                // A repeated key does not fail; its last value wins, in the first one's place.
                out.set(std::move(key), std::move(value));
                // Moves onto the value, so the loop's own step goes on to the next key rather than
                // reading the value as one.
                c = v;
            }
            return true;
        }
        if (name == "array") {
            if (depth >= Plist::kMaxDepth) return fail("nested too deeply");
            if (!onlyWhitespaceText(node)) return false;
            out = PlistValue::makeArray();
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element) continue;
                PlistValue value;
                if (!convert(c, depth + 1, value)) return false;
                out.append(std::move(value));
            }
            return true;
        }
        if (name == "string" || name == "date" || name == "data") {
            // Dates and data keep their raw text: a date is not checked, and base64 is not
            // decoded.
            if (!leafText(node, text)) return false;
            PlistValue::Type t = name == "string" ? PlistValue::Type::String
                                 : name == "date" ? PlistValue::Type::Date
                                                  : PlistValue::Type::Data;
            out = PlistValue::makeString(std::move(text), t);
            return true;
        }
        if (name == "integer") {
            if (!leafText(node, text)) return false;
            std::optional<int64_t> v = parseInteger(text);
            // Quotes at most 40 bytes, so a huge bad element cannot flood the log.
            if (!v) return fail("<integer> holds \"" + text.substr(0, 40) + "\"");
            out = PlistValue::makeInteger(*v);
            return true;
        }
        if (name == "real") {
            if (!leafText(node, text)) return false;
            std::optional<double> v = parseReal(text);
            if (!v) return fail("<real> holds \"" + text.substr(0, 40) + "\"");
            out = PlistValue::makeReal(*v);
            return true;
        }
        if (name == "true" || name == "false") {
            if (!leafText(node, text)) return false;
            // The element's name is the value, so content other than whitespace is an error.
            if (!trim(text).empty()) return fail(std::string("<") + node.name() + "> is not empty");
            out = PlistValue::makeBoolean(name == "true");
            return true;
        }
        return fail(std::string("unknown element <") + node.name() + ">");
    }
};

}  // namespace

std::optional<PlistValue> Plist::parseString(std::string_view text, const std::string& nameForLogs) {
    pugi::xml_document doc;
    // The extra flag keeps whitespace that is an element's whole content: a <string> holding one
    // space reads as a space, where the default flags alone would give an empty string.
    pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed) {
        log("plist %s is malformed: %s at byte %lld", nameForLogs.c_str(), parsed.description(),
            static_cast<long long>(parsed.offset));
        return std::nullopt;
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
        log("plist %s is malformed: no root element", nameForLogs.c_str());
        return std::nullopt;
    }
    Converter conv;
    // The <plist> wrapper is optional: without it the root element is itself converted as the
    // value. With it, exactly one child element is required.
    if (std::string_view(root.name()) == "plist") {
        pugi::xml_node value;
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (value) {
                log("plist %s is malformed: more than one root value", nameForLogs.c_str());
                return std::nullopt;
            }
            value = c;
        }
        if (!value) {
            log("plist %s is malformed: the plist holds no value", nameForLogs.c_str());
            return std::nullopt;
        }
        // From here on both forms look alike to the converter.
        root = value;
    }
    PlistValue out;
    if (!conv.convert(root, 0, out)) {
        log("plist %s is malformed: %s", nameForLogs.c_str(), conv.error.c_str());
        return std::nullopt;
    }
    return out;
}

std::optional<PlistValue> Plist::parseFile(const std::string& file) {
    // Looked up first so that a missing file gets its own message, apart from a read failure.
    if (FileUtils::fullPathForFilename(file).empty()) {
        log("plist file not found: %s", file.c_str());
        return std::nullopt;
    }
    std::optional<std::string> bytes = FileUtils::getDataFromFile(file);  // logs its own failure
    if (!bytes) return std::nullopt;
    return parseString(*bytes, file);
}

namespace {

// Turns a parsed array into strings, all or nothing: a single unsuitable element discards the
// whole result.
std::optional<std::vector<std::string>> stringArrayOf(const PlistValue& root,
                                                      const std::string& nameForLogs) {
    if (!root.isArray()) {
        log("array file %s: the root is not an array", nameForLogs.c_str());
        return std::nullopt;
    }
    std::vector<std::string> out;
    out.reserve(root.size());
    for (size_t i = 0; i < root.size(); ++i) {
        const PlistValue& v = root.at(i);
        // Numbers are accepted and written out as text, so an <integer> of 7 becomes "7".
        if (!v.isString() && !v.isNumber()) {
            log("array file %s: element %zu is not a string", nameForLogs.c_str(), i);
            return std::nullopt;
        }
        out.push_back(v.asString());
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> loadStringArray(const std::string& file) {
    std::optional<PlistValue> root = Plist::parseFile(file);
    // The parser has already logged the reason.
    if (!root) return std::nullopt;
    return stringArrayOf(*root, file);
}

// Same checks as loadStringArray, for text already in memory.
std::optional<std::vector<std::string>> parseStringArray(std::string_view text,
                                                         const std::string& nameForLogs) {
    std::optional<PlistValue> root = Plist::parseString(text, nameForLogs);
    if (!root) return std::nullopt;
    return stringArrayOf(*root, nameForLogs);
}

}  // namespace eng
