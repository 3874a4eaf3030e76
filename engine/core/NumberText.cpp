#include "engine/core/NumberText.h"

#if !(defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L)
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#endif

namespace eng {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

std::from_chars_result doubleFromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}

std::to_chars_result doubleToChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}

#else

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool startsWithNoCase(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p) {
        if (p == last) return false;
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return true;
}

// How much of [first, last) from_chars would read as a number in the general format: a sign '-',
// then "inf", "infinity", "nan", "nan(chars)", or digits with an optional point and an optional
// exponent (an exponent without digits is not part of the number). 0 when nothing is a number.
size_t numberLength(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (startsWithNoCase(p, last, "infinity")) return static_cast<size_t>(p + 8 - first);
    if (startsWithNoCase(p, last, "inf")) return static_cast<size_t>(p + 3 - first);
    if (startsWithNoCase(p, last, "nan")) {
        p += 3;
        const char* q = p;
        if (q != last && *q == '(') {
            ++q;
            while (q != last &&
                   (isDigit(*q) || *q == '_' || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z')))
                ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        return static_cast<size_t>(p - first);
    }
    bool digits = false;
    while (p != last && isDigit(*p)) {
        ++p;
        digits = true;
    }
    if (p != last && *p == '.') {
        ++p;
        while (p != last && isDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (!digits) return 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q)) ++q;
            p = q;
        }
    }
    return static_cast<size_t>(p - first);
}

template <class T, class Convert>
std::from_chars_result fromChars(const char* first, const char* last, T& value, Convert convert) {
    const size_t n = numberLength(first, last);
    if (n == 0) return {first, std::errc::invalid_argument};
    const std::string text(first, n);  // strtod needs the end marked
    errno = 0;
    char* end = nullptr;
    const T v = convert(text.c_str(), &end);
    if (end != text.c_str() + n) return {first, std::errc::invalid_argument};
    // Overflow, and underflow to zero, are out of range; a tiny value that keeps some bits is not.
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {first + n, std::errc::result_out_of_range};
    value = v;
    return {first + n, std::errc()};
}

// The shortest digits that read back as `v` (positive, finite): "d.ddd" as %e prints them, and the
// exponent.
int shortestDigits(double v, std::string& digits) {
    char buf[40];
    for (int precision = 0; precision < 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    const char* e = std::strchr(buf, 'e');
    digits.clear();
    for (const char* p = buf; p != e; ++p) {
        if (*p != '.') digits.push_back(*p);
    }
    return std::atoi(e + 1);
}

}  // namespace

std::from_chars_result doubleFromChars(const char* first, const char* last, double& value) {
    return fromChars(first, last, value, [](const char* s, char** end) { return std::strtod(s, end); });
}

std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
    return fromChars(first, last, value, [](const char* s, char** end) { return std::strtof(s, end); });
}

std::to_chars_result doubleToChars(char* first, char* last, double value) {
    std::string out;
    if (std::signbit(value) && !std::isnan(value)) out = "-";
    if (std::isnan(value)) {
        out += std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        out += "inf";
    } else if (value == 0) {
        out += "0";
    } else {
        std::string digits;
        const int exp = shortestDigits(std::fabs(value), digits);
        const int n = static_cast<int>(digits.size());
        // Scientific: d[.ddd]e±XX, at least two exponent digits.
        std::string sci = digits.substr(0, 1);
        if (n > 1) sci += "." + digits.substr(1);
        char e[8];
        std::snprintf(e, sizeof e, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        sci += e;
        // Fixed: the same digits with the point moved, zeros filled in.
        std::string fixed;
        if (exp >= n - 1) {
            fixed = digits + std::string(static_cast<size_t>(exp - (n - 1)), '0');
        } else if (exp >= 0) {
            fixed = digits.substr(0, static_cast<size_t>(exp + 1)) + "." +
                    digits.substr(static_cast<size_t>(exp + 1));
        } else {
            fixed = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
        }
        out += fixed.size() <= sci.size() ? fixed : sci;
    }
    if (out.size() > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

#endif

}  // namespace eng
