// The developer overlay's panels and the ES 3 pass that draws ImGui's triangles.
#include "platform/overlay/DevOverlay.h"

#include "platform/render/Shaders.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <imgui.h>

#include <algorithm>

namespace sh {

namespace {
// Bounds the panel's log_. The queue filled by the logger's tap may grow to twice this before it
// is trimmed.
constexpr size_t kLogLines = 400;
// The ring of frame times behind the average, the worst time and the plot: two seconds at 60
// frames a second.
constexpr size_t kFrameHistory = 120;

// ImGui keeps one current context per process; every call here makes ours current first so
// a test's second overlay cannot draw into the first one's.
struct Use {
    // Nothing is restored when a Use goes out of scope: its context stays current until another
    // call selects one.
    explicit Use(ImGuiContext* c) { ImGui::SetCurrentContext(c); }
};
}  // namespace

std::vector<std::string> DescribeFields(const Component& component) {
    std::vector<std::string> lines;
    // f.access takes a mutable component. The pointer it yields goes only to Dump here.
    auto* c = const_cast<Component*>(&component);
    component.Type().ForEachField([&](const FieldInfo& f) {
        std::string value = f.ops->Dump(f.access(c)).dump();
        // 117 bytes plus the three dots make exactly 120, so a value of 120 is shown whole and one
        // of 121 is cut.
        if (value.size() > 120) value = value.substr(0, 117) + "...";
        lines.push_back(f.name + " = " + value);
    });
    return lines;
}

// ---------------------------------------------------------------------------------------------
// The ES 3 pass for ImGui's triangles.

struct DevOverlay::Gl {
    // Zero means not created yet. Init may stop at the program, and the destructor then skips what
    // was never made.
    GLuint program = 0, vao = 0, vbo = 0, ebo = 0, font = 0;
    GLint projLoc = -1, texLoc = -1;
    bool failed = false;

    // Deletes GL objects, so the ES context that made them must be current here.
    ~Gl() {
        if (font) glDeleteTextures(1, &font);
        if (ebo) glDeleteBuffers(1, &ebo);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
        if (program) glDeleteProgram(program);
    }

    // Runs once, on the first frame that is shown, and needs both an ES 3 context and our ImGui
    // context current. False means the program did not build; nothing else has been created by
    // then.
    bool Init() {
        static const char* kVertex = R"(#version 300 es
uniform mat4 uProj;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
})";
        static const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() {
    outColor = vColor * texture(uTex, vUv);
})";
        std::string error;
        program = BuildProgram({"overlay", kVertex, kFragment}, error);
        if (!program) {
            log::EngineError(error);
            return false;
        }
        projLoc = glGetUniformLocation(program, "uProj");
        texLoc = glGetUniformLocation(program, "uTex");
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ebo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // The vertex array records this index buffer binding and the attribute layout below, so
        // both are set while it is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        const GLsizei stride = sizeof(ImDrawVert);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
        // Four bytes per colour, normalized: 255 reaches the shader as 1.0 and not as 255.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
        glBindVertexArray(0);

        // The pixels belong to ImGui's font atlas, so they are uploaded from there and not freed
        // here.
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        glGenTextures(1, &font);
        glBindTexture(GL_TEXTURE_2D, font);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // Draw commands built from now on carry the GL name as their texture ID, and Draw casts it
        // back.
        ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(uintptr_t(font)));
        return true;
    }

    // Uploads each ImGui list into the same two buffers and draws its commands in order, since
    // later triangles lie over earlier ones. Width and height are in frame buffer pixels, while
    // the lists use window units. Scissor and blending are off again afterwards; depth testing and
    // culling stay disabled.
    void Draw(ImDrawData* data, int width, int height) {
        if (!data || width <= 0 || height <= 0) return;
        const ImVec2 scale = data->FramebufferScale;
        glViewport(0, 0, width, height);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Colour blends by the source's alpha. Alpha has factors of its own, so drawing over an
        // opaque pixel leaves it opaque: 0.5 + 1 * (1 - 0.5) = 1.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_SCISSOR_TEST);
        glUseProgram(program);
        const float l = data->DisplayPos.x, r = l + data->DisplaySize.x;
        const float t = data->DisplayPos.y, b = t + data->DisplaySize.y;
        // An orthographic projection in column order, with y flipped because ImGui counts down
        // from the top. For a 1280x720 display at the origin, (0, 0) maps to (-1, 1) and (1280,
        // 720) to (1, -1).
        const float proj[16] = {2 / (r - l), 0, 0, 0,  0, 2 / (t - b),       0,
                                0,           0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t),
                                0,           1};
        glUniformMatrix4fv(projLoc, 1, GL_FALSE, proj);
        glUniform1i(texLoc, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao);
        for (int n = 0; n < data->CmdListsCount; ++n) {
            const ImDrawList* list = data->CmdLists[n];
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                         list->VtxBuffer.Data, GL_STREAM_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         GLsizeiptr(list->IdxBuffer.Size * sizeof(ImDrawIdx)), list->IdxBuffer.Data,
                         GL_STREAM_DRAW);
            for (const ImDrawCmd& cmd : list->CmdBuffer) {
                // Entries that carry a callback hold no triangles to draw; the callback is not
                // run.
                if (cmd.UserCallback) continue;
                // Clip rectangles are in display units: shift them by the display's origin, then
                // scale them to frame buffer pixels. An empty one is skipped, as glScissor rejects
                // a negative size.
                const float x0 = (cmd.ClipRect.x - l) * scale.x,
                            y0 = (cmd.ClipRect.y - t) * scale.y;
                const float x1 = (cmd.ClipRect.z - l) * scale.x,
                            y1 = (cmd.ClipRect.w - t) * scale.y;
                if (x1 <= x0 || y1 <= y0) continue;
                // GL measures the scissor box from the bottom edge. In a frame 720 high, a clip
                // from y 100 to 300 starts at 720 - 300 = 420 and is 200 high.
                glScissor(GLint(x0), GLint(float(height) - y1), GLsizei(x1 - x0), GLsizei(y1 - y0));
                glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<uintptr_t>(cmd.TextureId)));
                // IdxOffset counts indices, but GL wants a byte offset into the bound index
                // buffer: with 2-byte indices, 300 becomes 600.
                glDrawElements(
                    GL_TRIANGLES, GLsizei(cmd.ElemCount),
                    sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                    reinterpret_cast<void*>(uintptr_t(cmd.IdxOffset * sizeof(ImDrawIdx))));
            }
        }
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
    }
};

// ---------------------------------------------------------------------------------------------

DevOverlay::DevOverlay(Engine& engine) : engine_(engine) {
    context_ = ImGui::CreateContext();
    Use use(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini written next to the game
    io.LogFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels builds the font atlas. NewFrame needs it, and Build may run with no GL
    // pass at all, or before Gl::Init has made its texture.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::StyleColorsDark();
    // Filled at once and never resized, so the cursor can wrap over it and the average never
    // divides by zero.
    frameMs_.assign(kFrameHistory, 0.f);
    // A tap, not the capture: a scenario's expectations read the capture, and taking lines from
    // it would make them miss what they wait for.
    engine_.logger().SetTap([this](const LogLine& line) {
        std::lock_guard lock(pendingMutex_);
        pending_.push_back(std::string(ToString(line.level)) + ": " + line.text);
        // A burst of lines while nobody builds frames keeps only what the panel would show.
        if (pending_.size() > 2 * kLogLines)
            pending_.erase(pending_.begin(), pending_.end() - kLogLines);
    });
}

DevOverlay::~DevOverlay() {
    // The tap captures this, so it is removed before any member it writes to goes away.
    engine_.logger().SetTap(nullptr);
    {
        Use use(context_);
        gl_.reset();
    }
    ImGui::DestroyContext(context_);
}

// Moves the waiting lines into the panel's log. The lock covers only the swap, so a thread that
// logs does not wait while the lines are moved; log_ itself is touched only by the overlay's own
// calls.
void DevOverlay::CollectLog() {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(pendingMutex_);
        lines.swap(pending_);
    }
    for (std::string& line : lines) {
        log_.push_back(std::move(line));
        if (log_.size() > kLogLines) log_.pop_front();
    }
}

// Draws one object, its components and then its children by recursion. Nodes that are closed cost
// little: their fields are not dumped and their children are not visited.
void DevOverlay::DrawTree(GameObject* o) {
    // The pointer is the identity, so two objects with the same name open separately and a renamed
    // one stays open. Each PushID needs its PopID, open or not.
    ImGui::PushID(o);
    const bool active = o->activeSelf();
    if (!active) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.6f, 0.6f, 1));
    const bool open = ImGui::TreeNode("node", "%s%s", o->name().c_str(), active ? "" : " (hidden)");
    // Popped before the children are drawn, so each is dimmed by its own active flag and not by
    // its parent's.
    if (!active) ImGui::PopStyleColor();
    if (open) {
        for (const auto& c : o->components()) {
            ImGui::PushID(c.get());
            if (ImGui::TreeNode("component", "[%s]%s", c->Type().name.c_str(),
                                c->enabled() ? "" : " disabled")) {
                for (const std::string& line : DescribeFields(*c))
                    ImGui::TextUnformatted(line.c_str());
                // TreePop pairs only with a TreeNode that returned true, hence its place inside
                // the branch.
                ImGui::TreePop();
            }
            ImGui::PopID();
        }
        for (const auto& child : o->children()) DrawTree(child.get());
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void DevOverlay::Build(const OverlayInput& in, const OverlayStats& stats) {
    Use use(context_);
    CollectLog();
    // Recorded in milliseconds before the visibility check, so the history grows while hidden. The
    // cursor then moves on to the oldest sample.
    frameMs_[frameCursor_] = float(in.deltaTime * 1000.0);
    frameCursor_ = (frameCursor_ + 1) % frameMs_.size();
    // Cleared first, so a hidden frame does not offer the geometry of an earlier one.
    built_ = false;
    if (!visible_) return;

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(std::max(1.f, in.displaySize.x), std::max(1.f, in.displaySize.y));
    // ImGui expects a time step above zero, so a frame of 0 seconds counts as 0.0001, and a long
    // stall counts as half a second at most.
    io.DeltaTime = float(std::clamp(in.deltaTime, 1e-4, 0.5));
    io.MousePos = ImVec2(in.mouse.x, in.mouse.y);
    for (int i = 0; i < 3; ++i) io.MouseDown[i] = in.mouseDown[i];
    io.MouseWheel = in.wheel;
    ImGui::NewFrame();

    // With no ini file these defaults apply when the window first appears. After that, where the
    // user drags it holds for the life of the context.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(360, 150), ImGuiCond_FirstUseEver);
    ImGui::Begin("Frame");
    float sum = 0, worst = 0;
    for (float v : frameMs_) {
        sum += v;
        worst = std::max(worst, v);
    }
    ImGui::Text("frame %.2f ms (worst %.2f) of the last %zu", sum / float(frameMs_.size()), worst,
                frameMs_.size());
    ImGui::Text("world %.2f ms  ui %.2f ms  swap %.2f ms", stats.worldMs, stats.uiMs, stats.swapMs);
    ImGui::Text("draw calls %d (world %d)", stats.drawCalls, stats.worldDrawCalls);
    // The cursor is the offset of the oldest sample, so the plot reads from old to new. Its top is
    // at least 33 ms: a worst of 12 keeps 33, a worst of 50 raises it to 50.
    ImGui::PlotLines("##frames", frameMs_.data(), int(frameMs_.size()), int(frameCursor_), nullptr,
                     0.f, std::max(33.f, worst), ImVec2(-1, 40));
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(10, 170), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(360, 420), ImGuiCond_FirstUseEver);
    ImGui::Begin("Objects");
    for (const auto& root : engine_.roots()) DrawTree(root.get());
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(380, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(520, 220), ImGuiCond_FirstUseEver);
    ImGui::Begin("Log");
    for (const std::string& line : log_) ImGui::TextUnformatted(line.c_str());
    // Follows new lines only while the view is already at the bottom; someone who has scrolled up
    // keeps their place.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
    ImGui::End();

    ImGui::Render();
    built_ = true;
}

// The data belongs to the ImGui context and holds until its next NewFrame.
ImDrawData* DevOverlay::drawData() const {
    if (!built_) return nullptr;
    Use use(context_);
    return ImGui::GetDrawData();
}

void DevOverlay::MouseButton(int button, bool down) {
    // The index goes straight into ImGui's MouseDown, where 0 is left, 1 right and 2 middle.
    // Others are ignored.
    if (button < 0 || button > 2) return;
    held_[button] = down;
    if (down) pressedSinceFrame_[button] = true;
}

bool DevOverlay::WantsMouse() const {
    // Checked first because a hidden overlay builds no frames, and ImGui's flag would keep its
    // last value.
    if (!visible_) return false;
    Use use(context_);
    return ImGui::GetIO().WantCaptureMouse;
}

bool DevOverlay::FrameFromSdl(int drawableWidth, int drawableHeight, const OverlayStats& stats) {
    OverlayInput in;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    // Without a current window the drawable size stands in for the window size, which makes the
    // scale below 1.
    int ww = drawableWidth, wh = drawableHeight;
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    in.displaySize = Vec2(float(ww), float(wh));
    // While the mouse steers the view the pointer is not on screen.
    if (!SDL_GetRelativeMouseMode()) in.mouse = mouse_;
    for (int i = 0; i < 3; ++i) {
        // Down for this frame when it went down since the last, even if it is up again: the
        // next frame then sees it let go, which is a click.
        in.mouseDown[i] = held_[i] || pressedSinceFrame_[i];
        pressedSinceFrame_[i] = false;
    }
    // The wheel and the latched presses are consumed even while hidden, so input from before the
    // overlay opens does not reach its first frame.
    in.wheel = wheel_;
    wheel_ = 0;
    in.deltaTime = engine_.clock().unscaledDeltaTime;
    {
        Use use(context_);
        // Set before Build, whose Render copies it into the draw data. A 1280 wide window with a
        // 2560 wide drawable gives 2, so a clip edge at 100 lands on pixel 200.
        ImGui::GetIO().DisplayFramebufferScale =
            ImVec2(ww > 0 ? float(drawableWidth) / float(ww) : 1.f,
                   wh > 0 ? float(drawableHeight) / float(wh) : 1.f);
    }
    Build(in, stats);
    // Nothing to draw while hidden. The answer is still false if the GL pass failed on an earlier
    // frame.
    if (!built_) return !gl_ || !gl_->failed;
    Use use(context_);
    // Created on the first shown frame, when a context is sure to be needed. A failed Gl is kept,
    // so the build is not tried again and its error is logged once.
    if (!gl_) {
        gl_ = std::make_unique<Gl>();
        gl_->failed = !gl_->Init();
    }
    if (gl_->failed) return false;
    gl_->Draw(ImGui::GetDrawData(), drawableWidth, drawableHeight);
    return true;
}

}  // namespace sh
