// The game teaches itself on a first story game: one short line at a time for walking, looking,
// running, a door, a pick-up, a throw and hiding, each shown until the player has done it once
// and never again after (the store keeps what was learnt through a finished story and a new
// one). The line speaks of the keys or the touch buttons, whichever the player uses.
#pragma once

#include "platform/core/Core.h"

#include <string>

namespace gameplay {

enum class Lesson { Move, Look, Run, Door, PickUp, Throw, Hide, Count };

// The store's key that says the lesson was learnt.
std::string LessonKey(Lesson lesson);

// Watches this frame's play for the lesson on screen being done. Called by the HUD each frame.
void UpdateTutorial(sh::Engine& engine);

// The lesson line on screen now, in the source language (the screen translates it); empty
// when nothing is to be taught here or play is stopped.
std::string TutorialPrompt(sh::Engine& engine);

}  // namespace gameplay
