// Start-up to the frame shown, beside a minimal Qt Widgets program that
// shows one main window: each start is a fresh process with an empty home
// and temporary folder (a new account), timed from the start of the process
// to its window exposed. The benchmarks run on the offscreen platform; the
// side-by-side rounds run on a real X server too (xcb) when DISPLAY names
// one, as under `xvfb-run -a bench_frame_startup`.
//
//   BM_MinimalQtWindowShown   the minimal program, linked with Qt alone
//   BM_MinimalQtWindowWithTextShown
//                             the same with a menu and a status line: what
//                             the first text shown costs (the font
//                             configuration), which every real frame pays
//   BM_MinimalWindowWithTheProgramsLibraries
//                             the same window from this program's binary: what
//                             loading the libraries the program links costs
//   BM_FrameShown             the program's start: splash, configuration,
//                             wiring, the frame and its tool windows
//   BM_FrameWithoutToolWindowsShown
//                             the same start with every tool window left
//                             out: what the frame's own menus, status line,
//                             configuration and globals cost
//
// Then the same starts side by side (see sideBySide) with medians, the
// middle half of the starts as the spread and the frame's ratio to both
// references, and the processor time of each start (all threads of the
// child) beside it. The target is the frame shown within
// 1.4x of the minimal window with a menu bar and a status line with text
// under a real X server:
// that window pays the font configuration every real frame pays, so it is
// the fair reference; the bare window is printed beside it.
//
//   bench_frame_startup [benchmark options]
#include "BenchFloors.h"

#include "app/Program.h"
#include "app/Wiring.h"
#include "foundation/Splash.h"
#include "foundation/LumoraApplication.h"
#include "viewer/FrameTools.h"
#include "viewer/MainForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The frame's start-up target, as a multiple of the minimal window with a
// menu bar and a status line with text.
constexpr double TargetRatio = 1.4;

const char* const MinimalChild = "--child-minimal";
const char* const FrameChild = "--child-frame";
const char* const BareFrameChild = "--child-bare-frame";

void waitExposed(QWidget& window)
{
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("shown\n");
    std::fflush(stdout);
    _exit(0);  // start-up is what is timed, not the way out
}

int minimalChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    // The size the frame takes (see bench/minimal/MinimalWindow.cpp).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.resize(screen->availableGeometry().size());
    window.showMaximized();
    waitExposed(window);
    return 0;
}

int frameChild(int argc, char** argv)
{
    LumoraApplication app(argc, argv);
    TMainForm* frame = StartFrame(QString());
    if (!frame)
        return 1;
    waitExposed(*frame);
    return 0;
}

// The steps of StartFrame with the tool-window factories emptied after the
// wiring.
int bareFrameChild(int argc, char** argv)
{
    LumoraApplication app(argc, argv);
    splash = new Tsplash();
    splash->show();
    splash->repaint();
    WireProgram();
    for (TFrameTools::WindowFactory* factory : { &FrameTools.MainMenuForm, &FrameTools.FullViewForm,
             &FrameTools.PenManagerForm, &FrameTools.PaletteForm, &FrameTools.LayerForm })
        *factory = nullptr;
    auto* frame = new TMainForm();
    if (frame->StartupFailed())
        return 1;
    if (splash)
        splash->close();
    frame->showMaximized();
    waitExposed(*frame);
    return 0;
}

// The processor time of the children ended and waited for so far, every
// thread of them summed.
double childrenCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// One start of a program (this one in a child mode, or another); the
// seconds to "shown", and the processor seconds of the child (all its
// threads, up to "shown" and its immediate end) in cpuSeconds.
double timedStart(const QString& program, const QStringList& arguments, const QString& platform = QStringLiteral("offscreen"),
    double* cpuSeconds = nullptr)
{
    QTemporaryDir account;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("HOME"), account.path());
    environment.insert(QStringLiteral("TMPDIR"), account.path());
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" })
        environment.remove(QLatin1String(name));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    while (!child.canReadLine() && child.waitForReadyRead(30000)) {
    }
    const double seconds = double(clock.nsecsElapsed()) * 1e-9;
    const bool shown = child.readLine().trimmed() == "shown";
    const bool ended = child.waitForFinished(30000);
    if (cpuSeconds)
        *cpuSeconds = ended ? childrenCpuSeconds() - cpuBefore : -1;
    return shown ? seconds : -1;
}

void run(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    for (auto _ : state) {
        const double seconds = timedStart(program, arguments);
        if (seconds < 0) {
            state.SkipWithError("the child did not show its window");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_MinimalQtWindowShown(benchmark::State& state) { run(state, QStringLiteral(LUMORA_MINIMAL_WINDOW), {}); }
void BM_MinimalQtWindowWithTextShown(benchmark::State& state)
{
    run(state, QStringLiteral(LUMORA_MINIMAL_WINDOW), { QStringLiteral("--text") });
}
void BM_MinimalWindowWithTheProgramsLibraries(benchmark::State& state)
{
    run(state, QCoreApplication::applicationFilePath(), { QLatin1String(MinimalChild) });
}
void BM_FrameShown(benchmark::State& state)
{
    run(state, QCoreApplication::applicationFilePath(), { QLatin1String(FrameChild) });
}
void BM_FrameWithoutToolWindowsShown(benchmark::State& state)
{
    run(state, QCoreApplication::applicationFilePath(), { QLatin1String(BareFrameChild) });
}

// The starts taken in turn, one of each per round, so that a busy moment of
// the machine falls on all alike; medians and the frame's ratio to each
// reference.
void sideBySide(int rounds, const QString& platform)
{
    struct Entry {
        const char* name;
        QString program;
        QStringList arguments;
        std::vector<double> seconds;
        std::vector<double> cpuSeconds;
    };
    const QString self = QCoreApplication::applicationFilePath();
    const QString minimal = QStringLiteral(LUMORA_MINIMAL_WINDOW);
    Entry entries[] = {
        { "minimal window", minimal, {}, {}, {} },
        { "minimal window, menu bar, status text", minimal, { QStringLiteral("--text") }, {}, {} },
        { "minimal window, program's libraries", self, { QLatin1String(MinimalChild) }, {}, {} },
        { "frame shown", self, { QLatin1String(FrameChild) }, {}, {} },
        { "frame without its tool windows", self, { QLatin1String(BareFrameChild) }, {}, {} },
    };
    for (int round = 0; round < rounds; ++round)
        for (Entry& e : entries) {
            double cpu = -1;
            const double seconds = timedStart(e.program, e.arguments, platform, &cpu);
            if (seconds >= 0)
                e.seconds.push_back(seconds);
            if (seconds >= 0 && cpu >= 0)
                e.cpuSeconds.push_back(cpu);
        }
    auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    // The middle half of the starts, as the spread.
    auto quarter = [](std::vector<double> v, int which) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * size_t(which) / 4)];
    };
    std::printf("\nSide by side on %s, %d rounds (median ms, middle half of the starts):\n", qPrintable(platform), rounds);
    for (const Entry& e : entries)
        std::printf("  %-40s %7.1f  (%zu starts)  [%.1f .. %.1f]\n", e.name, median(e.seconds) * 1e3, e.seconds.size(),
            quarter(e.seconds, 1) * 1e3, quarter(e.seconds, 3) * 1e3);
    const double bare = median(entries[0].seconds);
    if (bare > 0)
        for (int i : { 1, 3, 4 })
            std::printf("  %-40s %6.2fx of the minimal window\n", entries[i].name, median(entries[i].seconds) / bare);
    const double withText = median(entries[1].seconds);
    if (withText > 0) {
        for (int i : { 3, 4 })
            std::printf("  %-40s %6.2fx of the minimal window with a menu bar and status text\n", entries[i].name,
                median(entries[i].seconds) / withText);
        const double ratio = median(entries[3].seconds) / withText;
        std::printf("  target: frame shown within %.1fx of the minimal window with a menu bar and status text: "
                    "%.2fx, %s\n",
            TargetRatio, ratio, ratio <= TargetRatio ? "met" : "NOT met");
    }
    // The processor time of each start, every thread of the child summed: it
    // leaves out the X server's share and the waits on it, and varies far
    // less with the load of the machine than the time to the window.
    std::printf("  processor time of each start (median ms, middle half of the starts):\n");
    for (const Entry& e : entries)
        std::printf("  %-40s %7.1f  [%.1f .. %.1f]\n", e.name, median(e.cpuSeconds) * 1e3, quarter(e.cpuSeconds, 1) * 1e3,
            quarter(e.cpuSeconds, 3) * 1e3);
    const double cpuWithText = median(entries[1].cpuSeconds);
    if (cpuWithText > 0)
        for (int i : { 3, 4 })
            std::printf("  %-40s %6.2fx of the processor time of the minimal window with a menu bar and status text\n",
                entries[i].name, median(entries[i].cpuSeconds) / cpuWithText);
}

BENCHMARK(BM_MinimalQtWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_MinimalQtWindowWithTextShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_MinimalWindowWithTheProgramsLibraries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_FrameShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_FrameWithoutToolWindowsShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], MinimalChild) == 0)
        return minimalChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], FrameChild) == 0)
        return frameChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], BareFrameChild) == 0)
        return bareFrameChild(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The smoke run starts each program once, side by side.
    const bool smoke = bench::smokeRun();
    if (!smoke)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int rounds = smoke ? 1 : 30;
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && !smoke)
        sideBySide(rounds, QStringLiteral("xcb"));
    sideBySide(rounds, QStringLiteral("offscreen"));
    return 0;
}
