// Draws the UI toolkit's canvases over the world, in the toolkit's draw order: images (sprites,
// colour, horizontal, vertical and radial fill, sliced borders), texts through the text room,
// canvas-group opacity, masks that clip their children (a scroll view's viewport), each root
// canvas scaled from its reference resolution to the window.
// Overlays (the advert stand-in) add their own rectangles and texts through the same batcher.
#pragma once

#include "platform/core/Core.h"
#include "platform/render/Gl.h"
#include "platform/ui/Ui.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sh {

// How a vertex is coloured: by a sprite, by a glyph's coverage in the atlas, or plainly.
enum class UiMode { Sprite = 0, Glyph = 1, Solid = 2 };

struct UiVertex {
    Vec2 position;  // window pixels, y up
    Vec2 uv;
    Color color;
    float mode = float(UiMode::Sprite);
};

// Triangles drawn with one sprite texture and one glyph atlas page bound, in draw order. Plain
// colour fits any batch, so a new batch starts only where a second sprite or page is needed.
struct UiBatch {
    GLuint texture = 0;       // 0: no sprite yet
    int atlasPage = -1;       // -1: no glyphs yet; else the page (its red channel is the alpha)
    Vec4 clip{0, 0, -1, -1};  // window pixels a mask above lets show; a negative width: all
    std::vector<UiVertex> vertices;
};

// The geometry of an image's fill, in rect-relative units (0..1 on both axes), as a triangle
// list; empty when nothing is filled. Pure so the shapes can be checked without a context.
std::vector<Vec2> FillTriangles(FillMethod method, float amount);

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool Init(std::string& error);
    // Draws every canvas of the engine into a window of this size.
    void Render(Engine& engine, int width, int height);

    // Immediate drawing for overlays, in window pixels with y up; flushed by Flush.
    void Rect(Vec4 rect, Color color);
    void Label(const std::string& utf8, Vec4 rect, int pixelSize, Color color,
               TextAlignment alignment = TextAlignment::MiddleCenter);
    void Flush(int width, int height);

    int drawCalls() const { return drawCalls_; }

private:
    // Where an element's layout rect lands on screen once its own and its parents' local
    // scale (and a turn about the x or y axis, seen edge-on as a narrower rect) are applied.
    struct Pose {
        Vec2 scale{1, 1};
        Vec2 offset{0, 0};
    };
    void DrawObject(const GameObject* o, float scale, float alpha, Pose parent);
    void DrawImage(const Image& image, Vec4 rect, float scale, float alpha);
    void DrawText(const Text& text, Vec4 rect, float scale, float alpha);
    // `texture` 0 with `atlasPage` -1 is plain colour.
    void Quad(GLuint texture, int atlasPage, Vec4 rect, Vec4 uv, Color color);
    void Triangles(GLuint texture, int atlasPage, std::vector<UiVertex> vertices);
    UiBatch& BatchFor(GLuint texture, int atlasPage);
    GLuint SpriteTexture(const Sprite& sprite, const Image& owner, int& w, int& h);
    void UploadAtlas();

    GLuint program_ = 0;
    GLint screenLoc_ = -1, atlasLoc_ = -1, textureLoc_ = -1;
    GLuint vao_ = 0, vbo_ = 0;
    GLuint white_ = 0;
    struct SpriteTex {
        GLuint id = 0;
        int width = 0, height = 0;
        std::string error;  // why id is 0
    };
    std::map<std::string, SpriteTex> sprites_;
    std::set<std::string> reported_;
    std::vector<GLuint> atlasPages_;
    std::vector<uint64_t> atlasVersions_;
    std::vector<UiBatch> batches_;
    Vec4 clip_{0, 0, -1, -1};  // the clip of what is being drawn now (a RectMask's)
    int drawCalls_ = 0;
};

}  // namespace sh
