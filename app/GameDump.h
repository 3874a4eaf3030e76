#pragma once
// What the game adds to the tree dump: the fields of its own classes (a snake's length, kills and
// name; the match clock) and a "game" section with the state store's run values and the desktop
// host's overlays and boards.
namespace app {

class DesktopHost;

/// Registers the game's field writer and the "game" and "host" sections with the tree dump.
/// `host` may be null; it must outlive the registration (clearDumpWriters() ends it).
void registerGameDump(const DesktopHost* host);

}  // namespace app
