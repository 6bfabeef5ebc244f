#include "menus/LoadLevel.h"

SH_REFLECT(LoadLevel, "LoadLevel") {
    r.Field("Delay", &LoadLevel::Delay);
    r.Method("nextLevel", &LoadLevel::nextLevel);
}

namespace {
constexpr int kMenuSceneIndex = 1;
}

void LoadLevel::Start() {
    // A game left paused (time scale 0) would hold the delayed call forever.
    sh::Time::SetTimeScale(engine(), 1);
    Invoke("nextLevel", Delay);
}

void LoadLevel::nextLevel() {
    engine().scenes().LoadScene(kMenuSceneIndex);
}
