// Text set with the game's real font: measuring, wrapping Latin and Chinese, best fit,
// alignment, the glyph atlas and what happens with glyphs or fonts that are missing.
#include "platform/text/Text.h"
#include "platform/text/Utf8.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace sh::text {
namespace {

// Sets short strings in the machine's default font at known pixel sizes and checks the resulting
// lines, sizes and glyph quads. Most tests fill a TextStyle, pass it to Layout with the one shared
// default font and read the returned TextLayout. The atlas test opens a font of its own, because
// the shared one may already hold glyphs drawn by earlier tests. Expected numbers rest on a
// Chinese character being as wide as the font size, and on y growing upwards from the bottom of
// the rect.
Font& GameFont() {
    Font* f = Font::Default();
    if (!f) ADD_FAILURE() << "no font on this machine";
    return *f;
}

// Layout reports its lines as code points; turning them into UTF-8 lets a failed comparison print
// readable text.
std::string Utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out += EncodeUtf8(c);
    return out;
}

// In a quad's rect, x is the left edge and z the width, so their sum is the right edge. Starting
// from 0 makes a layout without quads report 0.
float RightEdge(const TextLayout& l) {
    float r = 0;
    for (const GlyphQuad& q : l.quads) r = std::max(r, q.rect.x + q.rect.z);
    return r;
}

TEST(TextFont, TheGameFontCoversLatinAndChinese) {
    Font& f = GameFont();
    // rfind with start 0 can only match at the very beginning, so this is a prefix test that
    // accepts any regional variant of the family.
    EXPECT_EQ(f.familyName().rfind("Noto Sans CJK", 0), 0u) << f.familyName() << " " << f.path();
    for (char32_t c : std::u32string(U"Aa1中文任务，"))
        EXPECT_TRUE(f.HasGlyph(c)) << Utf8(std::u32string(1, c));
}

TEST(TextFont, ChineseCharactersAreOneEmWideAndLatinNarrower) {
    TextStyle style;
    style.fontSize = 20;
    // Without wrapping, and with room to spare, size.x is the plain advance of the text: four
    // characters at 20 px give 80.
    style.wrap = false;
    style.rectSize = {1000, 100};
    const TextLayout zh = Layout(&GameFont(), "任务完成", style);
    EXPECT_NEAR(zh.size.x, 80, 1);
    EXPECT_EQ(zh.quads.size(), 4u);
    const TextLayout en = Layout(&GameFont(), "iiii", style);
    EXPECT_GT(en.size.x, 0);
    // Four letters under 40 px means less than half an em each on average.
    EXPECT_LT(en.size.x, 40);
    EXPECT_EQ(zh.lineCount, 1);
}

struct WrapCase {
    const char* name;
    const char* text;
    float width;
    bool wrap;
    // Expected lines as code points; their number is also the expected lineCount. The space at a
    // break stays on the line it ends ("take the "), while a line feed belongs to neither line. In
    // the comma case four characters would fill 90 px and leave the comma to open the next line,
    // so the fourth character moves down with it.
    std::vector<std::u32string> lines;
};

class TextWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrap, BreaksWhereTheLanguageAllows) {
    const WrapCase& c = GetParam();
    TextStyle style;
    style.fontSize = 20;
    style.wrap = c.wrap;
    style.alignment = TextAlignment::UpperLeft;
    style.rectSize = {c.width, 400};
    const TextLayout l = Layout(&GameFont(), c.text, style);
    std::vector<std::string> got, want;
    for (const auto& s : l.lines) got.push_back(Utf8(s));
    for (const auto& s : c.lines) want.push_back(Utf8(s));
    EXPECT_EQ(got, want);
    EXPECT_EQ(l.lineCount, int(c.lines.size()));
    // Only wrapped text has to respect the width: the unwrapped case gives 50 px to a sentence
    // that is far wider. The extra pixel leaves room for glyph edges that round outwards.
    if (c.wrap) {
        EXPECT_LE(RightEdge(l), c.width + 1);
    }
}

// At 20 px a Chinese character is 20 px wide: 90 px holds four of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrap,
    ::testing::Values(
        WrapCase{"LatinAtSpaces", "take the vase out", 120, true, {U"take the ", U"vase out"}},
        WrapCase{"ChineseBetweenAnyTwo", "把花瓶扔出窗外", 90, true, {U"把花瓶扔", U"出窗外"}},
        WrapCase{
            "ChineseCommaStaysOnItsLine", "拿到钥匙，开门", 90, true, {U"拿到钥", U"匙，开门"}},
        WrapCase{"MixedLatinAndChinese", "Task 1 拿到钥匙", 110, true, {U"Task 1 拿到", U"钥匙"}},
        WrapCase{"LineFeedAlwaysBreaks", "one\ntwo", 500, false, {U"one", U"two"}},
        WrapCase{"NoWrapKeepsOneLine",
                 "take the vase out of the house",
                 50,
                 false,
                 {U"take the vase out of the house"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextWrapLongWord, AWordWiderThanTheRectIsCutWhereItOverflows) {
    TextStyle style;
    style.fontSize = 20;
    // wrap is left at its default here, and the line count checked below shows that the default
    // breaks lines.
    style.rectSize = {60, 400};
    const TextLayout l = Layout(&GameFont(), "aaaaaaaaaaaaaaaaaaaa", style);
    ASSERT_GT(l.lineCount, 1);
    size_t total = 0;
    for (const auto& line : l.lines) total += line.size();
    // The cuts may neither drop nor repeat a letter, so the line lengths add up to the 20 letters
    // put in.
    EXPECT_EQ(total, 20u);
    EXPECT_LE(l.size.x, 60.f);
}

TEST(TextBestFit, ShrinksUntilTheTextFitsAndNoFurther) {
    const char* tip = "躲进衣柜里，等邻居走开以后再出来拿钥匙";
    TextStyle style;
    style.bestFit = true;
    style.minSize = 8;
    style.maxSize = 40;
    style.rectSize = {200, 60};
    const TextLayout fit = Layout(&GameFont(), tip, style);
    // A result below maxSize means the size was limited by the rect and not by the cap, which
    // gives the "one pixel more" check below its meaning.
    EXPECT_LT(fit.fontSize, 40);
    EXPECT_GE(fit.fontSize, 8);
    EXPECT_TRUE(fit.fits);
    EXPECT_LE(fit.size.y, 60.f);
    // One pixel more would not have fitted.
    TextStyle bigger = style;
    // Best fit has to be off, or Layout would choose a size itself instead of using the one set on
    // the next line.
    bigger.bestFit = false;
    bigger.fontSize = fit.fontSize + 1;
    EXPECT_FALSE(Layout(&GameFont(), tip, bigger).fits);

    style.rectSize = {2000, 200};
    // All 19 characters need about 760 px at size 40, so they fit on one line and the search stops
    // at maxSize.
    EXPECT_EQ(Layout(&GameFont(), tip, style).fontSize, 40);

    style.rectSize = {10, 5};
    const TextLayout none = Layout(&GameFont(), tip, style);
    // When even minSize is too big, the layout still comes back at that size, and only fits tells
    // the caller that it overflows.
    EXPECT_EQ(none.fontSize, 8);
    EXPECT_FALSE(none.fits);
}

TEST(TextAlignmentTest, PlacesTheBlockInsideTheRect) {
    // Ink sits inside the line box (the font's ascender leaves room above a character), so
    // edges are checked against the rect with that slack and centres exactly.
    struct Case {
        TextAlignment a;
        int column, row;  // 0 left/upper, 1 centre/middle, 2 right/lower
    };
    TextStyle style;
    style.fontSize = 20;
    style.rectSize = {300, 100};
    for (const Case& c :
         {Case{TextAlignment::UpperLeft, 0, 0}, Case{TextAlignment::UpperCenter, 1, 0},
          Case{TextAlignment::MiddleCenter, 1, 1}, Case{TextAlignment::MiddleRight, 2, 1},
          Case{TextAlignment::LowerLeft, 0, 2}, Case{TextAlignment::LowerRight, 2, 2}}) {
        style.alignment = c.a;
        const TextLayout l = Layout(&GameFont(), "中文", style);
        // Bounds of all quads as left, bottom, right, top. The inverted start values are replaced
        // by the first quad; without any quad they would fail the checks below.
        Vec4 b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const GlyphQuad& q : l.quads) {
            b.x = std::min(b.x, q.rect.x);
            b.y = std::min(b.y, q.rect.y);
            b.z = std::max(b.z, q.rect.x + q.rect.z);
            b.w = std::max(b.w, q.rect.y + q.rect.w);
        }
        SCOPED_TRACE(int(c.a));
        const float edgeX[] = {b.x, (b.x + b.z) / 2, b.z}, wantX[] = {0, 150, 300};
        // Row 0 is the upper edge, so it compares the highest ink with y = 100, and row 2 compares
        // the lowest ink with 0. MiddleRight, for example, is column 2 and row 1: right edge near
        // 300, vertical centre near 50.
        const float edgeY[] = {b.w, (b.y + b.w) / 2, b.y}, wantY[] = {100, 50, 0};
        EXPECT_NEAR(edgeX[c.column], wantX[c.column], 3);
        EXPECT_NEAR(edgeY[c.row], wantY[c.row], c.row == 1 ? 4 : 8);
    }
}

TEST(TextAtlas, GlyphsArriveOnDemandAndFillNewPagesWhenFull) {
    std::string error;
    auto font = Font::Open(GameFont().path(), 2, error);
    ASSERT_TRUE(font) << error;
    // Small pages make the overflow cheap to reach: about three 20 px characters fit across 64 px,
    // so the 14 different ones below cannot share a page.
    font->ResetAtlas(64);
    TextStyle style;
    style.fontSize = 20;
    style.rectSize = {1000, 1000};
    EXPECT_EQ(font->atlas().pageCount(), 0);

    const TextLayout first = Layout(font.get(), "ab", style);
    const uint64_t afterFirst = font->atlas().version();
    EXPECT_GT(afterFirst, 0u);
    // The same glyphs in another order make a different text, so an unchanged version shows that
    // the glyphs themselves are cached, not just the layout of "ab".
    Layout(font.get(), "ba", style);
    EXPECT_EQ(font->atlas().version(), afterFirst) << "cached glyphs must not touch the atlas";

    const TextLayout many = Layout(font.get(), "把花瓶扔出窗外然后回家睡觉吧", style);
    EXPECT_GT(font->atlas().pageCount(), 1);
    EXPECT_GT(font->atlas().version(), afterFirst);
    for (const GlyphQuad& q : many.quads) {
        // An assert, because the page number is used as an index a few lines down.
        ASSERT_LT(q.page, font->atlas().pageCount());
        // Unlike rect, uv holds two corners: x and y are the low one, z and w the high one, as
        // fractions of the page.
        EXPECT_GE(q.uv.x, 0.f);
        EXPECT_LE(q.uv.z, 1.f);
        EXPECT_LT(q.uv.y, q.uv.w);
        // The quad's atlas cells hold ink.
        const auto& px = font->atlas().page(q.page);
        const int size = font->atlas().pageSize();
        int ink = 0;
        for (int y = int(q.uv.y * size); y < int(q.uv.w * size); ++y)
            for (int x = int(q.uv.x * size); x < int(q.uv.z * size); ++x)
                ink += px[size_t(y * size + x)] > 128;
        EXPECT_GT(ink, 0) << q.character;
        // The quad is as wide as its atlas cell in pixels, so glyphs are drawn unscaled: a uv
        // width of 0.25 on a 64 px page means 16 px.
        EXPECT_EQ(q.rect.z, std::round((q.uv.z - q.uv.x) * size));
    }
}

TEST(TextCache, ALayoutIsReusedOnlyForTheSameTextAndSettings) {
    TextStyle base;
    base.fontSize = 20;
    base.alignment = TextAlignment::UpperLeft;
    // 90 px forces the text onto several lines, without which changes to wrap, width or line
    // spacing might not show.
    base.rectSize = {90, 200};
    const char* text = "把花瓶扔出窗外 throw it";
    // Reduces a layout to font size, line count and whole-pixel glyph positions. Each change below
    // must alter this string; a cache key that left out one of the settings would hand back the
    // first layout and fail.
    auto signature = [&](const TextStyle& s, const char* t) {
        const TextLayout l = Layout(&GameFont(), t, s);
        std::string sig = std::to_string(l.fontSize) + "/" + std::to_string(l.lineCount);
        for (const GlyphQuad& q : l.quads)
            sig += " " + std::to_string(int(q.rect.x)) + "," + std::to_string(int(q.rect.y));
        return sig;
    };
    const std::string first = signature(base, text);
    EXPECT_EQ(signature(base, text), first);
    std::vector<std::function<void(TextStyle&)>> changes = {
        [](TextStyle& s) { s.fontSize = 16; },
        [](TextStyle& s) { s.alignment = TextAlignment::LowerRight; },
        [](TextStyle& s) { s.wrap = false; },
        [](TextStyle& s) {
            s.bestFit = true;
            s.maxSize = 12;
        },
        [](TextStyle& s) { s.lineSpacing = 2; },
        [](TextStyle& s) { s.rectSize.x = 200; },
        [](TextStyle& s) { s.rectSize.y = 100; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Each change starts from a fresh copy of base, so one cannot hide behind another.
        TextStyle changed = base;
        changes[i](changed);
        EXPECT_NE(signature(changed, text), first) << "change " << i;
    }
    EXPECT_NE(signature(base, "把花瓶扔出窗外 throw"), first);
}

TEST(TextMissing, AGlyphTheFontLacksDrawsTheMissingGlyphBox) {
    Font& f = GameFont();
    const char32_t missing = 0x10FFFD;  // private use: no font ships it
    // If the font had this glyph, the rest of the test would prove nothing.
    ASSERT_FALSE(f.HasGlyph(missing));
    TextStyle style;
    style.fontSize = 24;
    const TextLayout l = Layout(&f, "A" + EncodeUtf8(missing) + "B", style);
    ASSERT_EQ(l.quads.size(), 3u);
    // Width and height above 2 px rule out an empty placeholder.
    EXPECT_GT(l.quads[1].rect.z, 2);
    EXPECT_GT(l.quads[1].rect.w, 2);
    EXPECT_EQ(l.quads[1].character, 1u);
}

TEST(TextMissing, BrokenUtf8AndEmptyTextsLayOutWithoutFault) {
    TextStyle style;
    EXPECT_EQ(Layout(&GameFont(), "", style).quads.size(), 0u);
    EXPECT_EQ(Layout(nullptr, "abc", style).quads.size(), 0u);
    // The literal is split because "\xfeb" would be read as one longer hex escape, and the length
    // 4 is passed explicitly to match the four bytes.
    const TextLayout broken = Layout(&GameFont(),
                                     std::string("a\xff\xfe"
                                                 "b",
                                                 4),
                                     style);
    EXPECT_EQ(broken.quads.size(), 4u);  // two replacement characters between a and b
    style.rectSize = {0, 0};
    style.fontSize = -5;
    // A size below 1 is raised to 1, and an empty rect does not stop the layout.
    EXPECT_EQ(Layout(&GameFont(), "a b c", style).fontSize, 1);
}

TEST(TextFontFile, BadFontPathsAreRefusedWithTheFileNamed) {
    test::TempDir dir;
    const std::string notAFont = dir.Write("fake.ttf", "this is not a font");
    // Three ways to fail: no such file, a file that is not a font, and a real font asked for a
    // face number it does not have.
    struct Case {
        std::string path;
        int face;
    };
    for (const Case& c :
         {Case{dir.File("missing.ttf"), 0}, Case{notAFont, 0}, Case{GameFont().path(), 99}}) {
        std::string error;
        EXPECT_EQ(Font::Open(c.path, c.face, error), nullptr) << c.path;
        // The message must contain the path, so that a failed load can be traced to its file.
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace sh::text
