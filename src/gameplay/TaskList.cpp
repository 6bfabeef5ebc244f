#include "gameplay/TaskList.h"

#include "platform/text/Text.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>

namespace gameplay {

namespace {

// Room above and below the text inside its band.
constexpr float kPadding = 14;

const sh::Color kOpenBand{1, 1, 1, 0.07f};
const sh::Color kDoneBand{0.25f, 0.55f, 0.3f, 0.45f};
const sh::Color kOpenText{1, 1, 1, 1};
const sh::Color kDoneText{0.85f, 0.93f, 0.85f, 1};

sh::GameObject* Child(sh::GameObject& row, size_t index) {
    return row.childCount() > index ? row.GetChild(index) : nullptr;
}

// Screen pixels per canvas pixel where the row is drawn.
float DrawScale(const sh::GameObject& row) {
    for (const sh::GameObject* o = &row; o; o = o->parent())
        if (const auto* canvas = o->GetComponent<sh::Canvas>(); canvas && canvas->isRootCanvas())
            return canvas->ScaleFactor();
    return 1;
}

// The height the text takes at its width, in canvas pixels. Measured as the window lays it out
// (at its size in screen pixels, where rounding and hinting may break a line sooner), with the
// game's font where there is one, else from a count of characters at an average advance.
float TextHeight(const sh::Text& text, float width, float scale) {
    if (sh::text::Font* font = sh::text::Font::Default()) {
        sh::text::TextStyle style;
        style.fontSize = std::max(1, int(std::lround(float(text.fontSize) * scale)));
        style.alignment = text.alignment;
        style.rectSize = sh::Vec2(width * scale, 100000);
        const sh::text::TextLayout layout = sh::text::Layout(font, text.text, style);
        return layout.size.y / scale;
    }
    const float perLine = std::max(1.f, std::floor(width / (0.6f * float(text.fontSize))));
    const float lines = std::ceil(float(text.characterCount()) / perLine);
    return std::max(1.f, lines) * float(text.fontSize) * 1.25f;
}

}  // namespace

float FitTaskRow(sh::GameObject& row, float minHeight) {
    auto* place = row.GetComponent<sh::RectTransform>();
    sh::GameObject* definition = Child(row, kRowDefinition);
    const sh::Text* text = definition ? definition->GetComponent<sh::Text>() : nullptr;
    const auto* textPlace = definition ? definition->GetComponent<sh::RectTransform>() : nullptr;
    if (!place) return 0;
    float height = minHeight;
    if (text && textPlace && !text->text.empty()) {
        const float scale = std::max(0.05f, DrawScale(row));
        const float needed =
            TextHeight(*text, textPlace->rectSize().x, scale) * 1.08f + 2 * kPadding;
        height = std::max(minHeight, std::ceil(needed));
    }
    place->sizeDelta.y = height;
    return height;
}

float StackTaskRows(sh::GameObject& content, float gap) {
    float y = 0;
    for (const auto& child : content.children()) {
        if (!child->activeSelf()) continue;
        auto* place = child->GetComponent<sh::RectTransform>();
        if (!place) continue;
        // Rows hang from the content's top edge by their own top edge.
        place->anchorMin.y = place->anchorMax.y = 1;
        place->pivot.y = 1;
        place->anchoredPosition.y = -y;
        y += place->sizeDelta.y + gap;
    }
    const float height = y > 0 ? y - gap : 0;
    if (auto* place = content.GetComponent<sh::RectTransform>()) place->sizeDelta.y = height;
    return height;
}

void MarkTaskRow(sh::GameObject& row, bool done, const sh::AssetRef<sh::Sprite>& icon,
                 const sh::Component& owner) {
    if (auto* band = row.GetComponent<sh::Image>()) band->color = done ? kDoneBand : kOpenBand;
    if (sh::GameObject* definition = Child(row, kRowDefinition))
        if (auto* text = definition->GetComponent<sh::Text>())
            text->color = done ? kDoneText : kOpenText;
    sh::GameObject* iconObject = Child(row, kRowIcon);
    sh::Image* image = iconObject ? iconObject->GetComponent<sh::Image>() : nullptr;
    if (!image) {
        sh::log::EngineWarning(owner.Path() + ": task row " + row.Path() +
                               " has no icon image (its third child)");
        return;
    }
    image->sprite = icon;
}

}  // namespace gameplay
