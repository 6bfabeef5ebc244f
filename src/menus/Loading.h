// The loading screen: shown while the next scene loads in the background, with a fill bar and a
// percent counter that follow the load.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

// The counter's text for a load progress of 0..1: "76.4 %", "100 %", "5 %".
std::string LoadingCounterText(float progress);

class Loading : public sh::Component {
    SH_COMPONENT(Loading, sh::Component)

    sh::Ref<sh::Image> loadingBar;          // may be absent
    sh::Ref<sh::Text> LoadingCounter;       // may be absent
    std::shared_ptr<sh::AsyncOperation> a;  // the running load, once it has started

    // Shows the loading screen at once and, `delay` seconds of game time later, starts loading
    // `level` in place of every loaded scene.
    void LoadLevel(std::string level, float delay);
    void LoadLevel(int level, float delay);
    // For button bindings, which pass one argument.
    void OnClickLoad(std::string scene);

    void OnEnable() override;
    void Update() override;

private:
    sh::Routine loadLevel(std::string level, float delay);
    sh::Routine loadLevel(int level, float delay);
};
