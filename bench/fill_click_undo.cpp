// The Fill tool on a 10000 x 10000 design in the whole program, 8-bit and
// 24-bit, by input events as a designer works: the Fill window opened from
// the tool palette, then per run
//   1. the first click on the canvas after the window opened (fills the
//      blank design whole),
//   2. Edit > Undo of that fill, with the Fill window still open,
//   3. a second click on the canvas,
//   4. Ctrl+Z of that fill (which also closes the active tool).
// Each action is its own benchmark (the others run untimed around it). The
// first click is set against the second, Ctrl+Z against Edit > Undo of the
// same fill. Ratios by wall time at the end.
#include "BenchRatio.h"

#include "app/Program.h"
#include "fill/Fill_F.h"
#include "foundation/MessageCode.h"
#include "foundation/Tnumedit.h"
#include "imaging/UnionBitmap.h"
#include "tools/MainMenu.h"
#include "tools/ToolButtonStates.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/NewCanvas.h"
#include "views/VQLayerImage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <string>
#include <cstdio>
#include <cstdlib>

namespace {

const int32_t Side = bench::smokeSized(10000);
const int Repetitions = bench::smokeRun() ? 1 : 5;

enum Action { FirstClick, EditUndo, SecondClick, CtrlZ, ActionCount };

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// File > New with a canvas of Side x Side dots typed into its dialog.
void newDesign(int bits)
{
    MainForm->ExecModal = [](QDialog& dialog) {
        auto* form = qobject_cast<TNewCanvasForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->rgUnitItems->button(2)->click();
        form->cbSizeType->setCurrentIndex(TNewCanvasForm::UserDefinedEntry);
        form->cbSizeTypeChange();
        for (auto* edit : {form->edWidth, form->edHeight}) {
            edit->selectAll();
            QTest::keyClicks(edit, QString::number(Side));
        }
        form->BtnOK->click();
        return dialog.result();
    };
    (bits == 8 ? MainForm->FNewCanvas256Item : MainForm->FNewCanvasFullItem)->trigger();
    MainForm->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    QCoreApplication::processEvents();
    if (!MainImageForm || MainImageForm->iMainImage->CurrentBitmap->Width != Side)
        fail("the design could not be made");
}

void openFill()
{
    if (MainMenuForm->ActiveToolId == tiFill && FillForm)
        return;
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
    if (MainMenuForm->ActiveToolId != tiFill || !FillForm)
        fail("the Fill window did not open");
}

void clickCanvas()
{
    VQLayerImage& view = *MainImageForm->iMainImage;
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(view.BitmapToCanvasX(5), view.BitmapToCanvasY(5)));
    QCoreApplication::processEvents();
}

// The frame active, as a designer's next key or menu click finds it.
void activateFrame()
{
    MainForm->activateWindow();
    if (!QTest::qWaitForWindowActive(MainForm))
        fail("the frame is not active");
}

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

// The design's first pixel bytes, to see each action did its work.
uint32_t corner()
{
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    image.BeginLineAccess();
    const uint8_t* row = image.ReadLine(5);
    const uint32_t value = image.BitsPerPixel == 8 ? row[5] : uint32_t(row[15]) | uint32_t(row[16]) << 8 | uint32_t(row[17]) << 16;
    image.EndLineAccess();
    return value;
}

void ctrlZ()
{

    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
}

void BM_Fill(benchmark::State& state)
{
    const auto timed = Action(state.range(1));
    if (MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel != state.range(0))
        fail("the design of the depth is not the active one");
    const std::function<void()> steps[ActionCount] = {clickCanvas, editUndo, clickCanvas, ctrlZ};
    for (auto _ : state) {
        openFill();
        double seconds = 0;
        const uint32_t ground = corner();
        for (int a = 0; a < ActionCount; ++a) {
            if (a == EditUndo)
                openEditMenu();
            else if (a == CtrlZ)
                activateFrame();  // the shortcut reaches the canvas of the active frame only
            const auto start = std::chrono::steady_clock::now();
            steps[a]();
            if (a == timed)
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // A click fills the corner, an undo gives the ground back.
            if ((corner() == ground) != (a % 2 == 1))
                fail("an action did not do its work");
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
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir scratch(QDir::tempPath() + "/lumora-bench-XXXXXX");
    for (const char* name : {"home", "tmp"})
        QDir(scratch.path()).mkpath(QString::fromLatin1(name));
    setenv("HOME", QFile::encodeName(scratch.path() + "/home").constData(), 1);
    setenv("TMPDIR", QFile::encodeName(scratch.path() + "/tmp").constData(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        unsetenv(name);
    QApplication app(argc, argv);
    SetMessageDialogHandler([](const TMessageRequest&) { return mrOk; });
    TMainForm* frame = StartFrame(QString());
    if (!frame || !QTest::qWaitForWindowExposed(frame))
        fail("the program did not start");
    frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    bench::initialize(&argc, argv);
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Real);
    // Each depth's design is made just before its runs: the newest design
    // is the active one.
    for (int bits : {8, 24}) {
        newDesign(bits);
        benchmark::RunSpecifiedBenchmarks(&reporter, "BM_Fill/bits:" + std::to_string(bits) + "/");
    }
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
