// The event system: which target the pointer hits, and the enter / leave / down / up / click
// sequences it sends along pointer paths.
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace sh::uitest {

namespace {
// Sends pointer input through a live engine and checks which object is hit and which events
// arrive, in exact order. The hit cases ask RaycastUi directly about one standard scene that each
// case may alter. The later tests attach recorders that append "name:event" strings to a shared
// list, and button listeners add their own entries to the same list. Input reaches the event
// system either through engine.input() followed by a frame, or at once through ClickByPath and
// MovePointer. The component here fails on purpose, for the last test.
class ThrowOnDown : public Component, public IPointerDownHandler {
    SH_COMPONENT(ThrowOnDown, Component)
    void OnPointerDown(const PointerEventData&) override { throw std::runtime_error("boom"); }
};
}  // namespace
// The registered name shows up in the log line the last test expects. Nothing else is registered,
// as the handler is reached through its interface.
SH_REFLECT(ThrowOnDown, "UiTestThrowOnDown") {}

namespace {

using Strings = std::vector<std::string>;

// ---- hit order ------------------------------------------------------------------------------

struct HitCase {
    // May hold spaces and punctuation; the lambda at the end of the suite turns it into a valid
    // test name.
    const char* name;
    // May be null, which leaves the standard scene as Build makes it.
    std::function<void(Engine&)> setUp;  // changes the standard scene
    Vec2 point;
    const char* want;  // path of the hit, "" for none
};
void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

// Two canvases: Back (order 0) holds Floor over the whole screen, Card (a later sibling) with
// its Icon (a child) drawn on top; Front (order 1, made first) holds Popup over Card's area.
class HitOrder : public UiWorld, public ::testing::WithParamInterface<HitCase> {
protected:
    // On screen, Card covers 100 to 400 both ways and Icon 150 to 250, since a child's position
    // counts from its parent's corner. Popup covers x 500 to 700 and y 300 to 500, Plain x 900 to
    // 1100 and y 100 to 300. Floor lies behind all of them, so a target that lets the pointer
    // through shows up as a hit on whatever is next below.
    void Build() {
        // Made before Back, so it can only be on top through its sort order; the case with equal
        // orders relies on this too.
        GameObject* front = Canvas("Front", 1);
        Picture("Popup", front, 500, 300, 200, 200);
        GameObject* back = Canvas("Back", 0);
        Picture("Floor", back, 0, 0, 1280, 720);
        GameObject* card = Picture("Card", back, 100, 100, 300, 300);
        Picture("Icon", card, 50, 50, 100, 100);
        GameObject* plain = Rect("Plain", back, 900, 100, 200, 200);  // a rect with nothing to hit
        (void)plain;
    }
};

TEST_P(HitOrder, TopmostTargetWins) {
    const HitCase& c = GetParam();
    Build();
    if (c.setUp) c.setUp(engine);
    GameObject* hit = RaycastUi(engine, c.point);
    // A miss becomes an empty string, which is how the table writes "nothing hit".
    EXPECT_EQ(hit ? hit->Path() : std::string(), c.want) << c.name;
}

// The cases use the result without a check, so their paths must match the names given in Build.
GameObject* At(Engine& e, const char* path) {
    return e.FindObject(path);
}

// The points pick the layers: (120, 120) is on Card but beside Icon, (200, 200) on both, (550,
// 350) on Popup, (950, 150) on Plain, and (50, 50) on Floor alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitOrder,
    ::testing::Values(
        HitCase{"floor alone", nullptr, {50, 50}, "Back/Floor"},
        HitCase{"later sibling over earlier", nullptr, {120, 120}, "Back/Card"},
        HitCase{"child over parent", nullptr, {200, 200}, "Back/Card/Icon"},
        HitCase{"higher sort order over the hierarchy", nullptr, {550, 350}, "Front/Popup"},
        HitCase{
            "a rect without graphic or handler is not a target", nullptr, {950, 150}, "Back/Floor"},
        HitCase{"lower sort order loses even when made later",
                [](Engine& e) { At(e, "Front")->GetComponent<sh::Canvas>()->sortingOrder = -1; },
                {550, 350},
                "Back/Floor"},
        HitCase{"equal sort order: the later canvas is on top",
                [](Engine& e) { At(e, "Front")->GetComponent<sh::Canvas>()->sortingOrder = 0; },
                {550, 350},
                "Back/Floor"},
        HitCase{"graphic without raycastTarget lets through",
                [](Engine& e) {
                    At(e, "Back/Card/Icon")->GetComponent<Image>()->raycastTarget = false;
                },
                {200, 200},
                "Back/Card"},
        HitCase{"hidden object lets through",
                [](Engine& e) { At(e, "Back/Card")->SetActive(false); },
                {200, 200},
                "Back/Floor"},
        HitCase{
            "disabled graphic lets through",
            [](Engine& e) { At(e, "Back/Card/Icon")->GetComponent<Image>()->SetEnabled(false); },
            {200, 200},
            "Back/Card"},
        HitCase{"group without blocksRaycasts lets through it and its children",
                [](Engine& e) {
                    // The group sits on Card, but the point is on Icon as well; both must let go
                    // for Floor to be hit.
                    At(e, "Back/Card")->AddComponent<CanvasGroup>()->blocksRaycasts = false;
                },
                {200, 200},
                "Back/Floor"},
        HitCase{"a disabled group blocks nothing",
                [](Engine& e) {
                    auto* g = At(e, "Back/Card")->AddComponent<CanvasGroup>();
                    g->blocksRaycasts = false;
                    // Once disabled, the group's blocksRaycasts = false no longer counts, so Icon
                    // is hit as if there were no group.
                    g->SetEnabled(false);
                },
                {200, 200},
                "Back/Card/Icon"},
        HitCase{"a handler alone makes a target",
                [](Engine& e) { At(e, "Back/Plain")->AddComponent<PointerRecorder>(); },
                {950, 150},
                "Back/Plain"},
        HitCase{"a disabled canvas is not hit",
                [](Engine& e) { At(e, "Front")->GetComponent<sh::Canvas>()->SetEnabled(false); },
                {550, 350},
                "Back/Floor"},
        HitCase{"a canvas inside another is drawn with it, not by its own order",
                [](Engine& e) {
                    // Sheet has the same place and size as Popup. Its order 5 would beat Front's 1
                    // if it counted, but Sheet ranks with Back at 0, so Popup wins.
                    GameObject* sheet = test::UiPicture("Sheet", At(e, "Back"), 500, 300, 200, 200);
                    sheet->AddComponent<sh::Canvas>()->sortingOrder = 5;
                },
                {550, 350},
                "Front/Popup"},
        HitCase{"a canvas inside a disabled one is not hit either",
                [](Engine& e) {
                    // Disabling Back takes out Floor and the new Sheet together, and Popup is
                    // elsewhere, so nothing is left to hit.
                    At(e, "Back")->GetComponent<sh::Canvas>()->SetEnabled(false);
                    test::UiPicture("Sheet", At(e, "Back"), 900, 100, 200, 200)
                        ->AddComponent<sh::Canvas>();
                },
                {950, 150},
                ""},
        HitCase{"outside every rect",
                [](Engine& e) { At(e, "Back")->SetActive(false); },
                {50, 50},
                ""}),
    [](const auto& info) {
        // gtest allows only letters, digits and underscores in these names. They must also stay
        // unique after the replacement, so two cases may not differ in punctuation alone.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// ---- sequences along pointer paths ----------------------------------------------------------

struct PathCase {
    const char* name;
    Strings steps;  // "move X Y", "down", "up", "tap" (down and up between two frames)
    // The whole list of events, so an extra one fails the test just as a missing one does.
    Strings want;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

// A and B record; A's Label (an image without handlers) sits inside A.
class PointerPaths : public UiWorld, public ::testing::WithParamInterface<PathCase> {
protected:
    // The pointer is parked off both targets and one frame is run before the first step, so each
    // path starts with nothing hovered.
    void SetUp() override {
        GameObject* c = Canvas("Canvas");
        GameObject* a = Picture("A", c, 100, 100, 200, 200);
        Record(a);
        Picture("Label", a, 50, 50, 100, 100);
        Record(Picture("B", c, 400, 100, 200, 200));
        engine.input().SetPointer({900, 600});
        engine.Frame();
    }
    // Carries out one step and then runs exactly one frame, so the number of steps is also the
    // number of frames.
    void Step(const std::string& step) {
        std::istringstream in(step);
        std::string cmd;
        in >> cmd;
        if (cmd == "move") {
            float x, y;
            in >> x >> y;
            engine.input().SetPointer({x, y});
        } else if (cmd == "down" || cmd == "tap") {
            engine.input().PressKey(KeyCode::Mouse0);
        }
        // A separate test and not an else, because "tap" must pass through both the press above
        // and this release.
        if (cmd == "up" || cmd == "tap") engine.input().ReleaseKey(KeyCode::Mouse0);
        engine.Frame();
    }
};

TEST_P(PointerPaths, SendsTheEventsInOrder) {
    for (const std::string& s : GetParam().steps) Step(s);
    EXPECT_EQ(events, GetParam().want);
}

// A covers 100 to 300 both ways and its Label 150 to 250, so the first point is on A beside the
// Label and the second on both. B starts at x = 400.
const char* kOnA = "move 120 120";
const char* kOnLabel = "move 200 200";
const char* kOnB = "move 450 150";
const char* kOff = "move 900 600";

// The release belongs to the object that was pressed: dragged from A to B, A still gets its up, B
// gets neither down nor up, and no click follows. A press that began on nothing gives A no up or
// click either. When the hover changes, the exit comes before the enter.
INSTANTIATE_TEST_SUITE_P(
    Paths, PointerPaths,
    ::testing::Values(
        PathCase{"hover_in_and_out", {kOnA, kOff}, {"A:enter", "A:exit"}},
        PathCase{"tap", {kOnA, "down", "up"}, {"A:enter", "A:down", "A:up", "A:click"}},
        PathCase{"tap_between_two_frames", {kOnA, "tap"}, {"A:enter", "A:down", "A:up", "A:click"}},
        PathCase{"hover_from_A_to_B", {kOnA, kOnB}, {"A:enter", "A:exit", "B:enter"}},
        PathCase{"press_then_drag_off_is_no_click",
                 {kOnA, "down", kOnB, "up"},
                 {"A:enter", "A:down", "A:exit", "B:enter", "A:up"}},
        PathCase{
            "drag_off_and_back_still_clicks",
            {kOnA, "down", kOnB, kOnA, "up"},
            {"A:enter", "A:down", "A:exit", "B:enter", "B:exit", "A:enter", "A:up", "A:click"}},
        PathCase{"press_off_then_release_over_A", {kOff, "down", kOnA, "up"}, {"A:enter"}},
        PathCase{"label_bubbles_to_A",
                 {kOnLabel, "down", "up"},
                 {"A:enter", "A:down", "A:up", "A:click"}},
        PathCase{"moving_onto_the_label_keeps_the_hover", {kOnA, kOnLabel, kOnA}, {"A:enter"}},
        PathCase{"standing_still_sends_nothing_more", {kOnA, kOnA, kOnA}, {"A:enter"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- leave on hide ---------------------------------------------------------------------------

TEST_F(UiWorld, HiddenWhileHoveredGetsItsLeaveOnce) {
    GameObject* c = Canvas("Canvas");
    GameObject* a = Picture("A", c, 100, 100, 200, 200);
    Record(a);
    engine.input().SetPointer({150, 150});
    engine.Frame();
    a->SetActive(false);
    // Several frames, to show that the exit is sent once and not again while the object stays
    // hidden.
    engine.RunFrames(3);
    EXPECT_EQ(events, (Strings{"A:enter", "A:exit"}));
    // Shown again under a pointer that never moved: it is entered again.
    a->SetActive(true);
    engine.Frame();
    EXPECT_EQ(events, (Strings{"A:enter", "A:exit", "A:enter"}));
    // Hiding a parent hides it too.
    c->SetActive(false);
    engine.Frame();
    EXPECT_EQ(events.back(), "A:exit");
    // The event system must drop the hidden object as well as send its exit.
    EXPECT_EQ(EventSystem::Of(engine)->hovered(), nullptr);
}

TEST_F(UiWorld, ButtonThatHidesItselfOnClickStillGetsItsLeave) {
    GameObject* c = Canvas("Canvas");
    GameObject* close = Picture("Close", c, 100, 100, 100, 100);
    Record(close);
    auto* button = close->AddComponent<Button>();
    Ref<GameObject> self = close;
    // Runs in the middle of the tap, so the object is already hidden when the exit is due.
    button->onClick.AddListener([self] { self->SetActive(false); });
    engine.input().SetPointer({150, 150});
    engine.input().PressKey(KeyCode::Mouse0);
    engine.input().ReleaseKey(KeyCode::Mouse0);
    // This one frame has to deliver all five events, from the enter to the exit after the click.
    engine.Frame();
    EXPECT_FALSE(close->activeInHierarchy());
    EXPECT_EQ(events,
              (Strings{"Close:enter", "Close:down", "Close:up", "Close:click", "Close:exit"}));
}

TEST_F(UiWorld, DestroyedWhileHoveredOrPressedIsForgotten) {
    GameObject* c = Canvas("Canvas");
    GameObject* a = Picture("A", c, 100, 100, 200, 200);
    Record(a);
    engine.input().SetPointer({150, 150});
    engine.input().PressKey(KeyCode::Mouse0);
    engine.Frame();
    // Destroyed while both hovered and held down. The later release and move must find no
    // receiver, so neither an up nor an exit is recorded.
    engine.Destroy(a);
    engine.Frame();
    engine.input().ReleaseKey(KeyCode::Mouse0);
    engine.input().SetPointer({900, 600});
    engine.RunFrames(2);
    EXPECT_EQ(events, (Strings{"A:enter", "A:down"}));
    EXPECT_EQ(EventSystem::Of(engine)->hovered(), nullptr);
}

// ---- canvas groups and buttons ---------------------------------------------------------------

class Groups : public UiWorld {
protected:
    // Under fills the whole screen behind the panel, so a press that gets past Ok is recorded as
    // "Under:pressed". It has no recorder, so merely hovering it adds nothing. Ok covers 150 to
    // 250 both ways, and the group that governs it sits on its parent.
    void SetUp() override {
        GameObject* c = Canvas("Canvas");
        Picture("Under", c, 0, 0, 1280, 720)->AddComponent<Button>()->onClick.AddListener([this] {
            events.push_back("Under:pressed");
        });
        panel = Rect("Panel", c, 100, 100, 400, 400);
        group = panel->AddComponent<CanvasGroup>();
        GameObject* ok = Picture("Ok", panel, 50, 50, 100, 100);
        // The recorder is added before the Button; the expected lists have the click ahead of the
        // press.
        Record(ok);
        button = ok->AddComponent<Button>();
        button->onClick.AddListener([this] { events.push_back("Ok:pressed"); });
    }
    // The first frame only hovers and the second taps.
    void TapAt(Vec2 p) {
        engine.input().SetPointer(p);
        engine.Frame();
        engine.input().PressKey(KeyCode::Mouse0);
        engine.input().ReleaseKey(KeyCode::Mouse0);
        engine.Frame();
        // Moves off to a corner where only Under lies, so that Ok's exit is part of each expected
        // list.
        engine.input().SetPointer({1270, 710});
        engine.Frame();
    }
    GameObject* panel = nullptr;
    CanvasGroup* group = nullptr;
    Button* button = nullptr;
};

TEST_F(Groups, InteractableGroupLetsTheButtonWork) {
    TapAt({200, 200});
    EXPECT_EQ(events,
              (Strings{"Ok:enter", "Ok:down", "Ok:up", "Ok:click", "Ok:pressed", "Ok:exit"}));
}

TEST_F(Groups, NonInteractableGroupBlocksPressAndClicks) {
    group->interactable = false;
    TapAt({200, 200});
    // Hovered but never pressed, and the button underneath gets nothing either.
    EXPECT_EQ(events, (Strings{"Ok:enter", "Ok:exit"}));
    // A direct call bypasses the pointer, yet the group still stops it: the list keeps its two
    // entries.
    button->Press();
    EXPECT_EQ(events.size(), 2u);
    // The tap by path is refused as well, with the object's path in the log.
    EXPECT_FALSE(ClickByPath(engine, "Canvas/Panel/Ok"));
    EXPECT_TRUE(Logged("Canvas/Panel/Ok"));
    EXPECT_TRUE(std::find(events.begin(), events.end(), "Ok:pressed") == events.end());
    // A group further up blocks too, and turning it back on restores the button.
    group->interactable = true;
    // The panel's own group is interactable again, so what blocks now is the one on the canvas: a
    // nearer group that allows input does not override a farther one that forbids it.
    engine.FindObject("Canvas")->AddComponent<CanvasGroup>()->interactable = false;
    events.clear();
    TapAt({200, 200});
    EXPECT_EQ(events, (Strings{"Ok:enter", "Ok:exit"}));
}

// Unlike a group that is not interactable, the button's own switch lets down, up and click through
// to the recorder; only its onClick listeners stay silent.
TEST_F(Groups, NonInteractableButtonTakesTheClickButDoesNotPress) {
    button->interactable = false;
    TapAt({200, 200});
    EXPECT_EQ(events, (Strings{"Ok:enter", "Ok:down", "Ok:up", "Ok:click", "Ok:exit"}));
}

// Ok is not even entered: the pointer falls through the panel to Under, which takes the press.
TEST_F(Groups, GroupWithoutBlocksRaycastsPassesThePointerOn) {
    group->blocksRaycasts = false;
    TapAt({200, 200});
    EXPECT_EQ(events, (Strings{"Under:pressed"}));
}

// ---- the scenario driver's tap -----------------------------------------------------------------

TEST_F(UiWorld, ClickByPathTapsLikeAFinger) {
    GameObject* c = Canvas("Canvas");
    GameObject* play = Picture("Play", c, 100, 100, 200, 100);
    Record(play);
    play->AddComponent<Button>()->onClick.AddListener([this] { events.push_back("Play:pressed"); });
    Picture("Label", play, 10, 10, 50, 50);
    // No frame is run before the check: the call sends the enter, the tap and the exit itself.
    EXPECT_TRUE(ClickByPath(engine, "Canvas/Play"));
    const Strings tap{"Play:enter", "Play:down",    "Play:up",
                      "Play:click", "Play:pressed", "Play:exit"};
    EXPECT_EQ(events, tap);
    // A tap on the label reaches the button as a real one would.
    events.clear();
    EXPECT_TRUE(ClickByPath(engine, "Canvas/Play/Label"));
    EXPECT_EQ(events, tap);
    // Under a pointer already hovering it, no second enter (nor its leave) is sent.
    engine.input().SetPointer({150, 150});
    // This frame sends the real enter, which the clear below drops, so only the events of the tap
    // itself are compared.
    engine.Frame();
    events.clear();
    EXPECT_TRUE(ClickByPath(engine, "Canvas/Play"));
    EXPECT_EQ(events, (Strings{"Play:down", "Play:up", "Play:click", "Play:pressed"}));
    // The next frame adds nothing, so the tap left the hover as it found it.
    engine.Frame();
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(UiWorld, ClickByPathRefusesWhatCannotBeTapped) {
    GameObject* c = Canvas("Canvas");
    Picture("Picture", c, 0, 0, 10, 10);
    // Given a Button, so that being hidden is the only reason left to refuse it.
    Picture("Hidden", c, 0, 0, 10, 10)->AddComponent<Button>();
    engine.FindObject("Canvas/Hidden")->SetActive(false);
    // Each refusal must both return false and name its reason in the log: no such object, nothing
    // on it that takes a tap, or hidden.
    struct Row {
        const char* path;
        const char* says;
    };
    for (const Row& r : {Row{"Canvas/Missing", "no object at 'Canvas/Missing'"},
                         Row{"Canvas/Picture", "'Canvas/Picture' has no Button or pointer handler"},
                         Row{"Canvas/Hidden", "'Canvas/Hidden' is hidden"}}) {
        EXPECT_FALSE(ClickByPath(engine, r.path)) << r.path;
        EXPECT_TRUE(Logged(r.says)) << r.says;
    }
}

TEST_F(UiWorld, MovePointerSendsEnterAndLeaveAtOnce) {
    GameObject* c = Canvas("Canvas");
    Record(Picture("A", c, 100, 100, 200, 200));
    EventSystem& es = *EventSystem::Of(engine);
    // No frame runs between the move and the check, so the enter must come from the call itself.
    es.MovePointer({150, 150});
    EXPECT_EQ(events, (Strings{"A:enter"}));
    EXPECT_EQ(es.hovered(), engine.FindObject("Canvas/A"));
    // The free function must act on the same hover state, or the exit for A would be missing.
    MovePointer(engine, {900, 600});
    EXPECT_EQ(events, (Strings{"A:enter", "A:exit"}));
    // A frame afterwards must not send the same enter or exit again.
    engine.Frame();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(UiWorld, AHandlerThatThrowsIsReportedAndTheRestCarryOn) {
    GameObject* c = Canvas("Canvas");
    GameObject* a = Picture("A", c, 100, 100, 200, 200);
    // Added before the recorder, so a recorded "A:down" shows that the next handler on the same
    // object still ran after the exception. The up, click and exit show that the rest of the tap
    // went on too.
    a->AddComponent<ThrowOnDown>();
    Record(a);
    EXPECT_TRUE(ClickByPath(engine, "Canvas/A"));
    EXPECT_EQ(events, (Strings{"A:enter", "A:down", "A:up", "A:click", "A:exit"}));
    // The report names the method, the object's path, the registered component name and the
    // exception's text.
    EXPECT_TRUE(Logged("OnPointerDown of Canvas/A:UiTestThrowOnDown: boom"));
}

}  // namespace
}  // namespace sh::uitest
