// The Fill tool on a 10000 x 10000 design with content in the whole
// program, 8-bit and 24-bit, by input events as a designer works. The
// design is two like halves with a wall of ink between them; each half's
// ground is one ragged region between runs of other inks that reaches
// every tile of the half. Per run:
//   1. the first click on the canvas after the Fill window was opened from
//      the tool palette (fills the left half's ground),
//   2. a second click, the Fill window still open (fills the right half's),
//   3. Ctrl+Z (undoes the second fill and closes the Fill tool),
//   4. Edit > Undo by a click on the menu (undoes the first fill).
// Each action is its own benchmark (the others run untimed around it). Every
// run starts on a design made afresh with the Fill window just opened, so the
// first click of every repetition is a true first click. The
// first click is set against the second, Ctrl+Z against Edit > Undo of a
// like fill. The overview (View > Full View) is open, as it is at start.
// Ratios by wall time at the end.
#include "BenchProgram.h"
#include "BenchRatio.h"

#include "fill/Fill_F.h"
#include "tools/MainMenu.h"
#include "tools/ToolButtonStates.h"
#include "tools/ToolForm.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace {

using bench::fail;

const int32_t Side = bench::smokeSized(10000);
const int Repetitions = bench::smokeRun() ? 1 : 5;

enum Action { FirstClick, SecondClick, CtrlZ, EditUndo, ActionCount };

// A design with content: two like halves, each on its ground runs of a few
// inks 1 to 100 dots long with runs of ground 1 to 200 dots long between
// them, different in every row; the first 16 dots of each half's rows are
// ground, where the clicks land, and two columns of ink part the halves.
void writeContent()
{
    const bool eightBit = MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel == 8;
    const size_t pixel = eightBit ? 1 : 3;
    const uint8_t inks[][3] = {{2, 60, 200}, {3, 120, 40}, {5, 200, 90}, {17, 10, 10}, {40, 250, 250}};
    uint8_t ground[3] {};
    bench::writeRows([&](int32_t y, uint8_t* line, size_t bytes) {
        if (y == 0)
            std::memcpy(ground, line, pixel);
        uint32_t state = 0x9E3779B9u ^ uint32_t(y) * 2654435761u;
        auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        };
        const size_t half = bytes / pixel / 2;
        size_t x = 0;
        bool ink = false;
        while (x < half) {
            const size_t run = std::min<size_t>(x == 0 ? 16 + next() % 200 : 1 + next() % (ink ? 100 : 200), half - x);
            const uint8_t* colour = ink ? inks[next() % 5] : ground;
            for (size_t i = x; i < x + run; ++i)
                std::memcpy(line + i * pixel, colour, pixel);
            x += run;
            ink = !ink;
        }
        std::memcpy(line + half * pixel, line, half * pixel);
        for (size_t i = half - 2; i < half; ++i)
            std::memcpy(line + i * pixel, inks[3], pixel);
    });
}

void openFill()
{
    if (MainMenuForm->ActiveToolId == tiFill || FillForm)
        fail("the Fill window is still open");
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
    if (MainMenuForm->ActiveToolId != tiFill || !FillForm)
        fail("the Fill window did not open");
    // Shown and painted, as the designer sees it before the first click.
    if (!QTest::qWaitForWindowExposed(FillForm))
        fail("the Fill window is not shown");
    QCoreApplication::processEvents();
}

// A click on the ground of the left (0) or right (1) half.
void clickCanvas(int half)
{
    VQLayerImage& view = *MainImageForm->iMainImage;
    const int32_t x = half * (Side / 2) + 10;
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(view.BitmapToCanvasX(x), view.BitmapToCanvasY(10)));
    QCoreApplication::processEvents();
}

// The whole design in the view at 1:8, where a click on either half's dot
// lands on a dot of its ground strip.
void showClickedDots()
{
    MainImageForm->ZoomAt(108);
    QCoreApplication::processEvents();
}

using bench::activateFrame;

QMenu* editMenu()
{
    auto* menu = MainForm->findChild<QMenu*>(QStringLiteral("EditItem"));
    if (!menu)
        fail("no Edit menu");
    return menu;
}

// The Edit menu opened by a click on its title (untimed: the designer's
// click on Undo is what is timed).
void openEditMenu()
{
    activateFrame();
    QMenuBar* bar = MainForm->menuBar();
    QMenu* menu = editMenu();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
        fail("the Edit menu did not open");
}

void editUndo()
{
    QMenu* menu = editMenu();
    auto* undo = MainForm->findChild<QAction*>(QStringLiteral("EUndoItem"));
    if (!undo)
        fail("no Edit > Undo");
    const QPoint at = menu->actionGeometry(undo).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

// Whether the ground of a half is filled at two dots, the one clicked and
// one at the far end of the ground's strip down the half's left edge; an
// undo gives both back.
struct HalfState {
    uint32_t top, bottom;
    bool operator==(const HalfState&) const = default;
};

HalfState halfState(int half)
{
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    const size_t pixel = size_t(image.BitsPerPixel / 8);
    const size_t at = size_t(half * (Side / 2) + 10) * pixel;
    const auto dot = [&](int32_t y) {
        const uint8_t* row = image.ReadLine(y) + at;
        return pixel == 1 ? row[0] : uint32_t(row[0]) | uint32_t(row[1]) << 8 | uint32_t(row[2]) << 16;
    };
    image.BeginLineAccess();
    const HalfState state {dot(10), dot(image.Height - 5)};
    image.EndLineAccess();
    return state;
}

void ctrlZ()
{

    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
}

// A design of the depth made and written afresh (the one before closed),
// as a designer's first fill meets a design just made or opened: no tile,
// undo store or overview of it has been touched by a fill yet.
void freshDesign(int bits)
{
    if (MainImageForm)
        bench::closeDesign();
    bench::newDesign(bits, Side, Side);
    writeContent();
    showClickedDots();
    bench::showOverview();
}

void BM_Fill(benchmark::State& state)
{
    const auto timed = Action(state.range(1));
    const std::function<void()> steps[ActionCount] = {[] { clickCanvas(0); }, [] { clickCanvas(1); }, ctrlZ, editUndo};
    // Which halves each action leaves filled.
    constexpr bool filledAfter[ActionCount][2] = {{true, false}, {true, true}, {true, false}, {false, false}};
    for (auto _ : state) {
        freshDesign(int(state.range(0)));
        const HalfState ground[2] = {halfState(0), halfState(1)};
        openFill();
        double seconds = 0;
        for (int a = 0; a < ActionCount; ++a) {
            if (a == EditUndo)
                openEditMenu();
            else if (a == CtrlZ)
                activateFrame();  // the shortcut reaches the canvas of the active frame only
            const auto start = std::chrono::steady_clock::now();
            steps[a]();
            if (a == timed)
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            for (int half = 0; half < 2; ++half) {
                const HalfState now = halfState(half);
                const bool filled = now.top != ground[half].top && now.bottom != ground[half].bottom;
                if (filledAfter[a][half] ? !filled : now != ground[half]) {
                    std::fprintf(stderr, "action %d, half %d: %x %x\n", a, half, now.top, now.bottom);
                    fail("an action did not do its work");
                }
            }
        }
        state.SetIterationTime(seconds);
    }
}

} // namespace

BENCHMARK(BM_Fill)
    ->ArgNames({"bits", "action"})
    ->ArgsProduct({{8, 24}, {FirstClick, EditUndo, SecondClick, CtrlZ}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(Repetitions)
    ->UseManualTime();

int main(int argc, char** argv)
{
    const bench::ScratchAccount account;
    QApplication app(argc, argv);
    bench::startProgram();
    bench::initialize(&argc, argv);
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    std::printf("Ratios (medians, wall time):\n");
    auto name = [](int bits, Action a) {
        return "BM_Fill/bits:" + std::to_string(bits) + "/action:" + std::to_string(int(a));
    };
    for (int bits : {8, 24}) {
        std::printf("  %2d-bit first click / second click = %6.2fx\n", bits,
            reporter.time(name(bits, FirstClick)) / reporter.time(name(bits, SecondClick)));
        std::printf("  %2d-bit Ctrl+Z / Edit > Undo       = %6.2fx\n", bits,
            reporter.time(name(bits, CtrlZ)) / reporter.time(name(bits, EditUndo)));
    }
    benchmark::Shutdown();
    return 0;
}
