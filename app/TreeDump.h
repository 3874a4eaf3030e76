#pragma once
// The scene graph as JSON, for --dump-tree: every node with its class, tag, z-order, position,
// visibility and what its class adds (a label's text, a menu item's state...), children in child
// order. The engine's classes are known here; the game's are added by registering a field writer
// (a snake's length and kills, say) and, for state that is no node, a named section at the top.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace eng {
class Node;
}

namespace app {

/// Adds fields of one node to its JSON object; does nothing for classes it does not know.
using DumpFieldWriter = std::function<void(const eng::Node& node, nlohmann::ordered_json& out)>;
/// Makes the value of a top-level section of the dump.
using DumpSectionWriter = std::function<nlohmann::ordered_json()>;

/// Field writers run for every node after the engine's own fields, in the order they were added.
void addDumpFieldWriter(DumpFieldWriter writer);
/// A section `name` beside "scene" in dumpDirector() (a second one of the same name replaces it).
void addDumpSection(const std::string& name, DumpSectionWriter writer);
/// Forgets every writer and section (a new run; tests).
void clearDumpWriters();

/// One node and its subtree.
[[nodiscard]] nlohmann::ordered_json dumpNode(const eng::Node& node);
/// The director's state and its running scene (null when none).
[[nodiscard]] nlohmann::ordered_json dumpDirector();
/// Writes dumpDirector() to a file, pretty-printed. False (logged) on failure.
[[nodiscard]] bool writeTreeDump(const std::string& path);

}  // namespace app
