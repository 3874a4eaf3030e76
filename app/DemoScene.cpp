/*
 * Builds a layer of drifting sprites with a menu, a name field and a status line, and runs it
 * until the quit button or the back key ends the director. initWithSprites sets up the nodes,
 * loads the atlases and fills the field through addMovers; update then moves every entry of
 * movers_. That list is the shared state: more and fewer grow and shrink it together with the
 * field's children, then report through pressed, which refreshes the count and the status.
 */
#include "app/DemoScene.h"

#include <cstdio>

#include "engine/core/Action.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/render/Label.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

namespace app {

using eng::Color3B;
using eng::Color4B;
using eng::Director;
using eng::LayerColor;
using eng::Node;
using eng::RefPtr;
using eng::Size;
using eng::Vec2;

namespace {

// Tints that read well over the dark background.
constexpr Color3B kTints[] = {{255, 255, 255}, {255, 200, 120}, {150, 220, 255}, {200, 255, 160},
                              {255, 160, 200}, {255, 240, 140}, {190, 170, 255}};

float between(float lo, float hi) {
    // Maps a uniform draw linearly onto the range: between(0.6, 1.4) with a draw of 0.25 gives
    // 0.8.
    return lo + (hi - lo) * eng::Random::uniform();
}

constexpr int kSkins = 70;
constexpr const char* kFont = "fzy4jw.ttf";

// Loads the skin atlases into the frame cache; false (with one log line) when they are missing.
bool loadSkinAtlases() {
    // The first atlas stands for the whole set: without it none of the others is tried.
    if (!eng::FileUtils::isFileExist("s1.plist")) {
        eng::log("demo: no skin atlases (s1.plist ... s70.plist) in the assets; drawing colour squares");
        return false;
    }
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    int loaded = 0;
    for (int skin = 1; skin <= kSkins; ++skin) {
        // A failed atlas does not stop the loop. A partial set still counts as success, and
        // makeSprite draws a square for each frame it cannot get.
        if (cache->addSpriteFramesWithFile("s" + std::to_string(skin) + ".plist")) ++loaded;
    }
    if (loaded == 0) {
        eng::log("demo: no skin atlases (s1.plist ... s70.plist) in the assets; drawing colour squares");
        return false;
    }
    if (loaded < kSkins) eng::log("demo: only %d of %d skin atlases loaded", loaded, kSkins);
    return true;
}

// Head or body frame of a skin: "011.png" is skin 1's head, "012.png" its body.
std::string skinFrame(int skin, bool head) {
    char name[16];
    // The skin is padded to two digits and followed by 1 or 2: skin 7's body is "072.png", skin
    // 70's head is "701.png".
    std::snprintf(name, sizeof name, "%02d%d.png", skin, head ? 1 : 2);
    return name;
}

}  // namespace

RefPtr<DemoLayer> DemoLayer::create(int sprites) {
    RefPtr<DemoLayer> l(new DemoLayer());
    if (!l->initWithSprites(sprites)) return nullptr;
    return l;
}

// The order matters: field_ and status_ are used without a null check by addMovers and showStatus,
// so both nodes must exist before the calls at the end.
bool DemoLayer::initWithSprites(int sprites) {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    // Everything is laid out in the visible part of the design area, so no screen shape crops it.
    const Vec2 lo = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    const float top = lo.y + visible.height;

    // Draw order keeps the controls readable: background at -10, moving sprites at 0, the bottom
    // panel at 5, text and buttons at 10.
    auto bg = LayerColor::create(Color4B{18, 24, 44, 255});
    addChild(bg, -10);

    auto field = Node::create();
    field->setTag(kTagField);
    addChild(field, 0);
    field_ = field;

    // The menu: three buttons along the bottom of the design area.
    auto menu = eng::Menu::create();
    menu->setTag(kTagMenu);
    RefPtr<Node> moreButton = makeButton("More", kTagMore, &DemoLayer::more);
    RefPtr<Node> fewerButton = makeButton("Fewer", kTagFewer, &DemoLayer::fewer);
    RefPtr<Node> quitButton = makeButton("Quit", kTagQuit, &DemoLayer::quit);
    // The buttons are 180 wide and stand 220 apart, which leaves gaps of 40.
    moreButton->setPosition(win.width * 0.5f - 220.f, lo.y + 60.f);
    fewerButton->setPosition(win.width * 0.5f, lo.y + 60.f);
    quitButton->setPosition(win.width * 0.5f + 220.f, lo.y + 60.f);
    auto panel = LayerColor::create(Color4B{8, 12, 28, 170}, visible.width, 190.f);
    panel->setPosition(lo.x, lo.y);
    addChild(panel, 5);
    menu->addChild(moreButton);
    menu->addChild(fewerButton);
    menu->addChild(quitButton);
    addChild(menu, 10);

    const bool zh = eng::Services::language() == eng::Language::Chinese;
    if (RefPtr<eng::Label> title = eng::Label::create(zh ? "引擎演示" : "Engine demo", kFont, 56.f)) {
        title->setAnchorPoint(Vec2{0.5f, 1.f});
        title->setPosition(win.width * 0.5f, top - 16.f);
        title->setTag(kTagTitle);
        addChild(title, 10);
    }
    // A name field: tap it and type (the keyboard goes to it through eng::TextInput).
    const Size fieldSize(360.f, 54.f);
    const Vec2 fieldAt(win.width * 0.5f, top - 120.f);
    if (RefPtr<eng::EditBox> name = eng::EditBox::create(fieldSize)) {
        auto backdrop = LayerColor::create(Color4B{255, 255, 255, 46}, fieldSize.width, fieldSize.height);
        // The backdrop is placed by its lower left corner and the field by its centre, hence the
        // half sizes.
        backdrop->setPosition(fieldAt.x - fieldSize.width * 0.5f, fieldAt.y - fieldSize.height * 0.5f);
        addChild(backdrop, 9);
        name->setTag(kTagName);
        name->setPosition(fieldAt);
        name->setFont(kFont, 28.f);
        name->setPlaceholderFont(kFont, 28.f);
        name->setPlaceHolder(zh ? "点这里输入名字" : "Tap to type a name");
        name->setMaxLength(12);
        addChild(name, 10);
    }
    // The sprite count in a bitmap font.
    if (RefPtr<eng::LabelBMFont> count = eng::LabelBMFont::create("0", "fzcy_length.fnt")) {
        count->setAnchorPoint(Vec2{0.5f, 0.5f});
        count->setPosition(win.width * 0.5f, lo.y + 156.f);
        count->setTag(kTagCaption);
        addChild(count, 10);
        count_ = count;
    }
    // The status line: a TTF label when the font is there, a plain node otherwise; its name always
    // holds the same words, so scripts can read it either way.
    RefPtr<Node> status;
    // The blank is a placeholder; showStatus writes the real words at the end of this function.
    if (RefPtr<eng::Label> l = eng::Label::create(" ", kFont, 24.f)) {
        l->setAnchorPoint(Vec2{0.5f, 0.5f});
        l->setPosition(win.width * 0.5f, lo.y + 112.f);
        l->setTextColor(Color4B{220, 230, 255, 255});
        statusLabel_ = l;
        status = l;
    } else {
        status = Node::create();
    }
    status->setTag(kTagStatus);
    addChild(status, 10);
    status_ = status;

    // Must come before addMovers, because makeSprite reads atlases_ to choose between skins and
    // squares.
    atlases_ = loadSkinAtlases();
    addMovers(sprites);
    updateCount();
    showStatus("none");
    setKeypadEnabled(true);
    scheduleUpdate();
    return true;
}

// Builds a menu item from two plain colour blocks that calls the action on this layer. The caption
// sits at (90, 32), the middle of the 180 by 64 block; without the font the button still works,
// just unlabelled.
RefPtr<Node> DemoLayer::makeButton(const std::string& text, int tag, void (DemoLayer::*action)()) {
    auto normal = LayerColor::create(Color4B{60, 150, 230, 255}, 180.f, 64.f);
    auto selected = LayerColor::create(Color4B{250, 190, 60, 255}, 180.f, 64.f);
    auto item = eng::MenuItemSprite::create(normal, selected, this, action);
    item->setTag(tag);
    item->setName(text);
    if (RefPtr<eng::Label> caption = eng::Label::create(text, kFont, 30.f)) {
        caption->setAnchorPoint(Vec2{0.5f, 0.5f});
        caption->setPosition(90.f, 32.f);
        item->addChild(caption, 1);
    }
    return RefPtr<Node>(item);
}

RefPtr<Node> DemoLayer::makeSprite(int index) {
    // The seven tints repeat by index, so sprite 9 gets the third one (9 % 7 = 2).
    const Color3B& tint = kTints[static_cast<size_t>(index) % std::size(kTints)];
    if (atlases_) {
        // Neighbours in draw order share a skin, so the field draws in a few dozen runs, not one per sprite.
        int skin = 1 + (index / 8) % kSkins;
        RefPtr<eng::Sprite> sprite = eng::Sprite::createWithSpriteFrameName(skinFrame(skin, index % 3 == 0));
        if (sprite) {
            sprite->setColor(tint);
            sprite->setOpacity(static_cast<uint8_t>(between(190.f, 255.f)));
            return RefPtr<Node>(sprite);
        }
    }
    // Colour squares when the skin atlases are missing.
    auto square = LayerColor::create(Color4B{255, 255, 255, 255}, 28.f, 28.f);
    // Squares take a quarter off the tint's green, so 200 becomes 150. The product is computed as
    // an int and cannot overflow the byte.
    square->setColor(Color3B{tint.r, static_cast<uint8_t>(tint.g * 3 / 4), tint.b});
    square->setOpacity(static_cast<uint8_t>(between(150.f, 255.f)));
    return RefPtr<Node>(square);
}

// Adds n nodes with random place, turn, size and speed; zero or less adds nothing. Each node goes
// into both the field and movers_, and the two must stay in step, since a Mover holds only a plain
// pointer and the field keeps the node alive.
void DemoLayer::addMovers(int n) {
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    for (int i = 0; i < n; ++i) {
        // The index continues from the current size, so the skin pattern carries on: after 300
        // sprites the next is index 300, a head of skin 38.
        RefPtr<Node> node = makeSprite(static_cast<int>(movers_.size()));
        node->setAnchorPoint(Vec2{0.5f, 0.5f});
        node->setPosition(origin.x + between(0.f, visible.width), origin.y + between(0.f, visible.height));
        node->setRotation(between(0.f, 360.f));
        node->setScale(between(0.6f, 1.4f));
        field_->addChild(node);
        Mover m;
        m.node = node;
        m.velocity = Vec2{between(-160.f, 160.f), between(-120.f, 120.f)};
        m.spinDegreesPerSecond = between(-180.f, 180.f);
        movers_.push_back(m);
    }
}

void DemoLayer::update(float dtSeconds) {
    const Vec2 lo = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 hi{lo.x + visible.width, lo.y + visible.height};
    for (Mover& m : movers_) {
        // Speeds are per second, so scaling by the frame time keeps the motion the same at any
        // frame rate.
        Vec2 p = m.node->getPosition() + m.velocity * dtSeconds;
        // Bounce off the visible edges, so every screen shape keeps the field on screen.
        if ((p.x < lo.x && m.velocity.x < 0.f) || (p.x > hi.x && m.velocity.x > 0.f))
            m.velocity.x = -m.velocity.x;
        // The speed flips only while it still points outwards. A sprite that overshot the edge
        // therefore keeps heading back in, instead of flipping on each frame and sticking there.
        // Its position is not clamped, so it can be briefly past the edge.
        if ((p.y < lo.y && m.velocity.y < 0.f) || (p.y > hi.y && m.velocity.y > 0.f))
            m.velocity.y = -m.velocity.y;
        m.node->setPosition(p);
        m.node->setRotation(m.node->getRotation() + m.spinDegreesPerSecond * dtSeconds);
    }
}

// Writes one fixed pattern, such as "presses 0, last none, sprites 300". Scripts read it from the
// node's name, so changing the wording affects them.
void DemoLayer::showStatus(const std::string& last) {
    std::string text = "presses " + std::to_string(presses_) + ", last " + last + ", sprites " +
                       std::to_string(movers_.size());
    status_->setName(text);
    if (statusLabel_) statusLabel_->setString(text);
}

void DemoLayer::updateCount() {
    if (count_) count_->setString(std::to_string(movers_.size()));
}

// The shared tail of the button actions. They call it after changing the field, so the count, the
// status and the log show the new number of sprites.
void DemoLayer::pressed(const std::string& what) {
    ++presses_;
    updateCount();
    showStatus(what);
    eng::Audio::get().playEffect("button.mp3");
    eng::log("demo: %s pressed (%d sprites)", what.c_str(), spriteCount());
}

void DemoLayer::onEnter() {
    Layer::onEnter();
    eng::Audio::get().playMusic("bg_music.mp3", true);
}

void DemoLayer::onExit() {
    // Music started in onEnter ends here, so it does not play on after the layer has left the
    // stage.
    eng::Audio::get().stopMusic();
    Layer::onExit();
}

void DemoLayer::more() {
    addMovers(kStep);
    pressed("More");
}

void DemoLayer::fewer() {
    // Takes away what is there when fewer than a full step remain: with 60 sprites left it removes
    // 60. On an empty field it removes nothing but still counts as a press.
    int n = spriteCount() < kStep ? spriteCount() : kStep;
    for (int i = 0; i < n; ++i) {
        // The node leaves the field before its entry is dropped, because the entry holds the
        // pointer used to reach it. Taking from the back keeps the remaining indexes unbroken, so
        // a later addMovers resumes the pattern.
        movers_.back().node->removeFromParent();
        movers_.pop_back();
    }
    pressed("Fewer");
}

void DemoLayer::quit() {
    pressed("Quit");
    Director::getInstance()->end();
}

// Ends the run as quit does, but without counting a press or playing the sound.
void DemoLayer::keyBackClicked() {
    eng::log("demo: back key, ending");
    Director::getInstance()->end();
}

RefPtr<eng::Scene> createDemoScene(int sprites) {
    auto scene = eng::Scene::create();
    auto layer = DemoLayer::create(sprites);
    // Either part failing gives null, so the caller has to check before running the scene.
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

}  // namespace app
