#include "props/Cursors.h"

SH_REFLECT(Cursors, "Cursors") {
    r.Field("_OnMenu", &Cursors::_OnMenu);
}

namespace {
bool MenuShown(const sh::Ref<OnMenu>& toggle) {
    const OnMenu* m = toggle.Get();
    const sh::GameObject* canvas = m ? m->MenuCanvas.Get() : nullptr;
    return canvas && canvas->activeSelf();
}
}  // namespace

void Cursors::Start() {
    engine().input().cursorVisible = false;
    menuWasShown_ = MenuShown(_OnMenu);
}

void Cursors::Update() {
    // The canvas as the last frame left it, which is how it stood before this frame's key
    // press whether the toggle runs before or after this component.
    sh::Input& input = engine().input();
    if (input.GetKeyDown(sh::KeyCode::Escape)) input.cursorVisible = !menuWasShown_;
}

void Cursors::LateUpdate() {
    menuWasShown_ = MenuShown(_OnMenu);
}
