// The print dialog's preview redrawn while the zoom is typed: a 10000 x
// 10000 palette design repeated 3 x 2 with a half drop, drawn into the
// preview panel at each zoom a user passes through typing "100" into the
// zoom box after 25, beside QImage::scaled (smooth) taking the same pixels
// to the panel size.
#include "BenchRatio.h"

#include "imaging/UnionBitmap.h"
#include "print/PrintPreview.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int32_t Side = bench::smokeSized(10000);
constexpr int32_t Across = 3, Down = 2;
const QSize PanelSize(305, 214);

std::unique_ptr<TUnionBitmap> design;
std::unique_ptr<QImage> reference;

uint8_t sample(int32_t x, int32_t y)
{
    return uint8_t((x / 37 + y / 53 * 3 + (x ^ y) / 97) & 0xFF);
}

void build()
{
    RGBQUAD palette[256];
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) {
        palette[i] = { uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0 };
        table << qRgb(palette[i].red, palette[i].green, palette[i].blue);
    }
    design = std::make_unique<TUnionBitmap>();
    design->Create(Side, Side, palette, 8);
    reference = std::make_unique<QImage>(Side, Side, QImage::Format_Indexed8);
    reference->setColorTable(table);
    design->BeginLineAccess();
    for (int32_t y = 0; y < Side; ++y) {
        uint8_t* row = design->ReadLine(y);
        uint8_t* copy = reference->scanLine(y);
        for (int32_t x = 0; x < Side; ++x)
            row[x] = copy[x] = sample(x, y);
        design->WriteLine(y);
    }
    design->EndLineAccess();
}

// The zoom's preview: at 100 % the panel shows the whole repeat; at a lower
// zoom the units grow and the panel shows the first part of it.
void BM_PreviewRefresh(benchmark::State& state)
{
    TPreviewUnit unit;
    unit.Image = design.get();
    unit.Rect = { 0, 0, Side, Side };
    const TPreviewRepeat repeat { 1, Side / 2, Across, Down };
    const double cell = double(PanelSize.width()) / Across * 100.0 / double(state.range(0));
    for (auto _ : state) {
        const QImage picture = RepeatPreviewImage(unit, repeat, cell, cell, PanelSize);
        if (picture.isNull())
            state.SkipWithError("the preview failed");
        benchmark::DoNotOptimize(picture.constBits());
    }
}

void BM_QImageScaled(benchmark::State& state)
{
    for (auto _ : state) {
        const QImage picture = reference->scaled(PanelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

} // namespace

BENCHMARK(BM_QImageScaled)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));
BENCHMARK(BM_PreviewRefresh)->Arg(25)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(20));

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    build();
    const int result = bench::runWithRatios(argc, argv,
        { { "BM_PreviewRefresh/25", "BM_QImageScaled" }, { "BM_PreviewRefresh/10", "BM_QImageScaled" },
            { "BM_PreviewRefresh/100", "BM_QImageScaled" } });
    design.reset();
    reference.reset();
    return result;
}
