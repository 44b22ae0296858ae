// The text tool's two hot paths, each beside FreeType rendering the same
// glyphs alone (DejaVu Sans, glyph bitmaps included):
//  - 1000 glyphs at 72 px laid by the straight layout into a 24-bit design
//    with a history step open (every glyph rendered and written);
//    (also into a step that has captured its tiles already);
//  - one character appended to a 200-character live text, which renders
//    that glyph only (taken back between runs by erasing it, and, as in
//    typing, by dropping it from the list without erasing).
// The history step is taken back between runs, outside the timing.
#include "BenchRatio.h"

#include "imaging/UnionBitmap.h"
#include "text/GlyphSource.h"
#include "text/TextLayout.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int32_t DesignWidth = 64000;
constexpr int32_t DesignHeight = 128;
constexpr int PointSize = 72;

std::unique_ptr<TUnionBitmap> design;
std::unique_ptr<TFreeTypeGlyphSource> font;

QString sampleText(int length)
{
    const QString words = QStringLiteral("Lumora sets text ");
    QString text;
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

void build()
{
    font = std::make_unique<TFreeTypeGlyphSource>();
    if (!font->SetFont(QStringLiteral("DejaVu Sans"), fsNormal)) {
        std::fprintf(stderr, "DejaVu Sans is missing (fonts-dejavu-core)\n");
        std::exit(1);
    }
    font->SetPointSize(PointSize);
    design = std::make_unique<TUnionBitmap>();
    if (!design->Create(DesignWidth, DesignHeight, nullptr, 24)) {
        std::fprintf(stderr, "the design could not be made\n");
        std::exit(1);
    }
    design->FillRect(0xFFFFFF, 0, 0, DesignWidth, DesignHeight);
}

TTextLayout layoutOnDesign()
{
    TTextLayout layout;
    layout.Source = font.get();
    layout.Canvas = TTextCanvas {design.get(), nullptr, design.get(), nullptr};
    layout.P1 = QPoint(0, 100);
    layout.P2 = QPoint(100, 100);
    layout.Colour = 0x2040C0;
    return layout;
}

void BM_ViewOblique1000(benchmark::State& state)
{
    const QString text = sampleText(1000);
    for (auto _ : state) {
        state.PauseTiming();
        design->UndoManager->BeginStep(0);
        TTextLayout layout = layoutOnDesign();
        layout.SetCaret(int32_t(text.size()));
        state.ResumeTiming();
        layout.ViewOblique(text, 0);
        state.PauseTiming();
        design->UndoManager->Undo();
        state.ResumeTiming();
    }
}

// The same into a step whose tiles the text has already captured, as when
// text is typed again over a place the open step holds.
void BM_ViewOblique1000Captured(benchmark::State& state)
{
    const QString text = sampleText(1000);
    design->UndoManager->BeginStep(0);
    TTextLayout layout = layoutOnDesign();
    layout.SetCaret(int32_t(text.size()));
    layout.ViewOblique(text, 0);
    for (auto _ : state) {
        state.PauseTiming();
        layout.GlyphList.clear();
        layout.PreviousCaret = 0;
        layout.Caret = int32_t(text.size());
        state.ResumeTiming();
        layout.ViewOblique(text, 0);
    }
    design->UndoManager->Undo();
}

void BM_FreeTypeRender1000(benchmark::State& state)
{
    const QString text = sampleText(1000);
    const TGlyphMatrix identity = GlyphRotation(0);
    for (auto _ : state)
        for (const QChar c : text) {
            TTextGlyph glyph;
            glyph.Character = c.unicode();
            font->Render(glyph, identity);
            benchmark::DoNotOptimize(glyph.Bitmap.data());
        }
}

void BM_AppendToLiveText200(benchmark::State& state)
{
    const QString text = sampleText(200);
    const QString longer = text + QLatin1Char('W');
    design->UndoManager->BeginStep(0);
    TTextLayout layout = layoutOnDesign();
    layout.SetCaret(200);
    layout.ViewOblique(text, 0);
    for (auto _ : state) {
        layout.SetCaret(201);
        layout.ViewOblique(longer, 0);
        state.PauseTiming();
        layout.SetCaret(200);
        layout.ViewOblique(text, 0);
        state.ResumeTiming();
    }
    design->UndoManager->Undo();
}

// The same with the appended glyph dropped from the list between runs
// instead of erased, so the pause reads no before-state and leaves the caches
// as typing leaves them: the next run writes the same pixels again.
void BM_AppendToLiveText200Typing(benchmark::State& state)
{
    const QString text = sampleText(200);
    const QString longer = text + QLatin1Char('W');
    design->UndoManager->BeginStep(0);
    TTextLayout layout = layoutOnDesign();
    layout.SetCaret(200);
    layout.ViewOblique(text, 0);
    for (auto _ : state) {
        layout.SetCaret(201);
        layout.ViewOblique(longer, 0);
        state.PauseTiming();
        layout.GlyphList.pop_back();
        layout.PreviousCaret = 200;
        layout.Caret = 200;
        state.ResumeTiming();
    }
    design->UndoManager->Undo();
}

void BM_FreeTypeRenderOne(benchmark::State& state)
{
    const TGlyphMatrix identity = GlyphRotation(0);
    for (auto _ : state) {
        TTextGlyph glyph;
        glyph.Character = 'W';
        font->Render(glyph, identity);
        benchmark::DoNotOptimize(glyph.Bitmap.data());
    }
}

BENCHMARK(BM_ViewOblique1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewOblique1000Captured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeRender1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendToLiveText200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendToLiveText200Typing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeRenderOne)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    build();
    return bench::runWithRatios(argc, argv,
        {
            { "BM_ViewOblique1000", "BM_FreeTypeRender1000" },
            { "BM_ViewOblique1000Captured", "BM_FreeTypeRender1000" },
            { "BM_AppendToLiveText200", "BM_FreeTypeRenderOne" },
            { "BM_AppendToLiveText200Typing", "BM_FreeTypeRenderOne" },
        });
}
