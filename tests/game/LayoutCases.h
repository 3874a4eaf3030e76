#pragma once
// The languages and frame shapes every layout test looks at: both languages on the design frame
// and on the phone's wide one.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Services.h"

struct LayoutCase {
    eng::Language language;
    float widthPx, heightPx;
};

inline constexpr LayoutCase kLayoutCases[] = {{eng::Language::English, 1136, 640},
                                              {eng::Language::Chinese, 1136, 640},
                                              {eng::Language::English, 2436, 1125},
                                              {eng::Language::Chinese, 2436, 1125}};

/// "zh 2436x1125", for a trace or a parameter's name.
inline std::ostream& operator<<(std::ostream& out, const LayoutCase& c) {
    return out << (c.language == eng::Language::Chinese ? "zh " : "en ") << c.widthPx << "x" << c.heightPx;
}
