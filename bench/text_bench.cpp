// What the HUD's texts cost the renderer each frame: laying out a screenful of labels (Chinese
// and English, some best-fit) against copying the finished quads, which is the least any text
// drawing must do per frame.
#include "platform/text/Text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace sh::text;

struct Label {
    std::string text;
    TextStyle style;
};

std::vector<Label> Hud() {
    std::vector<Label> labels;
    const char* texts[] = {"任务 1：拿到钥匙",
                           "Take the key from the shed",
                           "躲进衣柜里，等邻居走开以后再出来",
                           "00:42",
                           "提示",
                           "Hint",
                           "把花瓶扔出窗外",
                           "Throw the vase through the window",
                           "继续",
                           "Home"};
    for (int i = 0; i < 20; ++i) {
        Label l;
        l.text = texts[i % 10];
        l.style.fontSize = 22 + i % 4;
        l.style.rectSize = {240, 60};
        l.style.bestFit = i % 3 == 0;
        l.style.minSize = 12;
        l.style.maxSize = 30;
        labels.push_back(l);
    }
    return labels;
}

void BM_LayoutHud(benchmark::State& state) {
    Font* font = Font::Default();
    const auto labels = Hud();
    for (auto _ : state)
        for (const Label& l : labels) benchmark::DoNotOptimize(Layout(font, l.text, l.style));
}
BENCHMARK(BM_LayoutHud)->Unit(benchmark::kMicrosecond);

// A label whose text changes every frame (a timer) is shaped afresh each time.
void BM_LayoutChangingLabel(benchmark::State& state) {
    Font* font = Font::Default();
    TextStyle style;
    style.rectSize = {240, 60};
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Layout(font, "剩余时间 " + std::to_string(n++), style));
}
BENCHMARK(BM_LayoutChangingLabel)->Unit(benchmark::kMicrosecond);

void BM_Baseline_CopyHudQuads(benchmark::State& state) {
    Font* font = Font::Default();
    std::vector<TextLayout> done;
    for (const Label& l : Hud()) done.push_back(Layout(font, l.text, l.style));
    for (auto _ : state)
        for (const TextLayout& l : done) {
            std::vector<GlyphQuad> copy = l.quads;
            benchmark::DoNotOptimize(copy.data());
        }
}
BENCHMARK(BM_Baseline_CopyHudQuads)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
