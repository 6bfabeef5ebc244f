// The UI toolkit's components: rect transforms, canvases, text, images, buttons, sliders,
// scrollbars and canvas groups. The headless runner and the window share this one model.
#pragma once

#include "platform/core/Core.h"
#include "platform/text/TextAlignment.h"

#include <cstdint>
#include <string>

namespace sh {

// Placement inside the parent rect: anchors (0..1 of the parent), pivot, anchored position and
// size. Enough to lay out the HUD and menus at any window size.
class RectTransform : public Component {
    SH_COMPONENT(RectTransform, Component)

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // The rect in canvas pixels (x, y of the lower-left corner, width, height), from the canvas
    // down, with y up; the pointer is reported in the same pixels.
    Vec4 ScreenRect() const;
    Vec2 Center() const {
        const Vec4 r = ScreenRect();
        return Vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    }
    Vec2 rectSize() const { return Vec2(ScreenRect().z, ScreenRect().w); }
    bool Contains(Vec2 screenPoint) const;
};

enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

class Canvas : public Component {
    SH_COMPONENT(Canvas, Component)

    int sortingOrder = 0;
    // The reference resolution the layout was made for; the canvas scales to the screen.
    Vec2 referenceResolution{1280, 720};
    // When the screen's shape differs from the reference: 0 keeps the reference width, 1 the
    // height, between the two blends them.
    float matchWidthOrHeight = 0.5f;
    // Expand scales the whole reference rect into the screen whatever its shape, so a layout
    // made for landscape still fits a portrait screen (the canvas grows along the longer side).
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;

    // A canvas inside another canvas is laid out as part of it; only a root canvas fills the
    // screen and sorts on its own.
    bool isRootCanvas() const;
    // The root canvas's size in canvas pixels: the reference resolution reshaped to the screen.
    Vec2 CanvasSize() const;
    // Screen pixels per canvas pixel.
    float ScaleFactor() const;

    // The window's size in pixels, for one engine. Zero (the headless runner) means the
    // screen is exactly the reference resolution.
    static void SetScreenSize(Engine& engine, Vec2 pixels);
    static Vec2 ScreenSize(const Engine& engine);
    // The player's text size for one engine: every root canvas scales by it on top of the
    // screen's fit, so texts and the boxes they sit in grow together and anchored layouts
    // still fill the screen. 1 is the layout as made; a bad value is refused with a log line.
    static void SetUiScale(Engine& engine, float scale);
    static float UiScale(const Engine& engine);

    // Every canvas that was ever switched on and still lives, in any engine: the UI is drawn and
    // hit from these instead of a walk over every object in the house each frame.
    static std::vector<Canvas*> Live();

    void OnEnable() override;
};

class Graphic : public Component {
    SH_COMPONENT(Graphic, Component)

    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
};

class Text : public Graphic {
    SH_COMPONENT(Text, Graphic)

    std::string text;  // UTF-8, in the game's source language
    int fontSize = 24;
    TextAlignment alignment = TextAlignment::MiddleCenter;

    // What the screen shows: `text` in the language the player chose.
    const std::string& Shown() const;
    // The characters (code points) to draw; broken UTF-8 shows as U+FFFD.
    std::u32string Characters() const;
    size_t characterCount() const;

    void Awake() override;

private:
    // The last translation, redone when the text or the language changes: the HUD's labels are
    // drawn every frame and mostly stay the same.
    mutable std::string shownSource_, shown_;
    mutable uint64_t shownVersion_ = 0;
};

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
enum class ImageType { Simple, Sliced, Tiled, Filled };

class Image : public Graphic {
    SH_COMPONENT(Image, Graphic)

    AssetRef<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;  // 0..1, clamped when set through SetFillAmount

    void SetFillAmount(float v);
};

class Selectable : public Component {
    SH_COMPONENT(Selectable, Component)

    bool interactable = true;
    // Interactable and not blocked by a canvas group above it.
    bool IsInteractable() const;
};

// Pointer events, sent by the event system to the topmost target under the pointer.
struct PointerEventData {
    Vec2 position{0, 0};
    int button = 0;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

// While the button is held, each frame the pointer moved: sent where the press went down,
// wherever the pointer is now, so a handle keeps following a finger that slid off it.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};

// An arrow key while the object has the focus (the last thing the pointer pressed).
enum class MoveDirection { Left, Right, Up, Down };
class IMoveHandler {
public:
    virtual ~IMoveHandler() = default;
    virtual void OnMove(MoveDirection direction) = 0;
};

class Button : public Selectable, public IPointerClickHandler {
    SH_COMPONENT(Button, Selectable)

    Event onClick;
    // A click from the pointer system or the scenario driver; ignored when not interactable.
    void Press();
    void OnPointerClick(const PointerEventData& e) override;
};

// A horizontal bar, its minimum at the left: a press or a drag puts the value under the
// pointer, and Left/Down and Right/Up step it while it has the focus (a whole number at a
// time, else a tenth of the range). `fillRect` is stretched from the left edge to the value and
// `handleRect` stands at it, both by their anchors, so the bar shows where it is.
class Slider : public Selectable,
               public IPointerDownHandler,
               public IDragHandler,
               public IMoveHandler {
    SH_COMPONENT(Slider, Selectable)

    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    Event onValueChanged;  // after every change of value, by hand or by code
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    // Clamped to the range (and rounded when whole); NaN is refused with a log line.
    void SetValue(float v);
    float normalizedValue() const;

    void Awake() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnMove(MoveDirection direction) override;

private:
    void SetFromPointer(Vec2 position);
    void UpdateVisuals();
};

class Scrollbar : public Selectable {
    SH_COMPONENT(Scrollbar, Selectable)

    float value = 0;    // 0..1
    float size = 0.2f;  // handle size 0..1
    Event onValueChanged;

    void SetValue(float v);
};

class CanvasGroup : public Component {
    SH_COMPONENT(CanvasGroup, Component)

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Whether a canvas group on the object or above it turns interaction off.
bool BlockedByCanvasGroup(const GameObject* object);
// The product of the alphas of the canvas groups on the object and above it.
float CanvasGroupAlpha(const GameObject* object);

}  // namespace sh
