// Transforming a 4000 x 4000 selection. The free transform's turn by 30
// degrees (nearest pixel, 8 and 24 bits, the row-wise build the move/copy
// tool shares) against QImage::transformed with FastTransformation on the
// same pixels as Format_RGB32; and the reproportion tool's full-colour RECT
// to 50 % and 150 % (the kit's smooth resample) against QImage::scaled with
// SmoothTransformation on Format_RGB888. Peak resident memory above what was
// resident before the run ("peak_MB") is reported beside each. CPU time is
// the process's, summed over threads: QImage scales on Qt's thread pool.
#include "BenchRatio.h"
#include "BenchSelection.h"

#include "selection/FreeTransformImage.h"
#include "selection/MoveCopyImage.h"
#include "selection/Reproportion.h"

#include <QCoreApplication>
#include <QImage>
#include <QTransform>
#include <benchmark/benchmark.h>

namespace {

const int32_t Side = bench::smokeSized(4000);
constexpr double TurnDegrees = 30;

QImage makeImage(QImage::Format format)
{
    QImage image(Side, Side, format);
    uint32_t state = 0x2545F491u;
    for (int32_t y = 0; y < Side; ++y) {
        uchar* row = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i)
            row[i] = bench::noise(state);
    }
    return image;
}

void BM_FreeTransformTurn(benchmark::State& state)
{
    const TMoveCopySource source = bench::noiseSelection(Side, Side, int(state.range(0)));
    bench::measureWithPeak(state, [&] {
        TFloatPiece piece;
        if (!TurnForFrame(source, DegreesToRadians(TurnDegrees), psNormal, piece))
            state.SkipWithError("turn failed");
        benchmark::DoNotOptimize(piece.Pixels.data());
    });
}
BENCHMARK(BM_FreeTransformTurn)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5))->MeasureProcessCPUTime();

void BM_QImageTransformed(benchmark::State& state)
{
    const QImage image = makeImage(QImage::Format_RGB32);
    bench::measureWithPeak(state, [&] {
        QImage turned = image.transformed(QTransform().rotate(TurnDegrees), Qt::FastTransformation);
        benchmark::DoNotOptimize(turned.constBits());
    });
}
BENCHMARK(BM_QImageTransformed)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5))->MeasureProcessCPUTime();

void BM_ReproRect24(benchmark::State& state)
{
    const TMoveCopySource source = bench::noiseSelection(Side, Side, 24);
    const int32_t side = int32_t(int64_t(Side) * state.range(0) / 100);
    bench::measureWithPeak(state, [&] {
        TMoveCopySource scaled;
        if (!ReproScaleCut(source, side, side, scaled))
            state.SkipWithError("resample failed");
        benchmark::DoNotOptimize(scaled.Pixels.data());
    });
}
BENCHMARK(BM_ReproRect24)->Arg(50)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();

void BM_QImageScaled(benchmark::State& state)
{
    const QImage image = makeImage(QImage::Format_RGB888);
    const int side = int(int64_t(Side) * state.range(0) / 100);
    bench::measureWithPeak(state, [&] {
        QImage scaled = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    });
}
BENCHMARK(BM_QImageScaled)->Arg(50)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runWithRatios(argc, argv,
        { { "BM_FreeTransformTurn/8", "BM_QImageTransformed" }, { "BM_FreeTransformTurn/24", "BM_QImageTransformed" },
            { "BM_ReproRect24/50", "BM_QImageScaled/50" }, { "BM_ReproRect24/150", "BM_QImageScaled/150" } });
}
