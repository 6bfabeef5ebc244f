// When the X server goes away under the game (killed, a dropped remote session), Xlib calls its
// I/O error handler and ends the process the moment it returns; its own handler exits at once.
// This one runs the engine's quit path first, so the last save is made, and then ends the game.
#pragma once

namespace sh {

class Engine;

// Exit status of a game whose display was lost.
inline constexpr int kDisplayLostStatus = 1;

// Watches the display SDL's video opened for `engine`; call once the window is open. A no-op
// for a video driver that is not X11.
void WatchForLostDisplay(Engine& engine);
// The engine is going: a lost display from here on is Xlib's to handle.
void StopWatchingForLostDisplay(Engine& engine);

}  // namespace sh
