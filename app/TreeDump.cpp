/*
 * Turns the live scene graph and director state into ordered JSON, with keys appearing in the
 * order they are first assigned. Registration fills two process-wide lists, one of per-node field
 * writers and one of named sections, and a dump reads both. Writing a file builds the director
 * object, which descends recursively from the running scene; each node gathers common fields,
 * class fields, registered fields and then children. Writers must therefore be registered before
 * the dump that should include them.
 */
#include "app/TreeDump.h"

#include <fstream>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

namespace app {

using json = nlohmann::ordered_json;

namespace {

// The list is built on the first call, so registering from another file's static initialiser works
// whatever the initialisation order.
std::vector<DumpFieldWriter>& fieldWriters() {
    static std::vector<DumpFieldWriter> writers;
    return writers;
}

std::vector<std::pair<std::string, DumpSectionWriter>>& sections() {
    static std::vector<std::pair<std::string, DumpSectionWriter>> list;
    return list;
}

// The floats are stored as doubles, so 0.1f comes out as 0.10000000149011612 rather than 0.1.
json vec(float x, float y) {
    return json::array({x, y});
}

// What a class adds to the common fields.
void addClassFields(const eng::Node& node, json& j) {
    // The casts are independent tests, not an else chain: an object matching several gets the
    // fields of each, and a shared key such as "enabled" or "text" keeps the last value written.
    if (const auto* item = dynamic_cast<const eng::MenuItem*>(&node)) {
        j["enabled"] = item->isEnabled();
        j["selected"] = item->isSelected();
    }
    if (const auto* menu = dynamic_cast<const eng::Menu*>(&node)) j["enabled"] = menu->isEnabled();
    if (const auto* sprite = dynamic_cast<const eng::Sprite*>(&node)) {
        // A sprite without a texture has no "texture" key but still reports its rectangle.
        if (const eng::Texture* t = sprite->getTexture()) j["texture"] = t->getName();
        const eng::Rect& r = sprite->getTextureRect();
        j["textureRect"] = json::array({r.origin.x, r.origin.y, r.size.width, r.size.height});
    }
    if (const auto* layer = dynamic_cast<const eng::Layer*>(&node)) {
        if (layer->isKeypadEnabled()) j["keypad"] = true;
    }
    if (const auto* label = dynamic_cast<const eng::Label*>(&node)) {
        j["text"] = label->getString();
        j["font"] = label->getFontName();
        j["fontSize"] = label->getFontSize();
        j["lines"] = label->getStringNumLines();
    }
    if (const auto* label = dynamic_cast<const eng::LabelBMFont*>(&node)) {
        j["text"] = label->getString();
        j["font"] = label->getFntFile();
        j["lines"] = label->getStringNumLines();
    }
    if (const auto* box = dynamic_cast<const eng::EditBox*>(&node)) {
        j["text"] = box->getText();
        j["placeholder"] = box->getPlaceHolder();
        j["editing"] = box->isEditing();
    }
    if (const auto* fade = dynamic_cast<const eng::TransitionScene*>(&node))
        j["progress"] = fade->getProgress();
    // Only the control that shows the focus says so.
    if (const auto* control = dynamic_cast<const eng::Focusable*>(&node); control && control->isFocused())
        j["focused"] = true;
}

}  // namespace

void addDumpFieldWriter(DumpFieldWriter writer) {
    // An empty std::function is dropped here because calling one during a dump would throw
    // std::bad_function_call.
    if (writer) fieldWriters().push_back(std::move(writer));
}

void addDumpSection(const std::string& name, DumpSectionWriter writer) {
    if (!writer) return;
    // Replacing in place keeps the section's position: with "a" and "b" registered, adding "a"
    // again still dumps "a" before "b".
    for (auto& [n, w] : sections()) {
        if (n == name) {
            w = std::move(writer);
            return;
        }
    }
    sections().emplace_back(name, std::move(writer));
}

void clearDumpWriters() {
    fieldWriters().clear();
    sections().clear();
}

json dumpNode(const eng::Node& node) {
    json j;
    j["class"] = node.getDescription();
    j["tag"] = node.getTag();
    if (!node.getName().empty()) j["name"] = node.getName();
    j["z"] = node.getLocalZOrder();
    j["position"] = vec(node.getPositionX(), node.getPositionY());
    j["visible"] = node.isVisible();
    j["anchor"] = vec(node.getAnchorPoint().x, node.getAnchorPoint().y);
    j["size"] = vec(node.getContentSize().width, node.getContentSize().height);
    // From here on, default values are left out, so a missing key means the default: scale 1 by 1
    // writes nothing, 2 by 1 writes [2.0, 1.0].
    if (node.getScaleX() != 1.f || node.getScaleY() != 1.f)
        j["scale"] = vec(node.getScaleX(), node.getScaleY());
    if (node.getRotation() != 0.f) j["rotation"] = node.getRotation();
    if (node.getOpacity() != 255) j["opacity"] = node.getOpacity();
    const eng::Color3B& c = node.getColor();
    if (!(c == eng::Color3B::WHITE)) j["color"] = json::array({c.r, c.g, c.b});
    addClassFields(node, j);
    // Writers run after the engine's fields, so one that assigns an existing key replaces its
    // value. They must not register or clear writers, as that would change the list being walked.
    for (const DumpFieldWriter& w : fieldWriters()) w(node, j);
    json children = json::array();
    for (const auto& child : node.getChildren()) children.push_back(dumpNode(*child));
    // A leaf has no "children" key. Recursion goes as deep as the tree.
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

json dumpDirector() {
    eng::Director* d = eng::Director::getInstance();
    json j;
    j["tick"] = d->getTickCount();
    j["frameSize"] = vec(d->getFrameSize().width, d->getFrameSize().height);
    j["visibleOrigin"] = vec(d->getVisibleOrigin().x, d->getVisibleOrigin().y);
    j["visibleSize"] = vec(d->getVisibleSize().width, d->getVisibleSize().height);
    j["ended"] = d->isEnded();
    j["sceneStack"] = d->getSceneStackSize();
    eng::Scene* s = d->getRunningScene();
    j["scene"] = s ? dumpNode(*s) : json(nullptr);
    // Sections come last, so one named like a key above, "tick" for instance, replaces that value.
    for (const auto& [name, w] : sections()) j[name] = w();
    return j;
}

bool writeTreeDump(const std::string& path) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        eng::log("dump-tree: cannot write %s", path.c_str());
        return false;
    }
    // Text from the game (labels, names) may be any bytes: bad UTF-8 is replaced, never fatal.
    f << dumpDirector().dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    // Output is buffered, so an error such as a full disk may only show once flushed; the check
    // below depends on this.
    f.flush();
    if (!f) {
        eng::log("dump-tree: writing %s failed", path.c_str());
        return false;
    }
    return true;
}

}  // namespace app
