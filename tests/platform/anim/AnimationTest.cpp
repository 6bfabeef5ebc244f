// Clips: parsing with clear errors, linear and smooth curves, and the players that run them.
#include "platform/anim/Animation.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sh {
namespace {

// Three keys make a corner at time 1: x rises to 10 and then holds, while y holds at 0 and then
// rises to 4. The caller's text goes in as the "tangents" value.
Json Clip(const char* tangents) {
    return Json::parse(std::string(R"({"length": 2, "curves": [
        {"path": "", "property": "localPosition", "tangents": ")") +
                       tangents + R"(",
         "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [10, 0, 0]},
                  {"time": 2, "value": [10, 4, 0]}]}]})");
}

TEST(AnimationClip, LinearAndSmoothCurvesPassThroughEveryKey) {
    std::string error;
    auto linear = ParseAnimationClip(Clip("linear"), error);
    auto smooth = ParseAnimationClip(Clip("smooth"), error);
    ASSERT_TRUE(linear && smooth) << error;
    for (const auto* clip : {linear.get(), smooth.get()}) {
        const AnimationCurve& c = clip->curves[0];
        // Before the first key and after the last one the end values hold, without extrapolation:
        // -1 gives the value at 0, and 5 the value at 2.
        EXPECT_EQ(c.Evaluate(-1), Vec3(0));
        EXPECT_EQ(c.Evaluate(1), Vec3(10, 0, 0));
        EXPECT_EQ(c.Evaluate(5), Vec3(10, 4, 0));
    }
    EXPECT_NEAR(linear->curves[0].Evaluate(0.5f).x, 5, 1e-5);
    // Flat at the first key: the smooth curve starts slower than the straight line...
    EXPECT_LT(smooth->curves[0].Evaluate(0.1f).x, linear->curves[0].Evaluate(0.1f).x);
    // ...and keeps its slope through the middle key instead of turning a corner there.
    const float before = smooth->curves[0].Evaluate(0.999f).y;
    // y is sampled 0.001 either side of the key because y is the axis that goes from flat to
    // rising there.
    const float after = smooth->curves[0].Evaluate(1.001f).y;
    EXPECT_NEAR(before, 0, 0.01);
    EXPECT_GT(after, 0);
    EXPECT_LT(std::abs(after - before), 0.01);
}

TEST(AnimationClip, BrokenDescriptionsSayWhatIsWrong) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Every text here is valid JSON, so the errors come from the clip rules. The "colour" case has
    // an empty key list as well, yet the property is what gets reported: it is checked first. The
    // last case shows that equal key times are refused, not just falling ones.
    const Case cases[] = {
        {R"([])", "a clip is a JSON object"},
        {R"({"curves": []})", "'length' must be a number of seconds, 0 or more"},
        {R"({"length": 1})", "'curves' must be an array"},
        {R"({"length": 1, "curves": [{"property": "colour", "keys": []}]})",
         "curves[0]: unknown property 'colour' (localPosition, localEulerAngles or localScale)"},
        {R"({"length": 1, "curves": [{"property": "localScale", "keys": []}]})",
         "curves[0]: 'keys' must be a non-empty array"},
        {R"({"length": 1, "curves": [{"property": "localScale", "tangents": "steps",
             "keys": [{"time": 0, "value": [1, 1, 1]}]}]})",
         "curves[0]: tangents are 'linear' or 'smooth', not 'steps'"},
        {R"({"length": 1, "curves": [{"property": "localScale",
             "keys": [{"time": 0, "value": [1, 1]}]}]})",
         "curves[0].keys[0]: 'value' must be three numbers"},
        {R"({"length": 1, "curves": [{"property": "localScale",
             "keys": [{"time": 1, "value": [1, 1, 1]}, {"time": 1, "value": [2, 2, 2]}]}]})",
         "curves[0].keys[1]: key times must rise"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_EQ(ParseAnimationClip(Json::parse(c.json), error), nullptr);
        EXPECT_EQ(error, c.error);
    }
}

class AnimWorld : public ::testing::Test {
protected:
    // Declared before the engine, whose initialiser reads dir.path(); members are built in this
    // order and destroyed in reverse, so the folder also outlasts the engine.
    test::TempDir dir;
    // A frame is 0.1 s, so ten frames cover the 1-second clip.
    Engine engine{EngineConfig{.assetsDir = dir.path(), .frameTime = 0.1}};

    void SetUp() override {
        engine.logger().SetEcho(false);
        InstallAnimationClips(engine);
        std::ofstream(dir.File("swing.anim.json")) << R"({"length": 1, "curves": [
            {"path": "Leaf", "property": "localEulerAngles",
             "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]}]})";
    }
};

TEST_F(AnimWorld, APlayedClipRunsOnceOnItsObjectsChildThenStops) {
    GameObject* door = engine.CreateObject("Door");
    GameObject* leaf = engine.CreateObject("Leaf", door->transform());
    auto* anim = door->AddComponent<Animation>();
    anim->clip = engine.assets().Load<AnimationClip>("swing.anim.json");
    ASSERT_TRUE(anim->clip);
    // The name is the file name without ".anim.json".
    EXPECT_EQ(anim->clip->name, "swing");
    anim->Play();
    EXPECT_TRUE(anim->isPlaying());
    // 0.5 s of a turn from 0 to 90 degrees in 1 s: 45.
    engine.RunFrames(5);
    EXPECT_NEAR(leaf->transform()->localEulerAngles().y, 45, 1e-3);
    // Time scale 0 holds the clip where it is.
    Time::SetTimeScale(engine, 0);
    engine.RunFrames(5);
    EXPECT_NEAR(leaf->transform()->localEulerAngles().y, 45, 1e-3);
    Time::SetTimeScale(engine, 1);
    // 0.5 s + 0.6 s passes the clip's end at 1 s; the extra frame keeps rounding from leaving it
    // just short. The leaf stays at the last key's 90 degrees.
    engine.RunFrames(6);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(leaf->transform()->localEulerAngles().y, 90, 1e-3);
}

TEST_F(AnimWorld, AnimatorLoopsItsClipAtItsSpeed) {
    GameObject* fan = engine.CreateObject("Fan");
    engine.CreateObject("Leaf", fan->transform());
    auto* animator = fan->AddComponent<Animator>();
    animator->clip = engine.assets().Load<AnimationClip>("swing.anim.json");
    animator->speed = 2;
    engine.RunFrames(7);  // 1.4 clip seconds: into the second round
    // The Animator runs without a Play call. 7 frames x 0.1 s x speed 2 = 1.4 s, and the whole
    // round of 1 s is taken off.
    EXPECT_NEAR(animator->time(), 0.4f, 1e-4);
}

TEST_F(AnimWorld, AMissingOrBrokenClipFileIsAnAssetError) {
    std::ofstream(dir.File("broken.anim.json")) << "{ not json";
    std::string error;
    EXPECT_FALSE(engine.assets().Load<AnimationClip>("broken.anim.json", error));
    EXPECT_EQ(error.rfind("not valid JSON", 0), 0u) << error;
    // The same string is reused: this load replaces the text left by the one before.
    EXPECT_FALSE(engine.assets().Load<AnimationClip>("none.anim.json", error));
    EXPECT_EQ(error.rfind("no such animation clip", 0), 0u) << error;
}

}  // namespace
}  // namespace sh
