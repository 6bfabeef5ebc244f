// Buttons bound in scene files and in code, sliders, and UTF-8 texts.
#include "UiTestSupport.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <functional>

namespace sh::uitest {
namespace {
// Drives buttons, sliders and text fields through a live engine and compares what they report with
// expected values. A gesture is set on engine.input() and takes effect when a frame runs, so the
// helpers pair the two; ClickByPath needs no frame of its own. Calls made by buttons are collected
// in the notes list of a component that scene text can bind by name, and slider changes in a list
// kept by the fixture. Value tables feed the parameterised tests, while single tests cover focus,
// switching off and error reports. The UTF-8 cases call the text functions directly, and the last
// test follows a broken text into the log.
class Notes : public Component {
    SH_COMPONENT(Notes, Component)
    std::vector<std::string> notes;
    void Note(std::string s) { notes.push_back(s); }
    // Takes an int, so the number 2 in the scene text has to arrive as a number; it is then
    // recorded as "step 2".
    void Step(int n) { notes.push_back("step " + std::to_string(n)); }
    void Count() { notes.push_back("count"); }
};
}  // namespace

// These registered names are what kMenu spells under "type", "component" and "method", so a rename
// here has to be made there too.
SH_REFLECT(Notes, "UiTestNotes") {
    r.Method("Note", &Notes::Note);
    r.Method("Step", &Notes::Step);
    r.Method("Count", &Notes::Count);
}

namespace {

// The three bindings cover a string argument, a number and no argument at all. Go spans x 100 to
// 300 and y 100 to 180, which is why a tap at (150, 120) hits it.
const char* kMenu = R"({
  "name": "Menu",
  "objects": [{
    "name": "Canvas",
    "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
    "children": [
      {"name": "Log", "components": [{"type": "UiTestNotes"}]},
      {"name": "Go", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [100, 100], "sizeDelta": [200, 80]},
        {"type": "Image"},
        {"type": "Button", "onClick": [
          {"target": "Canvas/Log", "component": "UiTestNotes", "method": "Note", "arg": "first"},
          {"target": "Canvas/Log", "component": "UiTestNotes", "method": "Step", "arg": 2},
          {"target": "Canvas/Log", "component": "UiTestNotes", "method": "Count"}
        ]}
      ]}
    ]
  }]
})";

TEST_F(UiWorld, ButtonRunsSceneBindingsThenCodeListenersInOrder) {
    SceneLoader loader(engine.assets());
    BuiltScene built = loader.Build(Json::parse(kMenu), "menu.json");
    ASSERT_TRUE(built.problems.empty()) << built.problems[0].Format();
    // The loader was given only the assets, so the built roots must be handed to the engine before
    // FindObject can see them.
    for (auto& r : built.roots) engine.AddRoot(std::move(r));
    auto* notes = engine.FindObject("Canvas/Log")->GetComponent<Notes>();
    auto* button = engine.FindObject("Canvas/Go")->GetComponent<Button>();
    // The two listeners use both forms of AddListener: a callable, and an object with a member
    // function.
    button->onClick.AddListener([notes] { notes->Note("code one"); });
    button->onClick.AddListener(notes, &Notes::Count);

    // A real tap through the event system.
    engine.input().SetPointer({150, 120});
    // Press and release both come before the one frame, so a tap shorter than a frame must still
    // count as a click.
    engine.input().PressKey(KeyCode::Mouse0);
    engine.input().ReleaseKey(KeyCode::Mouse0);
    engine.Frame();
    const std::vector<std::string> all{"first", "step 2", "count", "code one", "count"};
    EXPECT_EQ(notes->notes, all);

    // Code listeners go; what the scene bound stays.
    notes->notes.clear();
    // The second tap then yields three notes instead of five, with the scene's order unchanged.
    button->onClick.RemoveAllListeners();
    EXPECT_TRUE(ClickByPath(engine, "Canvas/Go"));
    EXPECT_EQ(notes->notes, (std::vector<std::string>{"first", "step 2", "count"}));
}

// The test starts every case from the value 1, so "want" and "changed" are to be read against that
// start.
struct SliderCase {
    float min, max;
    bool whole;
    float set;
    float want;
    bool changed;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of SliderCase;
// without it a failure would print raw bytes.
void PrintTo(const SliderCase& c, std::ostream* os) {
    *os << "range " << c.min << ".." << c.max << (c.whole ? " whole" : "") << ", set " << c.set;
}

class SliderValues : public UiWorld, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderValues, ClampsAndRounds) {
    const SliderCase& c = GetParam();
    auto* s = GameObject::Create(engine, "Slider")->AddComponent<Slider>();
    s->minValue = c.min;
    s->maxValue = c.max;
    s->wholeNumbers = c.whole;
    // The start value is set before the listener is added, so a counted call can only come from
    // SetValue.
    s->value = 1;
    int calls = 0;
    s->onValueChanged.AddListener([&calls] { ++calls; });
    s->SetValue(c.set);
    EXPECT_FLOAT_EQ(s->value, c.want);
    EXPECT_EQ(calls, c.changed ? 1 : 0);
}

// With whole numbers on 0.5..2.5, setting 2.5 must give 2: rounding up to 3 would leave the range.
// NaN is refused outright, so the value stays 1 and no listener runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderValues,
    ::testing::Values(SliderCase{0, 10, false, 3.25f, 3.25f, true},
                      SliderCase{0, 10, false, 12, 10, true}, SliderCase{0, 10, false, -4, 0, true},
                      SliderCase{0, 10, true, 3.6f, 4, true},
                      SliderCase{0, 10, true, 3.4f, 3, true},
                      SliderCase{0, 10, true, 1.2f, 1, false},  // no change, no call
                      SliderCase{0, 10, true, 99, 10, true},
                      SliderCase{0.5f, 2.5f, true, 2.5f, 2, true},  // stays in range
                      SliderCase{10, 0, false, 4, 4, true},         // reversed ends
                      SliderCase{0, 10, false, NAN, 1, false}));

TEST(Slider, NormalizedValue) {
    Slider s;
    s.minValue = 2;
    s.maxValue = 6;
    s.value = 3;
    // (3 - 2) / (6 - 2) = 0.25. With both ends at 2 the range has no width, and the result must be
    // 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.25f);
    s.maxValue = 2;
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.f);
}

// A bar 200 wide from x = 100 on a canvas, its fill as a child, and a button beside it.
class SliderWorld : public UiWorld {
protected:
    // Bar covers x 100 to 300 and y 100 to 140, so the default y of 120 runs through its middle
    // and x = 150 stands for a quarter of the range. Other covers x 400 to 480, where a press at
    // 420 lands. Fill has no size of its own, so its anchors alone decide how far it reaches.
    SliderWorld() {
        canvas = Canvas("Canvas");
        GameObject* bar = Picture("Bar", canvas, 100, 100, 200, 40);
        slider = bar->AddComponent<Slider>();
        GameObject* fill = Rect("Fill", bar, 0, 0, 0, 0);
        slider->fillRect = fill->GetComponent<RectTransform>();
        slider->onValueChanged.AddListener([this] { changes.push_back(slider->value); });
        Picture("Other", canvas, 400, 100, 80, 40)->AddComponent<Button>();
    }
    void Frame() { engine.Frame(); }
    void PointerTo(float x, float y = 120) { engine.input().SetPointer({x, y}); }
    void Down(float x, float y = 120) {
        // The position is set before the key, so that the press lands at x and not where the
        // pointer was before.
        PointerTo(x, y);
        engine.input().PressKey(KeyCode::Mouse0);
        Frame();
    }
    void Up() {
        engine.input().ReleaseKey(KeyCode::Mouse0);
        Frame();
    }
    // Press and release get a frame each, so a second Tap of the same key is a new press and not
    // one long hold.
    void Tap(KeyCode k) {
        engine.input().PressKey(k);
        Frame();
        engine.input().ReleaseKey(k);
        Frame();
    }
    // The right anchor is a fraction of the bar's width, which makes it directly comparable with
    // normalizedValue().
    float fillEnd() const { return slider->fillRect.Get()->anchorMax.x; }

    GameObject* canvas = nullptr;
    Slider* slider = nullptr;
    std::vector<float> changes;
};

struct GestureCase {
    const char* name;
    float min, max;
    bool whole;
    float press;                // where the pointer goes down (canvas x)
    std::vector<float> drags;   // where it is on each later frame, still held
    // Holds one entry more than drags, because the press itself counts.
    std::vector<float> values;  // the value after the press and after each drag frame
};
void PrintTo(const GestureCase& c, std::ostream* os) {
    *os << c.name;
}

class SliderGestures : public SliderWorld, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(SliderGestures, PressAndDragPutTheValueUnderThePointer) {
    const GestureCase& c = GetParam();
    slider->minValue = c.min;
    slider->maxValue = c.max;
    slider->wholeNumbers = c.whole;
    // Each row expects something other than its minimum after the press, so a press that did
    // nothing would show.
    slider->value = c.min;
    std::vector<float> seen;
    Down(c.press);
    seen.push_back(slider->value);
    for (float x : c.drags) {
        PointerTo(x);
        Frame();
        seen.push_back(slider->value);
    }
    Up();
    // Compared exactly, which works because the expected values in the table have exact float
    // forms.
    EXPECT_EQ(seen, c.values);
    EXPECT_FLOAT_EQ(fillEnd(), slider->normalizedValue()) << "the fill follows the value";
    // Let go, the pointer moves the bar no more.
    const float kept = slider->value;
    // For the rows below this lands between 187 and 237, still on the bar, where a drag that had
    // not ended would change the value.
    PointerTo(c.press + 37);
    Frame();
    EXPECT_EQ(slider->value, kept);
}

// Whole numbers on 0..3: x = 160 is 60/200 = 0.3 of the bar, so 0.9, which rounds to 1; 230 gives
// 1.95 and so 2. On -10..10, x = 150 gives -10 + 0.25 * 20 = -5. The drag to 420 ends over the
// Other button and still belongs to the slider, clamped to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderGestures,
    ::testing::Values(
        GestureCase{"click_at_a_quarter", 0, 1, false, 150, {}, {0.25f}},
        GestureCase{
            "drag_right_then_past_the_end", 0, 1, false, 150, {250, 420}, {0.25f, 0.75f, 1}},
        GestureCase{"drag_off_the_left_end", 0, 1, false, 200, {60}, {0.5f, 0}},
        GestureCase{"whole_numbers_snap", 0, 3, true, 160, {230, 290}, {1, 2, 3}},
        GestureCase{"another_range", -10, 10, false, 150, {300}, {-5, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SliderWorld, AClickSendsOneChangeAndAHeldStillPointerNone) {
    Down(150);
    Frame();
    Frame();
    Up();
    EXPECT_EQ(changes, (std::vector<float>{0.25f}));
}

TEST_F(SliderWorld, ArrowKeysStepTheFocusedSliderUntilFocusGoes) {
    Tap(KeyCode::RightArrow);
    EXPECT_EQ(slider->value, 0) << "nothing has the focus before a press";
    // The bar's left end stands for 0, so this press takes the focus without adding a change.
    Down(100);
    Up();
    EXPECT_EQ(engine.Get<EventSystem>()->focused(), slider->gameObject());
    Tap(KeyCode::RightArrow);
    Tap(KeyCode::UpArrow);
    EXPECT_NEAR(slider->value, 0.2f, 1e-6f);
    Tap(KeyCode::LeftArrow);
    EXPECT_NEAR(slider->value, 0.1f, 1e-6f);
    Tap(KeyCode::DownArrow);
    Tap(KeyCode::DownArrow);
    EXPECT_EQ(slider->value, 0) << "a step stops at the end";
    // Right, Up, Left and the first Down each moved the value by 0.1; the second Down was already
    // at 0.
    EXPECT_EQ(changes.size(), 4u) << "the step into the end changed nothing";

    slider->wholeNumbers = true;
    slider->maxValue = 3;
    Tap(KeyCode::RightArrow);
    EXPECT_EQ(slider->value, 1) << "whole numbers step by one";

    // A press on something else takes the focus with it.
    Down(420);
    Up();
    Tap(KeyCode::RightArrow);
    EXPECT_EQ(slider->value, 1);

    // A tap by path focuses as a press does; a hidden slider loses the focus.
    EXPECT_TRUE(ClickByPath(engine, "Canvas/Bar"));
    // The middle of 0..3 is 1.5, which rounds to 2.
    EXPECT_EQ(slider->value, 2) << "the tap lands on the bar's middle";
    // One key press comes while the slider is hidden and one after it is shown again; neither may
    // step it, so showing it does not bring the focus back.
    slider->gameObject()->SetActive(false);
    Tap(KeyCode::RightArrow);
    slider->gameObject()->SetActive(true);
    Tap(KeyCode::RightArrow);
    EXPECT_EQ(slider->value, 2);
}

TEST_F(SliderWorld, ASwitchedOffSliderIgnoresPointerAndKeys) {
    struct Off {
        const char* how;
        // Called with true to switch the slider off and with false to switch it on again.
        std::function<void(bool)> set;
    };
    const Off ways[] = {
        {"not interactable", [&](bool off) { slider->interactable = !off; }},
        {"under a group that is not interactable",
         [&](bool off) {
             // The group is added on the first call and found again on the second, so switching
             // back on changes the same group.
             auto* g = canvas->GetComponent<CanvasGroup>();
             if (!g) g = canvas->AddComponent<CanvasGroup>();
             g->interactable = !off;
         }},
    };
    for (const Off& way : ways) {
        SCOPED_TRACE(way.how);
        slider->SetValue(0);
        // Leaves the value at 0.5 and the focus on the slider. If the later input got through, 250
        // would give 0.75, 280 would give 0.9 and the arrow key would add a step.
        Down(200);
        Up();  // focused while it could take it
        way.set(true);
        Down(250);
        PointerTo(280);
        Frame();
        Up();
        Tap(KeyCode::RightArrow);
        EXPECT_EQ(slider->value, 0.5f);
        // Undone before the next round, so that each way of switching off is tested alone.
        way.set(false);
    }
}

struct Utf8Case {
    const char* name;
    std::string text;
    std::u32string chars;
    bool valid;
};
void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.name;
}

class Utf8Texts : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Texts, DecodeCountAndValidate) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(DecodeUtf8(c.text), c.chars);
    EXPECT_EQ(Utf8Length(c.text), c.chars.size());
    EXPECT_EQ(IsValidUtf8(c.text), c.valid);
    // Only valid text survives the round trip: U+FFFD encodes to its own three bytes, not to the
    // broken ones it stands for.
    if (c.valid) {
        std::string again;
        for (char32_t cp : c.chars) again += EncodeUtf8(cp);
        EXPECT_EQ(again, c.text);
    }
}

// In these rows each broken byte becomes one U+FFFD, not each broken sequence: E4 BD gives two, ED
// A0 80 three. Decoding picks up again at the next good byte, as the z after 0x80 shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Texts,
    ::testing::Values(Utf8Case{"ascii", "Task 3/5", U"Task 3/5", true},
                      Utf8Case{"chinese", "你好，世界", U"你好，世界", true},
                      Utf8Case{"mixed", "任务 3/5 完成!", U"任务 3/5 完成!", true},
                      Utf8Case{"four_bytes", "\xF0\x9F\x8E\xAE", U"\U0001F3AE", true},
                      Utf8Case{"cut_off_character", "好\xE4\xBD", U"好\uFFFD\uFFFD", false},
                      Utf8Case{"stray_continuation", "a\x80z", U"a\uFFFDz", false},
                      Utf8Case{"overlong_slash", "\xC0\xAF", U"\uFFFD\uFFFD", false},
                      Utf8Case{"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},
                      Utf8Case{"past_the_last_code_point", "\xF4\x90\x80\x80",
                               U"\uFFFD\uFFFD\uFFFD\uFFFD", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit counts characters, not bytes: 3 keeps all five bytes of "ab你". A limit beyond the end
// returns the whole text.
TEST(Utf8, PrefixNeverSplitsACharacter) {
    EXPECT_EQ(Utf8Prefix("你好世界", 2), "你好");
    EXPECT_EQ(Utf8Prefix("ab你", 3), "ab你");
    EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
    EXPECT_EQ(Utf8Prefix("你好", 0), "");
}

TEST_F(UiWorld, TextWithBrokenUtf8IsReportedWithItsPath) {
    GameObject* c = Canvas("Canvas");
    GameObject* good = GameObject::Create(engine, "Tip", c->transform());
    // Both objects stay hidden until their text is set, so whatever runs when they are shown sees
    // the final text.
    good->SetActive(false);
    GameObject* bad = GameObject::Create(engine, "Title", c->transform());
    bad->SetActive(false);
    good->AddComponent<Text>()->text = "小心邻居！";
    bad->AddComponent<Text>()->text = "Sneak\xE5";
    good->SetActive(true);
    bad->SetActive(true);
    EXPECT_FALSE(Logged("Canvas/Tip"));
    // The byte position counts from zero: "Sneak" fills bytes 0 to 4, and the lone 0xE5 is byte 5.
    EXPECT_TRUE(Logged("text of Canvas/Title:Text is not valid UTF-8 (byte 5)"));
    EXPECT_EQ(good->GetComponent<Text>()->characterCount(), 5u);
    EXPECT_EQ(bad->GetComponent<Text>()->Characters(), U"Sneak\uFFFD");
}

}  // namespace
}  // namespace sh::uitest
