// The device backend, heard through OpenAL Soft's file-writing output: what the game plays is in
// the recording, and a source sounds louder the nearer it is to the main camera.
#include "platform/audio/DeviceAudio.h"

#include "AudioTestSupport.h"
#include "platform/core/Core.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace sh::audiotest {
namespace {

constexpr int kRate = 44100;
constexpr double kClipSeconds = 0.15;

// Noise-like, so a match in the recording cannot be a coincidence of a plain tone.
std::vector<float> Signature() {
    std::vector<float> s(size_t(kClipSeconds * kRate));
    uint32_t state = 12345;
    for (size_t i = 0; i < s.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const float noise = float(state >> 8) / float(1u << 24) - 0.5f;
        s[i] = 0.3f * std::sin(float(i) * 0.07f) + 0.4f * noise;
    }
    return s;
}

class DeviceAudio : public ::testing::Test {
protected:
    // OpenAL Soft reads its configuration once per process, so one folder serves every test.
    static void SetUpTestSuite() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("sh_device_audio_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream conf(folder_ / "alsoft.conf");
        // No resampling, dither or limiter, so the clip's samples come through unchanged.
        conf << "[general]\ndrivers = wave\nchannels = mono\nfrequency = " << kRate
             << "\nsample-type = int16\ndither = false\noutput-limiter = false\nhrtf = false\n"
             << "[wave]\nfile = " << (folder_ / "out.wav").string() << "\n";
        conf.close();
        ::setenv("ALSOFT_CONF", (folder_ / "alsoft.conf").c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    DeviceAudio() {
        dir.Write("sfx/signature.wav", MakeWav(Signature(), 1, kRate));
        engine = std::make_unique<Engine>(EngineConfig{.assetsDir = dir.path().string()});
        engine->logger().SetEcho(false);
        engine->logger().StartCapture();
        Audio::Install(*engine);
        std::string error;
        clip = engine->assets().Load<AudioClip>("sfx/signature.wav", error);
        EXPECT_TRUE(clip) << error;
    }

    struct Setup {
        bool spatial;
        float sourceZ, cameraZ;
    };

    // Plays the clip once from a source placed as asked, with the camera where asked, and
    // returns what the device wrote.
    std::vector<float> Record(const Setup& s) {
        auto backend = MakeDeviceAudioBackend();
        EXPECT_TRUE(backend) << "no wave device";
        if (!backend) return {};
        Audio::Of(*engine).SetBackend(std::move(backend));
        GameObject* camera = GameObject::Create(*engine, "Main Camera");
        camera->SetTag("MainCamera");
        camera->transform()->SetPosition({0, 0, s.cameraZ});
        GameObject* speaker = GameObject::Create(*engine, "Speaker");
        speaker->transform()->SetPosition({0, 0, s.sourceZ});
        auto* source = speaker->AddComponent<AudioSource>();
        source->clip = clip;
        source->spatialBlend = s.spatial ? 1.f : 0.f;
        // The listener is placed on the first frame a voice plays, before it is heard.
        source->Play();
        // Frames advance by the real time that passed, as in the window, so the service's clock
        // ends the voice when the device has played it through.
        auto last = std::chrono::steady_clock::now();
        const auto end = last + std::chrono::milliseconds(400);
        while (last < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto now = std::chrono::steady_clock::now();
            engine->Frame(std::chrono::duration<double>(now - last).count());
            last = now;
        }
        engine->Destroy(speaker);
        engine->Destroy(camera);
        engine->Frame(1.0 / 60);
        // Closing the device finishes the file.
        Audio::Of(*engine).SetBackend(nullptr);
        std::string error;
        auto recorded = LoadWavFile((folder_ / "out.wav").string(), error);
        EXPECT_TRUE(recorded) << error;
        if (!recorded) return {};
        EXPECT_EQ(recorded->frequency, kRate);
        EXPECT_EQ(recorded->channels, 1);
        return recorded->data;
    }

    static double Rms(const std::vector<float>& s) {
        double sum = 0;
        for (float v : s) sum += double(v) * v;
        return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
    }

    static inline std::filesystem::path folder_;
    TempDir dir;
    std::unique_ptr<Engine> engine;
    AssetRef<AudioClip> clip;
};

TEST_F(DeviceAudio, TheRecordingHoldsThePlayedClipsSamples) {
    const std::vector<float> out = Record({false, 0, 0});
    const std::vector<float> sig = Signature();
    ASSERT_GT(out.size(), sig.size());
    size_t onset = 0;
    while (onset < out.size() && std::fabs(out[onset]) < 1e-3f) ++onset;
    ASSERT_LT(onset + sig.size(), out.size()) << "nothing was heard";

    // The clip's first sample may itself be quiet, so look a little around where sound began.
    double best = 0, gain = 0;
    for (size_t start = onset > 8 ? onset - 8 : 0; start <= onset + 8; ++start) {
        double dot = 0, oo = 0, ss = 0;
        for (size_t i = 0; i < sig.size(); ++i) {
            dot += double(out[start + i]) * sig[i];
            oo += double(out[start + i]) * out[start + i];
            ss += double(sig[i]) * sig[i];
        }
        const double corr = dot / std::sqrt(oo * ss + 1e-12);
        if (corr > best) {
            best = corr;
            gain = std::sqrt(oo / ss);
        }
    }
    EXPECT_GT(best, 0.99);
    EXPECT_NEAR(gain, 1.0, 0.15);
}

TEST_F(DeviceAudio, NearSourcesAreLouderAndTheEarsFollowTheMainCamera) {
    const double nearby = Rms(Record({true, 2, 0}));
    const double far = Rms(Record({true, 30, 0}));
    const double cameraWalkedOver = Rms(Record({true, 30, 28}));
    EXPECT_GT(far, 0.0) << "a far source is quieter, not silent";
    EXPECT_GT(nearby, 4 * far);
    EXPECT_NEAR(cameraWalkedOver / nearby, 1.0, 0.2);
}

TEST_F(DeviceAudio, MasterVolumeReachesTheDevice) {
    const double full = Rms(Record({false, 0, 0}));
    Audio::SetMasterVolume(*engine, 0.25f);
    const double quarter = Rms(Record({false, 0, 0}));
    EXPECT_NEAR(quarter / full, 0.25, 0.05);
}

}  // namespace
}  // namespace sh::audiotest
