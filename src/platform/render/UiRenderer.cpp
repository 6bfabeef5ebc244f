/*
 * Walks the engine's canvases, turns images, texts and overlay rectangles into triangles, and
 * draws them batched with OpenGL. Init has to succeed on a current context before anything is
 * drawn. Render recurses through the objects with DrawObject; DrawImage and DrawText reduce what
 * they find to Quad or Triangles, which append vertices to the batch that BatchFor picks under the
 * current clip_. No vertices reach the GPU until Flush, which refreshes the glyph atlas, uploads
 * one shared buffer and issues a draw call per visible batch. Overlays use the same path through
 * Rect and Label, and need their own Flush afterwards.
 */
#include "platform/render/UiRenderer.h"

#include "platform/core/Picture.h"
#include "platform/render/Shaders.h"
#include "platform/text/Text.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PadFocus.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace sh {

namespace {

constexpr float kPi = 3.14159265358979f;

Color Faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

// Where a ray from the rect's centre at `angle` (radians, 0 = +x, counter-clockwise) leaves a
// rect of half-size (hx, hy), relative to the centre.
Vec2 EdgePoint(float angle, float hx, float hy) {
    const Vec2 d(std::cos(angle), std::sin(angle));
    // The ray meets the left or right side at distance tx and the top or bottom at ty; the nearer
    // hit is the edge. At 45 degrees with half-sizes of 0.5 both are about 0.707, which gives the
    // corner (0.5, 0.5). A ray almost parallel to one pair of sides gets a huge distance there
    // instead of a division by zero, so the other pair decides.
    const float tx = std::abs(d.x) > 1e-6f ? hx / std::abs(d.x) : 1e30f;
    const float ty = std::abs(d.y) > 1e-6f ? hy / std::abs(d.y) : 1e30f;
    return d * std::min(tx, ty);
}

// A fan around `origin` (rect units) sweeping `sweep` radians clockwise from `start`, clipped
// to the unit rect, as a triangle list.
std::vector<Vec2> Fan(Vec2 origin, float start, float sweep) {
    std::vector<Vec2> out;
    // A full turn takes 96 steps, so a quarter sweep gets 24 triangles; a tiny sweep still gets
    // two.
    const int steps = std::max(2, int(std::ceil(sweep / (2 * kPi) * 96)));
    // The rays are cast in a rect big enough to hold the whole unit rect from the origin, then
    // clamped back into it.
    const float hx = std::max(origin.x, 1 - origin.x), hy = std::max(origin.y, 1 - origin.y);
    auto at = [&](float a) {
        const Vec2 p = origin + EdgePoint(a, hx, hy);
        return Vec2(Clamp01(p.x), Clamp01(p.y));
    };
    Vec2 prev = at(start);
    for (int i = 1; i <= steps; ++i) {
        // Angles run counter-clockwise, so subtracting the swept part makes the fan go clockwise.
        const Vec2 next = at(start - sweep * float(i) / float(steps));
        out.insert(out.end(), {origin, prev, next});
        prev = next;
    }
    return out;
}

}  // namespace

std::vector<Vec2> FillTriangles(FillMethod method, float amount) {
    // An amount of 1.3 fills like 1. Zero or less gives an empty list, which Triangles later
    // drops.
    const float a = Clamp01(amount);
    if (a <= 0) return {};
    switch (method) {
        case FillMethod::Horizontal:
            return {{0, 0}, {a, 0}, {a, 1}, {0, 0}, {a, 1}, {0, 1}};
        case FillMethod::Vertical:
            return {{0, 0}, {1, 0}, {1, a}, {0, 0}, {1, a}, {0, a}};
        case FillMethod::Radial90:  // from the lower-left corner, sweeping from the top down
            // At an amount of 0.5 the sweep is 45 degrees from straight up, which covers the
            // triangle (0,0), (0,1), (1,1).
            return Fan({0, 0}, kPi / 2, a * kPi / 2);
        case FillMethod::Radial180:  // from the bottom's middle, sweeping left to right
            return Fan({0.5f, 0}, kPi, a * kPi);
        case FillMethod::Radial360:  // from the centre, clockwise from the top
            return Fan({0.5f, 0.5f}, kPi / 2, a * 2 * kPi);
    }
    return {};
}

UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() {
    // BuildProgram is Init's first step, so without a program none of the GL objects below exist
    // and no GL call is made; that matters when the window failed before it had a context. With a
    // program, the context must still be current here.
    if (!program_) return;
    for (auto& [_, t] : sprites_)
        if (t.id) glDeleteTextures(1, &t.id);
    for (GLuint t : atlasPages_) glDeleteTextures(1, &t);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

bool UiRenderer::Init(std::string& error) {
    // The program comes first because the destructor takes a non-zero program_ as the sign that
    // there is something to delete.
    program_ = BuildProgram(FindShader("ui"), error);
    if (!program_) return false;
    screenLoc_ = glGetUniformLocation(program_, "uScreen");
    atlasLoc_ = glGetUniformLocation(program_, "uAtlas");
    textureLoc_ = glGetUniformLocation(program_, "uTexture");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    // The vertex array remembers the buffer bound at the time of each glVertexAttribPointer call,
    // so vbo_ must be bound before them. Flush later resizes that same buffer, which leaves these
    // pointers valid. The attribute numbers 0 to 3 have to match the inputs of the "ui" shader.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, mode)));
    glBindVertexArray(0);
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; without this the single-level texture would be
    // incomplete and could not be sampled as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

UiBatch& UiRenderer::BatchFor(GLuint texture, int atlasPage) {
    // A batch can take a sprite, a page or both, and a slot still empty fits whatever comes. After
    // sprite 5 and page 0, more of sprite 5 or page 0 joins the batch, while sprite 7 or page 1
    // starts a new one. Just the last batch is considered, because adding to an earlier one would
    // change the draw order. The returned reference holds until batches_ next grows.
    const bool fits =
        !batches_.empty() && batches_.back().clip == clip_ &&
        (!texture || !batches_.back().texture || batches_.back().texture == texture) &&
        (atlasPage < 0 || batches_.back().atlasPage < 0 || batches_.back().atlasPage == atlasPage);
    if (!fits) batches_.push_back({});
    UiBatch& b = batches_.back();
    b.clip = clip_;
    if (texture) b.texture = texture;
    if (atlasPage >= 0) b.atlasPage = atlasPage;
    return b;
}

void UiRenderer::Triangles(GLuint texture, int atlasPage, std::vector<UiVertex> vertices) {
    if (vertices.empty()) return;
    // The white texture is plain colour: it needs no sprite bound, so it fits any batch.
    if (texture == white_) texture = 0;
    // The mode travels with each vertex, so the shader can switch between sprite, glyph and plain
    // colour inside one draw call. An atlas page wins over a texture. The vertices are taken by
    // value because they are stamped here.
    const UiMode mode = atlasPage >= 0 ? UiMode::Glyph : texture ? UiMode::Sprite : UiMode::Solid;
    for (UiVertex& v : vertices) v.mode = float(mode);
    auto& b = BatchFor(texture, atlasPage).vertices;
    b.insert(b.end(), vertices.begin(), vertices.end());
}

void UiRenderer::Quad(GLuint texture, int atlasPage, Vec4 r, Vec4 uv, Color color) {
    // The rect is x, y, width, height from the lower-left corner. Empty or fully transparent quads
    // stop here, so callers can pass degenerate rects, such as the middle strip of a sliced image
    // squeezed to nothing.
    if (r.z <= 0 || r.w <= 0 || color.a <= 0) return;
    // uv: u0, v0 at the top-left, u1, v1 at the bottom-right.
    const UiVertex tl{{r.x, r.y + r.w}, {uv.x, uv.y}, color};
    const UiVertex tr{{r.x + r.z, r.y + r.w}, {uv.z, uv.y}, color};
    const UiVertex br{{r.x + r.z, r.y}, {uv.z, uv.w}, color};
    const UiVertex bl{{r.x, r.y}, {uv.x, uv.w}, color};
    // Two triangles share the diagonal from bottom-left to top-right, both counter-clockwise with
    // y up.
    Triangles(texture, atlasPage, {bl, br, tr, bl, tr, tl});
}

void UiRenderer::Rect(Vec4 rect, Color color) {
    // Passing white_ ends up as texture 0 in Triangles, so a plain rectangle does not split a
    // batch unless the clip differs.
    Quad(white_, -1, rect, {0, 0, 1, 1}, color);
}

namespace {
// Expects tightly packed RGBA rows. The first row in memory lands at v = 0, which Quad maps to the
// top edge, so pictures come in top row first.
GLuint UploadSprite(int w, int h, const unsigned char* rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering at the border from blending in texels of the opposite edge,
    // which the default repeat mode would do.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}
}  // namespace

// Uploads a sprite on first use and answers from sprites_ after that. Failures are cached too,
// with id 0, so a broken file is not read and decoded again in each frame. Returns 0 for a failed
// sprite and then leaves w and h as they were; DrawImage falls back to the white texture.
GLuint UiRenderer::SpriteTexture(const Sprite& sprite, const Image& owner, int& w, int& h) {
    // A downloaded sprite carries its pixels and is named by its web address, which must not
    // be mistaken for (or shadow) a file of the assets folder.
    const bool inMemory = !sprite.rgba.empty();
    const std::string key = (inMemory ? "memory:" : "") + sprite.path;
    auto it = sprites_.find(key);
    if (it == sprites_.end()) {
        SpriteTex t;
        if (inMemory) {
            // The pixel buffer must cover width times height times 4 bytes, since the upload reads
            // that much. The product is taken in size_t so that large sizes do not overflow an
            // int.
            if (sprite.width > 0 && sprite.height > 0 &&
                sprite.rgba.size() >= size_t(sprite.width) * size_t(sprite.height) * 4) {
                t.width = sprite.width;
                t.height = sprite.height;
                t.id = UploadSprite(t.width, t.height, sprite.rgba.data());
            }
        } else {
            Engine* e = owner.gameObject() ? owner.gameObject()->engine() : nullptr;
            std::string bytes;
            Picture picture;
            // A default that stands when there is no engine. It can outlast a successful load, but
            // the text is read just when id is 0.
            t.error = "no engine to read its assets";
            if (e && e->assets().Read(sprite.path, kMaxPictureFileBytes, bytes, t.error) &&
                DecodePicture(bytes, picture, t.error)) {
                t.width = picture.width;
                t.height = picture.height;
                t.id = UploadSprite(t.width, t.height, picture.rgba.data());
            }
        }
        it = sprites_.emplace(key, t).first;
    }
    if (!it->second.id) {
        // The set holds sprite and owner pairs already reported, so the log gets one line per pair
        // rather than one per frame.
        if (reported_.insert(sprite.path + "|" + owner.Path()).second)
            log::EngineError("sprite '" + sprite.path + "' of " + owner.Path() +
                             " could not be decoded" +
                             (it->second.error.empty() ? "" : " (" + it->second.error + ")") +
                             "; drawn as its plain colour");
        return 0;
    }
    w = it->second.width;
    h = it->second.height;
    return it->second.id;
}

void UiRenderer::DrawImage(const Image& image, Vec4 r, float scale, float alpha) {
    const Color color = Faded(image.color, alpha);
    if (color.a <= 0) return;
    int sw = 0, sh = 0;
    GLuint tex = image.sprite ? SpriteTexture(*image.sprite, image, sw, sh) : 0;
    if (!tex) tex = white_;

    if (image.type == ImageType::Filled) {
        std::vector<UiVertex> v;
        // The fill shape is in 0..1 units, scaled here to the rect. The same point serves as
        // texture coordinate with v flipped, so the picture is uncovered in place rather than
        // squeezed into the filled part.
        for (const Vec2 p : FillTriangles(image.fillMethod, image.fillAmount))
            v.push_back({{r.x + p.x * r.z, r.y + p.y * r.w}, {p.x, 1 - p.y}, color});
        Triangles(tex, -1, v);
        return;
    }
    if (image.type == ImageType::Sliced && tex != white_ && sw > 0 && sh > 0) {
        // The corners keep their size; the edges and the middle stretch.
        const float bs = float(std::min(sw, sh)) / 4;  // border in sprite pixels
        // A 64 by 32 sprite has a border of 8 sprite pixels; at scale 2 that is 16 on screen. In a
        // rect 20 wide it is limited to 10, so the two borders meet instead of crossing and Quad
        // drops the empty middle column.
        const float b = std::min({bs * scale, r.z / 2, r.w / 2});
        const float bu = bs / float(sw), bv = bs / float(sh);
        const float xs[4] = {r.x, r.x + b, r.x + r.z - b, r.x + r.z};
        const float ys[4] = {r.y + r.w, r.y + r.w - b, r.y + b, r.y};  // top to bottom
        const float us[4] = {0, bu, 1 - bu, 1};
        const float vs[4] = {0, bv, 1 - bv, 1};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                Quad(tex, -1, {xs[x], ys[y + 1], xs[x + 1] - xs[x], ys[y] - ys[y + 1]},
                     {us[x], vs[y], us[x + 1], vs[y + 1]}, color);
        return;
    }
    Quad(tex, -1, r, {0, 0, 1, 1}, color);
}

void UiRenderer::DrawText(const Text& text, Vec4 r, float scale, float alpha) {
    const Color color = Faded(text.color, alpha);
    const std::string& shown = text.Shown();
    if (color.a <= 0 || shown.empty()) return;
    text::Font* font = text::Font::Default();
    if (!font) return;
    text::TextStyle style;
    // Laid out at window pixels, so glyphs are rasterised at the size they are seen.
    style.fontSize = std::max(1, int(std::lround(float(text.fontSize) * scale)));
    style.alignment = text.alignment;
    style.rectSize = Vec2(r.z, r.w);
    style.minSize = std::max(1, int(std::lround(10 * scale)));
    style.maxSize = style.fontSize;
    const text::TextLayout layout = text::Layout(font, shown, style);
    // The quads are relative to the rect's lower-left corner and carry their atlas page; a text
    // that uses two pages can therefore span batches.
    for (const auto& q : layout.quads)
        Quad(0, q.page, {r.x + q.rect.x, r.y + q.rect.y, q.rect.z, q.rect.w}, q.uv, color);
}

void UiRenderer::Label(const std::string& utf8, Vec4 rect, int pixelSize, Color color,
                       TextAlignment alignment) {
    // A temporary Text carries the settings into DrawText at scale 1, so pixelSize is in window
    // pixels.
    Text t;
    t.text = utf8;
    t.fontSize = pixelSize;
    t.alignment = alignment;
    t.color = color;
    DrawText(t, rect, 1, 1);
}

void UiRenderer::DrawObject(const GameObject* o, float scale, float alpha, Pose parent) {
    // An inactive object hides its whole subtree, since the recursion stops here.
    if (!o->activeInHierarchy()) return;
    const float a = alpha * CanvasGroupAlpha(o);
    Pose pose = parent;
    if (const RectTransform* rt = o->GetComponent<RectTransform>()) {
        const Vec4 cr = rt->ScreenRect();
        const Vec4 r(cr.x * scale, cr.y * scale, cr.z * scale, cr.w * scale);
        // The element scales about its pivot; the UI is drawn flat, so a turn shows only as
        // the foreshortening of its width or height.
        const Transform* t = o->transform();
        const Vec3 across = t->localRotation * Vec3(1, 0, 0);
        const Vec3 up = t->localRotation * Vec3(0, 1, 0);
        const Vec2 own(std::abs(t->localScale.x * across.x), std::abs(t->localScale.y * up.y));
        const Vec2 pivot(r.x + r.z * rt->pivot.x, r.y + r.w * rt->pivot.y);
        pose.scale = parent.scale * own;
        // The pose maps a layout point q to q * scale + offset. Scaling by own about the pivot P
        // is own * q + P * (1 - own), and the parent's pose is applied to that. With P at 100, own
        // 0.5 and no parent scaling, the offset is 50, so an edge at 80 lands at 90.
        pose.offset = parent.scale * (pivot * (Vec2(1, 1) - own)) + parent.offset;
        const Vec4 shown(r.x * pose.scale.x + pose.offset.x, r.y * pose.scale.y + pose.offset.y,
                         r.z * pose.scale.x, r.w * pose.scale.y);
        // Fonts and sliced borders take one factor, so the smaller axis decides and they stay
        // within a rect narrowed on one side.
        const float drawScale = scale * std::min(pose.scale.x, pose.scale.y);
        if (shown.z > 0.01f && shown.w > 0.01f) {
            for (const auto& c : o->components()) {
                if (!c->enabled()) continue;
                if (c->Type().IsA(Image::StaticType()))
                    DrawImage(static_cast<const Image&>(*c), shown, drawScale, a);
                else if (c->Type().IsA(Text::StaticType()))
                    DrawText(static_cast<const Text&>(*c), shown, drawScale, a);
            }
        }
    }
    // The clip is narrowed after the object's own components are drawn, so a mask cuts its
    // children and not itself. Nested masks intersect, and the outer clip is put back before the
    // siblings are drawn. A negative width means no clip.
    const Vec4 outer = clip_;
    if (const RectMask* mask = o->GetComponent<RectMask>(); mask && mask->enabled()) {
        if (const RectTransform* rt = o->GetComponent<RectTransform>()) {
            const Vec4 cr = rt->ScreenRect();
            const Vec4 own(cr.x * scale * pose.scale.x + pose.offset.x,
                           cr.y * scale * pose.scale.y + pose.offset.y, cr.z * scale * pose.scale.x,
                           cr.w * scale * pose.scale.y);
            clip_ = outer.z < 0 ? own : Intersect(outer, own);
        }
    }
    for (const auto& child : o->children()) DrawObject(child.get(), scale, alpha, pose);
    clip_ = outer;
}

void UiRenderer::Render(Engine& engine, int width, int height) {
    for (Canvas* canvas : CanvasesInDrawOrder(engine)) {
        const GameObject* root = canvas->gameObject();
        // The canvas group alpha of the canvas's ancestors applies too.
        const GameObject* parent = root->parent();
        DrawObject(root, canvas->ScaleFactor(), parent ? CanvasGroupAlpha(parent) : 1.f, Pose());
    }
    // The pad's focus is framed on top of everything, so it shows on any button's colours.
    if (PadFocus* pad = engine.Get<PadFocus>()) {
        const GameObject* focused = pad->Focused();
        const RectTransform* rect = focused ? focused->GetComponent<RectTransform>() : nullptr;
        const Canvas* canvas = nullptr;
        // The walk goes on to the top without stopping, so the outermost root canvas supplies the
        // scale.
        for (const GameObject* o = focused; o; o = o->parent())
            if (const Canvas* c = o->GetComponent<Canvas>(); c && c->isRootCanvas()) canvas = c;
        if (rect) {
            const float scale = canvas ? canvas->ScaleFactor() : 1.f;
            const Vec4 r = rect->ScreenRect() * scale;
            const float t = std::max(3.f, 4 * scale);
            const Color c{1.f, 0.85f, 0.2f, 1.f};
            // Four strips just outside the button: bottom and top include the corners, left and
            // right fill the height between. At scale 1.5 they are 6 pixels thick, and they do not
            // go below 3.
            Rect(Vec4(r.x - t, r.y - t, r.z + 2 * t, t), c);
            Rect(Vec4(r.x - t, r.y + r.w, r.z + 2 * t, t), c);
            Rect(Vec4(r.x - t, r.y, t, r.w), c);
            Rect(Vec4(r.x + r.z, r.y, t, r.w), c);
        }
    }
    Flush(width, height);
}

// Copies changed glyph pages to their textures, and is called at flush time so that glyphs added
// while the frame's texts were laid out are included.
void UiRenderer::UploadAtlas() {
    text::Font* font = text::Font::Default();
    if (!font) return;
    text::GlyphAtlas& atlas = font->atlas();
    for (int i = 0; i < atlas.pageCount(); ++i) {
        if (size_t(i) >= atlasPages_.size()) {
            GLuint t = 0;
            glGenTextures(1, &t);
            glBindTexture(GL_TEXTURE_2D, t);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            atlasPages_.push_back(t);
            // A version a fresh page is not expected to have, so the comparison below leads to a
            // first upload.
            atlasVersions_.push_back(~uint64_t(0));
        }
        if (atlasVersions_[size_t(i)] == atlas.pageVersion(i)) continue;
        glBindTexture(GL_TEXTURE_2D, atlasPages_[size_t(i)]);
        // Pages hold one byte per texel; the default alignment of 4 would misread rows whose
        // length is not a multiple of four.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.pageSize(), atlas.pageSize(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, atlas.page(i).data());
        atlasVersions_[size_t(i)] = atlas.pageVersion(i);
    }
}

void UiRenderer::Flush(int width, int height) {
    // Reset before the early return, so drawCalls() describes the latest flush, even an empty one.
    drawCalls_ = 0;
    if (batches_.empty()) return;
    UploadAtlas();
    glViewport(0, 0, width, height);
    // Order alone decides what covers what, so depth testing is off. It and culling stay off
    // afterwards; whoever draws next has to set them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is blended with a source factor of one so that an opaque target stays opaque: 0.5 over
    // 1 gives 0.5 + 0.5 = 1, where the colour's factor would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screenLoc_, float(width), float(height));
    glUniform1i(textureLoc_, 0);
    glUniform1i(atlasLoc_, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // One upload for the whole frame; each batch draws its slice.
    size_t total = 0;
    for (const auto& b : batches_) total += b.vertices.size();
    // Passing no data reserves the new size and lets the driver hand out fresh memory instead of
    // waiting for draws that still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total * sizeof(UiVertex)), nullptr, GL_STREAM_DRAW);
    size_t offset = 0;
    for (const auto& b : batches_) {
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset * sizeof(UiVertex)),
                        GLsizeiptr(b.vertices.size() * sizeof(UiVertex)), b.vertices.data());
        offset += b.vertices.size();
    }
    offset = 0;
    for (const auto& b : batches_) {
        // Unused units get the white texture, so every sampler reads a complete texture.
        GLuint page = white_;
        if (b.atlasPage >= 0)
            page = size_t(b.atlasPage) < atlasPages_.size() ? atlasPages_[size_t(b.atlasPage)] : 0;
        // Page 0 marks a batch to skip: its atlas page has no texture, or its clip is less than
        // half a pixel wide or high.
        if (page && b.clip.z >= 0 && (b.clip.z < 0.5f || b.clip.w < 0.5f)) page = 0;
        if (page) {
            if (b.clip.z >= 0) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(GLint(std::floor(b.clip.x)), GLint(std::floor(b.clip.y)),
                          GLsizei(std::ceil(b.clip.z)), GLsizei(std::ceil(b.clip.w)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, page);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : white_);
            gl::DrawArrays(GL_TRIANGLES, GLint(offset), GLsizei(b.vertices.size()));
            ++drawCalls_;
        }
        // Advances for skipped batches as well, because their vertices are in the buffer too.
        offset += b.vertices.size();
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    batches_.clear();
}

}  // namespace sh
