// Building a jacquard sheet of a 4000 x 3000 8-bit design with 40 colour
// chips and 20 weaves (the table drawn, the design and the scaled table
// laid into the page) against QPainter::drawImage of the design into a
// QImage of the sheet's size. The sheet should stay within 2x of it.
#include "BenchRatio.h"
#include "imaging/UnionBitmap.h"
#include "weave/JacquardSheet.h"
#include "weave/VazBitData.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

const int Width = bench::smokeSized(4000);
const int Height = bench::smokeSized(3000);
constexpr int Dpi = 300;
// A letter page's printable width and height in 1/160 inch.
constexpr int TableWidth = 1200, TableHeight = 1600;

// Each entry in weaves points into weaveData, so weaveData must not be resized or the struct
// copied once it is filled.
struct Inputs {
    TUnionBitmap image;
    QImage picture; // the same design as a QImage, for the reference
    uint32_t quads[256] {};
    std::vector<TSheetChip> chips;
    std::vector<TVazBitData> weaveData;
    std::vector<TSheetWeave> weaves;
};

void makeInputs(Inputs& made)
{
    made.image.Create(Width, Height, nullptr, 8);
    made.picture = QImage(Width, Height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i) {
        // Blue sits in the low byte, then green, then red, matching the colour qRgb gets below:
        // index 2 gives 0x0EFD02, that is red 14, green 253, blue 2.
        made.quads[i] = uint32_t(i) | uint32_t(255 - i) << 8 | uint32_t(i * 7 & 0xFF) << 16;
        colours.push_back(qRgb(i * 7 & 0xFF, 255 - i, i));
    }
    made.picture.setColorTable(colours);
    made.image.BeginLineAccess();
    for (int y = 0; y < Height; ++y) {
        uint8_t* row = made.image.ReadLine(y);
        // Blocks of 50 x 40 pixels use the indices 2 to 41, forty in all; x = 120, y = 90 gives 2
        // + (2 + 2) % 40 = 6.
        for (int x = 0; x < Width; ++x)
            row[x] = uint8_t(2 + (x / 50 + y / 40) % 40);
        // Copies Width bytes per row because QImage pads its scan lines to four bytes, so the
        // picture cannot be filled as one block.
        std::memcpy(made.picture.scanLine(y), row, size_t(Width));
        made.image.WriteLine(y);
    }
    made.image.EndLineAccess();
    // Each label holds 255 minus the chip's red, green and blue. The last chip, i = 39, has red
    // 234 and green 21, so no channel leaves 0 to 255.
    for (int i = 0; i < 40; ++i)
        made.chips.push_back({ QColor(i * 6, 255 - i * 6, 90),
            QStringLiteral("%1 - %2 - 165").arg(255 - i * 6).arg(i * 6), false });
    // Sized before the loop takes addresses of its elements; growing it inside the loop could move
    // them and leave the weaves dangling.
    made.weaveData.resize(20);
    for (int i = 0; i < 20; ++i) {
        TVazBitData& w = made.weaveData[size_t(i)];
        w.Width = w.Height = int16_t(4 + i % 9);
        w.Cells.assign(size_t(w.Width) * size_t(w.Height), 0);
        // Marks the diagonal of a square weave 4 to 12 cells wide.
        for (int k = 0; k < w.Width; ++k)
            w.Cells[size_t(k * w.Width + k)] = 1;
        made.weaves.push_back({ &w, 3 + i % 5, QStringLiteral("< %1 x %1 >").arg(w.Width), i + 1 });
    }
}

Inputs& inputs()
{
    static Inputs in;
    // The static initialiser fills the inputs once, on the first call and in place, so neither
    // benchmark's timed loop includes that work.
    static const bool made = (makeInputs(in), true);
    (void)made;
    return in;
}

QSize sheetSize()
{
    // The table adds to the height, while the wider of design and table sets the width.
    // Multiplying before dividing keeps the fraction of Dpi / JacquardTableDpi.
    return QSize(
        std::max(Width, Dpi * TableWidth / JacquardTableDpi), Height + Dpi * TableHeight / JacquardTableDpi);
}

void BM_DrawImageReference(benchmark::State& state)
{
    Inputs& in = inputs();
    for (auto _ : state) {
        // The page is allocated and cleared inside the timed loop, as the sheet benchmark also
        // starts each pass with a new page.
        QImage page(sheetSize(), QImage::Format_RGB888);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.drawImage(0, 0, in.picture);
        painter.end();
        benchmark::DoNotOptimize(page.constBits());
    }
}

void BM_JacquardSheet(benchmark::State& state)
{
    Inputs& in = inputs();
    for (auto _ : state) {
        const QImage table = DrawJacquardTable(TableWidth, TableHeight, in.chips, false, in.weaves);
        TUnionBitmap page;
        if (!BuildJacquardSheet(
                page, in.image, in.quads, TileRect { 0, 0, Width, Height }, nullptr, table, Dpi))
            state.SkipWithError("the sheet could not be built");
        benchmark::DoNotOptimize(page.Width);
    }
}

} // namespace

BENCHMARK(BM_DrawImageReference)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));
BENCHMARK(BM_JacquardSheet)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));

int main(int argc, char** argv)
{
    // Must run before QGuiApplication is constructed, which reads the variable to choose its
    // platform plugin; a value set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return bench::runWithRatios(argc, argv, { { "BM_JacquardSheet", "BM_DrawImageReference" } });
}
