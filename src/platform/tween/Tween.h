// The tween engine: opacity, move, scale and rotate-around tweens with easing, delay, a start
// value and looping (none, loop, ping-pong). Tweens run on scaled time unless asked to ignore
// it; a tween whose target is gone is dropped without touching it. One engine per Engine, which
// advances every tween once per frame (from its driver component's update, or after the
// update pass in a frame that has no driver).
#pragma once

#include "platform/core/Core.h"
#include "platform/tween/Easing.h"

#include <cstdint>
#include <vector>

namespace sh {

class RectTransform;
class TweenEngine;

enum class LoopKind { None, Loop, PingPong };
enum class TweenKind { Alpha, Move, Scale, RotateAround };

using TweenId = uint64_t;

// What a tween call returns: the settings chain onto it. A handle to a tween that has ended
// ignores them.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(TweenEngine* engine, TweenId id) : engine_(engine), id_(id) {}

    TweenHandle& SetFrom(float value);
    TweenHandle& SetFrom(const Vec3& value);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetEase(Ease ease);
    // count < 0 runs without end; a ping-pong cycle is there and back.
    TweenHandle& SetLoop(int count = -1);
    TweenHandle& SetLoopPingPong(int count = -1);
    TweenHandle& SetIgnoreTimeScale(bool ignore = true);

    TweenId id() const { return id_; }
    bool alive() const;

private:
    TweenEngine* engine_ = nullptr;
    TweenId id_ = 0;
};

class TweenEngine final : public EngineSystem {
public:
    // The engine's tween engine, installed on first use.
    static TweenEngine& Of(Engine& engine);

    explicit TweenEngine(Engine& engine) : engine_(engine) {}

    // Opacity of a UI element: its canvas group if it has one, else its graphic's colour.
    TweenHandle Alpha(RectTransform* element, float to, float seconds);
    // The element's anchored position (x and y of `to`).
    TweenHandle Move(RectTransform* element, const Vec3& to, float seconds);
    // The object's local scale.
    TweenHandle Scale(Transform* target, const Vec3& to, float seconds);
    TweenHandle Scale(RectTransform* element, const Vec3& to, float seconds);
    // Turns the object by `degrees` about `axis` (in its own space) from where it stood when
    // the tween began.
    TweenHandle RotateAround(GameObject* target, const Vec3& axis, float degrees, float seconds);

    void Cancel(TweenId id);
    bool IsTweening(const Object* target) const;
    size_t Count() const { return tweens_.size(); }

    // Moves every tween on by this frame's time; a second call in the same frame does nothing.
    void Advance();
    void OnAfterUpdate(Engine&) override { Advance(); }

private:
    friend class TweenHandle;

    struct Tween {
        TweenId id;
        TweenKind kind;
        Ref<Component> target;  // canvas group, graphic, rect transform or transform
        Vec3 from{0, 0, 0}, to{0, 0, 0};
        bool hasFrom = false;
        bool started = false;
        Quat startRotation = Identity();
        float seconds = 0, delay = 0;
        double elapsed = 0;
        Ease ease = Ease::NotUsed;
        LoopKind loop = LoopKind::None;
        int loopCount = 0;
        bool ignoreTimeScale = false;
        int64_t bornFrame = 0;
    };

    TweenHandle Add(TweenKind kind, Component* target, const Vec3& to, float seconds);
    Tween* Find(TweenId id);
    Vec3 ValueNow(const Tween& t, Component& target) const;
    void Apply(const Tween& t, Component& target, float progress) const;
    // False once the tween has reached its end (after applying the final value).
    bool Step(Tween& t, Component& target, double dt) const;

    Engine& engine_;
    std::vector<Tween> tweens_;
    TweenId nextId_ = 1;
    int64_t advancedFrame_ = -1;
};

// Drives the engine's tweens from the update pass, so they move in step with the components
// updated around them.
class TweenDriver : public Component {
    SH_COMPONENT(TweenDriver, Component)

    void Update() override;
};

}  // namespace sh
