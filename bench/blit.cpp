// SRCCOPY blits of a 10000 x 10000 bitmap against memcpy of the same bytes,
// and the view's 8-bit to true-colour blit against a plain 256-entry table
// lookup between two flat buffers. The blit should reach at least half of
// memcpy's throughput. Ratios by CPU time at the end.
#include "BenchRatio.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitBitmap.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

const int kSide = bench::smokeSized(10000);

kit::KitBitmap makeBitmap(int bpp, uint8_t fill)
{
    kit::KitBitmap b;
    b.allocated = true;
    b.width = kSide;
    b.height = kSide;
    b.bitsPerPixel = uint16_t(bpp);
    b.bytesPerLine = kit::bytesPerLineFor(kSide, bpp);
    b.colors = bpp == 8 ? 256 : 0;
    b.pixels.assign(size_t(b.bytesPerLine) * kSide, fill);
    return b;
}

void Memcpy(benchmark::State& state, int bpp)
{
    kit::KitBitmap src = makeBitmap(bpp, 1);
    kit::KitBitmap dst = makeBitmap(bpp, 2);
    for (auto _ : state) {
        std::memcpy(dst.pixels.data(), src.pixels.data(), src.pixels.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.pixels.size()));
}

void Blit(benchmark::State& state, int bpp)
{
    kit::KitBitmap src = makeBitmap(bpp, 1);
    kit::KitBitmap dst = makeBitmap(bpp, 2);
    gdi::DeviceContext s(src), d(dst);
    for (auto _ : state) {
        gdi::BitBlt(d, 0, 0, kSide, kSide, s, 0, 0, gdi::SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.pixels.size()));
}

// The view's road: 8-bit pixels onto a 32-bit back buffer through the palette.
void BlitToBackBuffer(benchmark::State& state)
{
    kit::KitBitmap src = makeBitmap(8, 1);
    QImage back(kSide, kSide, QImage::Format_RGB32);
    back.fill(Qt::black);
    gdi::DeviceContext s(src), d(back);
    for (auto _ : state) {
        gdi::BitBlt(d, 0, 0, kSide, kSide, s, 0, 0, gdi::SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(back.sizeInBytes()));
}

// The floor of the view's road: each byte through a 256-entry table of
// 32-bit colours, one flat buffer into another.
void TableToRGB32(benchmark::State& state)
{
    kit::KitBitmap src = makeBitmap(8, 1);
    std::vector<uint32_t> back(size_t(kSide) * kSide, 0);
    uint32_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y) {
            const uint8_t* in = src.row(y);
            uint32_t* out = back.data() + size_t(y) * kSide;
            for (int x = 0; x < kSide; ++x)
                out[x] = table[in[x]];
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(back.size() * 4));
}

} // namespace

BENCHMARK_CAPTURE(Memcpy, 8bit, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Blit, 8bit, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Memcpy, 24bit, 24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Blit, 24bit, 24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlitToBackBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TableToRGB32)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {
            {"Blit/8bit", "Memcpy/8bit"},
            {"Blit/24bit", "Memcpy/24bit"},
            {"BlitToBackBuffer", "TableToRGB32"},
        });
}
