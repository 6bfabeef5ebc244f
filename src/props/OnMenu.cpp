#include "props/OnMenu.h"

SH_REFLECT(OnMenu, "OnMenu") {
    r.Field("MenuCanvas", &OnMenu::MenuCanvas);
    r.Field("_Menu", &OnMenu::_Menu);
}

void OnMenu::Update() {
    if (!engine().input().GetKeyDown(sh::KeyCode::Escape)) return;
    sh::GameObject* canvas = MenuCanvas.Get();
    if (!canvas) {
        sh::log::EngineError(Path() + ": 'MenuCanvas' is not set; Escape opens nothing");
        return;
    }
    if (canvas->activeSelf()) {
        canvas->SetActive(false);
        return;
    }
    Menu* menu = _Menu.Get();
    if (menu) menu->ResetHighlight();
    canvas->SetActive(true);
    if (!menu) return;
    for (auto* panel :
         {&menu->OptionsParentObject, &menu->CreditsParentObject, &menu->SaveLoadParentObject})
        if (sh::GameObject* p = panel->Get()) p->SetActive(false);
    if (sh::GameObject* main = menu->MenuParentObject.Get()) main->SetActive(true);
}
