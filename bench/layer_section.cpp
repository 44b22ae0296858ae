// The layer section of a 3-layer 10000 x 10000 8-bit design (three images,
// two masks) written and read, beside zlib compress2 / uncompress (default
// level, as the bodies use) over the same level-0 bytes in one block. The
// read includes what reading a section does besides inflating: previews,
// paging out the layers that are not current and the composites. A summary
// with the ratios goes to stderr.
#include "BenchData.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QBuffer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace {

constexpr int32_t Side = 10000;
constexpr int32_t Version = 303;

std::array<RGBQUAD, 256> palette()
{
    std::array<RGBQUAD, 256> p {};
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = RGBQUAD {uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), 0};
    return p;
}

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
    std::array<RGBQUAD, 256> colours = palette();
    std::unique_ptr<VQLayerImage> view;
    QByteArray section;
    std::vector<uint8_t> raw;  // level 0 of every bitmap, tile by tile
};

Fixture& fixture()
{
    static Fixture f = [] {
        Fixture made;
        made.view = std::make_unique<VQLayerImage>();
        VQLayerImage& view = *made.view;
        if (!view.Create(Side, Side, 8, 0x01000001, made.colours.data())
            || !view.AddLayer(QStringLiteral("1"), Side, Side, 8, 0x01000001, made.colours.data())
            || !view.AddLayer(QStringLiteral("2"), Side, Side, 8, 0x01000001, made.colours.data())) {
            std::fprintf(stderr, "cannot make the design\n");
            std::exit(1);
        }
        const std::vector<uint8_t> band = bench::designLikeBytes(size_t(480) * 480 + 512);
        for (int i = 0; i < 3; ++i) {
            VQLayer& layer = *view.Layers[size_t(i)];
            fillTiles(*layer.Image, band, i * 31, false);
            if (layer.Mask)
                fillTiles(*layer.Mask, band, i * 17, true);
        }
        view.MakeBeforeBitmap();
        made.raw.reserve(size_t(Side) * Side * 5);
        for (auto& layer : view.Layers)
            for (TUnionBitmap* bitmap : {layer->Image.get(), layer->Mask.get()}) {
                if (!bitmap)
                    continue;
                for (int32_t tile = 0; tile < bitmap->TileColumns * bitmap->TileRows; ++tile) {
                    bitmap->LoadTile(tile, 0);
                    const std::vector<uint8_t>& pixels = bitmap->Tiles[0][size_t(tile)]->KitHandle.pixels;
                    made.raw.insert(made.raw.end(), pixels.begin(), pixels.end());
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

double secondsOf(const std::function<void()>& work, int repeats)
{
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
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

void summary()
{
    Fixture& f = fixture();
    QByteArray bytes;
    const double write = secondsOf([&] { bytes = writeSection(*f.view); }, 3);
    bool read = false;
    const double load = secondsOf([&] { read = readSection(bytes, f.colours); }, 3);
    std::vector<uint8_t> packed;
    const double zip = secondsOf([&] { packed = compressed(f.raw); }, 3);
    std::vector<uint8_t> out(f.raw.size());
    const double unzip = secondsOf(
        [&] {
            uLongf length = uLongf(out.size());
            uncompress(out.data(), &length, packed.data(), uLong(packed.size()));
        },
        3);
    std::fprintf(stderr, "\n3-layer %dx%d 8-bit section: %.0f MB of level-0 pixels, section %.1f MB, zlib %.1f MB%s\n",
        Side, Side, f.raw.size() / 1e6, bytes.size() / 1e6, packed.size() / 1e6, read ? "" : " (read FAILED)");
    std::fprintf(stderr, "%-8s %12s %12s %8s\n", "", "section (s)", "zlib (s)", "ratio");
    std::fprintf(stderr, "%-8s %12.3f %12.3f %8.2f\n", "write", write, zip, write / zip);
    std::fprintf(stderr, "%-8s %12.3f %12.3f %8.2f\n\n", "read", load, unzip, load / unzip);
}

} // namespace

BENCHMARK(BM_SectionWrite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SectionRead)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    summary();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture().view.reset();
    return 0;
}
