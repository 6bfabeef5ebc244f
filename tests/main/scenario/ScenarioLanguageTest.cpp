// The scenario language against a small world built in code: fingers that reach only what is
// on top, paths with sibling indexes, the look commands, the expect forms and their waits,
// and printing values no JSON writer would take.
#include "main/Game.h"
#include "main/scenario/Scenario.h"
#include "main/scenario/ScenarioRun.h"
#include "platform/kit/Kit.h"
#include "platform/store/PrefsStore.h"
#include "platform/ui/Ui.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"
#include "support/UiPieces.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace sh::test {

// A recorder with fields for the expect and field-set forms to read and write.
class ScenarioRecorder : public PointerRecorder {
    SH_COMPONENT(ScenarioRecorder, PointerRecorder)

    float speed = 0.1f;
    Ref<GameObject> other;
};

// Scripts name the component by this string, as in "Ui/Button:ScenarioTestRecorder", and not by
// the C++ class name. The field strings below are likewise the words that "expect field" and
// "field-set" take, so renaming one breaks the scripts in the tables.
SH_REFLECT(ScenarioRecorder, "ScenarioTestRecorder") {
    r.Field("speed", &ScenarioRecorder::speed);
    r.Field("other", &ScenarioRecorder::other);
}

namespace {

using Strings = std::vector<std::string>;

class ScenarioWorld : public ::testing::Test {
protected:
    // The initializers run in the order the members are declared, not in the order written here.
    // Options() already asks dir for a path, so dir has to be declared above game, and out above
    // the scenario that prints to it.
    ScenarioWorld() : game(Options()), scenario(game, out) {}

    // No first scene is started, so a test meets just the objects it builds or the scene its own
    // script loads. The data directory lies inside the test's TempDir, which keeps stored values
    // of one test out of the next.
    GameOptions Options() {
        GameOptions o;
        o.assetsDir = AssetsDir();
        o.dataDir = dir.File("data");
        o.echoLog = false;
        o.startFirstScene = false;
        return o;
    }

    // One canvas, 1280 by 720: a button, a card covered by a later sibling, a hidden button, a
    // button inside a group that lets the pointer through, and three rows of one name.
    void BuildUi() {
        GameObject* ui = GameObject::Create(game.engine(), "Ui");
        ui->AddComponent<Canvas>();
        ui->AddComponent<RectTransform>();
        Record(UiPicture("Button", ui, 100, 100, 200, 100));
        Record(UiPicture("Covered", ui, 500, 100, 200, 100));
        // Created after Covered and under the same parent, so it lies on top. It spans x 450 to
        // 750 and y 50 to 350, which takes in all of Covered, including its centre at 600, 150. It
        // has no recorder, so a tap that lands on it leaves the event list empty.
        UiPicture("Cover", ui, 450, 50, 300, 300);
        Record(UiPicture("Hidden", ui, 100, 400, 200, 100))->gameObject()->SetActive(false);
        GameObject* pass = UiRect("Pass", ui, 800, 0, 480, 720);
        pass->AddComponent<CanvasGroup>()->blocksRaycasts = false;
        Record(UiPicture("Ghost", pass, 100, 100, 200, 100));
        GameObject* list = UiRect("List", ui, 0, 600, 1280, 120);
        // The rows share one name and one rectangle, so just the index in a path tells them apart,
        // and the label's text shows which row a path found.
        for (const char* text : {"first", "second", "third"}) {
            GameObject* row = UiRect("Row", list, 0, 0, 100, 40);
            GameObject::Create(game.engine(), "Label", row->transform())
                ->AddComponent<Text>()
                ->text = text;
        }
    }
    // Every recorder writes to the one events list, so the order of events across objects and
    // fingers is kept. The recorder is returned so that a caller can go on to its object, as the
    // hidden button does.
    ScenarioRecorder* Record(GameObject* o) { return RecordPointer<ScenarioRecorder>(o, events); }

    // A player standing at the origin, facing +Z, with its camera 1.6 up.
    GameObject* BuildPlayer() {
        GameObject* player = GameObject::Create(game.engine(), "Player");
        player->AddComponent<PlayerInput>();
        GameObject* camera = GameObject::Create(game.engine(), "Camera", player->transform());
        camera->transform()->localPosition = Vec3(0, 1.6f, 0);
        // The control sits on the camera but is told which body belongs to it, which lets a look
        // turn the two apart: the body sideways, the camera up and down.
        camera->AddComponent<CameraControl>()->playerObj = player;
        return player;
    }

    // A script and part of the error it ends with, "" when it passes.
    struct LineCase {
        const char* line;
        const char* error;
    };
    // Runs each case's script on its own.
    void ExpectEach(std::span<const LineCase> cases) {
        // Only the script is separate for each case. The game, its store and its fields carry
        // over, so a case can see what an earlier one in the same table has set.
        for (const LineCase& c : cases) {
            SCOPED_TRACE(c.line);
            const std::string error = Run(c.line);
            // The empty text needs its own branch: find("") matches at 0 in any string, so a
            // script that failed would otherwise count as passed.
            if (*c.error)
                EXPECT_NE(error.find(c.error), std::string::npos) << error;
            else
                EXPECT_EQ(error, "");
        }
    }

    // The one error of a run, or "" when it passed.
    std::string Run(const std::string& script) {
        // Only the first error is returned. Should a run fail without giving one, at(0) throws and
        // the test fails instead of reading past the end.
        const ScenarioResult r = scenario.RunText(script);
        return r.ok ? "" : r.errors.at(0);
    }

    // The order of these members matters. They are built from the top down and destroyed from the
    // bottom up, so the scenario goes before the stream and the game it was given, and the
    // directory outlives the game that has its data there.
    TempDir dir;
    Game game;
    std::ostringstream out;
    Scenario scenario;
    Strings events;
};

// ---- the command table ----------------------------------------------------------------------

TEST(ScenarioCommandTable, ReadmeListsExactlyTheCommandsHelpPrints) {
    std::ifstream in(std::string(SH_TEST_FIXTURES_DIR) + "/../README.md");
    ASSERT_TRUE(in);
    std::stringstream readme;
    readme << in.rdbuf();
    const std::string text = readme.str();
    const size_t start = text.find("```\nScenario commands (");
    ASSERT_NE(start, std::string::npos) << "the README's scenario section has no command list";
    // The search starts 4 characters on, past the opening fence and its newline, or it would find
    // the opening fence again. The same 4 is taken off below, which leaves the text between the
    // fences, including the newline ahead of the closing one.
    const size_t end = text.find("```", start + 4);
    EXPECT_EQ(text.substr(start + 4, end - start - 4), Scenario::Help())
        << "paste `sneakhouse --help`'s scenario list into the README";
}

// ---- fingers --------------------------------------------------------------------------------

struct ReachCase {
    const char* script;
    const char* error;  // part of the error, "" when the script passes
    // The full list in order. For a refused script it also shows that nothing was sent before the
    // refusal.
    Strings events;
};

TEST_F(ScenarioWorld, FingersReachOnlyWhatIsShownAndOnTop) {
    const ReachCase cases[] = {
        {"tap Ui/Button",
         "",
         {"Button:enter", "Button:down", "Button:up", "Button:click", "Button:exit"}},
        {"tap 150 150",
         "",
         {"Button:enter", "Button:down", "Button:up", "Button:click", "Button:exit"}},
        {"tap Ui/Covered", "'Ui/Covered' is covered by 'Ui/Cover'", {}},
        {"tap 550 150", "", {}},  // the cover takes it
        {"tap Ui/Pass/Ghost", "nothing takes the pointer at the centre of 'Ui/Pass/Ghost'", {}},
        {"click Ui/Covered", "is covered by 'Ui/Cover'", {}},
        {"click Ui/Covered --force",
         "",
         {"Covered:enter", "Covered:down", "Covered:up", "Covered:click", "Covered:exit"}},
        {"click Ui/Hidden", "'Ui/Hidden' is hidden", {}},
        {"pointer-down Ui/Pass/Ghost", "add --force", {}},
        {"pointer-down --force Ui/Pass/Ghost", "", {"Ghost:down"}},
        {"pointer-enter Ui/Button", "", {"Button:enter"}},
        // The first finger holds the button while the second taps the same place and lifts.
        {"pointer Ui/Button\nkey-down Mouse0\nwait-frames 1\ntap2 Ui/Button\nkey-up Mouse0\n"
         "wait-frames 1",
         "",
         {"Button:enter", "Button:down", "Button:enter", "Button:down", "Button:up", "Button:click",
          "Button:exit", "Button:up", "Button:click", "Button:exit"}},
        {"pointer2-down Ui/Button\npointer2-down Ui/Button",
         "already down",
         {"Button:enter", "Button:down"}},
        {"pointer2-up", "the second finger is not down", {}},
    };
    // The interface is built once for all cases, so each pass has to leave the pointer and the
    // second finger as it found them.
    BuildUi();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        events.clear();
        // The added line moves the mouse pointer off the canvas, so the next case starts with
        // nothing under it. It also produces the last "Button:exit" of the two-finger case, whose
        // own script never moves the mouse away; the earlier exit there belongs to the second
        // finger.
        const std::string error = Run(std::string(c.script) + "\npointer -1000 -1000\n");
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
        EXPECT_EQ(events, c.events);
        // This runs after the comparison so that its events stay out of the case's list, and the
        // next pass clears them. Where the second finger is already up the command fails, and that
        // error is deliberately ignored.
        Run("pointer2-up");  // a case that left the second finger down lifts it
    }
}

// ---- paths ----------------------------------------------------------------------------------

TEST_F(ScenarioWorld, PathsNameASiblingByItsIndexAmongNamesakes) {
    BuildUi();
    struct Case {
        const char* path;
        const char* text;  // the row's label, or null for no object
    };
    // An index counts from 0 among siblings of the same name, and a name without one means the
    // first. With three rows, Row[2] is the last and Row[3] finds nothing; List[1] finds nothing
    // because there is a single List. An index that is no number and an empty step also give null.
    const Case cases[] = {
        {"Ui/List/Row/Label", "first"},
        {"Ui/List/Row[0]/Label", "first"},
        {"Ui/List/Row[2]/Label", "third"},
        {"Ui/List/Row[3]/Label", nullptr},
        {"Ui/List[1]/Row/Label", nullptr},
        {"Ui/List/Row[x]/Label", nullptr},
        {"Ui//Row", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        GameObject* o = FindPath(game.engine(), c.path);
        if (!c.text) {
            EXPECT_EQ(o, nullptr);
            continue;
        }
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GetComponent<Text>()->text, c.text);
    }
    // Switching a row off must not renumber the others. If inactive rows were skipped, Row[1]
    // would now mean the third row, which is active, and Row[2] would find nothing.
    EXPECT_EQ(Run("expect text Ui/List/Row[1]/Label second\nset-active Ui/List/Row[1] false\n"
                  "expect inactive Ui/List/Row[1]\nexpect active Ui/List/Row[2]"),
              "");
    // FindPath gives null for a malformed path and for a missing object alike; a script's error
    // tells the two apart.
    EXPECT_NE(Run("expect active Ui/List/Row[x]").find("is not an object path"), std::string::npos);
}

// ---- looking --------------------------------------------------------------------------------

TEST_F(ScenarioWorld, TurnToFacesThePointThroughMouseMovesOverSeveralFrames) {
    GameObject* player = BuildPlayer();
    game.engine().Frame();
    // Read after the frame above, so that only frames run by the turn are counted.
    const int64_t before = game.engine().clock().frameCount;
    // Behind and a little above the camera: a half turn and a tilt upwards.
    ASSERT_EQ(Run("turn-to -1 2.6 -10"), "");
    EXPECT_GE(game.engine().clock().frameCount - before, 5) << "a half turn is not one jump";
    const Transform* camera = game.engine().FindObject("Player/Camera")->transform();
    // The camera is at (0, 1.6, 0), so the wanted direction is (-1, 1, -10) made unit length. A
    // dot product above 0.9999 means the view is less than one degree off.
    const Vec3 want = glm::normalize(Vec3(-1, 2.6f, -10) - camera->position());
    EXPECT_GT(glm::dot(camera->forward(), want), 0.9999f);
    EXPECT_NEAR(glm::dot(player->transform()->forward(), Vec3(0, 1, 0)), 0, 1e-4)
        << "only the camera tilts; the body stays upright";

    // One look delta of 100 units at 0.15 degrees each turns the body 15 degrees to the right.
    ASSERT_EQ(Run("turn-to 0 1.6 10\nlook 100 0"), "");
    EXPECT_EQ(Run("expect rotation Player 0 15 0 0.3"), "");

    // With its input component off the player ignores the mouse, while the target to the side
    // still needs a large turn. The command has to give up with an error here instead of trying
    // for ever.
    player->GetComponent<PlayerInput>()->SetEnabled(false);
    EXPECT_NE(Run("turn-to 10 1.6 0").find("the view does not turn"), std::string::npos);
}

TEST_F(ScenarioWorld, WalkToWalksByTheKeysAndStopsAtAWall) {
    // The buttons are tapped and the player is placed before any walking, in a run of its own, so
    // that a failure here is told apart from a failed walk and the line numbers below start from
    // 1.
    ASSERT_EQ(Run("load Gameplay\nwait 0.2\ntap HUD/PopupGameStart/Panel/StartButton\n"
                  "tap HUD/PopupTasks/Panel/CloseButton\nset-position Player 3 0 -12\n"
                  "wait-frames 1"),
              "");
    // walk-to takes x and z, and the position is then checked to within 0.15. The second walk
    // keeps x at 5 and heads from z -11 to -6, into the fence. It is the fourth line of the
    // script, hence "scenario:4" in the expected error.
    const std::string walked =
        Run("walk-to 5 -11\nexpect position Player 5 0 -11 0.15\nmark\n"
            "walk-to 5 -6");
    EXPECT_NE(walked.find("scenario:4: walking got stuck at ("), std::string::npos)
        << "the fence stands between; " << walked;
    // Held keys outlast a run, so a key still down after the failed walk would show up here as
    // movement.
    EXPECT_EQ(Run("expect velocity Player 0 0 0"), "") << "W is let go when the walk ends";
}

TEST_F(ScenarioWorld, SeedInAFileReseedsTheGamesRandomSource) {
    // A separate generator with the same seed gives the number to expect, drawn with the same
    // range as the game's.
    Random expected(42);
    const int want = expected.Range(0, 1 << 30);
    // By the second pass the game's generator has already been drawn from, so a match shows that
    // the seed resets its state. The seed is the script's last line, which leaves no frame between
    // it and the draw.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(Run("wait-frames 3\nseed 42"), "");
        EXPECT_EQ(game.engine().random().Range(0, 1 << 30), want) << "run " << run;
    }
    for (const char* bad : {"seed -1", "seed 1.5", "seed many"})
        EXPECT_NE(Run(bad).find("expected a seed"), std::string::npos) << bad;
}

// ---- expectations ---------------------------------------------------------------------------

TEST_F(ScenarioWorld, ExpectFormsCheckStateOfEveryKind) {
    BuildUi();
    BuildPlayer();
    GameObject* o = game.engine().FindObject("Ui/Button");
    o->transform()->SetPosition(Vec3(1, 2, 3));
    // The cases run in order on one world: "other" starts as null, is pointed at the cover,
    // survives a bad path as an error, and is cleared again. The optional last number of a
    // position is its tolerance: being 0.2 off fails by default and passes with 0.25.
    const LineCase cases[] = {
        {"expect position Ui/Button 1 2 3", ""},
        {"expect position Ui/Button 1 2 3.2", "expected (1.000000, 2.000000, 3.200000)"},
        {"expect position Ui/Button 1 2 3.2 0.25", ""},
        {"expect rotation Ui/Button 0 360 0", ""},
        {"expect rotation Ui/Button 0 90 0", "degrees from (0.000000, 90.000000, 0.000000)"},
        {"expect velocity Player 0 0 0", "has no Rigidbody or PlayerController"},
        {"expect enabled Ui/Button:ScenarioTestRecorder true", ""},
        {"expect enabled Ui/Button:ScenarioTestRecorder false", "is enabled, expected disabled"},
        {"expect enabled Ui/Button:ScenarioTestRecorder maybe", "expected true or false"},
        // A float field read back as a double still equals the number as written.
        {"expect field Ui/Button:ScenarioTestRecorder speed 0.1", ""},
        {"expect field Ui/Button:ScenarioTestRecorder speed 0.2", "speed is 0.10000000149"},
        {"expect field Ui/Button:RectTransform sizeDelta [200, 100]", ""},
        {"expect field Ui/Button:ScenarioTestRecorder other null", ""},
        {"field-set Ui/Button:ScenarioTestRecorder other \"Ui/Cover\"\n"
         "expect field Ui/Button:ScenarioTestRecorder other \"Ui/Cover\"",
         ""},
        {"field-set Ui/Button:ScenarioTestRecorder other \"Ui/Nowhere\"",
         "dangling reference: no object at 'Ui/Nowhere'"},
        {"field-set Ui/Button:ScenarioTestRecorder other null\n"
         "expect field Ui/Button:ScenarioTestRecorder other null",
         ""},
        {"field-set Ui/Button:ScenarioTestRecorder speed \"fast\"", "speed"},
        {"store-set Key 2\nstore-set Name \"Ann\"\nstore-set Volume 0.5\nexpect store Key 2\n"
         "expect store Name \"Ann\"\nexpect store Volume 0.5",
         ""},
        {"store-set Key [1]", "integers, numbers and texts, not [1]"},
        {"store-set Key {", "expected a JSON value"},
        {"expect nonsense", "unknown expectation 'nonsense'"},
    };
    ExpectEach(cases);
}

// A started JVM leaves the process in the user's C locale; what a scenario reads and prints
// keeps its decimal point there, so the same scripts pass on a German desktop.
TEST_F(ScenarioWorld, NumbersReadAndPrintTheSameUnderACommaLocale) {
    BuildUi();
    game.engine().FindObject("Ui/Button")->transform()->SetPosition(Vec3(1.5f, 2, 3));
    CommaLocale comma;
    // Without the locale every case below would pass in the ordinary one and prove nothing, so a
    // missing locale fails the test.
    ASSERT_TRUE(comma.active()) << "no de_DE.UTF-8 locale on this machine; scripts/setup makes it";
    // A reader that follows the locale stops at the point and takes "1.5" as 1, so the first case
    // would fail against an object at 1.5. The cases that expect an error check the printing side,
    // where such a locale would give "1,500000".
    const LineCase cases[] = {
        {"expect position Ui/Button 1.5 2 3", ""},
        {"expect position Ui/Button 1 2 3", "is at (1.500000, 2.000000, 3.000000)"},
        {"expect position Ui/Button 1 2 3 0.25", "within 0.250000"},
        {"expect rotation Ui/Button 0 90 0", "is turned (0.000000, 0.000000, 0.000000), 89.99"},
        {"expect timescale 0.5", "time scale is 1.000000, expected 0.5"},
        {"wait-until inactive Ui/Button 0.25s", "waited 0.250000 s"},
        {"expect field Ui/Button:ScenarioTestRecorder speed 0.2", "speed is 0.10000000149"},
        {"store-set Volume 0.5\nexpect store Volume 0.5", ""},
    };
    ExpectEach(cases);
}

TEST_F(ScenarioWorld, LogAndHostCountsStartAtTheMark) {
    log::Info("door opened");
    log::Info("door opened");
    // Before any mark, lines logged ahead of the script count too. After the mark the same two
    // lines no longer do.
    EXPECT_EQ(Run("expect log-count 2 door opened\nmark\nexpect no-log door opened\n"
                  "expect log-count 0 door"),
              "");
    log::Info("door opened");
    // The mark was set by the earlier run and still holds in this one, so the count is 1 and not
    // 3.
    EXPECT_EQ(Run("expect log door opened\nexpect log-count 1 door opened"), "");
    EXPECT_NE(Run("expect log-count 2 door opened").find("1 log line(s) since the mark"),
              std::string::npos);

    ASSERT_NE(game.host(), nullptr);
    ASSERT_TRUE(game.host()->CallVoid("ADShowChaPing").ok());
    EXPECT_EQ(Run("expect host-call ADShowChaPing 1\nmark\nexpect host-call ADShowChaPing 0"), "");
    // Without a number the form asks for at least one call, so it fails when the mark has just set
    // the count to 0.
    EXPECT_NE(Run("expect host-call ADShowChaPing").find("0 time(s) since the mark"),
              std::string::npos);
}

TEST_F(ScenarioWorld, WaitUntilRunsFramesUntilTheFormHolds) {
    BuildUi();
    // The host answers a reward advert after its delay; the wait sees the message arrive.
    ASSERT_EQ(Run("host-delay 0.5"), "");
    ASSERT_TRUE(game.host()->CallVoid("ADShowReward", "Reward").ok());
    // The clock is read after the call, when part of the 500 ms delay may already be gone, which
    // is why the check below asks for 450 ms.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run("wait-until host-message AdEmpty ReceiveRewardFromAndroid Reward 3s"), "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450))
        << "a wait on the host keeps to the wall clock";

    const LineCase cases[] = {
        {"wait-until active Ui/Button 1s", ""},
        {"wait-until inactive Ui/Button 0.5s", "waited 0.5"},
        {"wait-until active Ui/Nowhere 0.2s", "no object at 'Ui/Nowhere'"},
        // A form that can never hold ends the wait at once.
        {"wait-until enabled Ui/Button:ScenarioTestRecorder perhaps 100s",
         "expected true or false"},
        {"wait-until sunrise 1s", "unknown expectation 'sunrise'"},
    };
    ExpectEach(cases);
}

// Each of these played for ever: a wait has the bound --frames and --seconds have.
TEST_F(ScenarioWorld, WaitsBeyondTheRunsBoundAreRefusedAtOnce) {
    BuildUi();
    // 1e308 is still a finite double and 2000000000 still fits a 32-bit int, so neither is refused
    // for failing to parse; it takes an explicit upper bound.
    const LineCase cases[] = {
        {"wait 1e308", "expected seconds from 0 to"},
        {"wait-real 1e308", "expected seconds from 0 to"},
        {"wait 1000001", "got '1000001'"},
        {"wait-until inactive Ui/Button 1e308s", "got '1e308s'"},
        {"wait-frames 2000000000", "expected a frame count from 0 to 100000000"},
    };
    ExpectEach(cases);
}

TEST_F(ScenarioWorld, WaitRealKeepsToTheWallClockWhileFramesRun) {
    const double before = game.engine().clock().unscaledTime;
    const int64_t frames = game.engine().clock().frameCount;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run("wait-real 0.3"), "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // The small allowance covers rounding in the summed frame times. The 18 frames asked for below
    // are 0.3 seconds at 60 frames a second.
    EXPECT_GE(game.engine().clock().unscaledTime - before, 0.3 - 1e-6);
    EXPECT_GE(game.engine().clock().frameCount - frames, 18) << "frames keep running";
}

// ---- printing what no JSON writer takes -----------------------------------------------------

TEST_F(ScenarioWorld, FailureOfAVeryDeepValuePrintsItCutShort) {
    BuildUi();
    // The value is 100000 arrays deep and 200000 characters long, so printing it in full would
    // need that many nested levels. An error below 1000 characters shows that it was cut.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string error = Run("expect field Ui/Button:ScenarioTestRecorder speed " + deep);
    EXPECT_NE(error.find("speed is 0.10000000149011612, expected [[[["), std::string::npos)
        << error.substr(0, 300);
    EXPECT_NE(error.find("[...]"), std::string::npos);
    EXPECT_LT(error.size(), 1000u);
}

TEST_F(ScenarioWorld, StoredTextsThatAreNotUtf8PrintWithTheirBytesEscaped) {
    // The bytes 0xFF and 0xFE never occur in UTF-8. The "!" also ends the last escape, since a hex
    // escape runs on for as long as hex digits follow.
    game.store().SetString("name", "Ann\xff\xfe!");
    game.store().SetString("note", "line\n\"quoted\"");
    EXPECT_EQ(Run("print store"), "");
    EXPECT_NE(out.str().find(R"("name": "Ann\xFF\xFE!")"), std::string::npos) << out.str();
    // The expected texts are raw strings, so \n here is a backslash and an n: the stored newline
    // must be printed as an escape and must not break the line.
    EXPECT_NE(out.str().find(R"("note": "line\n\"quoted\"")"), std::string::npos) << out.str();
    EXPECT_NE(Run("expect store name \"Ann\"").find(R"(store name is "Ann\xFF\xFE!")"),
              std::string::npos);
    EXPECT_NE(Run("expect no-store name").find(R"(holds name = "Ann\xFF\xFE!")"),
              std::string::npos);
    // The same escaping has to hold in every message that shows a stored value: a mismatch, a key
    // that should be absent, and the list of a store that should be empty.
    EXPECT_NE(Run("expect store-empty").find(R"(\xFF\xFE)"), std::string::npos);
}

}  // namespace
}  // namespace sh::test
