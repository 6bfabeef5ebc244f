// A hint area: walking into it brings up the HUD's hint button; the hint of the next open task
// is paid for with a rewarded video or the chest-reward panel.
#pragma once

#include "platform/core/Core.h"

#include <string>
#include <vector>

namespace sh {
class Collider;
}

class ShowHint : public sh::Component {
    SH_COMPONENT(ShowHint, sh::Component)

    std::vector<std::string> HintTextForEachTask;

    void OnTriggerEnter(sh::Collider* other) override;

    void ShowHintPopup();
    void btnGetHint();
    void ClosePopup();
    void _ShowHint();

private:
    // What a paid advert runs: the hint, then the log line.
    void RewardHint();
};
