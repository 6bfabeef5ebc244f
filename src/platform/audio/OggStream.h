// Music read from Ogg Vorbis files and decoded a block at a time while it plays: a track keeps
// only the file's compressed bytes, and each stream of it a decoder whose tables are capped, so
// what a playing track costs does not grow with its length.
#pragma once

#include "platform/core/Assets.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct stb_vorbis;

namespace sh {

struct MusicTrack : Asset {
    std::shared_ptr<const std::vector<uint8_t>> bytes;  // the whole Ogg file, still compressed
    int channels = 0;
    int frequency = 0;
    int64_t frames = 0;  // sample frames (per channel)

    double length() const { return frequency > 0 ? double(frames) / frequency : 0.0; }
};

// Checks an Ogg Vorbis file held in memory page by page (capture pattern, page sizes, each
// page's checksum, an end-of-stream page last) and reads its Vorbis headers. Null with `error`
// saying what is wrong and where when it is damaged, truncated or not Vorbis. The page walk
// is what stands between the decoder and damaged bytes: the system's stb_vorbis can crash on
// crafted headers, so nothing reaches it unchecked.
std::shared_ptr<MusicTrack> ParseOgg(std::vector<uint8_t> bytes, std::string& error);
// Reads the file through the same reader as the sound effects and parses it.
std::shared_ptr<MusicTrack> LoadOggFile(const std::string& path, std::string& error);

// One playing pass over a track: 16-bit interleaved samples decoded on demand.
class OggStream {
public:
    // The most a stream's decoder may hold (its set-up tables and scratch space); a file whose
    // headers ask for more is refused. The game's own tracks need about 170 KB.
    static constexpr size_t kDecoderBytes = 256 * 1024;

    // A stream that yields nothing (and says why) when the track cannot be decoded.
    OggStream(AssetRef<MusicTrack> track, bool loop);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // Fills up to `frames` sample frames of `out` (room for frames * channels() samples) and
    // returns how many it wrote; fewer only at the end of an unlooped track or on a fault,
    // after which it yields 0. A looped track starts over at its end.
    size_t Read(int16_t* out, size_t frames);

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    bool ended() const { return ended_; }
    // Why the stream went silent before its end; empty while it is sound.
    const std::string& fault() const { return fault_; }
    // Sample frames decoded since it began, passes of a loop included.
    int64_t decodedFrames() const { return decoded_; }

private:
    void Fail(const std::string& why);

    AssetRef<MusicTrack> track_;
    bool loop_;
    stb_vorbis* decoder_ = nullptr;
    int channels_ = 0, frequency_ = 0;
    bool ended_ = false;
    std::string fault_;
    int64_t decoded_ = 0;
    int64_t passFrames_ = 0;  // into the current pass
};

}  // namespace sh
