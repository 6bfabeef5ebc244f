/*
 * Turns a normalised time into eased progress for a tween. Evaluate clamps the time, returns the
 * two ends directly and picks one formula from the selector. The in-out curves, apart from sine,
 * are built by feeding the matching in curve to InOut, and the bounce family is derived from the
 * single OutBounce function. Nothing here keeps state, so a result depends on the two arguments
 * alone.
 */
#include "platform/tween/Easing.h"

#include "platform/core/FieldKinds.h"

#include <cmath>
#include <numbers>

namespace sh {

// The numbers repeat the order in which the enum declares its members. A curve inserted in the
// middle of the enum shifts the later values, so these entries would have to shift with it.
SH_ENUM(Ease, {{"NotUsed", 0},       {"Linear", 1},      {"InSine", 2},      {"OutSine", 3},
               {"InOutSine", 4},     {"InQuad", 5},      {"OutQuad", 6},     {"InOutQuad", 7},
               {"InCubic", 8},       {"OutCubic", 9},    {"InOutCubic", 10}, {"InQuart", 11},
               {"OutQuart", 12},     {"InOutQuart", 13}, {"InQuint", 14},    {"OutQuint", 15},
               {"InOutQuint", 16},   {"InExpo", 17},     {"OutExpo", 18},    {"InOutExpo", 19},
               {"InCirc", 20},       {"OutCirc", 21},    {"InOutCirc", 22},  {"InBack", 23},
               {"OutBack", 24},      {"InOutBack", 25},  {"InElastic", 26},  {"OutElastic", 27},
               {"InOutElastic", 28}, {"InBounce", 29},   {"OutBounce", 30},  {"InOutBounce", 31}});

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
// InOut halves its curve, which would also halve the dip below zero. The larger constant, about
// 2.595, makes the full curve dip to about -0.2, so the halved one reaches -0.1, the same as
// InBack.
constexpr float kBackInOut = kBack * 1.525f;

// Four arcs of one parabola, each shifted to its own centre and raised to its low point. Because n
// equals d squared, neighbouring arcs meet at 1: the first ends at t = 1/2.75 with the value 1,
// and the second starts there at 0.25 + 0.75.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// In-out from an in curve: the first half eases in, the second mirrors it.
template <class F>
float InOut(F in, float t) {
    // With a quadratic, t = 0.25 gives 0.25 / 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875. The
    // halves join at 0.5 because the in curve is 1 at 1.
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float Power(float t, int n) {
    return std::pow(t, float(n));
}

}  // namespace

// The clamp also keeps the arguments of the square roots in the circ curves from going negative.
float Evaluate(Ease ease, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    // The ends are exact for every curve, whatever rounding the formulas do on the way.
    if (t == 0) return 0;
    if (t == 1) return 1;
    switch (ease) {
        case Ease::NotUsed:
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return Power(t, 2);
        case Ease::OutQuad:
            return 1 - Power(1 - t, 2);
        case Ease::InOutQuad:
            return InOut([](float x) { return Power(x, 2); }, t);
        case Ease::InCubic:
            return Power(t, 3);
        case Ease::OutCubic:
            return 1 - Power(1 - t, 3);
        case Ease::InOutCubic:
            return InOut([](float x) { return Power(x, 3); }, t);
        case Ease::InQuart:
            return Power(t, 4);
        case Ease::OutQuart:
            return 1 - Power(1 - t, 4);
        case Ease::InOutQuart:
            return InOut([](float x) { return Power(x, 4); }, t);
        case Ease::InQuint:
            return Power(t, 5);
        case Ease::OutQuint:
            return 1 - Power(1 - t, 5);
        case Ease::InOutQuint:
            return InOut([](float x) { return Power(x, 5); }, t);
        // At t = 0 this formula would give 2^-10, about 0.001, so the exact zero comes from the
        // early return above.
        case Ease::InExpo:
            return std::pow(2.f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            return InOut([](float x) { return x == 0 ? 0.f : std::pow(2.f, 10 * x - 10); }, t);
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return InOut([](float x) { return 1 - std::sqrt(1 - x * x); }, t);
        // Goes negative first: t = 0.5 gives about -0.088.
        case Ease::InBack:
            return (kBack + 1) * t * t * t - kBack * t * t;
        // InBack mirrored through u, which runs from -1 to 0, so t = 0.5 gives about 1.088.
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack:
            return InOut([](float x) { return (kBackInOut + 1) * x * x * x - kBackInOut * x * x; },
                         t);
        // The sine repeats every 0.3 of t while the power of two grows towards 1. The 10.75 sets
        // the phase so that t = 1 lands on a peak: the sine is -1 there and the leading minus
        // makes it 1.
        case Ease::InElastic:
            return -std::pow(2.f, 10 * t - 10) * std::sin((10 * t - 10.75f) * (2 * kPi / 3));
        case Ease::OutElastic:
            return std::pow(2.f, -10 * t) * std::sin((10 * t - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::InOutElastic:
            return InOut(
                [](float x) {
                    return x == 0 ? 0.f
                                  : -std::pow(2.f, 10 * x - 10) *
                                        std::sin((10 * x - 10.75f) * (2 * kPi / 3));
                },
                t);
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return InOut([](float x) { return 1 - OutBounce(1 - x); }, t);
    }
    return t;
}

}  // namespace sh
