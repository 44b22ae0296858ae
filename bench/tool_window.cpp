// Opening and closing a tool window from the tool palette, 1000 times per
// run, on a 256-colour canvas: the time of one open-and-close and the
// process's resident memory before and after (RssGrowKb should stay near 0).
#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "imaging/WorkArea.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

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

void BM_OpenAndCloseToolWindow(benchmark::State& state)
{
    QMainWindow main;
    main.resize(1200, 900);
    main.show();
    auto* palette = new TMainMenuForm(&main);
    palette->show();
    VQLayerImage view;
    std::vector<RGBQUAD> quads(256, RGBQUAD { 0, 0, 0, 0 });
    view.Create(640, 480, 8, 0x01000001, quads.data());
    TMainImageForm canvas;
    canvas.iMainImage = &view;
    canvas.FormCreate();

    auto cycle = [palette](int times) {
        for (int i = 0; i < times; ++i) {
            palette->OpenDrawTool();
            palette->OpenDrawTool();
            QCoreApplication::processEvents();
        }
    };
    cycle(200);
    const long before = residentKilobytes();
    for (auto _ : state)
        cycle(1000);
    const long after = residentKilobytes();
    state.counters["Cycles"] = benchmark::Counter(double(state.iterations()) * 1000, benchmark::Counter::kIsRate);
    state.counters["RssBeforeKb"] = double(before);
    state.counters["RssGrowKb"] = double(after - before);
    delete palette;
    MainImageForm = nullptr;
}

BENCHMARK(BM_OpenAndCloseToolWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The program's folders in a private scratch folder.
    const QTemporaryDir scratch;
    for (const char* name : { "config", "tmp", "data", "cache" })
        QDir(scratch.path()).mkpath(QString::fromLatin1(name));
    qputenv("XDG_CONFIG_HOME", (scratch.path() + "/config").toUtf8());
    qputenv("TMPDIR", (scratch.path() + "/tmp").toUtf8());
    qputenv("XDG_DATA_HOME", (scratch.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (scratch.path() + "/cache").toUtf8());
    InitProgramPaths();
    LoadConfiguration();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
