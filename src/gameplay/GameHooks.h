// Connects the first-person kit's hook points to the game: damage to the player ends the game,
// the player's death fails the level, kills and head hits update the level's counters.
#pragma once

// Fills the running engine's sh::KitHooks; calling it again installs the same hooks again.
void InstallGameHooks();
