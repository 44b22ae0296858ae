// Saving an 8000 x 8000 full-colour design as a PNG and as a TIFF picture
// (File > Save As, picture types), beside GraphicsMagick's own program
// converting the same raw pixels to the same format with the same
// compression: zlib level 6 with adaptive filters for PNG (gm quality 65),
// no compression for TIFF. Each gm run is a process of its own; its wall
// time includes reading the raw pixels. Ratios are by wall time.
//
// Needs the gm program (Debian package graphicsmagick); without it the gm
// cases fail and their ratios are left out.
#include "BenchDocument.h"
#include "BenchRatio.h"
#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "foundation/Configuration.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const int32_t Side = bench::smokeSized(8000);

QString exportFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + "/lumora-bench-XXXXXX");
    return dir.path();
}

using ExportDocument = bench::Document;

// A smooth picture with a little noise, row by row: compresses about as a
// scanned design does. Its raw bytes go to a file for gm.
ExportDocument& design()
{
    static std::unique_ptr<ExportDocument> made = [] {
        auto d = std::make_unique<ExportDocument>();
        d->view->Create(Side, Side, 24, 0xFFFFFF, nullptr);
        SetCanvasSize(d->document.CanvasSize, pkCustom, Side, Side);
        TUnionBitmap& image = *d->document.Image();
        QFile raw(exportFolder() + "/design.rgb");
        raw.open(QIODevice::WriteOnly);
        std::vector<uint8_t> row(size_t(Side) * 3);
        uint32_t state = 0x9E3779B9u;
        image.BeginLineAccess();
        for (int32_t y = 0; y < Side; ++y) {
            for (int32_t x = 0; x < Side; ++x) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                const uint8_t noise = uint8_t(state & 7);
                row[size_t(x) * 3] = uint8_t((x / 40) + noise);
                row[size_t(x) * 3 + 1] = uint8_t((y / 40) + noise);
                row[size_t(x) * 3 + 2] = uint8_t(((x + y) / 80) ^ (noise << 1));
            }
            image.WriteLineData(y, row.data());
            // gm takes R,G,B rows.
            for (int32_t x = 0; x < Side; ++x)
                std::swap(row[size_t(x) * 3], row[size_t(x) * 3 + 2]);
            raw.write(reinterpret_cast<const char*>(row.data()), qint64(row.size()));
        }
        image.EndLineAccess();
        return d;
    }();
    return *made;
}

void exportAs(benchmark::State& state, uint8_t type, const char* name)
{
    ExportDocument& d = design();
    for (auto _ : state) {
        if (SaveToFile(d.document, exportFolder(), QString::fromLatin1(name), 2, type) != 0)
            state.SkipWithError("the export failed");
    }
    state.counters["file_MiB"] = double(QFile(exportFolder() + "/" + name).size()) / (1 << 20);
}

void gmConvert(benchmark::State& state, const std::vector<std::string>& options, const char* name)
{
    design();
    const std::string raw = "rgb:" + (exportFolder() + "/design.rgb").toStdString();
    const std::string out = (exportFolder() + "/" + name).toStdString();
    std::vector<std::string> args { "gm", "convert", "-size", std::to_string(Side) + "x" + std::to_string(Side),
        "-depth", "8", raw };
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(out);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0
            || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("gm convert failed or is missing");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["file_MiB"] = double(QFile(QString::fromStdString(out)).size()) / (1 << 20);
}

void BM_ExportPng(benchmark::State& state) { exportAs(state, ftPng, "design.png"); }
void BM_ExportTiff(benchmark::State& state) { exportAs(state, ftTif, "design.tif"); }
void BM_GmConvertPng(benchmark::State& state) { gmConvert(state, { "-quality", "65" }, "gm.png"); }
void BM_GmConvertTiff(benchmark::State& state) { gmConvert(state, { "-compress", "None" }, "gm.tif"); }

BENCHMARK(BM_ExportPng)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->UseRealTime();
BENCHMARK(BM_GmConvertPng)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->UseManualTime();
BENCHMARK(BM_ExportTiff)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->UseRealTime();
BENCHMARK(BM_GmConvertTiff)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ColorFolder = exportFolder();
    bench::initialize(&argc, argv);
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (medians, wall time):\n");
    for (const auto& [measured, reference] :
        { std::pair { "BM_ExportPng", "BM_GmConvertPng" }, std::pair { "BM_ExportTiff", "BM_GmConvertTiff" } }) {
        const double m = reporter.time(measured), r = reporter.time(reference);
        if (r > 0)
            std::printf("  %-16s / %-18s = %6.2fx\n", measured, reference, m / r);
    }
    benchmark::Shutdown();
    return 0;
}
