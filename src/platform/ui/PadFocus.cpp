/*
 * Moves a focus over the reachable buttons and sliders by direction, and clicks the one that has
 * it. The list of targets is built anew from the hierarchy when it is needed, and a focus no
 * longer in it is dropped, so screens need not report that they changed. A press or a step back
 * goes through ClickObject, the same delivery a tap takes.
 */
#include "platform/ui/PadFocus.h"

#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace sh {

namespace {

bool Focusable(const GameObject& o) {
    for (const auto& c : o.components()) {
        auto* s = dynamic_cast<Selectable*>(c.get());
        if (!s || !s->isActiveAndEnabled() || !s->IsInteractable()) continue;
        if (dynamic_cast<Button*>(s) || dynamic_cast<Slider*>(s)) return true;
    }
    return false;
}

// True for the object itself and false for null, so a raycast that hits nothing counts as out of
// reach.
bool Within(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

void Collect(Engine& engine, GameObject* o, std::vector<GameObject*>& out) {
    if (!o->activeInHierarchy()) return;
    // The hit at the centre may be a child, such as the button's own label. Children are searched
    // even when this object does not qualify.
    if (Focusable(*o)) {
        if (const RectTransform* rect = o->GetComponent<RectTransform>())
            // Covered (by a popup's dimmer, or clipped out of a list) is out of reach.
            if (Within(RaycastUi(engine, rect->Center()), o)) out.push_back(o);
    }
    for (const auto& child : o->children()) Collect(engine, child.get(), out);
}

Vec2 CenterOf(const GameObject* o) {
    const RectTransform* rect = o->GetComponent<RectTransform>();
    return rect ? rect->Center() : Vec2(0, 0);
}

Vec2 Unit(MoveDirection d) {
    switch (d) {
        case MoveDirection::Left:
            return {-1, 0};
        case MoveDirection::Right:
            return {1, 0};
        case MoveDirection::Up:
            return {0, 1};
        case MoveDirection::Down:
            return {0, -1};
    }
    return {0, 0};
}

std::string Lower(std::string s) {
    // std::tolower is undefined for most negative values, which a plain char can hold, hence the
    // cast.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsWayBack(const GameObject& o) {
    if (!o.GetComponent<Button>()) return false;
    const std::string name = Lower(o.name());
    // "Background" is never a button; "Exit" is left out, since the menu's exit quits.
    return name.find("back") != std::string::npos || name.find("close") != std::string::npos ||
           name == "nobutton" || name == "button_no" || name == "popupexit";
}

}  // namespace

std::vector<GameObject*> PadTargets(Engine& engine) {
    std::vector<GameObject*> out;
    for (Canvas* canvas : CanvasesInDrawOrder(engine)) Collect(engine, canvas->gameObject(), out);
    return out;
}

GameObject* NearestInDirection(const std::vector<GameObject*>& targets, Vec2 from,
                               MoveDirection direction) {
    const Vec2 axis = Unit(direction);
    // Those within a cone that way come first; then anything clearly ahead, so a button off to
    // one side is still reachable. A neighbour in the same row is never "up".
    constexpr float kClearlyAhead = 20;
    GameObject* best = nullptr;
    float bestScore = 0;
    bool bestInCone = false;
    for (GameObject* t : targets) {
        const Vec2 d = CenterOf(t) - from;
        const float along = d.x * axis.x + d.y * axis.y;
        const float aside = std::abs(d.x * axis.y - d.y * axis.x);
        // Going right, a target at offset (100, 30) has along 100, aside 30 and scores 160, ahead
        // of (90, 40) at 170. One at (30, 200) is outside the cone, as 30 < 100, and wins only if
        // the cone is empty.
        const bool inCone = along > 0.5f && along >= 0.5f * aside;
        if (!inCone && along < kClearlyAhead) continue;
        const float score = along + 2 * aside;
        if (!best || (inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
            best = t;
            bestScore = score;
            bestInCone = inCone;
        }
    }
    return best;
}

PadFocus& PadFocus::Of(Engine& engine) {
    if (PadFocus* f = engine.Get<PadFocus>()) return *f;
    return *engine.Install(std::make_shared<PadFocus>(engine));
}

GameObject* PadFocus::Focused() {
    GameObject* o = focus_.Get();
    if (!o) return nullptr;
    const auto targets = PadTargets(engine_);
    // A control found hidden, covered or switched off here loses the focus for good; it does not
    // come back with the control.
    if (std::find(targets.begin(), targets.end(), o) == targets.end()) {
        focus_.Reset();
        return nullptr;
    }
    return o;
}

GameObject* PadFocus::First(const std::vector<GameObject*>& targets) const {
    GameObject* first = nullptr;
    for (GameObject* t : targets) {
        if (!first) {
            first = t;
            continue;
        }
        const Vec2 a = CenterOf(t), b = CenterOf(first);
        // Heights within half a pixel count as one row, where the leftmost wins: (50, 300.3) beats
        // (200, 300).
        if (a.y > b.y + 0.5f || (std::abs(a.y - b.y) <= 0.5f && a.x < b.x)) first = t;
    }
    return first;
}

bool PadFocus::Move(MoveDirection direction) {
    const auto targets = PadTargets(engine_);
    GameObject* current = Focused();
    if (!current) {
        focus_ = First(targets);
        return focus_.Get() != nullptr;
    }
    // A slider takes left and right itself, so a move leaves it only by up or down. The result is
    // true whatever OnMove did.
    if (Slider* slider = current->GetComponent<Slider>();
        slider && (direction == MoveDirection::Left || direction == MoveDirection::Right)) {
        slider->OnMove(direction);
        return true;
    }
    GameObject* next = NearestInDirection(targets, CenterOf(current), direction);
    if (!next) return false;
    focus_ = next;
    return true;
}

bool PadFocus::Press() {
    GameObject* current = Focused();
    // With nothing focused, a press only places the focus and clicks nothing.
    if (!current) {
        focus_ = First(PadTargets(engine_));
        return focus_.Get() != nullptr;
    }
    return ClickObject(engine_, current);
}

bool PadFocus::Back() {
    // Only the first match in draw order is tried. Buttons covered by a popup are not in the list,
    // so they cannot be chosen over the popup's own.
    for (GameObject* t : PadTargets(engine_))
        if (IsWayBack(*t)) return ClickObject(engine_, t);
    return false;
}

}  // namespace sh
