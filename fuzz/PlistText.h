#pragma once
// The fuzz targets' own property-list writer and value comparison: a parsed value written out and
// read again must come back equal. Text is escaped so that the reader's line-end and whitespace
// rules cannot change it (a lone CR is written as a character reference, as a raw one would read
// back as LF).
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/NumberText.h"
#include "engine/render/Plist.h"

namespace fuzz_plist {

inline void appendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                out += c;
        }
    }
}

inline void appendValue(std::string& out, const eng::PlistValue& v) {
    using T = eng::PlistValue::Type;
    switch (v.type()) {
        case T::String:
        case T::Date:
        case T::Data: {
            const char* tag = v.type() == T::String ? "string" : v.type() == T::Date ? "date" : "data";
            out += std::string("<") + tag + ">";
            appendEscaped(out, v.asString());
            out += std::string("</") + tag + ">";
            break;
        }
        case T::Integer:
            out += "<integer>" + v.asString() + "</integer>";
            break;
        case T::Real:
            out += "<real>" + v.asString() + "</real>";
            break;
        case T::Boolean:
            out += v.toBool().value_or(false) ? "<true/>" : "<false/>";
            break;
        case T::Array:
            out += "<array>";
            for (size_t i = 0; i < v.size(); ++i) appendValue(out, v.at(i));
            out += "</array>";
            break;
        case T::Dict:
            out += "<dict>";
            for (size_t i = 0; i < v.size(); ++i) {
                out += "<key>";
                appendEscaped(out, v.keyAt(i));
                out += "</key>";
                appendValue(out, v.at(i));
            }
            out += "</dict>";
            break;
    }
}

/// A whole document holding one value.
inline std::string write(const eng::PlistValue& v) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    appendValue(out, v);
    return out + "</plist>\n";
}

inline bool sameReal(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

/// Same type, same text, number or flag, same keys in the same order, equal children.
inline bool equal(const eng::PlistValue& a, const eng::PlistValue& b) {
    using T = eng::PlistValue::Type;
    if (a.type() != b.type() || a.size() != b.size()) return false;
    switch (a.type()) {
        case T::Real:
            return sameReal(*a.toReal(), *b.toReal());
        case T::Array:
        case T::Dict:
            for (size_t i = 0; i < a.size(); ++i) {
                if (a.type() == T::Dict && a.keyAt(i) != b.keyAt(i)) return false;
                if (!equal(a.at(i), b.at(i))) return false;
            }
            return true;
        default:
            return a.asString() == b.asString();
    }
}

}  // namespace fuzz_plist
