#pragma once
// The arena of a match as a tree dump shows it, as a list of facts to compare two runs by: every
// snake's tag, length and segment count and each segment's place, every food's group and place, in
// child order. Names are left out (a player's own name is not the arena's), and so is the arena's
// own position, which is the view.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TreeJson.h"

namespace e2e {

/// Tags of the match layer and its arena in the running scene.
inline constexpr int kMatchLayerTag = 1014;
inline constexpr int kArenaTag = 10;

namespace detail {

inline std::string place(const nlohmann::json& node) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.17g, %.17g)", node["position"][0].get<double>(),
                  node["position"][1].get<double>());
    return buf;
}

}  // namespace detail

/// The arena's facts in a dump; empty when the dump holds no match.
inline std::vector<std::string> arenaFacts(const nlohmann::json& tree) {
    std::vector<std::string> facts;
    const nlohmann::json* match = findByTag(tree["scene"], kMatchLayerTag);
    const nlohmann::json* arena = match ? findByTag(*match, kArenaTag) : nullptr;
    if (!arena) return facts;
    for (const nlohmann::json& layer : childrenOf(*arena)) {
        for (const nlohmann::json& n : childrenOf(layer)) {
            const std::string cls = n.value("class", "");
            const std::string tag = std::to_string(n.value("tag", -1));
            if (cls == "Snake") {
                facts.push_back("snake " + tag + " length " + std::to_string(n.value("length", -1)) +
                                " segments " + std::to_string(n.value("nodeCount", -1)));
                int i = 0;
                for (const nlohmann::json& seg : childrenOf(n))
                    facts.push_back("snake " + tag + " segment " + std::to_string(i++) + " at " +
                                    detail::place(seg));
            } else if (cls == "FoodType") {
                int i = 0;
                for (const nlohmann::json& food : childrenOf(n))
                    facts.push_back("food group " + tag + " #" + std::to_string(i++) + " at " +
                                    detail::place(food));
            }
        }
    }
    return facts;
}

/// The first fact in which two arenas differ ("#12: snake 204 ... | snake 204 ..."), or empty.
inline std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        const std::string x = i < a.size() ? a[i] : "(nothing)";
        const std::string y = i < b.size() ? b[i] : "(nothing)";
        if (x != y) return "#" + std::to_string(i) + ": " + x + "  |  " + y;
    }
    return {};
}

}  // namespace e2e
