/*
 * Formats into a 96-byte buffer, so longer text is cut to 95 characters.
 */
#include "data/FormatInt.h"

#include <cstdio>

std::string format_int(const char* format, int n) {
    char buf[96];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}
