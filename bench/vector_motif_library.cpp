// A ".vml" motif library of 500 motifs (each three small Bezier shapes and a
// rendered 50 x 50 thumbnail) written to memory and read back. The floor is
// zlib compressing and inflating the same 500 thumbnails plus a plain write
// of the library's bytes. Ratio by CPU time at the end.
#include "BenchOffscreen.h"
#include "BenchRatio.h"
#include "platform/BinaryStream.h"
#include "vector/VecMotive.h"

#include <QBuffer>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <numbers>

namespace {

// Times a motif library's trip to memory and back against zlib working on the thumbnails alone.
// The library is built once, thumbnails included, and both benchmarks draw on it. One serialises
// it through written() and reads the bytes into a new list in each iteration; the other packs and
// unpacks the raw thumbnail pixels, then copies bytes that were serialised before its loop.
const int kMotives = bench::smokeRun() ? 20 : 500;

// i is the motif and k the shape within it; together they vary place, size and colour. For i = 8,
// k = 2 the centre is (80, 43) and the radius 18.
std::unique_ptr<TVecData> shape(int i, int k)
{
    auto object = std::make_unique<TVecData>(0);
    object->Kind = VecBezier;
    object->Count = 4;
    object->ResizePoints(13);
    const double cx = 30 + 25 * k, cy = 40 + (i % 7) * 3, r = 8 + (i + k) % 11;
    for (int p = 0; p <= 12; ++p) {
        const double a = 2 * std::numbers::pi * (p % 12) / 12;
        const double radius = p % 3 == 0 ? r : r * 1.4;
        object->Points[size_t(p)] = QPointF(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    object->Closed = 1;
    object->Filled = 1;
    // The largest sum, 499 * 37 + 2 * 91 = 18645, stays below the modulus and does not carry into
    // the top byte, which remains 0x20.
    object->FillColor = 0x204080u + uint32_t(i * 37 + k * 91) % 0xFFFFu;
    object->LineColor = 0x101010;
    object->LineWidth = 1.5;
    object->UpdateBounds();
    return object;
}

// Built on the first call, which both benchmarks make before their loops, so neither building nor
// thumbnail rendering is timed.
const TVecMotiveList& library()
{
    static TVecMotiveList motives = [] {
        TVecMotiveList all;
        for (int i = 0; i < kMotives; ++i) {
            auto motive = std::make_unique<TVecMotive>(0);
            for (int k = 0; k < 3; ++k)
                motive->AddObject(*shape(i, k));
            // Rendered after the three shapes are added, since a picture drawn earlier would lack
            // some of them.
            motive->RenderThumbnail();
            all.push_back(std::move(motive));
        }
        return all;
    }();
    return motives;
}

QByteArray written()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::BinaryWriter out(buffer);
    WriteMotiveLibrary(out, library());
    return bytes;
}

void LumoraLibraryWriteRead(benchmark::State& state)
{
    const TVecMotiveList& motives = library();
    for (auto _ : state) {
        QByteArray bytes = written();
        TVecMotiveList read;
        // The check covers the return code and the number of motifs, not their contents.
        if (ReadMotiveLibrary(bytes, read, 0) != NoError || read.size() != motives.size())
            state.SkipWithError("library did not read back");
        benchmark::DoNotOptimize(read.data());
    }
    // This extra write comes after the loop and so adds nothing to the time.
    state.counters["file_KB"] = double(written().size()) / 1024.0;
}

void ZlibThumbnailsAndPlainWrite(benchmark::State& state)
{
    const TVecMotiveList& motives = library();
    const QByteArray bytes = written();
    // compressBound gives zlib's worst case, so even pixels that do not compress fit.
    std::vector<uint8_t> packed(compressBound(TVecMotive::ThumbnailBytes));
    std::vector<uint8_t> back(TVecMotive::ThumbnailBytes);
    for (auto _ : state) {
        for (const auto& motive : motives) {
            // zlib reads the length as the room available and overwrites it with the size
            // produced, so it is set afresh for each thumbnail.
            uLongf length = uLongf(packed.size());
            compress(packed.data(), &length, motive->Thumbnail.KitHandle.pixels.data(), TVecMotive::ThumbnailBytes);
            uLongf size = uLongf(back.size());
            uncompress(back.data(), &size, packed.data(), length);
        }
        QByteArray copy;
        // The buffer starts empty in each iteration, so growing the array is part of the cost.
        QBuffer buffer(&copy);
        buffer.open(QIODevice::WriteOnly);
        buffer.write(bytes);
        benchmark::DoNotOptimize(copy.data());
    }
}

} // namespace

BENCHMARK(LumoraLibraryWriteRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZlibThumbnailsAndPlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::runOffscreenWithRatios<QGuiApplication>(
        argc, argv, { { "LumoraLibraryWriteRead", "ZlibThumbnailsAndPlainWrite" } });
}
