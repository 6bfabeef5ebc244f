/*
 * Turns the pointer's position, its button and the arrow keys into calls on the handler interfaces
 * of components. A raycast finds the topmost target, a climb through its parents finds the nearest
 * object with a matching handler, and Send calls the handlers there. Since handlers may hide or
 * destroy objects, what must outlive a call is kept in a Ref and tested again. Each input phase
 * settles hover, then the press, then the moves. Tap delivers to a given object with no raycast.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

namespace sh {

namespace {

template <class H>
const char* EventName();
template <>
const char* EventName<IPointerEnterHandler>() {
    return "OnPointerEnter";
}
template <>
const char* EventName<IPointerExitHandler>() {
    return "OnPointerExit";
}
template <>
const char* EventName<IPointerDownHandler>() {
    return "OnPointerDown";
}
template <>
const char* EventName<IPointerUpHandler>() {
    return "OnPointerUp";
}
template <>
const char* EventName<IPointerClickHandler>() {
    return "OnPointerClick";
}
template <>
const char* EventName<IDragHandler>() {
    return "OnDrag";
}
template <>
const char* EventName<IMoveHandler>() {
    return "OnMove";
}

// IMoveHandler is absent, so taking moves alone does not make an object a pointer target.
bool IsHandler(Component* c) {
    return dynamic_cast<IPointerEnterHandler*>(c) || dynamic_cast<IPointerExitHandler*>(c) ||
           dynamic_cast<IPointerDownHandler*>(c) || dynamic_cast<IPointerUpHandler*>(c) ||
           dynamic_cast<IPointerClickHandler*>(c) || dynamic_cast<IDragHandler*>(c);
}

template <class H>
bool HasHandler(const GameObject* o) {
    for (auto& c : o->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The first object from `from` upwards with an enabled handler of this kind.
template <class H>
GameObject* Bubble(GameObject* from) {
    for (GameObject* o = from; o; o = o->parent())
        if (HasHandler<H>(o)) return o;
    return nullptr;
}

GameObject* HoverReceiver(GameObject* from) {
    for (GameObject* o = from; o; o = o->parent())
        if (HasHandler<IPointerEnterHandler>(o) || HasHandler<IPointerExitHandler>(o)) return o;
    return nullptr;
}

// `evenDisabled` lets a hidden object's leave reach its handlers.
template <class H, class F>
int Send(Engine& engine, GameObject* o, bool evenDisabled, F call) {
    if (!o) return 0;
    // Gathered before the first call, since a handler may add or remove components and upset a
    // loop over components().
    std::vector<Handle> handles;
    for (auto& c : o->components())
        if (dynamic_cast<H*>(c.get()) && (evenDisabled || c->isActiveAndEnabled()))
            handles.push_back(c->GetHandle());
    int sent = 0;
    for (Handle h : handles) {
        auto* c = static_cast<Component*>(Object::Resolve(h));
        if (!c || (!evenDisabled && !c->isActiveAndEnabled())) continue;
        H* handler = dynamic_cast<H*>(c);
        engine.Guard(c, EventName<H>(), [&] { call(*handler); });
        ++sent;
    }
    return sent;
}

int SendEnter(Engine& e, GameObject* o, const PointerEventData& d) {
    return Send<IPointerEnterHandler>(e, o, false,
                                      [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
}
int SendExit(Engine& e, GameObject* o, const PointerEventData& d) {
    // Only a hidden object's exit goes through disabled handlers. The null test is needed because
    // this argument is evaluated before Send can return on null.
    return Send<IPointerExitHandler>(e, o, o && !o->activeInHierarchy(),
                                     [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
}
int SendDown(Engine& e, GameObject* o, const PointerEventData& d) {
    return Send<IPointerDownHandler>(e, o, false,
                                     [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
}
int SendUp(Engine& e, GameObject* o, const PointerEventData& d) {
    return Send<IPointerUpHandler>(e, o, false, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
}
int SendClick(Engine& e, GameObject* o, const PointerEventData& d) {
    return Send<IPointerClickHandler>(e, o, false,
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
}
int SendDrag(Engine& e, GameObject* o, const PointerEventData& d) {
    return Send<IDragHandler>(e, o, false, [&](IDragHandler& h) { h.OnDrag(d); });
}

bool Shown(const Ref<GameObject>& r) {
    GameObject* o = r.Get();
    return o && o->activeInHierarchy();
}

// Visit uses the rect unchecked, so the RectTransform test must come before any return of true.
bool IsTarget(const GameObject* o) {
    if (!o->GetComponent<RectTransform>()) return false;
    for (auto& c : o->components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (IsHandler(c.get())) return true;
    }
    return false;
}

// One enabled group is enough, and Visit then skips the whole subtree, so a group further down
// cannot bring its objects back.
bool LetsPointerThrough(const GameObject* o) {
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
        if (g->isActiveAndEnabled() && !g->blocksRaycasts) return true;
    return false;
}

// Drawing order is parent first, then children in order, so the last hit found is on top.
void Visit(const GameObject* o, Vec2 p, const GameObject*& best) {
    if (!o->activeInHierarchy() || LetsPointerThrough(o)) return;
    // Children are visited even when the parent is missed, so a child outside its parent's rect
    // can be hit.
    if (IsTarget(o) && o->GetComponent<RectTransform>()->Contains(p)) best = o;
    for (auto& child : o->children()) Visit(child.get(), p, best);
}

PointerEventData DataAt(Vec2 p) {
    PointerEventData d;
    d.position = p;
    d.button = 0;
    return d;
}

// A finger's tap on one object, as the scenario driver asks for it. `hovered` is what the live
// pointer already hovers: a tap there sends no second enter (nor the leave that would pair it).
bool Tap(Engine& engine, GameObject* o, const std::string& path, GameObject* hovered) {
    if (!o) {
        log::EngineError("click: no object at '" + path + "'");
        return false;
    }
    if (!o->activeInHierarchy()) {
        log::EngineError("click: the object at '" + path + "' is hidden");
        return false;
    }
    GameObject* hover = HoverReceiver(o);
    GameObject* click = Bubble<IPointerClickHandler>(o);
    // A hover receiver alone lets the tap go ahead; a drag or move handler alone does not.
    if (!hover && !click && !Bubble<IPointerDownHandler>(o) && !Bubble<IPointerUpHandler>(o)) {
        log::EngineError("click: the object at '" + path + "' has no Button or pointer handler");
        return false;
    }
    std::string off;
    // Settled before any event goes out, so a handler that switches off its own button does not
    // make a working click look refused. A blocking group holds back down, up and click; a button
    // that is not interactable holds back none of them here and only turns the result to false.
    const bool groupOff = BlockedByCanvasGroup(o);
    if (groupOff) {
        off = "a canvas group over it is not interactable";
    } else if (click) {
        for (Button* b : click->GetComponents<Button>())
            if (b->isActiveAndEnabled() && !b->IsInteractable())
                off = "its button is not interactable";
    }

    const RectTransform* rect = o->GetComponent<RectTransform>();
    const PointerEventData d = DataAt(rect ? rect->Center() : engine.input().pointer());
    const Ref<GameObject> target = o, hoverRef = hover, clickRef = click;
    const bool enter = hover && hover != hovered;
    if (enter) SendEnter(engine, hover, d);
    if (!groupOff) {
        if (Shown(target)) SendDown(engine, Bubble<IPointerDownHandler>(target.Get()), d);
        if (Shown(target)) SendUp(engine, Bubble<IPointerUpHandler>(target.Get()), d);
        // If the down or the up disabled the click handler, the climb ends elsewhere or at null
        // and no click is sent.
        if (Shown(target) && Shown(clickRef) &&
            Bubble<IPointerClickHandler>(target.Get()) == clickRef.Get())
            SendClick(engine, clickRef.Get(), d);
    }
    // Tests existence, not visibility, so an object hidden by its own click still gets its exit.
    if (enter && hoverRef) SendExit(engine, hoverRef.Get(), d);
    if (!off.empty()) {
        log::EngineWarning("click on '" + path + "' did nothing: " + off);
        return false;
    }
    return true;
}

}  // namespace

GameObject* PointerReceiver(GameObject* from, PointerEvent event) {
    switch (event) {
        case PointerEvent::Enter:
        case PointerEvent::Exit:
            return HoverReceiver(from);
        case PointerEvent::Down:
            return Bubble<IPointerDownHandler>(from);
        case PointerEvent::Up:
            return Bubble<IPointerUpHandler>(from);
        case PointerEvent::Click:
            return Bubble<IPointerClickHandler>(from);
        case PointerEvent::Drag:
            return Bubble<IDragHandler>(from);
    }
    return nullptr;
}

// There is no climb here: a button's label without a handler gives 0 and the button hears nothing,
// so pass what PointerReceiver returned.
int SendPointerEvent(Engine& engine, GameObject* object, PointerEvent event,
                     const PointerEventData& data) {
    switch (event) {
        case PointerEvent::Enter:
            return SendEnter(engine, object, data);
        case PointerEvent::Exit:
            return SendExit(engine, object, data);
        case PointerEvent::Down:
            return SendDown(engine, object, data);
        case PointerEvent::Up:
            return SendUp(engine, object, data);
        case PointerEvent::Click:
            return SendClick(engine, object, data);
        case PointerEvent::Drag:
            return SendDrag(engine, object, data);
    }
    return 0;
}

// The press is recorded even when a group blocks it, and before the down is sent, so a handler can
// read its target. Clearing the click receiver first keeps a blocked press from clicking with an
// old one.
void PointerPress::Down(Engine& engine, GameObject* hit, Vec2 position) {
    down_ = true;
    target_ = hit;
    last_ = position;
    click_.Reset();
    if (!Shown(target_) || BlockedByCanvasGroup(hit)) return;
    click_ = Bubble<IPointerClickHandler>(hit);
    SendDown(engine, Bubble<IPointerDownHandler>(hit), DataAt(position));
}

void PointerPress::Up(Engine& engine, GameObject* over, Vec2 position) {
    if (!down_) return;
    down_ = false;
    // Copied and cleared before handlers run, so a press started by one of them is not wiped.
    // `over` becomes a Ref because the up handler may destroy it.
    const Ref<GameObject> target = target_, click = click_, now = over;
    target_.Reset();
    click_.Reset();
    if (!Shown(target) || BlockedByCanvasGroup(target.Get())) return;
    const PointerEventData d = DataAt(position);
    SendUp(engine, Bubble<IPointerUpHandler>(target.Get()), d);
    if (!Shown(click) || !Shown(now) || BlockedByCanvasGroup(now.Get())) return;
    // Pressed on a button's label and released on its icon, both climbs end at the button and it
    // clicks; released on another button, they differ and nothing clicks.
    if (Bubble<IPointerClickHandler>(now.Get()) != click.Get()) return;
    SendClick(engine, click.Get(), d);
}

void PointerPress::Drag(Engine& engine, Vec2 position) {
    if (!down_ || position == last_) return;
    // Stored ahead of the checks, so movement while the target is hidden or blocked is not sent
    // later as a drag.
    last_ = position;
    if (!Shown(target_) || BlockedByCanvasGroup(target_.Get())) return;
    SendDrag(engine, Bubble<IDragHandler>(target_.Get()), DataAt(position));
}

std::vector<Canvas*> CanvasesInDrawOrder(const Engine& engine) {
    // The root canvases this engine shows: switched on, the first canvas on their object, with
    // no canvas above them (a nested one is drawn as part of its root, and one under a canvas
    // switched off not at all). In the order of the hierarchy, then by sorting order.
    struct Found {
        Canvas* canvas;
        // The fourth child of the first child of the third root has {2, 0, 3}. Vectors compare
        // item by item with a prefix first, so sorting by it puts parents before children.
        std::vector<int> place;  // the root's index, then each sibling index down to the canvas
    };
    std::vector<Found> found;
    const auto& roots = engine.roots();
    for (Canvas* c : Canvas::Live()) {
        GameObject* o = c->gameObject();
        if (!c->isActiveAndEnabled() || o->GetComponent<Canvas>() != c) continue;
        bool nested = false;
        for (GameObject* a = o->parent(); a && !nested; a = a->parent())
            nested = a->GetComponent<Canvas>() != nullptr;
        if (nested) continue;
        const GameObject* root = o->root();
        auto at =
            std::find_if(roots.begin(), roots.end(),
                         [&](const std::unique_ptr<GameObject>& r) { return r.get() == root; });
        if (at == roots.end()) continue;  // another engine's, or a tree not in the scene
        Found f{c, {}};
        // Stops at the object without a parent, whose place is its index in roots. Indices come
        // from the canvas upwards, hence the reversal.
        for (GameObject* a = o; a->parent(); a = a->parent()) f.place.push_back(a->SiblingIndex());
        f.place.push_back(int(at - roots.begin()));
        std::reverse(f.place.begin(), f.place.end());
        found.push_back(std::move(f));
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.place < b.place; });
    std::vector<Canvas*> out;
    for (const Found& f : found) out.push_back(f.canvas);
    // Equals keep their hierarchy order: A, B, C with sorting orders 0, 5, 0 come out as A, C, B.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

GameObject* RaycastUi(const Engine& engine, Vec2 point) {
    const std::vector<Canvas*> canvases = CanvasesInDrawOrder(engine);
    // The canvas drawn last is tried first, and a hit there hides the canvases below from the
    // pointer.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const GameObject* best = nullptr;
        Visit((*it)->gameObject(), point, best);
        if (best) return const_cast<GameObject*>(best);
    }
    return nullptr;
}

EventSystem& EventSystem::Install(Engine& engine) {
    if (EventSystem* s = engine.Get<EventSystem>()) return *s;
    EventSystem* s = engine.Install(std::make_shared<EventSystem>(engine));
    engine.AddSystem(s);
    return *s;
}

EventSystem::EventSystem(Engine& engine) : engine_(engine) {}

// AddSystem was given a raw pointer, so the engine has to outlive this object and be told here
// that it goes.
EventSystem::~EventSystem() {
    engine_.RemoveSystem(this);
}

// Hover goes first, so a control gets its enter before its down. The press and the release raycast
// again, since handlers called earlier in the frame may have changed what lies under the pointer.
void EventSystem::OnInput(Engine& engine) {
    Input& in = engine.input();
    const Vec2 p = in.pointer();
    UpdateHover(RaycastUi(engine, p), p);
    LeaveIfHidden();
    // A press and a release in one frame (a quick tap between two frames) is a whole click.
    if (in.GetMouseButtonDown(0)) {
        Down(RaycastUi(engine, p), p);
        LeaveIfHidden();
    } else if (in.GetMouseButton(0)) {
        press_.Drag(engine, p);
    }
    if (in.GetMouseButtonUp(0)) {
        Up(RaycastUi(engine, p), p);
        LeaveIfHidden();
    }
    // Last, so a press in this frame has already moved the focus.
    SendMoves();
}

void EventSystem::SendMoves() {
    GameObject* focus = focus_.Get();
    if (!focus) return;
    const Input& in = engine_.input();
    const std::pair<KeyCode, MoveDirection> keys[] = {{KeyCode::LeftArrow, MoveDirection::Left},
                                                      {KeyCode::RightArrow, MoveDirection::Right},
                                                      {KeyCode::UpArrow, MoveDirection::Up},
                                                      {KeyCode::DownArrow, MoveDirection::Down}};
    // Keys pressed together go out in table order, and the focus is tested for each because the
    // move before may have hidden it.
    for (const auto& [key, moved] : keys) {
        if (!in.GetKeyDown(key)) continue;
        // A copy: clang before 16 (the web build's) refuses a structured binding in a lambda.
        const MoveDirection direction = moved;
        // A hidden or switched-off control keeps no focus: the keys go back to the game.
        if (!focus_.Get() || !focus_.Get()->activeInHierarchy() ||
            BlockedByCanvasGroup(focus_.Get())) {
            focus_.Reset();
            return;
        }
        Send<IMoveHandler>(engine_, focus_.Get(), false,
                           [&](IMoveHandler& h) { h.OnMove(direction); });
    }
}

// Something hidden after the input phase gets its exit in this frame, not at the next input.
void EventSystem::OnEndOfFrame(Engine&) {
    LeaveIfHidden();
}

void EventSystem::UpdateHover(GameObject* hit, Vec2 position) {
    GameObject* next = hit ? HoverReceiver(hit) : nullptr;
    GameObject* prev = hoverReceiver_.Get();
    if (next == prev) return;
    const PointerEventData d = DataAt(position);
    const Ref<GameObject> nextRef = next;
    // Cleared before the exit, so an exit handler that moves the pointer cannot cause a second
    // exit for the same object. If it hides or destroys the next receiver, hover stays empty and
    // no enter goes out.
    hoverReceiver_.Reset();
    if (prev) SendExit(engine_, prev, d);
    if (Shown(nextRef)) {
        hoverReceiver_ = nextRef;
        SendEnter(engine_, nextRef.Get(), d);
    }
}

void EventSystem::LeaveIfHidden() {
    GameObject* r = hoverReceiver_.Get();
    if (!r) {
        hoverReceiver_.Reset();
        return;
    }
    if (r->activeInHierarchy()) return;
    // Cleared first, or the next pass would send the same exit again.
    hoverReceiver_.Reset();
    SendExit(engine_, r, DataAt(engine_.input().pointer()));
}

void EventSystem::Down(GameObject* hit, Vec2 position) {
    // A press on the UI is the UI's, even on a button switched off: never also a shot.
    if (hit) engine_.input().TakePointerPress();
    // A press on nothing clears the focus. A control under a switched-off group can take it, until
    // SendMoves drops it at an arrow key.
    focus_ = hit ? Bubble<IMoveHandler>(hit) : nullptr;
    press_.Down(engine_, hit, position);
}

void EventSystem::Up(GameObject* hit, Vec2 position) {
    press_.Up(engine_, hit, position);
}

bool EventSystem::ClickByPath(const std::string& path) {
    return ClickAt(engine_.FindObject(path), path);
}

bool EventSystem::ClickObject(GameObject* object) {
    return ClickAt(object, object ? object->Path() : "");
}

bool EventSystem::ClickAt(GameObject* object, const std::string& path) {
    // A tap focuses what it lands on, as a press of the pointer does.
    if (object && object->activeInHierarchy()) focus_ = Bubble<IMoveHandler>(object);
    // The hover is passed for comparison only; the tap does not set hoverReceiver_, so the live
    // pointer's exit still pairs with its enter.
    return Tap(engine_, object, path, hoverReceiver_.Get());
}

void EventSystem::MovePointer(Vec2 position) {
    // Set before the rest because LeaveIfHidden reads the position from the input.
    engine_.input().SetPointer(position);
    UpdateHover(RaycastUi(engine_, position), position);
    LeaveIfHidden();
}

// With no event system there is no focus to set and no hover to compare, so a hover receiver gets
// both enter and exit.
bool ClickByPath(Engine& engine, const std::string& path) {
    if (EventSystem* s = engine.Get<EventSystem>()) return s->ClickByPath(path);
    return Tap(engine, engine.FindObject(path), path, nullptr);
}

bool ClickObject(Engine& engine, GameObject* object) {
    if (EventSystem* s = engine.Get<EventSystem>()) return s->ClickObject(object);
    return Tap(engine, object, object ? object->Path() : "", nullptr);
}

// With no event system only the position changes; no enter or exit is sent.
void MovePointer(Engine& engine, Vec2 position) {
    if (EventSystem* s = engine.Get<EventSystem>())
        s->MovePointer(position);
    else
        engine.input().SetPointer(position);
}

}  // namespace sh
