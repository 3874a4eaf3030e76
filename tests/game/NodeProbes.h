#pragma once
// Looking at the game's nodes as the tests of its screens do: where a node is on the screen (its
// centre, where a finger goes to press it, and its box), whether one box lies within another, which
// image a sprite or a button shows, and the children of a kind (a menu's buttons, a dialog's labels).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/ui/MenuItem.h"

/// The centre of a node's content, in world coordinates (where a finger goes to press it).
inline eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size s = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(0.5f * s.width, 0.5f * s.height));
}

/// The node's content rectangle in world coordinates (unrotated nodes).
inline eng::Rect worldBox(const eng::Node* node) {
    const eng::Size s = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0.f, 0.f));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

/// `inner` lies within `outer`, give or take `slack` on every side.
inline bool inside(const eng::Rect& inner, const eng::Rect& outer, float slack = 0.01f) {
    return inner.origin.x >= outer.origin.x - slack && inner.origin.y >= outer.origin.y - slack &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width + slack &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height + slack;
}

/// The file a sprite, or a menu item's normal image, was loaded from; "" for anything else.
inline std::string imageOf(const eng::Node* node) {
    if (auto* item = dynamic_cast<const eng::MenuItemSprite*>(node)) node = item->getNormalImage();
    auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    return sprite && sprite->getTexture() ? sprite->getTexture()->getName() : std::string();
}

/// The children of a node that are a T, in child order (a menu's buttons); none for no node.
template <class T>
std::vector<T*> childrenOf(const eng::Node* node) {
    std::vector<T*> out;
    if (!node) return out;
    for (const auto& child : node->getChildren())
        if (auto* hit = dynamic_cast<T*>(child.get())) out.push_back(hit);
    return out;
}

/// The first child of a node that is a T and has the tag (where children of other kinds share it).
template <class T>
T* childOf(const eng::Node* node, int tag) {
    for (T* child : childrenOf<T>(node))
        if (child->getTag() == tag) return child;
    return nullptr;
}
