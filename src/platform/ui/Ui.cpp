/*
 * Lays out the UI and runs its widgets. Layout is pulled, not stored: ScreenRect and ParentRect
 * call each other up the hierarchy until a root canvas, whose size comes from the engine's
 * UiScreen and the canvas's scale settings, so a changed anchor or window size counts at the next
 * query. Widgets take input through their handlers, check IsInteractable and, for sliders, pass
 * the result to SetValue, which raises the event only on a real change. The reflection blocks name
 * the fields and methods for use from outside.
 */
#include "platform/ui/Ui.h"

#include "platform/core/Numbers.h"
#include "platform/locale/Language.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace sh {

SH_ENUM(TextAlignment, {{"UpperLeft", 0},
                        {"UpperCenter", 1},
                        {"UpperRight", 2},
                        {"MiddleLeft", 3},
                        {"MiddleCenter", 4},
                        {"MiddleRight", 5},
                        {"LowerLeft", 6},
                        {"LowerCenter", 7},
                        {"LowerRight", 8}});
SH_ENUM(FillMethod,
        {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
SH_ENUM(ScreenMatchMode, {{"MatchWidthOrHeight", 0}, {"Expand", 1}});
SH_ENUM(ImageType, {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}});

SH_REFLECT(RectTransform, "RectTransform") {
    r.Field("anchorMin", &RectTransform::anchorMin);
    r.Field("anchorMax", &RectTransform::anchorMax);
    r.Field("pivot", &RectTransform::pivot);
    r.Field("anchoredPosition", &RectTransform::anchoredPosition);
    r.Field("sizeDelta", &RectTransform::sizeDelta);
}
namespace {
// Handles, since a canvas may be destroyed at any time; the dead are dropped as they are met.
std::vector<Handle>& LiveCanvases() {
    // Never freed, so the list still exists while other statics are destroyed at exit.
    static auto* live = new std::vector<Handle>;
    return *live;
}
}  // namespace

void Canvas::OnEnable() {
    std::vector<Handle>& live = LiveCanvases();
    // Switching a canvas off leaves its handle listed, so switching it on again must not add a
    // second one.
    if (std::find(live.begin(), live.end(), GetHandle()) == live.end()) live.push_back(GetHandle());
}

// Compacts the list while resolving it: A, dead, C becomes A, C. `kept` never passes the read
// position, so no unread handle is overwritten. Canvases now switched off are returned too, and
// the pointers hold only as long as the canvases live.
std::vector<Canvas*> Canvas::Live() {
    std::vector<Handle>& live = LiveCanvases();
    std::vector<Canvas*> out;
    size_t kept = 0;
    for (Handle h : live) {
        Canvas* c = ResolveAs<Canvas>(h);
        if (!c) continue;
        live[kept++] = h;
        out.push_back(c);
    }
    live.resize(kept);
    return out;
}

SH_REFLECT(Canvas, "Canvas") {
    r.Field("sortingOrder", &Canvas::sortingOrder);
    r.Field("referenceResolution", &Canvas::referenceResolution);
    r.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    r.Field("screenMatchMode", &Canvas::screenMatchMode);
}
SH_REFLECT(Graphic, "Graphic") {
    r.Field("color", &Graphic::color);
    r.Field("raycastTarget", &Graphic::raycastTarget);
}
SH_REFLECT(Text, "Text") {
    r.Field("text", &Text::text);
    r.Field("fontSize", &Text::fontSize);
    r.Field("alignment", &Text::alignment);
}
SH_REFLECT(Image, "Image") {
    r.Field("sprite", &Image::sprite);
    r.Field("imageType", &Image::type);  // "type" names the component in scene files
    r.Field("fillMethod", &Image::fillMethod);
    r.Field("fillAmount", &Image::fillAmount);
}
SH_REFLECT(Selectable, "Selectable") {
    r.Field("interactable", &Selectable::interactable);
}
SH_REFLECT(Button, "Button") {
    r.Field("onClick", &Button::onClick);
    r.Method("Press", &Button::Press);
}
SH_REFLECT(Slider, "Slider") {
    r.Field("minValue", &Slider::minValue);
    r.Field("maxValue", &Slider::maxValue);
    r.Field("value", &Slider::value);
    r.Field("wholeNumbers", &Slider::wholeNumbers);
    r.Field("onValueChanged", &Slider::onValueChanged);
    r.Field("fillRect", &Slider::fillRect);
    r.Field("handleRect", &Slider::handleRect);
    r.Method("SetValue", &Slider::SetValue);
}
SH_REFLECT(Scrollbar, "Scrollbar") {
    r.Field("value", &Scrollbar::value);
    r.Field("size", &Scrollbar::size);
    r.Field("onValueChanged", &Scrollbar::onValueChanged);
    r.Method("SetValue", &Scrollbar::SetValue);
}
SH_REFLECT(CanvasGroup, "CanvasGroup") {
    r.Field("alpha", &CanvasGroup::alpha);
    r.Field("interactable", &CanvasGroup::interactable);
    r.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

namespace {
// The window's size, kept per engine so two engines in one test never share it.
struct UiScreen {
    Vec2 size{0, 0};
    float scale = 1;
};

// Installs the record on first write. The const getters below use Get instead and fall back to the
// defaults, so reading creates nothing.
UiScreen& ScreenOf(Engine& e) {
    UiScreen* s = e.Get<UiScreen>();
    return s ? *s : *e.Install(std::make_shared<UiScreen>());
}

constexpr Vec4 kFallbackRect(0, 0, 1280, 720);

// The rect an object is laid out in: the nearest rect above it, or the root canvas it sits on.
Vec4 ParentRect(const GameObject* o) {
    // A root canvas counts even without a RectTransform. A nested canvas is treated like any other
    // object, through its own RectTransform, and objects with neither are passed over.
    for (const GameObject* p = o->parent(); p; p = p->parent()) {
        const Canvas* c = p->GetComponent<Canvas>();
        if (c && c->isRootCanvas()) {
            const Vec2 s = c->CanvasSize();
            return Vec4(0, 0, s.x, s.y);
        }
        if (const RectTransform* r = p->GetComponent<RectTransform>()) return r->ScreenRect();
    }
    return kFallbackRect;
}
}  // namespace

bool Canvas::isRootCanvas() const {
    // A canvas above counts even when it is disabled.
    for (const GameObject* p = gameObject()->parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::SetScreenSize(Engine& e, Vec2 pixels) {
    ScreenOf(e).size = pixels;
}

void Canvas::SetUiScale(Engine& e, float scale) {
    // CanvasSize divides by this scale, so zero must never get in; the previous scale stays in
    // force.
    if (!std::isfinite(scale) || scale <= 0) {
        log::EngineWarning("UI scale " + GeneralText(scale) + " ignored");
        return;
    }
    ScreenOf(e).scale = scale;
}

float Canvas::UiScale(const Engine& e) {
    const UiScreen* s = e.Get<UiScreen>();
    return s ? s->scale : 1.f;
}

Vec2 Canvas::ScreenSize(const Engine& e) {
    const UiScreen* s = e.Get<UiScreen>();
    return s ? s->size : Vec2(0, 0);
}

float Canvas::ScaleFactor() const {
    const Engine* e = gameObject() ? gameObject()->engine() : nullptr;
    const Vec2 screen = e ? ScreenSize(*e) : Vec2(0, 0);
    const float chosen = e ? UiScale(*e) : 1.f;
    const Vec2 ref = referenceResolution;
    // Without a usable screen or reference there is no ratio to take, and the logarithms below
    // need positive ones; only the player's scale remains.
    if (screen.x <= 0 || screen.y <= 0 || ref.x <= 0 || ref.y <= 0) return chosen;
    // The smaller ratio wins: a 720x1280 screen on a 1280x720 reference gives 0.5625, so the
    // canvas is 1280 wide and about 2276 high.
    if (screenMatchMode == ScreenMatchMode::Expand)
        return std::min(screen.x / ref.x, screen.y / ref.y) * chosen;
    // Blended in log space, so a screen twice as wide and half as high scales by one at 0.5.
    const float m = Clamp01(matchWidthOrHeight);
    const float logW = std::log2(screen.x / ref.x);
    const float logH = std::log2(screen.y / ref.y);
    return std::exp2(logW + (logH - logW) * m) * chosen;
}

Vec2 Canvas::CanvasSize() const {
    const Engine* e = gameObject() ? gameObject()->engine() : nullptr;
    const Vec2 screen = e ? ScreenSize(*e) : Vec2(0, 0);
    // ScaleFactor is just the player's scale here: at 2, a 1280x720 reference becomes 640x360, so
    // elements of fixed size fill twice the share.
    if (screen.x <= 0 || screen.y <= 0) return referenceResolution / ScaleFactor();
    return screen / ScaleFactor();
}

Vec4 RectTransform::ScreenRect() const {
    const GameObject* o = gameObject();
    // A root canvas fills the screen whatever its own anchors and size say.
    if (const Canvas* c = o->GetComponent<Canvas>(); c && c->isRootCanvas()) {
        const Vec2 s = c->CanvasSize();
        return Vec4(0, 0, s.x, s.y);
    }
    const Vec4 parentRect = ParentRect(o);
    const Vec2 pMin(parentRect.x, parentRect.y);
    const Vec2 pSize(parentRect.z, parentRect.w);
    // Anchors 0 and 1 with sizeDelta -20 in a 1280x720 parent give 1260x700. With a centred pivot
    // and no offset the pivot lands on (640, 360) and the lower-left corner on (10, 10). When both
    // anchors are equal, the size is sizeDelta itself.
    const Vec2 aMin = pMin + pSize * anchorMin;
    const Vec2 aMax = pMin + pSize * anchorMax;
    const Vec2 size = (aMax - aMin) + sizeDelta;
    const Vec2 anchorRef = aMin + (aMax - aMin) * pivot;
    const Vec2 pivotPos = anchorRef + anchoredPosition;
    const Vec2 lowerLeft = pivotPos - size * pivot;
    return Vec4(lowerLeft.x, lowerLeft.y, size.x, size.y);
}

bool RectTransform::Contains(Vec2 p) const {
    const Vec4 r = ScreenRect();
    // All four edges count as inside, so a point on a shared edge is in both neighbours.
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.z && p.y <= r.y + r.w;
}

const std::string& Text::Shown() const {
    // Looked up at each draw rather than kept, so a language switch reaches every live text
    // without anyone walking the scenes.
    Engine* engine = gameObject() ? gameObject()->engine() : nullptr;
    if (!engine || text.empty()) return text;
    const Language& language = Language::Of(*engine);
    // The source is compared as well as the version because `text` is a public field that can
    // change without notice. Since empty text has already returned, the first call always finds a
    // difference and translates. The returned reference shows new contents after a later
    // retranslation.
    if (shownVersion_ != language.version() || shownSource_ != text) {
        shown_ = language.TranslateComposed(text);
        shownSource_ = text;
        shownVersion_ = language.version();
    }
    return shown_;
}

std::u32string Text::Characters() const {
    // Decodes the translated string, so character counts can differ from those of `text`.
    return DecodeUtf8(Shown());
}
size_t Text::characterCount() const {
    return Utf8Length(Shown());
}

void Text::Awake() {
    size_t bad = 0;
    // Checks only the text present at this moment; the text itself is left as it is.
    if (!IsValidUtf8(text, &bad))
        log::EngineWarning("text of " + Path() + " is not valid UTF-8 (byte " +
                           std::to_string(bad) + "); broken characters show as replacement marks");
}

void Image::SetFillAmount(float v) {
    fillAmount = std::clamp(v, 0.f, 1.f);
}

bool BlockedByCanvasGroup(const GameObject* object) {
    // One blocking group anywhere on the way up is enough: an interactable group further down
    // can't lift it.
    for (const GameObject* o = object; o; o = o->parent())
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
            if (g->isActiveAndEnabled() && !g->interactable) return true;
    return false;
}

float CanvasGroupAlpha(const GameObject* object) {
    float a = 1;
    for (const GameObject* o = object; o; o = o->parent())
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
            if (g->isActiveAndEnabled()) a *= Clamp01(g->alpha);
    return a;
}

bool Selectable::IsInteractable() const {
    return interactable && !BlockedByCanvasGroup(gameObject());
}

void Button::Press() {
    // Checked here and not in OnPointerClick, so direct callers meet the same conditions as a
    // click.
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Slider::SetValue(float v) {
    if (std::isnan(v)) {
        log::EngineWarning("slider " + Path() + ": value NaN ignored");
        return;
    }
    // std::clamp needs its bounds in order, and the range may run downwards.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) {
        // Rounding must not step outside the range when its ends are not whole.
        v = std::round(v);
        // In a range of 0 to 2.5, 2.5 rounds to 3 and is brought back to 2.
        if (v > hi) v = std::floor(hi);
        if (v < lo) v = std::ceil(lo);
    }
    // Stops listeners that set the same value again from looping. The visuals are updated before
    // the event, so listeners see the bar in its new place. Writing `value` directly skips both.
    if (v == value) return;
    value = v;
    UpdateVisuals();
    onValueChanged.Invoke();
}

float Slider::normalizedValue() const {
    // Also right for a downward range: 7.5 between 10 and 0 gives -2.5 / -10 = 0.25. Equal ends
    // would divide by zero.
    return maxValue == minValue ? 0.f : (value - minValue) / (maxValue - minValue);
}

void Slider::Awake() {
    // Shows the starting value without raising onValueChanged.
    UpdateVisuals();
}

void Slider::OnPointerDown(const PointerEventData& e) {
    SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    SetFromPointer(e.position);
}

void Slider::OnMove(MoveDirection direction) {
    if (!IsInteractable()) return;
    const float range = std::fabs(maxValue - minValue);
    const float step = wholeNumbers ? 1.f : range / 10;
    const bool up = direction == MoveDirection::Right || direction == MoveDirection::Up;
    // The range may run downwards; a step goes towards maxValue either way.
    const float sign = maxValue >= minValue ? 1.f : -1.f;
    // From 5 in a range of 10 down to 0, Right steps by 1 towards maxValue and gives 4. SetValue
    // stops it at the ends.
    SetValue(value + (up ? step : -step) * sign);
}

void Slider::SetFromPointer(Vec2 position) {
    if (!IsInteractable()) return;
    const auto* rect = GetComponent<RectTransform>();
    if (!rect) return;
    const Vec4 r = rect->ScreenRect();
    // Written as a negation so that a NaN width is turned away along with zero and negative ones.
    if (!(r.z > 0) || !std::isfinite(position.x)) return;
    // A pointer beyond either end holds the value at that end. At x 150 on a bar from 100, 200
    // wide, t is 0.25, which is 2.5 in a range of 0 to 10.
    const float t = Clamp01((position.x - r.x) / r.z);
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::UpdateVisuals() {
    // An infinite end of the range can make the ratio non-finite, which must not reach the
    // anchors.
    const float t = std::isfinite(normalizedValue()) ? Clamp01(normalizedValue()) : 0.f;
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = t;
    }
    // Both anchors meet at one point, so the handle keeps its own width from sizeDelta.
    if (RectTransform* handle = handleRect.Get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

void Scrollbar::SetValue(float v) {
    // NaN differs from every value, itself included, so it would be stored and raise the event on
    // each call.
    if (std::isnan(v)) return;
    v = std::clamp(v, 0.f, 1.f);
    if (v == value) return;
    value = v;
    onValueChanged.Invoke();
}

}  // namespace sh
