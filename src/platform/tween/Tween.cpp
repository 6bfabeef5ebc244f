/*
 * Animates the alpha, position, scale or rotation of components over time. A start call such as
 * Move stores a tween through Add and returns a handle, whose setters look the tween up by id and
 * adjust it. TweenDriver's update calls Advance, which moves the stored tweens once per frame;
 * Step turns elapsed time into progress and Apply writes the value to the target. A tween is
 * dropped once it finishes or its target is gone.
 */
#include "platform/tween/Tween.h"

#include "platform/ui/Ui.h"

#include <cmath>

namespace sh {

SH_REFLECT(TweenDriver, "TweenDriver") {}

TweenHandle& TweenHandle::SetFrom(float value) {
    // A single number travels in x, the component that alpha tweens read.
    return SetFrom(Vec3(value, 0, 0));
}

TweenHandle& TweenHandle::SetFrom(const Vec3& value) {
    // An empty handle, or one whose tween has ended, makes the setter do nothing. The same lookup
    // guards the other setters. Call SetDelay before SetFrom if the start value should not show
    // until the delay is over.
    if (auto* t = engine_ ? engine_->Find(id_) : nullptr) {
        t->from = value;
        t->hasFrom = true;
        // Shown at once, so a fade-in never flashes its end value for a frame first.
        if (t->delay == 0 && t->kind != TweenKind::RotateAround)
            if (Component* target = t->target.Get()) engine_->Apply(*t, *target, 0);
    }
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (auto* t = engine_ ? engine_->Find(id_) : nullptr)
        t->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto* t = engine_ ? engine_->Find(id_) : nullptr) t->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetLoop(int count) {
    if (auto* t = engine_ ? engine_->Find(id_) : nullptr) {
        t->loop = LoopKind::Loop;
        // Three loops of a 2 second tween end after 6 seconds; a negative count repeats until
        // cancelled.
        t->loopCount = count;
    }
    return *this;
}

TweenHandle& TweenHandle::SetLoopPingPong(int count) {
    if (auto* t = engine_ ? engine_->Find(id_) : nullptr) {
        t->loop = LoopKind::PingPong;
        // One count is a swing there and back, so it lasts twice the tween's seconds.
        t->loopCount = count;
    }
    return *this;
}

TweenHandle& TweenHandle::SetIgnoreTimeScale(bool ignore) {
    if (auto* t = engine_ ? engine_->Find(id_) : nullptr) t->ignoreTimeScale = ignore;
    return *this;
}

bool TweenHandle::alive() const {
    return engine_ && engine_->Find(id_);
}

TweenEngine& TweenEngine::Of(Engine& engine) {
    // The first call installs the engine's single instance; later calls find it.
    if (TweenEngine* t = engine.Get<TweenEngine>()) return *t;
    TweenEngine* t = engine.Install(std::make_shared<TweenEngine>(engine));
    engine.AddSystem(t);
    return *t;
}

TweenHandle TweenEngine::Alpha(RectTransform* element, float to, float seconds) {
    Component* target = nullptr;
    if (element) {
        // A canvas group wins over a graphic when the element has both. With neither, the target
        // stays null and Add returns an empty handle.
        if (auto* group = element->GetComponent<CanvasGroup>())
            target = group;
        else if (auto* graphic = element->GetComponent<Graphic>())
            target = graphic;
        else
            log::EngineWarning("fade of " + element->gameObject()->Path() +
                               ": it has neither a canvas group nor a graphic to fade");
    }
    return Add(TweenKind::Alpha, target, Vec3(to, 0, 0), seconds);
}

TweenHandle TweenEngine::Move(RectTransform* element, const Vec3& to, float seconds) {
    return Add(TweenKind::Move, element, to, seconds);
}

TweenHandle TweenEngine::Scale(Transform* target, const Vec3& to, float seconds) {
    return Add(TweenKind::Scale, target, to, seconds);
}

TweenHandle TweenEngine::Scale(RectTransform* element, const Vec3& to, float seconds) {
    return Scale(element ? element->transform() : nullptr, to, seconds);
}

TweenHandle TweenEngine::RotateAround(GameObject* target, const Vec3& axis, float degrees,
                                      float seconds) {
    const float len = glm::length(axis);
    // Written as a negation so that a NaN length is refused too. A null target passes this test
    // and is turned away by Add.
    if (target && !(len > 0)) {
        log::EngineWarning("rotation of " + target->Path() + " about a zero axis ignored");
        return {};
    }
    TweenHandle h =
        Add(TweenKind::RotateAround, target ? target->transform() : nullptr, axis / len, seconds);
    // Add stores its own copy of the tween, so the angle has to be set on the stored one.
    if (Tween* t = Find(h.id())) t->from = Vec3(degrees, 0, 0);
    return h;
}

TweenHandle TweenEngine::Add(TweenKind kind, Component* target, const Vec3& to, float seconds) {
    if (!target) return {};
    Tween t;
    t.id = nextId_++;
    t.kind = kind;
    t.target = target;
    t.to = to;
    // Negative, infinite and NaN durations become 0, which Step treats as an immediate landing.
    t.seconds = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    t.bornFrame = engine_.clock().frameCount;
    // Growing the vector can move its elements, which is why handles keep an id instead of a
    // pointer.
    tweens_.push_back(t);
    return TweenHandle(this, t.id);
}

TweenEngine::Tween* TweenEngine::Find(TweenId id) {
    for (auto& t : tweens_)
        if (t.id == id) return &t;
    return nullptr;
}

void TweenEngine::Cancel(TweenId id) {
    // The target keeps whatever value was last applied; nothing jumps to the end.
    std::erase_if(tweens_, [id](const Tween& t) { return t.id == id; });
}

bool TweenEngine::IsTweening(const Object* target) const {
    if (!target) return false;
    for (const auto& t : tweens_) {
        const Component* c = t.target.Get();
        if (!c) continue;
        // The caller may ask about the component itself or about the game object that carries it.
        if (c == target || c->gameObject() == target) return true;
    }
    return false;
}

Vec3 TweenEngine::ValueNow(const Tween& t, Component& target) const {
    switch (t.kind) {
        case TweenKind::Alpha:
            if (auto* g = dynamic_cast<CanvasGroup*>(&target)) return Vec3(g->alpha, 0, 0);
            // The cast relies on Alpha handing over only a canvas group or a graphic.
            return Vec3(static_cast<Graphic&>(target).color.a, 0, 0);
        case TweenKind::Move: {
            const Vec2 p = static_cast<RectTransform&>(target).anchoredPosition;
            return Vec3(p.x, p.y, 0);
        }
        case TweenKind::Scale:
            return static_cast<Transform&>(target).localScale;
        case TweenKind::RotateAround:
            return Vec3(0);
    }
    return Vec3(0);
}

void TweenEngine::Apply(const Tween& t, Component& target, float progress) const {
    // Progress is already eased and may leave 0..1 with back or elastic curves. From 2 to 10, 0.25
    // gives 4 and 1.1 gives 10.8.
    const Vec3 v = t.from + (t.to - t.from) * progress;
    switch (t.kind) {
        case TweenKind::Alpha:
            if (auto* g = dynamic_cast<CanvasGroup*>(&target))
                g->alpha = v.x;
            else
                static_cast<Graphic&>(target).color.a = v.x;
            break;
        case TweenKind::Move:
            static_cast<RectTransform&>(target).anchoredPosition = Vec2(v.x, v.y);
            break;
        case TweenKind::Scale:
            static_cast<Transform&>(target).localScale = v;
            break;
        case TweenKind::RotateAround: {
            // `from` holds the angle and `to` the axis for this kind.
            const float angle = glm::radians(t.from.x * progress);
            // The turn is always built from the stored start rotation, so rounding doesn't pile up
            // over frames. Multiplying on the right makes the axis local to that start rotation.
            static_cast<Transform&>(target).localRotation =
                t.startRotation * glm::angleAxis(angle, t.to);
            break;
        }
    }
}

bool TweenEngine::Step(Tween& t, Component& target, double dt) const {
    t.elapsed += dt;
    // Time beyond the delay is kept: a delay of 0.5 with 0.6 elapsed starts 0.1 seconds in.
    const double run = t.elapsed - t.delay;
    if (run < 0) return true;
    // The start is read when the delay is over, not when the tween is created, so changes made to
    // the target meanwhile are respected. A value given to SetFrom is left alone.
    if (!t.started) {
        t.started = true;
        if (t.kind == TweenKind::RotateAround)
            t.startRotation = static_cast<Transform&>(target).localRotation;
        else if (!t.hasFrom)
            t.from = ValueNow(t, target);
    }
    // A zero-length tween lands on its end at once, loops or not: repeating nothing forever
    // would never finish.
    if (t.seconds <= 0) {
        // A ping-pong ends where it began, hence 0 instead of 1.
        Apply(t, target, Evaluate(t.ease, t.loop == LoopKind::PingPong ? 0.f : 1.f));
        return false;
    }
    // The whole part counts finished swings and the fraction is the position in the current one.
    // The split is done in double so that a long-running loop keeps its precision.
    const double swings = run / t.seconds;
    const double whole = std::floor(swings);
    float frac = float(swings - whole);
    const int64_t cycle = int64_t(whole);
    switch (t.loop) {
        case LoopKind::None:
            if (cycle >= 1) {
                // A frame usually overshoots the end, so the exact final value is applied before
                // the tween is dropped.
                Apply(t, target, Evaluate(t.ease, 1));
                return false;
            }
            break;
        case LoopKind::Loop:
            if (t.loopCount >= 0 && cycle >= t.loopCount) {
                Apply(t, target, Evaluate(t.ease, 1));
                return false;
            }
            break;
        case LoopKind::PingPong:
            if (t.loopCount >= 0 && cycle >= 2 * int64_t(t.loopCount)) {
                Apply(t, target, 0);
                return false;
            }
            // Odd swings run backwards. With 0.5 seconds per swing, a run of 0.6 gives 1.2 swings:
            // cycle 1, and 0.2 becomes 0.8.
            if (cycle % 2 == 1) frac = 1 - frac;
            break;
    }
    Apply(t, target, Evaluate(t.ease, frac));
    return true;
}

void TweenEngine::Advance() {
    const Clock& clock = engine_.clock();
    // Several drivers may update in one frame; only the first call moves the tweens, otherwise
    // they would run too fast.
    if (advancedFrame_ == clock.frameCount) return;
    advancedFrame_ = clock.frameCount;
    // Tweens started during a step (a target's own callbacks) wait for the next frame.
    const size_t count = tweens_.size();
    std::vector<TweenId> finished;
    for (size_t i = 0; i < count && i < tweens_.size(); ++i) {
        Tween& t = tweens_[i];
        // A tween's first step comes on a later frame than its creation, so it isn't charged for
        // time before it existed.
        if (t.bornFrame == clock.frameCount) continue;
        Component* target = t.target.Get();
        if (!target) {
            finished.push_back(t.id);
            continue;
        }
        // Unscaled time keeps a tween moving at normal speed while game time is slowed or stopped.
        const double dt = t.ignoreTimeScale ? clock.unscaledDeltaTime : clock.deltaTime;
        if (!Step(t, *target, dt)) finished.push_back(t.id);
    }
    // Removal waits until the loop is over, because erasing inside it would shift the elements
    // still to be visited.
    for (TweenId id : finished) Cancel(id);
}

void TweenDriver::Update() {
    TweenEngine::Of(engine()).Advance();
}

}  // namespace sh
