/*
 * Converts between WAV bytes and interleaved float samples in both directions. Loading runs from
 * ReadAudioFile to ParseWav, which walks the RIFF chunks, lets ReadFormat vet the sample layout
 * and has Sample decode the values once both needed chunks are found. Failure is a null or false
 * result with the reason in an error string, so a half-filled clip is never returned. MakeWav goes
 * the other way and writes a header, one fmt chunk and one data chunk.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/Assets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sh {

namespace {
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kMaxFrequency = 768000;

// Built byte by byte because RIFF numbers are little-endian and p may be unaligned; the bytes 44
// AC give 0xAC44, which is 44100.
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
// Each byte is widened to uint32_t before its shift, because a top byte of 0x80 or more shifted by
// 24 would not fit a plain int.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// Unprintable bytes become '?', so a damaged tag can still be quoted in an error message. "fmt "
// and "data" pass through unchanged, which the comparisons in ParseWav need.
std::string Tag(const uint8_t* p) {
    std::string t;
    for (int i = 0; i < 4; ++i) {
        const char c = char(p[i]);
        t += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return t;
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t frequency = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

// Accepts only layouts that Sample can decode; p must have size readable bytes. After success
// channels is 1 or 2 and blockAlign is at least 1, so ParseWav can divide by it. After a failure f
// may be partly filled.
bool ReadFormat(const uint8_t* p, uint32_t size, Format& f, std::string& error) {
    if (size < 16) {
        error = "the fmt chunk is " + std::to_string(size) + " bytes, fewer than the 16 it needs";
        return false;
    }
    f.tag = U16(p);
    f.channels = U16(p + 2);
    f.frequency = U32(p + 4);
    f.blockAlign = U16(p + 12);
    f.bits = U16(p + 14);
    // An extensible chunk keeps its real sample format in the sub-format field, so the tag is
    // replaced before the checks below and both kinds of header then pass through the same ones.
    if (f.tag == kFormatExtensible) {
        if (size < 40) {
            error = "the extensible fmt chunk is " + std::to_string(size) + " bytes, fewer than 40";
            return false;
        }
        f.tag = U16(p + 24);  // the first two bytes of the sub-format GUID
    }
    if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
        error = "unsupported sample format " + std::to_string(f.tag) + " (only PCM and float)";
        return false;
    }
    if (f.channels == 0) {
        error = "zero channels";
        return false;
    }
    if (f.channels > 2) {
        error = std::to_string(f.channels) + " channels (only mono and stereo)";
        return false;
    }
    if (f.frequency == 0 || f.frequency > kMaxFrequency) {
        error = "sample rate " + std::to_string(f.frequency) + " is out of range";
        return false;
    }
    // Sample looks at the format tag only for 32-bit values, so a 16-bit float let through here
    // would be decoded as an integer.
    const bool bitsOk = f.tag == kFormatFloat
                            ? f.bits == 32
                            : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    if (!bitsOk) {
        error = std::to_string(f.bits) + "-bit " + (f.tag == kFormatFloat ? "float" : "PCM") +
                " samples are not supported";
        return false;
    }
    // ParseWav steps through the data by bits / 8, so frames with padding between samples must be
    // refused. 16-bit stereo needs exactly 2 * 2 = 4.
    if (f.blockAlign != f.channels * (f.bits / 8)) {
        error = "block align " + std::to_string(f.blockAlign) + " does not match " +
                std::to_string(f.channels) + " channel(s) of " + std::to_string(f.bits) + " bits";
        return false;
    }
    return true;
}

// Decodes one sample to -1..1 from a format that ReadFormat accepted. Integers are divided by
// their negative full scale, so 16-bit -32768 gives exactly -1 and 32767 just under 1.
float Sample(const uint8_t* p, const Format& f) {
    switch (f.bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // about 0.992.
            return (float(p[0]) - 128.f) / 128.f;
        case 16:
            return float(int16_t(U16(p))) / 32768.f;
        case 24: {
            int32_t v = int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16));
            // Bit 23 is the sign of a 24-bit value and has to be carried into the int by hand:
            // 0xFFFFFF is 16777215, less 16777216 is -1.
            if (v & 0x800000) v -= 0x1000000;
            return float(v) / 8388608.f;
        }
        default: {
            const uint32_t raw = U32(p);
            if (f.tag == kFormatFloat) {
                float v;
                std::memcpy(&v, &raw, sizeof v);
                // The finite test comes first because std::clamp would let a NaN through; NaN and
                // infinities become silence.
                return std::isfinite(v) ? std::clamp(v, -1.f, 1.f) : 0.f;
            }
            return float(double(int32_t(raw)) / 2147483648.0);
        }
    }
}
}  // namespace

std::shared_ptr<AudioClip> ParseWav(const uint8_t* bytes, size_t size, std::string& error) {
    if (size < 12) {
        error = "the file is " + std::to_string(size) + " bytes, too short for a WAV header";
        return nullptr;
    }
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return nullptr;
    }
    // Held in 64 bits so that adding the 8 header bytes cannot wrap, even for a size of
    // 0xFFFFFFFF.
    const uint64_t riffSize = U32(bytes + 4);
    if (riffSize < 4) {
        error = "the RIFF size " + std::to_string(riffSize) + " is too small";
        return nullptr;
    }
    if (riffSize + 8 > size) {
        error = "the RIFF size says " + std::to_string(riffSize + 8) + " bytes but the file has " +
                std::to_string(size) + " (cut short?)";
        return nullptr;
    }
    // The walk ends where the RIFF size says, so bytes after that point are ignored.
    const uint64_t end = riffSize + 8;

    Format format;
    bool haveFormat = false;
    const uint8_t* dataStart = nullptr;
    uint64_t dataSize = 0;
    for (uint64_t pos = 12; pos < end;) {
        if (end - pos < 8) {
            error = "a chunk header at byte " + std::to_string(pos) + " is cut off";
            return nullptr;
        }
        const std::string tag = Tag(bytes + pos);
        const uint64_t chunkSize = U32(bytes + pos + 4);
        const uint64_t body = pos + 8;
        // The header check above guarantees body <= end, so this subtraction cannot wrap.
        if (chunkSize > end - body) {
            error = "the '" + tag + "' chunk at byte " + std::to_string(pos) + " says " +
                    std::to_string(chunkSize) + " bytes but only " + std::to_string(end - body) +
                    " remain";
            return nullptr;
        }
        // The fmt and data chunks may come in either order, since decoding waits until the loop is
        // over. Chunks with other tags are stepped over.
        if (tag == "fmt ") {
            if (haveFormat) {
                error = "two fmt chunks";
                return nullptr;
            }
            if (!ReadFormat(bytes + body, uint32_t(chunkSize), format, error)) return nullptr;
            haveFormat = true;
        } else if (tag == "data") {
            if (dataStart) {
                error = "two data chunks";
                return nullptr;
            }
            dataStart = bytes + body;
            dataSize = chunkSize;
        }
        // Chunks are padded to an even size; a missing pad byte at the very end is tolerated.
        pos = body + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat) {
        error = "no fmt chunk";
        return nullptr;
    }
    if (!dataStart) {
        error = "no data chunk";
        return nullptr;
    }
    if (dataSize % format.blockAlign != 0) {
        error = "the data chunk of " + std::to_string(dataSize) +
                " bytes is not a whole number of " + std::to_string(format.blockAlign) +
                "-byte frames";
        return nullptr;
    }
    // An empty data chunk is accepted and gives a clip of 0 frames.
    const uint64_t frames = dataSize / format.blockAlign;
    // The clip counts its frames in an int, so a larger number would not survive the cast below.
    if (frames > uint64_t(INT32_MAX)) {
        error = "too many sample frames";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->channels = format.channels;
    clip->frequency = int(format.frequency);
    clip->samples = int(frames);
    clip->bitsPerSample = format.bits;
    clip->floatSamples = format.tag == kFormatFloat;
    const size_t count = size_t(frames) * format.channels;
    clip->data.resize(count);
    const size_t step = format.bits / 8;
    // The data is a whole number of frames, each channels * step bytes long, so the last read ends
    // exactly at the end of the chunk.
    for (size_t i = 0; i < count; ++i) clip->data[i] = Sample(dataStart + i * step, format);
    return clip;
}

bool ReadAudioFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    // Through the assets' one reader: a regular file under the cap, never a FIFO or a device.
    std::string read;
    // The reader's own reason arrives in error and is wrapped in the message; bytes is left
    // untouched on failure.
    if (!ReadAssetFile(path, kMaxSoundFileBytes, read, error)) {
        error = "no such sound file (" + error + ")";
        return false;
    }
    bytes.assign(read.begin(), read.end());
    return true;
}

std::shared_ptr<AudioClip> LoadWavFile(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadAudioFile(path, bytes, error)) return nullptr;
    std::string why;
    auto clip = ParseWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), why);
    if (!clip) error = "bad WAV file: " + why;
    return clip;
}

std::vector<uint8_t> MakeWav(const std::vector<float>& samples, int channels, int frequency,
                             int bits, bool floatSamples) {
    const int width = bits / 8;
    const uint32_t dataSize = uint32_t(samples.size()) * uint32_t(width);
    std::vector<uint8_t> out;
    out.reserve(44 + size_t(dataSize) + 1);
    auto put = [&](uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    // 36 is "WAVE" (4), the fmt chunk (24) and the data header (8). The pad byte counts here but
    // not in the data size: three 8-bit mono samples give 40 here, 3 there and 48 bytes in all.
    put(36 + dataSize + (dataSize & 1), 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(floatSamples ? kFormatFloat : kFormatPcm, 2);
    put(uint32_t(channels), 2);
    put(uint32_t(frequency), 4);
    put(uint32_t(frequency * channels * width), 4);
    put(uint32_t(channels * width), 2);
    put(uint32_t(bits), 2);
    tag("data");
    put(dataSize, 4);
    for (float s : samples) {
        const double v = std::clamp(double(s), -1.0, 1.0);
        if (floatSamples) {
            float f = float(v);
            uint32_t raw;
            std::memcpy(&raw, &f, sizeof raw);
            put(raw, 4);
        } else if (bits == 8) {
            // Scaling by 127 around 128 keeps the result in 1..255, so full volume does not wrap
            // to 0.
            put(uint64_t(std::lround(v * 127.0 + 128.0)), 1);
        } else {
            const double scale = double((uint64_t(1) << (bits - 1)) - 1);
            // The cast through int64_t keeps the two's complement bits, of which put writes the
            // low bytes: -1 at 16 bits is -32767, stored as 01 80.
            put(uint64_t(int64_t(std::llround(v * scale))), width);
        }
    }
    if (dataSize & 1) out.push_back(0);
    return out;
}

}  // namespace sh
