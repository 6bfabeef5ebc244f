// Connects the first-person kit's hook points to the game: damage to the player ends the story's
// game (in a level only death counts, and fails it), kills and head hits update the level's
// counters.
#pragma once

namespace sh {
class Engine;
}

// Fills the engine's sh::KitHooks; calling it again installs the same hooks again.
void InstallGameHooks(sh::Engine& engine);
