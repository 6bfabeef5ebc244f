// The controls card against the binding table: its rows name exactly the keys and buttons the
// game reads, follow a changed table, and keep their cells apart on a landscape and a portrait
// screen.
#include "menus/ControlsCard.h"

#include "MenusFixture.h"
#include "platform/ui/Ui.h"

#include <optional>
#include <string>
#include <vector>

namespace sh::test {
namespace {

using menus_test::MenusFixture;
using menus_test::RealAssetsDir;

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    if (text == "-") return parts;
    size_t from = 0;
    for (size_t at; (at = text.find(" / ", from)) != std::string::npos; from = at + 3)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// Every binding shows in its action's row, in the device's column, in the table's order, and
// nothing else does: a card that dropped a second key (Tab and T both open the tasks) or put a
// pad button among the keys would send a player to the wrong one.
void ExpectRowsMatch(const std::vector<ControlsRow>& rows, const std::vector<Binding>& bindings) {
    ASSERT_EQ(rows.size(), size_t(InputAction::Count));
    for (size_t i = 0; i < rows.size(); ++i) {
        const ControlsRow& row = rows[i];
        SCOPED_TRACE(InputActionName(row.action));
        EXPECT_EQ(row.action, InputAction(i));
        std::vector<std::string> keys, pad;
        for (const Binding& b : bindings)
            if (b.action == row.action)
                (IsPadKey(b.key) ? pad : keys).push_back(std::string(KeyLabel(b.key)));
        EXPECT_EQ(Split(row.keys), keys);
        EXPECT_EQ(Split(row.pad), pad);
        EXPECT_FALSE(row.label.empty());
        EXPECT_FALSE(row.touch.empty());
    }
}

TEST(ControlsCardRowsTest, FollowTheBindingTable) {
    ExpectRowsMatch(ControlsCardRows(DefaultBindings()), DefaultBindings());

    // A table rebound by hand: the card must read it rather than know the defaults.
    const std::vector<Binding> rebound = {
        {InputAction::PickUp, KeyCode::F},       {InputAction::PickUp, KeyCode::Mouse1},
        {InputAction::Jump, KeyCode::PadB},      {InputAction::Pause, KeyCode::P},
        {InputAction::Pause, KeyCode::PadStart},
    };
    const std::vector<ControlsRow> rows = ControlsCardRows(rebound);
    ExpectRowsMatch(rows, rebound);
    const ControlsRow& pickUp = rows[size_t(InputAction::PickUp)];
    EXPECT_EQ(pickUp.keys, "F / RMB");
    EXPECT_EQ(pickUp.pad, "-");
    EXPECT_EQ(rows[size_t(InputAction::Tasks)].keys, "-") << "an unbound action says so";
}

class ControlsCardTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        StartEngineAt(RealAssetsDir().string(), false);
        engine->scenes().SetBuildList({{"Splash", "Splash.json"}, {"Main", "Main.json"}});
        for (const auto& p : engine->scenes().LoadNow("Main")) ADD_FAILURE() << p.Format();
        engine->Frame();
    }

    GameObject* OpenFromMenu() {
        GameObject* button = engine->FindObject("Canvas/ControlsButton");
        EXPECT_TRUE(button && button->activeInHierarchy());
        if (!button) return nullptr;
        button->GetComponent<Button>()->Press();
        engine->Frame();
        GameObject* card = engine->FindObject("Canvas/ControlsCard");
        EXPECT_TRUE(card && card->activeInHierarchy());
        return card;
    }

    std::string CellText(GameObject* card, InputAction a, const char* cell) {
        GameObject* o =
            card->Find(std::string("Rows/") + std::string(InputActionName(a)) + "/" + cell);
        const Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text : "(no " + std::string(cell) + ")";
    }
};

// The card on the screen shows the rows the table gives, for the engine's own table.
TEST_F(ControlsCardTest, TheMenusCardShowsTheEnginesBindings) {
    GameObject* card = OpenFromMenu();
    ASSERT_TRUE(card);
    for (const ControlsRow& row : ControlsCardRows(engine->input().bindings())) {
        SCOPED_TRACE(InputActionName(row.action));
        EXPECT_EQ(CellText(card, row.action, "Action"), row.label);
        EXPECT_EQ(CellText(card, row.action, "Keys"), row.keys);
        EXPECT_EQ(CellText(card, row.action, "Pad"), row.pad);
        EXPECT_EQ(CellText(card, row.action, "Touch"), row.touch);
    }
    EXPECT_EQ(CellText(card, InputAction::PickUp, "Keys"), "E");
    card->Find("BackButton")->GetComponent<Button>()->Press();
    engine->Frame();
    EXPECT_FALSE(card->activeInHierarchy());
}

// Cells that run into each other or off the screen, or rows that overlap, are a card nobody can
// read; the larger text size is the harder case.
TEST_F(ControlsCardTest, CellsStayApartAndOnScreenInBothOrientations) {
    GameObject* card = OpenFromMenu();
    ASSERT_TRUE(card);
    auto rectOf = [](GameObject* o) { return o->GetComponent<RectTransform>()->ScreenRect(); };
    auto apartX = [](Vec4 a, Vec4 b) { return a.x + a.z <= b.x || b.x + b.z <= a.x; };
    auto apartY = [](Vec4 a, Vec4 b) { return a.y + a.w <= b.y + 0.5f || b.y + b.w <= a.y + 0.5f; };
    for (Vec2 size : {Vec2(1280, 720), Vec2(720, 1280)}) {
        for (float scale : {1.f, 1.4f}) {
            SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " at " << scale);
            Canvas::SetScreenSize(*engine, size);
            Canvas::SetUiScale(*engine, scale);
            const Vec4 whole = rectOf(card);
            const Vec4 back = rectOf(card->Find("BackButton"));
            std::optional<Vec4> above = rectOf(card->Find("Head"));
            EXPECT_TRUE(apartY(back, *above));
            for (int i = 0; i < int(InputAction::Count); ++i) {
                SCOPED_TRACE(InputActionName(InputAction(i)));
                GameObject* row =
                    card->Find(std::string("Rows/") + std::string(InputActionName(InputAction(i))));
                ASSERT_TRUE(row);
                const Vec4 r = rectOf(row);
                EXPECT_TRUE(apartY(*above, r));
                EXPECT_GE(r.y, whole.y - 0.5f);
                EXPECT_GE(r.w, 24) << "too short a row to read";
                above = r;
                Vec4 left = rectOf(row->Find("Action"));
                EXPECT_GE(left.x, whole.x);
                for (const char* cell : {"Keys", "Pad", "Touch"}) {
                    const Vec4 next = rectOf(row->Find(cell));
                    EXPECT_TRUE(apartX(left, next)) << cell;
                    left = next;
                }
                EXPECT_LE(left.x + left.z, whole.x + whole.z);
            }
        }
    }
}

}  // namespace
}  // namespace sh::test
