// Text for the screen, on the CPU: one font for Latin and Chinese, a glyph atlas that fills on
// demand, and a layout that turns a UTF-8 text and the UI model's text settings into positioned
// glyph quads. No graphics API here: the renderer uploads the atlas pages when their version
// moves and draws the quads.
#pragma once

#include "platform/core/Math.h"
#include "platform/text/TextAlignment.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sh::text {

// Single-channel coverage bitmaps (one byte per pixel, rows top to bottom) in pages of equal
// size. A full page opens a new one, so nothing is ever moved or evicted and a quad's UV stays
// valid for the atlas's lifetime.
class GlyphAtlas {
public:
    explicit GlyphAtlas(int pageSize = 1024);

    struct Slot {
        int page = 0;
        int x = 0, y = 0, width = 0, height = 0;  // pixels inside the page
    };
    // Copies a `width` x `height` bitmap (rows `pitch` bytes apart) in; false when it can never
    // fit a page.
    bool Add(const uint8_t* pixels, int width, int height, int pitch, Slot& slot);

    int pageSize() const { return pageSize_; }
    int pageCount() const { return int(pages_.size()); }
    const std::vector<uint8_t>& page(int index) const { return pages_[size_t(index)].pixels; }
    // Moves each time the page's pixels change; the renderer re-uploads when it differs from
    // the one it uploaded.
    uint64_t pageVersion(int index) const { return pages_[size_t(index)].version; }
    // Moves whenever any page changes or a page is added.
    uint64_t version() const { return version_; }

private:
    struct Page {
        std::vector<uint8_t> pixels;
        int shelfY = 0, shelfHeight = 0, cursorX = 0;
        uint64_t version = 0;
    };
    bool Place(Page& p, int w, int h, int& x, int& y);

    int pageSize_;
    std::vector<Page> pages_;
    uint64_t version_ = 0;
};

struct FontMetrics {
    float ascender = 0;   // pixels above the baseline
    float descender = 0;  // pixels below the baseline (positive)
    float lineHeight = 0;
};

// A font face shaped with HarfBuzz and rasterised with FreeType. Glyphs land in the atlas the
// first time a size asks for them.
class Font {
public:
    // Null, with `error` naming the file and the reason, when the file is not a usable font.
    static std::unique_ptr<Font> Open(const std::string& path, int faceIndex, std::string& error);
    // The game's font: Noto Sans CJK (Simplified Chinese face), found with fontconfig or in the
    // usual places; when it is missing, a log line and any sans-serif font the system has. Null
    // (logged once) only when the machine has no font at all. Opened once per process.
    static Font* Default();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& path() const { return path_; }
    const std::string& familyName() const { return family_; }
    GlyphAtlas& atlas() { return atlas_; }
    bool HasGlyph(char32_t codePoint) const;
    FontMetrics Metrics(int pixelSize);

    // Shapes one run of text at `pixelSize`; advances and offsets in pixels.
    struct ShapedGlyph {
        uint32_t glyph;
        uint32_t cluster;  // index of the first code point the glyph draws
        float advance, offsetX, offsetY;
    };
    std::vector<ShapedGlyph> Shape(const std::u32string& text, int pixelSize);

    // The glyph's place in the atlas and its bitmap's offset from the pen (left, and top above
    // the baseline). A glyph the font lacks is its missing-glyph box.
    struct CachedGlyph {
        GlyphAtlas::Slot slot;
        int left = 0, top = 0;
        bool drawn = false;  // false for blank glyphs such as spaces
    };
    const CachedGlyph& Glyph(uint32_t glyph, int pixelSize);

    // For tests that need a small atlas to fill.
    void ResetAtlas(int pageSize);

    // Finished layouts by text and settings: the HUD sets the same labels every frame, and
    // shaping them again would cost more than drawing them.
    struct LayoutCache;
    LayoutCache& layouts() { return *layouts_; }

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    bool SetSize(int pixelSize);

    std::unique_ptr<Impl> impl_;
    std::string path_, family_;
    GlyphAtlas atlas_;
    std::unordered_map<uint64_t, CachedGlyph> glyphs_;
    std::unique_ptr<LayoutCache> layouts_;
    int currentSize_ = 0;
};

// How a text is set inside its rect: the settings a UI text carries.
struct TextStyle {
    int fontSize = 24;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;  // break lines to the rect's width; otherwise only at line feeds
    // Best fit: the largest size in [minSize, maxSize] whose lines fit the rect.
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    float lineSpacing = 1;  // a multiple of the font's line height
    Vec2 rectSize{100, 100};
};

struct GlyphQuad {
    // Pixels from the rect's lower-left corner, y up: x, y of the lower-left corner, w, h.
    Vec4 rect;
    // Atlas coordinates 0..1: u0, v0 at the quad's top-left, u1, v1 at its bottom-right (page
    // rows run top to bottom, so v0 < v1).
    Vec4 uv;
    int page = 0;
    uint32_t character = 0;  // index into the decoded text's code points
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    int fontSize = 0;  // the size used (best fit may have shrunk it)
    Vec2 size{0, 0};   // width of the widest line, height of all lines
    int lineCount = 0;
    bool fits = true;                   // the lines fit the rect
    std::vector<std::u32string> lines;  // the characters of each line, as broken
};

// Lays `utf8` out in `style.rectSize`. Broken UTF-8 shows as U+FFFD; a null font or an empty
// text gives an empty layout.
TextLayout Layout(Font* font, std::string_view utf8, const TextStyle& style);

// Whether a line may break between `before` and `after`.
bool CanBreakBetween(char32_t before, char32_t after);

}  // namespace sh::text
