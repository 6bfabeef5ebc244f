/*
 * Turns UTF-8 text into textured quads: Layout decodes the string, splits it at newlines, shapes
 * each paragraph with HarfBuzz, breaks it into lines and places a quad for each visible glyph.
 * FreeType draws a glyph's coverage once per size into the font's atlas. The FreeType face and the
 * HarfBuzz font built on it share one current size, so code that measures or draws sets the size
 * first. Finished layouts are cached by text and style, and they hold atlas positions, so
 * ResetAtlas drops the atlas and both caches together.
 */
#include "platform/text/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include "platform/core/Log.h"
#include "platform/text/FontLookup.h"
#include "platform/text/Utf8.h"

#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace sh::text {

// ---------------------------------------------------------------------------------------------
// Atlas

namespace {
constexpr int kGap = 1;  // keeps a neighbour's coverage out of a glyph's edge under filtering
}

// At least 8 pixels a side, so that even a zero or negative request gives a page that holds a 6 by
// 6 glyph between its gaps.
GlyphAtlas::GlyphAtlas(int pageSize) : pageSize_(std::max(8, pageSize)) {}

// Fills shelves from left to right; a shelf is as tall as its tallest glyph plus the gap, and the
// next one starts below it when the width runs out. On false the page may already have moved on to
// a new shelf, and Add then turns to a fresh page.
bool GlyphAtlas::Place(Page& p, int w, int h, int& x, int& y) {
    // On a 256-pixel page with the cursor at 240, a glyph 15 wide still fits (240 + 15 + 1 = 256),
    // while one 16 wide starts a new shelf.
    if (p.cursorX + w + kGap > pageSize_) {
        p.shelfY += p.shelfHeight;
        p.shelfHeight = 0;
        p.cursorX = kGap;
    }
    if (p.shelfY + h + kGap > pageSize_) return false;
    x = p.cursorX;
    y = p.shelfY;
    p.cursorX += w + kGap;
    p.shelfHeight = std::max(p.shelfHeight, h + kGap);
    return true;
}

// Only the last page is tried, so room left on earlier pages is not used again. An empty bitmap,
// or one too large for an empty page with a gap on both sides, returns false and leaves slot
// unchanged.
bool GlyphAtlas::Add(const uint8_t* pixels, int width, int height, int pitch, Slot& slot) {
    if (width <= 0 || height <= 0 || width + 2 * kGap > pageSize_ || height + 2 * kGap > pageSize_)
        return false;
    int x = 0, y = 0;
    if (pages_.empty() || !Place(pages_.back(), width, height, x, y)) {
        Page fresh;
        fresh.pixels.assign(size_t(pageSize_) * size_t(pageSize_), 0);
        fresh.shelfY = kGap;
        fresh.cursorX = kGap;
        pages_.push_back(std::move(fresh));
        // This cannot fail: the size check at the top has shown that the glyph and its gaps fit an
        // empty page.
        Place(pages_.back(), width, height, x, y);
    }
    Page& p = pages_.back();
    // Copied row by row because pitch, the step between source rows in bytes, can differ from the
    // width.
    for (int row = 0; row < height; ++row)
        std::memcpy(&p.pixels[size_t(y + row) * size_t(pageSize_) + size_t(x)],
                    pixels + std::ptrdiff_t(row) * pitch, size_t(width));
    slot = Slot{int(pages_.size()) - 1, x, y, width, height};
    // No two additions to one atlas share a number, so a page whose version differs from a
    // remembered one has new pixels.
    p.version = ++version_;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Font

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    hb_buffer_t* buffer = nullptr;
    // Order matters: the HarfBuzz font refers to the face, and the face belongs to the library.
    // The members can be null because Open may give up at any step before they are all made.
    ~Impl() {
        if (buffer) hb_buffer_destroy(buffer);
        if (hb) hb_font_destroy(hb);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {
// Light hinting keeps shapes true at UI sizes while snapping to the pixel grid vertically; the
// shaper must measure with the same flags the rasteriser draws with.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT;
// SetSize, Glyph and LayoutUncached clamp to the same limit, so the size in a glyph's key is the
// size it is drawn at.
constexpr int kMaxPixelSize = 512;
}  // namespace

struct Font::LayoutCache {
    // Plenty for every label on screen; past it the cache starts over rather than track age.
    static constexpr size_t kCapacity = 2048;
    std::unordered_map<std::string, TextLayout> entries;
};

Font::Font(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)), layouts_(std::make_unique<LayoutCache>()) {}
Font::~Font() = default;

// Returns null with error filled in on failure. impl already owns whatever was created, so the
// early returns release it.
std::unique_ptr<Font> Font::Open(const std::string& path, int faceIndex, std::string& error) {
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) {
        error = "font " + path + ": FreeType did not start";
        return nullptr;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "font " + path + ": no such file";
        return nullptr;
    }
    if (const FT_Error e = FT_New_Face(impl->library, path.c_str(), faceIndex, &impl->face)) {
        error = "font " + path + " (face " + std::to_string(faceIndex) +
                "): not a font FreeType can read (error " + std::to_string(e) + ")";
        impl->face = nullptr;
        return nullptr;
    }
    // A font of fixed bitmaps could not follow the arbitrary pixel sizes that SetSize is asked
    // for.
    if (!FT_IS_SCALABLE(impl->face)) {
        error = "font " + path + ": not a scalable font";
        return nullptr;
    }
    // The face needs a size before the HarfBuzz font is made, which takes its scale from it.
    // currentSize_ must record the same value, or SetSize would skip a change it needs to make.
    FT_Set_Pixel_Sizes(impl->face, 0, 24);
    impl->hb = hb_ft_font_create_referenced(impl->face);
    hb_ft_font_set_load_flags(impl->hb, kLoadFlags);
    impl->buffer = hb_buffer_create();
    std::unique_ptr<Font> font(new Font(std::move(impl)));
    font->path_ = path;
    font->family_ = font->impl_->face->family_name ? font->impl_->face->family_name : "";
    font->currentSize_ = 24;
    return font;
}

namespace {
struct Candidate {
    std::string path;
    int index;
};

// The Simplified Chinese face of the collection: the game's Chinese texts are written in it.
constexpr int kCjkScIndex = 2;

bool FontconfigMatch(const char* pattern, Candidate& out, std::string* family) {
    return SystemFontMatch(pattern, out.path, out.index, family);
}

// The first font that opens wins: fontconfig's CJK match, then the known paths of the collection,
// then a general sans-serif. A CJK file that is found but does not open is logged and the search
// goes on.
std::unique_ptr<Font> OpenGameFont() {
    std::string error;
    Candidate c;
    std::string family;
    // fontconfig answers every query with some font, so only a CJK family counts as found.
    if (FontconfigMatch("Noto Sans CJK SC:style=Regular", c, &family) &&
        family.rfind("Noto Sans CJK", 0) == 0) {
        if (auto f = Font::Open(c.path, c.index, error)) return f;
        log::EngineWarning("text: " + error);
    }
    const Candidate known[] = {
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", kCjkScIndex},
        {"/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc", kCjkScIndex},
        {"/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc", kCjkScIndex},
        {"/system/fonts/NotoSansCJK-Regular.ttc", kCjkScIndex},
    };
    for (const Candidate& k : known) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(k.path, ec)) continue;
        if (auto f = Font::Open(k.path, k.index, error)) return f;
        log::EngineWarning("text: " + error);
    }
    std::vector<Candidate> fallbacks;
    if (FontconfigMatch("sans-serif", c, nullptr)) fallbacks.push_back(c);
    fallbacks.push_back({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0});
    fallbacks.push_back({"/system/fonts/Roboto-Regular.ttf", 0});
    for (const Candidate& k : fallbacks) {
        if (auto f = Font::Open(k.path, k.index, error)) {
            log::EngineWarning(
                "text: Noto Sans CJK not found (install fonts-noto-cjk); Chinese text will show "
                "as boxes; using " +
                k.path);
            return f;
        }
    }
    log::EngineError(
        "text: no font found (neither Noto Sans CJK nor a sans-serif fallback); text will not "
        "be drawn");
    return nullptr;
}
}  // namespace

// The search runs once, on the first call. A null result is kept as well, so later calls do not
// search again.
Font* Font::Default() {
    static std::unique_ptr<Font> font = OpenGameFont();
    return font.get();
}

bool Font::SetSize(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    if (pixelSize == currentSize_) return true;
    if (FT_Set_Pixel_Sizes(impl_->face, 0, FT_UInt(pixelSize)) != 0) return false;
    // Without this HarfBuzz would go on measuring with the scale of the old size while FreeType
    // draws at the new one.
    hb_ft_font_changed(impl_->hb);
    currentSize_ = pixelSize;
    return true;
}

// Glyph index 0 is the font's missing glyph, so it means that the character is not covered.
bool Font::HasGlyph(char32_t codePoint) const {
    return FT_Get_Char_Index(impl_->face, FT_ULong(codePoint)) != 0;
}

FontMetrics Font::Metrics(int pixelSize) {
    SetSize(pixelSize);
    const FT_Size_Metrics& m = impl_->face->size->metrics;
    FontMetrics out;
    // FreeType's metrics are in 1/64 pixel: 1216 becomes 19. Its descender is negative below the
    // baseline and is returned here as a positive depth.
    out.ascender = float(m.ascender) / 64.f;
    out.descender = -float(m.descender) / 64.f;
    out.lineHeight = float(m.height) / 64.f;
    if (out.lineHeight <= 0) out.lineHeight = out.ascender + out.descender;
    return out;
}

// Each glyph's cluster is the index in text of the code point it came from. As the direction is
// forced to left to right, clusters never decrease along the result, and LayoutUncached relies on
// that to walk glyphs and lines together.
std::vector<Font::ShapedGlyph> Font::Shape(const std::u32string& text, int pixelSize) {
    std::vector<ShapedGlyph> out;
    if (text.empty()) return out;
    SetSize(pixelSize);
    hb_buffer_t* buf = impl_->buffer;
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()), 0,
                        int(text.size()));
    hb_buffer_guess_segment_properties(buf);
    // Lines are laid left to right; a right-to-left run would need bidi reordering first.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_shape(impl_->hb, buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        out.push_back({info[i].codepoint, info[i].cluster, float(pos[i].x_advance) / 64.f,
                       float(pos[i].x_offset) / 64.f, float(pos[i].y_offset) / 64.f});
    return out;
}

// Layouts handed out earlier still carry page numbers and texture coordinates of the old atlas, so
// whoever holds one has to lay the text out again.
void Font::ResetAtlas(int pageSize) {
    atlas_ = GlyphAtlas(pageSize);
    glyphs_.clear();
    layouts_->entries.clear();
}

// Draws the glyph on first use and remembers the result. A glyph with nothing to draw, such as a
// space, is remembered too, so it is not loaded again.
const Font::CachedGlyph& Font::Glyph(uint32_t glyph, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    // The size fills the upper 32 bits and the glyph index the lower: glyph 5 at size 24 gives
    // 0x1800000005.
    const uint64_t key = (uint64_t(uint32_t(pixelSize)) << 32) | glyph;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    CachedGlyph cached;
    SetSize(pixelSize);
    FT_Face face = impl_->face;
    // The atlas stores one byte of coverage per pixel, so a bitmap in another pixel mode is not
    // copied into it.
    bool rendered = FT_Load_Glyph(face, glyph, kLoadFlags | FT_LOAD_RENDER) == 0 &&
                    face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    if (rendered && face->glyph->bitmap.width > 0 && face->glyph->bitmap.rows > 0) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        if (atlas_.Add(bm.buffer, int(bm.width), int(bm.rows), bm.pitch, cached.slot)) {
            cached.left = face->glyph->bitmap_left;
            cached.top = face->glyph->bitmap_top;
            cached.drawn = true;
        }
    } else if (glyph == 0) {
        // A font whose missing-glyph outline is empty still has to show that something is
        // missing, so it gets a hollow box the size of a capital.
        const int w = std::max(3, pixelSize / 2), h = std::max(4, pixelSize * 7 / 10);
        const int t = std::max(1, pixelSize / 16);
        std::vector<uint8_t> box(size_t(w) * size_t(h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x < t || y < t || x >= w - t || y >= h - t) box[size_t(y * w + x)] = 255;
        if (atlas_.Add(box.data(), w, h, w, cached.slot)) {
            cached.left = std::max(1, pixelSize / 16);
            // The top lies the full height above the baseline, so the box stands on it like a
            // capital.
            cached.top = h;
            cached.drawn = true;
        }
    }
    return glyphs_.emplace(key, cached).first->second;
}

// ---------------------------------------------------------------------------------------------
// Line breaking

namespace {
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000 || c == 0x00A0;
}

// These characters allow a line break next to them without a space: ideographs with their
// radicals, kana and symbols, Hangul syllables, compatibility and full-width forms, and the
// supplementary ideographic planes.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that closes something and so must not begin a line.
bool NoLineStart(char32_t c) {
    static constexpr std::u32string_view kSet =
        U",.;:?!)]}%\u201D\u2019\u00BB\u2026\u00B7\uFF0C\u3002\u3001\uFF1B\uFF1A\uFF1F\uFF01"
        U"\uFF09\u300D\u300F\u300B\u3009\u3011\u3015\uFF3D\uFF5D\u30FC\uFF05";
    return kSet.find(c) != std::u32string_view::npos;
}

// Punctuation that opens something and so must not end a line.
bool NoLineEnd(char32_t c) {
    static constexpr std::u32string_view kSet =
        U"([{\u201C\u2018\u00AB\uFF08\u300C\u300E\u300A\u3008\u3010\u3014\uFF3B\uFF5B";
    return kSet.find(c) != std::u32string_view::npos;
}
}  // namespace

// The first rule that applies decides. For a Chinese character followed by a full-width comma, the
// punctuation rule says no before the CJK rule at the end could say yes.
bool CanBreakBetween(char32_t before, char32_t after) {
    if (IsSpace(after)) return false;  // spaces hang at the end of the line they follow
    if (NoLineStart(after) || NoLineEnd(before)) return false;
    if (IsSpace(before)) return true;
    // A line may end after the hyphen of "well-known", but a hyphen stays with a CJK character
    // that follows it, which the last rule would split off.
    if (before == U'-' && !IsSpace(after)) return !IsCjk(after);
    return IsCjk(before) || IsCjk(after);
}

// ---------------------------------------------------------------------------------------------
// Layout

namespace {
struct Line {
    // end is one past the last code point and takes in the trailing spaces that width leaves out.
    size_t begin, end;  // code points of the paragraph
    float width;        // without the trailing spaces
};

struct Paragraph {
    size_t offset;  // of its first code point in the whole text
    std::u32string text;
    std::vector<Font::ShapedGlyph> glyphs;
    std::vector<float> advance;  // per code point
    std::vector<Line> lines;
};

// Trailing spaces are left out so that centred and right-aligned lines are placed by their visible
// text; a line of spaces alone measures 0.
float MeasuredWidth(const Paragraph& p, size_t begin, size_t end) {
    while (end > begin && IsSpace(p.text[end - 1])) --end;
    float w = 0;
    for (size_t i = begin; i < end; ++i) w += p.advance[i];
    return w;
}

// Greedy: each line takes as much as fits, and the next starts where it ended. An empty paragraph
// still gives one empty line, so blank lines keep their height. The first code point of a line is
// accepted whatever its width, so the loop moves forward even when maxWidth is 0.
void BreakLines(Paragraph& p, bool wrap, float maxWidth) {
    const size_t n = p.text.size();
    size_t start = 0;
    while (true) {
        size_t end = n;
        if (wrap) {
            float w = 0;
            size_t lastBreak = start;
            for (size_t i = start; i < n; ++i) {
                if (i > start && CanBreakBetween(p.text[i - 1], p.text[i])) lastBreak = i;
                w += p.advance[i];
                // With 10 pixels per character and a maxWidth of 80, "hello world" overflows at
                // the "r" (90), and lastBreak is 6, so the line is "hello " with a width of 50.
                // Spaces past the edge do not end the line. The 0.01 absorbs float rounding.
                if (w > maxWidth + 0.01f && i > start && !IsSpace(p.text[i])) {
                    // No place to break on this line: cut the word where it overflows.
                    end = lastBreak > start ? lastBreak : i;
                    break;
                }
            }
        }
        p.lines.push_back({start, end, MeasuredWidth(p, start, end)});
        if (end >= n) break;
        start = end;
    }
}

struct Set {
    std::vector<Paragraph> paragraphs;
    FontMetrics metrics;
    float lineStep = 0;
    int lineCount = 0;
    Vec2 size{0, 0};
};

// Measures and breaks the whole text at one size without drawing glyphs, so the sizes that best
// fit tries and rejects leave nothing in the atlas.
Set SetText(Font& font, const std::u32string& all, int size, const TextStyle& style) {
    Set s;
    s.metrics = font.Metrics(size);
    s.lineStep =
        s.metrics.lineHeight * (std::isfinite(style.lineSpacing) ? style.lineSpacing : 1.f);
    size_t start = 0;
    // The test is <= so that a final newline counts: "a\n" has size 2, start reaches 2, and an
    // empty second paragraph is added.
    while (start <= all.size()) {
        size_t nl = all.find(U'\n', start);
        if (nl == std::u32string::npos) nl = all.size();
        Paragraph p;
        p.offset = start;
        p.text = all.substr(start, nl - start);
        // Drops the carriage return of a CRLF line end. It is the last character, so the indices
        // of the others do not move.
        if (!p.text.empty() && p.text.back() == U'\r') p.text.pop_back();
        p.glyphs = font.Shape(p.text, size);
        p.advance.assign(p.text.size(), 0.f);
        // A ligature's whole advance lands on its first code point and the others keep 0; several
        // glyphs of one cluster add up.
        for (const auto& g : p.glyphs)
            if (g.cluster < p.advance.size()) p.advance[g.cluster] += g.advance;
        BreakLines(p, style.wrap, std::max(0.f, style.rectSize.x));
        for (const Line& l : p.lines) s.size.x = std::max(s.size.x, l.width);
        s.lineCount += int(p.lines.size());
        s.paragraphs.push_back(std::move(p));
        start = nl + 1;
    }
    // From the first line's ascender to the last line's descender: 3 lines with a step of 30,
    // ascender 22 and descender 6 give 2 * 30 + 28 = 88.
    s.size.y = s.lineCount > 0
                   ? float(s.lineCount - 1) * s.lineStep + s.metrics.ascender + s.metrics.descender
                   : 0.f;
    return s;
}

// The width test counts even with wrap on, because a character wider than the rectangle still gets
// a line of its own.
bool Fits(const Set& s, const TextStyle& style) {
    return s.size.y <= style.rectSize.y + 0.01f && s.size.x <= style.rectSize.x + 0.01f;
}
}  // namespace

namespace {
// Copies the raw bytes, which suits the plain scalars passed here; a type with padding would bring
// indeterminate bytes into the key.
template <class T>
void Append(std::string& key, const T& v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// The fixed-size fields come first and the text last, so different inputs cannot run together into
// one key. A style field that affects the layout must be added here, or Layout would return a
// result made for another style.
std::string CacheKey(std::string_view utf8, const TextStyle& s) {
    std::string key;
    key.reserve(utf8.size() + 40);
    Append(key, s.fontSize);
    Append(key, s.alignment);
    Append(key, s.wrap);
    Append(key, s.bestFit);
    Append(key, s.minSize);
    Append(key, s.maxSize);
    Append(key, s.lineSpacing);
    Append(key, s.rectSize.x);
    Append(key, s.rectSize.y);
    key.append(utf8);
    return key;
}

TextLayout LayoutUncached(Font* font, std::string_view utf8, const TextStyle& style);
}  // namespace

// Returns a copy, so clearing the cache later does not affect the layouts callers hold. A null
// font or empty text gives an empty layout and is not cached.
TextLayout Layout(Font* font, std::string_view utf8, const TextStyle& style) {
    if (!font || utf8.empty()) return {};
    auto& cache = font->layouts().entries;
    std::string key = CacheKey(utf8, style);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= Font::LayoutCache::kCapacity) cache.clear();
    return cache.emplace(std::move(key), LayoutUncached(font, utf8, style)).first->second;
}

namespace {
TextLayout LayoutUncached(Font* font, std::string_view utf8, const TextStyle& style) {
    TextLayout out;
    const std::u32string all = DecodeUtf8(utf8);

    int size = std::clamp(style.fontSize, 1, kMaxPixelSize);
    Set set;
    if (style.bestFit) {
        // The two limits may come in either order; fontSize plays no part in best fit.
        int lo = std::clamp(std::min(style.minSize, style.maxSize), 1, kMaxPixelSize);
        int hi = std::clamp(std::max(style.minSize, style.maxSize), 1, kMaxPixelSize);
        // Stays the result when no size fits, and out.fits then reports false.
        size = lo;
        // Taller sizes never fit where a smaller one did not, so the largest that fits is found
        // by halving.
        while (lo <= hi) {
            // From 10 to 40 with 24 the largest that fits, the sizes tried are 25, 17, 21, 23 and
            // 24.
            const int mid = lo + (hi - lo) / 2;
            if (Fits(SetText(*font, all, mid, style), style)) {
                size = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    // Set once more, because the last size tried may have been one that did not fit.
    set = SetText(*font, all, size, style);
    out.fontSize = size;
    out.size = set.size;
    out.lineCount = set.lineCount;
    out.fits = Fits(set, style);

    // The alignment counts row by row: 7 gives column 1 and row 2, lower centre.
    const int column = int(style.alignment) % 3;  // left, centre, right
    const int row = int(style.alignment) / 3;     // upper, middle, lower
    const float rectW = style.rectSize.x, rectH = style.rectSize.y;
    // y grows upwards from the rectangle's bottom edge. For text 40 high in a rectangle of 100,
    // top is 100 for upper, 70 for middle and 40 for lower.
    float top = rectH;
    if (row == 1) top = (rectH + set.size.y) * 0.5f;
    if (row == 2) top = set.size.y;
    float baseline = top - set.metrics.ascender;

    const float page = float(font->atlas().pageSize());
    for (const Paragraph& p : set.paragraphs) {
        // Carries on from line to line, so each paragraph's glyphs are walked once.
        size_t gi = 0;
        for (const Line& line : p.lines) {
            out.lines.push_back(p.text.substr(line.begin, line.end - line.begin));
            float x = 0;
            if (column == 1) x = (rectW - line.width) * 0.5f;
            if (column == 2) x = rectW - line.width;
            while (gi < p.glyphs.size() && p.glyphs[gi].cluster < line.begin) ++gi;
            for (; gi < p.glyphs.size() && p.glyphs[gi].cluster < line.end; ++gi) {
                const Font::ShapedGlyph& g = p.glyphs[gi];
                const Font::CachedGlyph& c = font->Glyph(g.glyph, size);
                // Spaces get no quad, but x still moves on by their advance below.
                if (c.drawn && !IsSpace(p.text[g.cluster])) {
                    GlyphQuad q;
                    // Only the drawn position is rounded, which puts the bitmap on whole pixels; x
                    // keeps its fraction, so rounding errors do not add up along the line.
                    const float left = std::round(x + g.offsetX) + float(c.left);
                    const float glyphTop = std::round(baseline + g.offsetY) + float(c.top);
                    // The rectangle is left, bottom, width and height, hence the height taken off
                    // the glyph's top.
                    q.rect = Vec4(left, glyphTop - float(c.slot.height), float(c.slot.width),
                                  float(c.slot.height));
                    // Atlas rows run downwards, so the first v belongs to the glyph's top edge,
                    // although the rectangle above starts at its bottom.
                    q.uv = Vec4(float(c.slot.x) / page, float(c.slot.y) / page,
                                float(c.slot.x + c.slot.width) / page,
                                float(c.slot.y + c.slot.height) / page);
                    q.page = c.slot.page;
                    // Counts code points of the whole decoded text, newlines included, not bytes
                    // of the UTF-8 input.
                    q.character = uint32_t(p.offset + g.cluster);
                    out.quads.push_back(q);
                }
                x += g.advance;
            }
            baseline -= set.lineStep;
        }
    }
    return out;
}
}  // namespace

}  // namespace sh::text
