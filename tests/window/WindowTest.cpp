// The game window on a real OpenGL ES context (Mesa under Xvfb): shaders, what each screen
// shows, and SDL events standing in for the player's keys, mouse and fingers.
#include "WindowFixture.h"
#include "platform/locale/Language.h"

namespace sh::test {
namespace {

TEST_F(WindowTest, EveryShaderCompilesAndLinksOnTheDriver) {
    // The shaders are built against the OpenGL context that this window opens, so it has to come
    // before BuildProgram.
    Start();
    for (const ShaderSource& s : AllShaders()) {
        std::string error;
        const GLuint program = BuildProgram(s, error);
        // A failed build returns program 0 and puts the reason in error. The check does not stop
        // the loop, so one run names each shader the driver refuses.
        EXPECT_NE(program, 0u) << s.name << ": " << error;
        if (program) glDeleteProgram(program);
    }
}

TEST_F(WindowTest, ABrokenShaderReportsItsNameStageAndTheDriversLog) {
    Start();
    // The vertex half is borrowed from the working "ui" shader, so the undeclared name in the
    // fragment half is the one thing left to fail. That is why the message can be held to name the
    // fragment stage.
    const ShaderSource broken{"broken-test", FindShader("ui").vertex,
                              "#version 300 es\nvoid main() { undefinedThing = 1; }\n"};
    std::string error;
    EXPECT_EQ(BuildProgram(broken, error), 0u);
    EXPECT_NE(error.find("broken-test"), std::string::npos) << error;
    EXPECT_NE(error.find("fragment"), std::string::npos) << error;
    EXPECT_NE(error.find("undefinedThing"), std::string::npos) << error;  // the driver's words
}

TEST_F(WindowTest, EveryScreenShowsAPictureInLandscapeAndPortrait) {
    struct Case {
        const char* screen;
        const char* script;
    };
    const Case screens[] = {
        {"splash", "wait 0.5\n"},
        {"menu", "load Main\nwait 0.5\n"},
        {"play",
         "load Gameplay\nwait 0.2\nclick HUD/PopupGameStart/Panel/StartButton\n"
         "click HUD/PopupTasks/Panel/CloseButton\nwait 0.2\n"},
    };
    const Vec2 shapes[] = {{kWidth, kHeight}, {kHeight, kWidth}};
    for (const Vec2 shape : shapes)
        for (const Case& c : screens) {
            // Each pairing of shape and screen gets a game of its own on fresh data, six in all,
            // so no screen inherits what an earlier script clicked.
            Start(int(shape.x), int(shape.y));
            Run(c.script);
            const Picture p = Shot();
            EXPECT_EQ(p.width, int(shape.x));
            // DistinctColours samples one pixel in seven. A window that was merely cleared would
            // give a single colour, so more than 40 means a real picture was drawn.
            EXPECT_GT(p.DistinctColours(), 40) << c.screen << " at " << shape.x << "x" << shape.y;
            // Called by hand because Start replaces game_ before front_: without it the old front
            // end would outlive the game it was opened on. The test framework's own call at the
            // end then finds both pointers empty and does nothing.
            TearDown();
        }
}

TEST_F(WindowTest, TheMenuButtonsStayInsideAPortraitWindow) {
    // Width and height are swapped, giving a window 360 wide and 640 high. The right edge is
    // therefore held against kHeight and the top edge against kWidth below.
    Start(kHeight, kWidth);
    Run("load Main\nwait 0.5\n");
    // Every shown button of the menu lies inside the window, wherever the scaler put it.
    int buttons = 0;
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        // Stopping at an inactive object skips its whole subtree, so buttons on closed screens are
        // not measured.
        if (!o->activeInHierarchy()) return;
        if (o->GetComponent<Button>()) {
            ++buttons;
            const Vec4 r = WindowRect(o->Path());
            // WindowRect gives x, y, width, height. Half a pixel of slack on each side absorbs
            // rounding in the canvas scale.
            EXPECT_GE(r.x, -0.5f) << o->Path();
            EXPECT_LE(r.x + r.z, float(kHeight) + 0.5f) << o->Path();
            EXPECT_GE(r.y, -0.5f) << o->Path();
            EXPECT_LE(r.y + r.w, float(kWidth) + 0.5f) << o->Path();
        }
        for (const auto& c : o->children()) walk(c.get());
    };
    for (const auto& root : engine().roots()) walk(root.get());
    // With no button found the walk would check nothing and still pass.
    EXPECT_GT(buttons, 0);
}

TEST_F(WindowTest, ThePickupButtonIsDrawnWhereItsRectSaysInItsColour) {
    Start();
    Play();
    Run("set-active HUD/PickupButton true\n");
    const Image* image = Object("HUD/PickupButton")->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    Color expected = image->color;
    if (image->sprite) {
        // The sprite tints the colour; its middle is what the button's middle shows.
        int w = 0, h = 0, n = 0;
        const std::string file = engine().assets().FullPath(image->sprite->path);
        // The final 4 asks for four channels whatever the file holds, which the four-byte step to
        // the middle pixel relies on. For a 64 by 32 sprite that pixel starts at byte (16 * 64 +
        // 32) * 4 = 4224.
        unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr) << file;
        const unsigned char* mid = px + (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4;
        // The image's colour is multiplied by the sprite's, channel by channel: a red of 0.5 over
        // a sprite byte of 204 gives 0.5 * 204 / 255 = 0.4.
        expected = {expected.r * mid[0] / 255.f, expected.g * mid[1] / 255.f,
                    expected.b * mid[2] / 255.f, 1};
        // Freed after expected is worked out, because mid points into this buffer.
        stbi_image_free(px);
    }
    const Vec4 r = WindowRect("HUD/PickupButton");
    const Picture p = Shot();
    // Near the left and right ends of the middle row, clear of the label.
    for (const float fx : {0.12f, 0.88f}) {
        // No flip is needed here: both WindowRect and Picture::At count y from the bottom.
        const Color c = p.At(int(r.x + r.z * fx), int(r.y + r.w * 0.5f));
        EXPECT_NEAR(c.r, expected.r, 0.08f) << fx;
        EXPECT_NEAR(c.g, expected.g, 0.08f) << fx;
        EXPECT_NEAR(c.b, expected.b, 0.08f) << fx;
    }
    // Hidden again, the same pixels show something else.
    Run("set-active HUD/PickupButton false\n");
    // The allowed area is the button's rect grown by two pixels on each side, hence 4 on the width
    // and height, so that softened edges do not count as outside.
    const Difference d = Compare(p, Shot(), {r.x - 2, r.y - 2, r.z + 4, r.w + 4});
    // At least half the rect must change when the button goes: for a button of 100 by 40 pixels,
    // more than 2000.
    EXPECT_GT(d.changed, int(r.z * r.w * 0.5f));
    EXPECT_EQ(d.outside, 0);
}

// The task list's rows are drawn only inside their view: scrolling changes no pixel outside it
// and its scrollbar, though the rows run far below the panel.
TEST_F(WindowTest, TheTaskListScrollsInsideItsViewOnly) {
    Start();
    Play();
    // Play closed the task popup on its way in, so the list is opened again here.
    Run("click HUD/TasksButton\nwait-frames 2\n");
    const Vec4 view = WindowRect("HUD/PopupTasks/Panel/TaskContainer");
    const Vec4 bar = WindowRect("HUD/PopupTasks/Panel/TaskScrollbar");
    // One rect that spans the view and its scrollbar. The width runs from the view's left edge to
    // the bar's right edge, so the bar must stand to the right: a view at 100 and a bar at 300, 10
    // wide, give 210. The height is the taller of the two measured from the lower bottom edge,
    // which covers both when their bottoms line up.
    const Vec4 both{view.x, std::min(view.y, bar.y), bar.x + bar.z - view.x,
                    std::max(view.w, bar.w)};
    const Picture top = Shot();
    Run("press DownArrow\npress DownArrow\npress DownArrow\nwait-frames 2\n");
    const Difference d = Compare(top, Shot(), {both.x - 1, both.y - 1, both.z + 2, both.w + 2});
    // The floor of 5% of the view matters because a list that never moved would pass the outside
    // check too.
    EXPECT_GT(d.changed, int(view.z * view.w * 0.05f)) << "the rows did not move";
    EXPECT_EQ(d.outside, 0) << "rows were drawn outside the list's view";
}

// A pad's d-pad scrolls the list as the arrow keys do.
TEST_F(WindowTest, ThePadsDpadScrollsTheTaskList) {
    Start();
    Play();
    Run("click HUD/TasksButton\nwait-frames 2\n");
    const Scrollbar* bar = Object("HUD/PopupTasks/Panel/TaskScrollbar")->GetComponent<Scrollbar>();
    // A bar value of 1 is the top of the list. Starting anywhere else would make the check for a
    // lower value at the end meaningless.
    ASSERT_FLOAT_EQ(bar->value, 1);
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    SDL_PushEvent(&e);
    window().PumpEvents();
    // A frame runs between press and release so that the game sees the button held; e is then
    // reused, so the release names the same button.
    engine().RunFrames(1);
    e.type = SDL_CONTROLLERBUTTONUP;
    SDL_PushEvent(&e);
    window().PumpEvents();
    engine().RunFrames(1);
    EXPECT_LT(bar->value, 1) << "the d-pad did not scroll";
}

TEST_F(WindowTest, TaskTextGlyphsAreDrawnInsideTheLabelInLatinAndChinese) {
    Start();
    Play();
    const std::string label = "HUD/StartLevelText";
    Text* text = Object(label)->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    // Large white text makes glyph pixels differ clearly from what lies behind them; Compare
    // ignores a summed colour change below 0.06.
    text->color = {1, 1, 1, 1};
    text->fontSize = 40;
    // Each text as written: Chinese shows its source, and the Latin words have no translation.
    Language::Of(engine()).Set(LanguageCode::Chinese);
    const Vec4 r = WindowRect(label);
    for (const char* words : {"Sneak into the garden", "潜入邻居的花园"}) {
        text->text = "";
        // The emptied label is photographed afresh for each text, so the difference holds the
        // glyphs and not the previous words.
        const Picture blank = Shot();
        text->text = words;
        const Difference d = Compare(blank, Shot(), {r.x - 2, r.y - 2, r.z + 4, r.w + 4});
        // Glyphs take a fair share of a line of text, and nothing is drawn outside the label.
        EXPECT_GT(d.changed, 150) << words;
        EXPECT_EQ(d.outside, 0) << words;
    }
}

TEST_F(WindowTest, ObjectsAreDrawnWhenInViewAndNotWhenHiddenOrBehindTheCamera) {
    Start();
    Play();
    struct Case {
        const char* what;
        const char* object;
        Vec3 feet;
        // Yaw 0 looks along +z: from z 4.5 the neighbour at 7.5 is three units ahead, and from z
        // 2.1 the ball at 3.6 is one and a half ahead, with a pitch of 35 looking down at it. Yaw
        // 180 keeps the place and turns the back to them.
        float yaw, pitch;
        bool drawn;
    };
    // The neighbour starts at (4.3, 3, 7.5) in the study upstairs; the ball lies at
    // (-4.5, 0.3, 3.6) in the living room.
    const Case cases[] = {
        {"neighbour looked at", "Neighbour", {4.3f, 3, 4.5f}, 0, 0, true},
        {"neighbour behind the camera", "Neighbour", {4.3f, 3, 4.5f}, 180, 0, false},
        {"ball looked at", "Environment/House/Tasks/Ball", {-4.5f, 0, 2.1f}, 0, 35, true},
        {"ball behind the camera",
         "Environment/House/Tasks/Ball",
         {-4.5f, 0, 2.1f},
         180,
         35,
         false},
    };
    for (const Case& c : cases) {
        // Pose stops the game's clock, so the two shots below differ by the object's visibility
        // and not by movement. The zero expected for an object behind the camera depends on this.
        Pose(c.feet, c.yaw, c.pitch);
        GameObject* o = Object(c.object);
        o->SetActive(true);
        const Picture shown = Shot();
        o->SetActive(false);
        const Picture hidden = Shot();
        const Difference d = Compare(shown, hidden);
        if (c.drawn)
            EXPECT_GT(d.changed, 200) << c.what;
        else
            EXPECT_EQ(d.changed, 0) << c.what;
        // The cases share one game, so the object goes back before the next pose.
        o->SetActive(true);
    }
}

// Colours are baked into merged draws: the neighbour's parts (red torso, blue legs) share one
// streamed draw and must each keep their own colour, and the whole house stays a few dozen draws.
TEST_F(WindowTest, MergedDrawsKeepEachObjectsColourAndTheHouseTakesFewDraws) {
    Start();
    Play();
    Pose({4.3f, 3, 4.5f}, 0, 0);
    auto count = [](const Picture& p, auto&& match) {
        int n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) n += match(p.At(x, y)) ? 1 : 0;
        return n;
    };
    // Both tests compare channels by ratio, so shading does not upset them. A darkened red of
    // (0.5, 0.15, 0.1) passes, since 0.5 is above 2.5 * 0.15 = 0.375, while an orange of (0.5,
    // 0.3, 0.1) fails against 0.75.
    auto red = [](Color c) { return c.r > 0.35f && c.r > 2.5f * c.g && c.r > 2.5f * c.b; };
    auto blue = [](Color c) { return c.b > 0.2f && c.b > 1.6f * c.r && c.b > 1.3f * c.g; };
    const Picture shown = Shot();
    // Read while the neighbour is still active, so that his parts are included in the limit.
    EXPECT_LE(window().times().worldDrawCalls, 40);
    Object("Neighbour")->SetActive(false);
    const Picture hidden = Shot();
    // The house may have red and blue of its own. Taking away the count without the neighbour
    // leaves what he adds.
    EXPECT_GT(count(shown, red) - count(hidden, red), 200) << "the torso lost its red";
    EXPECT_GT(count(shown, blue) - count(hidden, blue), 100) << "the legs lost their blue";
}

TEST_F(WindowTest, ADownloadedPictureIsDrawnAndAScaledOrTurnedElementShrinksAboutItsPivot) {
    Start();
    Run("load Main\nwait 1\n");
    // The canvas sits on a root object because WindowRect takes its scale from a Canvas that has
    // no parent. Anchors at 0 and 1 with no extra size stretch it over the whole window, and the
    // sorting order lifts it above the menu.
    GameObject* top = engine().CreateObject("OnTop");
    auto* topRect = top->AddComponent<RectTransform>();
    topRect->anchorMin = Vec2(0, 0);
    topRect->anchorMax = Vec2(1, 1);
    topRect->sizeDelta = Vec2(0, 0);
    top->AddComponent<Canvas>()->sortingOrder = 100;
    GameObject* tile = engine().CreateObject("Tile", top->transform());
    tile->AddComponent<RectTransform>()->sizeDelta = Vec2(300, 300);
    // As a web download leaves it: pixels in memory, named by its address.
    auto picture = std::make_shared<Sprite>();
    picture->path = "http://127.0.0.1:1/tile.png";
    picture->width = picture->height = 2;
    // Four pixels of opaque green, four bytes each, fill the 2 by 2 picture.
    for (int i = 0; i < 4; ++i) picture->rgba.insert(picture->rgba.end(), {0, 255, 0, 255});
    tile->AddComponent<Image>()->sprite = picture;

    // Measured before the tile is scaled or turned, so the probe points stay put while the tile
    // changes under them.
    const Vec4 r = WindowRect("OnTop/Tile");
    const int cx = int(r.x + r.z / 2), cy = int(r.y + r.w / 2);
    // At 0.4 of the width from the centre the probe falls between the half-size edge at 0.25 and
    // the full edge at 0.5. For a tile 300 pixels wide that is 120, against edges at 75 and 150.
    const int outer = int(r.z * 0.4f);  // inside the rect, outside its half-size middle
    auto green = [](Color c) { return c.g > 0.9f && c.r < 0.1f && c.b < 0.1f; };
    Picture p = Shot();
    EXPECT_TRUE(green(p.At(cx, cy)));
    EXPECT_TRUE(green(p.At(cx + outer, cy)));
    EXPECT_TRUE(green(p.At(cx, cy + outer)));

    tile->transform()->localScale = Vec3(0.5f, 0.5f, 1);
    Run("wait-frames 1\n");
    p = Shot();
    EXPECT_TRUE(green(p.At(cx, cy)));
    EXPECT_FALSE(green(p.At(cx + outer, cy)));
    EXPECT_FALSE(green(p.At(cx, cy + outer)));

    // Turned 60 degrees about the up axis it is seen at half its width, its full height.
    tile->transform()->localScale = Vec3(1, 1, 1);
    // The cosine of 60 degrees is 0.5, so the sideways probe at 0.4 now misses the tile while the
    // upward one still hits it. The scale was put back first so that the turn alone accounts for
    // this.
    tile->transform()->localRotation = FromEuler(Vec3(0, 60, 0));
    Run("wait-frames 1\n");
    p = Shot();
    EXPECT_TRUE(green(p.At(cx, cy)));
    EXPECT_FALSE(green(p.At(cx + outer, cy)));
    EXPECT_TRUE(green(p.At(cx, cy + outer)));
    for (const auto& line : engine().logger().CapturedTexts())
        EXPECT_EQ(line.find("could not be decoded"), std::string::npos) << line;
}

TEST_F(WindowTest, AMissingTextureIsNamedWithItsObjectAndDrawnAsAPlaceholder) {
    Start();
    Play();
    Pose({-4.5f, 0, 2.1f}, 0, 35);
    MeshRenderer* ball = Object("Environment/House/Tasks/Ball")->GetComponent<MeshRenderer>();
    ASSERT_NE(ball, nullptr);
    // Enlarged so the ball covers enough pixels to count, and white so its own colour does not
    // tint the placeholder.
    ball->size = Vec3(1.2f);
    ball->color = {1, 1, 1, 1};
    ball->texture = "textures/no-such-file.png";
    // The shot comes before the log is searched, because the warning is expected once the ball has
    // been drawn. Both the file and the object must appear in the same line.
    const Picture p = Shot();
    bool named = false;
    for (const auto& line : engine().logger().CapturedTexts())
        named |= line.find("textures/no-such-file.png") != std::string::npos &&
                 line.find("Environment/House/Tasks/Ball") != std::string::npos;
    EXPECT_TRUE(named);
    // The placeholder's magenta shows somewhere on the ball.
    int magenta = 0;
    // Every second pixel both ways is a quarter of the picture, so 50 hits stand for about 200
    // pixels.
    for (int y = 0; y < p.height; y += 2)
        for (int x = 0; x < p.width; x += 2) {
            const Color c = p.At(x, y);
            // Magenta is red and blue well above green, at whatever brightness: (0.8, 0.1, 0.8)
            // passes, since 0.1 is under 0.4, and a grey fails because its green equals the
            // others.
            magenta += c.r > 0.35f && c.b > 0.35f && c.g < 0.5f * std::min(c.r, c.b);
        }
    EXPECT_GT(magenta, 50);
}

TEST_F(WindowTest, PushedKeyEventsMoveThePlayerAsTheScenarioKeysDo) {
    Start();
    Play();
    Run("key-down W\nwait-frames 30\nkey-up W\nwait-frames 2\n");
    // Copied out as a plain value, since the player goes with the game at TearDown.
    const Vec3 byScript = Object("Player")->transform()->position();
    TearDown();

    Start();
    Play();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    SDL_PushEvent(&e);
    // Events wait in SDL's queue until they are pumped, so the key must be taken in before the
    // frames that walk. The counts match the script's, 30 frames held and 2 after release, or the
    // positions could not be compared.
    window().PumpEvents();
    engine().RunFrames(30);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    window().PumpEvents();
    engine().RunFrames(2);
    const Vec3 byEvents = Object("Player")->transform()->position();
    // The player starts at (0, 0, -14). Without this check, two runs in which nobody moved would
    // agree perfectly.
    EXPECT_GT(glm::length(byScript - Vec3(0, 0, -14)), 0.5f);  // it did walk
    EXPECT_NEAR(glm::length(byEvents - byScript), 0, 1e-4f);
}

TEST_F(WindowTest, TouchTheStickToWalkAndTapHudButtonsAsTheScenarioDoes) {
    Start(kWidth, kHeight, true);
    Play();
    const Vec3 before = Object("Player")->transform()->position();
    // Takes window pixels counted from the top and turns them into the 0 to 1 fractions SDL uses
    // for fingers: x 120 of 640 becomes 0.1875.
    auto finger = [&](Uint32 type, long id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x / float(kWidth);
        e.tfinger.y = y / float(kHeight);
        SDL_PushEvent(&e);
        window().PumpEvents();
    };
    // The left half is the stick: lean it forward and walk.
    finger(SDL_FINGERDOWN, 1, 120, 250);
    // Touch y grows downwards, so going from 250 to 180 pushes the stick 70 pixels up, which is
    // forward. The x stays the same, so there is no sideways lean.
    finger(SDL_FINGERMOTION, 1, 120, 180);
    engine().RunFrames(30);
    finger(SDL_FINGERUP, 1, 120, 180);
    engine().RunFrames(2);
    EXPECT_GT(glm::length(Object("Player")->transform()->position() - before), 0.5f);
    // Checked with the finger already lifted: touch walking must not leave the W key held.
    EXPECT_FALSE(engine().input().GetKey(KeyCode::W));

    // A tap on the HUD's pause button pauses, as `click HUD/PauseButton` does.
    const Vec4 r = WindowRect("HUD/PauseButton");
    // WindowRect counts y from the bottom and finger events from the top, hence the flip.
    const float x = r.x + r.z / 2, y = float(kHeight) - (r.y + r.w / 2);
    finger(SDL_FINGERDOWN, 2, x, y);
    engine().RunFrames(1);
    finger(SDL_FINGERUP, 2, x, y);
    engine().RunFrames(2);
    // Both results are kept as plain values, because the second game, paused by the script,
    // replaces this one before they are compared.
    const bool pausedByTap = Object("HUD/PopupPause")->activeInHierarchy();
    const float scaleByTap = engine().clock().timeScale;
    TearDown();

    Start();
    Play();
    Run("click HUD/PauseButton\nwait-frames 2\n");
    // Equality alone would also hold if neither way had paused the game.
    EXPECT_TRUE(pausedByTap);
    EXPECT_EQ(Object("HUD/PopupPause")->activeInHierarchy(), pausedByTap);
    EXPECT_EQ(engine().clock().timeScale, scaleByTap);
}

TEST_F(WindowTest, AMouseOrAFingerDragsTheOptionsVolumeBar) {
    struct Case {
        const char* how;
        bool touch;
        float from, to;  // along the bar, 0 its left end and 1 its right
    };
    for (const Case c : {Case{"mouse", false, 0.5f, 0.25f}, Case{"finger", true, 0.8f, 0.1f}}) {
        SCOPED_TRACE(c.how);
        Start(kWidth, kHeight, c.touch);
        Play();
        Run("press Escape\nclick GameMenu/Main/Options\nwait-real 0.5\n");
        window().PumpEvents();  // the open menu frees the pointer
        const Vec4 r = WindowRect("GameMenu/Options/Sound");
        const float y = float(kHeight) - (r.y + r.w / 2);
        // Turns a fraction of the bar into a window x: for a bar at 200 that is 240 wide, 0.25
        // gives 260.
        auto at = [&](float t) { return r.x + r.z * t; };
        auto send = [&](Uint32 type, float x) {
            SDL_Event e{};
            e.type = type;
            if (type == SDL_FINGERDOWN || type == SDL_FINGERMOTION || type == SDL_FINGERUP) {
                e.tfinger.fingerId = 3;
                e.tfinger.x = x / float(kWidth);
                e.tfinger.y = y / float(kHeight);
            } else if (type == SDL_MOUSEMOTION) {
                e.motion.x = int(x);
                e.motion.y = int(y);
                // The held-button mask marks the motion as a drag rather than a bare pointer move.
                e.motion.state = SDL_BUTTON_LMASK;
            } else {
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = int(x);
                e.button.y = int(y);
            }
            SDL_PushEvent(&e);
            window().PumpEvents();
            engine().RunFrames(1);
        };
        auto* bar = Object("GameMenu/Options/Sound")->GetComponent<Slider>();
        send(c.touch ? SDL_FINGERDOWN : SDL_MOUSEBUTTONDOWN, at(c.from));
        // The press alone already moves the bar to the pointer, before there is any drag.
        EXPECT_NEAR(bar->value, c.from, 0.01f);
        send(c.touch ? SDL_FINGERMOTION : SDL_MOUSEMOTION, at(c.to));
        send(c.touch ? SDL_FINGERUP : SDL_MOUSEBUTTONUP, at(c.to));
        EXPECT_NEAR(bar->value, c.to, 0.01f);
        Run("click GameMenu/Options/Save\n");
        // Save has to be clicked first; this checks that the dragged value reached the store and
        // not just the bar.
        EXPECT_NEAR(game_->store().GetFloat("SliderSound"), c.to, 0.01f);
        TearDown();
    }
}

TEST_F(WindowTest, AMouseClickPressesTheMenuButtonUnderThePointer) {
    Start();
    Run("load Main\nwait 0.5\n");
    // A shown button that nothing covers; whatever is on top at its middle is what gets pressed.
    const float scale = Object("Canvas")->GetComponent<Canvas>()->ScaleFactor();
    GameObject* top = nullptr;
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        // Once a button is found, the remaining branches return at once.
        if (top || !o->activeInHierarchy()) return;
        // Agree closes the consent popup the menu opens under; a link button changes nothing
        // on screen.
        if (o->GetComponent<Button>() && o->name() == "AgreeButton") {
            const Vec4 r = WindowRect(o->Path());
            // RaycastUi is given canvas units, so window pixels are divided by the scale: at a
            // scale of 0.5, pixel 320 becomes 640. The hit may be a label inside a button, so the
            // search climbs its parents to the nearest Button.
            GameObject* hit = RaycastUi(engine(), Vec2(r.x + r.z / 2, r.y + r.w / 2) / scale);
            while (hit && !hit->GetComponent<Button>()) hit = hit->parent();
            if (hit) {
                top = hit;
                return;
            }
        }
        for (const auto& c : o->children()) walk(c.get());
    };
    for (const auto& root : engine().roots()) walk(root.get());
    ASSERT_NE(top, nullptr);
    Vec4 r;
    r = WindowRect(top->Path());
    const int x = int(r.x + r.z / 2), y = int(float(kHeight) - (r.y + r.w / 2));

    const auto before = Shown();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    // SDL_Event is a union, so it is cleared before it changes from a motion to a button event;
    // otherwise the motion's bytes would be read as button fields.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    window().PumpEvents();
    engine().RunFrames(1);
    // Asked while the button is still down, before the release below ends the press.
    EXPECT_EQ(EventSystem::Of(engine())->pressed(), top);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    window().PumpEvents();
    engine().RunFrames(1);
    // Gives the popup real time to finish closing before the list of shown objects is compared
    // with the one taken before the click.
    Run("wait-real 2\n");
    EXPECT_NE(Shown(), before) << top->Path() << " did nothing";
}

TEST_F(WindowTest, LosingFocusSavesUnsavedProgress) {
    Start();
    Play();
    PrefsStore& store = game_->store();
    store.SetInt("WindowFocusTest", 7);
    // The store has to be dirty beforehand, or the clean state at the end would prove nothing.
    ASSERT_TRUE(store.dirty());
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    // No frame runs after this, so the save must happen while the focus event itself is handled.
    window().PumpEvents();
    EXPECT_FALSE(store.dirty());
}

}  // namespace
}  // namespace sh::test
