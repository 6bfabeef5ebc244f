// The developer overlay, toggled with F1 in the window: frame times and draw calls, the live
// object tree with every component's reflected fields, and the log. Built with Dear ImGui and
// drawn through its own small OpenGL ES 3 pass after the game's UI; never used for game UI.
#pragma once

#include "platform/core/Core.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct ImGuiContext;
struct ImDrawData;

namespace sh {

// What the window measured for the last frame, in CPU milliseconds.
struct OverlayStats {
    double worldMs = 0, uiMs = 0, swapMs = 0;
    int drawCalls = 0, worldDrawCalls = 0;
};

// The pointer and keys the overlay reads, in window pixels with y down.
struct OverlayInput {
    Vec2 displaySize{1280, 720};
    Vec2 mouse{-1, -1};
    bool mouseDown[3] = {false, false, false};
    float wheel = 0;
    double deltaTime = 1.0 / 60;
};

// One component's reflected fields as "name = value" lines, values as the scene files write
// them.
std::vector<std::string> DescribeFields(const Component& component);

class DevOverlay {
public:
    explicit DevOverlay(Engine& engine);
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    // Builds this frame's panels when shown; the frame history and the log tail are kept while
    // hidden too, so the panels have something to show the moment they open.
    void Build(const OverlayInput& input, const OverlayStats& stats);
    // The frame's geometry for a renderer; null while hidden.
    ImDrawData* drawData() const;

    bool visible() const { return visible_; }
    void SetVisible(bool on) { visible_ = on; }
    void Toggle() { visible_ = !visible_; }  // F1
    // Whether a click at the pointer belongs to the overlay, not the game.
    bool WantsMouse() const;

    // The window's events, as the input router offers them (window pixels, y down). A press
    // and its release between two frames still reach the panels as one click, and the wheel
    // adds up until the next frame reads it.
    void MouseMoved(Vec2 window) { mouse_ = window; }
    void MouseButton(int button, bool down);
    void MouseWheel(float steps) { wheel_ += steps; }
    void MouseLeft() { mouse_ = Vec2(-1, -1); }
    const std::deque<std::string>& logLines() const { return log_; }

    // With a current ES 3 context: reads the mouse from SDL, builds and, when shown, draws over
    // what is in the frame buffer. False once its GL pass failed to build (logged once).
    bool FrameFromSdl(int drawableWidth, int drawableHeight, const OverlayStats& stats);

private:
    void CollectLog();
    void DrawTree(GameObject* object);

    Engine& engine_;
    ImGuiContext* context_ = nullptr;
    bool visible_ = false;
    bool built_ = false;
    std::mutex pendingMutex_;  // the log's tap may run on a host thread
    std::vector<std::string> pending_;
    std::deque<std::string> log_;
    std::vector<float> frameMs_;
    size_t frameCursor_ = 0;
    Vec2 mouse_{-1, -1};
    bool held_[3] = {false, false, false};
    bool pressedSinceFrame_[3] = {false, false, false};
    float wheel_ = 0;
    struct Gl;
    std::unique_ptr<Gl> gl_;
};

}  // namespace sh
