// A zone that reveals an object when a collider named like `Trigger` walks in, and removes both
// `Trigger` and the revealed object `TimeDestroy` seconds after it has walked out again.
#pragma once

#include "platform/core/Core.h"

class EventTrig : public sh::Component {
    SH_COMPONENT(EventTrig, sh::Component)

    sh::Ref<sh::GameObject> NachObject;
    sh::Ref<sh::GameObject> Trigger;
    bool DestroyYesNo = false;  // set: the zone reacts to nothing
    float TimeDestroy = 0;
    int count = 0;  // 1 while the removal countdown runs
    float tim = 0;

    void OnTriggerEnter(sh::Collider* other) override;
    void OnTriggerExit(sh::Collider* other) override;
    void Update() override;

private:
    bool Activates(const sh::Collider* other) const;
};
