// Sources on the engine's clock: how long a sound plays, loops, one-shots, hiding, pausing and
// the master volume, as the silent backend reports them to a device.
#include "AudioTestSupport.h"
#include "platform/core/Core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace sh::audiotest {
namespace {

// Plays clips from AudioSource components on a fresh engine and checks the outcome from three
// sides: the source's own answers, the voice count of the Audio service, and the voice states that
// RecordingBackend leaves in Recorded. Time advances by the frames a test runs, so lengths are
// checked to the exact frame. Play and the master volume are checked at once, while a changed
// field such as loop, mute or volume is given a frame to reach the voices.
constexpr int kFps = 60;

// Installs the service and its backend before a clip is loaded or played, and gives each test one
// object named Radio, the name the logged messages are checked for. half.wav lasts 30 frames,
// one.wav 60, and empty.wav has a header but no samples.
class Sources : public ::testing::Test {
protected:
    Sources() {
        dir.Write("sfx/half.wav", Tone(0.5));
        dir.Write("sfx/one.wav", Tone(1.0, 2));
        dir.Write("sfx/empty.wav", MakeWav({}, 1, 8000));
        engine = std::make_unique<Engine>(EngineConfig{.assetsDir = dir.path().string()});
        engine->logger().SetEcho(false);
        engine->logger().StartCapture();
        Audio& audio = Audio::Install(*engine);
        audio.SetBackend(std::make_unique<RecordingBackend>(recorded));
        half = Clip("sfx/half.wav");
        one = Clip("sfx/one.wav");
        object = GameObject::Create(*engine, "Radio");
        source = object->AddComponent<AudioSource>();
    }
    AssetRef<AudioClip> Clip(const std::string& path) {
        std::string error;
        auto c = engine->assets().Load<AudioClip>(path, error);
        EXPECT_TRUE(c) << path << ": " << error;
        return c;
    }
    bool Logged(const std::string& part) {
        for (const auto& l : engine->logger().CapturedTexts(true))
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Takes the highest voice id as the newest voice. At least one voice must have been started,
    // because rbegin of an empty map cannot be dereferenced.
    const VoiceState& Last() { return recorded.voices.rbegin()->second; }

    // Members go in reverse order, so the clips and then the engine with its backend are gone
    // before recorded, which the backend writes to, and the folder.
    TempDir dir;
    Recorded recorded;
    std::unique_ptr<Engine> engine;
    AssetRef<AudioClip> half, one;
    GameObject* object = nullptr;
    AudioSource* source = nullptr;
};

// frames is length * 60 / |pitch|: half a second at pitch 2 gives 0.5 * 60 / 2 = 15. timeScale has
// no part in it.
struct LengthCase {
    const char* name;
    bool longClip;
    float pitch;
    float timeScale;
    int frames;  // how many frames until it stops
};
// GoogleTest finds this by the argument's type, so it must stay in the namespace of LengthCase;
// failures then show the name instead of raw bytes.
void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayLength : public Sources, public ::testing::WithParamInterface<LengthCase> {};

// Runs to the middle, then to one frame before the end, then over it. With 15 frames that is 7, 7
// and 1, so a voice that ends a frame early or late fails.
TEST_P(PlayLength, EndsWhenLengthOverPitchHasPassed) {
    const LengthCase& c = GetParam();
    Time::SetTimeScale(*engine, c.timeScale);
    source->clip = c.longClip ? one : half;
    source->pitch = c.pitch;
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    engine->RunFrames(c.frames / 2);
    // time counts seconds of the clip, not of the clock: 7 frames at pitch 2 give 7 / 60 * 2 =
    // 0.233, and fabs makes pitch -2 give the same.
    EXPECT_NEAR(source->time(), float(c.frames / 2) / kFps * std::fabs(c.pitch), 1e-4f);
    engine->RunFrames(c.frames - 1 - c.frames / 2);
    EXPECT_TRUE(source->isPlaying()) << "one frame before the end";
    EXPECT_EQ(recorded.Playing(), 1u);
    engine->Frame();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.f);
    EXPECT_EQ(recorded.Playing(), 0u) << "the backend was told to stop";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayLength,
                         ::testing::Values(LengthCase{"half_second", false, 1, 1, 30},
                                           LengthCase{"one_second_stereo", true, 1, 1, 60},
                                           LengthCase{"double_speed", false, 2, 1, 15},
                                           LengthCase{"half_speed", false, 0.5f, 1, 60},
                                           LengthCase{"backwards_counts_as_its_speed", false, -2, 1,
                                                      15},
                                           // Sound runs on real time: a paused game still hears it.
                                           LengthCase{"time_scale_zero", false, 1, 0, 30},
                                           LengthCase{"slow_motion", false, 1, 0.25f, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sources, PlayRestartsTheClip) {
    source->clip = half;
    source->Play();
    engine->RunFrames(20);
    source->Play();
    EXPECT_EQ(source->time(), 0.f);
    // Without a restart the clip would end 10 frames from here; restarted, it needs all 30 again.
    engine->RunFrames(29);
    EXPECT_TRUE(source->isPlaying());
    engine->Frame();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(Audio::Of(*engine).voiceCount(), 0u);
}

TEST_F(Sources, LoopingSourceKeepsPlayingUntilTheLoopIsTurnedOff) {
    source->clip = half;
    source->loop = true;
    source->Play();
    // 3.1 s is six passes of 0.5 s and 0.1 s of the seventh, so time is counted within the pass.
    engine->RunFor(3.1);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.1f, 1e-3f);
    EXPECT_TRUE(Last().loop);
    source->loop = false;
    engine->Frame();
    EXPECT_FALSE(Last().loop) << "the device hears the change";
    // 0.1 s in when the loop went off, plus that frame: 23 more frames reach the end.
    engine->RunFrames(22);
    EXPECT_TRUE(source->isPlaying());
    engine->Frame();
    EXPECT_FALSE(source->isPlaying());
}

struct StopCase {
    const char* name;
    std::function<void(Engine&, GameObject*, AudioSource*)> act;
};
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StopsWhen : public Sources, public ::testing::WithParamInterface<StopCase> {};

// The clip loops and the one-shot lasts 60 frames, so neither can end by itself in the two frames
// run here and only act can stop them. The parent exists for the case that hides it.
TEST_P(StopsWhen, EverySoundOfTheSourceStops) {
    GameObject* parent = GameObject::Create(*engine, "House");
    object->transform()->SetParent(parent->transform());
    source->clip = half;
    source->loop = true;
    source->Play();
    source->PlayOneShot(one);
    engine->Frame();
    ASSERT_EQ(recorded.Playing(), 2u);
    GetParam().act(*engine, object, source);
    // Some cases have destroyed the object or the source by now, so from here on only the
    // backend's record and the service are read.
    engine->Frame();
    EXPECT_EQ(recorded.Playing(), 0u);
    EXPECT_EQ(Audio::Of(*engine).voiceCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopsWhen,
    ::testing::Values(
        StopCase{"object_hidden",
                 [](Engine&, GameObject* o, AudioSource*) { o->SetActive(false); }},
        StopCase{"parent_hidden",
                 [](Engine&, GameObject* o, AudioSource*) { o->parent()->SetActive(false); }},
        StopCase{"source_disabled",
                 [](Engine&, GameObject*, AudioSource* s) { s->SetEnabled(false); }},
        StopCase{"object_destroyed", [](Engine& e, GameObject* o, AudioSource*) { e.Destroy(o); }},
        StopCase{"source_destroyed", [](Engine& e, GameObject*, AudioSource* s) { e.Destroy(s); }},
        StopCase{"stop_called", [](Engine&, GameObject*, AudioSource* s) { s->Stop(); }},
        StopCase{"scene_unloaded",
                 [](Engine& e, GameObject*, AudioSource*) { e.DestroySceneObjects(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sources, HiddenSourceRefusesToPlayAndPlayOnAwakeStartsWhenShown) {
    object->SetActive(false);
    source->clip = half;
    source->playOnAwake = true;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(Logged("cannot play Radio:AudioSource"));
    // No frame runs before the next check, so the sound must start inside SetActive itself.
    object->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    engine->RunFrames(10);
    // Shown again later, it starts from the beginning.
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(source->time(), 0.f);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(Sources, OneShotsLayerOverTheClipAndEndOnTheirOwn) {
    source->clip = one;
    source->volume = 0.8f;
    source->Play();
    source->PlayOneShot(half, 0.5f);
    EXPECT_EQ(Audio::Of(*engine).voiceCount(), 2u);
    EXPECT_FLOAT_EQ(Last().volume, 0.4f);
    // Play restarts the clip and leaves the one-shot alone.
    engine->RunFrames(10);
    source->Play();
    EXPECT_EQ(Audio::Of(*engine).voiceCount(), 2u);
    // After these the one-shot has had 10 + 20 = 30 frames and is over, while the restarted clip
    // stands at frame 20.
    engine->RunFrames(20);
    EXPECT_EQ(Audio::Of(*engine).voiceCount(), 1u);
    EXPECT_NEAR(source->time(), 20.f / kFps, 1e-4f);
    // A one-shot alone counts as playing.
    source->Stop();
    source->PlayOneShot(half);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.f);
    engine->RunFrames(30);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Sources, MasterVolumeMuteAndVolumeReachEveryVoice) {
    source->clip = one;
    source->volume = 0.8f;
    source->Play();
    source->PlayOneShot(half, 0.5f);
    auto volumes = [&] {
        std::vector<float> v;
        for (auto& [id, s] : recorded.voices)
            if (s.playing) v.push_back(s.volume);
        return v;
    };
    Audio::SetMasterVolume(*engine, 0.5f);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(*engine), 0.5f);
    // Clip 0.8 * 0.5 and one-shot 0.8 * 0.5 * 0.5. Halving a float is exact, so the vectors can be
    // compared with ==.
    EXPECT_EQ(volumes(), (std::vector<float>{0.4f, 0.2f}));
    // Values outside 0 to 1 are clamped, and the NaN below must not be stored: it would turn every
    // voice's product into NaN.
    Audio::SetMasterVolume(*engine, 3);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(*engine), 1.f);
    Audio::SetMasterVolume(*engine, -1);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(*engine), 0.f);
    EXPECT_EQ(volumes(), (std::vector<float>{0.f, 0.f}));
    Audio::SetMasterVolume(*engine, NAN);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(*engine), 0.f);
    Audio::SetMasterVolume(*engine, 1);
    source->mute = true;
    engine->Frame();
    EXPECT_EQ(volumes(), (std::vector<float>{0.f, 0.f}));
    source->mute = false;
    source->volume = 0.5f;
    engine->Frame();
    EXPECT_EQ(volumes(), (std::vector<float>{0.5f, 0.25f}));
    // A new voice starts at the master volume already set.
    Audio::SetMasterVolume(*engine, 0.5f);
    source->PlayOneShot(half);
    EXPECT_FLOAT_EQ(Last().volume, 0.25f);
}

TEST_F(Sources, TheMuteSilencesWhateverTheVolumeAndGivesItBack) {
    source->clip = one;
    source->volume = 0.8f;
    source->Play();
    auto playing = [&] {
        std::vector<float> v;
        for (auto& [id, s] : recorded.voices)
            if (s.playing) v.push_back(s.volume);
        return v;
    };
    Audio::SetMasterVolume(*engine, 0.5f);
    Audio::SetMuted(*engine, true);
    EXPECT_EQ(playing(), (std::vector<float>{0.f}));
    // Neither a volume set while muted nor a voice started then is heard.
    Audio::SetMasterVolume(*engine, 1);
    source->PlayOneShot(half);
    EXPECT_FLOAT_EQ(Last().volume, 0.f);
    engine->Frame();
    EXPECT_EQ(playing(), (std::vector<float>{0.f, 0.f}));
    EXPECT_FLOAT_EQ(Audio::MasterVolume(*engine), 1.f)
        << "the chosen volume is kept under the mute";
    Audio::SetMuted(*engine, false);
    EXPECT_FALSE(Audio::Muted(*engine));
    // Both return at 0.8 * 1: the master volume set under the mute counts, not the 0.5 from before
    // it.
    EXPECT_EQ(playing(), (std::vector<float>{0.8f, 0.8f}));
}

TEST_F(Sources, PausedSoundHoldsItsPlace) {
    source->clip = half;
    source->Play();
    engine->RunFrames(12);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(Last().paused);
    // Two seconds is four times the clip's length, so a clock still running would have ended it.
    // After 12 frames played, 18 are left: 17 and one more.
    engine->RunFor(2);
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
    source->UnPause();
    engine->RunFrames(17);
    EXPECT_TRUE(source->isPlaying());
    engine->Frame();
    EXPECT_FALSE(source->isPlaying());

    // The listener's pause holds every voice but they still count as playing.
    source->Play();
    Audio::SetPaused(*engine, true);
    EXPECT_TRUE(Audio::Paused(*engine));
    EXPECT_TRUE(Last().paused);
    engine->RunFor(2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.f);
    Audio::SetPaused(*engine, false);
    EXPECT_FALSE(Last().paused);
    engine->RunFrames(30);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Sources, NothingToPlayIsReported) {
    source->Play();
    EXPECT_TRUE(Logged("Play on Radio:AudioSource: it has no clip"));
    source->PlayOneShot(nullptr);
    EXPECT_TRUE(Logged("PlayOneShot on Radio:AudioSource without a clip"));
    // The file loads, but with no samples there is nothing to voice, so Play must leave no voice
    // behind.
    source->clip = Clip("sfx/empty.wav");
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(Audio::Of(*engine).voiceCount(), 0u);
}

TEST_F(Sources, SceneSourcePlaysOnAwakeWithItsFields) {
    SceneLoader loader(engine->assets());
    BuiltScene built = loader.Build(Json::parse(R"({"objects": [{"name": "Tv", "components": [
        {"type": "AudioSource", "clip": "sfx/half.wav", "playOnAwake": true, "loop": true,
         "volume": 0.3, "pitch": 1.5}]}]})"),
                                    "room.json");
    ASSERT_TRUE(built.problems.empty()) << built.problems[0].Format();
    // The roots are moved into the engine, which owns them from here; the source must then play
    // without a frame being run.
    for (auto& r : built.roots) engine->AddRoot(std::move(r));
    auto* tv = engine->FindObject("Tv")->GetComponent<AudioSource>();
    EXPECT_TRUE(tv->isPlaying());
    EXPECT_FLOAT_EQ(Last().volume, 0.3f);
    EXPECT_FLOAT_EQ(Last().pitch, 1.5f);
    EXPECT_TRUE(Last().loop);
    // At pitch 1.5 a pass lasts 0.5 / 1.5 = 0.333 s, so 5 s is 15 passes and only the loop keeps
    // it playing.
    engine->RunFor(5);
    EXPECT_TRUE(tv->isPlaying());
}

}  // namespace
}  // namespace sh::audiotest
