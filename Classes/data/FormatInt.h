#pragma once
// An integer into text through a printf-style format: the store's numbered keys
// ("my_best_score_in_mode%d") and the numbers the screens show ("%d", "%02d", "0/%d").
#include <string>

/// A printf-style format holding one integer conversion, filled with n (e.g. "lv%d", "%02d").
std::string format_int(const char* format, int n);
