// The settings panel over the main menu and its name field: where everything sits in both languages
// and on both screen shapes, the switches (stored, heard, shown), the hand choice (stored, shown, and
// the side of the joystick in the next match), the player's name as typed (odd text included) and
// shown above the snake, and leaving the panel by its close button or the back key.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "NodeProbes.h"
#include "arena/Snake.h"
#include "arena/WorldLayer.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Menu.h"
#include "engine/ui/TextInput.h"
#include "match/ControllerLayer.h"
#include "match/GameScene.h"
#include "menus/MainMenuScene.h"
#include "menus/NameLayer.h"
#include "menus/QuitScene.h"
#include "menus/SettingLayer.h"
#include "widgets/MyMenuItemImage.h"

namespace {

// The number of characters (code points) of valid UTF-8, or -1 when it is not valid.
int characters(const std::string& utf8) {
    // A non-zero result from the decoder is turned into -1, so bad UTF-8 can't be mistaken for an
    // empty text, which gives 0. The odd-text test leans on this: it expects at least 0 for a
    // valid name and at most 17 for its length.
    std::u32string cps;
    if (eng::text::decodeUtf8(utf8, cps) != 0) return -1;
    return static_cast<int>(cps.size());
}

// Drives the real screens with taps and typed text, then reads back the nodes, the store, the log
// and the recorded calls. A test loads a language, opens the panel through the main menu and then
// looks nodes up by tag. The lookups start from the running scene on each call and keep no
// pointer, so they stay right when a screen is replaced or the harness is restarted, and they give
// null when a link in the chain is absent.
class SettingsTest : public GameFixture {
  protected:
    void SetUp() override {
        // The base comes first, as load() works on the services and game data of the environment
        // it prepares.
        GameFixture::SetUp();
        load(eng::Language::English);
    }
    void TearDown() override {
        // The screens leave the stage while the store they write on the way out still exists.
        eng::TextInput::keyboardClosed();
        // An empty scene pushes out whatever screen the test left running. This has to come before
        // the base tears down, and the keyboard is closed before it so that no field is still
        // being edited while its screen goes.
        harness->runScene(eng::Scene::create().get());
        GameFixture::TearDown();
    }

    void load(eng::Language language) {
        // The service is given an address, not a value, so the choice is copied into the fixture
        // first. The address of the parameter would dangle as soon as this method returned.
        language_ = language;
        eng::Services::forceLanguage(&language_);
        // Loading follows the language choice, because what the game makes up for the player
        // depends on it. A test that needs certain stored values must put them in the store before
        // calling load().
        data()->LoadingData();
    }

    GameDataManager* data() const { return GameDataManager::getInstance(); }
    eng::Director* director() const { return harness->director(); }

    /// The running main menu, or null.
    MainMenuScene* menu() const { return running<MainMenuScene>(); }
    MyMenuItemImage* menu_button(int tag) const {
        // Null when another screen is running, so callers assert on the result before they use it.
        auto* buttons = menu() ? menu()->getChildByTag<eng::Menu>(MainMenuScene::kMenuTag) : nullptr;
        return buttons ? buttons->getChildByTag<MyMenuItemImage>(tag) : nullptr;
    }
    /// The open settings panel, or null.
    SettingLayer* panel() const {
        // The tag lookup doubles as the open or closed check: once the panel has been closed the
        // tests expect null here.
        return menu() ? menu()->getChildByTag<SettingLayer>(MainMenuScene::kSettingsPanelTag) : nullptr;
    }
    /// A menu item of the panel.
    eng::MenuItemImage* item(int tag) const {
        // The items hang in a menu inside the panel, not on the panel itself, so the search takes
        // two steps. A closed panel gives null, which press() reports as a failure.
        auto* items = panel() ? panel()->getChildByTag<eng::Menu>(SettingLayer::kMenuTag) : nullptr;
        return items ? items->getChildByTag<eng::MenuItemImage>(tag) : nullptr;
    }
    eng::Sprite* picture() const {
        return panel() ? panel()->getChildByTag<eng::Sprite>(SettingLayer::kPictureTag) : nullptr;
    }
    eng::EditBox* field() const {
        // The field belongs to the name layer, which rides on the name plate. The panel's accessor
        // saves walking down through the panel picture and the plate.
        NameLayer* name = panel() ? panel()->name_layer() : nullptr;
        return name ? name->edit_box() : nullptr;
    }

    /// Shows the main menu and presses its settings button with a finger.
    void open_panel() {
        // A new menu scene is run on each call, so this also serves to come back from a match or
        // to start a new case. A failed assertion in here only leaves this helper, not the test,
        // which is why the loops check HasFatalFailure() right after calling it.
        harness->runScene(MainMenuScene::scene(true).get());
        MyMenuItemImage* settings = menu_button(MainMenuScene::kSettingsTag);
        ASSERT_NE(settings, nullptr);
        harness->tap(centreOf(settings));
        ASSERT_NE(panel(), nullptr) << "the settings button opens the panel";
    }
    /// A finger on the centre of a node.
    void press(const eng::Node* node) {
        // Null ends only this helper, with a fatal failure recorded; the calling test carries on
        // with its next line.
        ASSERT_NE(node, nullptr);
        harness->tap(centreOf(node));
    }
    /// Taps the name field, so that it takes the keyboard.
    void edit_name() {
        // The tap gives the field the keyboard. From then on the static TextInput calls, such as
        // insertText() and deleteBackward(), reach this field without naming it.
        press(field());
        ASSERT_TRUE(field()->isEditing());
    }

    // load() hands out the address of this member, so it has to live as long as the game may ask
    // for the language. Changing it takes effect through the same address.
    eng::Language language_ = eng::Language::English;
};

// Works out each expected place from the visible size with the layout's own proportions and
// compares it with the node. Overlap and containment are then checked on world boxes, which would
// catch a wrong proportion even if both sides used it.
TEST_F(SettingsTest, EverythingSitsOnThePanelInBothLanguagesOnBothScreenShapes) {
    struct Case {
        float frameW, frameH;
        eng::Language language;
    };
    // The two frames lie on either side of the wide-screen limit used below: 1136 / 640 is 1.775
    // and 2436 / 1125 is about 2.165.
    const Case cases[] = {{1136, 640, eng::Language::Chinese},
                          {1136, 640, eng::Language::English},
                          {2436, 1125, eng::Language::Chinese},
                          {2436, 1125, eng::Language::English}};
    for (const Case& c : cases) {
        const bool zh = c.language == eng::Language::Chinese;
        SCOPED_TRACE(testing::Message() << c.frameW << "x" << c.frameH << (zh ? " zh" : " en"));
        // Each round needs its own frame size, so the harness is started again, and the language
        // and data are loaded into the new one before any screen is built.
        restartHarness(c.frameW, c.frameH);
        load(c.language);
        // The capture starts before the panel is opened, because the log lines counted further
        // down are written while the panel is being built.
        eng::LogCapture log;
        open_panel();
        if (HasFatalFailure()) return;
        const eng::Size v = director()->getVisibleSize();
        const eng::Vec2 o = director()->getVisibleOrigin();
        // The visible area may start away from the zero point, so the rectangle takes the origin
        // as well as the size. Everything is held against it in world coordinates.
        const eng::Rect visible(o.x, o.y, v.width, v.height);
        SettingLayer* layer = panel();

        // The veil: the visible area, translucent black, over the menu.
        EXPECT_EQ(layer->getLocalZOrder(), 5);
        EXPECT_EQ(layer->getPosition(), o);
        EXPECT_EQ(layer->getContentSize(), v);
        EXPECT_EQ(layer->getColor(), (eng::Color3B{0, 0, 0}));
        EXPECT_EQ(layer->getOpacity(), 110);

        auto* bg = layer->getChildByTag<eng::Sprite>(SettingLayer::kPanelTag);
        ASSERT_NE(bg, nullptr);
        // The panel picture is to take 0.83228739 of the visible width, so that share is divided
        // by the picture's own width. The items, the labels and the hand picture use the same
        // factor and shrink along with it.
        float scale = 0.83228739f * v.width / bg->getContentSize().width;
        // At 2:1 or wider the panel would grow too tall, since its size follows the width. The
        // 2436x1125 frame therefore gets 0.83228739 * 0.85, about 0.707 of the visible width,
        // while 1136x640 keeps the full share.
        if (c.frameW / c.frameH >= 2.f) scale *= 0.85f;
        EXPECT_FLOAT_EQ(bg->getScale(), scale);
        EXPECT_EQ(bg->getLocalZOrder(), 1);
        const eng::Vec2 p(0.5f * v.width, 0.48958333f * v.height);
        EXPECT_EQ(bg->getPosition(), p);
        // This is the size after scaling. The items are children of the layer and not of the panel
        // picture, so their offsets must be measured in the scaled size.
        const eng::Size box = bg->getBoundingBox().size;
        EXPECT_EQ(log.count("bs  : "), 1);
        EXPECT_TRUE(inside(worldBox(bg), visible)) << "the panel is wholly on the screen";
        // Turns fractions of the scaled panel, counted from its position, into layer coordinates.
        // For the close button a is 0.49, so on the narrower frame its x is 0.5 + 0.49 *
        // 0.83228739, about 0.908 of the visible width; on the wide frame it is about 0.847.
        auto at = [&](float a, float b) { return eng::Vec2(p.x + a * box.width, p.y + b * box.height); };

        struct Item {
            int tag;
            std::string image;
            eng::Vec2 position;
            bool button;  // a MyMenuItemImage (press effect) or a plain image item
        };
        // Only the choice for the right hand depends on the language: it sits at 0.27 in Chinese
        // and at 0.251 in English. The labels keep the same centres in both, so a longer word has
        // to fit between them and the items.
        const Item items[] = {
            {SettingLayer::kSoundTag, "set_sound_on.png", at(-0.23503106f, 0.004023747f), true},
            {SettingLayer::kMusicTag, "set_music_on.png", at(-0.23503106f, -0.23972296f), true},
            {SettingLayer::kLeftHandTag, "set_hand1.png", at(0.085f, 0.17f), false},
            {SettingLayer::kRightHandTag, "set_hand2.png", at(zh ? 0.27f : 0.251f, 0.17f), false},
            {SettingLayer::kCloseTag, "set_close.png", at(0.49f, 0.46208443f), true},
        };
        auto* items_menu = layer->getChildByTag<eng::Menu>(SettingLayer::kMenuTag);
        ASSERT_NE(items_menu, nullptr);
        EXPECT_EQ(items_menu->getLocalZOrder(), 2);
        // With the menu at zero, item positions are layer positions. The numbers from at() can be
        // compared directly, and the items' boxes can be combined with those of the labels.
        EXPECT_EQ(items_menu->getPosition(), eng::Vec2());
        // The count makes sure that the list above is complete: an item added to the menu but not
        // to the list fails here instead of going unchecked.
        EXPECT_EQ(items_menu->getChildren().size(), 5u);
        // Collects the world box of each item once it has been checked. An item is compared with
        // those before it, so each pair is looked at once, and the labels are later held against
        // the full set.
        std::vector<eng::Rect> boxes;
        for (const Item& i : items) {
            SCOPED_TRACE(i.image);
            eng::MenuItemImage* it = item(i.tag);
            ASSERT_NE(it, nullptr);
            EXPECT_EQ(imageOf(it), i.image);
            // Compared in both directions: the switches and the close button must have the press
            // effect, and the two hand choices must not.
            EXPECT_EQ(dynamic_cast<MyMenuItemImage*>(it) != nullptr, i.button);
            // A small tolerance is used because the layer may reach the same position through
            // products in another order, which can change the last bits of a float.
            EXPECT_NEAR(it->getPositionX(), i.position.x, 1e-3f);
            EXPECT_NEAR(it->getPositionY(), i.position.y, 1e-3f);
            EXPECT_FLOAT_EQ(it->getScale(), scale);
            EXPECT_TRUE(inside(worldBox(it), visible));
            for (const eng::Rect& other : boxes)
                EXPECT_FALSE(worldBox(it).intersectsRect(other)) << "items overlap";
            boxes.push_back(worldBox(it));
        }

        struct Text {
            int tag;
            std::string text;
            eng::Vec2 anchor, position;
        };
        const Text texts[] = {
            {SettingLayer::kHeadingTag, zh ? "操作习惯" : "OPERATION HABIT", {0.f, 0.5f}, at(0.068f, 0.3f)},
            {SettingLayer::kLeftLabelTag, zh ? "左" : "LEFT", {0.5f, 0.5f}, at(0.16f, 0.17f)},
            {SettingLayer::kRightLabelTag, zh ? "右" : "RIGHT", {0.5f, 0.5f}, at(0.345f, 0.17f)},
        };
        for (const Text& t : texts) {
            SCOPED_TRACE(t.text);
            auto* label = layer->getChildByTag<eng::LabelBMFont>(t.tag);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getString(), t.text);
            EXPECT_EQ(label->getFntFile(), "fzcuyuan.fnt");
            EXPECT_EQ(label->getAnchorPoint(), t.anchor);
            EXPECT_NEAR(label->getPositionX(), t.position.x, 1e-3f);
            EXPECT_NEAR(label->getPositionY(), t.position.y, 1e-3f);
            EXPECT_FLOAT_EQ(label->getScale(), scale);
            EXPECT_EQ(label->getLocalZOrder(), 3);
            // A label must stay clear of all five items, whichever language sets its width. The
            // labels are not compared with one another.
            for (const eng::Rect& other : boxes) EXPECT_FALSE(worldBox(label).intersectsRect(other));
        }

        // The picture under the row of choices, centred from the left choice to the "right" label.
        ASSERT_NE(picture(), nullptr);
        EXPECT_EQ(imageOf(picture()), "ct1.png");
        // Both boxes are in layer coordinates, since the menu holding the left choice sits at
        // zero. The centre thus follows the width of the "right" label and differs between the
        // languages.
        const float from = item(SettingLayer::kLeftHandTag)->getBoundingBox().getMinX();
        const float to = layer->getChildByTag(SettingLayer::kRightLabelTag)->getBoundingBox().getMaxX();
        EXPECT_NEAR(picture()->getPositionX(), 0.5f * (from + to), 1e-3f);
        EXPECT_NEAR(picture()->getPositionY(), p.y - 0.13f * box.height, 1e-3f);
        EXPECT_FLOAT_EQ(picture()->getScale(), scale);
        EXPECT_TRUE(inside(worldBox(picture()), worldBox(bg)));

        // The name plate rides on the panel; the field rides on the plate.
        auto* plate = bg->getChildByTag<eng::Sprite>(SettingLayer::kNamePlateTag);
        ASSERT_NE(plate, nullptr);
        // Here the unscaled size is the right one, unlike for the items: the plate is a child of
        // the panel picture and its position is multiplied by the picture's scale when drawn.
        const eng::Size w = bg->getContentSize();
        EXPECT_EQ(imageOf(plate), zh ? "set_name_bg.png" : "set_name_bg2.png");
        EXPECT_EQ(plate->getAnchorPoint(), eng::Vec2(0.f, 0.5f));
        EXPECT_EQ(plate->getPosition(), zh ? eng::Vec2(0.08f * w.width, 0.75f * w.height)
                                           : eng::Vec2(0.1f * w.width, 0.7f * w.height));
        EXPECT_FLOAT_EQ(plate->getScale(), zh ? 1.f : 1.2f);
        EXPECT_TRUE(inside(worldBox(plate), worldBox(bg)));
        auto* caption = plate->getChildByTag<eng::Sprite>(SettingLayer::kCaptionTag);
        EXPECT_EQ(caption != nullptr, !zh) << "only the English plate has its caption above it";
        if (caption) {
            EXPECT_EQ(imageOf(caption), "set_name_bg3.png");
            EXPECT_EQ(caption->getAnchorPoint(), eng::Vec2(0.f, 0.5f));
            // The anchor is the middle of the left edge, so the caption's middle lies 1.7 plate
            // heights above the plate's foot, which is 0.7 of a height above its top edge.
            EXPECT_EQ(caption->getPosition(), eng::Vec2(0.f, 1.7f * plate->getContentSize().height));
            EXPECT_TRUE(inside(worldBox(caption), worldBox(bg)));
        }

        NameLayer* name = layer->name_layer();
        ASSERT_NE(name, nullptr);
        eng::EditBox* edit = field();
        ASSERT_NE(edit, nullptr);
        const eng::Size ps = plate->getContentSize();
        // The size comes from the visible width alone and not from the plate: the height is 0.28 *
        // 54 / 292, about 0.0518 of that width. The position below is in the plate's coordinates,
        // so the two don't share one base.
        const eng::Size field_size(0.22923977f * v.width, v.width * 0.28f * 54.f / 292.f);
        EXPECT_NEAR(name->getPositionX(), (zh ? 0.5f : 0.1f) * ps.width, 1e-3f);
        // The Chinese field sits 6 below the plate's foot; the English one is centred on its plate.
        EXPECT_NEAR(name->getPositionY(), zh ? -6.f : 0.5f * (ps.height - field_size.height), 1e-3f);
        EXPECT_EQ(edit->getTag(), NameLayer::kEditBoxTag);
        EXPECT_EQ(edit->getLocalZOrder(), 1);
        EXPECT_EQ(edit->getAnchorPoint(), eng::Vec2());
        // The field fills the name layer from its lower left corner, so moving the layer moves the
        // field and no second offset has to be kept in step.
        EXPECT_EQ(edit->getPosition(), eng::Vec2());
        EXPECT_NEAR(edit->getContentSize().width, field_size.width, 1e-3f);
        EXPECT_NEAR(edit->getContentSize().height, field_size.height, 1e-3f);
        EXPECT_EQ(edit->getFontName(), "fzy4jw.ttf");
        // The fraction is cut off, not rounded: a visible width of 1136 gives 24.69 and so a size
        // of 24.
        EXPECT_EQ(edit->getFontSize(), std::trunc(v.width / 46.f));
        EXPECT_EQ(edit->getFontColor(), eng::Color3B::WHITE);
        EXPECT_EQ(edit->getPlaceholderFontColor(), eng::Color3B::WHITE);
        // Counted in characters and not in bytes; the odd-text test shows where the cut falls.
        EXPECT_EQ(edit->getMaxLength(), 17);
        EXPECT_EQ(edit->getReturnType(), eng::EditBox::KeyboardReturnType::DONE);
        EXPECT_EQ(edit->getInputMode(), eng::EditBox::InputMode::ANY);
        // As the delegate, the name layer hears about each edit, and this is how typed text gets
        // to the stored name.
        EXPECT_EQ(edit->getDelegate(), name);
        ASSERT_NE(edit->getTextLabel(), nullptr) << "the font loads";
        // The field lies on the plate's field, its name left of the pencil at the plate's end.
        const eng::Rect text = worldBox(edit->getPlaceholderLabel());
        EXPECT_TRUE(inside(text, worldBox(plate))) << "the name is drawn on the plate";
        EXPECT_EQ(log.count("m9 "), 1);
        EXPECT_EQ(log.count("edit box ("), 1);

        // The menu's own buttons are off while the panel is up.
        for (int tag = MainMenuScene::kSettingsTag; tag <= MainMenuScene::kTimeTag; ++tag) {
            ASSERT_NE(menu_button(tag), nullptr);
            EXPECT_FALSE(menu_button(tag)->isEnabled()) << tag;
        }
    }
}

// Starts from a store that says no name was set yet. The name has to be made up by the time the
// panel shows, put in the field as a hint and flushed, so that the same name is there at the next
// start.
TEST_F(SettingsTest, AFreshInstallOpensWithEverythingOnTheLeftHandAndANewName) {
    for (eng::Language language : {eng::Language::Chinese, eng::Language::English}) {
        const bool zh = language == eng::Language::Chinese;
        SCOPED_TRACE(zh ? "zh" : "en");
        restartHarness(1136, 640);
        // Both values go in after the restart and before load(), so that loading finds the state
        // of a first start.
        eng::SettingsStore::getInstance()->setBool("name_setted", false);
        eng::SettingsStore::getInstance()->setString("setted_name", "You");
        load(language);
        open_panel();
        if (HasFatalFailure()) return;
        EXPECT_EQ(imageOf(item(SettingLayer::kSoundTag)), "set_sound_on.png");
        EXPECT_EQ(imageOf(item(SettingLayer::kMusicTag)), "set_music_on.png");
        EXPECT_EQ(imageOf(item(SettingLayer::kLeftHandTag)), "set_hand1.png");
        EXPECT_EQ(imageOf(item(SettingLayer::kRightHandTag)), "set_hand2.png");
        EXPECT_EQ(imageOf(picture()), "ct1.png");

        // The field is empty; its hint is the name made up for the player right now.
        EXPECT_TRUE(data()->get_name_setted());
        // Read back from the data instead of being spelled out, as the Chinese name has a part
        // that is made up. The field and the flushed store must then agree with this one value.
        const std::string made = data()->get_setted_name();
        EXPECT_EQ(field()->getText(), "");
        EXPECT_EQ(field()->getPlaceHolder(), made);
        if (zh) {
            // Sizes are in bytes: the two characters of the prefix take 3 each, so the whole name
            // is 6 + 6 = 12 bytes long. What the last six bytes are is not checked.
            ASSERT_EQ(made.size(), std::string("游客").size() + 6) << made;
            EXPECT_EQ(made.rfind("游客", 0), 0u) << made;
        } else {
            EXPECT_EQ(made, "You");
        }
        // Reads what has really been flushed, apart from the live store. A value that was set but
        // not yet flushed would not show up here.
        auto flushed = openFlushedView();
        EXPECT_TRUE(flushed->getBool("name_setted", false)) << "the made-up name is kept";
        EXPECT_EQ(flushed->getString("setted_name", ""), made);
    }
}

// Takes each switch through off and on again with real taps, and after each tap compares four
// places that must agree: the item's images, the log, the game data and the flushed store. The end
// of the test then starts the game again from the store.
TEST_F(SettingsTest, TheSwitchesFlipTheirImageTheStoreAndTheAudio) {
    struct Case {
        int tag;
        const char* key;
        std::string on, off;
        const char* onLog;
        const char* offLog;
    };
    const Case cases[] = {
        {SettingLayer::kSoundTag, "sound_state", "set_sound_on.png", "set_sound_off.png", "turn on",
         "turn off"},
        {SettingLayer::kMusicTag, "music_state", "set_music_on.png", "set_music_off.png", "music on",
         "music off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        restartHarness(1136, 640);
        load(eng::Language::English);
        open_panel();
        if (HasFatalFailure()) return;
        // The order matters: a new harness starts with the switch on, so the first press turns it
        // off and the second turns it on.
        for (bool on : {false, true}) {
            SCOPED_TRACE(on ? "switched on" : "switched off");
            // A new capture for each press, so that a count of 1 means one line for this press and
            // not a sum over both.
            eng::LogCapture log;
            press(item(c.tag));
            eng::MenuItemImage* it = item(c.tag);
            ASSERT_NE(it, nullptr);
            // All three looks show the new state; the item still works (the next round presses it).
            for (eng::Node* look : {it->getNormalImage(), it->getSelectedImage(), it->getDisabledImage()})
                EXPECT_EQ(imageOf(look), on ? c.on : c.off);
            // Once the finger is up, the item has to be back at its base size. The cast holds
            // because both switches are of this class, which the layout test checks.
            EXPECT_FLOAT_EQ(it->getScale(), static_cast<MyMenuItemImage*>(it)->getBaseScaleX());
            EXPECT_EQ(log.count(on ? c.onLog : c.offLog), 1);
            EXPECT_EQ(c.tag == SettingLayer::kSoundTag ? data()->get_isSoundOn() : data()->get_isMusicOn(),
                      on);
            // The fallback is the opposite of the expected value, so a key that was never written
            // fails the check instead of passing by chance.
            EXPECT_EQ(openFlushedView()->getBool(c.key, !on), on) << "stored at once";
        }
    }

    // The stored switches are what the next start of the app reads.
    press(item(SettingLayer::kMusicTag));
    ASSERT_FALSE(data()->get_isMusicOn());
    restartHarness(1136, 640);
    // Dropping the store object makes the next load build a new one from what was flushed.
    // Otherwise the values could come from memory and the check would prove nothing about storage.
    eng::SettingsStore::destroyInstance();
    load(eng::Language::English);
    EXPECT_FALSE(data()->get_isMusicOn());
    EXPECT_TRUE(data()->get_isSoundOn());
    open_panel();
    EXPECT_EQ(imageOf(item(SettingLayer::kMusicTag)), "set_music_off.png");
    EXPECT_EQ(imageOf(item(SettingLayer::kSoundTag)), "set_sound_on.png");
}

TEST_F(SettingsTest, SoundOffSilencesEffectsAtOnceAndButtonsClickAgainWhenItIsBackOn) {
    open_panel();
    // Opening the panel pressed a button of the main menu, which may have left calls in the
    // record; they must not mix with those of the press below.
    audio().clear();
    press(item(SettingLayer::kSoundTag));
    ASSERT_FALSE(data()->get_isSoundOn());
    // Each call and its file are joined into one string, so that the order and the arguments are
    // compared together. A call without a file leaves a space at the end, hence "stopAllEffects "
    // in the expected list.
    std::vector<std::string> calls;
    for (const auto& e : audio().events()) calls.push_back(e.call + " " + e.file);
    // The press clicked while sound was still on; switching off cut what was still sounding.
    EXPECT_EQ(calls, (std::vector<std::string>{"playEffect button.mp3", "stopAllEffects "}));

    audio().clear();
    // This side is already chosen, so the press changes nothing. The music press after it is the
    // telling one, since that item would click if the sound were on.
    press(item(SettingLayer::kLeftHandTag));
    press(item(SettingLayer::kMusicTag));
    EXPECT_EQ(audio().effectCount("button.mp3"), 0) << "no click with sound off";
    // The click is decided before the switch flips. This press therefore still finds the sound off
    // and stays silent, and the music press after it gives the single click that is counted.
    press(item(SettingLayer::kSoundTag));
    press(item(SettingLayer::kMusicTag));
    EXPECT_EQ(audio().effectCount("button.mp3"), 1)
        << "the press that turned it on was silent, the next clicks";
}

// Turning the music off must stop it at once in both cases. Turning it on again resumes it only if
// the player is alive; otherwise it stays silent until a match starts it.
TEST_F(SettingsTest, MusicOffPausesWhatPlaysAndOnResumesItOnlyWhereAMatchWouldPlay) {
    struct Case {
        bool living, resumes;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.living ? "player alive" : "no match");
        restartHarness(1136, 640);
        load(eng::Language::English);
        open_panel();
        if (HasFatalFailure()) return;
        AudioManager* music = AudioManager::getInstance();
        // The music is started by hand and the alive flag is set directly, so that the panel can
        // be tested in both states without playing a match.
        music->playGameBgMusic();
        data()->set_is_living(c.living);
        ASSERT_TRUE(music->isPlayingBgMusic());

        press(item(SettingLayer::kMusicTag));
        EXPECT_FALSE(music->isPlayingBgMusic()) << "off is silent at once";
        press(item(SettingLayer::kMusicTag));
        EXPECT_EQ(music->isPlayingBgMusic(), c.resumes);
        if (!c.resumes) {
            // The menus are silent; the next match starts the music.
            music->stopBgMusic();
            harness->runScene(GameScene::scene().get());
            EXPECT_TRUE(music->isPlayingBgMusic());
        }
    }
    // With the switch off a match starts in silence.
    restartHarness(1136, 640);
    load(eng::Language::English);
    open_panel();
    press(item(SettingLayer::kMusicTag));
    harness->runScene(GameScene::scene().get());
    EXPECT_FALSE(AudioManager::getInstance()->isPlayingBgMusic());
}

TEST_F(SettingsTest, TheHandChoiceMovesThePictureTheStoreAndTheJoystickOfTheNextMatch) {
    open_panel();
    press(item(SettingLayer::kRightHandTag));
    // set_hand1.png marks the chosen side and set_hand2.png the other, so one press swaps both
    // images. The picture below follows: ct1.png for left, ct2.png for right.
    EXPECT_EQ(imageOf(item(SettingLayer::kLeftHandTag)), "set_hand2.png");
    EXPECT_EQ(imageOf(item(SettingLayer::kRightHandTag)), "set_hand1.png");
    EXPECT_EQ(imageOf(picture()), "ct2.png");
    EXPECT_FALSE(data()->get_use_left_hand());
    // The fallback is true, so only a stored false can pass.
    EXPECT_FALSE(openFlushedView()->getBool("user_left_hand", true)) << "stored at once";
    EXPECT_FLOAT_EQ(item(SettingLayer::kRightHandTag)->getScale(),
                    item(SettingLayer::kLeftHandTag)->getScale())
        << "no press effect";

    // Pressing the side already chosen changes nothing and writes nothing: a value put straight
    // into the store behind the game's back stays.
    eng::SettingsStore::getInstance()->setBool("user_left_hand", true);
    // The game data still says right. If this press wrote anything it would be false, so the true
    // planted in the store is a marker that has to survive.
    press(item(SettingLayer::kRightHandTag));
    EXPECT_TRUE(eng::SettingsStore::getInstance()->getBool("user_left_hand", false));
    EXPECT_EQ(imageOf(picture()), "ct2.png");
    // Brings the store back in line with the game data before the matches below are started.
    eng::SettingsStore::getInstance()->setBool("user_left_hand", false);

    // The next match puts the joystick on the right and the boost button on the left.
    struct Side {
        // 0 means that nothing is pressed: the first round uses the right hand as chosen above,
        // and only the second round opens the panel to switch back.
        int pressTag;
        bool left;
    };
    for (const Side s : {Side{0, false}, Side{SettingLayer::kLeftHandTag, true}}) {
        SCOPED_TRACE(s.left ? "left" : "right");
        if (s.pressTag) {
            open_panel();
            press(item(s.pressTag));
            EXPECT_EQ(imageOf(picture()), "ct1.png");
        }
        // The reference is kept in a variable because nodes inside the scene are read below after
        // it has been put on the stage.
        eng::RefPtr<eng::Scene> match = GameScene::scene();
        harness->runScene(match.get());
        auto* layer = match->getChildByTag<GameScene>(GameScene::kSceneTag);
        ASSERT_NE(layer, nullptr);
        auto* controls = layer->getChildByTag<ControllerLayer>(GameScene::kControlsTag);
        ASSERT_NE(controls, nullptr);
        const float w = director()->getVisibleSize().width;
        const float d = controls->pad_size;
        // The pad's size is also its distance from the bottom and from the nearer side: x is d on
        // the left and w - d on the right, with y at d for both.
        EXPECT_EQ(controls->pad_center, s.left ? eng::Vec2(d, d) : eng::Vec2(w - d, d));
    }
}

// Follows one name the whole way: typed into the field, live in the game data and the store,
// flushed at the end of editing, drawn above the snake and shown as the hint when the panel is
// opened again.
TEST_F(SettingsTest, TheNameIsWhatWasTypedLastAndShowsAboveTheSnakeInTheNextMatch) {
    data()->set_setted_name("Old");
    data()->set_name_setted(true);
    // Flushing "Old" gives the stored file a known value, so the checks below can tell a name that
    // is merely live from one that was flushed.
    data()->save();
    open_panel();
    EXPECT_EQ(field()->getPlaceHolder(), "Old");
    eng::LogCapture log;
    edit_name();
    EXPECT_EQ(log.count("click"), 1);

    // Every change is the name at once, not yet flushed.
    for (const char* typed : {"A", "n", "n"}) eng::TextInput::insertText(typed);
    // The three changes report "A", "An" and "Ann". Each line holds the searched beginning, which
    // makes the count 3.
    EXPECT_EQ(log.count("text change=A"), 3);
    EXPECT_EQ(data()->get_setted_name(), "Ann");
    EXPECT_EQ(eng::SettingsStore::getInstance()->getString("setted_name", ""), "Ann");
    // The live store and the flushed one differ at this point, as intended: a flush for each key
    // would be wasted while the player is still typing.
    EXPECT_EQ(openFlushedView()->getString("setted_name", ""), "Old");
    eng::TextInput::deleteBackward();
    EXPECT_EQ(data()->get_setted_name(), "An");
    // One call may bring several characters, as a keyboard with suggestions does. They are
    // appended to the "An" left by the backspace.
    eng::TextInput::insertText("na 小蛇");
    EXPECT_EQ(data()->get_setted_name(), "Anna 小蛇");

    // The done key ends the editing; the name is flushed.
    eng::TextInput::returnKey();
    EXPECT_FALSE(field()->isEditing());
    EXPECT_EQ(log.count("leave click"), 1);
    EXPECT_EQ(log.count("returned"), 1);
    EXPECT_EQ(openFlushedView()->getString("setted_name", ""), "Anna 小蛇");
    // Ending the editing leaves the typed text in the field; it turns into a hint only when the
    // panel is built anew.
    EXPECT_EQ(field()->getText(), "Anna 小蛇");

    press(item(SettingLayer::kCloseTag));
    ASSERT_EQ(panel(), nullptr);
    eng::RefPtr<eng::Scene> match = GameScene::scene();
    harness->runScene(match.get());
    auto* arena = match->getChildByTag<GameScene>(GameScene::kSceneTag)
                      ->getChildByTag<WorldLayer>(GameScene::kArenaTag);
    ASSERT_NE(arena, nullptr);
    auto* snake = arena->snake_layer->getChildByTag<Snake>(Snake::kPlayerTag);
    ASSERT_NE(snake, nullptr);
    EXPECT_EQ(snake->name, "Anna 小蛇");
    // The label is a child of the arena and not of the snake layer, and is found by the snake's
    // own tag plus 2.
    auto* label = arena->getChildByTag<eng::Label>(Snake::kPlayerTag + 2);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Anna 小蛇");

    // The panel opened again has the new name as its hint.
    open_panel();
    // A new panel starts with an empty field, so the player can type a new name without deleting
    // the old one first.
    EXPECT_EQ(field()->getText(), "");
    EXPECT_EQ(field()->getPlaceHolder(), "Anna 小蛇");
}

// Seeds the name "Old" for each case, types the pieces, and checks the name while editing and
// again after the return key. The name must stay valid UTF-8 of at most 17 characters and must
// fall back to "Old" when nothing visible is left.
TEST_F(SettingsTest, OddTextNeverMakesABrokenOrBlankName) {
    // 36 characters, well over the limit, and one byte each, so the first 17 can be taken with
    // substr().
    const std::string long_ascii = "abcdefghijklmnopqrstuvwxyz0123456789";
    struct Case {
        const char* what;
        // The splitting matters for bad input: a piece that is not valid UTF-8 is refused as a
        // whole, so "b\xff" loses its good letter too, while the "Bo" sent before it stays.
        std::vector<std::string> typed;  // in pieces, as a keyboard sends them
        int deletes;                     // backspaces after the typing
        std::string name;                // the name while editing and after it ends
        std::string field;               // the field's text after the editing ends
    };
    // In the accent case 16 letters are followed by e and its accent, 18 characters in all. A cut
    // at 17 would leave a bare e, so both go and 16 remain. The mixed Chinese text has 18
    // characters and loses just the last one. Where the name is "Old" and the field is empty, what
    // was typed held nothing to show, so the name from before the editing stands, even after "Bob"
    // had been typed and removed.
    const Case cases[] = {
        {"long text keeps its first 17 characters",
         {long_ascii},
         0,
         long_ascii.substr(0, 17),
         long_ascii.substr(0, 17)},
        {"typing on at 17 characters adds nothing",
         {"abcdefghijklmnop", "qr", "s"},
         0,
         "abcdefghijklmnopq",
         "abcdefghijklmnopq"},
        {"mixed Chinese and English is cut after a whole character",
         {"小蛇Snake王者之蛇无敌的长长长蛇"},
         0,
         "小蛇Snake王者之蛇无敌的长长长",
         "小蛇Snake王者之蛇无敌的长长长"},
        {"characters the font cannot draw are left out, the rest is the name",
         {"Bo😀b", " مرحبا"},
         0,
         "Bob ",
         "Bob "},
        {"a field of only characters the font cannot draw keeps the name",
         {"😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀"},
         0,
         "Old",
         ""},
        {"control characters are dropped", {"A\tB\nC\x07\x1b"}, 0, "ABC", "ABC"},
        {"the cut never parts a letter from its accent",
         {"abcdefghijklmnope\xcc\x81"},
         0,
         "abcdefghijklmnop",
         "abcdefghijklmnop"},
        {"an accent typed on at 16 characters takes its letter with it",
         {"abcdefghijklmnop", "e\xcc\x81"},
         0,
         "abcdefghijklmnop",
         "abcdefghijklmnop"},
        {"direction overrides, isolates and marks are dropped",
         {"\xe2\x80\xae"
          "evil\xe2\x81\xa6"
          "x\xe2\x81\xa9\xe2\x80\x8f"},
         0,
         "evilx",
         "evilx"},
        {"invalid UTF-8 is refused whole", {"Bo", "b\xff", "\xe5\xb0", "\xc3"}, 0, "Bo", "Bo"},
        {"a cut-off sequence after good text is refused", {"Ann\xe5\xb0"}, 0, "Old", ""},
        {"a backspace removes a whole character", {"蛇王"}, 1, "蛇", "蛇"},
        {"a cleared field keeps the name", {"Bob"}, 3, "Old", ""},
        {"only spaces keep the name", {"   "}, 0, "Old", ""},
        {"wide and zero-width spaces keep the name", {"\xe3\x80\x80\xe2\x80\x8b\xc2\xa0"}, 0, "Old", ""},
        {"spaces around a name are part of it", {" Al "}, 0, " Al ", " Al "},
    };
    // Whatever the field shows is drawn on the plate, left of the plate's pencil: smaller, but not
    // too small to read, and a text longer still is cut there (its end showing while it is typed).
    auto expect_fits = [this] {
        NameLayer* name = panel()->name_layer();
        // The width left for text before the pencil. The name layer is exactly this wide and clips
        // its children, so anything past this edge is not drawn.
        const float room = name->get_text_room();
        ASSERT_TRUE(name->isClippingChildren());
        ASSERT_FLOAT_EQ(name->getContentSize().width, room);
        for (eng::Label* label : {field()->getTextLabel(), field()->getPlaceholderLabel()}) {
            ASSERT_NE(label, nullptr);
            // The hint and the text take turns, so the hidden one has no place to check.
            if (!label->isVisible()) continue;
            const float start = label->getPositionX();
            // The content width is unscaled and has to be multiplied: a text 300 wide at scale 0.5
            // reaches 150 to the right of its start.
            const float end = start + label->getContentSize().width * label->getScale();
            EXPECT_GE(label->getScale(), NameLayer::kMinTextScale);
            // While typing, a long text may slide to the left so that its newest characters stay
            // in view. Afterwards it must begin at the padding again, and then its end may be the
            // part that is cut off.
            if (field()->isEditing()) {
                EXPECT_LE(end, room + 1e-3f) << "the end of what is being typed shows";
            } else {
                EXPECT_EQ(start, eng::EditBox::kTextPadding) << "the start of the name shows";
            }
            // The text is cut if it runs past the right edge or begins left of the padding. That
            // is allowed only at the smallest scale; at a larger one it should have been shrunk
            // further first.
            if (end > room + 1e-3f || start < eng::EditBox::kTextPadding) {
                EXPECT_FLOAT_EQ(label->getScale(), NameLayer::kMinTextScale) << "cut only when smallest";
            }
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one harness, so the name is put back here; otherwise a case that keeps
        // the name would see the one left by the case before it.
        data()->set_setted_name("Old");
        data()->set_name_setted(true);
        open_panel();
        if (HasFatalFailure()) return;
        edit_name();
        if (HasFatalFailure()) return;
        for (const std::string& piece : c.typed) eng::TextInput::insertText(piece);
        for (int i = 0; i < c.deletes; ++i) eng::TextInput::deleteBackward();
        EXPECT_EQ(data()->get_setted_name(), c.name) << "while editing";
        // The helper gives -1 for broken UTF-8, so this fails if a cut or a backspace ever splits
        // a character.
        EXPECT_GE(characters(data()->get_setted_name()), 0) << "the name is valid UTF-8";
        EXPECT_LE(characters(data()->get_setted_name()), 17);
        expect_fits();

        eng::TextInput::returnKey();
        EXPECT_EQ(data()->get_setted_name(), c.name);
        // The flush has to carry the fallback as well: a cleared field must leave "Old" in the
        // file and not an empty name.
        EXPECT_EQ(openFlushedView()->getString("setted_name", ""), c.name);
        EXPECT_EQ(field()->getText(), c.field);
        if (c.field.empty()) {
            EXPECT_EQ(field()->getPlaceHolder(), "Old") << "the field shows the kept name";
        }

        // Checked a second time because other rules hold once the editing is over: the start of
        // the name has to show instead of its end.
        expect_fits();
        press(item(SettingLayer::kCloseTag));
    }
}

// The name holds only what its font draws: the name stored and counted, the field and the label
// above the snake in the next match all show every character of it. A character the font has no
// glyph for is left out as it is typed, and the field says so in the player's language for two
// seconds, in place of the text.
TEST_F(SettingsTest, WhatIsStoredIsWhatIsDrawnAndALeftOutCharacterIsSaidInTheField) {
    struct Case {
        const char* what;
        std::string typed;
        std::string name;  // stored, and drawn
        // True for just those cases where the name differs from what was typed, so the note must
        // not appear for text that is kept whole.
        bool noted;
    };
    // Spaces can be drawn and stay even when the words around them go: the Hebrew and Devanagari
    // case keeps "Dan" and both spaces, and the Arabic one keeps the space in front of "Sam".
    const Case cases[] = {
        {"Latin, accents, Greek, Cyrillic", "Zoë Ωμέγα Жук", "Zoë Ωμέγα Жук", false},
        {"Chinese, Japanese, Korean", "小蛇 へび 뱀", "小蛇 へび 뱀", false},
        {"an emoji", "Ann😀", "Ann", true},
        {"an emoji with a skin tone and one joined of several", "👍🏽Li👨‍👩‍👧", "Li", true},
        {"a flag", "🇫🇷Jo", "Jo", true},
        {"Arabic", "سمير Sam", " Sam", true},
        {"Hebrew and Devanagari", "Dan דן दान", "Dan  ", true},
    };
    for (const eng::Language language : {eng::Language::English, eng::Language::Chinese}) {
        const bool zh = language == eng::Language::Chinese;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (zh ? " (zh)" : " (en)"));
            restartHarness(1136, 640);
            load(language);
            data()->set_setted_name("Old");
            data()->set_name_setted(true);
            open_panel();
            if (HasFatalFailure()) return;
            edit_name();
            if (HasFatalFailure()) return;
            // The whole text arrives in one call, so kept and refused characters have to be told
            // apart within a single piece.
            eng::TextInput::insertText(c.typed);

            NameLayer* layer = panel()->name_layer();
            eng::Label* text = field()->getTextLabel();
            eng::Label* note = layer->note();
            ASSERT_NE(text, nullptr);
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(data()->get_setted_name(), c.name);
            EXPECT_EQ(field()->getText(), c.name);
            EXPECT_EQ(text->getString(), c.name);
            // The font reports no character it could not draw. Together with the equal strings
            // above, this means that the stored name and the visible one are the same.
            EXPECT_EQ(text->getMissingGlyphCount(), 0u) << "every stored character is drawn";
            // The length is in characters: "小蛇" counts as 2 although it takes 6 bytes.
            EXPECT_EQ(static_cast<size_t>(characters(c.name)), field()->getTextLength());

            EXPECT_EQ(note->isVisible(), c.noted);
            // The note has its wording in the player's language even while it is hidden, so this
            // is checked in all cases.
            EXPECT_EQ(note->getString(), NameLayer::note_text(zh));
            EXPECT_EQ(note->getMissingGlyphCount(), 0u) << "the note itself is drawn whole";
            if (c.noted) {
                EXPECT_FALSE(text->isVisible()) << "the note takes the text's place";
                EXPECT_FALSE(field()->getPlaceholderLabel()->isVisible());
                EXPECT_LE(note->getPositionX() + note->getContentSize().width * note->getScale(),
                          layer->get_text_room())
                    << "the note fits in the field";
                // The seconds are turned into ticks at 60 a second, and one more tick goes past
                // the end: two seconds make 121 ticks.
                harness->runTicks(static_cast<int>(NameLayer::kNoteSeconds * 60.f) + 1);
                EXPECT_FALSE(note->isVisible()) << "gone after two seconds";
                EXPECT_TRUE(text->isVisible()) << "the text shows again";
                // A drawable character typed right after a refused one takes the note away at once.
                eng::TextInput::insertText("😀");
                EXPECT_TRUE(note->isVisible());
                eng::TextInput::insertText("x");
                EXPECT_FALSE(note->isVisible());
                EXPECT_EQ(data()->get_setted_name(), c.name + "x");
                // Takes the extra x away, so that the checks after this block find the plain name
                // of the case again.
                eng::TextInput::deleteBackward();
            }
            eng::TextInput::returnKey();
            EXPECT_EQ(openFlushedView()->getString("setted_name", ""), c.name);

            // The next match draws the same name above the snake, every character of it.
            press(item(SettingLayer::kCloseTag));
            eng::RefPtr<eng::Scene> match = GameScene::scene();
            harness->runScene(match.get());
            auto* arena = match->getChildByTag<GameScene>(GameScene::kSceneTag)
                              ->getChildByTag<WorldLayer>(GameScene::kArenaTag);
            ASSERT_NE(arena, nullptr);
            auto* label = arena->getChildByTag<eng::Label>(Snake::kPlayerTag + 2);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getString(), c.name);
            EXPECT_EQ(label->getMissingGlyphCount(), 0u);
        }
    }
}

// The check behind the field: a label's font decides what a text keeps; without a font nothing is
// drawn, so nothing is left out.
TEST_F(SettingsTest, OnlyCharactersTheFontDrawsAreKept) {
    eng::RefPtr<eng::Label> label = eng::Label::create("", "fzy4jw.ttf", 24.f);
    ASSERT_NE(label, nullptr);
    struct Case {
        std::string in, out;
        bool dropped;
    };
    // An emoji that goes takes the joiner beside it along, so "a", joiner, emoji, "b" ends as "ab"
    // with no invisible remainder. The combining accent stays because the font has a glyph for it.
    const Case cases[] = {
        {"", "", false},
        {"Plain", "Plain", false},
        {"小蛇王", "小蛇王", false},
        {"a😀b", "ab", true},
        {"😀", "", true},
        {"👨\xe2\x80\x8d👩", "", true},       // the joiner goes with what it joins
        {"a\xe2\x80\x8d😀b", "ab", true},    // even when only one side goes
        {"A\xef\xb8\x8f", "A", true},       // a selector the font lacks goes alone
        {"e\xcc\x81", "e\xcc\x81", false},  // e and a combining acute, both in the font
    };
    for (const Case& c : cases) {
        // Works on a copy, since the call changes its argument and the original is still needed
        // for the failure messages.
        std::string text = c.in;
        EXPECT_EQ(NameLayer::keep_drawable(label.get(), text), c.dropped) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
        label->setString(text);
        EXPECT_EQ(label->getMissingGlyphCount(), 0u) << c.in;
    }
    std::string any = "a😀";
    // Without a label there is no font to ask, so the text must come back untouched and reported
    // as complete.
    EXPECT_FALSE(NameLayer::keep_drawable(nullptr, any));
    EXPECT_EQ(any, "a😀");
}

// Runs the same steps twice and changes only the way out. Both ways must save the name being
// typed, drop the keyboard, hide the banner and enable the menu's buttons again, without leaving
// the main menu.
TEST_F(SettingsTest, TheCloseButtonAndTheBackKeyGiveTheMenuBackAndTheNextPressReopens) {
    struct Case {
        const char* what;
        bool backKey;
    };
    for (const Case c : {Case{"close button", false}, Case{"back key", true}}) {
        SCOPED_TRACE(c.what);
        restartHarness(1136, 640);
        load(eng::Language::English);
        data()->set_name_setted(true);
        open_panel();
        if (HasFatalFailure()) return;
        // Kept for comparison only: finding the same scene later proves that neither the taps nor
        // the back key led anywhere else.
        eng::Scene* menuScene = director()->getRunningScene();
        // Asserted first because the next line dereferences the result, which is null if no such
        // call was recorded.
        ASSERT_NE(host.last("showBannerAd"), nullptr);
        EXPECT_EQ(*host.last("showBannerAd"), (RecordingHost::Call{"showBannerAd", {"true"}}))
            << "the banner is up";
        // Empties the record, so that the counts of 0 and 1 below cover just what happens from
        // here on.
        host.clear();

        // While it is up, the menu's buttons do not react, only the panel's.
        harness->tap(centreOf(menu_button(MainMenuScene::kTimeTag)));
        harness->tap(centreOf(menu_button(MainMenuScene::kLeaderboardTag)));
        // Gives a screen change a second to take place, in case one of the taps had started it.
        harness->runTicks(60);
        EXPECT_EQ(director()->getRunningScene(), menuScene);
        EXPECT_EQ(host.count("showLeaderboard"), 0);
        EXPECT_EQ(host.count("postMessage"), 0);

        // Leaving while the name is being typed keeps it.
        edit_name();
        eng::TextInput::insertText("Kim");
        if (c.backKey) {
            harness->backKey();
        } else {
            press(item(SettingLayer::kCloseTag));
        }
        EXPECT_EQ(panel(), nullptr);
        EXPECT_EQ(eng::TextInput::current(), nullptr) << "the keyboard went with the field";
        EXPECT_EQ(openFlushedView()->getString("setted_name", ""), "Kim");
        // Looks at the last recorded call, so hiding the banner must also be the final thing asked
        // of the host up to here.
        EXPECT_EQ(host.calls().back(), (RecordingHost::Call{"showBannerAd", {"false"}}));
        for (int tag = MainMenuScene::kSettingsTag; tag <= MainMenuScene::kTimeTag; ++tag)
            EXPECT_TRUE(menu_button(tag)->isEnabled()) << tag;
        harness->runTicks(60);
        EXPECT_EQ(director()->getRunningScene(), menuScene) << "the back key only closed the panel";
        // A size of 1 means that the back key was used up by the panel and did not also put the
        // quit screen on the stack.
        EXPECT_EQ(director()->getSceneStackSize(), 1u);

        // The menu works again, the settings button included; the back key now asks to quit.
        harness->tap(centreOf(menu_button(MainMenuScene::kLeaderboardTag)));
        EXPECT_EQ(host.count("showLeaderboard"), 1);
        harness->tap(centreOf(menu_button(MainMenuScene::kSettingsTag)));
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(field()->getPlaceHolder(), "Kim");
        press(item(SettingLayer::kCloseTag));
        // The same key without a panel in the way: it now reaches the menu, which pushes the quit
        // screen and brings the stack to 2.
        harness->backKey();
        harness->runTicks(60);
        EXPECT_EQ(director()->getSceneStackSize(), 2u) << "the quit screen over the menu";
    }
}

TEST_F(SettingsTest, ThePanelIsOnlyClosedFromTheMainMenuAndOpensOnce) {
    open_panel();
    SettingLayer* first = panel();
    // Called directly, since the settings button is off while the panel is up and a tap could not
    // get this far.
    menu()->set();
    EXPECT_EQ(panel(), first) << "a second set() opens no second panel";
    int panels = 0;
    // Counts by class and not by tag, as a lookup by tag gives a single child and would hide a
    // second panel.
    for (const auto& child : menu()->getChildren())
        panels += dynamic_cast<SettingLayer*>(child.get()) != nullptr;
    EXPECT_EQ(panels, 1);

    // Anywhere else, close() leaves the panel be.
    eng::RefPtr<SettingLayer> elsewhere = SettingLayer::create();
    ASSERT_NE(elsewhere, nullptr);
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    scene->addChild(elsewhere.get());
    elsewhere->close();
    EXPECT_EQ(elsewhere->getParent(), scene.get());
    // Besides keeping its parent, the panel must still have its contents: close() may not have
    // taken it apart before noticing where it is.
    EXPECT_NE(elsewhere->getChildByTag(SettingLayer::kPanelTag), nullptr);
}

}  // namespace
