/*
 * Routes typed input to a single holder kept in a file-wide pointer: attach, detach and
 * keyboardClosed change it and tell the hook, while the key functions forward to it or do nothing
 * when it is null.
 */
#include "engine/ui/TextInput.h"

namespace eng {

namespace {
TextInputTarget* g_holder = nullptr;
TextInput::KeyboardHook& hook() {
    static TextInput::KeyboardHook h;
    return h;
}
}  // namespace

TextInputTarget::~TextInputTarget() {
    // Runs after the derived part is gone, which works because detach() only compares the pointer
    // and calls nothing on the target.
    TextInput::detach(this);
}

void TextInput::attach(TextInputTarget* target, const KeyboardRequest& request) {
    if (!target) return;
    if (g_holder && g_holder != target) {
        TextInputTarget* previous = g_holder;
        // Cleared before the call, so a detach() from inside keyboardLost() returns early and
        // sends the hook no close.
        g_holder = nullptr;
        previous->keyboardLost();
    }
    g_holder = target;
    if (hook()) hook()(&request);
}

void TextInput::detach(TextInputTarget* target) {
    if (!target || g_holder != target) return;
    g_holder = nullptr;
    if (hook()) hook()(nullptr);
}

TextInputTarget* TextInput::current() {
    return g_holder;
}

void TextInput::insertText(const std::string& utf8) {
    if (g_holder) g_holder->insertText(utf8);
}

void TextInput::deleteBackward() {
    if (g_holder) g_holder->deleteBackward();
}

void TextInput::returnKey() {
    if (g_holder) g_holder->returnKey();
}

void TextInput::keyboardClosed() {
    if (!g_holder) return;
    TextInputTarget* holder = g_holder;
    g_holder = nullptr;
    if (hook()) hook()(nullptr);
    holder->keyboardLost();
}

void TextInput::setKeyboardHook(KeyboardHook h) {
    hook() = std::move(h);
}

}  // namespace eng
