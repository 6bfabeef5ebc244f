// Shows the menu's load entry once any slot has been saved.
#pragma once

#include "platform/core/Core.h"

class LoadButt : public sh::Component {
    SH_COMPONENT(LoadButt, sh::Component)

    sh::Ref<sh::GameObject> TextLoad;

    void Start() override;
};
