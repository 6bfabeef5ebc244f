#include "menus/LanguageToggle.h"

#include "platform/locale/Language.h"

SH_REFLECT(LanguageToggle, "LanguageToggle") {
    r.Method("OnClickToggle", &LanguageToggle::OnClickToggle);
}

void LanguageToggle::Awake() {
    sh::Language::Of(sh::Engine::Current()).KeepChoice();
}

void LanguageToggle::OnClickToggle() {
    sh::Language& language = sh::Language::Of(sh::Engine::Current());
    language.Set(language.current() == sh::LanguageCode::Chinese ? sh::LanguageCode::English
                                                                 : sh::LanguageCode::Chinese);
}
