// The hand's sounds through the audio seam: taking an item into the hand plays the pick-up clip,
// throwing it the throw clip, each from the player's own sources, and nothing else sounds.
#include "gameplay/PlayerSounds.h"

#include "GameplayFixture.h"
#include "platform/audio/Audio.h"

namespace gameplay_test {
namespace {

// The clips the device was asked to start, in order.
class ClipRecorder : public sh::AudioBackend {
public:
    // Keeps a reference, not a copy, so the test reads the list directly; the list must exist for
    // as long as voices can be started.
    explicit ClipRecorder(std::vector<std::string>& started) : started_(started) {}
    void StartVoice(sh::VoiceId, const sh::AssetRef<sh::AudioClip>& clip, float, float, bool,
                    double) override {
        // A start without a clip is still recorded, under a name no test expects, so it fails a
        // comparison instead of passing as silence.
        started_.push_back(clip ? clip->path : "<no clip>");
    }
    void StopVoice(sh::VoiceId) override {}
    void SetVolume(sh::VoiceId, float) override {}
    void SetPitch(sh::VoiceId, float) override {}
    void SetLoop(sh::VoiceId, bool) override {}
    void SetPaused(sh::VoiceId, bool) override {}

private:
    std::vector<std::string>& started_;
};

class HandSounds : public PlayFixture {
protected:
    // The fixture's player with the play scene's sources and its PlayerSounds.
    void StartWithSounds(bool withSounds = true) {
        StartPlay([&](sh::Json& scene) {
            // Clips load with the scene, so the audio service comes first.
            sh::Audio::Install(*engine);
            // Leaves the player without sources and PlayerSounds but with the audio service
            // installed, so silence in that case comes from the player and not from missing audio.
            if (!withSounds) return;
            sh::Json& player = Describe(scene, "Player");
            // The component refers to its two sources by object path, so those paths must match
            // the names of the children added below.
            player["components"].push_back({{"type", "PlayerSounds"},
                                            {"pickupSound", "Player/PickupSound:AudioSource"},
                                            {"throwSound", "Player/ThrowSound:AudioSource"}});
            player["children"].push_back(
                {{"name", "PickupSound"},
                 {"components", {{{"type", "AudioSource"}, {"clip", "sounds/pickup.wav"}}}}});
            player["children"].push_back(
                {{"name", "ThrowSound"},
                 {"components", {{{"type", "AudioSource"}, {"clip", "sounds/throw.wav"}}}}});
        });
        // Swapped in after the scene is built, so the list holds only what is started from here
        // on.
        sh::Audio::Of(*engine).SetBackend(std::make_unique<ClipRecorder>(started));
    }
    // A throw is the pointer entering the drop button and then leaving it; one frame runs before
    // anything is checked.
    void Throw() {
        DropButton().OnPointerEnter({});
        DropButton().OnPointerExit({});
        engine->RunFrames(1);
    }
    std::vector<std::string> started;
};

TEST_F(HandSounds, PickingUpAndThrowingEachPlayTheirClip) {
    StartWithSounds();
    PickUp(MakeItem("Ball", sh::Vec3(3, 1, 3)));
    EXPECT_EQ(started, std::vector<std::string>{"sounds/pickup.wav"});
    // A quick second pick-up layers over the first instead of cutting it.
    PickUp(MakeItem("Cup", sh::Vec3(4, 1, 3)));
    // Two live voices show that the second pick-up started its own instead of replacing the first.
    EXPECT_EQ(sh::Audio::Of(*engine).voiceCount(), 2u);
    Throw();
    EXPECT_EQ(started, (std::vector<std::string>{"sounds/pickup.wav", "sounds/pickup.wav",
                                                 "sounds/throw.wav"}));
}

TEST_F(HandSounds, OnlyWhatTheHandDoesSounds) {
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a take task completes without going into the hand",
         [this] { PickUp(MakeItem("Key", sh::Vec3(5, 1, 3), 1), false); }},
        {"an item already in the hand is not taken again",
         [this] {
             sh::GameObject* ball = MakeItem("Ball", sh::Vec3(3, 1, 3));
             PickUp(ball);
             // The first pick-up rightly sounds, so its entry is dropped; whatever is left at the
             // end came from the second attempt.
             started.clear();
             PickUp(ball);
         }},
        {"an item without a rigid body is only let go, not thrown",
         [this] {
             // Built by hand with a collider and a Task that puts it in the hand, but without the
             // rigid body a throw needs.
             sh::GameObject* rag = Make("Rag", sh::Vec3(3, 1, 3), [](sh::GameObject& o) {
                 o.AddComponent<sh::SphereCollider>()->radius = 0.1f;
                 auto* task = o.AddComponent<Task>();
                 task->taskNumber = 3;
                 task->picupItem = true;
                 task->showItemOnPlayerHand = true;
             });
             PickUp(rag);
             started.clear();
             Throw();
         }},
        {"releasing the drop button with an empty hand",
         [this] {
             // The button is made active by hand, so the silence cannot come from pressing a
             // hidden object.
             Object("HUD/Drop")->SetActive(true);
             Throw();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a newly built scene, so an item left in the hand by one does not decide
        // the next.
        StartWithSounds();
        c.act();
        EXPECT_TRUE(started.empty()) << ::testing::PrintToString(started);
        // The list belongs to the test and outlives the scene, so it is emptied to keep one
        // failing case from failing the rest.
        started.clear();
    }
}

TEST_F(HandSounds, APlayerWithoutSoundsPicksUpAndThrowsSilently) {
    StartWithSounds(false);
    PickUp(MakeItem("Ball", sh::Vec3(3, 1, 3)));
    Throw();
    EXPECT_TRUE(started.empty());
    // The empty hand proves that the throw really took place, so the silence is not just the
    // result of nothing happening.
    EXPECT_TRUE(pickupItem::inHandItems.empty());
}

}  // namespace
}  // namespace gameplay_test
