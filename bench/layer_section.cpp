// The layer section of a 3-layer 10000 x 10000 8-bit design (three images,
// two masks) written and read, beside zlib compress2 / uncompress (default
// level, as the bodies use) in one block over the same pixels: the level-0
// bytes, and every level the section stores. The read includes what reading
// a section does besides inflating: previews, the composites and paging out
// the layers that are not current. A summary with the ratios goes to stderr.
#include "BenchLayers.h"

#include <QBuffer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace {

constexpr int32_t Side = 10000;
constexpr int32_t Version = 303;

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

struct Fixture {
    std::array<RGBQUAD, 256> colours = bench::rampPalette(3);
    std::unique_ptr<VQLayerImage> view;
    QByteArray section;
    std::vector<uint8_t> raw;  // level 0 of every bitmap, tile by tile
    std::vector<uint8_t> stored;  // every level the section stores, as it stores them
};

Fixture& fixture()
{
    static Fixture f = [] {
        Fixture made;
        made.view = bench::threeLayerDesign(Side, made.colours.data());
        VQLayerImage& view = *made.view;
        const std::vector<uint8_t> band = bench::designLikeBytes(size_t(480) * 480 + 512);
        for (int i = 0; i < 3; ++i) {
            VQLayer& layer = *view.Layers[size_t(i)];
            fillTiles(*layer.Image, band, i * 31, false);
            if (layer.Mask)
                fillTiles(*layer.Mask, band, i * 17, true);
        }
        view.MakeBeforeBitmap();
        made.raw.reserve(size_t(Side) * Side * 5);
        made.stored.reserve(size_t(Side) * Side * 5 * 4 / 3);
        for (auto& layer : view.Layers)
            for (TUnionBitmap* bitmap : {layer->Image.get(), layer->Mask.get()}) {
                if (!bitmap)
                    continue;
                for (int32_t level = 0; level < bitmap->LevelCount; ++level)
                    for (int32_t tile = 0; tile < bitmap->TileColumns * bitmap->TileRows; ++tile) {
                        if (level > 0)
                            bitmap->CascadeLevel(tile, level);
                        bitmap->LoadTile(tile, level);
                        const std::vector<uint8_t>& pixels = bitmap->Tiles[level][size_t(tile)]->KitHandle.pixels;
                        if (level == 0)
                            made.raw.insert(made.raw.end(), pixels.begin(), pixels.end());
                        made.stored.insert(made.stored.end(), pixels.begin(), pixels.end());
                    }
            }
        return made;
    }();
    return f;
}

QByteArray writeSection(VQLayerImage& view)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!view.SaveToLayerFile(buffer, Version))
        std::fprintf(stderr, "section write failed\n");
    return buffer.data();
}

bool readSection(const QByteArray& bytes, const std::array<RGBQUAD, 256>& colours)
{
    VQLayerImage view;
    if (!view.Create(Side, Side, 8, 0x01000001, colours.data()))
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return view.LoadFromLayerFile(buffer, Version, colours.data());
}

std::vector<uint8_t> compressed(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> out(compressBound(uLong(raw.size())));
    uLongf length = uLongf(out.size());
    compress2(out.data(), &length, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION);
    out.resize(length);
    return out;
}

void BM_SectionWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(writeSection(*f.view).size());
}

void BM_SectionRead(benchmark::State& state)
{
    Fixture& f = fixture();
    const QByteArray bytes = writeSection(*f.view);
    for (auto _ : state)
        benchmark::DoNotOptimize(readSection(bytes, f.colours));
}

void BM_ZlibCompress(benchmark::State& state)
{
    bench::zlibCompressReference(state, fixture().raw);
}

void BM_ZlibUncompress(benchmark::State& state)
{
    const std::vector<uint8_t>& raw = fixture().raw;
    const std::vector<uint8_t> packed = compressed(raw);
    std::vector<uint8_t> out(raw.size());
    for (auto _ : state) {
        uLongf length = uLongf(out.size());
        uncompress(out.data(), &length, packed.data(), uLong(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
}

// zlib over one block of bytes, both ways: the best of three each.
struct ZlibTimes {
    double compress = 0;
    double uncompress = 0;
    size_t packed = 0;
};

ZlibTimes zlibTimes(const std::vector<uint8_t>& bytes)
{
    ZlibTimes t;
    std::vector<uint8_t> packed;
    t.compress = bench::secondsOf([&] { packed = compressed(bytes); }, 3);
    std::vector<uint8_t> out(bytes.size());
    t.uncompress = bench::secondsOf(
        [&] {
            uLongf length = uLongf(out.size());
            uncompress(out.data(), &length, packed.data(), uLong(packed.size()));
        },
        3);
    t.packed = packed.size();
    return t;
}

void summary()
{
    Fixture& f = fixture();
    QByteArray bytes;
    const double write = bench::secondsOf([&] { bytes = writeSection(*f.view); }, 3);
    bool read = false;
    const double load = bench::secondsOf([&] { read = readSection(bytes, f.colours); }, 3);
    const ZlibTimes levelZero = zlibTimes(f.raw);
    const ZlibTimes allLevels = zlibTimes(f.stored);
    std::fprintf(stderr,
        "\n3-layer %dx%d 8-bit section: section %.1f MB%s; level 0 %.0f MB (zlib %.1f MB), all stored levels %.0f MB"
        " (zlib %.1f MB)\n",
        Side, Side, bytes.size() / 1e6, read ? "" : " (read FAILED)", f.raw.size() / 1e6, levelZero.packed / 1e6,
        f.stored.size() / 1e6, allLevels.packed / 1e6);
    std::fprintf(stderr, "%-8s %12s %14s %8s %14s %8s\n", "", "section (s)", "zlib lvl 0 (s)", "ratio",
        "zlib all (s)", "ratio");
    std::fprintf(stderr, "%-8s %12.3f %14.3f %8.2f %14.3f %8.2f\n", "write", write, levelZero.compress,
        write / levelZero.compress, allLevels.compress, write / allLevels.compress);
    std::fprintf(stderr, "%-8s %12.3f %14.3f %8.2f %14.3f %8.2f\n\n", "read", load, levelZero.uncompress,
        load / levelZero.uncompress, allLevels.uncompress, load / allLevels.uncompress);
}

} // namespace

BENCHMARK(BM_SectionWrite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SectionRead)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    return bench::runWithSummary(argc, argv, summary, [] { fixture().view.reset(); });
}
