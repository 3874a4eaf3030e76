#pragma once
// The scene graph as JSON, for --dump-tree: every node with its class, tag, z-order, position,
// visibility and what its class adds (a label's text, a menu item's state...), children in child
// order.
#include <string>

#include <nlohmann/json.hpp>

namespace eng {
class Node;
}

namespace app {

/// One node and its subtree.
[[nodiscard]] nlohmann::ordered_json dumpNode(const eng::Node& node);
/// The director's state and its running scene (null when none).
[[nodiscard]] nlohmann::ordered_json dumpDirector();
/// Writes dumpDirector() to a file, pretty-printed. False (logged) on failure.
[[nodiscard]] bool writeTreeDump(const std::string& path);

}  // namespace app
