/*
 * Checks Ogg Vorbis files and decodes them into 16-bit samples. ParseOgg walks the pages, then
 * opens a decoder just long enough to read the format and length into a MusicTrack. Each OggStream
 * opens its own decoder over the track's shared bytes, so streams of one track keep separate
 * positions. Read pulls samples until the request is filled, the track ends or decoding fails;
 * Fail closes the decoder and sets ended_, which keeps later reads away from it.
 */
#include "platform/audio/OggStream.h"

#include "platform/audio/AudioClip.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <array>
#include <cstring>

namespace sh {

namespace {

// The fixed part of a page; its last byte, at offset 26, counts the entries of the segment table
// that follows.
constexpr size_t kPageHeader = 27;
constexpr uint8_t kEndOfStream = 0x04;

// Built once, on first use. Each entry is the remainder of one byte fed in from the top bit: for
// 1, seven shifts bring the bit to the top and the eighth leaves 0x04c11db7.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

// Little-endian whatever the host's byte order. The casts come before the shifts so a high byte is
// not shifted into the sign of an int.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The page checksum covers the page with its own checksum field read as zeros.
uint32_t PageCrc(const uint8_t* page, size_t size) {
    const auto& table = CrcTable();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = (i >= 22 && i < 26) ? 0 : page[i];
        // Runs from the top bit down, starting at zero with no final inversion, unlike the CRC-32
        // of zip files, so a routine for that one would not match here.
        crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xFF];
    }
    return crc;
}

// Steps from page to page by the sizes they declare: two segments of 255 and 10 bytes make a page
// of 27 + 2 + 265 = 294 bytes. Each length check must stay ahead of the reads it covers: the
// header before byte 26, the table before the sum, the whole page before the checksum. As `at`
// advances only by a size already checked, it cannot pass the end and the subtractions cannot
// wrap.
bool WalkPages(const std::vector<uint8_t>& bytes, std::string& error) {
    size_t at = 0;
    int page = 0;
    bool ended = false;
    while (at < bytes.size()) {
        const std::string where = "page " + std::to_string(page) + " at byte " + std::to_string(at);
        // Bytes of any kind after the end page are refused, a second stream joined to the first
        // included.
        if (ended) {
            error = where + " follows the end-of-stream page";
            return false;
        }
        if (bytes.size() - at < kPageHeader) {
            error = where + " is cut short (truncated file?)";
            return false;
        }
        const uint8_t* p = bytes.data() + at;
        if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) {
            error = where + " does not start with an Ogg page header";
            return false;
        }
        const size_t segments = p[26];
        if (bytes.size() - at < kPageHeader + segments) {
            error = where + " is cut short (truncated file?)";
            return false;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += p[kPageHeader + i];
        const size_t size = kPageHeader + segments + body;
        if (bytes.size() - at < size) {
            error = where + " is cut short (truncated file?)";
            return false;
        }
        if (PageCrc(p, size) != U32(p + 22)) {
            error = where + " fails its checksum (damaged file)";
            return false;
        }
        ended = (p[5] & kEndOfStream) != 0;
        at += size;
        ++page;
    }
    if (page == 0) {
        error = "the file is empty";
        return false;
    }
    if (!ended) {
        error =
            "no end-of-stream page after page " + std::to_string(page - 1) + " (truncated file?)";
        return false;
    }
    return true;
}

std::string VorbisError(int code) {
    switch (code) {
        // OpenDecoder also uses this code for its own limit, hence the wording.
        case VORBIS_outofmem:
            return "its decoder would need more than the " +
                   std::to_string(OggStream::kDecoderBytes / 1024) + " KB a stream may use";
        case VORBIS_feature_not_supported:
            return "it uses a Vorbis feature this decoder lacks (floor 0)";
        case VORBIS_too_many_channels:
            return "it has too many channels";
        case VORBIS_unexpected_eof:
            return "it ends in the middle of its data";
        case VORBIS_invalid_setup:
        case VORBIS_invalid_first_page:
        case VORBIS_bad_packet_type:
        case VORBIS_incorrect_stream_serial_number:
            return "its Vorbis headers are invalid";
        case VORBIS_missing_capture_pattern:
        case VORBIS_invalid_stream_structure_version:
        case VORBIS_continued_packet_flag_invalid:
        case VORBIS_invalid_stream:
            return "it is not a valid Ogg Vorbis stream";
        default:
            return "the decoder reports error " + std::to_string(code);
    }
}

// The decoder takes its tables from the heap: its fixed-arena mode miscounts the sizes a crafted
// header asks for and writes past the arena, where the heap mode refuses them. The bound is
// kept by refusing a stream whose tables would outgrow it.
stb_vorbis* OpenDecoder(const MusicTrack& track, int& error) {
    // The decoder reads the track's bytes in place, so they must outlive it. The length is passed
    // as an int, which relies on the size limit in ParseOgg.
    error = 0;
    stb_vorbis* v =
        stb_vorbis_open_memory(track.bytes->data(), int(track.bytes->size()), &error, nullptr);
    if (!v) return nullptr;
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    // Set-up and scratch memory count together: 200 KB and 60 KB would be refused against the 256
    // KB cap, though each fits alone.
    if (size_t(info.setup_memory_required) + info.temp_memory_required > OggStream::kDecoderBytes) {
        stb_vorbis_close(v);
        error = VORBIS_outofmem;
        return nullptr;
    }
    return v;
}

}  // namespace

std::shared_ptr<MusicTrack> ParseOgg(std::vector<uint8_t> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "the file is empty";
        return nullptr;
    }
    if (bytes.size() > size_t(INT32_MAX)) {
        error = "the file is larger than 2 GB";
        return nullptr;
    }
    if (!WalkPages(bytes, error)) return nullptr;
    auto track = std::make_shared<MusicTrack>();
    // The vector is moved, not copied, and is const from here on, so streams can share it.
    track->bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    int code = 0;
    stb_vorbis* v = OpenDecoder(*track, code);
    if (!v) {
        error = VorbisError(code);
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    track->channels = info.channels;
    track->frequency = int(info.sample_rate);
    // Counted per channel, so a second of stereo at 44100 Hz is 44100 frames, not 88200.
    track->frames = int64_t(stb_vorbis_stream_length_in_samples(v));
    stb_vorbis_close(v);
    if (track->channels != 1 && track->channels != 2) {
        error = std::to_string(track->channels) + " channels (only mono and stereo play)";
        return nullptr;
    }
    if (track->frequency < 8000 || track->frequency > 192000) {
        error = "a sample rate of " + std::to_string(track->frequency) + " Hz";
        return nullptr;
    }
    if (track->frames <= 0) {
        error = "it holds no samples";
        return nullptr;
    }
    return track;
}

std::shared_ptr<MusicTrack> LoadOggFile(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadAudioFile(path, bytes, error)) return nullptr;
    // Kept apart from `error` so that only format faults get the prefix; a read failure keeps the
    // reader's own message.
    std::string why;
    auto track = ParseOgg(std::move(bytes), why);
    if (!track) error = "bad Ogg Vorbis file: " + why;
    return track;
}

// Holding track_ keeps the compressed bytes alive for as long as the decoder reads them. After a
// failure the object still exists, with ended_ set and the reason in fault_.
OggStream::OggStream(AssetRef<MusicTrack> track, bool loop)
    : track_(std::move(track)), loop_(loop) {
    if (!track_ || !track_->bytes) {
        Fail("no track");
        return;
    }
    int code = 0;
    decoder_ = OpenDecoder(*track_, code);
    if (!decoder_) {
        Fail(VorbisError(code));
        return;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(decoder_);
    channels_ = info.channels;
    frequency_ = int(info.sample_rate);
    if (channels_ != 1 && channels_ != 2) Fail(std::to_string(channels_) + " channels");
}

OggStream::~OggStream() {
    if (decoder_) stb_vorbis_close(decoder_);
}

void OggStream::Fail(const std::string& why) {
    // Never left empty, since an empty fault_ means the stream is sound.
    fault_ = why.empty() ? "it cannot be decoded" : why;
    ended_ = true;
    if (decoder_) stb_vorbis_close(decoder_);
    // Cleared so the destructor does not close the decoder a second time.
    decoder_ = nullptr;
}

// Frames decoded before an end or a fault are still counted in the return value, so a short count
// can come with good samples. One call may cross the loop point several times when the track is
// shorter than the request.
size_t OggStream::Read(int16_t* out, size_t frames) {
    size_t written = 0;
    bool restarted = false;  // a pass that yields nothing ends a loop rather than spin
    while (written < frames && !ended_) {
        // At most 65536 frames a turn, so the sample count, 131072 for stereo, fits the decoder's
        // int.
        const size_t want = std::min<size_t>(frames - written, 1u << 16);
        // The last argument counts samples across all channels while the result counts frames:
        // asking for 1000 stereo frames passes 2000 and returns at most 1000.
        const int got = stb_vorbis_get_samples_short_interleaved(
            decoder_, channels_, out + written * size_t(channels_), int(want) * channels_);
        if (got > 0) {
            written += size_t(got);
            decoded_ += got;
            passFrames_ += got;
            restarted = false;
            continue;
        }
        // Zero frames can mean the end or an error, and only this code tells them apart. Reading
        // it also clears it in the decoder.
        const int code = stb_vorbis_get_error(decoder_);
        if (code != VORBIS__no_error && code != VORBIS_need_more_data) {
            Fail(VorbisError(code) + " " + std::to_string(passFrames_) + " frames in");
            break;
        }
        if (!loop_ || restarted || passFrames_ == 0) {
            ended_ = true;
            break;
        }
        if (!stb_vorbis_seek_start(decoder_)) {
            Fail("it cannot start over");
            break;
        }
        // Counts from the loop point again, so a fault message gives the place within the track
        // rather than the total played.
        passFrames_ = 0;
        restarted = true;
    }
    return written;
}

}  // namespace sh
