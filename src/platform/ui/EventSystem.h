// The pointer's side of the UI: each frame, at the input phase, it finds the topmost target
// under the pointer and sends enter and leave, down and up, and click to the handlers there.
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

class EventSystem : public EngineSystem {
public:
    // Installs the event system on the engine as a service and a frame system (once).
    static EventSystem& Install(Engine& engine);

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
    GameObject* pressed() const { return pressTarget_.Get(); }

private:
    void UpdateHover(GameObject* hit, Vec2 position);
    void LeaveIfHidden();
    void Down(GameObject* hit, Vec2 position);
    void Up(GameObject* hit, Vec2 position);

    Engine& engine_;
    Ref<GameObject> hoverReceiver_;
    Ref<GameObject> pressTarget_;
    Ref<GameObject> clickReceiver_;
    bool pressing_ = false;
};

// The scenario driver's entry points; they work with or without an installed event system.
bool ClickByPath(Engine& engine, const std::string& path);
bool ClickObject(Engine& engine, GameObject* object);
void MovePointer(Engine& engine, Vec2 position);

}  // namespace sh
