// Opening and closing a tool window from the tool palette, 1000 times per
// run, on a 256-colour canvas: the time of one open-and-close and the
// process's resident memory before and after (RssGrowKb should stay near 0).
// Once with the Draw tool's real window, once with a placeholder window.
// The smoke run opens and closes a few dozen times, once.
#include "BenchFloors.h"
#include "BenchProgramFolders.h"

#include "colour/Palette.h"
#include "imaging/WorkArea.h"
#include "app/PaletteToolWiring.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainImage.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <benchmark/benchmark.h>

namespace {

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void openAndClose(benchmark::State& state, bool realWindow)
{
    for (auto& factory : ToolFormFactories)
        factory = nullptr;
    if (realWindow)
        WirePaletteTools();
    QMainWindow main;
    main.resize(1200, 900);
    main.show();
    auto* palette = new TMainMenuForm(&main);
    palette->show();
    TMainImageForm canvas;
    canvas.FormCreate();
    CanvasSizeInfo size;
    size.PaperKind = pkCustom;
    size.DPI = 160;
    size.Width = 640;
    size.Height = 480;
    canvas.InitForm(size, 8);

    auto cycle = [palette](int times) {
        for (int i = 0; i < times; ++i) {
            palette->OpenDrawTool();
            palette->OpenDrawTool();
            QCoreApplication::processEvents();
        }
    };
    const int cyclesPerRun = bench::smokeRun() ? 50 : 1000;
    cycle(cyclesPerRun / 5);
    const long before = residentKilobytes();
    for (auto _ : state)
        cycle(cyclesPerRun);
    const long after = residentKilobytes();
    state.counters["Cycles"] = benchmark::Counter(double(state.iterations()) * cyclesPerRun, benchmark::Counter::kIsRate);
    state.counters["RssBeforeKb"] = double(before);
    state.counters["RssGrowKb"] = double(after - before);
    delete palette;
    MainImageForm = nullptr;
}

void BM_OpenAndCloseDrawWindow(benchmark::State& state)
{
    openAndClose(state, true);
}

void BM_OpenAndClosePlaceholderWindow(benchmark::State& state)
{
    openAndClose(state, false);
}

const int Runs = bench::smokeRun() ? 1 : 5;

BENCHMARK(BM_OpenAndCloseDrawWindow)->Unit(benchmark::kMillisecond)->Iterations(Runs);
BENCHMARK(BM_OpenAndClosePlaceholderWindow)->Unit(benchmark::kMillisecond)->Iterations(Runs);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const bench::ProgramFolders folders;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
