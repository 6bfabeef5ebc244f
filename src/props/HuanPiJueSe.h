// Keeps the skins a character can wear and the animator that would show them.
#pragma once

#include "platform/anim/Animation.h"
#include "platform/core/Core.h"

#include <vector>

class HuanPiJueSe : public sh::Component {
    SH_COMPONENT(HuanPiJueSe, sh::Component)

    std::vector<sh::AssetRef<sh::Sprite>> sprites;
    sh::Ref<sh::Animator> m_animator;

    void Start() override;
};
