// A small world for the UI tests: an engine with the event system, canvases and rects placed
// by their lower-left corner in canvas pixels, and a component that records pointer events.
#pragma once

#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sh::uitest {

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

class UiWorld : public ::testing::Test {
protected:
    UiWorld() {
        engine.logger().SetEcho(false);
        engine.logger().StartCapture();
        EventSystem::Install(engine);
    }

    GameObject* Canvas(const std::string& name, int sortingOrder = 0) {
        GameObject* o = GameObject::Create(name);
        o->AddComponent<sh::Canvas>()->sortingOrder = sortingOrder;
        o->AddComponent<RectTransform>();
        return o;
    }
    // A rect at (x, y) from the lower-left corner of its parent's rect, w by h.
    GameObject* Rect(const std::string& name, GameObject* parent, float x, float y, float w,
                     float h) {
        GameObject* o = GameObject::Create(name, parent->transform());
        auto* r = o->AddComponent<RectTransform>();
        r->anchorMin = r->anchorMax = r->pivot = Vec2(0, 0);
        r->anchoredPosition = Vec2(x, y);
        r->sizeDelta = Vec2(w, h);
        return o;
    }
    GameObject* Picture(const std::string& name, GameObject* parent, float x, float y, float w,
                        float h) {
        GameObject* o = Rect(name, parent, x, y, w, h);
        o->AddComponent<Image>();
        return o;
    }
    PointerRecorder* Record(GameObject* o) {
        auto* r = o->AddComponent<PointerRecorder>();
        r->log = &events;
        return r;
    }
    bool Logged(const std::string& part) {
        auto lines = engine.logger().CapturedTexts(true);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    Engine engine;
    std::vector<std::string> events;
};

}  // namespace sh::uitest
