#pragma once
// Playing the program headless through an input script as a player would, and looking at the
// screen it dumps: the taps of a script by tick, a run of the script up to a tick with a tree dump,
// and the dump's nodes placed on the screen, to check that a tap lands on what the player means to
// press.
#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "TreeJson.h"

namespace e2e {

/// Where a tap of a script goes, in design units.
struct Tap {
    float x = 0, y = 0;
};

/// The taps of a script by tick.
inline std::map<int, Tap> tapsOf(const std::string& script) {
    std::map<int, Tap> taps;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        int tick = 0;
        std::string event;
        Tap t;
        if (words >> tick >> event && event == "tap" && words >> t.x >> t.y) taps[tick] = t;
    }
    return taps;
}

/// Plays the script file on the data folder up to `ticks`, headless at 1136x640 in English with
/// seed 1, and dumps the tree into `dump`; `more` flags follow those.
inline Run playScript(const std::string& data, const std::string& script, int ticks, const std::string& dump,
                      const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"--headless", "--window", "1136x640", "--lang", "en", "--seed", "1"};
    args.insert(args.end(), {"--data-dir", data, "--ticks", std::to_string(ticks), "--input", script,
                             "--dump-tree", dump});
    args.insert(args.end(), more.begin(), more.end());
    return runProgram(QUORLA_BIN, args);
}

/// A node of the dump with its rectangle on the screen (design units), from positions, anchors,
/// sizes and scales on the way down. The game's screens do not rotate what a finger presses.
struct Placed {
    const nlohmann::json* node = nullptr;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    [[nodiscard]] bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

/// Chooses nodes of the dump.
using Pick = std::function<bool(const nlohmann::json&)>;

namespace detail {

struct Frame {
    float sx = 1, sy = 1, tx = 0, ty = 0;  // world = (sx * x + tx, sy * y + ty)
};

inline void place(const nlohmann::json& node, Frame parent, const Pick& pick, std::vector<Placed>& out) {
    const float px = node["position"][0], py = node["position"][1];
    const float ax = node["anchor"][0], ay = node["anchor"][1];
    const float w = node["size"][0], h = node["size"][1];
    float kx = 1, ky = 1;
    if (node.contains("scale")) {
        kx = node["scale"][0];
        ky = node["scale"][1];
    }
    Frame f;
    f.sx = parent.sx * kx;
    f.sy = parent.sy * ky;
    f.tx = parent.sx * (px - kx * ax * w) + parent.tx;
    f.ty = parent.sy * (py - ky * ay * h) + parent.ty;
    if (!pick || pick(node)) {
        Placed p{&node, f.tx, f.ty, f.sx * w + f.tx, f.sy * h + f.ty};
        if (p.x0 > p.x1) std::swap(p.x0, p.x1);
        if (p.y0 > p.y1) std::swap(p.y0, p.y1);
        out.push_back(p);
    }
    for (const nlohmann::json& c : childrenOf(node)) place(c, f, pick, out);
}

}  // namespace detail

/// The nodes of the running scene that `pick` chooses (all of them without one), placed, depth first.
inline std::vector<Placed> findAll(const nlohmann::json& tree, const Pick& pick = nullptr) {
    std::vector<Placed> out;
    detail::place(tree["scene"], detail::Frame{}, pick, out);
    return out;
}

/// Chooses the nodes with a tag.
inline Pick withTag(int tag) {
    return [tag](const nlohmann::json& n) { return n.value("tag", -1) == tag; };
}

/// Chooses the nodes of a class.
inline Pick ofClass(const std::string& cls) {
    return [cls](const nlohmann::json& n) { return n.value("class", "") == cls; };
}

/// Chooses the menu items whose own image (a child sprite) shows a texture.
inline Pick buttonShowing(const std::string& texture) {
    return [texture](const nlohmann::json& n) {
        if (n.value("class", "").find("MenuItem") == std::string::npos) return false;
        for (const nlohmann::json& c : childrenOf(n))
            if (c.value("texture", "") == texture) return true;
        return false;
    };
}

}  // namespace e2e
