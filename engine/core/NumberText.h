#pragma once
// Floating-point numbers to and from text with std::from_chars / std::to_chars's rules: no leading
// whitespace or '+', no locale, and the shortest text that reads back to the same value. Where the
// standard library has those calls (libstdc++) these are the calls themselves; libc++ 13 (the
// browser build's) has them for integers only, and there the same rules are kept by hand.
#include <charconv>

namespace eng {

/// std::from_chars(first, last, value) in chars_format::general; on an error `value` is unchanged.
std::from_chars_result doubleFromChars(const char* first, const char* last, double& value);
/// The same for a float.
std::from_chars_result floatFromChars(const char* first, const char* last, float& value);
/// std::to_chars(first, last, value): the shortest text that reads back exactly, fixed or
/// scientific, whichever is shorter (fixed on a tie); "inf", "-inf", "nan" for those.
std::to_chars_result doubleToChars(char* first, char* last, double value);

}  // namespace eng
