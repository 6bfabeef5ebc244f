// A small world for the UI tests: an engine with the event system, canvases and rects placed
// by their lower-left corner in canvas pixels, and a component that records pointer events.
#pragma once

#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"
#include "support/UiPieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sh::uitest {

using test::PointerRecorder;

class UiWorld : public ::testing::Test {
protected:
    UiWorld() {
        engine.logger().SetEcho(false);
        engine.logger().StartCapture();
        EventSystem::Install(engine);
    }

    GameObject* Canvas(const std::string& name, int sortingOrder = 0) {
        GameObject* o = GameObject::Create(engine, name);
        o->AddComponent<sh::Canvas>()->sortingOrder = sortingOrder;
        o->AddComponent<RectTransform>();
        return o;
    }
    GameObject* Rect(const std::string& name, GameObject* parent, float x, float y, float w,
                     float h) {
        return test::UiRect(name, parent, x, y, w, h);
    }
    GameObject* Picture(const std::string& name, GameObject* parent, float x, float y, float w,
                        float h) {
        return test::UiPicture(name, parent, x, y, w, h);
    }
    PointerRecorder* Record(GameObject* o) { return test::RecordPointer(o, events); }
    bool Logged(const std::string& part) {
        auto lines = engine.logger().CapturedTexts(true);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    Engine engine;
    std::vector<std::string> events;
};

}  // namespace sh::uitest
