// Where a text sits inside its rect. The layout sets glyphs by it and the UI's text components
// carry it, so it lives here, below the UI, rather than in the UI's header.
#pragma once

namespace sh {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

}  // namespace sh
