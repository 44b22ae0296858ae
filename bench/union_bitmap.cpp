// Union bitmap hot paths, each beside its plain-memory or plain-file floor:
// read-modify-write of every line (with and without undo capture) and paging
// every tile out and in. Peak resident memory is reported as "peak_MB". The
// line walks report their median time over a flat memcpy of the image's
// bytes from one buffer into another (every byte read and written once,
// "x_flat", the floor) and, as a second figure, over the memcpy walk that
// copies each line out of a plain block and back ("x_memcpy": what a line
// access of its own costs), both timed in the same run. The ratios by CPU
// time (wall time beside) close the run.
//
// Each side starts warm, as the memcpy reference's buffers are pre-touched:
// the undo-file space of a step and the page-file slots have been written
// once (the kernel keeps their pages cached), and the plain-file references
// have written their file once. The "Fresh" and "Floor" references show what
// the machine itself costs: reading into newly allocated memory, and writing
// each tile's bytes once into a file beside the memcpy read-modify-write.
#include "BenchData.h"
#include "BenchRatio.h"
#include "imaging/UnionBitmap.h"

#include "platform/UserFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(10000);

// The same small change on both sides, so the copies dominate.
inline void touch(uint8_t* line, int32_t bytes, int32_t y)
{
    for (int32_t i = y % 64; i < bytes; i += 4096)
        line[i] ^= 0x5A;
}

std::unique_ptr<TUnionBitmap> makeImage(uint16_t bpp)
{
    auto image = std::make_unique<TUnionBitmap>();
    image->Create(Side, Side, nullptr, bpp);
    image->FillRect(0x00102030, 0, 0, Side, Side);
    return image;
}

void rmwLines(TUnionBitmap& image)
{
    image.BeginLineAccess();
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* line = image.ReadLine(y);
        touch(line, image.BytesPerLine, y);
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

// The memcpy walk: a line copied out of a plain block, touched and copied back.
class MemcpyWalk {
public:
    explicit MemcpyWalk(int bpp)
        : bytesPerLine_(kit::bytesPerLineFor(Side, bpp)), pixels_(size_t(bytesPerLine_) * Side, 0x20),
          line_(static_cast<size_t>(bytesPerLine_))
    {
    }
    void run()
    {
        for (int32_t y = 0; y < Side; ++y) {
            uint8_t* row = pixels_.data() + size_t(y) * size_t(bytesPerLine_);
            std::memcpy(line_.data(), row, size_t(bytesPerLine_));
            touch(line_.data(), bytesPerLine_, y);
            std::memcpy(row, line_.data(), size_t(bytesPerLine_));
        }
        benchmark::ClobberMemory();
    }
    int32_t bytesPerLine() const { return bytesPerLine_; }

private:
    int32_t bytesPerLine_;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> line_;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Median seconds of the memcpy walk at this depth, timed in the run of the
// walk it is compared with (memory of its own, freed before the walk runs).
double memcpySeconds(int bpp)
{
    MemcpyWalk walk(bpp);
    walk.run();
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        const auto t = std::chrono::steady_clock::now();
        walk.run();
        times.push_back(secondsSince(t));
    }
    return median(times);
}

// The flat floor: every byte of the image copied once into another buffer.
class FlatCopy {
public:
    explicit FlatCopy(int bpp)
        : bytes_(size_t(kit::bytesPerLineFor(Side, bpp)) * Side), from_(bytes_, 0x20), to_(bytes_, 0x21)
    {
    }
    void run()
    {
        std::memcpy(to_.data(), from_.data(), bytes_);
        benchmark::ClobberMemory();
    }
    size_t bytes() const { return bytes_; }

private:
    size_t bytes_;
    std::vector<uint8_t> from_;
    std::vector<uint8_t> to_;
};

double flatSeconds(int bpp)
{
    FlatCopy copy(bpp);
    copy.run();
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        const auto t = std::chrono::steady_clock::now();
        copy.run();
        times.push_back(secondsSince(t));
    }
    return median(times);
}

void BM_FlatMemcpyReference(benchmark::State& state)
{
    FlatCopy copy(int(state.range(0)));
    for (auto _ : state)
        copy.run();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(copy.bytes()));
}

void BM_LinesMemcpyReference(benchmark::State& state)
{
    MemcpyWalk walk(int(state.range(0)));
    for (auto _ : state)
        walk.run();
    state.SetBytesProcessed(int64_t(state.iterations()) * walk.bytesPerLine() * Side);
    state.counters["peak_MB"] = bench::peakMegabytes();
}

// Reports the walk's median time over the memcpy walk's as "x_memcpy".
void BM_LinesUnion(benchmark::State& state)
{
    const double reference = memcpySeconds(int(state.range(0)));
    const double flat = flatSeconds(int(state.range(0)));
    auto image = makeImage(uint16_t(state.range(0)));
    std::vector<double> times;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        rmwLines(*image);
        times.push_back(secondsSince(t));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * image->BytesPerLine * Side);
    state.counters["peak_MB"] = bench::peakMegabytes();
    state.counters["x_memcpy"] = median(times) / reference;
    state.counters["x_flat"] = median(times) / flat;
}

void BM_LinesUnionWithUndo(benchmark::State& state)
{
    const double reference = memcpySeconds(int(state.range(0)));
    const double flat = flatSeconds(int(state.range(0)));
    auto image = makeImage(uint16_t(state.range(0)));
    image->UndoManager->BeginStep(0);
    rmwLines(*image);
    image->UndoManager->Undo();
    std::vector<double> times;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        image->UndoManager->BeginStep(0);
        rmwLines(*image);
        times.push_back(secondsSince(t));
        state.PauseTiming();
        // Undoing lets the next step take the same undo-file space again.
        image->UndoManager->Undo();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * image->BytesPerLine * Side);
    state.counters["peak_MB"] = bench::peakMegabytes();
    state.counters["file_error"] = image->FileError() ? 1 : 0;
    state.counters["x_memcpy"] = median(times) / reference;
    state.counters["x_flat"] = median(times) / flat;
}

std::vector<uint32_t> tileSizes(TUnionBitmap& image)
{
    std::vector<uint32_t> sizes;
    for (const TileState& s : image.TileStates[0])
        sizes.push_back(s.ByteSize);
    return sizes;
}

void loadAll(TUnionBitmap& image)
{
    for (int32_t t = 0; t < image.TileColumns * image.TileRows; ++t)
        image.LoadTile(t, 0);
}

void BM_PageOutUnion(benchmark::State& state)
{
    auto image = makeImage(uint16_t(state.range(0)));
    image->PageOutAll();
    for (auto _ : state) {
        state.PauseTiming();
        loadAll(*image);
        state.ResumeTiming();
        image->PageOutAll();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * image->BytesPerLine * Side);
    state.counters["file_error"] = image->FileError() ? 1 : 0;
}

void BM_PageInUnion(benchmark::State& state)
{
    auto image = makeImage(uint16_t(state.range(0)));
    image->PageOutAll();
    for (auto _ : state) {
        state.PauseTiming();
        image->PageOutAll();
        state.ResumeTiming();
        loadAll(*image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * image->BytesPerLine * Side);
    state.counters["file_error"] = image->FileError() ? 1 : 0;
}

// Plain pwrite/pread of the same tile blocks, in the same folder; the file
// is written once at the start.
struct PlainFile {
    explicit PlainFile(const std::vector<uint32_t>& sizes)
    {
        path = (platform::tempFolder() + "/plain-reference.bin").toLocal8Bit();
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        for (uint32_t size : sizes)
            blocks.emplace_back(size, uint8_t(0x20));
        writeAll();
    }
    void writeAll()
    {
        off_t offset = 0;
        for (const auto& block : blocks) {
            benchmark::DoNotOptimize(::pwrite(fd, block.data(), block.size(), offset));
            offset += off_t(block.size());
        }
    }
    void readAll()
    {
        off_t offset = 0;
        for (auto& block : blocks) {
            benchmark::DoNotOptimize(::pread(fd, block.data(), block.size(), offset));
            offset += off_t(block.size());
        }
    }
    ~PlainFile()
    {
        ::close(fd);
        ::unlink(path.constData());
    }
    QByteArray path;
    int fd = -1;
    std::vector<std::vector<uint8_t>> blocks;
};

void BM_PageOutPlainReference(benchmark::State& state)
{
    auto image = makeImage(uint16_t(state.range(0)));
    PlainFile file(tileSizes(*image));
    for (auto _ : state)
        file.writeAll();
    state.SetBytesProcessed(int64_t(state.iterations()) * image->BytesPerLine * Side);
}

void BM_PageInPlainReference(benchmark::State& state)
{
    auto image = makeImage(uint16_t(state.range(0)));
    PlainFile file(tileSizes(*image));
    for (auto _ : state)
        file.readAll();
    state.SetBytesProcessed(int64_t(state.iterations()) * image->BytesPerLine * Side);
}

// The same reads into memory allocated for them: what a page-in costs when
// no pooled buffer is left, which is the machine's price of first touch.
void BM_PageInPlainFreshReference(benchmark::State& state)
{
    auto image = makeImage(uint16_t(state.range(0)));
    PlainFile file(tileSizes(*image));
    std::vector<std::unique_ptr<uint8_t[]>> fresh(file.blocks.size());
    for (auto _ : state) {
        off_t offset = 0;
        for (size_t i = 0; i < fresh.size(); ++i) {
            fresh[i].reset(new uint8_t[file.blocks[i].size()]);
            benchmark::DoNotOptimize(::pread(file.fd, fresh[i].get(), file.blocks[i].size(), offset));
            offset += off_t(file.blocks[i].size());
        }
        state.PauseTiming();
        for (auto& block : fresh)
            block.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * image->BytesPerLine * Side);
}

// The memcpy read-modify-write plus one pwrite of every tile's bytes into a
// warm file as the scan reaches the tile's band: the least that capturing
// each tile's before-state into a file costs on this machine.
void BM_LinesCaptureFloorReference(benchmark::State& state)
{
    auto image = makeImage(uint16_t(state.range(0)));
    const int32_t bytesPerLine = image->BytesPerLine;
    PlainFile file(tileSizes(*image));
    std::vector<int32_t> bandTops;
    for (int32_t r = 0; r < image->TileRows; ++r)
        bandTops.push_back(image->TileRects[0][size_t(r * image->TileColumns)].top);
    image.reset();
    std::vector<uint8_t> pixels(size_t(bytesPerLine) * Side, 0x20);
    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine));
    const size_t columns = file.blocks.size() / bandTops.size();
    for (auto _ : state) {
        off_t offset = 0;
        size_t band = 0;
        for (int32_t y = 0; y < Side; ++y) {
            if (band < bandTops.size() && y == bandTops[band]) {
                for (size_t c = 0; c < columns; ++c) {
                    const auto& block = file.blocks[band * columns + c];
                    benchmark::DoNotOptimize(::pwrite(file.fd, block.data(), block.size(), offset));
                    offset += off_t(block.size());
                }
                ++band;
            }
            uint8_t* row = pixels.data() + size_t(y) * size_t(bytesPerLine);
            std::memcpy(line.data(), row, size_t(bytesPerLine));
            touch(line.data(), bytesPerLine, y);
            std::memcpy(row, line.data(), size_t(bytesPerLine));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytesPerLine * Side);
}

// Capturing every tile into one step: the same bytes as a page-out, so its
// reference is BM_PageOutPlainReference.
void BM_CaptureAllUnion(benchmark::State& state)
{
    auto image = makeImage(uint16_t(state.range(0)));
    const TileRect whole {0, 0, image->Width, image->Height};
    image->UndoManager->BeginStep(0);
    image->UndoManager->CaptureRect(whole);
    image->UndoManager->Undo();
    for (auto _ : state) {
        image->UndoManager->BeginStep(0);
        image->UndoManager->CaptureRect(whole);
        state.PauseTiming();
        image->UndoManager->Undo();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * image->BytesPerLine * Side);
    state.counters["file_error"] = image->FileError() ? 1 : 0;
}

double residentMegabytes()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// A 40000 x 40000 8-bit design filled, paged out and destroyed: what stays
// resident afterwards ("after_MB") beside what was before it ("before_MB").
void BM_DestroyLargeImage(benchmark::State& state)
{
    const int32_t Large = bench::smokeSized(40000);
    double before = 0, loaded = 0, after = 0;
    for (auto _ : state) {
        before = residentMegabytes();
        auto image = std::make_unique<TUnionBitmap>();
        image->Create(Large, Large, nullptr, 8);
        image->FillRect(kit::paletteIndexColor(7), 0, 0, Large, Large);
        loaded = residentMegabytes();
        image->PageOutAll();
        image.reset();
        after = residentMegabytes();
    }
    state.counters["before_MB"] = before;
    state.counters["filled_MB"] = loaded;
    state.counters["after_MB"] = after;
}

BENCHMARK(BM_FlatMemcpyReference)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesMemcpyReference)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesUnion)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesUnionWithUndo)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesCaptureFloorReference)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageOutPlainReference)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureAllUnion)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageOutUnion)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageInPlainReference)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageInPlainFreshReference)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageInUnion)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyLargeImage)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* depth : {"8", "24"}) {
        const std::string d = depth;
        pairs.insert(pairs.end(),
            {
                {"BM_LinesUnion/" + d, "BM_FlatMemcpyReference/" + d},
                {"BM_LinesUnion/" + d, "BM_LinesMemcpyReference/" + d},
                {"BM_LinesUnionWithUndo/" + d, "BM_FlatMemcpyReference/" + d},
                {"BM_LinesUnionWithUndo/" + d, "BM_LinesCaptureFloorReference/" + d},
                {"BM_CaptureAllUnion/" + d, "BM_PageOutPlainReference/" + d},
                {"BM_PageOutUnion/" + d, "BM_PageOutPlainReference/" + d},
                {"BM_PageInUnion/" + d, "BM_PageInPlainReference/" + d},
                {"BM_PageInUnion/" + d, "BM_PageInPlainFreshReference/" + d},
            });
    }
    return bench::runWithRatios(argc, argv, pairs);
}
