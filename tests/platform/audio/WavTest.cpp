// The WAV reader: the formats the game's sounds come in, and malformed files refused with a
// clear reason instead of a crash.
#include "AudioTestSupport.h"
#include "platform/core/Core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace sh::audiotest {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds WAV files byte by byte, sound ones and damaged ones, and checks what ParseWav makes of
// them. Put writes the low n bytes of a number, lowest first; the chunk and format builders stand
// on it, and Riff joins their output into a file whose size fields may be made to lie. One table
// feeds well-formed files to the decoding test, another feeds faulty files to the refusal test.
// The remaining tests sweep through cuts and damaged bytes, then load sounds through the asset
// store and a scene.
void Put(Bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// One chunk for Riff to write. The body is written whole even when the declared size says
// otherwise; without a declared size the true one is used.
struct Chunk {
    Chunk(std::string t, Bytes b, std::optional<uint32_t> d = {})
        : tag(std::move(t)), body(std::move(b)), declared(d) {}
    std::string tag;
    Bytes body;
    std::optional<uint32_t> declared;  // a size field that lies
};

// Leaving out riffSize gives a consistent file; passing one puts a false total in the header and
// changes nothing else.
Bytes Riff(const std::vector<Chunk>& chunks, std::optional<uint32_t> riffSize = {}) {
    Bytes inner;
    for (const Chunk& c : chunks) {
        inner.insert(inner.end(), c.tag.begin(), c.tag.end());
        Put(inner, c.declared.value_or(uint32_t(c.body.size())), 4);
        inner.insert(inner.end(), c.body.begin(), c.body.end());
        // Chunks start at even offsets, so an odd body gets a padding byte that its size field
        // does not count: a 5-byte body says 5 but takes up 6.
        if (c.body.size() & 1) inner.push_back(0);
    }
    Bytes out{'R', 'I', 'F', 'F'};
    // The total counts the four letters of WAVE and the chunks, but not RIFF and the size field
    // themselves. A 52-byte file therefore says 44.
    Put(out, riffSize.value_or(uint32_t(inner.size() + 4)), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

// Writes the plain 16-byte format body (2+2+4+4+2+2). A negative align means work it out from
// channels and bits, so 2 channels of 16 bits give 4. For 12 bits the division would give 1, which
// is why the 12-bit case passes 2 itself.
Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int align = -1) {
    Bytes b;
    Put(b, tag, 2);
    Put(b, channels, 2);
    Put(b, rate, 4);
    Put(b, uint64_t(rate) * channels * bits / 8, 4);
    Put(b, align >= 0 ? uint32_t(align) : uint32_t(channels * bits / 8), 2);
    Put(b, bits, 2);
    return b;
}

// The extensible header some editors write for 24-bit sound.
Bytes FmtExtensible(uint16_t subFormat, uint16_t channels, uint32_t rate, uint16_t bits) {
    Bytes b = Fmt(0xFFFE, channels, rate, bits);
    // The 22 bytes counted here are the valid bits (2), the channel mask (4) and the 16-byte
    // sub-format, whose first two bytes carry the format tag.
    Put(b, 22, 2);    // extension size
    Put(b, bits, 2);  // valid bits
    Put(b, channels == 2 ? 3 : 4, 4);
    Put(b, subFormat, 2);
    const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), guidTail, guidTail + 14);
    return b;
}

Bytes Pcm16(std::initializer_list<int16_t> samples) {
    Bytes b;
    // Negative samples go out in two's complement: -16384 becomes 0xC000, written as 00 C0.
    for (int16_t s : samples) Put(b, uint16_t(s), 2);
    return b;
}

// What a file must decode to. Here samples counts frames, not single values: six interleaved
// stereo values make 3.
struct ValidCase {
    const char* name;
    Bytes file;
    int channels, frequency, samples, bits;
    std::vector<float> want;  // the first samples, interleaved
    // Allows for the rounding of the stored format. One 8-bit step is 1/128, about 0.008, hence
    // 0.01 there, while 32-bit float must match exactly.
    float tolerance;
};
// GoogleTest finds this overload by argument lookup and prints the case's name on failure instead
// of the bytes of the struct.
void PrintTo(const ValidCase& c, std::ostream* os) {
    *os << c.name;
}

class ValidWav : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidWav, DecodesFormatAndSamples) {
    const ValidCase& c = GetParam();
    std::string error;
    auto clip = ParseWav(c.file.data(), c.file.size(), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_EQ(clip->frequency, c.frequency);
    EXPECT_EQ(clip->samples, c.samples);
    EXPECT_EQ(clip->bitsPerSample, c.bits);
    EXPECT_FLOAT_EQ(clip->length(), float(c.samples) / float(c.frequency));
    // Stops the test here if too few samples came back, as the loop below would read past the end
    // of the data.
    ASSERT_GE(clip->data.size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i)
        EXPECT_NEAR(clip->data[i], c.want[i], c.tolerance) << i;
}

// Reaches both ends of the range, so a sample that wraps at full scale would change sign and show
// up.
const std::vector<float> kRamp{0.f, 0.5f, -0.5f, 1.f, -1.f, 0.25f};

// In the extensible case the bytes 00 00 40 read as 0x400000, and 4194304 / 8388608 is 0.5. The
// odd-padding case puts a 5-byte LIST chunk before the format, so a reader that skips 5 bytes
// instead of 6 loses its place. A data chunk of zero bytes is a valid sound with no frames and
// length 0.
INSTANTIATE_TEST_SUITE_P(
    Formats, ValidWav,
    ::testing::Values(
        ValidCase{"pcm8_mono", MakeWav(kRamp, 1, 22050, 8), 1, 22050, 6, 8, kRamp, 0.01f},
        ValidCase{"pcm16_stereo", MakeWav(kRamp, 2, 44100, 16), 2, 44100, 3, 16, kRamp, 1e-4f},
        ValidCase{"pcm24_mono", MakeWav(kRamp, 1, 48000, 24), 1, 48000, 6, 24, kRamp, 1e-6f},
        ValidCase{"pcm32_stereo", MakeWav(kRamp, 2, 8000, 32), 2, 8000, 3, 32, kRamp, 1e-6f},
        ValidCase{"float32_stereo", MakeWav(kRamp, 2, 44100, 32, true), 2, 44100, 3, 32, kRamp,
                  0.f},
        ValidCase{"extensible_pcm24",
                  Riff({{"fmt ", FmtExtensible(1, 1, 48000, 24)},
                        {"data", {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}}}),
                  1,
                  48000,
                  2,
                  24,
                  {0.5f, -0.5f},
                  1e-6f},
        ValidCase{"other_chunks_and_odd_padding",
                  Riff({{"LIST", {'I', 'N', 'F', 'O', 'x'}},
                        {"fmt ", Fmt(1, 1, 8000, 16)},
                        {"data", Pcm16({16384, -16384, 0})},
                        {"fact", {3, 0, 0, 0}}}),
                  1,
                  8000,
                  3,
                  16,
                  {0.5f, -0.5f, 0.f},
                  1e-6f},
        ValidCase{"empty_data",
                  Riff({{"fmt ", Fmt(1, 2, 8000, 16)}, {"data", {}}}),
                  2,
                  8000,
                  0,
                  16,
                  {},
                  0.f}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    Bytes file;
    // A fragment the error must contain, so the rest of the message may be reworded freely.
    const char* says;
};
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenWav : public ::testing::TestWithParam<BadCase> {};

TEST_P(BrokenWav, IsRefusedWithAReason) {
    const BadCase& c = GetParam();
    std::string error;
    EXPECT_FALSE(ParseWav(c.file.data(), c.file.size(), error));
    EXPECT_NE(error.find(c.says), std::string::npos) << "error was: " << error;
}

// Cuts the bytes but leaves the size fields as they were, so the file promises more than it holds.
// A size above the current one would append zeros instead.
Bytes Truncated(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

// 52 bytes long: 12 of file header, 24 of format chunk, 16 of data chunk. A cut at 30 falls inside
// the format body, and dropping the last 3 bytes falls inside the samples.
const Bytes kGood = Riff({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", Pcm16({1, 2, 3, 4})}});

// Each case aims at one fault and keeps the rest plausible, so that the expected reason is the one
// reported. The tag "da" with its size makes 6 bytes, short of an 8-byte chunk header. Three
// 16-bit samples make 6 bytes, which is one and a half stereo frames of 4. A block align of 3
// contradicts the 4 that two 16-bit channels need.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenWav,
    ::testing::Values(
        BadCase{"empty_file", {}, "too short"},
        BadCase{"not_riff", Bytes{'O', 'g', 'g', 'S', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
                "not a RIFF/WAVE"},
        BadCase{"not_wave", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '},
                "not a RIFF/WAVE"},
        BadCase{"truncated_header", Truncated(kGood, 30), "cut short"},
        BadCase{"truncated_samples", Truncated(kGood, kGood.size() - 3), "cut short"},
        BadCase{"riff_size_too_small", Riff({{"fmt ", Fmt(1, 1, 8000, 16)}}, 2), "too small"},
        BadCase{"chunk_header_cut_off", Riff({{"fmt ", Fmt(1, 1, 8000, 16)}, {"da", {}}}),
                "cut off"},
        BadCase{"fmt_chunk_too_short", Riff({{"fmt ", Bytes(10, 1)}, {"data", {}}}),
                "fewer than the 16"},
        BadCase{"fmt_size_past_the_end", Riff({{"fmt ", Fmt(1, 1, 8000, 16), 4000}}),
                "'fmt ' chunk"},
        BadCase{"data_larger_than_the_file",
                Riff({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", Pcm16({1, 2}), 0x7FFFFFF0}}),
                "'data' chunk"},
        BadCase{"zero_channels", Riff({{"fmt ", Fmt(1, 0, 8000, 16)}, {"data", {}}}),
                "zero channels"},
        BadCase{"six_channels", Riff({{"fmt ", Fmt(1, 6, 8000, 16)}, {"data", {}}}),
                "only mono and stereo"},
        BadCase{"adpcm", Riff({{"fmt ", Fmt(2, 1, 8000, 4)}, {"data", {}}}),
                "unsupported sample format 2"},
        BadCase{"extensible_adpcm", Riff({{"fmt ", FmtExtensible(2, 1, 8000, 16)}, {"data", {}}}),
                "unsupported sample format 2"},
        BadCase{"pcm12", Riff({{"fmt ", Fmt(1, 1, 8000, 12, 2)}, {"data", {}}}), "12-bit PCM"},
        BadCase{"float64", Riff({{"fmt ", Fmt(3, 1, 8000, 64)}, {"data", {}}}), "64-bit float"},
        BadCase{"zero_rate", Riff({{"fmt ", Fmt(1, 1, 0, 16)}, {"data", {}}}), "sample rate 0"},
        BadCase{"wrong_block_align", Riff({{"fmt ", Fmt(1, 2, 8000, 16, 3)}, {"data", {}}}),
                "block align 3"},
        BadCase{"partial_frame", Riff({{"fmt ", Fmt(1, 2, 8000, 16)}, {"data", Pcm16({1, 2, 3})}}),
                "whole number of 4-byte frames"},
        BadCase{"no_fmt", Riff({{"data", Pcm16({1})}}), "no fmt chunk"},
        BadCase{"no_data", Riff({{"fmt ", Fmt(1, 1, 8000, 16)}}), "no data chunk"},
        BadCase{"two_fmt",
                Riff({{"fmt ", Fmt(1, 1, 8000, 16)}, {"fmt ", Fmt(1, 1, 8000, 16)}, {"data", {}}}),
                "two fmt chunks"}),
    [](const auto& info) { return std::string(info.param.name); });

// No damage to a file's bytes may read past its end or crash (the sanitizer build checks it).
TEST(Wav, EveryCutAndEveryDamagedByteIsSafe) {
    // Has an odd chunk with padding, a stereo format and samples, so the sweeps below pass over
    // each kind of field. It is 70 bytes long.
    const Bytes file = Riff({{"LIST", {'I', 'N', 'F', 'O', 'x'}},
                             {"fmt ", Fmt(1, 2, 8000, 16)},
                             {"data", Pcm16({1, 2, 3, 4, 5, 6})}});
    std::string error;
    for (size_t n = 0; n < file.size(); ++n) {
        // Copying the prefix makes the buffer end at the cut, where a sanitizer can notice a read
        // beyond it. A shorter length over the whole file would leave readable bytes there.
        Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(n));
        EXPECT_FALSE(ParseWav(cut.data(), cut.size(), error)) << n;
        EXPECT_FALSE(error.empty());
    }
    for (size_t i = 0; i < file.size(); ++i) {
        // As the top byte of a size field, 0x7F gives a huge positive number and 0xFF one that
        // would be negative if read as signed.
        for (uint8_t v : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0xFF)}) {
            Bytes bad = file;
            bad[i] = v;
            // Without this, a message left from an earlier pass could satisfy the check for a
            // reason below.
            error.clear();
            auto clip = ParseWav(bad.data(), bad.size(), error);
            // Damage to a sample or to the LIST text can leave a valid file, so success is
            // allowed, provided the data holds exactly frames times channels values.
            if (clip) {
                EXPECT_EQ(clip->data.size(), size_t(clip->samples) * size_t(clip->channels));
            } else {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

TEST(Wav, LoadedAsAnAssetAndReportedByPathInScenes) {
    TempDir dir;
    dir.Write("sfx/beep.wav", Tone(0.25));
    // The tone has 2000 frames, so a cut at 20 bytes ends long before its samples do.
    dir.Write("sfx/broken.wav", Truncated(Tone(0.25), 20));
    Engine engine(EngineConfig{.assetsDir = dir.path().string()});
    engine.logger().SetEcho(false);
    Audio::Install(engine);

    std::string error;
    auto beep = engine.assets().Load<AudioClip>("sfx/beep.wav", error);
    ASSERT_TRUE(beep) << error;
    EXPECT_EQ(beep->path, "sfx/beep.wav");
    EXPECT_FLOAT_EQ(beep->length(), 0.25f);
    EXPECT_EQ(engine.assets().Load<AudioClip>("sfx/beep.wav"), beep);  // shared

    EXPECT_FALSE(engine.assets().Load<AudioClip>("sfx/missing.wav", error));
    EXPECT_NE(error.find("no such sound file"), std::string::npos) << error;

    SceneLoader loader(engine.assets());
    BuiltScene built = loader.Build(Json::parse(R"({"objects": [{"name": "Door", "components": [
        {"type": "AudioSource", "clip": "sfx/broken.wav"}]}]})"),
                                    "house.json");
    // One broken clip must give exactly one problem; the assertion also guards the indexing below.
    // The text has to name the sound file, the kind of fault and the object using it.
    ASSERT_EQ(built.problems.size(), 1u);
    const std::string problem = built.problems[0].Format();
    EXPECT_NE(problem.find("sfx/broken.wav"), std::string::npos) << problem;
    EXPECT_NE(problem.find("bad WAV file"), std::string::npos) << problem;
    EXPECT_NE(problem.find("Door"), std::string::npos) << problem;
}

}  // namespace
}  // namespace sh::audiotest
