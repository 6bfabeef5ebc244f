// The PC controls under a real X server: xdotool sends the game's mapped window real key and
// mouse events (XTest), which reach it through SDL and the input router as a player's would.
#include "WindowFixture.h"
#include "gameplay/HudControls.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sh::test {
namespace {

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (fgets(buffer.data(), int(buffer.size()), p)) out += buffer.data();
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

class Controls : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFailure()) return;
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
        shown_ = true;
        Start();
        Play();
        // The window's first line in the list; the last word of a multi-line answer is the
        // newest window of that name.
        id_ = Output("xdotool search --sync --onlyvisible --name '^Sneak House$' | tail -1");
        ASSERT_FALSE(id_.empty()) << "xdotool found no game window";
        Xdo("windowfocus --sync " + id_);
        Until([&] { return window().mouseLook(); }, "the view to take the mouse");
    }

    void Xdo(const std::string& args) {
        ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << "xdotool " << args;
    }
    // Frames (each pumps the window's events) until `done`, for at most about three seconds.
    template <class F>
    void Until(F done, const char* what) {
        for (int i = 0; i < 300 && !done(); ++i) {
            engine().RunFrames(1);
            if (!done()) SDL_Delay(10);
        }
        EXPECT_TRUE(done()) << "waited in vain for " << what;
    }
    // A window pixel (y down) at the middle of a UI object.
    std::string Middle(const std::string& path) {
        const Vec4 r = WindowRect(path);
        const int x = int(r.x + r.z / 2), y = int(float(window().height()) - (r.y + r.w / 2));
        return std::to_string(x) + " " + std::to_string(y);
    }
    void ClickOn(const std::string& path) {
        Xdo("mousemove --window " + id_ + " " + Middle(path) + " click 1");
    }
    bool Active(const std::string& path) { return Object(path)->activeInHierarchy(); }

    std::string id_;
};

TEST_F(Controls, APlainClickAnswersWhileThePointerIsFree) {
    // In play the mouse steers; held, Left Alt frees it and Tasks takes a plain click.
    Xdo("keydown Alt_L");
    Until([&] { return !window().mouseLook(); }, "Left Alt to free the pointer");
    ClickOn("HUD/TasksButton");
    Until([&] { return Active("HUD/PopupTasks"); }, "the task list to open");
    Xdo("keyup Alt_L");
    // An open popup keeps the pointer free without Alt, and its buttons answer a plain click.
    engine().RunFrames(3);
    EXPECT_FALSE(window().mouseLook());
    EXPECT_EQ(engine().clock().timeScale, 0.f);
    ClickOn("HUD/PopupTasks/Panel/CloseButton");
    Until([&] { return !Active("HUD/PopupTasks"); }, "Close to close the task list");
    Until([&] { return window().mouseLook(); }, "the view to take the mouse back");
}

TEST_F(Controls, ThePromptNamesTheKeyAndTheItemAndEPicksItUp) {
    // Inside the shed, the garden (the key's prerequisite) done.
    Run("set-active Neighbour false\nstore-set Task0 1\nset-position Player -7.4 0 -4.8\n"
        "wait-until active HUD/PickupButton 2s\n");
    ASSERT_TRUE(Active("HUD/PickupButton"));
    EXPECT_EQ(gameplay::LookPrompt(engine()), "E 拿起 Pick up: shed key");
    // Drawn under the crosshair: freeing the pointer takes the crosshair and the prompt away,
    // and nothing else on the screen changes.
    engine().RunFrames(1);
    const Picture with = Shot();
    Xdo("keydown Alt_L");
    Until([&] { return !window().mouseLook(); }, "Left Alt to free the pointer");
    const Picture without = Shot();
    Xdo("keyup Alt_L");
    const float w = float(kWidth), h = float(kHeight), u = std::min(w, h) / 720.f;
    const Difference d =
        Compare(with, without, {w / 2 - 310 * u, h / 2 - 100 * u, 620 * u, 115 * u});
    EXPECT_GT(d.changed, 300) << "no prompt under the crosshair";
    EXPECT_LT(d.outside, d.changed / 20);
    Until([&] { return window().mouseLook(); }, "the view to take the mouse back");

    ASSERT_TRUE(Active("HUD/PickupButton"));
    Xdo("key e");
    Until([&] { return !Active("Environment/Garden/ShedKey"); }, "E to take the shed key");
    EXPECT_EQ(game_->store().GetInt("Task1"), 1);
    EXPECT_EQ(gameplay::LookPrompt(engine()), "");
}

TEST_F(Controls, FocusMovedToAnotherWindowPausesAndComingBackDoesNotResume) {
    GameObject* neighbour = Object("Neighbour");
    SDL_Window* other = SDL_CreateWindow("Another program", 0, 0, 200, 200, SDL_WINDOW_SHOWN);
    ASSERT_NE(other, nullptr) << SDL_GetError();
    const std::string otherId =
        Output("xdotool search --sync --onlyvisible --name '^Another program$' | tail -1");
    ASSERT_FALSE(otherId.empty());
    Xdo("windowfocus --sync " + otherId);
    Until([&] { return Active("HUD/PopupPause"); }, "the pause popup");
    EXPECT_EQ(engine().clock().timeScale, 0.f);
    const Vec3 before = neighbour->transform()->position();
    engine().RunFor(1.0);
    EXPECT_LT(glm::length(neighbour->transform()->position() - before), 1e-4f)
        << "the neighbour walked on while paused";
    // Back in the game, it stays paused until the player says otherwise.
    Xdo("windowfocus --sync " + id_);
    engine().RunFrames(30);
    EXPECT_TRUE(Active("HUD/PopupPause"));
    EXPECT_EQ(engine().clock().timeScale, 0.f);
    SDL_DestroyWindow(other);
}

}  // namespace
}  // namespace sh::test
