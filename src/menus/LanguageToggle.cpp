/*
 * Switches the engine's shared Language object between two languages on a click.
 */
#include "menus/LanguageToggle.h"

#include "platform/locale/Language.h"

SH_REFLECT(LanguageToggle, "LanguageToggle") {
    r.Method("OnClickToggle", &LanguageToggle::OnClickToggle);
}

void LanguageToggle::Awake() {
    sh::Language::Of(engine()).KeepChoice();
}

void LanguageToggle::OnClickToggle() {
    sh::Language& language = sh::Language::Of(engine());
    // Any current language other than Chinese leads to Chinese.
    language.Set(language.current() == sh::LanguageCode::Chinese ? sh::LanguageCode::English
                                                                 : sh::LanguageCode::Chinese);
}
