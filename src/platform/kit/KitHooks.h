// Where the kit calls the game: damage to the player, the player's death, kills and head hits.
#pragma once

#include <functional>

namespace sh {

class CharacterDamage;
class Engine;

// Where the kit calls game code, one set per engine (an engine service), so that engines side by
// side in one process each call their own game. The game fills them once at start; an empty hook
// does nothing.
struct KitHooks {
    static KitHooks& Of(Engine& engine);

    // The player takes damage: called first, before anything is applied, whatever the source.
    std::function<void()> playerDamaged;
    // The player died: called after the kit's own death effects.
    std::function<void()> playerDied;
    // A non-player character's hit points reached 0, before the kit's own death handling.
    std::function<void(CharacterDamage&)> characterKilled;
    // The player hit a head part of a character (after the damage was forwarded).
    std::function<void()> headHit;
    void Reset();
};

}  // namespace sh
