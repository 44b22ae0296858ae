// The 3D mapping tool's hot paths.
//  - Simulate: a 4000 x 3000 photograph with a 201 x 151-point grid of
//    20-pixel cells in two groups, each with its own fabric, mapped cell by
//    cell on raw rows (both passes). Floor: QPainter drawing the same fabric
//    into the same cells with QTransform::quadToQuad, smooth transform off
//    (QuadToQuad).
//  - BaseGrid: a 200 x 150-point grid built from five vertical and five
//    horizontal base lines of 50 points each, inner lines corrected;
//    CopyLayout: 100 copies shrunk to fit and placed on 8000 x 6000. Both
//    are to stay far below one Simulate.
//  - Save: the 3D body of that design (base image, grids, fabrics) written
//    in zlib mode. Floor: zlib compress2 of the same bytes (Compress2).
//  - SimulationMemory: the whole-canvas run on a 12000 x 9000 photograph
//    held in a union bitmap, with a view mask: the resident peak the run
//    adds ("added_MB"), beside the photograph's own bytes ("photo_MB"),
//    and their ratio. The run keeps one copy (its target); the photograph
//    and the mask are read a row at a time.
#include "BenchData.h"
#include "BenchFloors.h"
#include "BenchOffscreen.h"

#include "files/DesignFileHeader.h"
#include "imaging/CompressedBlock.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQBitmap.h"
#include "mapping3d/BaseLineGrid.h"
#include "mapping3d/CopyLayout.h"
#include "mapping3d/Simulation.h"
#include "mapping3d/SimulationRun.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>
#include <zlib.h>

namespace {

const int32_t Width = bench::smokeSized(4000);
const int32_t Height = bench::smokeSized(3000);
constexpr int32_t Cell = 20;
constexpr int32_t FabricSide = 256;

TGridData bentGrid(int32_t columns, int32_t rows, int32_t x0)
{
    TGridData g;
    g.CellWidth = g.CellHeight = Cell;
    g.Columns = columns;
    g.Rows = rows;
    g.Points.resize(size_t(columns) * size_t(rows));
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            g.At(r, c) = { 1, x0 + c * Cell + (r * 7 + c * 3) % 5 - 2, r * Cell + (c * 5 + r) % 5 - 2 };
    return g;
}

// Two grids side by side (two groups), each over half the photograph.
struct Design {
    TData3D data;
    std::vector<uint8_t> photo;
    int32_t stride = 0;
    Design()
    {
        const int32_t columns = Width / Cell / 2 + 1, rows = Height / Cell + 1;
        for (int g = 0; g < 2; ++g) {
            data.Grids[size_t(g)] = bentGrid(columns, rows, g * (columns - 1) * Cell);
            data.SlotGrids[size_t(g)].Grids[0] = g;
            data.SlotGrids[size_t(g)].Count = 1;
            TFabricData f;
            f.Width = f.Height = FabricSide;
            f.Bitmap = std::make_unique<VQBitmap>();
            f.Bitmap->Create(FabricSide, FabricSide, 24);
            f.Bitmap->Lock();
            for (int32_t y = 0; y < FabricSide; ++y)
                for (int32_t x = 0; x < FabricSide * 3; ++x)
                    f.Bitmap->Bits[size_t(y) * f.Bitmap->BytesPerLine + size_t(x)] = uint8_t(x * 7 + y * 3 + g * 50);
            data.Fabrics.push_back(std::move(f));
            data.Slots[size_t(g)].FabricNo = g + 1;
            data.ResolveSlot(g);
        }
        data.GridCount = 2;
        stride = (Width * 3 + 3) / 4 * 4;
        photo.resize(size_t(stride) * size_t(Height));
        for (size_t i = 0; i < photo.size(); ++i)
            photo[i] = uint8_t(i * 31 >> 4);
    }
};

Design& design()
{
    static Design d;
    return d;
}

void BM_Mapping3DSimulate(benchmark::State& state)
{
    Design& d = design();
    // The floor draws into a canvas made beforehand; here too the target's
    // memory is made and refilled outside the timing.
    std::vector<uint8_t> target = d.photo;
    for (auto _ : state) {
        state.PauseTiming();
        target = d.photo;
        state.ResumeTiming();
        TSimulationContext context;
        context.Source = { d.photo.data(), Width, Height, d.stride };
        context.Target = { target.data(), Width, Height, d.stride };
        TFabricSimulation simulation(d.data);
        if (!simulation.Run(context, d.data.Grids, false))
            state.SkipWithError("simulation failed");
        benchmark::DoNotOptimize(target.data());
    }
}

void BM_Mapping3DQuadToQuad(benchmark::State& state)
{
    Design& d = design();
    QImage canvas(Width, Height, QImage::Format_RGB888);
    std::vector<QImage> fabrics;
    for (const TFabricData& f : d.data.Fabrics)
        fabrics.emplace_back(f.Bitmap->Bits, f.Width, f.Height, f.Bitmap->BytesPerLine, QImage::Format_RGB888);
    // A QPolygonF made from a QRectF is closed (five points), and quadToQuad
    // refuses anything but four.
    QPolygonF square;
    square << QPointF(0, 0) << QPointF(Cell, 0) << QPointF(Cell, Cell) << QPointF(0, Cell);
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (int g = 0; g < 2; ++g) {
            const TGridData& grid = d.data.Grids[size_t(g)];
            const QImage& fabric = fabrics[size_t(g)];
            for (int32_t r = 0; r + 1 < grid.Rows; ++r)
                for (int32_t c = 0; c + 1 < grid.Columns; ++c) {
                    const QRectF piece((c * Cell) % FabricSide, (r * Cell) % FabricSide, Cell, Cell);
                    const TCoordi* q[4] = { &grid.At(r, c), &grid.At(r, c + 1), &grid.At(r + 1, c + 1),
                        &grid.At(r + 1, c) };
                    QPolygonF to;
                    for (const TCoordi* p : q)
                        to << QPointF(p->X, p->Y);
                    QTransform t;
                    if (!QTransform::quadToQuad(square, to, t)) {
                        state.SkipWithError("no transform");
                        return;
                    }
                    painter.setTransform(t);
                    painter.drawImage(QRectF(0, 0, Cell, Cell), fabric, piece);
                }
        }
        painter.end();
        benchmark::DoNotOptimize(canvas.bits());
    }
}

std::unique_ptr<TUnionBitmap> baseImage()
{
    Design& d = design();
    auto base = std::make_unique<TUnionBitmap>();
    base->PageFileOnDemand = true;
    base->Create(Width, Height, nullptr, 24);
    base->PutRect(d.photo.data(), d.stride, 0, 0, Width, Height);
    return base;
}

void BM_Mapping3DSave(benchmark::State& state)
{
    Design& d = design();
    d.data.BaseImage = baseImage();
    DesignFileHeader header;
    header.SetVersion(DesignVersionCurrent);
    header.Storage = StorageModeZlib;
    QByteArray bytes;
    for (auto _ : state) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (d.data.SaveToFile(buffer, header) != 0)
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    d.data.BaseImage.reset();
}

void BM_Mapping3DCompress2(benchmark::State& state)
{
    // The same pixels: the photograph, the grids' points and the fabrics.
    Design& d = design();
    std::vector<uint8_t> bytes = d.photo;
    for (const TFabricData& f : d.data.Fabrics)
        bytes.insert(bytes.end(), f.Bitmap->Bits, f.Bitmap->Bits + size_t(f.Bitmap->BytesPerLine) * f.Height);
    for (int g = 0; g < 2; ++g) {
        const auto* p = reinterpret_cast<const uint8_t*>(d.data.Grids[size_t(g)].Points.data());
        bytes.insert(bytes.end(), p, p + d.data.Grids[size_t(g)].Points.size() * sizeof(TCoordi));
    }
    std::vector<uint8_t> out(compressBound(uLong(bytes.size())));
    for (auto _ : state) {
        uLongf length = uLongf(out.size());
        compress2(out.data(), &length, bytes.data(), uLong(bytes.size()), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Mapping3DBaseGrid(benchmark::State& state)
{
    TData3D data;
    TGridEditor editor(&data);
    TBaseLineGrid base(editor);
    base.ImageWidth = 4000;
    base.ImageHeight = 3000;
    const int32_t right = 199 * Cell, bottom = 149 * Cell;
    base.StartVertical();
    for (int i = 0; i < MaxBaseLines; ++i) {
        if (i > 0)
            base.NextLine();
        for (int k = 0; k < MaxBasePoints; ++k)
            base.AddPoint(i * right / 4 + (k % 3) * 4 * (i % 4 != 0), k * bottom / (MaxBasePoints - 1));
    }
    base.StartHorizontal();
    for (int j = 0; j < MaxBaseLines; ++j) {
        if (j > 0)
            base.NextLine();
        for (int k = 0; k < MaxBasePoints; ++k)
            base.AddPoint(k * right / (MaxBasePoints - 1), j * bottom / 4 + (k % 5) * 3 * (j % 4 != 0));
    }
    for (auto _ : state) {
        data.GridCount = 0;
        data.SlotGrids[0].Count = 0;
        base.Defined = false;
        if (base.Build(false) != TBaseResult::Built)
            state.SkipWithError("no grid");
        benchmark::DoNotOptimize(data.Grids[0].Points.data());
    }
    state.counters["columns"] = data.Grids[0].Columns;
    state.counters["rows"] = data.Grids[0].Rows;
}

void BM_Mapping3DCopyLayout(benchmark::State& state)
{
    for (auto _ : state) {
        TData3D data;
        int32_t w = 3000, h = 2000;
        if (!copylayout::ShrinkCopySize(99, w, h, 8000, 6000))
            state.SkipWithError("no fit");
        data.CopySize = { w, h };
        for (int k = 0; k < 100; ++k)
            copylayout::AddCopyPosition(data, 8000);
        benchmark::DoNotOptimize(data.CopyPoints.data());
    }
}

void BM_Mapping3DSimulationMemory(benchmark::State& state)
{
    const int32_t w = bench::smokeSized(12000, 40), h = bench::smokeSized(9000, 40);
    TData3D data;
    data.Grids[0] = bentGrid(w / Cell + 1, h / Cell + 1, 0);
    data.SlotGrids[0].Grids[0] = 0;
    data.SlotGrids[0].Count = 1;
    data.GridCount = 1;
    data.Fabrics.push_back({});
    TFabricData& fabric = data.Fabrics.back();
    fabric.Width = fabric.Height = FabricSide;
    fabric.Bitmap = std::make_unique<VQBitmap>();
    fabric.Bitmap->Create(FabricSide, FabricSide, 24);
    fabric.Bitmap->Lock();
    std::fill(fabric.Bitmap->Bits, fabric.Bitmap->Bits + size_t(fabric.Bitmap->BytesPerLine) * FabricSide, 0x5A);
    data.Slots[0].FabricNo = 1;
    data.ResolveSlot(0);
    TUnionBitmap photo, mask;
    photo.PageFileOnDemand = mask.PageFileOnDemand = true;
    if (!photo.Create(w, h, nullptr, 24) || !mask.Create(w, h, nullptr, 1)) {
        state.SkipWithError("the photograph cannot be made");
        return;
    }
    const int32_t stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> line(static_cast<size_t>(stride));
    for (int32_t y = 0; y < h; ++y) {
        for (size_t i = 0; i < line.size(); ++i)
            line[i] = uint8_t((i * 31 + size_t(y) * 7) >> 4);
        photo.PutRect(line.data(), stride, 0, y, w, y + 1);
    }
    mask.FillRect(0, 0, 0, w, h);
    double peak = 0, before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        before = bench::residentMB();
        bench::resetPeak();
        state.ResumeTiming();
        TSimulationRun run(data, photo, &mask);
        if (run.Simulate(false) != 0)
            state.SkipWithError("simulation failed");
        benchmark::DoNotOptimize(run.Target.data());
        state.PauseTiming();
        peak = std::max(peak, bench::peakSinceResetMB());
        state.ResumeTiming();
    }
    const double photoMB = double(w) * double(h) * 3 / (1 << 20);
    state.counters["photo_MB"] = photoMB;
    state.counters["added_MB"] = peak - before;
    state.counters["added_per_photo"] = photoMB > 0 ? (peak - before) / photoMB : 0;
}

// The pairs count the CPU of every thread: QPainter may hand fills to Qt's
// pool, and a save deflates on worker threads.
BENCHMARK(BM_Mapping3DSimulate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::smokeIterations(3))
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Mapping3DBaseGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mapping3DCopyLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mapping3DQuadToQuad)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::smokeIterations(3))
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Mapping3DSave)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::smokeIterations(3))
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Mapping3DSimulationMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Mapping3DCompress2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::smokeIterations(3))
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreenWithRatios<QApplication>(argc, argv,
        {
            { "BM_Mapping3DSimulate", "BM_Mapping3DQuadToQuad" },
            { "BM_Mapping3DSave", "BM_Mapping3DCompress2" },
        });
}
