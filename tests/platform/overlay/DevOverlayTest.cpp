// The developer overlay without a window: F1 toggles it, the object tree shows reflected field
// values, and the log panel keeps a bounded tail without taking lines a scenario waits for.
#include "platform/overlay/DevOverlay.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>

namespace sh {
namespace {

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class Overlay : public ::testing::Test {
protected:
    Overlay() { engine.logger().SetEcho(false); }
    void Frame() { overlay->Build(OverlayInput{}, OverlayStats{1.5, 0.5, 2, 12, 9}); }
    Engine engine;
    std::unique_ptr<DevOverlay> overlay;
};

TEST_F(Overlay, FieldsShowTheValuesSceneFilesWouldWrite) {
    GameObject* radio = GameObject::Create(engine, "Radio");
    auto* source = radio->AddComponent<AudioSource>();
    source->volume = 0.5f;
    source->loop = true;
    const auto lines = DescribeFields(*source);
    EXPECT_TRUE(Has(lines, "volume = 0.5")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "loop = true"));
    EXPECT_TRUE(Has(lines, "clip = null"));
}

TEST_F(Overlay, EachToggleFlipsItAndItBuildsGeometryOnlyWhenShown) {
    overlay = std::make_unique<DevOverlay>(engine);
    GameObject* house = GameObject::Create(engine, "House");
    GameObject::Create(engine, "Door", house->transform())->SetActive(false);
    Frame();
    EXPECT_FALSE(overlay->visible());
    EXPECT_EQ(overlay->drawData(), nullptr);
    for (bool shown : {true, false, true}) {
        overlay->Toggle();
        Frame();
        EXPECT_EQ(overlay->visible(), shown);
        ImDrawData* data = overlay->drawData();
        ASSERT_EQ(data != nullptr, shown);
        if (data) {
            EXPECT_GT(data->TotalVtxCount, 0);
        }
    }
    EXPECT_FALSE(overlay->WantsMouse()) << "the pointer is off every panel";
}

TEST_F(Overlay, TheLogPanelKeepsABoundedTail) {
    overlay = std::make_unique<DevOverlay>(engine);
    for (int i = 0; i < 500; ++i) log::EngineInfo("line " + std::to_string(i));
    Frame();
    ASSERT_EQ(overlay->logLines().size(), 400u);
    EXPECT_EQ(overlay->logLines().back(), "info: line 499");
    EXPECT_EQ(overlay->logLines().front(), "info: line 100");
}

// A scenario waits on its captured lines; the overlay must see them without taking them, in
// whichever order the two were started.
TEST_F(Overlay, AScenariosCapturedLogIsReadNotTaken) {
    for (bool captureFirst : {true, false}) {
        SCOPED_TRACE(captureFirst ? "capture, then overlay" : "overlay, then capture");
        engine.logger().ClearCapture();
        if (captureFirst) engine.logger().StartCapture();
        overlay = std::make_unique<DevOverlay>(engine);
        if (!captureFirst) engine.logger().StartCapture();
        log::EngineWarning("the neighbour saw you");
        log::Info("a game line");
        Frame();
        Frame();
        EXPECT_EQ(overlay->logLines(),
                  (std::deque<std::string>{"warning: the neighbour saw you", "info: a game line"}));
        EXPECT_EQ(engine.logger().CapturedTexts(),
                  (std::vector<std::string>{"the neighbour saw you", "a game line"}));
        overlay.reset();
    }
    log::Info("after the overlay went");  // its tap is gone: nothing calls into it
    EXPECT_EQ(engine.logger().CapturedTexts().size(), 3u);
}

}  // namespace
}  // namespace sh
