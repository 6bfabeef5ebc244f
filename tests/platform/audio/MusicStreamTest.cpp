// Music streamed from Ogg Vorbis: the reader refuses a damaged, truncated or empty file with a
// reason, a stream decodes a block at a time into a queue that never grows past its bound
// (looping or not), and the music volume, master volume and mute scale what is heard.
#include "AudioTestSupport.h"
#include "platform/audio/Music.h"
#include "platform/audio/OggStream.h"
#include "platform/core/Core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace sh::audiotest {
namespace {

// Follows music from bytes to fades: ParseOgg turns bytes into a MusicTrack, OggStream decodes it
// a block at a time, Audio keeps a short queue of those blocks on the backend, and Music puts
// named, fading channels over the streams. The reader tests take tracks from the default assets
// folder as plain bytes, so they can be cut or altered first; a file that cannot be opened reads
// as an empty vector. Playback tests run frames of 1/60 s and ask the SilentBackend what was
// heard, so they need no device.
std::vector<uint8_t> Committed(const std::string& name) {
    std::ifstream in(std::string(SH_DEFAULT_ASSETS_DIR) + "/music/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// bytes is a function and not the data, so a file is read when its case runs and not while the
// table is set up at program start.
struct FileCase {
    const char* name;
    std::vector<uint8_t> (*bytes)();
    const char* error;  // empty: it parses
};

std::vector<uint8_t> Short() {
    return Committed("sting_caught.ogg");
}
std::vector<uint8_t> Looped() {
    return Committed("chase.ogg");
}
// XOR with a nonzero value changes the byte whatever it was, and the length stays the same, so the
// checksum and not the size must give it away.
std::vector<uint8_t> Damaged() {
    auto b = Committed("chase.ogg");
    b[b.size() / 2] ^= 0x5A;
    return b;
}
std::vector<uint8_t> Truncated() {
    auto b = Committed("chase.ogg");
    b.resize(b.size() * 3 / 5);
    return b;
}
std::vector<uint8_t> Empty() {
    return {};
}
std::vector<uint8_t> AWavFile() {
    return Tone(0.5);
}
std::vector<uint8_t> OnlyHeaders() {
    auto b = Committed("chase.ogg");
    b.resize(200);
    return b;
}

const FileCase kFiles[] = {
    {"short", Short, ""},
    {"looped", Looped, ""},
    {"damaged", Damaged, "fails its checksum"},
    {"truncated", Truncated, "truncated"},
    {"headers only", OnlyHeaders, "truncated"},
    {"empty", Empty, "empty"},
    {"a WAV file", AWavFile, "does not start with an Ogg page"},
};

TEST(OggReader, RefusesWhatIsNotAWholeOggVorbisFileAndSaysWhy) {
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto track = ParseOgg(c.bytes(), error);
        if (*c.error == 0) {
            ASSERT_TRUE(track) << error;
            EXPECT_EQ(track->channels, 1);
            EXPECT_EQ(track->frequency, 22050);
            EXPECT_GT(track->frames, 22050);
        } else {
            EXPECT_FALSE(track);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

// The cut bytes now come through the asset loader, which must give null and word the error itself;
// a file that is not there must give null too.
TEST(OggReader, TheLoaderNamesTheFileItRefuses) {
    TempDir dir;
    dir.Write("music/broken.ogg", Truncated());
    Engine engine(EngineConfig{.assetsDir = dir.path().string()});
    Audio::Install(engine);
    std::string error;
    EXPECT_FALSE(engine.assets().Load<MusicTrack>("music/broken.ogg", error));
    EXPECT_NE(error.find("bad Ogg Vorbis file"), std::string::npos) << error;
    EXPECT_FALSE(engine.assets().Load<MusicTrack>("music/missing.ogg", error));
}

// Decoding block by block: what comes out matches the track's length (or, looped, runs on past
// it, the second pass starting as the first did), and no read writes past the block asked for.
TEST(OggStreamTest, DecodesBlockByBlockWithinTheBlockAskedFor) {
    struct Case {
        const char* name;
        std::vector<uint8_t> (*bytes)();
        bool loop;
        double passes;  // how much of the track is read
    };
    // 1.5 passes ask a track played once for more than it has, so the loop below stops by ended;
    // 2.5 passes take the looped one over its seam twice.
    const Case cases[] = {{"short, once", Short, false, 1.5}, {"looped", Looped, true, 2.5}};
    constexpr size_t kBlock = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto track = ParseOgg(c.bytes(), error);
        ASSERT_TRUE(track) << error;
        OggStream stream(track, c.loop);
        ASSERT_TRUE(stream.fault().empty()) << stream.fault();
        const int64_t wanted = int64_t(double(track->frames) * c.passes);
        // A guard past the block shows a read that overruns it.
        std::vector<int16_t> block(kBlock + 64, 0x7777);
        std::vector<int16_t> first(kBlock), again(kBlock);
        int64_t total = 0;
        int reads = 0;
        while (total < wanted && !stream.ended()) {
            const size_t got = stream.Read(block.data(), kBlock);
            ASSERT_LE(got, kBlock);
            for (size_t i = kBlock; i < block.size(); ++i) ASSERT_EQ(block[i], 0x7777);
            if (reads++ == 0) std::copy_n(block.begin(), kBlock, first.begin());
            // True for the block that holds the first seam. With 22500 frames and 22000 read, the
            // next 1000 split into 500 old and 500 new, and block[500] on must equal first[0] on.
            // Frames and samples share one index because the tracks are mono.
            if (c.loop && total < 2 * track->frames && total + int64_t(got) > track->frames &&
                total <= track->frames) {
                // The block that crosses the seam: what follows the seam is the start again.
                const size_t into = size_t(track->frames - total);
                const size_t n = got - into;
                for (size_t i = 0; i < n; ++i) ASSERT_EQ(block[into + i], first[i]) << i;
            }
            total += int64_t(got);
        }
        if (c.loop) {
            EXPECT_FALSE(stream.ended());
            EXPECT_GE(total, wanted);
        } else {
            EXPECT_TRUE(stream.ended());
            EXPECT_EQ(total, track->frames);
            EXPECT_EQ(stream.Read(block.data(), kBlock), 0u);
        }
        EXPECT_TRUE(stream.fault().empty()) << stream.fault();
        EXPECT_EQ(stream.decodedFrames(), total);
    }
}

// A track whose bytes the decoder cannot open (here a WAV file's, as if the file changed after
// it was checked): the stream says why and yields nothing.
TEST(OggStreamTest, ADecoderThatCannotOpenYieldsSilenceAndAReason) {
    const auto bytes = Tone(0.5);
    // Built by hand, because ParseOgg would refuse these bytes and the decoder would never see
    // them.
    auto raw = std::make_shared<MusicTrack>();
    raw->path = "music/scrambled.ogg";
    raw->bytes = std::make_shared<const std::vector<uint8_t>>(bytes);
    OggStream stream(raw, true);
    EXPECT_FALSE(stream.fault().empty());
    int16_t out[64];
    EXPECT_EQ(stream.Read(out, 64), 0u);
    // Looping was asked for, yet ended must be true, or a caller that reads until the end would
    // spin on reads of 0.
    EXPECT_TRUE(stream.ended());
}

class MusicPlayback : public ::testing::Test {
protected:
    MusicPlayback() : engine(EngineConfig{.assetsDir = SH_DEFAULT_ASSETS_DIR}) {
        engine.logger().SetEcho(false);
        engine.logger().StartCapture();
        Audio::Install(engine);
    }

    // The cast is not checked: it holds as long as Audio::Install leaves a SilentBackend in place
    // and no test here sets another.
    SilentBackend& Silent() { return static_cast<SilentBackend&>(Audio::Of(engine).backend()); }

    AssetRef<MusicTrack> Load(const std::string& name) {
        std::string error;
        auto t = engine.assets().Load<MusicTrack>("music/" + name, error);
        EXPECT_TRUE(t) << error;
        return t;
    }

    // Runs `seconds` of frames at 60 a second.
    void Run(double seconds) {
        // The 0.5 rounds to the nearest frame; without it a product a hair under 36 for 0.6 s
        // would lose a frame.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) engine.Frame(1.0 / 60);
    }

    bool Logged(const std::string& what) {
        for (const std::string& line : engine.logger().CapturedTexts())
            if (line.find(what) != std::string::npos) return true;
        return false;
    }

    Engine engine;
};

TEST_F(MusicPlayback, TheQueueStaysWithinItsBoundAndPlaysOnTheFrameClock) {
    struct Case {
        const char* track;
        bool loop;
        double seconds;
        bool playingAfter;
    };
    const Case cases[] = {{"sting_caught.ogg", false, 6, false}, {"chase.ogg", true, 30, true}};
    const size_t bound = Audio::kStreamBlockFrames * Audio::kStreamBlocks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        auto track = Load(c.track);
        ASSERT_TRUE(track);
        Audio& audio = Audio::Of(engine);
        const StreamId id = audio.PlayStream(track, c.loop, 1);
        ASSERT_NE(id, 0u);
        int64_t heard = 0;
        for (int i = 0; i < int(c.seconds * 60); ++i) {
            engine.Frame(1.0 / 60);
            ASSERT_LE(Silent().StreamQueued(id), bound);
            // Stream gives null once the stream has closed, so heard keeps the last count seen.
            // That is why the track played once may fall short by one frame's share, 22050 / 60 =
            // 367.5, and one more.
            if (const SilentBackend::Heard* h = Silent().Stream(id)) heard = h->playedFrames;
        }
        EXPECT_EQ(audio.StreamPlaying(id), c.playingAfter);
        if (c.loop)
            EXPECT_NEAR(double(heard), c.seconds * track->frequency, 0.05 * track->frequency);
        else  // the last frame's share is heard in the frame that closes the stream
            EXPECT_NEAR(double(heard), double(track->frames), track->frequency / 60.0 + 1);
        audio.StopStream(id);
        EXPECT_EQ(audio.streamCount(), 0u);
    }
}

TEST_F(MusicPlayback, MusicVolumeMasterAndMuteScaleWhatIsHeard) {
    struct Case {
        float track, music, master;
        bool muted;
        double ratio;  // of the level at full volume
    };
    // The level is the product of the three volumes, so 1 * 0.5 * 0.5 gives 0.25, and a mute gives
    // 0. The row with everything at 1 must come first, because its level is the measure for the
    // rest.
    const Case cases[] = {{1, 1, 1, false, 1},          {0.5f, 1, 1, false, 0.5},
                          {1, 0.5f, 1, false, 0.5},     {1, 1, 0.25f, false, 0.25},
                          {1, 0.5f, 0.5f, false, 0.25}, {1, 1, 1, true, 0}};
    auto track = Load("chase.ogg");
    ASSERT_TRUE(track);
    double full = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.track << " " << c.music << " " << c.master << " " << c.muted);
        Audio::SetMusicVolume(engine, c.music);
        Audio::SetMasterVolume(engine, c.master);
        Audio::SetMuted(engine, c.muted);
        const StreamId id = Audio::Of(engine).PlayStream(track, true, c.track);
        // The same stretch of the track each time, so the levels compare.
        Run(1.0);
        const double level = Silent().Stream(id)->level;
        if (full == 0) full = level;
        ASSERT_GT(full, 0.01) << "the chase cue is near silent";
        EXPECT_NEAR(level, full * c.ratio, 0.01 * full);
        Audio::Of(engine).StopStream(id);
    }
}

// A stream that cannot start has id 0. Music is given the same track to show that a channel with
// such a start comes to rest as not playing and leaves no stream open.
TEST_F(MusicPlayback, ATrackThatCannotBeDecodedLogsItsNameAndIsSilent) {
    auto raw = std::make_shared<MusicTrack>();
    raw->path = "music/scrambled.ogg";
    raw->bytes = std::make_shared<const std::vector<uint8_t>>(Tone(0.5));
    EXPECT_EQ(Audio::Of(engine).PlayStream(raw, true, 1), 0u);
    EXPECT_TRUE(Logged("music/scrambled.ogg"));
    Music::Of(engine).Play("theme", raw, true, 1, 0);
    Run(0.2);
    EXPECT_FALSE(Music::Of(engine).Playing("theme"));
    EXPECT_EQ(Audio::Of(engine).streamCount(), 0u);
}

TEST(CrossFade, EqualPowerWeights) {
    struct Case {
        float mix, out, in;
    };
    // The weights are the cosine and sine of mix * 90 degrees: at 0.25 that is 22.5 degrees,
    // 0.92388 and 0.38268. A plain half and half at 0.5 would carry only 0.25 + 0.25 = 0.5 of the
    // power. A mix outside 0 to 1 is clamped and NaN counts as 0.
    const Case cases[] = {{0, 1, 0},  {0.5f, 0.70711f, 0.70711f},
                          {1, 0, 1},  {0.25f, 0.92388f, 0.38268f},
                          {-3, 1, 0}, {7, 0, 1},
                          {NAN, 1, 0}};
    for (const Case& c : cases) {
        const CrossFade w = CrossFadeWeights(c.mix);
        EXPECT_NEAR(w.out, c.out, 1e-4) << c.mix;
        EXPECT_NEAR(w.in, c.in, 1e-4) << c.mix;
        // The sum's power stays whole through the fade.
        EXPECT_NEAR(w.out * w.out + w.in * w.in, 1, 1e-4) << c.mix;
    }
}

TEST(CrossFade, FadeStepMovesAtItsPaceAndStopsAtItsTarget) {
    struct Case {
        float from, to, seconds, dt, expected;
    };
    // seconds is the time for the whole way from 0 to 1, not for the distance left: 1 to 0 over 2
    // s by 0.5 s moves 0.25, and 0.9 by 0.25 stops at 1. Zero or negative seconds jump to the
    // target, a negative dt moves nothing, a NaN start takes the target and a NaN target keeps the
    // start.
    const Case cases[] = {
        {0, 1, 1, 0.25f, 0.25f}, {0.9f, 1, 1, 0.25f, 1},       {1, 0, 2, 0.5f, 0.75f},
        {0.1f, 0, 2, 0.5f, 0},   {0.3f, 0.8f, 0, 0.01f, 0.8f}, {0.3f, 0.8f, -1, 0.01f, 0.8f},
        {0.5f, 1, 1, -1, 0.5f},  {NAN, 0.4f, 1, 0.1f, 0.4f},   {0.5f, NAN, 1, 0.1f, 0.5f}};
    for (const Case& c : cases)
        EXPECT_NEAR(FadeStep(c.from, c.to, c.seconds, c.dt), c.expected, 1e-6)
            << c.from << " -> " << c.to << " over " << c.seconds << " by " << c.dt;
}

TEST_F(MusicPlayback, AChannelFadesInOverItsTimeAndStopsWhenFadedOut) {
    auto track = Load("ambient.ogg");
    ASSERT_TRUE(track);
    Music& music = Music::Of(engine);
    music.Play("ambient", track, true, 1, 1.0f);
    Run(0.5);
    // Half of a one-second fade; 0.03 allows for just under two frames of 1/60 = 0.0167.
    EXPECT_NEAR(music.Weight("ambient"), 0.5f, 0.03f);
    const StreamId id = music.StreamOf("ambient");
    EXPECT_NEAR(Silent().Stream(id)->volume, music.Weight("ambient"), 1e-6);
    Run(0.6);
    EXPECT_FLOAT_EQ(music.Weight("ambient"), 1);
    // The same track asked for again goes on where it is.
    music.Play("ambient", track, true, 1, 1.0f);
    EXPECT_EQ(music.StreamOf("ambient"), id);
    // The 0.6 s run next outlasts this half-second fade, after which the channel must have closed
    // its stream by itself.
    music.Stop("ambient", 0.5f);
    Run(0.6);
    EXPECT_FALSE(music.Playing("ambient"));
    EXPECT_EQ(Audio::Of(engine).streamCount(), 0u);
}

}  // namespace
}  // namespace sh::audiotest
