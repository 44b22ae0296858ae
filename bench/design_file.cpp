// Design files at full size, each beside references of the same run that
// the program does not contain:
// - a 20000 x 20000 8-bit design of three layers saved as .vaz, opened
//   again and every pixel of every layer read once (so every tile is
//   inflated in the timed part), beside the compressor the program uses
//   (libdeflate at the level saves use, one thread) compressing every tile
//   of every level the file stores (the flat composite and the layers'
//   images and masks, each tile its own stream) and decompressing the
//   level-0 tiles of all of them into fresh memory; level 0 alone is shown
//   beside for the save, and zlib doing the same beside libdeflate;
// - an 8000 x 8000 full-colour PNG opened as a design, beside libpng
//   decoding the same file alone (to B,G,R rows, as the kit holds them) and
//   GraphicsMagick reading it.
// Saves and opens use worker threads: every run measures the CPU time of the
// whole process, and the ratios are printed by CPU time (all threads) and by
// wall time, then once more pinned to one core. Peak resident memory is
// reported as "peak_MB".
#include "BenchData.h"
#include "BenchLayers.h"
#include "BenchDocument.h"
#include "BenchRatio.h"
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
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <libdeflate.h>
#include <map>
#include <memory>
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

namespace {

const int32_t DesignSide = bench::smokeSized(20000);
const int32_t PngSide = bench::smokeSized(8000);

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

using Document = bench::Document;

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
            d->view->CurrentMask->FillRect(0x010000FF, 0, layer * DesignSide / 5, DesignSide,
                layer * DesignSide / 5 + DesignSide * 3 / 20);
        }
        SetCanvasSize(d->document.CanvasSize, pkCustom, DesignSide, DesignSide);
        return d;
    }();
    return *made;
}

// Every tile of every body the file stores (the flat composite of the layers,
// then each layer's image and mask), on every level, each compressed by zlib
// alone as its own stream; the byte sizes beside.
struct StoredTiles {
    std::vector<std::vector<uint8_t>> streams[TUnionBitmap::MaxLevels];
    std::vector<uint32_t> sizes[TUnionBitmap::MaxLevels];
    std::vector<const uint8_t*> pixels[TUnionBitmap::MaxLevels];  // the source bytes (saves only)
};

// The bodies of the design with their levels up to date and resident: what
// a save deflates.
std::vector<TUnionBitmap*>& storedBodies()
{
    static std::unique_ptr<TUnionBitmap> composite;
    static std::vector<TUnionBitmap*> bodies = [] {
        std::vector<TUnionBitmap*> all;
        Document& d = design();
        composite.reset(d.view->Composition());
        all.push_back(composite.get());
        for (auto& layer : d.view->Layers) {
            all.push_back(layer->Image.get());
            if (layer->Mask)
                all.push_back(layer->Mask.get());
        }
        for (TUnionBitmap* body : all)
            for (int32_t level = 0; level < body->LevelCount; ++level)
                for (int32_t tile = 0; tile < body->TileColumns * body->TileRows; ++tile) {
                    body->CascadeLevel(tile, level);
                    body->LoadTile(tile, level);
                }
        return all;
    }();
    return bodies;
}

enum class Compressor { Deflate, Zlib };

// Compression of the non-blank tiles of the given levels of every body, by
// libdeflate at the program's level or by zlib compress2 at its default
// (the same level); zlib's level-0 streams are kept when asked.
void compressBodies(int32_t levels, std::vector<StoredTiles>* keep, Compressor compressor)
{
    static libdeflate_compressor* deflater = libdeflate_alloc_compressor(6);
    std::vector<uint8_t> out;
    size_t index = 0;
    for (TUnionBitmap* body : storedBodies()) {
        StoredTiles* kept = keep ? &(*keep)[index++] : nullptr;
        for (int32_t level = 0; level < levels; ++level)
            for (int32_t tile = 0; tile < body->TileColumns * body->TileRows; ++tile) {
                if (body->TileStates[0][size_t(tile)].Blank)
                    continue;
                const kit::PixelBuffer& pixels = body->Tiles[level][size_t(tile)]->KitHandle.pixels;
                out.resize(compressBound(uLong(pixels.size())));
                uLongf length = uLongf(out.size());
                if (compressor == Compressor::Deflate)
                    length = uLongf(libdeflate_zlib_compress(deflater, pixels.data(), pixels.size(), out.data(), out.size()));
                else
                    compress2(out.data(), &length, pixels.data(), uLong(pixels.size()), Z_DEFAULT_COMPRESSION);
                if (kept && level == 0) {
                    kept->streams[0].emplace_back(out.begin(), out.begin() + std::ptrdiff_t(length));
                    kept->sizes[0].push_back(uint32_t(pixels.size()));
                }
            }
    }
}

// The level-0 streams of every body, compressed once.
const std::vector<StoredTiles>& levelZeroStreams()
{
    static const std::vector<StoredTiles> streams = [] {
        std::vector<StoredTiles> kept(storedBodies().size());
        compressBodies(1, &kept, Compressor::Zlib);
        return kept;
    }();
    return streams;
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
        benchmark::DoNotOptimize(bench::readEveryPixel(*reopened->view));
        state.PauseTiming();
        reopened.reset();
        state.ResumeTiming();
    }
    state.counters["file_MiB"] = double(QFileInfo(scratchFolder() + "/large.vaz").size()) / (1 << 20);
    state.counters["peak_MB"] = peakMegabytes();
}

// Compressing every stored tile of every level, then decompressing the
// level-0 tiles into fresh memory (an open allocates its tiles too), by
// libdeflate (the program's compressor) or by zlib.
void compressAndDecompressBodies(benchmark::State& state, Compressor compressor)
{
    static libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    const std::vector<StoredTiles>& streams = levelZeroStreams();
    size_t bytes = 0;
    for (const StoredTiles& body : streams)
        for (uint32_t size : body.sizes[0])
            bytes += size;
    const int32_t levels = int32_t(state.range(0));
    for (auto _ : state) {
        compressBodies(levels, nullptr, compressor);
        std::unique_ptr<uint8_t[]> out(new uint8_t[bytes]);
        uint8_t* at = out.get();
        for (const StoredTiles& body : streams)
            for (size_t i = 0; i < body.streams[0].size(); ++i) {
                const std::vector<uint8_t>& stream = body.streams[0][i];
                uLongf length = body.sizes[0][i];
                const bool ok = compressor == Compressor::Deflate
                    ? libdeflate_zlib_decompress(inflater, stream.data(), stream.size(), at, length, nullptr)
                        == LIBDEFLATE_SUCCESS
                    : uncompress(at, &length, stream.data(), uLong(stream.size())) == Z_OK;
                if (!ok)
                    state.SkipWithError("decompression failed");
                at += length;
            }
        benchmark::DoNotOptimize(out.get());
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    state.counters["level0_MB"] = double(bytes) / 1e6;
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_DeflateCompressAndDecompressBodies(benchmark::State& state)
{
    compressAndDecompressBodies(state, Compressor::Deflate);
}

void BM_ZlibCompressAndUncompressBodies(benchmark::State& state)
{
    compressAndDecompressBodies(state, Compressor::Zlib);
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

// libpng alone: the file decoded to B,G,R rows in one buffer.
void BM_LibpngDecodePng(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(largePng());
    for (auto _ : state) {
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.constData())) {
            state.SkipWithError("libpng could not read the file");
            break;
        }
        image.format = PNG_FORMAT_BGR;
        std::unique_ptr<uint8_t[]> rows(new uint8_t[PNG_IMAGE_SIZE(image)]);
        if (!png_image_finish_read(&image, nullptr, rows.get(), 0, nullptr))
            state.SkipWithError("libpng could not decode the file");
        benchmark::DoNotOptimize(rows.get());
    }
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

BENCHMARK(BM_SaveAndReopenDesign)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2))->MeasureProcessCPUTime();
BENCHMARK(BM_DeflateCompressAndDecompressBodies)
    ->ArgName("levels")
    ->Arg(4)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ZlibCompressAndUncompressBodies)
    ->ArgName("levels")
    ->Arg(4)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_OpenPngAsDesign)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();
BENCHMARK(BM_LibpngDecodePng)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();
BENCHMARK(BM_GraphicsMagickReadPng)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Magick::InitializeMagick(*argv);
    ColorFolder = scratchFolder();
    return bench::runWithRatios(argc, argv,
        {
            {"BM_SaveAndReopenDesign", "BM_DeflateCompressAndDecompressBodies/levels:4"},
            {"BM_SaveAndReopenDesign", "BM_DeflateCompressAndDecompressBodies/levels:1"},
            {"BM_SaveAndReopenDesign", "BM_ZlibCompressAndUncompressBodies/levels:4"},
            {"BM_SaveAndReopenDesign", "BM_ZlibCompressAndUncompressBodies/levels:1"},
            {"BM_OpenPngAsDesign", "BM_LibpngDecodePng"},
            {"BM_OpenPngAsDesign", "BM_GraphicsMagickReadPng"},
        },
        "BM_SaveAndReopenDesign|BM_ZlibCompressAndUncompressBodies/levels:4");
}
