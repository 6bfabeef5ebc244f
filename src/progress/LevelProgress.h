// What the level grid remembers of a finished level: "Completed", the most stars kept, the
// quickest time, and the next level opened for play.
#pragma once

class LevelsController;
namespace sh {
class Engine;
}

namespace LevelProgress {

// `seconds` is the time the level took; `levelCount` bounds which next level can be opened.
void RecordCompleted(sh::Engine& engine, int level, int starsLeft, int seconds, int levelCount);

// The same for the level the controller is playing now.
void RecordCompleted(LevelsController& controller);

}  // namespace LevelProgress
