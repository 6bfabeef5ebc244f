// The mouse cursor is hidden in play and shown exactly while the in-game menu is open.
#pragma once

#include "platform/core/Core.h"
#include "props/OnMenu.h"

class Cursors : public sh::Component {
    SH_COMPONENT(Cursors, sh::Component)

    sh::Ref<OnMenu> _OnMenu;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    bool menuWasShown_ = false;
};
