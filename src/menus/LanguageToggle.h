// The menu's language switch: each click moves to the next language (中文, English, round), kept
// in the store. Its label is the text "中文", which each language's catalogue gives as that
// language's own name, so it always names the language being spoken.
#pragma once

#include "platform/core/Core.h"

class LanguageToggle : public sh::Component {
    SH_COMPONENT(LanguageToggle, sh::Component)

    // The menu is where a wiped store (a finished game, a new one) comes back to.
    void Awake() override;
    void OnClickToggle();
};
