// The move/copy tool's builds and commit against pixman and memcpy:
// - a 4000 x 4000 full-colour selection turned by 30 degrees (MakeRotateImage,
//   nearest pixel) beside pixman's nearest affine transform of the same
//   pixels as x8r8g8b8 into a box of the same size;
// - the fan bend of a 4000 x 2000 full-colour selection at theta pi/2 and
//   3 pi/2 (bilinear) beside pixman's bilinear affine transform (a 30-degree
//   turn) writing as many pixels as the fan's piece holds;
// - a moved 8000 x 8000 commit on a full-colour design (the step recorded,
//   the source erased, the work area moved, the floating pixels written)
//   beside memcpy of the same bytes;
// - lifting a 4000 x 4000 work area of a 20000 x 20000 8-bit design (the
//   Normal or left-right mirror image built from the design's rows) beside
//   memcpy of the same rows read through the design's line access; the same
//   with the ellipse in that square as the work area, whose mask is tested
//   pixel by pixel;
// - erasing the 8000 x 8000 work area of the full-colour design, a square or
//   the ellipse in it, and reading the ellipse as the turns and bends read
//   it (ReadSelectionSource), beside memcpy of the same bytes;
// - the Expansion stretch of a 2000 x 2000 floating image and mask to
//   4000 x 3000 beside QImage::scaled (fast) of the same pixels as
//   Format_Grayscale8.
// Ratios by CPU time (wall time beside) at the end.
#include "BenchRatio.h"
#include "BenchSelection.h"

#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "selection/FloatingCanvas.h"
#include "selection/MoveCopyFigures.h"
#include "selection/MoveCopyImage.h"
#include "selection/MoveCopyState.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QImage>
#include <QRegion>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int32_t TurnSide = bench::smokeSized(4000);
const int32_t BendWidth = bench::smokeSized(4000), BendHeight = bench::smokeSized(2000);
const int32_t CommitSide = bench::smokeSized(8000);
const int32_t CommitShift = bench::smokeSized(200);
constexpr double TurnDegrees = 30;

// The same noise as 32-bit pixels for pixman.
struct PixmanPicture {
    std::vector<uint32_t> pixels;
    pixman_image_t* image = nullptr;
    PixmanPicture(int32_t width, int32_t height, bool noisy)
        : pixels(size_t(width) * size_t(height))
    {
        uint32_t state = 0x2545F491u;
        if (noisy)
            for (uint32_t& p : pixels)
                p = uint32_t(bench::noise(state)) | uint32_t(bench::noise(state)) << 8 | uint32_t(bench::noise(state)) << 16;
        image = pixman_image_create_bits(noisy ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, width, height, pixels.data(),
            width * 4);
    }
    ~PixmanPicture() { pixman_image_unref(image); }
};

// Turns `from` by `degrees` about its centre into `to`'s box, centred.
void pixmanTurn(PixmanPicture& from, int32_t fromWidth, int32_t fromHeight, PixmanPicture& to, int32_t toWidth,
    int32_t toHeight, double degrees, pixman_filter_t filter)
{
    // The transform takes destination points to source points.
    pixman_f_transform_t f;
    pixman_f_transform_init_translate(&f, -toWidth / 2.0, -toHeight / 2.0);
    const double a = degrees * M_PI / 180;
    pixman_f_transform_rotate(&f, nullptr, std::cos(a), std::sin(a));
    pixman_f_transform_translate(&f, nullptr, fromWidth / 2.0, fromHeight / 2.0);
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(from.image, &t);
    pixman_image_set_filter(from.image, filter, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, from.image, nullptr, to.image, 0, 0, 0, 0, 0, 0, toWidth, toHeight);
}

// ---- the 30-degree turn -------------------------------------------------------------------------

void BM_MoveCopyTurn24(benchmark::State& state)
{
    const TMoveCopySource source = bench::noiseSelection(TurnSide, TurnSide, 24);
    const long double angle = DegreesToRadians(TurnDegrees);
    const TRotateGeometry box = RotateCorners(source, angle);
    bench::measureWithPeak(state, [&] {
        TFloatPiece piece;
        if (!MakeRotateImage(source, angle, box, psNormal, piece))
            state.SkipWithError("turn failed");
        benchmark::DoNotOptimize(piece.Pixels.data());
    });
}
BENCHMARK(BM_MoveCopyTurn24)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));

void BM_PixmanNearestTurn(benchmark::State& state)
{
    const TMoveCopySource source = bench::noiseSelection(TurnSide, TurnSide, 24);
    const TRotateGeometry box = RotateCorners(source, DegreesToRadians(TurnDegrees));
    PixmanPicture from(TurnSide, TurnSide, true);
    bench::measureWithPeak(state, [&] {
        PixmanPicture to(box.OutputWidth(), box.OutputHeight(), false);
        pixmanTurn(from, TurnSide, TurnSide, to, box.OutputWidth(), box.OutputHeight(), TurnDegrees,
            PIXMAN_FILTER_NEAREST);
        benchmark::DoNotOptimize(to.pixels.data());
    });
}
BENCHMARK(BM_PixmanNearestTurn)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));

// ---- the fan bend -----------------------------------------------------------------------------------

// The pointer above the centre by an eighth (theta pi/2) or three eighths
// (3 pi/2) of the longer side.
TBendInput fanAt(const TMoveCopySource& source, int eighths)
{
    const int32_t cx = source.Width / 2, cy = source.Height / 2;
    return BendFromPointer(source, cx, cy - std::max(source.Width, source.Height) * eighths / 8, true);
}

void BM_FanBend24(benchmark::State& state)
{
    const TMoveCopySource source = bench::noiseSelection(BendWidth, BendHeight, 24);
    const TBendInput start = fanAt(source, int(state.range(0)));
    bench::measureWithPeak(state, [&] {
        TBendInput bend = start;
        TFloatPiece piece;
        if (!BendFan(source, bend, psNormal, piece))
            state.SkipWithError("bend failed");
        benchmark::DoNotOptimize(piece.Pixels.data());
    });
}
BENCHMARK(BM_FanBend24)->Arg(1)->Arg(3)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)
    ->Iterations(bench::smokeIterations(3));

void BM_PixmanBilinear(benchmark::State& state)
{
    const TMoveCopySource source = bench::noiseSelection(BendWidth, BendHeight, 24);
    TBendInput bend = fanAt(source, int(state.range(0)));
    TFloatPiece fan;
    if (!BendFan(source, bend, psNormal, fan)) {
        state.SkipWithError("bend failed");
        return;
    }
    PixmanPicture from(BendWidth, BendHeight, true);
    bench::measureWithPeak(state, [&] {
        PixmanPicture to(fan.Width, fan.Height, false);
        pixmanTurn(from, BendWidth, BendHeight, to, fan.Width, fan.Height, TurnDegrees, PIXMAN_FILTER_BILINEAR);
        benchmark::DoNotOptimize(to.pixels.data());
    });
}
BENCHMARK(BM_PixmanBilinear)->Arg(1)->Arg(3)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)
    ->Iterations(bench::smokeIterations(3));

// ---- the moved commit -----------------------------------------------------------------------------

std::unique_ptr<TMainImageForm> form;

void makeDesign()
{
    form = std::make_unique<TMainImageForm>();
    CanvasSizeInfo size;
    size.PaperKind = pkCustom;
    size.DPI = 160;
    size.Width = CommitSide + CommitShift;
    size.Height = CommitSide + CommitShift;
    if (!form->FormCreate() || form->InitForm(size, 24) != NoError) {
        std::fprintf(stderr, "the design could not be made\n");
        std::exit(1);
    }
    form->Undo->SetDepth(2);
    TUnionBitmap& image = *form->iMainImage->CurrentBitmap;
    uint32_t state = 0x2545F491u;
    if (!image.BeginLineAccess())
        std::exit(1);
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* row = image.ReadLine(y);
        for (int32_t x = 0; x < image.Width * 3; ++x)
            row[x] = bench::noise(state);
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

// As the tool commits a move: one step over source and target, the source
// erased, the work area moved, the floating pixels written.
bool commitMove(const TFloatPiece& piece)
{
    const QRect from(0, 0, CommitSide, CommitSide);
    VQLayerImage* view = form->iMainImage;
    const TileRect rect { 0, 0, CommitShift + CommitSide, CommitShift + CommitSide };
    if (!form->SaveUndo(hkAll, FloatingDesignRect(*form, rect)) || !EraseSelection(*form, from))
        return false;
    form->WorkArea->SetFromMask(*view->SubMask, CommitShift, CommitShift, CommitShift + piece.Width,
        CommitShift + piece.Height);
    return WriteFloatingView(*form, CommitShift, CommitShift, "bench", "commitMove", psNormal) == NoError;
}

void BM_MoveCommit24(benchmark::State& state)
{
    makeDesign();
    const QRect from(0, 0, CommitSide, CommitSide);
    form->WorkArea->SetRect(from);
    TMoveCopySource source;
    TFloatPiece piece;
    if (!ReadSelectionSource(*form, from, source) || !BuildMirrorImage(source, 0, psNormal, piece)) {
        state.SkipWithError("lift failed");
        return;
    }
    source = TMoveCopySource();
    bench::measureWithPeak(state, [&] {
        state.PauseTiming();
        bool ready = ShowFloatPiece(*form, piece, CommitShift, CommitShift)
            && MaskFloatingView(*form, piece, CommitShift, CommitShift, false, psNormal);
        state.ResumeTiming();
        if (!ready || !commitMove(piece))
            state.SkipWithError("commit failed");
        state.PauseTiming();
        form->UndoStep();
        form->WorkArea->SetRect(from);
        state.ResumeTiming();
    });
    form.reset();
}
BENCHMARK(BM_MoveCommit24)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));

void BM_MemcpyCommit(benchmark::State& state)
{
    const size_t bytes = size_t(CommitSide) * size_t(CommitSide) * 3;
    std::vector<uint8_t> from(bytes, 7), to(bytes, 0);
    bench::measureWithPeak(state, [&] {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_MemcpyCommit)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));

// The move's erase alone: the square, or the ellipse in it (arg 1).
void BM_EraseWorkArea24(benchmark::State& state)
{
    makeDesign();
    const QRect from(0, 0, CommitSide, CommitSide);
    const QRegion area = state.range(0) ? QRegion(from, QRegion::Ellipse) : QRegion(from);
    form->WorkArea->SetRegionHandle(area);
    bench::measureWithPeak(state, [&] {
        if (!EraseSelection(*form, form->WorkArea->Bounds))
            state.SkipWithError("erase failed");
    });
    form.reset();
}
BENCHMARK(BM_EraseWorkArea24)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));

void BM_ReadEllipse24(benchmark::State& state)
{
    makeDesign();
    form->WorkArea->SetRegionHandle(QRegion(QRect(0, 0, CommitSide, CommitSide), QRegion::Ellipse));
    TMoveCopySource source;
    bench::measureWithPeak(state, [&] {
        if (!ReadSelectionSource(*form, form->WorkArea->Bounds, source))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(source.Pixels.data());
    });
    form.reset();
}
BENCHMARK(BM_ReadEllipse24)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));

// ---- lifting the work area ---------------------------------------------------------------------

const int32_t LiftDesignSide = bench::smokeSized(20000);
const int32_t LiftSide = bench::smokeSized(4000);
const int32_t LiftAt = bench::smokeSized(8000);

// The 8-bit design with noise over the lifted rectangle, that rectangle the
// work area.
bool makeLiftDesign()
{
    form = std::make_unique<TMainImageForm>();
    CanvasSizeInfo size;
    size.PaperKind = pkCustom;
    size.DPI = 160;
    size.Width = LiftDesignSide;
    size.Height = LiftDesignSide;
    if (!form->FormCreate() || form->InitForm(size, 8) != NoError)
        return false;
    TUnionBitmap& image = *form->iMainImage->CurrentBitmap;
    uint32_t state = 0x2545F491u;
    if (!image.BeginLineAccess())
        return false;
    for (int32_t y = LiftAt; y < LiftAt + LiftSide; ++y) {
        uint8_t* row = image.ReadLineSpan(y, LiftAt, LiftSide);
        for (int32_t x = LiftAt; x < LiftAt + LiftSide; ++x)
            row[x] = uint8_t(2 + bench::noise(state) % 254);
        image.WriteLineSpan(y, LiftAt, LiftSide);
    }
    image.EndLineAccess();
    form->WorkArea->SetRect(QRect(LiftAt, LiftAt, LiftSide, LiftSide));
    return true;
}

// As the tool lifts: the piece built straight from the design's rows
// through the work area.
void BM_LiftWorkArea8(benchmark::State& state)
{
    if (!makeLiftDesign()) {
        state.SkipWithError("the design could not be made");
        return;
    }
    const int type = int(state.range(0));
    const QRect area(LiftAt, LiftAt, LiftSide, LiftSide);
    // The tool keeps its floating image from build to build: the first
    // build's allocation is not timed (nor is the reference's).
    TMoveCopySource source;
    TFloatPiece piece;
    if (!LiftSelection(*form, area, type, psNormal, source, piece)) {
        state.SkipWithError("lift failed");
        return;
    }
    bench::measureWithPeak(state, [&] {
        if (!LiftSelection(*form, area, type, psNormal, source, piece))
            state.SkipWithError("lift failed");
        benchmark::DoNotOptimize(piece.Pixels.data());
    });
    form.reset();
}
BENCHMARK(BM_LiftWorkArea8)->Arg(mctNormal)->Arg(mctLRMirror)->Unit(benchmark::kMillisecond)
    ->Iterations(bench::smokeIterations(3));

// The Normal lift of the ellipse in the square.
void BM_LiftEllipse8(benchmark::State& state)
{
    if (!makeLiftDesign()) {
        state.SkipWithError("the design could not be made");
        return;
    }
    const QRect area(LiftAt, LiftAt, LiftSide, LiftSide);
    form->WorkArea->SetRegionHandle(QRegion(area, QRegion::Ellipse));
    TMoveCopySource source;
    TFloatPiece piece;
    if (!LiftSelection(*form, area, mctNormal, psNormal, source, piece)) {
        state.SkipWithError("lift failed");
        return;
    }
    bench::measureWithPeak(state, [&] {
        if (!LiftSelection(*form, area, mctNormal, psNormal, source, piece))
            state.SkipWithError("lift failed");
        benchmark::DoNotOptimize(piece.Pixels.data());
    });
    form.reset();
}
BENCHMARK(BM_LiftEllipse8)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));

void BM_MemcpyLiftRows(benchmark::State& state)
{
    if (!makeLiftDesign()) {
        state.SkipWithError("the design could not be made");
        return;
    }
    TUnionBitmap& image = *form->iMainImage->CurrentBitmap;
    std::vector<uint8_t> to(size_t(LiftSide) * size_t(LiftSide));
    bench::measureWithPeak(state, [&] {
        if (!image.BeginLineAccess()) {
            state.SkipWithError("no line access");
            return;
        }
        for (int32_t r = 0; r < LiftSide; ++r) {
            const uint8_t* row = image.ReadLineSpan(LiftAt + r, LiftAt, LiftSide);
            std::memcpy(to.data() + size_t(r) * size_t(LiftSide), row + LiftAt, size_t(LiftSide));
        }
        image.EndLineAccess();
        benchmark::DoNotOptimize(to.data());
    });
    form.reset();
}
BENCHMARK(BM_MemcpyLiftRows)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));

// ---- the Expansion stretch ---------------------------------------------------------------------------

const int32_t StretchFrom = bench::smokeSized(2000);
const int32_t StretchWidth = bench::smokeSized(4000), StretchHeight = bench::smokeSized(3000);

void BM_ExpansionStretch8(benchmark::State& state)
{
    const TMoveCopySource source = bench::noiseSelection(StretchFrom, StretchFrom, 8);
    TFloatPiece piece;
    if (!BuildMirrorImage(source, mctNormal, psNormal, piece)) {
        state.SkipWithError("build failed");
        return;
    }
    bench::measureWithPeak(state, [&] {
        TFloatPiece stretched;
        if (!StretchFloatPiece(piece, StretchWidth, StretchHeight, stretched))
            state.SkipWithError("stretch failed");
        benchmark::DoNotOptimize(stretched.Pixels.data());
    });
}
BENCHMARK(BM_ExpansionStretch8)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));

// Image and mask: two grayscale pictures scaled.
void BM_QImageScaledGray(benchmark::State& state)
{
    QImage image(StretchFrom, StretchFrom, QImage::Format_Grayscale8), mask(StretchFrom, StretchFrom,
        QImage::Format_Grayscale8);
    uint32_t seed = 0x2545F491u;
    for (int32_t y = 0; y < StretchFrom; ++y) {
        uint8_t* row = image.scanLine(y);
        for (int32_t x = 0; x < StretchFrom; ++x)
            row[x] = bench::noise(seed);
    }
    mask.fill(0);
    bench::measureWithPeak(state, [&] {
        const QImage a = image.scaled(StretchWidth, StretchHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QImage b = mask.scaled(StretchWidth, StretchHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(a.constBits());
        benchmark::DoNotOptimize(b.constBits());
    });
}
BENCHMARK(BM_QImageScaledGray)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return bench::runWithRatios(argc, argv,
        { { "BM_MoveCopyTurn24", "BM_PixmanNearestTurn" }, { "BM_FanBend24/1", "BM_PixmanBilinear/1" },
            { "BM_FanBend24/3", "BM_PixmanBilinear/3" }, { "BM_MoveCommit24", "BM_MemcpyCommit" },
            { "BM_LiftWorkArea8/0", "BM_MemcpyLiftRows" }, { "BM_LiftWorkArea8/2", "BM_MemcpyLiftRows" }, { "BM_LiftEllipse8", "BM_MemcpyLiftRows" },
            { "BM_EraseWorkArea24/0", "BM_MemcpyCommit" }, { "BM_EraseWorkArea24/1", "BM_MemcpyCommit" },
            { "BM_ReadEllipse24", "BM_MemcpyCommit" },
            { "BM_ExpansionStretch8", "BM_QImageScaledGray" } });
}
