// The player's picture settings for one engine: the window and the renderer read them each
// frame and follow a change at once, except the anti-aliasing samples, which only a new GL
// context can take (read when the window opens).
#pragma once

#include "platform/core/Core.h"

namespace sh {

enum class ShadowQuality { Off, Low, High };

struct RenderSettings {
    ShadowQuality shadows = ShadowQuality::High;
    // The world's drawing resolution as a share of the window's (0.5..1); the UI stays sharp.
    // With anti-aliasing on the world draws at full size: a multisampled screen takes no blit.
    float renderScale = 1;
    int msaaSamples = 0;  // 0, 2 or 4
    bool vsync = true;
    int fpsCap = 0;  // frames per second at most; 0: as fast as vsync allows
    bool fullScreen = false;
    // The windowed size; 0 keeps the window as the command line opened it.
    int width = 0, height = 0;

    bool operator==(const RenderSettings&) const = default;

    // Settings out of range are brought into it (a log line says so).
    static void Set(Engine& engine, RenderSettings settings);
    static RenderSettings Of(const Engine& engine);
};

// The shadow map's side in texels; 0 when shadows are off.
int ShadowMapSize(ShadowQuality quality);

}  // namespace sh
