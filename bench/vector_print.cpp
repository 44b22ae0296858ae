// Printing a design's vector objects repeated: 1 000 objects (filled and
// stroked Bezier shapes over a 400 x 300 design) over 10 x 10 repeat cells
// to a 600-dpi PDF page, each copy clipped to its cell, by the program's
// repeated print. The floor is Cairo's PDF surface drawing the same clipped
// copies. Beside it, the head of a vector style file for a 10 000 x 10 000
// 24-bit design holding those objects: its time and the peak memory it
// adds (the thumbnail is drawn at its own size, nothing of the design's),
// beside Cairo drawing the objects fitted into the same 80 x 100 picture.
// Ratios by CPU time at the end.
#include "BenchRatio.h"
#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "foundation/Configuration.h"
#include "imaging/WorkArea.h"
#include "vector/VecPrint.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QDir>
#include <QIODevice>
#include <QTemporaryDir>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <random>

namespace {

// Times two jobs on one shared list of ellipse-like shapes: printing them in a grid of clipped
// cells to PDF, and saving them as a vector tag. Both PDF runs send their output to a sink that
// drops the bytes, so no disk is involved. The tag run works on enlarged copies held by a complete
// design document, while its Cairo counterpart draws the plain list scaled down. The application
// object and the colour folder must exist before the benchmarks run, so main sets them up first.
constexpr int kDesignW = 400, kDesignH = 300, kGrid = 10, kDpi = 600;
constexpr double kDesignDpi = 160;
const int kObjects = bench::smokeRun() ? 20 : 1000;

TVecList& design()
{
    static TVecList list = [] {
        TVecList all;
        std::mt19937 random(63);
        std::uniform_real_distribution<double> x(0, kDesignW), y(0, kDesignH), r(3, 25);
        for (int i = 0; i < kObjects; ++i) {
            auto o = std::make_unique<TVecData>(0);
            o->Kind = VecBezier;
            o->Count = 4;
            o->ResizePoints(13);
            const QPointF c(x(random), y(random));
            const double radius = r(random);
            for (int k = 0; k <= 12; ++k) {
                const double a = 2 * M_PI * (k % 12) / 12;
                // Anchors and handles alike lie on an ellipse 0.7 as high as it is wide, so the
                // curve itself runs a little inside it.
                o->Points[size_t(k)] = c + QPointF(radius * std::cos(a), radius * std::sin(a) * 0.7);
            }
            o->Closed = 1;
            o->Filled = i % 2;
            // The mask keeps the top byte zero. The Cairo print relies on this, as it takes blue
            // with a bare shift by 16.
            o->FillColor = uint32_t(random()) & 0xFFFFFF;
            o->LineColor = uint32_t(random()) & 0xFFFFFF;
            o->LineWidth = 1 + i % 4;
            o->UpdateBounds();
            all.push_back(std::move(o));
        }
        return all;
    }();
    return list;
}

// Takes the PDF and keeps none of it, as the floor's stream does.
class Discard : public QIODevice {
protected:
    // Reading is refused with -1, since the device only serves as a target.
    qint64 readData(char*, qint64) override { return -1; }
    // Reports the full length as taken; a smaller number would look like a short write to the PDF
    // writer.
    qint64 writeData(const char*, qint64 n) override
    {
        written += n;
        return n;
    }

public:
    qint64 written = 0;
};

void LumoraRepeatedPdf(benchmark::State& state)
{
    for (auto _ : state) {
        Discard out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&out);
        pdf.setResolution(kDpi);
        // A cell is 400 / 160 = 2.5 inches wide and 300 / 160 = 1.875 high, so the page is 25 by
        // 18.75 inches, or 15000 by 11250 dots at 600 dpi.
        pdf.setPageSize(QPageSize(QSizeF(kDesignW * kGrid / kDesignDpi, kDesignH * kGrid / kDesignDpi), QPageSize::Inch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&pdf);
        TRepeatPrint repeat;
        repeat.Columns = repeat.Rows = kGrid;
        repeat.Cell = { 0, 0, kDesignW, kDesignH };
        PrintObjectsRepeated(painter, design(), 0, { 0, 0, kDpi, kDpi, kDesignDpi }, repeat);
        // Ending the painter completes the PDF, so the byte count read next includes the end of
        // the file.
        painter.end();
        benchmark::DoNotOptimize(out.written);
    }
}

// Any status but success would put the surface into an error state and stop its output.
cairo_status_t discard(void*, const unsigned char*, unsigned int)
{
    return CAIRO_STATUS_SUCCESS;
}

void CairoRepeatedPdf(benchmark::State& state)
{
    // One design pixel is 600 / 160 = 3.75 dots, and one dot is 0.12 PDF points. The page width
    // agrees: 15000 dots * 0.12 = 1800 points = 25 inches * 72.
    const double scale = kDpi / kDesignDpi, points = 72.0 / kDpi;
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(discard, nullptr,
            kDesignW * kGrid / kDesignDpi * 72, kDesignH * kGrid / kDesignDpi * 72);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, points, points);  // device pixels of the 600-dpi page
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                // Clips only ever narrow and translations add up, so each cell works inside a save
                // and restore. Without them the second cell's clip would be cut by the first one's
                // and nothing more would show.
                cairo_save(cr);
                cairo_rectangle(cr, j * kDesignW * scale, i * kDesignH * scale, kDesignW * scale, kDesignH * scale);
                cairo_clip(cr);
                // Moved only after the clip is set, because the rectangle is given in page
                // coordinates. Row 2, column 3 starts at (4500, 2250) dots.
                cairo_translate(cr, j * kDesignW * scale, i * kDesignH * scale);
                for (const auto& o : design()) {
                    const auto& p = o->Points;
                    cairo_new_path(cr);
                    cairo_move_to(cr, p[0].x() * scale, p[0].y() * scale);
                    for (size_t s = 1; s + 2 < p.size(); s += 3)
                        cairo_curve_to(cr, p[s].x() * scale, p[s].y() * scale, p[s + 1].x() * scale,
                            p[s + 1].y() * scale, p[s + 2].x() * scale, p[s + 2].y() * scale);
                    cairo_close_path(cr);
                    if (o->Filled) {
                        const uint32_t f = o->FillColor;
                        cairo_set_source_rgb(cr, (f & 0xFF) / 255.0, ((f >> 8) & 0xFF) / 255.0, (f >> 16) / 255.0);
                        cairo_fill_preserve(cr);
                    }
                    const uint32_t l = o->LineColor;
                    cairo_set_source_rgb(cr, (l & 0xFF) / 255.0, ((l >> 8) & 0xFF) / 255.0, (l >> 16) / 255.0);
                    cairo_set_line_width(cr, o->LineWidth * scale);
                    cairo_stroke(cr);
                }
                cairo_restore(cr);
            }
        cairo_destroy(cr);
        // Finishing writes out the rest of the document, so that work falls inside the timed
        // iteration.
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
}

// A 10 000 x 10 000 24-bit design whose current layer holds the objects,
// scaled up 25 times.
struct TagDesign {
    // The document is given plain pointers to the neighbouring members, so an instance has to stay
    // where it was built; tagDesign keeps the single one in a static.
    TagDesign()
    {
        document.Layers = view.get();
        document.Palette = &palette;
        document.WorkArea = &workArea;
        const int32_t side = bench::smokeSized(10000);
        view->Create(side, side, 24, 0xFFFFFF, nullptr);
        // Read after Create. The copies below are constructed with this key, which ties them to
        // the current layer.
        const int32_t key = document.Image()->LayerKey;
        // At a side of 10000 the factor is 25. The 300 rows of the small design then reach 7500,
        // so the lowest quarter stays nearly empty.
        const double scale = side / double(kDesignW);
        for (const auto& o : design()) {
            // The shared shapes must keep their size for the other benchmarks, so copies are
            // enlarged. Points and line width grow together, and the bounds are taken again
            // afterwards.
            auto copy = std::make_unique<TVecData>(key);
            copy->Assign(*o);
            for (QPointF& p : copy->Points)
                p *= scale;
            copy->LineWidth *= scale;
            copy->UpdateBounds();
            document.VectorStore.Objects.push_back(std::move(copy));
        }
    }
    // Member order matters: workArea takes an address inside view, and document points at the
    // members above it, so they are built before it and destroyed after it.
    std::unique_ptr<VQLayerImage> view = std::make_unique<VQLayerImage>();
    TPalette palette;
    VQWorkArea workArea { &view->CurrentBitmap };
    TDesignDocument document;
};

TagDesign& tagDesign()
{
    static TagDesign made;
    return made;
}

void LumoraVectorTag(benchmark::State& state)
{
    TagDesign& d = tagDesign();
    const QByteArray header = [] {
        QByteArray h(32, '\0');
        h[0] = 'Q';
        h[1] = 'V';
        // 303 is stored low byte first, as 0x2F and 0x01.
        h[2] = char(303 & 0xFF);
        h[3] = char(303 >> 8);
        return h;
    }();
    // The design was built above, so its memory is already in the baseline and the counter shows
    // only what saving adds.
    bench::resetPeak();
    const double before = bench::residentMB();
    for (auto _ : state) {
        Discard out;
        out.open(QIODevice::WriteOnly);
        if (d.document.VectorStore.SaveVectorTag(out, d.palette, 0x24, header) != 0)
            state.SkipWithError("the tag was not written");
        benchmark::DoNotOptimize(out.written);
    }
    state.counters["peak_added_MiB"] = bench::peakSinceResetMB() - before;
}

void CairoThumbnail(benchmark::State& state)
{
    // The factor is 0.2, so the drawing fills the width of 80 and 60 of the 100 rows. The surface
    // is made and destroyed in each iteration, and that is timed too.
    const double scale = 80.0 / kDesignW;
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 80, 100);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (const auto& o : design()) {
            const auto& p = o->Points;
            cairo_new_path(cr);
            cairo_move_to(cr, p[0].x() * scale, p[0].y() * scale);
            for (size_t s = 1; s + 2 < p.size(); s += 3)
                cairo_curve_to(cr, p[s].x() * scale, p[s].y() * scale, p[s + 1].x() * scale, p[s + 1].y() * scale,
                    p[s + 2].x() * scale, p[s + 2].y() * scale);
            cairo_close_path(cr);
            cairo_set_line_width(cr, o->LineWidth * scale);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

} // namespace

BENCHMARK(LumoraVectorTag)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LumoraRepeatedPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoRepeatedPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Set before the application is constructed, because Qt picks its platform plugin there. The 0
    // leaves a value already in the environment alone.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Being static, the folder outlasts the benchmark run; its destructor removes it when the
    // program exits.
    static QTemporaryDir scratch(QDir::tempPath() + "/lumora-bench-XXXXXX");
    ColorFolder = scratch.path();
    return bench::runWithRatios(
        argc, argv, { { "LumoraRepeatedPdf", "CairoRepeatedPdf" }, { "LumoraVectorTag", "CairoThumbnail" } });
}
