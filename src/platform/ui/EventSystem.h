// The pointer's side of the UI: each frame, at the input phase, it finds the topmost target
// under the pointer and sends enter and leave, down and up, and click to the handlers there,
// drags to where a held press went down, and arrow keys to the control that has the focus.
// The scenario driver taps buttons by path through the same delivery.
#pragma once

#include "platform/ui/Ui.h"

#include <string>
#include <vector>

namespace sh {

// Root canvases in the order they are drawn: by sortingOrder, ties in hierarchy order. Within a
// canvas, objects are drawn parent first, then children in sibling order, so a later sibling or
// a child is on top. The window draws in this order and the pointer hits in the reverse.
std::vector<Canvas*> CanvasesInDrawOrder(const Engine& engine);

// The topmost pointer target at a point in canvas pixels (y up), or null. A target is an active
// object with a rect holding the point and either a graphic that takes raycasts or an enabled
// pointer handler; a canvas group with blocksRaycasts off lets the pointer through its objects.
GameObject* RaycastUi(const Engine& engine, Vec2 point);

enum class PointerEvent { Enter, Exit, Down, Up, Click, Drag };

// The first object from `from` upwards with an enabled handler of this kind, or null. Enter and
// exit go to one receiver, the first with either, so moving between the parts of one button (its
// label, its icon) does not flicker its hover.
GameObject* PointerReceiver(GameObject* from, PointerEvent event);

// Calls every handler of this kind on the object (none when it is null) and says how many took
// it. Handlers may hide or destroy things, so each is looked up again just before its call; a
// hidden object's exit still reaches its handlers, disabled by then.
int SendPointerEvent(Engine& engine, GameObject* object, PointerEvent event,
                     const PointerEventData& data);

// One pointer's press, from down to up; the mouse and the scenario driver's second finger each
// keep one, so both follow the same rules for where the up and the click go.
class PointerPress {
public:
    // Down on `hit` (null: nothing there): the down goes to its receiver unless a canvas group
    // turns it off, and the press remembers what would take the click.
    void Down(Engine& engine, GameObject* hit, Vec2 position);
    // Up over `over`: the up goes where the press went down, wherever the pointer is now; the
    // click only when `over` still leads to the click receiver the press found. Nothing when
    // not pressed.
    void Up(Engine& engine, GameObject* over, Vec2 position);
    // The pointer held down is now at `position`: a drag goes where the press went down, when
    // it moved since the down or the last drag. Nothing when not pressed.
    void Drag(Engine& engine, Vec2 position);

    bool down() const { return down_; }
    // The object the pointer went down on, while it is down (null when that is gone).
    GameObject* target() const { return target_.Get(); }

private:
    Ref<GameObject> target_;
    Ref<GameObject> click_;
    Vec2 last_{0, 0};
    bool down_ = false;
};

class EventSystem : public EngineSystem {
public:
    // Installs the event system on the engine as a service and a frame system (once).
    static EventSystem& Install(Engine& engine);
    // The engine's event system; null when none is installed (clicks then go straight to the
    // object).
    static EventSystem* Of(Engine& engine);

    explicit EventSystem(Engine& engine);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    void OnInput(Engine& engine) override;
    void OnEndOfFrame(Engine& engine) override;

    // Taps the object at `path` as a finger would: enter, down, up, click, leave. False, with an
    // engine log line naming the path, when there is no such object, it is hidden, nothing on
    // it or above it handles the pointer, or a canvas group or the button turns it off.
    bool ClickByPath(const std::string& path);
    // The same for an object already found (one a path cannot tell from a namesake sibling).
    bool ClickObject(GameObject* object);
    // Moves the pointer (canvas pixels, y up); enter and leave are sent at once.
    void MovePointer(Vec2 position);

    // The object that took the last enter (null when none is hovered).
    GameObject* hovered() const { return hoverReceiver_.Get(); }
    // The target the pointer went down on, while button 0 is held.
    GameObject* pressed() const { return press_.target(); }
    // What the arrow keys steer: the receiver of moves the pointer last went down on (a
    // slider), until a press lands on something without one.
    GameObject* focused() const { return focus_.Get(); }
    void SetFocus(GameObject* object) { focus_ = object; }

private:
    void UpdateHover(GameObject* hit, Vec2 position);
    void LeaveIfHidden();
    void Down(GameObject* hit, Vec2 position);
    void Up(GameObject* hit, Vec2 position);
    void SendMoves();
    bool ClickAt(GameObject* object, const std::string& path);

    Engine& engine_;
    Ref<GameObject> hoverReceiver_;
    Ref<GameObject> focus_;
    PointerPress press_;
};

// The scenario driver's entry points; they work with or without an installed event system.
bool ClickByPath(Engine& engine, const std::string& path);
bool ClickObject(Engine& engine, GameObject* object);
void MovePointer(Engine& engine, Vec2 position);

}  // namespace sh
