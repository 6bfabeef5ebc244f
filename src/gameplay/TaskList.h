// The task list's rows: each as tall as its two-language text needs, stacked top to bottom in a
// scroll view's content, with an icon of its own (a ring while open, a tick once done) and a
// band that tells done rows from open ones at a glance.
#pragma once

#include "platform/core/Core.h"

namespace gameplay {

// Row children by place: the definition text, the number, the icon.
inline constexpr size_t kRowDefinition = 0;
inline constexpr size_t kRowNumber = 1;
inline constexpr size_t kRowIcon = 2;

// Sets the row's height for its definition text and returns it (canvas pixels); never lower
// than the row as the template has it.
float FitTaskRow(sh::GameObject& row, float minHeight);

// Places the content's active rows one under the other from its top and makes the content as
// tall as they are; returns that height.
float StackTaskRows(sh::GameObject& content, float gap);

// The icon and the band of an open or a done row. A row without its icon is reported.
void MarkTaskRow(sh::GameObject& row, bool done, const sh::AssetRef<sh::Sprite>& icon,
                 const sh::Component& owner);

}  // namespace gameplay
