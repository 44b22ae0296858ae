// The layer section of 3-layer 8-bit designs (three images, two masks) of
// 10000 x 10000 and 20000 x 20000 pixels, written to a file and read back,
// beside the compressor the program uses (libdeflate, zlib streams, at the
// program's level 6) on the same bytes, one thread, the tiles' own streams,
// with zlib beside it:
// - write: compression of every tile of every level the section stores, and
//   of level 0 alone beside it;
// - read: the section opened and every pixel of every layer read once (so
//   every tile is inflated in the timed part), against decompression of
//   exactly the stored blocks that read inflated into fresh memory, as a
//   plain loader would; into memory already in place beside it.
// The read is repeated (each into a new view); its median is the figure,
// with the peak resident memory of the read alone against the design's
// pixels (level 0 of every image and mask). Each figure is in wall and in
// CPU time summed over all threads; the worker threads make the wall time of
// the section shorter than its CPU time, so the CPU ratios are the fair ones
// on a shared machine. The same is then timed pinned to one core.
#include "BenchFloors.h"
#include "BenchLayers.h"

#include "imaging/CompressedBlock.h"
#include "platform/UserFolders.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include <libdeflate.h>
#include <zlib.h>

namespace {

constexpr int32_t Version = 303;
constexpr int DeflateLevel = 6;  // the program's
// Timed runs of a write (and of the read on one core), and of the reads
// listed one by one; once each in the smoke run.
const int Repeats = bench::smokeRun() ? 1 : 3;
const int Reads = bench::smokeRun() ? 1 : 5;

// Every tile of every layer holds design-like pixels (shifted, so tiles
// differ); masks cover in broad shapes.
void fillTiles(TUnionBitmap& image, const std::vector<uint8_t>& band, int seed, bool mask)
{
    for (int32_t tile = 0; tile < image.TileColumns * image.TileRows; ++tile) {
        image.LoadTile(tile, 0);
        kit::KitBitmap& bits = image.Tiles[0][size_t(tile)]->KitHandle;
        const TileRect& rect = image.TileRects[0][size_t(tile)];
        const size_t shift = size_t((tile + seed) % 97) * 131 % 400;
        for (int32_t y = 0; y < rect.height(); ++y) {
            if (mask) {
                for (int32_t x = 0; x < rect.width(); ++x)
                    bits.row(y)[x] = ((rect.left + x) / 700 + (rect.top + y) / 450 + seed) % 3 == 0 ? 0 : 255;
            } else {
                std::memcpy(bits.row(y), band.data() + size_t(y) * 480 + shift, size_t(rect.width()));
            }
        }
        image.MarkTileChanged(tile);
    }
}

// One zlib stream per stored tile, by bitmap (layer images and masks in
// section order), level and tile; empty for a blank tile.
struct StoredStreams {
    std::vector<std::vector<uint8_t>> streams[TUnionBitmap::MaxLevels];
    std::vector<uint32_t> sizes[TUnionBitmap::MaxLevels];  // the tiles' byte sizes
};

std::vector<TUnionBitmap*> bodiesOf(VQLayerImage& view)
{
    std::vector<TUnionBitmap*> bodies;
    for (auto& layer : view.Layers) {
        bodies.push_back(layer->Image.get());
        if (layer->Mask)
            bodies.push_back(layer->Mask.get());
    }
    return bodies;
}

// Compression of the tiles of every stored level, each its own stream, as
// the section stores them, by libdeflate and by zlib compress2; zlib's
// streams are kept. The times of level 0 and of all levels (one pass: zlib
// on 20000 x 20000 designs takes minutes).
struct CompressTimes {
    bench::Timing levelZero;
    bench::Timing all;
};

void add(bench::Timing& sum, const bench::Timing& t)
{
    sum.wall += t.wall;
    sum.cpu += t.cpu;
}

void compressTiles(VQLayerImage& view, std::vector<StoredStreams>& keep, CompressTimes& deflate, CompressTimes& zlib)
{
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(DeflateLevel);
    std::vector<uint8_t> out;
    size_t index = 0;
    for (TUnionBitmap* bitmap : bodiesOf(view)) {
        StoredStreams& kept = keep[index++];
        const int32_t tiles = bitmap->TileColumns * bitmap->TileRows;
        for (int32_t level = 0; level < bitmap->LevelCount; ++level) {
            kept.streams[level].resize(size_t(tiles));
            kept.sizes[level].resize(size_t(tiles));
            const auto compressLevel = [&](bool useZlib) {
                for (int32_t tile = 0; tile < tiles; ++tile) {
                    if (bitmap->TileStates[0][size_t(tile)].Blank)
                        continue;
                    // The write paged the layers that are not current out.
                    bitmap->LoadTile(tile, level);
                    const kit::PixelBuffer& pixels = bitmap->Tiles[level][size_t(tile)]->KitHandle.pixels;
                    out.resize(compressBound(uLong(pixels.size())));
                    if (!useZlib) {
                        volatile size_t length = libdeflate_zlib_compress(compressor, pixels.data(), pixels.size(),
                            out.data(), out.size());
                        (void)length;
                        continue;
                    }
                    uLongf length = uLongf(out.size());
                    compress2(out.data(), &length, pixels.data(), uLong(pixels.size()), Z_DEFAULT_COMPRESSION);
                    kept.streams[level][size_t(tile)].assign(out.begin(), out.begin() + std::ptrdiff_t(length));
                    kept.sizes[level][size_t(tile)] = uint32_t(pixels.size());
                }
            };
            const bench::Timing d = bench::timingOf([&] { compressLevel(false); }, 1);
            const bench::Timing z = bench::timingOf([&] { compressLevel(true); }, 1);
            if (level == 0) {
                add(deflate.levelZero, d);
                add(zlib.levelZero, z);
            }
            add(deflate.all, d);
            add(zlib.all, z);
        }
    }
    libdeflate_free_compressor(compressor);
}

// Which stored tiles a read inflated, by bitmap and level.
using ReadTiles = std::vector<std::array<std::vector<int32_t>, TUnionBitmap::MaxLevels>>;

ReadTiles tilesRead(VQLayerImage& view)
{
    ReadTiles read;
    for (TUnionBitmap* bitmap : bodiesOf(view)) {
        read.emplace_back();
        for (int32_t level = 0; level < bitmap->LevelCount; ++level)
            for (int32_t tile = 0; tile < bitmap->TileColumns * bitmap->TileRows; ++tile)
                if (!bitmap->TileStates[level][size_t(tile)].Blank && !bitmap->HasStoredBody(tile, level))
                    read.back()[size_t(level)].push_back(tile);
    }
    return read;
}

// Decompression of the streams the read inflated, into one buffer of their
// bytes, by libdeflate or by zlib: fresh (allocated for the run, faulted in
// as it is written) or warm.
struct InflateReference {
    const std::vector<StoredStreams>* streams = nullptr;
    ReadTiles tiles;
    size_t bytes = 0;
    size_t levelZeroBytes = 0;
    std::vector<uint8_t> warm;

    void prepare()
    {
        bytes = levelZeroBytes = 0;
        for (size_t b = 0; b < tiles.size(); ++b)
            for (int32_t level = 0; level < TUnionBitmap::MaxLevels; ++level)
                for (int32_t tile : tiles[b][size_t(level)]) {
                    bytes += (*streams)[b].sizes[level][size_t(tile)];
                    if (level == 0)
                        levelZeroBytes += (*streams)[b].sizes[level][size_t(tile)];
                }
        warm.assign(bytes, 1);
    }

    void run(uint8_t* out, bool useZlib) const
    {
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        for (size_t b = 0; b < tiles.size(); ++b)
            for (int32_t level = 0; level < TUnionBitmap::MaxLevels; ++level)
                for (int32_t tile : tiles[b][size_t(level)]) {
                    const std::vector<uint8_t>& stream = (*streams)[b].streams[level][size_t(tile)];
                    const size_t size = (*streams)[b].sizes[level][size_t(tile)];
                    if (useZlib) {
                        uLongf length = uLongf(size);
                        uncompress(out, &length, stream.data(), uLong(stream.size()));
                    } else {
                        libdeflate_zlib_decompress(decompressor, stream.data(), stream.size(), out, size, nullptr);
                    }
                    out += size;
                }
        libdeflate_free_decompressor(decompressor);
    }

    void runFresh(bool useZlib) const
    {
        std::unique_ptr<uint8_t[]> fresh(new uint8_t[bytes]);
        run(fresh.get(), useZlib);
    }
};

QString sectionPath(int32_t side)
{
    return platform::tempFolder() + QStringLiteral("/bench-section-%1.bin").arg(side);
}

bool writeSection(VQLayerImage& view, const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && view.SaveToLayerFile(file, Version);
}

// Reads the section into a new view as the design reader does; keeps the
// view in `kept` when given.
bool readSection(int32_t side, const QString& path, const std::array<RGBQUAD, 256>& colours,
    std::unique_ptr<VQLayerImage>* kept = nullptr)
{
    auto view = std::make_unique<VQLayerImage>();
    if (!view->Create(side, side, 8, 0x01000001, colours.data()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const bool ok = view->LoadFromLayerFile(file, Version, colours.data());
    if (kept)
        *kept = std::move(view);
    return ok;
}

// The section opened and every pixel read once: the timed read.
bool openAndReadAll(int32_t side, const QString& path, const std::array<RGBQUAD, 256>& colours,
    std::unique_ptr<VQLayerImage>* kept)
{
    if (!readSection(side, path, colours, kept))
        return false;
    volatile uint64_t sum = bench::readEveryPixel(**kept);
    (void)sum;
    return true;
}

struct SizeFigures {
    int32_t side = 0;
    bench::Timing read;
    bench::Timing inflateFresh;  // libdeflate
    bench::Timing zlibFresh;
    bench::Timing readOneCore;
    bench::Timing inflateOneCore;
};

void printLine(const char* what, const bench::Timing& t, const bench::Timing& reference)
{
    std::printf("  %-40s %8.3f s wall %8.3f s cpu   %6.2fx wall %6.2fx cpu\n", what, t.wall, t.cpu,
        bench::ratio(t.wall, reference.wall), bench::ratio(t.cpu, reference.cpu));
}

SizeFigures measure(int32_t side)
{
    SizeFigures figures;
    figures.side = side;
    const std::array<RGBQUAD, 256> colours = bench::rampPalette(3);
    const QString path = sectionPath(side);
    std::vector<StoredStreams> streams(5);
    double designMB = 0;
    {
        std::unique_ptr<VQLayerImage> view = bench::threeLayerDesign(side, colours.data());
        const std::vector<uint8_t> band = bench::designLikeBytes(size_t(480) * 480 + 512);
        for (int i = 0; i < 3; ++i) {
            VQLayer& layer = *view->Layers[size_t(i)];
            fillTiles(*layer.Image, band, i * 31, false);
            if (layer.Mask)
                fillTiles(*layer.Mask, band, i * 17, true);
        }
        // The preview levels up to date and every tile resident, as after editing.
        for (TUnionBitmap* bitmap : bodiesOf(*view)) {
            designMB += double(bitmap->Width) * bitmap->Height / 1e6;
            for (int32_t level = 1; level < bitmap->LevelCount; ++level)
                for (int32_t tile = 0; tile < bitmap->TileColumns * bitmap->TileRows; ++tile) {
                    bitmap->CascadeLevel(tile, level);
                    bitmap->LoadTile(tile, level);
                }
        }
        std::printf("\n3-layer %dx%d 8-bit design, %.0f MB of pixels (level 0 of 3 images and 2 masks)\n", side,
            side, designMB);
        bool written = false;
        const bench::Timing write = bench::timingOf([&] { written = writeSection(*view, path); }, Repeats);
        CompressTimes deflate, zlib;
        compressTiles(*view, streams, deflate, zlib);
        std::printf("section %.1f MB%s\n", double(QFile(path).size()) / 1e6, written ? "" : " (write FAILED)");
        std::printf(" write (the section stores 4 levels; median of %d writes):\n", Repeats);
        printLine("section write", write, deflate.all);
        printLine("libdeflate compress, every stored level", deflate.all, deflate.all);
        printLine("libdeflate compress, level 0 alone", deflate.levelZero, deflate.levelZero);
        printLine("zlib compress, every stored level", zlib.all, deflate.all);
        printLine("zlib compress, level 0 alone", zlib.levelZero, deflate.levelZero);
        std::printf("  section write / libdeflate level 0 alone: %6.2fx wall %6.2fx cpu\n",
            bench::ratio(write.wall, deflate.levelZero.wall), bench::ratio(write.cpu, deflate.levelZero.cpu));
    }

    // Which blocks the read inflates: every level-0 tile (every pixel is
    // read) and what the thumbnails asked for.
    InflateReference inflate;
    inflate.streams = &streams;
    {
        std::unique_ptr<VQLayerImage> read;
        if (!openAndReadAll(side, path, colours, &read)) {
            std::printf("read FAILED\n");
            return figures;
        }
        inflate.tiles = tilesRead(*read);
    }
    inflate.prepare();
    std::printf(" read (inflates %.0f MB: level 0 %.0f MB, previews %.1f MB):\n", inflate.bytes / 1e6,
        inflate.levelZeroBytes / 1e6, double(inflate.bytes - inflate.levelZeroBytes) / 1e6);
    figures.inflateFresh = bench::timingOf([&] { inflate.runFresh(false); }, 3);
    figures.zlibFresh = bench::timingOf([&] { inflate.runFresh(true); }, 3);
    const bench::Timing inflateWarm = bench::timingOf([&] { inflate.run(inflate.warm.data(), false); }, 3);
    std::vector<bench::Timing> reads;
    for (int i = 0; i < Reads; ++i) {
        bool ok = false;
        bench::resetPeak();
        const double before = bench::residentMB();
        std::unique_ptr<VQLayerImage> view;
        const bench::Timing t = bench::timingOf([&] { ok = openAndReadAll(side, path, colours, &view); }, 1);
        const double peak = bench::peakSinceResetMB() - before;
        view.reset();
        char what[80];
        std::snprintf(what, sizeof(what), "open + read all %d%s, peak +%.0f MB (%.2fx)", i + 1, ok ? "" : " FAILED",
            peak, peak / designMB);
        printLine(what, t, figures.inflateFresh);
        reads.push_back(t);
    }
    std::sort(reads.begin(), reads.end(), [](const bench::Timing& a, const bench::Timing& b) { return a.wall < b.wall; });
    figures.read = reads[reads.size() / 2];
    printLine("open + read all, median", figures.read, figures.inflateFresh);
    printLine("libdeflate decompress, fresh memory", figures.inflateFresh, figures.inflateFresh);
    printLine("libdeflate decompress, memory in place", inflateWarm, inflateWarm);
    printLine("zlib uncompress, fresh memory", figures.zlibFresh, figures.inflateFresh);
    std::printf("  median read / libdeflate in place: %6.2fx wall %6.2fx cpu\n",
        bench::ratio(figures.read.wall, inflateWarm.wall), bench::ratio(figures.read.cpu, inflateWarm.cpu));
    {
        const bench::OneCore pinned;
        std::unique_ptr<VQLayerImage> view;
        figures.readOneCore = bench::timingOf(
            [&] {
                view.reset();
                openAndReadAll(side, path, colours, &view);
            },
            Repeats);
        view.reset();
        figures.inflateOneCore = bench::timingOf([&] { inflate.runFresh(false); }, 3);
        std::printf(" on one core (cpu %d):\n", pinned.cpu());
        printLine("open + read all", figures.readOneCore, figures.inflateOneCore);
        printLine("libdeflate decompress, fresh memory", figures.inflateOneCore, figures.inflateOneCore);
    }
    QFile::remove(path);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("Layer section write and read against libdeflate (zlib beside) on the same bytes (%d processors "
                "allowed)\n",
        bench::cpusAllowed());
    std::vector<SizeFigures> sizes;
    for (int32_t side : {bench::smokeSized(10000), bench::smokeSized(20000)})
        sizes.push_back(measure(side));
    const SizeFigures& small = sizes[0];
    const SizeFigures& large = sizes[1];
    std::printf("\nGrowth from 10000x10000 to 20000x20000 (4x the pixels):\n");
    std::printf("  open + read all %5.2fx wall %6.2fx cpu; one core %6.2fx\n", bench::ratio(large.read.wall, small.read.wall),
        bench::ratio(large.read.cpu, small.read.cpu), bench::ratio(large.readOneCore.wall, small.readOneCore.wall));
    std::printf("  libdeflate      %5.2fx wall %6.2fx cpu; one core %6.2fx\n",
        bench::ratio(large.inflateFresh.wall, small.inflateFresh.wall),
        bench::ratio(large.inflateFresh.cpu, small.inflateFresh.cpu),
        bench::ratio(large.inflateOneCore.wall, small.inflateOneCore.wall));
    return 0;
}
