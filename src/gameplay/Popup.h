// A reusable popup: its buttons close it, pause or resume the game, restart, go home, change
// scene (through the loading screen when one is attached) or quit.
#pragma once

#include "platform/core/Core.h"

#include <string>

class Popup : public sh::Component {
    SH_COMPONENT(Popup, sh::Component)

    sh::Ref<sh::GameObject> loading;

    void buttonClose();
    void buttonExitGame();
    void buttonGamePause();
    void ButtonGameUnPause();
    void buttonHome();
    void buttonChangeScene(int sceneNumber);
    void buttonChangeScene(std::string SceneName);
    void ButtonRestart();

private:
    void GoTo(int buildIndex);
    void GoTo(const std::string& sceneName);
};
