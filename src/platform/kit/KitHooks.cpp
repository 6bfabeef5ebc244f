/*
 * Creates an engine's hook set on first request, then hands back that same set.
 */
#include "platform/kit/KitHooks.h"

#include "platform/core/Engine.h"

#include <memory>

namespace sh {

KitHooks& KitHooks::Of(Engine& engine) {
    if (KitHooks* existing = engine.Get<KitHooks>()) return *existing;
    return *engine.Install(std::make_shared<KitHooks>());
}

// Empties the set in place, so references obtained from Of stay usable.
void KitHooks::Reset() {
    playerDamaged = nullptr;
    playerDied = nullptr;
    characterKilled = nullptr;
    headHit = nullptr;
}

}  // namespace sh
