#include "props/OnMenu.h"

SH_REFLECT(OnMenu, "OnMenu") {
    r.Field("MenuCanvas", &OnMenu::MenuCanvas);
    r.Field("_Menu", &OnMenu::_Menu);
}

void OnMenu::Update() {
    sh::Input& input = engine().input();
    sh::GameObject* canvas = MenuCanvas.Get();
    // However the menu went away (Escape, a button that loads a level), play goes on as it
    // stood when the menu opened; while it is up, time stands and the pointer is free.
    if (stoppedTime_ && (!canvas || !canvas->activeSelf())) {
        stoppedTime_ = false;
        sh::Time::SetTimeScale(engine(), resumeScale_);
    }
    if (canvas && canvas->activeSelf()) input.RequestFreePointer();
    if (!input.GetActionDown(sh::InputAction::Pause)) return;
    if (!canvas) {
        sh::log::EngineError(Path() + ": 'MenuCanvas' is not set; Escape opens nothing");
        return;
    }
    if (canvas->activeSelf()) {
        canvas->SetActive(false);
        if (stoppedTime_) {
            stoppedTime_ = false;
            sh::Time::SetTimeScale(engine(), resumeScale_);
        }
        return;
    }
    if (!stoppedTime_) {
        resumeScale_ = sh::Time::timeScale(engine());
        stoppedTime_ = true;
        sh::Time::SetTimeScale(engine(), 0);
    }
    input.RequestFreePointer();
    Menu* menu = _Menu.Get();
    if (menu) menu->ResetHighlight();
    canvas->SetActive(true);
    if (!menu) return;
    for (auto* panel :
         {&menu->OptionsParentObject, &menu->CreditsParentObject, &menu->SaveLoadParentObject})
        if (sh::GameObject* p = panel->Get()) p->SetActive(false);
    if (sh::GameObject* main = menu->MenuParentObject.Get()) main->SetActive(true);
}
