// Printing a 10000 x 10000 full-colour design to PDF at 300 DPI through the
// canvas print job, beside QPainter drawing the same pixels, held whole in
// one QImage, page by page into the same kind of printer.
#include "BenchRatio.h"

#include "imaging/UnionBitmap.h"
#include "print/CommonPrint.h"
#include "print/PrinterHost.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

const int32_t Side = bench::smokeSized(10000);
constexpr double Resolution = 300;

std::unique_ptr<TUnionBitmap> design;
std::unique_ptr<QImage> reference;

// Patches 37 wide and 53 high, weighted differently per channel, plus a finer xor term. At x =
// 100, y = 200 channel 0 gives 2 * 1 + 3 * 3 + 172 / 97 = 12, and channel 2 gives 2 * 3 + 3 * 1 +
// 1 = 10.
uint8_t sample(int32_t x, int32_t y, int channel)
{
    return uint8_t((x / 37 * (channel + 1) + y / 53 * (3 - channel) + (x ^ y) / 97) & 0xFF);
}

void build()
{
    design = std::make_unique<TUnionBitmap>();
    design->Create(Side, Side, nullptr, 24);
    // This format stores its bytes in the order of the design's rows, so one offset, 3 * x + c,
    // fills both pictures alike.
    reference = std::make_unique<QImage>(Side, Side, QImage::Format_BGR888);
    design->BeginLineAccess();
    for (int32_t y = 0; y < Side; ++y) {
        uint8_t* row = design->ReadLine(y);
        uint8_t* copy = reference->scanLine(y);
        for (int32_t x = 0; x < Side; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = copy[3 * x + c] = sample(x, y, c);
        design->WriteLine(y);
    }
    design->EndLineAccess();
}

// Both benchmarks build a new printer in each timed iteration, so its setup counts equally. Each
// job overwrites the same file.
std::unique_ptr<QPrinter> pdfPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QDir::temp().filePath(QStringLiteral("lumora-print-bench.pdf")));
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    return printer;
}

// Call it after the loop, when the last printer is gone and its PDF is complete.
qint64 outputBytes()
{
    return QFileInfo(QDir::temp().filePath(QStringLiteral("lumora-print-bench.pdf"))).size();
}

void BM_PrintCanvasPdf(benchmark::State& state)
{
    TCanvasPrintJob job;
    job.Resolution = Resolution;
    job.Method = int32_t(state.range(0));
    for (auto _ : state) {
        auto printer = pdfPrinter();
        if (PrintCanvas(*printer, *design, job) != TPrintResult::Printed)
            state.SkipWithError("the print job failed");
    }
    state.counters["pdf MB"] = double(outputBytes()) / 1e6;
}

// The same pages, drawn straight from the whole image (0), or from a copy of
// each page's part of it (1).
void BM_QPainterPdf(benchmark::State& state)
{
    for (auto _ : state) {
        auto printer = pdfPrinter();
        const TPrinterMetrics m = PrinterMetrics(*printer);
        // The page size in design pixels, rounded down. If the printable width is 190 mm (A4 less
        // both margins), that is 7.48 inches, or 2244 pixels at 300 DPI.
        const int32_t pageW = int32_t(std::trunc(m.HorzRes * Resolution / m.DpiX));
        const int32_t pageH = int32_t(std::trunc(m.VertRes * Resolution / m.DpiY));
        QPainter painter(printer.get());
        bool first = true;
        for (int32_t y0 = 0; y0 < Side; y0 += pageH)
            for (int32_t x0 = 0; x0 < Side; x0 += pageW) {
                // The painter starts on a first page of its own; calling newPage before it would
                // leave that page blank.
                if (!first)
                    printer->newPage();
                first = false;
                // The last column and row take what remains: with 2244-pixel pages the fifth
                // column starts at 8976 and is 1024 wide.
                const int32_t w = std::min(pageW, Side - x0), h = std::min(pageH, Side - y0);
                const QRectF target(1, 1, std::trunc(w * m.DpiX / Resolution), std::trunc(h * m.DpiY / Resolution));
                if (state.range(0) == 0)
                    painter.drawImage(target, *reference, QRectF(x0, y0, w, h));
                else
                    painter.drawImage(target, reference->copy(x0, y0, w, h));
            }
        // Ending the painter finishes the document, so that work is timed too.
        painter.end();
    }
    state.counters["pdf MB"] = double(outputBytes()) / 1e6;
}

} // namespace

// The arguments differ in meaning: here 0 and 1 choose how the image is passed, below 0 and 2 are
// the job's Method. The table in main therefore sets each method against both forms.
BENCHMARK(BM_QPainterPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2));
BENCHMARK(BM_PrintCanvasPdf)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2));

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    build();
    const int result = bench::runWithRatios(argc, argv,
        { { "BM_PrintCanvasPdf/0", "BM_QPainterPdf/0" }, { "BM_PrintCanvasPdf/2", "BM_QPainterPdf/0" },
            { "BM_PrintCanvasPdf/0", "BM_QPainterPdf/1" }, { "BM_PrintCanvasPdf/2", "BM_QPainterPdf/1" } });
    QFile::remove(QDir::temp().filePath(QStringLiteral("lumora-print-bench.pdf")));
    // The pictures are globals, so they are released here while the application object still
    // exists.
    design.reset();
    reference.reset();
    return result;
}
