// Test helpers for the audio room: a temporary assets folder with WAV files written by the
// test, and a backend that remembers what it was told.
#pragma once

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace sh::audiotest {

// Gives the audio tests a throwaway folder to fill with generated WAV bytes, and a backend that
// plays nothing but writes each call into a Recorded, keyed by voice id. The backend holds a
// reference to that record, so the test owns it and must keep it alive for as long as the backend
// may be called.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        // The process id keeps parallel test runs apart, the counter keeps folders of one run
        // apart.
        path_ = std::filesystem::temp_directory_path() /
                ("sh_audio_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
        const auto full = path_ / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

private:
    std::filesystem::path path_;
};

// `seconds` of a quiet tone at 8 kHz, mono 16-bit.
inline std::vector<uint8_t> Tone(double seconds, int channels = 1) {
    // Rounds to the nearest frame: 0.25 s gives 2000.
    const int frames = int(seconds * 8000 + 0.5);
    std::vector<float> s(size_t(frames) * size_t(channels));
    for (size_t i = 0; i < s.size(); ++i) s[i] = (i % 16 < 8) ? 0.25f : -0.25f;
    return MakeWav(s, channels, 8000);
}

struct VoiceState {
    float volume = 0, pitch = 0;
    bool loop = false, paused = false, playing = false;
};

struct Recorded {
    std::map<VoiceId, VoiceState> voices;
    size_t Playing() const {
        size_t n = 0;
        // Stopped voices stay in the map and add 0; a paused voice still adds 1.
        for (auto& [id, v] : voices) n += v.playing;
        return n;
    }
};

class RecordingBackend : public AudioBackend {
public:
    explicit RecordingBackend(Recorded& r) : r_(r) {}
    void StartVoice(VoiceId id, const AssetRef<AudioClip>&, float volume, float pitch, bool loop,
                    double) override {
        r_.voices[id] = VoiceState{volume, pitch, loop, false, true};
    }
    // Indexing creates a default entry when the id was not started, so a stray call leaves a
    // non-playing voice behind.
    void StopVoice(VoiceId id) override { r_.voices[id].playing = false; }
    void SetVolume(VoiceId id, float v) override { r_.voices[id].volume = v; }
    void SetPitch(VoiceId id, float p) override { r_.voices[id].pitch = p; }
    void SetLoop(VoiceId id, bool l) override { r_.voices[id].loop = l; }
    void SetPaused(VoiceId id, bool p) override { r_.voices[id].paused = p; }

private:
    Recorded& r_;
};

}  // namespace sh::audiotest
