/*
 * Attaches the host, audio, animation, UI event, physics and music services to the engine, in a
 * fixed order.
 */
#include "gameplay/GameHooks.h"
#include "gameplay/MusicCues.h"
#include "main/Game.h"
#include "platform/anim/AnimationClip.h"
#include "platform/audio/Audio.h"
#include "platform/host/HostPump.h"
#include "platform/physics/Physics.h"
#include "platform/ui/EventSystem.h"

namespace sh {

void Game::InstallRooms() {
    // engine_ must already be built, since each install below takes it.
    Engine& e = *engine_;
    InstallHost(e, MakeHostBridge(options_.host));
    Audio::Install(e);
    InstallAnimationClips(e);
    EventSystem::Install(e);
    PhysicsSystem::Install(e);
    InstallGameHooks(e);
    MusicCues::Of(e);
}

}  // namespace sh
