// Two paths of the document window against their plain-copy floors:
// - scrolling: a 1920 x 1080 layered view of a 20000 x 20000 8-bit design
//   with 3 layers (the top one current) at zoom 1, moved by 100 pixels
//   across or down through its own position setters, which paint at once;
//   beside the floor: a memmove of the rest of the screen cache and the
//   newly exposed 100-pixel strip copied in from a flat picture (and, for
//   the control's true-colour buffer, a memmove of it and the strip put
//   through a 256-entry table onto it). A second line shows the same moves
//   with the strip rendered by the program's own layer paint.
// - overlap blending: a 2000 x 2000 floating piece re-blended into the
//   current layer of an 8-bit design by the document window's pass (the
//   overview's overlap value hook), beside copying the same rectangle into
//   the layer through the spans under it (ReadLineSpan / WriteLineSpan, as
//   the blend reads and writes), and a plain memcpy of the same bytes
//   between two buffers.
// The piece is a moved copy of the design with a motif of four colours
// painted on a fifth of its rows; the design uses eight colours, so the
// pairs blended fit the palette, as on real designs.
// A summary of medians with the ratios side by side goes to stderr first;
// the runs end with their ratios by CPU time.
#include "BenchLayers.h"
#include "BenchRatio.h"
#include "imaging/HistoryData.h"
#include "imaging/Undo.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/LayerPaint.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// ---- scrolling ------------------------------------------------------------------------

const int32_t Side = bench::smokeSized(20000);
constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr int Step = 100;
// The views below scroll about (4000, 4000); pixels are there.
const int32_t Origin = bench::smokeSized(4000);
const int32_t FilledSide = bench::smokeSized(8000);

bench::FilledDesign& scrollDesign()
{
    static bench::FilledDesign d = [] {
        bench::FilledDesign made = bench::filledThreeLayerDesign(Side, ViewWidth, ViewHeight, FilledSide, FilledSide);
        VQLayerImage& view = *made.view;
        view.SetZoom(1, 1);
        view.SetPosition(Origin, Origin);
        view.PaintTop();
        return made;
    }();
    return d;
}

// One scroll: there by `step` and back, two paints; the time is halved.
void scrollOnce(VQLayerImage& view, bool across, int step)
{
    if (across)
        view.SetPositionX(view.PositionX + step);
    else
        view.SetPositionY(view.PositionY + step);
}

// The reference: the exposed strip rendered alone by the same layer paint
// into a strip-sized cache, the rest of the screen cache moved by memmove,
// the strip copied in; with `output` also the control's buffer moved and the
// strip put on it.
struct StripReference {
    TSarvikBitmap strip;
    HDC stripDC = nullptr;
    QImage control;
    std::unique_ptr<gdi::DeviceContext> controlDC;
    bool across;

    StripReference(VQLayerImage& view, bool across)
        : control(ViewWidth, ViewHeight, QImage::Format_RGB32),
          controlDC(std::make_unique<gdi::DeviceContext>(control)), across(across)
    {
        strip.Create(across ? Step : ViewWidth, across ? ViewHeight : Step, view.RGBPalette.data(), 8);
        stripDC = strip.GetDC();
    }
    ~StripReference() { strip.ReleaseDC(stripDC); }

    void run(VQLayerImage& view, bool output)
    {
        kit::KitBitmap& cache = view.ScreenBitmap->KitHandle;
        const ScreenGeometry& s = view.Screen;
        const TScreenPlan plan = across
            ? TScreenPlan {s.Left + s.ViewWidth, s.Top, Step, s.ViewHeight, Step, s.ScreenHeight}
            : TScreenPlan {s.Left, s.Top + s.ViewHeight, s.ViewWidth, Step, s.ScreenWidth, Step};
        layerpaint::PaintCopy(*view.BeforeBitmap, stripDC, plan, nullptr);
        layerpaint::PaintMasked(*view.CurrentBitmap, *view.CurrentMask, stripDC, plan, nullptr);
        const kit::KitBitmap& piece = strip.KitHandle;
        if (across) {
            for (int y = 0; y < cache.height; ++y) {
                uint8_t* row = cache.row(y);
                std::memmove(row, row + Step, size_t(cache.width - Step));
                std::memcpy(row + cache.width - Step, piece.row(y), Step);
            }
        } else {
            std::memmove(cache.row(0), cache.row(Step), size_t(cache.bytesPerLine) * size_t(cache.height - Step));
            for (int y = 0; y < Step; ++y)
                std::memcpy(cache.row(cache.height - Step + y), piece.row(y), size_t(cache.width));
        }
        if (!output)
            return;
        const QRect area = across ? QRect(cache.width - Step, 0, Step, cache.height)
                                  : QRect(0, cache.height - Step, cache.width, Step);
        if (across) {
            for (int y = 0; y < control.height(); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(control.scanLine(y));
                std::memmove(row, row + Step, size_t(control.width() - Step) * 4);
            }
        } else {
            std::memmove(control.scanLine(0), control.scanLine(Step),
                size_t(control.bytesPerLine()) * size_t(control.height() - Step));
        }
        layerpaint::CopyToControl(cache, *controlDC, area);
    }
};

// The floor: the same moves of the cache (and of the control's buffer), with
// the exposed strip copied from a flat buffer of the composed picture
// instead of rendered (and put through a 256-entry table onto the control).
struct StripFlatReference {
    std::vector<uint8_t> picture;  // (ViewWidth + Step) x (ViewHeight + Step) bytes
    std::vector<uint32_t> colours;
    QImage control;
    bool across;

    StripFlatReference(VQLayerImage& view, bool across)
        : picture(size_t(ViewWidth + Step) * (ViewHeight + Step), 7), colours(256),
          control(ViewWidth, ViewHeight, QImage::Format_RGB32), across(across)
    {
        for (int i = 0; i < 256; ++i) {
            const RGBQUAD& e = view.RGBPalette[size_t(i)];
            colours[size_t(i)] = 0xFF000000u | uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
        }
    }

    void run(VQLayerImage& view, bool output)
    {
        kit::KitBitmap& cache = view.ScreenBitmap->KitHandle;
        const size_t stride = size_t(ViewWidth + Step);
        if (across) {
            for (int y = 0; y < cache.height; ++y) {
                uint8_t* row = cache.row(y);
                std::memmove(row, row + Step, size_t(cache.width - Step));
                std::memcpy(row + cache.width - Step, picture.data() + size_t(y) * stride + ViewWidth, Step);
            }
        } else {
            std::memmove(cache.row(0), cache.row(Step), size_t(cache.bytesPerLine) * size_t(cache.height - Step));
            for (int y = 0; y < Step; ++y)
                std::memcpy(cache.row(cache.height - Step + y), picture.data() + size_t(ViewHeight + y) * stride,
                    size_t(cache.width));
        }
        benchmark::ClobberMemory();
        if (!output)
            return;
        if (across) {
            for (int y = 0; y < control.height(); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(control.scanLine(y));
                std::memmove(row, row + Step, size_t(control.width() - Step) * 4);
                const uint8_t* from = cache.row(y) + cache.width - Step;
                for (int x = 0; x < Step; ++x)
                    row[control.width() - Step + x] = colours[from[x]];
            }
        } else {
            std::memmove(control.scanLine(0), control.scanLine(Step),
                size_t(control.bytesPerLine()) * size_t(control.height() - Step));
            for (int y = control.height() - Step; y < control.height(); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(control.scanLine(y));
                const uint8_t* from = cache.row(y);
                for (int x = 0; x < control.width(); ++x)
                    row[x] = colours[from[x]];
            }
        }
        benchmark::ClobberMemory();
    }
};

template <class Work>
double medianMs(Work work, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_ViewScroll(benchmark::State& state, bool across)
{
    VQLayerImage& view = *scrollDesign().view;
    int step = Step;
    for (auto _ : state) {
        scrollOnce(view, across, step);
        step = -step;
    }
}

void BM_StripAndMemmove(benchmark::State& state, bool across, bool output)
{
    VQLayerImage& view = *scrollDesign().view;
    StripReference reference(view, across);
    for (auto _ : state)
        reference.run(view, output);
}

void BM_FlatStripAndMemmove(benchmark::State& state, bool across, bool output)
{
    VQLayerImage& view = *scrollDesign().view;
    StripFlatReference reference(view, across);
    for (auto _ : state)
        reference.run(view, output);
}

// ---- overlap blending ----------------------------------------------------------------

constexpr int32_t DesignSide = 6000;
constexpr int32_t PieceSide = 2000;
constexpr int32_t PieceLeft = 1500;
constexpr int32_t PieceTop = 1700;

class BenchOverview : public TOverviewHook {
public:
    int OverlapValue() override { return 40; }
};

BenchOverview overview;
std::unique_ptr<TMainImageForm> form;

// Design bytes limited to entries 2 .. 9.
uint8_t designByte(int32_t x, int32_t y)
{
    return uint8_t(2 + ((x / 37) * 3 + (y / 23) * 5 + ((x ^ y) & 3)) % 8);
}

void fillDesign(TUnionBitmap& image)
{
    image.BeginLineAccess();
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* line = image.ReadLine(y);
        for (int32_t x = 0; x < image.Width; ++x)
            line[x] = designByte(x, y);
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

void buildOverlap()
{
    OverviewHook = &overview;
    form = std::make_unique<TMainImageForm>();
    CanvasSizeInfo size;
    size.PaperKind = pkCustom;
    size.DPI = 160;
    size.Width = DesignSide;
    size.Height = DesignSide;
    if (!form->FormCreate() || form->InitForm(size, 8) != NoError) {
        std::fprintf(stderr, "the window could not be made\n");
        std::exit(1);
    }
    TUnionBitmap& image = *form->iMainImage->CurrentBitmap;
    fillDesign(image);
    form->SaveUndoAll(hkImage);
    form->FloatImage = std::make_unique<TUnionBitmap>();
    RGBQUAD quads[256] {};
    image.GetPalette(0, 256, quads);
    TUnionBitmap& piece = *form->FloatImage;
    if (!piece.Create(PieceSide, PieceSide, quads, 8)) {
        std::fprintf(stderr, "the piece could not be made\n");
        std::exit(1);
    }
    // The design under the piece as it lies, with the motif on every fifth
    // band of rows.
    piece.BeginLineAccess();
    for (int32_t y = 0; y < PieceSide; ++y) {
        uint8_t* line = piece.ReadLine(y);
        for (int32_t x = 0; x < PieceSide; ++x)
            line[x] = (y / 40) % 5 == 0 ? uint8_t(20 + (x / 50 + y / 13) % 4) : designByte(PieceLeft + x, PieceTop + y);
        piece.WriteLine(y);
    }
    piece.EndLineAccess();
    form->FloatRect = TileRect {PieceLeft, PieceTop, PieceLeft + PieceSide, PieceTop + PieceSide};
    form->FloatUseColor = 30;
}

TMainImageForm& overlapForm()
{
    static const bool built = (buildOverlap(), true);
    (void)built;
    return *form;
}

void BM_OverlapBlend(benchmark::State& state)
{
    TMainImageForm& window = overlapForm();
    for (auto _ : state)
        window.RedrawOverlap();
}

// The piece's rectangle copied into the layer through the spans under it,
// read and written back as the blend reads and writes them.
void copyRows(TUnionBitmap& image, const std::vector<uint8_t>& source)
{
    image.BeginLineAccess();
    for (int32_t y = 0; y < PieceSide; ++y) {
        uint8_t* line = image.ReadLineSpan(PieceTop + y, PieceLeft, PieceSide);
        std::memcpy(line + PieceLeft, source.data() + size_t(y) * PieceSide, PieceSide);
        image.WriteLineSpan(PieceTop + y, PieceLeft, PieceSide);
    }
    image.EndLineAccess();
}

std::vector<uint8_t> pieceBytes()
{
    std::vector<uint8_t> bytes(size_t(PieceSide) * PieceSide);
    for (int32_t y = 0; y < PieceSide; ++y)
        for (int32_t x = 0; x < PieceSide; ++x)
            bytes[size_t(y) * PieceSide + size_t(x)] = designByte(x, y);
    return bytes;
}

void BM_LineAccessCopy(benchmark::State& state)
{
    TUnionBitmap& image = *overlapForm().iMainImage->CurrentBitmap;
    const std::vector<uint8_t> source = pieceBytes();
    for (auto _ : state)
        copyRows(image, source);
}

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<uint8_t> source = pieceBytes();
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

// ---- summary ---------------------------------------------------------------------------

void summary()
{
    VQLayerImage& view = *scrollDesign().view;
    std::fprintf(stderr,
        "\n1920x1080 view of a 20000x20000 8-bit design, 3 layers, zoom 1, scrolled by %d (median, ms)\n", Step);
    std::fprintf(stderr, "%-8s %10s %12s %7s %14s %7s   %12s %7s %14s %7s\n", "", "view", "flat strip", "ratio",
        "+control buf", "ratio", "strip render", "ratio", "+control buf", "ratio");
    for (const bool across : {true, false}) {
        StripReference reference(view, across);
        StripFlatReference flat(view, across);
        int step = Step;
        const double scroll = medianMs(
            [&] {
                scrollOnce(view, across, step);
                step = -step;
            },
            41);
        const double flatCache = medianMs([&] { flat.run(view, false); }, 41);
        const double flatControl = medianMs([&] { flat.run(view, true); }, 41);
        const double cacheOnly = medianMs([&] { reference.run(view, false); }, 41);
        const double withControl = medianMs([&] { reference.run(view, true); }, 41);
        std::fprintf(stderr, "%-8s %10.3f %12.3f %7.2f %14.3f %7.2f   %12.3f %7.2f %14.3f %7.2f\n",
            across ? "across" : "down", scroll, flatCache, scroll / flatCache, flatControl, scroll / flatControl,
            cacheOnly, scroll / cacheOnly, withControl, scroll / withControl);
    }
    std::fprintf(stderr, "(flat strip: the strip copied from a flat picture, the floor; strip render: the same "
                         "layer paint on the strip alone, a second line)\n");
    view.ScreenDirty = true;

    TMainImageForm& window = overlapForm();
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    const std::vector<uint8_t> source = pieceBytes();
    std::vector<uint8_t> target(source.size());
    const double blend = medianMs([&] { window.RedrawOverlap(); }, 15);
    const double lines = medianMs([&] { copyRows(image, source); }, 15);
    const double plain = medianMs(
        [&] {
            std::memcpy(target.data(), source.data(), source.size());
            benchmark::DoNotOptimize(target.data());
        },
        15);
    window.RedrawOverlap();
    std::fprintf(stderr, "\n2000x2000 piece on a 6000x6000 8-bit design (median, ms)\n");
    std::fprintf(stderr, "%-10s %12s %7s %10s %7s\n", "blend", "span copy", "ratio", "memcpy", "ratio");
    std::fprintf(stderr, "%-10.3f %12.3f %7.2f %10.3f %7.2f\n\n", blend, lines, blend / lines, plain, blend / plain);
}

} // namespace

BENCHMARK_CAPTURE(BM_ViewScroll, across, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ViewScroll, down, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripAndMemmove, across, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripAndMemmove, down, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripAndMemmove, across_control, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StripAndMemmove, down_control, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FlatStripAndMemmove, across, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FlatStripAndMemmove, down, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FlatStripAndMemmove, across_control, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FlatStripAndMemmove, down_control, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapBlend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineAccessCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    summary();
    const int result = bench::runWithRatios(argc, argv,
        {{"BM_ViewScroll/across", "BM_FlatStripAndMemmove/across"},
            {"BM_ViewScroll/down", "BM_FlatStripAndMemmove/down"},
            {"BM_ViewScroll/across", "BM_FlatStripAndMemmove/across_control"},
            {"BM_ViewScroll/down", "BM_FlatStripAndMemmove/down_control"},
            {"BM_ViewScroll/across", "BM_StripAndMemmove/across"}, {"BM_ViewScroll/down", "BM_StripAndMemmove/down"},
            {"BM_ViewScroll/across", "BM_StripAndMemmove/across_control"},
            {"BM_ViewScroll/down", "BM_StripAndMemmove/down_control"},
            {"BM_OverlapBlend", "BM_LineAccessCopy"}, {"BM_OverlapBlend", "BM_Memcpy"}});
    scrollDesign().view.reset();
    form.reset();
    OverviewHook = nullptr;
    return result;
}
