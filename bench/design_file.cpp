// Design files at full size, each beside its reference in the same run:
// - a 20000 x 20000 8-bit design of three layers saved as .vaz and opened
//   again, beside zlib compressing and uncompressing the three layers' pixel
//   bytes at the level saves use;
// - an 8000 x 8000 full-colour PNG opened as a design, beside GraphicsMagick
//   reading the same file alone.
// The figures after the table are the ratios of the real paths to their
// references. Peak resident memory is reported as "peak_MB".
#include "BenchData.h"
#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "files/DesignLoad.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "files/SarvikFileDetail.h"
#include "foundation/Configuration.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitFile.h"
#include "views/VQLayerImage.h"

#include <Magick++.h>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <zlib.h>

namespace {

constexpr int32_t DesignSide = 20000;
constexpr int32_t PngSide = 8000;

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QString scratchFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + "/lumora-bench-XXXXXX");
    return dir.path();
}

// A document as a window holds it.
struct Document {
    Document()
    {
        document.Layers = view.get();
        document.Palette = &palette;
        document.WorkArea = &workArea;
        document.CanvasSize.DPI = 160;
    }
    std::unique_ptr<VQLayerImage> view = std::make_unique<VQLayerImage>();
    TPalette palette;
    VQWorkArea workArea { &view->CurrentBitmap };
    TDesignDocument document;
};

// Fills every level-0 tile of an 8-bit image with design-like bytes, each
// tile from its own place in a shared band.
void fillTiles(TUnionBitmap& image, const std::vector<uint8_t>& band, int seed)
{
    for (int32_t tile = 0; tile < image.TileColumns * image.TileRows; ++tile) {
        image.LoadTile(tile, 0);
        kit::KitBitmap& bmp = image.Tiles[0][size_t(tile)]->KitHandle;
        const TileRect& rect = image.TileRects[0][size_t(tile)];
        const size_t shift = size_t((tile + seed * 31) % 97) * 131 % 400;
        for (int32_t y = 0; y < rect.height(); ++y)
            std::memcpy(bmp.row(y), band.data() + size_t(y) * DesignSide + size_t(rect.left) + shift,
                size_t(rect.width()));
        image.MarkTileChanged(tile);
    }
}

Document& design()
{
    static std::unique_ptr<Document> made = [] {
        auto d = std::make_unique<Document>();
        for (int i = 0; i < 256; ++i)
            d->palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 3));
        d->document.ColorTable = designfile::PaletteQuads(d->palette);
        const RGBQUAD* colours = d->document.ColorTable.data();
        const std::vector<uint8_t> band = bench::designLikeBytes(size_t(DesignSide) * 480 + 512);
        d->view->Create(DesignSide, DesignSide, 8, 0x01000001, colours);
        fillTiles(*d->document.Image(), band, 0);
        for (int layer = 1; layer < 3; ++layer) {
            d->view->AddLayer(QStringLiteral("Layer %1").arg(layer), DesignSide, DesignSide, 8, 0x01000001, colours);
            fillTiles(*d->document.Image(), band, layer);
            // Each upper layer shows the layers below over a band of its mask.
            d->view->CurrentMask->FillRect(0x010000FF, 0, layer * 4000, DesignSide, layer * 4000 + 3000);
        }
        SetCanvasSize(d->document.CanvasSize, pkCustom, DesignSide, DesignSide);
        return d;
    }();
    return *made;
}

// The three layers' level-0 pixel bytes, tile by tile.
const std::vector<uint8_t>& layerBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> all;
        all.reserve(size_t(3) * DesignSide * DesignSide);
        for (auto& layer : design().view->Layers) {
            TUnionBitmap& image = *layer->Image;
            for (int32_t tile = 0; tile < image.TileColumns * image.TileRows; ++tile) {
                image.LoadTile(tile, 0);
                const std::vector<uint8_t>& pixels = image.Tiles[0][size_t(tile)]->KitHandle.pixels;
                all.insert(all.end(), pixels.begin(), pixels.end());
            }
        }
        return all;
    }();
    return bytes;
}

void BM_SaveAndReopenDesign(benchmark::State& state)
{
    Document& d = design();
    for (auto _ : state) {
        if (SaveToFile(d.document, scratchFolder(), "large.vaz", 2, ftVaz) != 0)
            state.SkipWithError("save failed");
        auto reopened = std::make_unique<Document>();
        if (LoadByType(reopened->document, scratchFolder(), "large.vaz", ftVaz, 8, false) != 0)
            state.SkipWithError("open failed");
        state.PauseTiming();
        reopened.reset();
        state.ResumeTiming();
    }
    state.counters["file_MiB"] = double(QFileInfo(scratchFolder() + "/large.vaz").size()) / (1 << 20);
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_ZlibCompressAndUncompressLayers(benchmark::State& state)
{
    const std::vector<uint8_t>& body = layerBytes();
    std::vector<uint8_t> packed(compressBound(uLong(body.size())));
    for (auto _ : state) {
        uLongf packedLength = uLongf(packed.size());
        if (compress2(packed.data(), &packedLength, body.data(), uLong(body.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
            state.SkipWithError("compress2 failed");
        std::unique_ptr<uint8_t[]> out(new uint8_t[body.size()]);
        uLongf length = uLongf(body.size());
        if (uncompress(out.get(), &length, packed.data(), packedLength) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.get());
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMegabytes();
}

// An 8000 x 8000 full-colour PNG of smooth colour bands with some noise.
QString largePng()
{
    static const QString path = [] {
        const QString file = scratchFolder() + "/large.png";
        kit::KitBitmap bmp;
        kit::CreateBitmap(bmp, kit::MemoryConventional, PngSide, PngSide, 24);
        const std::vector<uint8_t> noise = bench::designLikeBytes(size_t(PngSide) * 3 + 64);
        for (int32_t y = 0; y < PngSide; ++y) {
            uint8_t* row = bmp.row(y);
            for (int32_t x = 0; x < PngSide; ++x) {
                row[3 * x] = uint8_t(x / 40 + noise[size_t(x) * 3] / 64);
                row[3 * x + 1] = uint8_t(y / 40);
                row[3 * x + 2] = uint8_t((x + y) / 80 + noise[size_t(x) * 3 + (y & 1)] / 32);
            }
        }
        kit::SaveFile(file, bmp, kit::Png, 24, 0);
        return file;
    }();
    return path;
}

void BM_OpenPngAsDesign(benchmark::State& state)
{
    const QString path = largePng();
    for (auto _ : state) {
        auto d = std::make_unique<Document>();
        if (LoadByType(d->document, scratchFolder(), "large.png", ftPng, 24, false) != 0)
            state.SkipWithError("open failed");
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_GraphicsMagickReadPng(benchmark::State& state)
{
    const std::string path = largePng().toStdString();
    for (auto _ : state) {
        Magick::Image image;
        image.read(path);
        benchmark::DoNotOptimize(image.columns());
    }
}

BENCHMARK(BM_SaveAndReopenDesign)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ZlibCompressAndUncompressLayers)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenPngAsDesign)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GraphicsMagickReadPng)->Unit(benchmark::kMillisecond)->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (!run.error_occurred && (single || mean))
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        ratio("save and reopen / zlib compress and uncompress", "BM_SaveAndReopenDesign",
            "BM_ZlibCompressAndUncompressLayers");
        ratio("open PNG as design / GraphicsMagick read", "BM_OpenPngAsDesign", "BM_GraphicsMagickReadPng");
    }

private:
    void ratio(const char* what, const std::string& path, const std::string& reference)
    {
        if (times_.count(path) && times_.count(reference) && times_[reference] > 0)
            std::printf("%s: %.2f\n", what, times_[path] / times_[reference]);
    }
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Magick::InitializeMagick(*argv);
    ColorFolder = scratchFolder();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
