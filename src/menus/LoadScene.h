// Loads a scene by name in the background while a line bar grows with the load; the save-slot
// menu sets isLoading and starts "_Start" by name.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

#include <memory>
#include <string>

// The line bar's full width, in canvas pixels.
constexpr float kLineBarFullWidth = 722;

// The line bar's width for a load progress of 0..1.
float LineBarWidth(float progress);

class LoadScene : public sh::Component {
    SH_COMPONENT(LoadScene, sh::Component)

    std::shared_ptr<sh::AsyncOperation> async;
    bool isLoading = false;  // the bar follows the load
    std::string levelName;
    sh::Ref<sh::Image> lineBar;

    sh::Routine _Start();
    void Update() override;
};
