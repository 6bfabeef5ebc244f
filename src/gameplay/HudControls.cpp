// The HUD's keys, the crosshair's prompt and the tint on the item on offer.
#include "gameplay/HudControls.h"

#include "gameplay/Dropitem.h"
#include "gameplay/UIController.h"
#include "gameplay/pickupItem.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/EventSystem.h"
#include "props/Door.h"

#include <cctype>
#include <vector>

namespace gameplay {

namespace {

void CollectDoors(sh::GameObject* object, std::vector<Door*>& out) {
    if (!object->activeSelf()) return;
    if (Door* d = object->GetComponent<Door>(); d && d->enabled()) out.push_back(d);
    for (size_t i = 0; i < object->childCount(); ++i) CollectDoors(object->GetChild(i), out);
}

// The door a press of the interact key would work now: its look ray meets its tag, as the
// door's own check on the press does.
Door* DoorInReach(sh::Engine& engine) {
    sh::PhysicsSystem* physics = sh::PhysicsSystem::Of(engine);
    if (!physics) return nullptr;
    std::vector<Door*> doors;
    for (const auto& root : engine.roots()) CollectDoors(root.get(), doors);
    for (Door* door : doors) {
        const sh::Transform* from = door->transform();
        const auto hit = physics->Raycast(from->position(), from->forward(), door->RayDistance);
        if (hit && hit->collider && hit->collider->gameObject()->CompareTag(door->NameTagLock))
            return door;
    }
    return nullptr;
}

std::string KeyText(sh::Engine& engine, sh::InputAction action) {
    return std::string(sh::KeyLabel(engine.input().PromptKeyFor(action)));
}

bool Shown(const sh::Ref<sh::GameObject>& object) {
    const sh::GameObject* o = object.Get();
    return o && o->activeInHierarchy();
}

bool Click(sh::Engine& engine, const sh::Ref<sh::GameObject>& button) {
    return Shown(button) && sh::ClickObject(engine, button.Get());
}

sh::Ref<sh::MeshRenderer> tinted;
sh::Color tintedColour;

}  // namespace

std::string ThingName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '_' || c == ' ') {
            if (!out.empty() && out.back() != ' ') out += ' ';
            continue;
        }
        const bool upper = std::isupper(static_cast<unsigned char>(c));
        if (upper && i > 0 && !out.empty() && out.back() != ' ') out += ' ';
        out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string LookPrompt(sh::Engine& engine) {
    if (engine.clock().timeScale <= 0) return "";
    UIController* hud = UIController::instence.Get();
    if (hud && Shown(hud->pickupButtun))
        if (sh::GameObject* item = pickupItem::_itemToPic.Get())
            return KeyText(engine, sh::InputAction::PickUp) +
                   " 拿起 Pick up: " + ThingName(item->name());
    if (Door* door = DoorInReach(engine)) {
        const std::string key = KeyText(engine, sh::InputAction::Interact);
        return door->num == 0 ? key + " 开门 Open the door" : key + " 关门 Close the door";
    }
    return "";
}

void HandleHudKeys(UIController& hud) {
    sh::Engine& engine = hud.engine();
    const sh::Input& in = engine.input();
    const bool playing = sh::Time::timeScale(engine) > 0;
    if (playing && in.GetActionDown(sh::InputAction::PickUp)) Click(engine, hud.pickupButtun);
    if (playing && in.GetActionDown(sh::InputAction::Hint)) Click(engine, hud.hintButton);
    if (in.GetActionDown(sh::InputAction::Tasks)) {
        if (Shown(hud.popupTasks))
            hud.OnClickHideTaskPanel();
        else if (playing)
            hud.OnClickShowTaskPanel();
    }
    // The drop key and the throw button hold the Hold to throw button as a finger would: the
    // charge runs while held and the item flies at the let-go, a quick tap being a drop.
    sh::GameObject* thrower = hud.dropButtun.Get();
    if (!thrower || !thrower->activeInHierarchy()) return;
    const bool pressed =
        in.GetActionDown(sh::InputAction::Drop) || in.GetActionDown(sh::InputAction::Throw);
    const bool released =
        in.GetActionUp(sh::InputAction::Drop) || in.GetActionUp(sh::InputAction::Throw);
    sh::PointerEventData data;
    if (pressed && playing) sh::SendPointerEvent(engine, thrower, sh::PointerEvent::Enter, data);
    if (released) sh::SendPointerEvent(engine, thrower, sh::PointerEvent::Exit, data);
}

void HighlightOffer() {
    UIController* hud = UIController::instence.Get();
    sh::GameObject* item = hud && Shown(hud->pickupButtun) ? pickupItem::_itemToPic.Get() : nullptr;
    sh::MeshRenderer* want = item ? item->GetComponentInChildren<sh::MeshRenderer>() : nullptr;
    if (tinted.Get() == want) return;
    if (sh::MeshRenderer* old = tinted.Get()) old->color = tintedColour;
    tinted = want;
    if (!want) return;
    tintedColour = want->color;
    // Warmed towards a soft yellow, so it reads as "this one" in any light.
    want->color =
        sh::Color{std::min(1.f, want->color.r * 0.6f + 0.5f),
                  std::min(1.f, want->color.g * 0.6f + 0.45f), want->color.b * 0.5f, want->color.a};
}

}  // namespace gameplay
