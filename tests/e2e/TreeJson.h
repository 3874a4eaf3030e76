#pragma once
// Reading the program's --dump-tree files in end-to-end tests: the file as JSON, a node's children,
// a node found by tag. Templates so that plain and ordered JSON both work.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "E2eSupport.h"

namespace e2e {

/// The file parsed as JSON (a discarded value when it is not); a missing or empty file fails the test.
template <class Json = nlohmann::json>
Json loadJson(const std::string& path) {
    std::string text = readFile(path);
    EXPECT_FALSE(text.empty()) << path << " is missing or empty";
    return Json::parse(text, nullptr, false);
}

/// A node's children, or an empty array when it has none.
template <class Json>
const Json& childrenOf(const Json& node) {
    static const Json none = Json::array();
    auto it = node.find("children");
    return it == node.end() ? none : *it;
}

/// The first node with the tag, depth first from node itself; null when there is none.
template <class Json>
const Json* findByTag(const Json& node, int tag) {
    if (node.value("tag", -2) == tag) return &node;
    for (const Json& c : childrenOf(node)) {
        if (const Json* hit = findByTag(c, tag)) return hit;
    }
    return nullptr;
}

}  // namespace e2e
