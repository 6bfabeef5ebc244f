// A gamepad's focus through the UI: where each direction leads, what A and B press, and that
// only what a tap could reach (not disabled, not under a popup) is ever focused.
#include "platform/ui/PadFocus.h"

#include "UiTestSupport.h"

#include <map>

namespace sh::test {
namespace {

class PadFocusTest : public uitest::UiWorld {
protected:
    PadFocusTest() {
        menu = Canvas("Menu");
        //        Play
        // Left  Levels  Right
        //        Shop
        for (const auto& [name, x, y] : {std::tuple{"Play", 540.f, 400.f},
                                         {"Levels", 540.f, 300.f},
                                         {"Shop", 540.f, 200.f},
                                         {"Left", 240.f, 310.f},
                                         {"Right", 840.f, 290.f}})
            Add(name, menu, x, y);
    }
    GameObject* Add(const std::string& name, GameObject* parent, float x, float y) {
        GameObject* o = Picture(name, parent, x, y, 200, 80);
        o->AddComponent<Button>()->onClick.AddListener([this, name] { ++clicks[name]; });
        buttons[name] = o;
        return o;
    }
    std::string FocusName() {
        GameObject* f = focus().Focused();
        return f ? f->name() : "none";
    }
    PadFocus& focus() { return PadFocus::Of(engine); }

    GameObject* menu = nullptr;
    std::map<std::string, GameObject*> buttons;
    std::map<std::string, int> clicks;
};

TEST_F(PadFocusTest, EachDirectionLeadsToTheNearestButtonThatWay) {
    const struct {
        MoveDirection move;
        bool moved;
        const char* focused;
    } steps[] = {
        // The first move only shows the focus, on the topmost button.
        {MoveDirection::Down, true, "Play"},
        {MoveDirection::Down, true, "Levels"},
        {MoveDirection::Down, true, "Shop"},
        {MoveDirection::Down, false, "Shop"},  // nothing below: the focus stays
        {MoveDirection::Up, true, "Levels"},
        {MoveDirection::Left, true, "Left"},
        // From the left, Levels is nearer than Right, though Right is the other side's.
        {MoveDirection::Right, true, "Levels"},
        {MoveDirection::Right, true, "Right"},
        {MoveDirection::Up, true, "Play"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(focus().Move(s.move), s.moved);
        EXPECT_EQ(FocusName(), s.focused);
    }
}

TEST_F(PadFocusTest, APressesTheFocusedButtonAndNothingIsFocusedOutOfReach) {
    // A first press shows where the focus is without pressing anything.
    EXPECT_TRUE(focus().Press());
    EXPECT_EQ(FocusName(), "Play");
    EXPECT_TRUE(clicks.empty());
    focus().Move(MoveDirection::Down);
    EXPECT_TRUE(focus().Press());
    EXPECT_EQ(clicks["Levels"], 1);

    // A switched-off button is passed over.
    buttons["Shop"]->GetComponent<Button>()->interactable = false;
    EXPECT_FALSE(focus().Move(MoveDirection::Down));
    EXPECT_EQ(FocusName(), "Levels");

    // A popup over the menu: its dimmer covers the menu, so the focus goes and comes back
    // only inside the popup; B presses its Close.
    GameObject* popup = Canvas("Popup", 5);
    Picture("Dimmer", popup, 0, 0, 1280, 720);
    Add("Ok", popup, 400, 300);
    Add("CloseButton", popup, 700, 300);
    EXPECT_EQ(FocusName(), "none");
    const auto targets = PadTargets(engine);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_TRUE(focus().Move(MoveDirection::Right));
    EXPECT_EQ(FocusName(), "Ok");
    EXPECT_TRUE(focus().Move(MoveDirection::Right));
    EXPECT_EQ(FocusName(), "CloseButton");
    EXPECT_FALSE(focus().Move(MoveDirection::Up)) << "the menu under the dimmer took the focus";

    buttons["CloseButton"]->GetComponent<Button>()->onClick.AddListener(
        [popup] { popup->SetActive(false); });
    EXPECT_TRUE(focus().Back());
    EXPECT_EQ(clicks["CloseButton"], 1);
    EXPECT_EQ(PadTargets(engine).size(), 4u);
    // The menu has no way back of its own: B does nothing there.
    EXPECT_FALSE(focus().Back());
}

TEST_F(PadFocusTest, AFocusedSliderTakesLeftAndRightAsSteps) {
    GameObject* volume = Picture("Volume", menu, 540, 100, 200, 40);
    auto* slider = volume->AddComponent<Slider>();
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    slider->SetValue(5);
    for (int i = 0; i < 4; ++i) focus().Move(MoveDirection::Down);
    ASSERT_EQ(FocusName(), "Volume");
    EXPECT_TRUE(focus().Move(MoveDirection::Right));
    EXPECT_EQ(slider->value, 6);
    EXPECT_EQ(FocusName(), "Volume");
    EXPECT_TRUE(focus().Move(MoveDirection::Up));
    EXPECT_EQ(FocusName(), "Shop");
}

}  // namespace
}  // namespace sh::test
