// Small pieces the gameplay components share: the saved store, the number form of debug lines,
// the main camera lookup, and showing editor-set objects that may have been left unset.
#pragma once

#include "platform/core/Core.h"

#include <string>
#include <string_view>

namespace sh {
class PrefsStore;
}

namespace gameplay {

// The engine's store, or null with an engine error naming who needed it.
sh::PrefsStore* Store(sh::Engine& engine, std::string_view who);

// A number as the game's debug lines print it: the shortest text that reads back the same
// 32-bit value ("12", "0.25", "7.0710678").
std::string NumberText(float value);

// The first active object tagged "MainCamera", searched from the scene roots in order.
sh::GameObject* FindMainCamera(sh::Engine& engine);

// Shows or hides an editor-set object. An unset or destroyed reference is reported as an engine
// warning naming the owner and the field, and nothing else happens.
void SetShown(const sh::Ref<sh::GameObject>& object, bool shown, const sh::Component& owner,
              std::string_view field);

}  // namespace gameplay
