#pragma once
// The loading screen's warm-up: what the screens after it would otherwise do the first time they are
// built, in a tick of play, done once while loading instead. Font files are opened, the glyphs of the
// texts the screens draw are rasterised at the sizes they draw them, bitmap fonts are parsed and the
// images' headers are read into the texture cache. Nothing here draws a random number, writes the
// store or changes what a screen shows: a screen built afterwards finds it all in the caches.
#include <string>
#include <string_view>

namespace warmup {

/// Everything the menus, the match screens and their dialogs use, for the store's language and the
/// director's visible size as they are now. Run by the start-up load (LoadingScene::loadGame).
void warm_up_screens();

/// Opens a TrueType font at a size and rasterises every character of `utf8` that it draws. A font
/// that is not there is skipped without a word (the screen that uses it says so); so is a character
/// the font lacks.
void glyphs(const std::string& font, float size, std::string_view utf8);
/// Parses a bitmap font and reads its page images' headers (skipped when the file is not there).
void bitmap_font(const std::string& fnt);
/// Reads an image's header into the texture cache (skipped when the file is not there).
void image(const std::string& file);

/// The ten digits, for the labels that show numbers.
inline constexpr std::string_view kDigits = "0123456789";

}  // namespace warmup
