// The recorder's registration and the rect builders.
#include "support/UiPieces.h"

namespace sh::test {

// Registers the recorder with an empty reflection body and builds child objects whose rects share
// one layout rule.
SH_REFLECT(PointerRecorder, "UiTestPointerRecorder") {}

GameObject* UiRect(const std::string& name, GameObject* parent, float x, float y, float w,
                   float h) {
    GameObject* o = GameObject::Create(*parent->engine(), name, parent->transform());
    auto* r = o->AddComponent<RectTransform>();
    // With anchors and pivot at (0, 0), anchoredPosition runs between lower-left corners and
    // sizeDelta is the whole size.
    r->anchorMin = r->anchorMax = r->pivot = Vec2(0, 0);
    r->anchoredPosition = Vec2(x, y);
    r->sizeDelta = Vec2(w, h);
    return o;
}

GameObject* UiPicture(const std::string& name, GameObject* parent, float x, float y, float w,
                      float h) {
    GameObject* o = UiRect(name, parent, x, y, w, h);
    o->AddComponent<Image>();
    return o;
}

}  // namespace sh::test
