/*
 * Gives gameplay code shared lookups and helpers that log a missing store or object and leave the
 * caller running.
 */
#include "gameplay/GameplaySupport.h"

#include "platform/core/Numbers.h"
#include "platform/store/PrefsStore.h"

#include <cmath>

namespace gameplay {

sh::PrefsStore* Store(sh::Engine& engine, std::string_view who) {
    sh::PrefsStore* store = sh::PrefsStore::Of(engine);
    if (!store) sh::log::EngineError(std::string(who) + ": no progress store is installed");
    return store;
}

std::string NumberText(float value) {
    // NaN and the infinities get fixed words here, so ShortestText is handed finite values only.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return sh::ShortestText(value);
}

sh::GameObject* FindMainCamera(sh::Engine& engine) {
    return engine.FindActiveWithTag("MainCamera");
}

void SetShown(const sh::Ref<sh::GameObject>& object, bool shown, const sh::Component& owner,
              std::string_view field) {
    if (sh::GameObject* o = object.Get()) {
        o->SetActive(shown);
        return;
    }
    // The owner's path and the field name together tell which reference to set in the scene.
    sh::log::EngineWarning(owner.Path() + ": '" + std::string(field) + "' is not set; cannot " +
                           (shown ? "show" : "hide") + " it");
}

}  // namespace gameplay
