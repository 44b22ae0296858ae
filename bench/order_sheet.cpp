// Order sheets: painting a 1216 x 1728 sheet of 100 filled-in elements at
// 1:1 in the run view (/0; /1 the page image alone), beside QPainter drawing
// a prerendered image of the same size; a caret blink; and saving a sheet
// with four 2000 x 1500 full-colour pictures, beside zlib's compress2 of the
// same bytes at the level saves use.
#include "BenchRatio.h"

#include "imaging/SarvikBitmap.h"
#include "print/VQDocBox.h"
#include "print/VQDocEdit.h"
#include "print/VQDocLabel.h"
#include "print/VQDocNumber.h"
#include "print/VQDocSheet.h"
#include "print/VQDocTextImage.h"
#include "print/VQDocument.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#include <zlib.h>

namespace {

// The last of the 25 form rows starts at 20 + 24 * 66 = 1604 and ends at 1654, and the number
// fields end at x 1190, so the whole form fits inside this size.
constexpr int SheetW = 1216;
constexpr int SheetH = 1728;

// Both sheets are built once in main and shared by the benchmarks, so no building time enters a
// measured loop.
std::unique_ptr<VQDocSheet> formSheet;
std::unique_ptr<VQDocSheet> pictureSheet;

// 25 rows of a label, a framed box, a text field and a number field.
void buildForm()
{
    formSheet = std::make_unique<VQDocSheet>();
    VQDocSheet& s = *formSheet;
    for (int row = 0; row < 25; ++row) {
        const int y = 20 + row * 66;
        s.Append(std::make_unique<VQDocLabel>(&s, 3, "Caption " + QByteArray::number(row), TDocRect { 20, y, 300, y + 50 }));
        s.Append(std::make_unique<VQDocBox>(&s, 0, 1, TDocRect { 310, y, 600, y + 50 }));
        auto edit = std::make_unique<VQDocEdit>(&s, 3, "", TDocRect { 610, y, 900, y + 50 });
        edit->SetText("Filled-in text of row " + QByteArray::number(row));
        edit->BorderStyle = 1;
        s.Append(std::move(edit));
        auto number = std::make_unique<VQDocNumber>(&s, 5, "", 0, 2, TDocRect { 910, y, 1190, y + 50 });
        // Two decimals are kept, so row 3 gives "37.50".
        number->ValueText = QByteArray::number(row * 12.5, 'f', 2);
        number->BorderStyle = 2;
        s.Append(std::move(number));
    }
    // Rendered once, after the last element is appended; BM_DrawImage and the /1 run of
    // BM_SheetPaint later take this sheet's PageImage.
    s.RenderPage();
}

void buildPictures()
{
    pictureSheet = std::make_unique<VQDocSheet>();
    VQDocSheet& s = *pictureSheet;
    for (int i = 0; i < 4; ++i) {
        auto element = std::make_unique<VQDocTextImage>(TDocRect { 0, 0, 600, 400 });
        element->Picture = std::make_unique<TSarvikBitmap>();
        element->Picture->Create(2000, 1500, nullptr, 24);
        kit::KitBitmap& k = element->Picture->KitHandle;
        // A different seed for each picture keeps the four noise patterns from being the same.
        uint32_t seed = 12345u + uint32_t(i);
        for (int y = 0; y < k.height; ++y) {
            uint8_t* row = k.row(y);
            for (int x = 0; x < k.width; ++x) {
                // The unsigned product wraps modulo 2^32, which is well defined, so each run gets
                // the same pixels.
                seed = seed * 1103515245u + 12345u;
                const int noise = int((seed >> 16) & 7);
                // The cast keeps the low eight bits: at x = 1999 the ramp is 249, and noise of 7
                // makes 256, stored as 0.
                row[3 * x] = uint8_t(x / 8 + noise);
                row[3 * x + 1] = uint8_t(y / 6 + noise);
                // No noise here, but the later pictures wrap: for i = 3 the far corner gives 218 +
                // 120 = 338, stored as 82.
                row[3 * x + 2] = uint8_t((x + y) / 16 + i * 40);
            }
        }
        s.Append(std::move(element));
    }
}

// Pumps events until the window is exposed, giving up after 1000 rounds. The closing repaint puts
// the first paint before the caller's timed loop.
void showExposed(QWidget& view)
{
    view.show();
    for (int i = 0; i < 1000 && !(view.windowHandle() && view.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents();
    view.repaint();
}

void BM_SheetPaint(benchmark::State& state)
{
    VQDocument view;
    view.SetDesign(false);
    // A sheet with no elements of its own, given only the finished page image, so /1 leaves out
    // the cost of the 100 elements.
    VQDocSheet pageOnly;
    pageOnly.PageImage = formSheet->PageImage;
    view.SetSheet(state.range(0) == 0 ? formSheet.get() : &pageOnly);
    view.resize(SheetW, SheetH);
    showExposed(view);
    for (auto _ : state) {
        // repaint() paints before it returns, unlike update(), so the work falls inside the
        // iteration.
        view.Refresh();
        view.repaint();
    }
    // Read from the view after the loop, so it also holds whatever showExposed's paint added.
    state.counters["full renders"] = view.FullRenders;
}

void BM_DrawImage(benchmark::State& state)
{
    QImage prerendered = formSheet->PageImage.copy();
    QImage screen(SheetW, SheetH, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter dc(&screen);
        dc.drawImage(QPoint(0, 0), prerendered);
        // Ends the painter before the pixels are read, so its setup and finish are both timed.
        dc.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
}

// The caret blinking: only its rectangle is drawn again.
void BM_CaretBlink(benchmark::State& state)
{
    VQDocument view;
    view.SetDesign(false);
    view.SetSheet(formSheet.get());
    view.resize(SheetW, SheetH);
    showExposed(view);
    // The 4 x 20 rectangle lies inside the first row's text field (610 to 900 across, 20 to 70
    // down). There is no Refresh here, unlike in BM_SheetPaint.
    for (auto _ : state)
        view.repaint(620, 30, 4, 20);
    state.counters["full renders"] = view.FullRenders;
}

void BM_SheetSave(benchmark::State& state)
{
    const QString path = QDir::temp().filePath(QStringLiteral("lumora-order-bench.fst"));
    for (auto _ : state)
        if (!pictureSheet->SaveToFile(path))
            state.SkipWithError("save failed");
    QFile::remove(path);
}

void BM_Compress2(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& element : pictureSheet->Elements) {
            // The cast holds because buildPictures appends nothing but VQDocTextImage elements.
            const kit::KitBitmap& k = static_cast<VQDocTextImage&>(*element).Picture->KitHandle;
            const uLong n = uLong(k.bytesPerLine) * uLong(k.height);
            std::vector<Bytef> out(compressBound(n));
            // compress2 takes the buffer's capacity in length and leaves the compressed size
            // there, so it is set anew for each picture.
            uLongf length = uLongf(out.size());
            compress2(out.data(), &length, k.pixels.data(), n, 6);
            benchmark::DoNotOptimize(out.data());
        }
}

} // namespace

BENCHMARK(BM_DrawImage)->Unit(benchmark::kMillisecond);
// The arguments become the /0 and /1 suffixes that main's ratio pairs name.
BENCHMARK(BM_SheetPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaretBlink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SheetSave)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which picks the platform plugin; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    buildForm();
    buildPictures();
    const int result = bench::runWithRatios(argc, argv,
        { { "BM_SheetPaint/0", "BM_DrawImage" }, { "BM_SheetPaint/1", "BM_DrawImage" }, { "BM_CaretBlink", "BM_DrawImage" }, { "BM_SheetSave", "BM_Compress2" } });
    // Frees the global sheets while app still exists; left alone, they would be destroyed after
    // main returns, when app is gone.
    formSheet.reset();
    pictureSheet.reset();
    return result;
}
