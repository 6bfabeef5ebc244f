#include "props/EventTrig.h"

#include "platform/physics/Physics.h"

SH_REFLECT(EventTrig, "EventTrig") {
    r.Field("NachObject", &EventTrig::NachObject);
    r.Field("Trigger", &EventTrig::Trigger);
    r.Field("DestroyYesNo", &EventTrig::DestroyYesNo);
    r.Field("TimeDestroy", &EventTrig::TimeDestroy);
    r.Field("count", &EventTrig::count);
    r.Field("tim", &EventTrig::tim);
}

bool EventTrig::Activates(const sh::Collider* other) const {
    // Once the revealed object is gone the zone has done its work. A `Trigger` that is gone has
    // no name left to match.
    if (!NachObject || DestroyYesNo || !other) return false;
    const sh::GameObject* named = Trigger.Get();
    return named && other->gameObject()->name() == named->name();
}

void EventTrig::OnTriggerEnter(sh::Collider* other) {
    if (Activates(other) && count == 0) NachObject->SetActive(true);
}

void EventTrig::OnTriggerExit(sh::Collider* other) {
    if (Activates(other)) count = 1;
}

void EventTrig::Update() {
    if (count != 1) return;
    tim += sh::Time::deltaTime(engine());
    if (!(tim > TimeDestroy)) return;
    sh::Engine& e = engine();
    if (sh::GameObject* t = Trigger.Get()) e.Destroy(t);
    if (sh::GameObject* n = NachObject.Get()) e.Destroy(n);
    count = 0;
    tim = 0;
}
