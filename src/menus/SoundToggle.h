// The menu's sound switch: stores "Sounds" as "True" or "False" and mutes the game's sound or
// lifts the mute to match; off wins over every volume setting. A first run starts with sound on.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

class SoundToggle : public sh::Component {
    SH_COMPONENT(SoundToggle, sh::Component)

    sh::Ref<sh::GameObject> onIcon;   // shown while sound is on
    sh::Ref<sh::GameObject> offIcon;  // shown while sound is off

    static bool SoundOn(sh::Engine& engine);
    // Sets the stored switch and the mute together.
    static void SetSoundOn(sh::Engine& engine, bool on);

    void Awake() override;
    void OnClickToggle();

private:
    void ShowState();
};
