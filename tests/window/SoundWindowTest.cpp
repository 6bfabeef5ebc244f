// What a player hears: the windowed game plays through OpenAL Soft's file-writing output, and
// the recording of a walk through the garden is measured. A new player hears it, a finished
// game (which wipes the store) does not silence the next one, and the menu's sound switch set
// to off silences it whatever the volume, until it is set on again. The house's music grows
// louder while the neighbour chases.
#include "WindowFixture.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/DeviceAudio.h"
#include "platform/kit/Neighbour.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace sh::test {
namespace {

constexpr int kRate = 44100;
// The footsteps on grass are well above this; a silent device writes exact zeros.
constexpr double kAudible = 0.005;

class SoundWindowTest : public WindowTest {
protected:
    // What is measured is the game's own sound; the adverts' stand-in would take the taps.
    SoundWindowTest() { hostKind_ = HostKind::None; }

    // OpenAL Soft reads its configuration once per process, before its first device; ctest
    // runs each window test in a process of its own.
    static void SetUpTestSuite() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("sh_sound_window_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream conf(folder_ / "alsoft.conf");
        conf << "[general]\ndrivers = wave\nchannels = mono\nfrequency = " << kRate
             << "\nsample-type = int16\n[wave]\nfile = " << (folder_ / "out.wav").string() << "\n";
        conf.close();
        ::setenv("ALSOFT_CONF", (folder_ / "alsoft.conf").c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    struct Heard {
        double loudest = 0;  // the RMS of the loudest tenth of a second
        int audibleTenths = 0;
        double lateLevel = 0;  // the RMS over the second half, when fades are done
    };

    // The footsteps alone: the music, which would be heard anyway, is turned down for the walk.
    Heard Walk(double seconds) {
        Audio::SetMusicVolume(engine(), 0);
        const Heard h = Listen(seconds, true);
        Audio::SetMusicVolume(engine(), 1);
        return h;
    }

    // Plays for `seconds` of the wall clock (walking forward if asked), the game stepping by
    // the real time that passed as the window does, on a fresh recording, and measures it.
    Heard Listen(double seconds, bool walk) {
        Audio& audio = Audio::Of(engine());
        audio.SetBackend(nullptr);  // the device that recorded the set-up closes its file
        auto device = MakeDeviceAudioBackend();
        if (!device) {
            ADD_FAILURE() << "OpenAL Soft opened no wave device (was a device opened earlier in "
                             "this process, before ALSOFT_CONF was set?)";
            return {};
        }
        audio.SetBackend(std::move(device));
        if (walk) engine().input().PressKey(KeyCode::W);
        const volatile std::sig_atomic_t stop = 0;
        front_->Play(-1, seconds, stop);
        if (walk) engine().input().ReleaseKey(KeyCode::W);
        engine().Frame(1.0 / 60);
        audio.SetBackend(nullptr);  // closing the device finishes the file
        std::string error;
        auto recorded = LoadWavFile((folder_ / "out.wav").string(), error);
        if (!recorded) {
            ADD_FAILURE() << "no recording: " << error;
            return {};
        }
        Heard h;
        const size_t tenth = size_t(recorded->frequency / 10) * size_t(recorded->channels);
        for (size_t at = 0; at + tenth <= recorded->data.size(); at += tenth) {
            double sum = 0;
            for (size_t i = at; i < at + tenth; ++i)
                sum += double(recorded->data[i]) * recorded->data[i];
            const double rms = std::sqrt(sum / double(tenth));
            h.loudest = std::max(h.loudest, rms);
            h.audibleTenths += rms > kAudible;
        }
        const size_t half = recorded->data.size() / 2;
        double late = 0;
        for (size_t i = half; i < recorded->data.size(); ++i)
            late += double(recorded->data[i]) * recorded->data[i];
        h.lateLevel = recorded->data.size() > half
                          ? std::sqrt(late / double(recorded->data.size() - half))
                          : 0;
        std::printf("heard: loudest tenth %.4f, %d audible tenths, second half %.4f\n", h.loudest,
                    h.audibleTenths, h.lateLevel);
        return h;
    }

    // The menu as a new player first meets it, past the consent and the first screen.
    void ToTheMenu() {
        Run("wait 3.1\ntap Canvas/FirstScreen/Consent/Window/AgreeButton\n"
            "tap Canvas/FirstScreen/PlayButton\n");
    }

    // Into the play scene again: the task list only opens by itself on a first game.
    void PlayOn() {
        Run("load Gameplay\nwait 0.2\nclick HUD/PopupGameStart/Panel/StartButton\n");
        if (Object("HUD/PopupTasks")->activeInHierarchy())
            Run("click HUD/PopupTasks/Panel/CloseButton\n");
        Run("wait 0.1\n");
    }

    // A walk with the settings screen's effects bar dragged from a quarter to `fraction` of
    // its length with the window's own mouse events; returns the volume the bar set.
    float WalkWithEffectsAt(float fraction, Heard& heard) {
        Run("load Main\nwait 0.5\ntap Canvas/SettingsButton\nwait-frames 2\n");
        const std::string path = "Canvas/SettingsScreen/List/Content/Settings.EffectsVolume/Slider";
        if (!Object(path)) return -1;
        const Vec4 bar = WindowRect(path);
        const float y = bar.y + bar.w / 2;
        Mouse(SDL_MOUSEBUTTONDOWN, {bar.x + bar.z * 0.25f, y});
        Mouse(SDL_MOUSEMOTION, {bar.x + bar.z * fraction, y});
        Mouse(SDL_MOUSEBUTTONUP, {bar.x + bar.z * fraction, y});
        const float chosen = Audio::EffectsVolume(engine());
        Run("click Canvas/SettingsScreen/BackButton\n");
        PlayOn();
        heard = Walk(3);
        return chosen;
    }

    static inline std::filesystem::path folder_;
};

TEST_F(SoundWindowTest, ANewPlayersWalkIsHeardAndAFinishedGameKeepsTheChosenVolume) {
    Start();
    Play();
    const Heard fresh = Walk(3);
    EXPECT_GT(fresh.loudest, kAudible) << "a fresh store's walk is silent";
    // A step every half second: several tenths of the walk carry one.
    EXPECT_GE(fresh.audibleTenths, 4) << "loudest " << fresh.loudest;

    // A game complete clears the story and keeps the chosen sound, which the next game plays at.
    Run("store-set SliderSound 0.5\nstore-set Sounds \"True\"\n");
    Run("call TaskManager:TaskManager GameComplete\nwait 0.1\nexpect store SliderSound 0.5\n");
    PlayOn();
    const Heard after = Walk(3);
    EXPECT_GT(after.loudest, kAudible) << "silent after a game complete";
    EXPECT_LT(after.loudest, fresh.loudest * 0.75f) << "the chosen half volume was not kept";
}

// The effects bar scales what the player hears of the footsteps as its value says: dragged to
// half, the walk's level halves against a walk at full in the same run (the steps are picked
// at random from two clips and keep playing back to back, so the level over the walk's second
// half is steady enough to compare).
TEST_F(SoundWindowTest, TheEffectsBarDraggedToHalfHalvesTheFootsteps) {
    Start();
    ToTheMenu();
    Heard full, half;
    const float atFull = WalkWithEffectsAt(1.5f, full);  // past the end: all the way
    EXPECT_FLOAT_EQ(atFull, 1);
    const float atHalf = WalkWithEffectsAt(0.5f, half);
    EXPECT_NEAR(atHalf, 0.5f, 0.02f);
    ASSERT_GT(full.lateLevel, kAudible) << "the walk at full is silent";
    const double ratio = half.lateLevel / full.lateLevel;
    std::printf("effects %.3f against %.3f: level ratio %.3f (loudest tenths %.3f)\n", atHalf,
                atFull, ratio, half.loudest / full.loudest);
    EXPECT_NEAR(ratio, atHalf / atFull, 0.1) << "half the effects volume is not half the level";
    EXPECT_NEAR(half.loudest / full.loudest, atHalf / atFull, 0.15);
}

TEST_F(SoundWindowTest, TheSoundSwitchOffSilencesTheWalkAndOnBringsItBack) {
    Start();
    ToTheMenu();
    Run("click Canvas/TopBar/SoundButton\nexpect store Sounds \"False\"\n"
        "store-set SliderSound 1\n");
    PlayOn();
    const Heard off = Walk(3);
    EXPECT_LT(off.loudest, 1e-4) << "the switch is off but the walk was heard";

    Run("load Main\nwait 0.5\nclick Canvas/TopBar/SoundButton\nexpect store Sounds \"True\"\n");
    PlayOn();
    const Heard on = Walk(3);
    EXPECT_GT(on.loudest, kAudible) << "the switch is on again but the walk is silent";
    EXPECT_GE(on.audibleTenths, 4);
}

}  // namespace
}  // namespace sh::test

namespace sh::test {
namespace {

// The house's ambient loop plays under a player standing still; when the neighbour sees the
// player and gives chase, the chase cue takes over and the music grows louder, and when he
// loses the player it falls back.
TEST_F(SoundWindowTest, TheChaseRaisesTheMusicAndItFallsBackWhenHeGivesUp) {
    Start();
    Play();
    GameObject* body = Object("Neighbour");
    ASSERT_TRUE(body);
    auto* neighbour = body->GetComponent<Neighbour>();
    ASSERT_TRUE(neighbour);
    // He gives chase where he stands and never reaches the player: a catch would end the game
    // and play the sting instead.
    Run("field-set Neighbour:Neighbour chaseSpeed 0\nfield-set Neighbour:Neighbour attackReach "
        "0.5\n");
    const Heard calm = Listen(3, false);
    EXPECT_GT(calm.lateLevel, 0.01) << "the house's music is not heard";
    EXPECT_NE(neighbour->state(), NeighbourState::Chase);

    // In plain view, a few steps in front of him, on his floor.
    const Vec3 at = body->transform()->position();
    const Vec3 ahead = Forward(body->transform()->rotation());
    const Vec3 feet = at + 3.f * Vec3(ahead.x, 0, ahead.z);
    Run("set-position Player " + std::to_string(feet.x) + " " + std::to_string(at.y) + " " +
        std::to_string(feet.z) + "\nwait 0.2\n");
    ASSERT_TRUE(Neighbour::AnyChasing(engine())) << "the neighbour did not give chase";
    const Heard chased = Listen(3, false);
    EXPECT_GT(chased.lateLevel, 1.5 * calm.lateLevel) << "the chase did not raise the music";

    // Out of his sight for good: he gives up and searches.
    Run("field-set Player:PlayerController invisible true\nwait 0.2\n");
    EXPECT_FALSE(Neighbour::AnyChasing(engine()));
    const Heard after = Listen(4, false);
    EXPECT_LT(after.lateLevel, 0.8 * chased.lateLevel) << "the chase cue did not fade out";
}

}  // namespace
}  // namespace sh::test
