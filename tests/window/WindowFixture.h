// Shared set-up for the window's tests: a windowed game on a real OpenGL ES context (Mesa
// under Xvfb) with its window hidden and unpaced, and pictures read back from it.
#pragma once

#include "main/Game.h"
#include "main/WindowFrontEnd.h"
#include "main/scenario/Scenario.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Shaders.h"
#include "platform/render/Window.h"
#include "platform/store/PrefsStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

namespace sh::test {

inline constexpr int kWidth = 640, kHeight = 360;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom

    // y counted from the bottom, as the canvas counts it.
    Color At(int x, int yUp) const {
        const size_t i = (size_t(height - 1 - yUp) * size_t(width) + size_t(x)) * 4;
        return {rgba[i] / 255.f, rgba[i + 1] / 255.f, rgba[i + 2] / 255.f, 1};
    }
    int DistinctColours() const {
        std::set<uint32_t> seen;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4 * 7)
            seen.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
        return int(seen.size());
    }
};

// Pixels that differ between two pictures, and how many of them lie outside `allowed` (window
// pixels, y up, x y w h).
struct Difference {
    int changed = 0, outside = 0;
};
inline Difference Compare(const Picture& a, const Picture& b, Vec4 allowed = {0, 0, 1e9f, 1e9f}) {
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Color p = a.At(x, y), q = b.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < 0.06f) continue;
            ++d.changed;
            if (x < allowed.x || y < allowed.y || x > allowed.x + allowed.z ||
                y > allowed.y + allowed.w)
                ++d.outside;
        }
    return d;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!Window::DisplayAvailable(why)) {
            if (std::getenv("SH_NO_XVFB"))
                GTEST_SKIP() << "no display and Xvfb is not installed (scripts/setup installs "
                                "xvfb): the window tests cannot run";
            FAIL() << "no display although the test runs under Xvfb: " << why;
        }
    }

    // A windowed game on its own data, its window hidden and unpaced.
    void Start(int width = kWidth, int height = kHeight, bool touch = false) {
        GameOptions o;
        o.headless = false;
        o.dataDir = dir_.File("data");
        o.freshData = true;
        o.echoLog = false;
        o.assetsDir = test::AssetsDir();
        o.host.kind = hostKind_;
        game_ = std::make_unique<Game>(o);
        game_->engine().logger().StartCapture();
        WindowSettings s;
        s.window.width = width;
        s.window.height = height;
        s.window.hidden = !shown_;
        s.window.vsync = false;
        s.window.touch = touch;
        front_ = std::make_unique<WindowFrontEnd>();
        bool shaderFailed = false;
        ASSERT_TRUE(front_->Open(*game_, s, shaderFailed));
    }
    // The host the game starts with; a test of the game's own screens may want none, since the
    // desktop host's advert stand-in takes the taps over what it covers.
    HostKind hostKind_ = HostKind::Desktop;

    void TearDown() override {
        front_.reset();
        game_.reset();
    }

    void Run(const std::string& script) {
        std::ostringstream out;
        Scenario driver(*game_, out);
        const auto result = driver.RunText(script, "test");
        ASSERT_TRUE(result.ok) << (result.errors.empty() ? "" : result.errors[0]) << out.str();
    }
    // Into the play scene, past the start and task popups.
    void Play() {
        Run("load Gameplay\nwait 0.2\nclick HUD/PopupGameStart/Panel/StartButton\n"
            "click HUD/PopupTasks/Panel/CloseButton\nwait 0.1\n");
    }
    Picture Shot() {
        Picture p;
        p.rgba = window().ReadPixels(p.width, p.height);
        return p;
    }
    Window& window() { return *front_->window(); }
    // A key pressed and let go, as SDL reports it.
    void Key(SDL_Scancode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = key;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        window().PumpEvents();
    }
    // A click of the left button at a window pixel counted from the bottom, as the canvas does.
    void Click(float x, float yUp) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(x);
        e.button.y = int(float(window().height()) - yUp);
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        window().PumpEvents();
    }
    // One of the left button's presses, moves (held) or releases at a window pixel counted
    // from the bottom, as SDL reports it, and the frame that takes it in.
    void Mouse(Uint32 type, Vec2 windowUp) {
        SDL_Event e{};
        e.type = type;
        const int x = int(windowUp.x), y = int(float(window().height()) - windowUp.y);
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x, e.button.y = y;
        }
        SDL_PushEvent(&e);
        window().PumpEvents();
        engine().Frame(1.0 / 60);
    }
    // The scene and every object shown in it.
    std::set<std::string> Shown() {
        std::set<std::string> out{"scene " + engine().scenes().activeSceneName()};
        std::function<void(GameObject*)> walk = [&](GameObject* o) {
            if (!o->activeInHierarchy()) return;
            out.insert(o->Path());
            for (const auto& c : o->children()) walk(c.get());
        };
        for (const auto& root : engine().roots()) walk(root.get());
        return out;
    }
    Engine& engine() { return game_->engine(); }
    GameObject* Object(const std::string& path) {
        GameObject* o = engine().FindObject(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // A UI object's rect in window pixels, y up.
    Vec4 WindowRect(const std::string& path) {
        const RectTransform* rt = Object(path)->GetComponent<RectTransform>();
        const Canvas* canvas = nullptr;
        for (GameObject* o = rt->gameObject(); o && !canvas; o = o->parent())
            if (o->GetComponent<Canvas>() && !o->parent()) canvas = o->GetComponent<Canvas>();
        const float s = canvas ? canvas->ScaleFactor() : 1.f;
        const Vec4 r = rt->ScreenRect();
        return {r.x * s, r.y * s, r.z * s, r.w * s};
    }
    // Stands the player still at a place, looking along a yaw; time stops so nothing moves.
    void Pose(Vec3 feet, float yaw, float pitch = 0) {
        engine().clock().timeScale = 0;
        GameObject* player = Object("Player");
        player->transform()->SetPosition(feet);
        player->transform()->SetEulerAngles(Vec3(0, yaw, 0));
        Object("Player/CameraRig/Camera")->transform()->localRotation =
            FromEuler(Vec3(pitch, 0, 0));
    }

    bool shown_ = false;  // a mapped window, for tests that send it real X events
    test::TempDir dir_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<WindowFrontEnd> front_;
};

}  // namespace sh::test
