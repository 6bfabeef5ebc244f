/*
 * Keeps one set of picture settings per engine, correcting values before they are stored so that
 * readers get usable ones. Reading before anything was set gives the defaults, and reading never
 * creates the stored entry.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/Numbers.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace sh {

namespace {
struct ChosenRender {
    RenderSettings settings;
};
}  // namespace

void RenderSettings::Set(Engine& engine, RenderSettings s) {
    // NaN fails every comparison, so it needs the explicit finite test; it becomes 1, while 0.3
    // becomes 0.5.
    if (!std::isfinite(s.renderScale) || s.renderScale < 0.5f || s.renderScale > 1) {
        const float kept = std::isfinite(s.renderScale) ? std::clamp(s.renderScale, 0.5f, 1.f) : 1;
        log::EngineWarning("render scale " + GeneralText(s.renderScale) + " outside 0.5..1; " +
                           GeneralText(kept) + " used instead");
        s.renderScale = kept;
    }
    if (s.msaaSamples != 0 && s.msaaSamples != 2 && s.msaaSamples != 4) {
        log::EngineWarning("anti-aliasing samples " + std::to_string(s.msaaSamples) +
                           " not 0, 2 or 4; 0 used instead");
        s.msaaSamples = 0;
    }
    s.fpsCap = std::clamp(s.fpsCap, 0, 1000);
    // One negative side resets both, so a half-valid size is never kept.
    if (s.width < 0 || s.height < 0) s.width = s.height = 0;
    ChosenRender* c = engine.Get<ChosenRender>();
    if (!c) c = engine.Install(std::make_shared<ChosenRender>());
    c->settings = s;
}

RenderSettings RenderSettings::Of(const Engine& engine) {
    const ChosenRender* c = engine.Get<ChosenRender>();
    return c ? c->settings : RenderSettings{};
}

int ShadowMapSize(ShadowQuality quality) {
    switch (quality) {
        case ShadowQuality::Off:
            return 0;
        case ShadowQuality::Low:
            return 512;
        case ShadowQuality::High:
            return 1024;
    }
    // Reached only by a value outside the enumerators, which then counts as shadows off.
    return 0;
}

}  // namespace sh
