// The scroll view: a mask keeps what it clips from the pointer, and the viewport's content
// scrolls by keys, wheel and drag, over a paused game, within its ends, with its scrollbar.
#include "platform/ui/ScrollView.h"

#include "UiTestSupport.h"

#include <functional>

namespace sh::uitest {
namespace {

// Builds a masked view of 200 by 300 over 1000 pixels of rows, which leaves 700 pixels to scroll,
// and offers drag, key and wheel gestures. A gesture feeds the engine's input and then runs
// frames, so the offset can be read as soon as it returns. The tests hold that offset against the
// content's position, the scrollbar and what the pointer hits.
class ScrollView : public UiWorld {
public:
    ScrollView() {
        GameObject* canvas = Canvas("Canvas");
        viewport = Picture("View", canvas, 100, 100, 200, 300);
        viewport->AddComponent<RectMask>();
        content = Rect("Rows", viewport, 0, 0, 0, 1000);
        auto* place = content->GetComponent<RectTransform>();
        // The anchors span the view's top edge, so the width of 0 given above means as wide as the
        // view. With the pivot on the same edge, anchoredPosition.y equals the distance scrolled.
        place->anchorMin = Vec2(0, 1);
        place->anchorMax = Vec2(1, 1);
        place->pivot = Vec2(0.5f, 1);
        // Ten rows of 100 from the content's top: rows 0 to 2 show at first.
        for (int i = 0; i < 10; ++i) {
            GameObject* row = Picture("Row" + std::to_string(i), content, 0, 0, 200, 100);
            auto* r = row->GetComponent<RectTransform>();
            r->anchorMin = r->anchorMax = r->pivot = Vec2(0, 1);
            r->anchoredPosition = Vec2(0, -100.f * float(i));
            rows.push_back(row);
        }
        bar = Picture("Bar", canvas, 300, 100, 10, 300)->AddComponent<Scrollbar>();
        // Wired before it first wakes, as a scene file does.
        viewport->SetActive(false);
        scroll = viewport->AddComponent<ScrollRect>();
        scroll->content = place;
        scroll->verticalScrollbar = bar;
        viewport->SetActive(true);
        // A list is read over a paused game.
        Time::SetTimeScale(engine, 0);
        engine.RunFrames(1);
    }

    // Press, move and release get a frame each, so the press is seen at the start point before the
    // pointer moves.
    void Drag(Vec2 from, Vec2 to) {
        Input& in = engine.input();
        in.SetPointer(from);
        in.PressKey(KeyCode::Mouse0);
        engine.RunFrames(1);
        in.SetPointer(to);
        engine.RunFrames(1);
        in.ReleaseKey(KeyCode::Mouse0);
        engine.RunFrames(1);
    }
    void Key(KeyCode k) {
        engine.input().PressKey(k);
        engine.RunFrames(1);
        engine.input().ReleaseKey(k);
        engine.RunFrames(1);
    }
    void Wheel(Vec2 at, float notches) {
        engine.input().SetPointer(at);
        engine.input().AddScroll(notches);
        engine.RunFrames(1);
    }

    GameObject* viewport = nullptr;
    GameObject* content = nullptr;
    std::vector<GameObject*> rows;
    Scrollbar* bar = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollView, WhatTheMaskHidesTakesNoPointer) {
    // Row 5 lies below the view, over nothing else; row 1 shows.
    EXPECT_EQ(RaycastUi(engine, {150, 150}), rows[2]);
    // Canvas y runs upwards and the view's top is at 400, so row 1 covers 200 to 300.
    EXPECT_EQ(RaycastUi(engine, {150, 250}), rows[1]);
    // Row 5 covers -200 to -100 here, so without the mask this point would hit it.
    EXPECT_EQ(RaycastUi(engine, {150, -150}), nullptr) << "a row scrolled out of view was hit";
    // The content's top rises to 900: row 5 now fills 300 to 400, and row 4 lies just above the
    // view.
    scroll->SetOffset(500);
    EXPECT_EQ(RaycastUi(engine, {150, 350}), rows[5]);
    EXPECT_EQ(RaycastUi(engine, {150, 450}), nullptr) << "a row scrolled above the view was hit";
}

TEST_F(ScrollView, KeysWheelAndDragScrollWithinTheEnds) {
    const Vec2 inside{200, 250}, outside{600, 250};
    struct Case {
        const char* label;
        std::function<void(ScrollView&)> act;
        float offset;  // pixels from the top afterwards (700 is the bottom)
    };
    // The expected offsets come to 80 pixels a key press and 60 a notch, while a drag moves the
    // content one to one. A hundred notches would be 6000, held to 700.
    const Case cases[] = {
        {"down arrow twice",
         [](ScrollView& t) {
             t.Key(KeyCode::DownArrow);
             t.Key(KeyCode::DownArrow);
         },
         160},
        {"up arrow at the top", [](ScrollView& t) { t.Key(KeyCode::UpArrow); }, 0},
        {"two notches towards you over the list", [&](ScrollView& t) { t.Wheel(inside, -2); }, 120},
        {"the wheel beside the list", [&](ScrollView& t) { t.Wheel(outside, -2); }, 0},
        {"a drag upwards", [&](ScrollView& t) { t.Drag(inside, inside + Vec2(0, 150)); }, 150},
        {"a drag downwards at the top",
         [&](ScrollView& t) { t.Drag(inside, inside - Vec2(0, 90)); }, 0},
        {"far past the bottom", [&](ScrollView& t) { t.Wheel(inside, -100); }, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scroll->SetOffset(0);
        c.act(*this);
        EXPECT_FLOAT_EQ(scroll->offset(), c.offset);
        EXPECT_FLOAT_EQ(content->GetComponent<RectTransform>()->anchoredPosition.y, c.offset);
        // The bar's value runs from 1 at the top to 0 at the bottom, and its size is the share of
        // the content in view, 300 / 1000.
        EXPECT_NEAR(bar->value, 1 - c.offset / 700, 1e-5);
        EXPECT_NEAR(bar->size, 0.3f, 1e-5);
    }
}

TEST_F(ScrollView, ContentThatFitsDoesNotScrollAndHidesItsBar) {
    // 250 is less than the view's 300, so there is nothing to scroll.
    content->GetComponent<RectTransform>()->sizeDelta.y = 250;
    Wheel({200, 250}, -3);
    EXPECT_FLOAT_EQ(scroll->offset(), 0);
    EXPECT_FALSE(bar->gameObject()->activeSelf());
}

TEST_F(ScrollView, ShowingItAgainStartsAtTheTop) {
    scroll->SetOffset(400);
    viewport->SetActive(false);
    viewport->SetActive(true);
    EXPECT_FLOAT_EQ(scroll->offset(), 0);
    EXPECT_FLOAT_EQ(content->GetComponent<RectTransform>()->anchoredPosition.y, 0);
}

}  // namespace
}  // namespace sh::uitest
