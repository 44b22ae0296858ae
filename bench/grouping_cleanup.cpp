// The grouping workspace's speck clean-up and grouping file beside their
// floors, on a 4000 x 4000 image of 10 flat colours sprinkled with specks:
// - speck clean-up (size 10, every colour) against OpenCV's 8-connected
//   connectedComponentsWithStats over each colour's mask of the same image;
// - saving and reopening a grouping file (three such images, in memory)
//   against zlib compress2 / uncompress of the same rows at level 6 into
//   fresh buffers.
// The ratios by CPU time (summed over threads; wall time beside) close the run.
#include "BenchRatio.h"
#include "grouping/GroupingFile.h"
#include "grouping/Grouping_lib2.h"
#include "imaging/UnionBitmap.h"

#include <QBuffer>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>
#include <zlib.h>

namespace {

const int32_t Side = bench::smokeSized(4000);
constexpr int Colours = 10, ZlibLevel = 6;

std::vector<uint32_t> palette()
{
    std::vector<uint32_t> colours;
    for (int i = 0; i < Colours; ++i)
        colours.push_back(uint32_t(0x1F3F5F * (i + 1)) & 0xFFFFFF);
    return colours;
}

// Bands of flat colour, and a speck of 1 to 15 pixels every 24 pixels each way.
const std::vector<uint8_t>& speckled()
{
    static std::vector<uint8_t> pixels;
    if (!pixels.empty())
        return pixels;
    const std::vector<uint32_t> colours = palette();
    pixels.resize(size_t(Side) * size_t(Side) * 3);
    const auto put = [&](int32_t x, int32_t y, uint32_t c) {
        uint8_t* p = pixels.data() + (size_t(y) * size_t(Side) + size_t(x)) * 3;
        p[0] = uint8_t(c >> 16);
        p[1] = uint8_t(c >> 8);
        p[2] = uint8_t(c);
    };
    for (int32_t y = 0; y < Side; ++y)
        for (int32_t x = 0; x < Side; ++x)
            put(x, y, colours[size_t(((x / 97) + (y / 61)) % Colours)]);
    uint32_t seed = 11;
    for (int32_t y = 8; y + 8 < Side; y += 24)
        for (int32_t x = 8; x + 8 < Side; x += 24) {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t c = colours[(seed >> 8) % Colours];
            const int n = 1 + int((seed >> 16) % 15);
            for (int k = 0; k < n; ++k)
                put(x + k % 4, y + k / 4, c);
        }
    return pixels;
}

void fill(TUnionBitmap& image, const std::vector<uint8_t>& pixels)
{
    image.PutRows(pixels.data(), image.Width * 3, false);
}

void BM_SpeckCleanUp(benchmark::State& state)
{
    const std::vector<uint32_t> colours = palette();
    TUnionBitmap image;
    image.Create(Side, Side, nullptr, 24);
    for (auto _ : state) {
        state.PauseTiming();
        fill(image, speckled());
        state.ResumeTiming();
        if (!FilterBigScale(image, colours, colours, nullptr, nullptr, 10))
            state.SkipWithError("clean-up refused");
    }
    // How many pixels the last run recoloured, to see that it did its work.
    std::vector<uint8_t> after(speckled().size());
    image.GetRect(after.data(), Side * 3, 0, 0, Side, Side);
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); i += 3)
        changed += std::memcmp(after.data() + i, speckled().data() + i, 3) != 0;
    state.counters["recoloured"] = double(changed);
}

void BM_OpenCVComponents(benchmark::State& state)
{
    const cv::Mat image(Side, Side, CV_8UC3, const_cast<uint8_t*>(speckled().data()));
    cv::Mat mask, labels, stats, centroids;
    for (auto _ : state)
        for (uint32_t c : palette()) {
            const cv::Scalar bgr(double(c >> 16 & 255), double(c >> 8 & 255), double(c & 255));
            cv::inRange(image, bgr, bgr, mask);
            benchmark::DoNotOptimize(cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S));
        }
}

void BM_GroupingFileSaveOpen(benchmark::State& state)
{
    TUnionBitmap original, working, halftone;
    for (TUnionBitmap* b : { &original, &working, &halftone }) {
        b->Create(Side, Side, nullptr, 24);
        fill(*b, speckled());
    }
    const std::vector<uint32_t> colours = palette();
    for (auto _ : state) {
        QByteArray bytes;
        bytes.reserve(qsizetype(3) * Side * Side);
        QBuffer file(&bytes);
        file.open(QIODevice::WriteOnly);
        if (!WriteGroupingFile(file, original, working, halftone, colours, colours))
            state.SkipWithError("save failed");
        file.close();
        file.open(QIODevice::ReadOnly);
        TGroupingFileData data;
        if (ReadGroupingFile(file, data) != NoError)
            state.SkipWithError("open failed");
        state.counters["file_MB"] = double(file.size()) / 1e6;
    }
}

void BM_ZlibRows(benchmark::State& state)
{
    const std::vector<uint8_t>& rows = speckled();
    for (auto _ : state) {
        // Fresh buffers each time, as a save and a reopen need them.
        std::vector<uint8_t> packed(compressBound(uLong(rows.size())));
        size_t total = 0;
        for (int image = 0; image < 3; ++image) {
            std::vector<uint8_t> back(rows.size());
            uLongf packedSize = uLongf(packed.size());
            compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), ZlibLevel);
            uLongf backSize = uLongf(back.size());
            uncompress(back.data(), &backSize, packed.data(), packedSize);
            total += packedSize;
        }
        state.counters["file_MB"] = double(total) / 1e6;
    }
}

#define CLEANUP_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime()->UseRealTime()
CLEANUP_BENCH(BM_SpeckCleanUp);
CLEANUP_BENCH(BM_OpenCVComponents);
CLEANUP_BENCH(BM_GroupingFileSaveOpen);
CLEANUP_BENCH(BM_ZlibRows);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runWithRatios(argc, argv,
        { { "BM_SpeckCleanUp", "BM_OpenCVComponents" }, { "BM_GroupingFileSaveOpen", "BM_ZlibRows" } });
}
