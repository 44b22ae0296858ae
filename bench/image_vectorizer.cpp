// The image vectorizer on 4000 x 4000 8-bit images: surface mode over black
// discs and rectangles on white, and line mode over a drawing of strokes 3
// to 7 pixels wide (its thinning passes reported beside it). Where
// libpotrace is found, potrace_trace with its defaults runs on the same
// bitmaps, side by side; peak memory is reported as the process's high-water
// resident size after each run.
#include "BenchFloors.h"

#include "vectorizer/ImageVectorizer8.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#ifdef LUMORA_HAVE_POTRACE
#include <potracelib.h>
#endif

namespace {

const int Side = bench::smokeSized(4000);

std::array<uint32_t, 256> palette()
{
    std::array<uint32_t, 256> p {};
    for (uint32_t i = 0; i < 256; ++i)
        p[i] = i * 0x010101u;
    p[0] = 0;
    p[1] = 0xFFFFFF;
    return p;
}

void disc(TVectorizerImage& image, int cx, int cy, int r)
{
    for (int y = std::max(0, cy - r); y < std::min(image.Height, cy + r + 1); ++y)
        for (int x = std::max(0, cx - r); x < std::min(image.Width, cx + r + 1); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                image.Row(y)[x] = 0;
}

TVectorizerImage shapes()
{
    TVectorizerImage image(Side, Side, 8);
    image.Fill(1);
    const int step = std::max(Side / 20, 8);
    for (int cy = step / 2; cy < Side; cy += step)
        for (int cx = step / 2; cx < Side; cx += step) {
            if ((cx / step + cy / step) % 2)
                disc(image, cx, cy, step / 3);
            else
                for (int y = cy - step / 4; y < cy + step / 4; ++y)
                    std::memset(image.Row(y) + cx - step / 3, 0, size_t(2 * (step / 3)));
        }
    return image;
}

// Horizontal, vertical and diagonal strokes, 3 to 7 pixels wide, and rings.
TVectorizerImage strokes()
{
    TVectorizerImage image(Side, Side, 8);
    image.Fill(1);
    const int step = std::max(Side / 16, 16);
    int width = 3;
    for (int c = step / 2; c < Side - step / 2; c += step, width = width == 7 ? 3 : width + 1) {
        for (int k = 4; k < Side - 4; ++k)
            for (int t = 0; t < width; ++t) {
                image.Row(c + t)[k] = 0;  // across
                image.Row(k)[c + t] = 0;  // down
            }
        const int r = step / 4;
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                const int d = x * x + y * y;
                if (d <= r * r && d >= (r - width) * (r - width))
                    image.Row(c + step / 2 + y)[c + step / 2 + x] = 0;
            }
    }
    return image;
}

long peakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void runTracer(benchmark::State& state, const TVectorizerImage& image, bool surface)
{
    size_t objects = 0;
    int passes = 0;
    for (auto _ : state) {
        // The caller's copy of the image is not the tracer's work (potrace's
        // bitmap is made outside its timing too).
        state.PauseTiming();
        TVectorizerImage copy = image;
        state.ResumeTiming();
        TVecList list;
        ImageVectorizer8 tracer(std::move(copy), palette(), { &list, 0, {} }, {});
        tracer.SetBackground(1);
        if (surface)
            tracer.VectorizeSurfaces(1);
        else
            tracer.VectorizeLines();
        objects = list.size();
        passes = tracer.ThinningPasses;
    }
    state.counters["objects"] = double(objects);
    if (!surface)
        state.counters["thinning_passes"] = passes;
    state.counters["peak_MB"] = double(peakKilobytes()) / 1024.0;
}

void BM_SurfaceMode(benchmark::State& state)
{
    static const TVectorizerImage image = shapes();
    runTracer(state, image, true);
}

void BM_LineMode(benchmark::State& state)
{
    static const TVectorizerImage image = strokes();
    runTracer(state, image, false);
}

#ifdef LUMORA_HAVE_POTRACE
void runPotrace(benchmark::State& state, const TVectorizerImage& image)
{
    const int words = (image.Width + 63) / 64;
    std::vector<potrace_word> map(size_t(words) * size_t(image.Height), 0);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            if (image.Row(y)[x] != 1)
                map[size_t(y) * size_t(words) + size_t(x / 64)] |= potrace_word(1) << (63 - x % 64);
    potrace_bitmap_t bitmap { image.Width, image.Height, words, map.data() };
    size_t paths = 0;
    for (auto _ : state) {
        potrace_param_t* param = potrace_param_default();
        potrace_state_t* st = potrace_trace(param, &bitmap);
        paths = 0;
        for (potrace_path_t* p = st && st->status == POTRACE_STATUS_OK ? st->plist : nullptr; p; p = p->next)
            ++paths;
        potrace_state_free(st);
        potrace_param_free(param);
    }
    state.counters["paths"] = double(paths);
    state.counters["peak_MB"] = double(peakKilobytes()) / 1024.0;
}

void BM_SurfacePotrace(benchmark::State& state)
{
    static const TVectorizerImage image = shapes();
    runPotrace(state, image);
}

void BM_LinePotrace(benchmark::State& state)
{
    static const TVectorizerImage image = strokes();
    runPotrace(state, image);
}

// CPU time of the whole process, so work handed to other threads counts.
BENCHMARK(BM_SurfacePotrace)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_LinePotrace)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
#endif

BENCHMARK(BM_SurfaceMode)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_LineMode)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
