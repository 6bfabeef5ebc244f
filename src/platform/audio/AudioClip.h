// A sound loaded from a WAV file (RIFF/WAVE, PCM 8/16/24/32-bit or 32-bit float, mono or
// stereo), kept as interleaved float samples for the device mixer.
#pragma once

#include "platform/core/Assets.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sh {

struct AudioClip : Asset {
    int channels = 0;
    int frequency = 0;      // sample frames per second
    int samples = 0;        // sample frames (per channel)
    int bitsPerSample = 0;  // as stored in the file
    bool floatSamples = false;
    std::vector<float> data;  // interleaved, -1..1

    // Seconds.
    float length() const { return frequency > 0 ? float(double(samples) / frequency) : 0.f; }
};

// Parses a whole WAV file held in memory. Null with `error` saying what is wrong when the bytes
// are not a WAV file this game can play.
std::shared_ptr<AudioClip> ParseWav(const uint8_t* bytes, size_t size, std::string& error);
// The bytes of a sound file (effects and music alike), with `error` saying why when it cannot
// be read.
bool ReadAudioFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
std::shared_ptr<AudioClip> LoadWavFile(const std::string& path, std::string& error);

// The bytes of a PCM WAV file (16-bit integer samples unless `bits` says otherwise; 32 with
// `floatSamples` writes IEEE floats), for tests and tools.
std::vector<uint8_t> MakeWav(const std::vector<float>& interleaved, int channels, int frequency,
                             int bits = 16, bool floatSamples = false);

}  // namespace sh
