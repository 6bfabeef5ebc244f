// Footsteps by the tag of the ground below, silence elsewhere, and the running pitch.
#include "props/FootStepSound.h"

#include "PropsFixture.h"

namespace props_test {
namespace {

using sh::Json;
using sh::KeyCode;
using sh::Vec3;

// Five tagged floor tiles and an untagged one in a row along x, 2 m apart, and a walker whose
// ray starts half a metre above its feet.
class FootStepTest : public PropsFixture {
protected:
    // The clips are written before Build because the scene refers to them by file name. Each lasts
    // 0.3 s, and the timings in the tests below rest on that length.
    void SetUp() override {
        PropsFixture::SetUp();
        for (const char* name : {"metal", "wood", "grass", "grass2", "dirt", "water"})
            WriteClip(std::string(name) + ".wav", 0.3f);
        // The position in this list is the tile number that StandOn takes, and for tiles 0 to 4
        // also the number of the flag that goes up.
        const char* tags[] = {"Metal", "Tree", "Grass", "Dirt", "Water", "Untagged"};
        Json objects = Json::array();
        // Each tile is 0.1 high and centred at y = -0.05, so its top lies at y = 0, where the
        // walker stands. At 2 m wide the tiles meet without gaps: tile 1 covers x from 1 to 3.
        for (int i = 0; i < 6; ++i)
            objects.push_back({{"name", std::string("Floor") + tags[i]},
                               {"tag", tags[i]},
                               {"position", {i * 2, -0.05, 0}},
                               {"components", {{{"type", "BoxCollider"}, {"size", {2, 0.1, 2}}}}}});
        objects.push_back(Json::parse(R"({"name": "Walker", "components": [
            {"type": "AudioSource"},
            {"type": "FootStepSound", "RayGo": "Walker/Feet", "AS": "Walker:AudioSource",
             "clipsMetal": ["metal.wav"], "clipsTree": ["wood.wav"],
             "clipsGrass": ["grass.wav", "grass2.wav"], "clipsDirt": ["dirt.wav"],
             "clipsWater": ["water.wav"], "PitchWalk": 1, "PitchRun": 1.5}],
            "children": [{"name": "Feet", "position": [0, 0.5, 0]}]})"));
        Build({{"name", "t"}, {"objects", objects}});
        engine->RunFrames(1);
    }
    void StandOn(int tile) { Object("Walker")->transform()->SetPosition(Vec3(tile * 2, 0, 0)); }
    sh::AudioSource& source() { return Get<sh::AudioSource>("Walker"); }
    FootStepSound& steps() { return Get<FootStepSound>("Walker"); }
    // A stopped source and one without a clip both read as "silence", so the untagged tile can be
    // checked by the same comparison as the others.
    std::string Playing() {
        return source().isPlaying() && source().clip ? source().clip->path : "silence";
    }
};

TEST_F(FootStepTest, EachSurfaceStepsWithItsOwnClipsAndOtherGroundIsSilent) {
    struct Case {
        int tile;
        std::vector<std::string> clips;  // any of these
        int flag;                        // which flag is up, -1 none
    };
    const Case cases[] = {
        {0, {"metal.wav"}, 0}, {1, {"wood.wav"}, 1},  {2, {"grass.wav", "grass2.wav"}, 2},
        {3, {"dirt.wav"}, 3},  {4, {"water.wav"}, 4}, {5, {"silence"}, -1}};
    // The key stays down through all cases, so each StandOn after the first is a crossing from one
    // surface straight to the next.
    engine->input().PressKey(KeyCode::A);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        StandOn(c.tile);
        engine->RunFrames(1);
        const std::string playing = Playing();
        // Grass has two clips and either may be picked, so the test asks for membership in the
        // list, not for one name.
        EXPECT_NE(std::find(c.clips.begin(), c.clips.end(), playing), c.clips.end()) << playing;
        const int flags[] = {steps().go, steps().go1, steps().go2, steps().go3, steps().go4};
        // Exactly the flag of the current surface may be up. For the untagged tile c.flag is -1,
        // which no i equals, so all five must be 0.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(flags[i], i == c.flag ? 1 : 0) << "flag " << i;
    }
}

TEST_F(FootStepTest, ReleasingTheKeysStopsAtOnceAndStepsFollowOneAnother) {
    StandOn(1);
    engine->input().PressKey(KeyCode::W);
    engine->RunFrames(1);
    EXPECT_EQ(Playing(), "wood.wav");
    // Within one surface a step is never cut short; the next starts when it ends.
    engine->RunFrames(10);
    // Past the middle of the 0.3 s clip. The next 0.2 s run over its end, so a time below 0.15 s
    // after them means that a fresh step has begun.
    EXPECT_GT(source().time(), 0.15f);
    engine->RunFor(0.2);
    EXPECT_EQ(Playing(), "wood.wav");
    EXPECT_LT(source().time(), 0.15f);
    engine->input().ReleaseKey(KeyCode::W);
    engine->RunFrames(1);
    EXPECT_EQ(Playing(), "silence");
    // Letting go also takes the clip off the source; it does not merely stop it.
    EXPECT_FALSE(source().clip);
}

TEST_F(FootStepTest, ACrossingCutsTheOldStepForTheNewSurfaceInTheSameFrame) {
    StandOn(2);
    engine->input().PressKey(KeyCode::D);
    // Five frames bring the grass step well past 0.03 s, so the time check at the end can tell a
    // fresh step from a clip swapped in midway.
    engine->RunFrames(5);
    StandOn(0);
    engine->RunFrames(1);
    EXPECT_EQ(Playing(), "metal.wav");
    EXPECT_LT(source().time(), 0.03f);
}

TEST_F(FootStepTest, NoGroundWithinReachLetsTheStepPlayOutAndStartsNoOther) {
    StandOn(3);
    engine->input().PressKey(KeyCode::S);
    engine->RunFrames(1);
    // Still over the dirt tile and with S held: only the height changes, so the missing ground
    // alone accounts for what follows.
    Object("Walker")->transform()->SetPosition(Vec3(6, 3, 0));  // in the air
    engine->RunFrames(5);
    EXPECT_EQ(Playing(), "dirt.wav");
    // Longer than the whole 0.3 s clip, so a source still playing afterwards would have to be on a
    // second step.
    engine->RunFor(0.4);
    EXPECT_EQ(Playing(), "silence");
}

TEST_F(FootStepTest, PitchRunsOnlyWithLeftShiftAndWEvenStandingStill) {
    struct Case {
        std::vector<KeyCode> keys;
        float pitch;
    };
    const Case cases[] = {{{KeyCode::LeftShift, KeyCode::W}, 1.5f},
                          {{KeyCode::LeftShift, KeyCode::S}, 1.0f},
                          {{KeyCode::LeftShift, KeyCode::A}, 1.0f},
                          {{KeyCode::W}, 1.0f},
                          {{}, 1.0f}};
    for (const auto& c : cases) {
        // Neither PitchWalk nor PitchRun is 7, so the check shows that the pitch was written in
        // this frame and not left over from the last case.
        source().pitch = 7;
        for (KeyCode k : c.keys) engine->input().PressKey(k);
        engine->RunFrames(1);
        EXPECT_FLOAT_EQ(source().pitch, c.pitch);
        // Keys left down would leak into the next case: W kept from the first would turn Shift
        // with S into a run.
        for (KeyCode k : c.keys) engine->input().ReleaseKey(k);
        engine->RunFrames(1);
    }
    // Standing still with Shift and W released to Shift alone: walking pitch, and silence.
    engine->input().PressKey(KeyCode::LeftShift);
    // The walker has not been moved in this test and stands on the metal tile at x = 0, so the
    // silence comes from the lack of a movement key, not from the ground.
    engine->RunFrames(1);
    EXPECT_FLOAT_EQ(source().pitch, 1.0f);
    EXPECT_EQ(Playing(), "silence");
}

}  // namespace
}  // namespace props_test
