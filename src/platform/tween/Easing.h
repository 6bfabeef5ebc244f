// The easing curves a tween can follow: linear, and in / out / in-out of sine, quad, cubic,
// quart, quint, expo, circ, back, elastic and bounce. Each maps 0 to 0 and 1 to 1; back and
// elastic overshoot in between.
#pragma once

namespace sh {

// NotUsed (0) is what a freshly added component holds before a designer picks a curve; it
// plays as linear so an untouched field still animates.
enum class Ease : int {
    NotUsed = 0,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The curve's value at t (clamped to 0..1). An unknown selector plays as linear.
float Evaluate(Ease ease, float t);

}  // namespace sh
