// UI built in code for tests: rects placed by their lower-left corner in canvas pixels, and a
// component that records the pointer events it takes. The UI's own tests and the scenario
// language's both build their worlds from these.
#pragma once

#include "platform/ui/Ui.h"

#include <string>
#include <vector>

namespace sh::test {

// Writes "Name:event" for each pointer event it takes.
class PointerRecorder : public Component,
                        public IPointerEnterHandler,
                        public IPointerExitHandler,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler {
    SH_COMPONENT(PointerRecorder, Component)

    std::vector<std::string>* log = nullptr;
    void OnPointerEnter(const PointerEventData&) override { Note("enter"); }
    void OnPointerExit(const PointerEventData&) override { Note("exit"); }
    void OnPointerDown(const PointerEventData&) override { Note("down"); }
    void OnPointerUp(const PointerEventData&) override { Note("up"); }
    void OnPointerClick(const PointerEventData&) override { Note("click"); }
    void Note(const std::string& what) {
        if (log) log->push_back(name() + ":" + what);
    }
};

// A rect at (x, y) from the lower-left corner of its parent's rect, w by h.
GameObject* UiRect(const std::string& name, GameObject* parent, float x, float y, float w, float h);
// The same with an image, so the pointer hits it.
GameObject* UiPicture(const std::string& name, GameObject* parent, float x, float y, float w,
                      float h);

// Adds a recorder of kind R to the object, writing to `log`.
template <class R = PointerRecorder>
R* RecordPointer(GameObject* o, std::vector<std::string>& log) {
    R* r = o->AddComponent<R>();
    r->log = &log;
    return r;
}

}  // namespace sh::test
