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
/// director's visible size as they are now, done at once (queue_screens, then run_queued until
/// done). A launch straight into a match runs it in the start-up load.
void warm_up_screens();
/// Queues the same work in small steps (a step rasterises a few dozen glyphs or reads one file),
/// dropping whatever was still queued. The loading screen runs them over its ticks.
void queue_screens();
/// Runs queued steps, in order, until none is left or `budget_ms` milliseconds have passed (a step
/// begun is finished). True when none is left.
bool run_queued(double budget_ms);
/// Whether steps are still queued.
[[nodiscard]] bool queued();

/// Queues (from a screen's warm_up): opening a TrueType font at a size and rasterising every
/// character of `utf8` that it draws. A font that is not there is skipped without a word (the screen
/// that uses it says so); so is a character the font lacks.
void glyphs(const std::string& font, float size, std::string_view utf8);
/// Queues parsing a bitmap font and reading its page images' headers (skipped when not there).
void bitmap_font(const std::string& fnt);
/// Queues reading an image's header into the texture cache (skipped when the file is not there).
void image(const std::string& file);

/// The ten digits, for the labels that show numbers.
inline constexpr std::string_view kDigits = "0123456789";

}  // namespace warmup
