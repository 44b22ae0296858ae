// The pattern repeat painters: run setters and spread pens on small
// designs, checked pixel by pixel against the wallpaper rule and against
// the program's random sequence replayed.
#include "PatternCanvas.h"

#include "imaging/SarvikRandom.h"
#include "pens/BrushDab.h"
#include "pens/BrushStamps.h"
#include "repeat/PatternDraw.h"
#include "repeat/PatternPaint.h"

#include <gtest/gtest.h>
#include <array>
#include <set>

using namespace patterntest;

namespace {

// Built on the first call and shared by the tests after it. Callers get a const reference, so no
// test can change the stamps another one relies on.
const TBrushStamps& stamps()
{
    static const TBrushStamps s = [] {
        TBrushStamps t;
        t.MakeBrushStamps();
        return t;
    }();
    return s;
}

// Distinct non-zero indices (or colours) at every motif pixel.
uint32_t motifValue(int depth, int32_t x, int32_t y)
{
    // No value repeats while the motif is at most 7 wide: 7 x 5 gives 1 to 35. In a wider motif,
    // rows share values; (7, 0) and (0, 1) both give 8.
    const uint32_t k = uint32_t(1 + x + 7 * y);
    // The three bytes step by 1, 3 and 5 per k, so swapped or shifted channels show up. k = 1
    // gives 0x112335 and k = 35 gives 0x3389DF, with no carry between bytes.
    return depth == 8 ? k : (k * 0x010305u + 0x102030u) & 0xFFFFFFu;
}

// The motif is a local that ends with this call, so the tests work from the returned source alone.
// The direction is already worked into its tile.
TPatternSource regularSource(int depth, int32_t w, int32_t h, QPoint origin, int direction = pdNormal)
{
    const TPatternMotif m = motifOf(depth, w, h, origin, [depth](int32_t x, int32_t y) { return motifValue(depth, x, y); });
    TPatternSource s;
    MakePatternSource(m, pfRegular, direction, s);
    return s;
}

// The wallpaper rule: the motif pixel a canvas pixel must show.
uint32_t wallpaper(const TPatternSource& s, int32_t x, int32_t y)
{
    // The result depends on the canvas position and the source, never on where a stroke began.
    // With origin (61, 47) and a 7 x 5 tile, canvas (3, 3) has offsets -58 and -44, which reduce
    // to tile pixel (5, 1).
    return s.Tile.Value(TilePhase(x, s.Origin.x(), s.Width), TilePhase(y, s.Origin.y(), s.Height));
}

TEST(PatternPaint, TilePhaseIsTheOffsetReducedIntoTheMotif)
{
    // C++ remainder keeps the sign of a negative difference: (-96 - 10) % 7 is -1, while the phase
    // has to be 6. A period of 0 must give 0, since a division by it would be undefined.
    struct Case {
        int32_t value, origin, period, phase;
    } cases[] = {
        { 5, 10, 40, 35 },  // five left of the origin of a 40-wide motif
        { 10, 10, 40, 0 }, { 49, 10, 40, 39 }, { 50, 10, 40, 0 },
        { -95, 10, 7, 0 },  // 15 whole motifs to the left
        { -96, 10, 7, 6 }, { 3, 0, 0, 0 },  // an empty motif never divides
    };
    for (const Case& c : cases)
        EXPECT_EQ(TilePhase(c.value, c.origin, c.period), c.phase) << c.value << " " << c.origin << " " << c.period;
}

TEST(PatternPaint, ARunLeftOfTheOriginStartsInsideTheMotif)
{
    // The motif's values here run from 1 to 47, so a background of 200 can't be mistaken for a
    // painted pixel.
    auto canvas = makePatternBitmap(60, 2, 8, 200);
    TPatternSurface surface;
    surface.Image = canvas.get();
    const TPatternSource src = regularSource(8, 40, 2, QPoint(10, 0));
    // The last argument is a length: the run covers columns 5 to 14. Columns 5 to 9 show motif
    // columns 35 to 39, column 10 wraps to 0, and columns 4 and 15 must stay as they were.
    ASSERT_TRUE(PatternSetHLine(surface, src, pfRegular, 5, 0, 10));
    EXPECT_EQ(pixel(*canvas, 5, 0), motifValue(8, 35, 0));
    EXPECT_EQ(pixel(*canvas, 9, 0), motifValue(8, 39, 0));
    EXPECT_EQ(pixel(*canvas, 10, 0), motifValue(8, 0, 0));
    EXPECT_EQ(pixel(*canvas, 4, 0), 200u);
    EXPECT_EQ(pixel(*canvas, 15, 0), 200u);
}

// Crossing strokes of both painters, some left of and above the origin, all
// show the one wallpaper: the runs of a horizontal band, a vertical band of
// runs, and dabs of both pens of every size class.
TEST(PatternPaint, StrokesThatCrossShowOneWallpaperOnBothDepths)
{
    for (int depth : { 8, 24 }) {
        SCOPED_TRACE(depth);
        // Background 0 marks an unpainted pixel, which works because motifValue gives no 0 for
        // this motif.
        auto canvas = makePatternBitmap(150, 120, depth, 0);
        TPatternSurface surface;
        surface.Image = canvas.get();
        const TPatternSource src = regularSource(depth, 7, 5, QPoint(61, 47), pdMirrorUpDown);
        // These runs start at column -4, -3 or -2. The part off the canvas has to be cut without
        // moving the phase, or column 0 would show the motif pixel meant for the run's start.
        for (int32_t y = 10; y < 30; ++y)
            ASSERT_TRUE(PatternSetHLine(surface, src, pfRegular, -4 + y % 3, y, 140));
        // Nine pixels are wider than the 7-pixel tile, so each run wraps at least once. The start
        // shifts from row to row, which would expose a phase counted from the run's start.
        for (int32_t y = 0; y < 120; ++y)
            ASSERT_TRUE(PatternSetHLine(surface, src, pfRegular, 20 + y % 5, y, 9));
        // Each entry is x, y and size. The dabs at (3, 3) and (140, 110) hang over the canvas
        // edges, so clipping is covered for the pens too.
        for (const auto& [x, y, size] : std::array<std::array<int32_t, 3>, 5> {
                 { { 3, 3, 12 }, { 140, 110, 50 }, { 30, 100, 3 }, { 61, 47, 1 }, { 75, 5, 20 } } }) {
            // The last field is the crayon threshold; -1 turns the thinning off, so the whole
            // footprint is painted.
            TPatternDab dab { x, y, size, TBrushStamps::Round, -1 };
            ASSERT_TRUE(PatternSpreadDab(surface, src, pfRegular, stamps(), dab));
            dab.Shape = TBrushStamps::Square;
            // One column to the right, the square dab overlaps the round one from a different
            // start, and the pixels they share must still agree.
            dab.X += 1;
            ASSERT_TRUE(PatternSpreadDab(surface, src, pfRegular, stamps(), dab));
        }
        int painted = 0;
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 150; ++x) {
                const uint32_t v = pixel(*canvas, x, y);
                // Pixels no stroke reached are skipped, so the count below is needed to show that
                // enough was painted.
                if (v == 0)
                    continue;
                ++painted;
                ASSERT_EQ(v, wallpaper(src, x, y)) << x << "," << y;
            }
        // The bands alone ensure this. The horizontal one shows at least 136 columns on 20 rows,
        // 2720 pixels, and the vertical one adds 9 on each of the other 100 rows, 3620 together.
        EXPECT_GT(painted, 3500);
    }
}

TEST(PatternPaint, MirrorUpDownIsTheMotifTurnedHalfWay)
{
    for (int depth : { 8, 24 }) {
        // Six columns keep the values distinct, so a pixel in the wrong place can't match by
        // chance.
        const TPatternMotif m = motifOf(depth, 6, 4, QPoint(), [depth](int32_t x, int32_t y) { return motifValue(depth, x, y); });
        TPatternSource both;
        MakePatternSource(m, pfRegular, pdMirrorUpDown, both);
        TMotifImage turned, turnedMask;
        // Angles are in hundredths of a degree. A half turn sends (x, y) to (5 - x, 3 - y), the
        // same as reversing columns and rows, so the two images must be equal byte for byte.
        ASSERT_TRUE(RotateNearest(m.Motif, m.Mask, 18000, 0, turned, turnedMask));
        EXPECT_EQ(both.Tile.Pixels, turned.Pixels) << depth;
        TPatternSource mirror, upDown;
        MakePatternSource(m, pfRegular, pdMirror, mirror);
        MakePatternSource(m, pfRegular, pdUpDown, upDown);
        // Each single direction reverses one axis: the mirror brings column 5 to column 0, and
        // up-down brings row 3 to row 0. A mix-up of the two would pass the combined check above.
        EXPECT_EQ(mirror.Tile.Value(0, 0), m.Motif.Value(5, 0));
        EXPECT_EQ(upDown.Tile.Value(0, 0), m.Motif.Value(0, 3));
    }
}

TEST(PatternPaint, ADabVisitsTheRowsOfItsSizeOnly)
{
    // Rows count within the stamp, whose centre is 25. Both ends are included and hi - lo equals
    // the size, so size 12 scans the 13 rows 19 to 31.
    struct Case {
        int32_t size, lo, hi;
    } cases[] = { { 1, 24, 25 }, { 2, 24, 26 }, { 3, 23, 26 }, { 12, 19, 31 }, { 49, 0, 49 }, { 50, 0, 50 } };
    for (const Case& c : cases) {
        EXPECT_EQ(TBrushStamps::ScanFirst(c.size), c.lo) << c.size;
        EXPECT_EQ(TBrushStamps::ScanLast(c.size), c.hi) << c.size;
        // The square dab at (25, 25) paints exactly its footprint rows.
        auto canvas = makePatternBitmap(51, 51, 8, 0);
        // With a 51 x 51 canvas and the dab at its centre, canvas coordinates equal stamp
        // coordinates, so the runs compare without an offset.
        TPatternSurface surface;
        surface.Image = canvas.get();
        const TPatternSource src = regularSource(8, 3, 3, QPoint());
        ASSERT_TRUE(PatternSpreadDab(surface, src, pfRegular, stamps(), { 25, 25, c.size, TBrushStamps::Square, -1 }));
        for (int32_t row = 0; row < 51; ++row) {
            const TBrushStamps::Run run = stamps().RowRun(TBrushStamps::Square, c.size, row);
            // A scanned row may still paint nothing: an empty run has First above Last. Rows
            // outside the scan count as uncovered whatever their run holds.
            const bool inFootprint = row >= c.lo && row <= c.hi && run.First <= run.Last;
            for (int32_t col = 0; col < 51; ++col) {
                const bool covered = inFootprint && col >= run.First && col <= run.Last;
                // The comparison works both ways, catching a missing pixel as well as one painted
                // outside the footprint.
                ASSERT_EQ(pixel(*canvas, col, row) != 0, covered) << "size " << c.size << " at " << col << "," << row;
            }
        }
    }
}

// The crayon keeps a footprint pixel exactly when the next draw of the
// program's generator is below the threshold: the draws replayed from the
// same seed tell which pixels change.
TEST(PatternPaint, CrayonKeepsThePixelsWhoseDrawIsBelowTheThreshold)
{
    struct Case {
        int32_t density, size, threshold;
    } cases[] = { { 1, 12, 416 }, { 5, 1, 30000 }, { 1, 50, 100 }, { 3, 12, 1500 }, { 9, 50, 600 } };
    for (const Case& c : cases) {
        // The expected thresholds are pinned first, because the replay below would agree with the
        // pen on a wrong threshold too.
        ASSERT_EQ(CrayonThreshold(c.density, c.size), c.threshold);
        auto canvas = makePatternBitmap(60, 60, 8, 0);
        TPatternSurface surface;
        surface.Image = canvas.get();
        const TPatternSource src = regularSource(8, 4, 4, QPoint());
        // The generator is state shared by the whole program, so the seed is set right before the
        // dab. A draw in between would shift the sequence against the replay.
        TSarvikRandom::SetSeed(77);
        ASSERT_TRUE(PatternSpreadDab(
            surface, src, pfRegular, stamps(), { 30, 30, c.size, TBrushStamps::Round, c.threshold }));
        TSarvikRandom::SetSeed(77);
        int kept = 0;
        // The replay must visit pixels in the pen's own order, rows downward and columns left to
        // right, since each draw belongs to a pixel only by its position in the sequence.
        for (int32_t row = TBrushStamps::ScanFirst(c.size); row <= TBrushStamps::ScanLast(c.size); ++row) {
            const TBrushStamps::Run run = stamps().RowRun(TBrushStamps::Round, c.size, row);
            for (int32_t col = run.First; col <= run.Last; ++col) {
                // One draw is taken for each footprint pixel, kept or not. Skipping a draw for a
                // rejected pixel would put the rest out of step.
                const bool keep = TSarvikRandom::Rand() < c.threshold;
                kept += keep;
                // The dab stands at 30 and the stamp's centre is 25, so stamp coordinates move by
                // 5. The motif has no index 0, so a non-zero pixel means painted.
                ASSERT_EQ(pixel(*canvas, 5 + col, 5 + row) != 0, keep) << c.density << "/" << c.size;
            }
        }
        // At low thresholds a dab may rightly keep nothing, so a painted pixel is demanded just at
        // 30000.
        if (c.threshold >= 30000)
            EXPECT_GT(kept, 0);
    }
}

// Which pixels a stroke may change: protection and the colour selection on
// palette designs only, the mask area on both, and every painted pixel of
// a masked layer joins the layer.
TEST(PatternPaint, ProtectSelectionMaskAreaAndLayerMaskOnBothDepths)
{
    struct Case {
        int depth;
        bool protect, chosen, maskArea, layerMask;
    } cases[] = {
        { 8, false, false, false, false }, { 8, true, false, false, true }, { 8, false, true, false, false },
        { 8, false, false, true, true }, { 8, true, true, true, true }, { 24, true, true, false, true },
        { 24, false, false, true, true }, { 24, false, false, false, false },
    };
    for (const Case& c : cases)
        for (int painter = 0; painter < 2; ++painter) {
            SCOPED_TRACE(testing::Message() << c.depth << (c.protect ? " protect" : "") << (c.chosen ? " chosen" : "")
                                            << (c.maskArea ? " maskArea" : "") << (c.layerMask ? " layer" : "")
                                            << (painter ? " pen" : " setter"));
            // Columns cycle through three colours; the mask area covers x % 4 == 3.
            const uint32_t colours[3] = { 2, 3, 4 };
            // The colours repeat every 3 columns and the mask area every 4, so 12 columns hold
            // each combination exactly once.
            auto canvas = makePatternBitmap(12, 1, c.depth, 0);
            setPixels(*canvas, [&](int32_t x, int32_t) { return colours[x % 3]; });
            // The layer mask and the mask area use 8 bits a pixel with a palette design and 1 bit
            // with a full-colour one.
            const int maskBpp = c.depth == 8 ? 8 : 1;
            auto layer = makePatternBitmap(12, 1, maskBpp, 0);
            // The layer mask starts at its non-zero value everywhere; a painted pixel must turn
            // its entry to 0.
            setPixels(*layer, [maskBpp](int32_t, int32_t) { return maskBpp == 8 ? 255u : 1u; });
            auto area = makePatternBitmap(12, 1, maskBpp, 0);
            setPixels(*area, [](int32_t x, int32_t) { return x % 4 == 3 ? 1u : 0u; });
            std::array<uint8_t, 256> protect {}, chosen {};
            protect[2] = 1;  // colour 2 is protected
            chosen[2] = chosen[3] = 1;  // colour 4 is not chosen
            TPatternSurface surface;
            surface.Image = canvas.get();
            // A null pointer switches a check off. The bitmap itself is still compared below, so a
            // layer that wasn't handed over must come out unchanged.
            surface.LayerMask = c.layerMask ? layer.get() : nullptr;
            surface.MaskArea = c.maskArea ? area.get() : nullptr;
            // These tables are handed over at 24 bits as well, where the pixel values are also 2,
            // 3 and 4, to show that they have no effect there.
            surface.Protected = c.protect ? protect.data() : nullptr;
            surface.Chosen = c.chosen ? chosen.data() : nullptr;
            const uint32_t paint = c.depth == 8 ? 9 : 0x123456;
            // One colour throughout makes the motif phase irrelevant; the test is about which
            // pixels change.
            const TPatternMotif m = motifOf(c.depth, 3, 1, QPoint(), [paint](int32_t, int32_t) { return paint; });
            TPatternSource src;
            MakePatternSource(m, pfRegular, pdNormal, src);
            if (painter == 0) {
                ASSERT_TRUE(PatternSetHLine(surface, src, pfRegular, 0, 0, 12));
            } else {
                // A dab of size 1 scans stamp rows 24 and 25, which fall on canvas rows -1 and 0,
                // so the pen also has to cope with a row above the canvas.
                for (int32_t x = 0; x < 12; ++x)
                    ASSERT_TRUE(PatternSpreadDab(surface, src, pfRegular, stamps(), { x, 0, 1, TBrushStamps::Square, -1 }));
            }
            for (int32_t x = 0; x < 12; ++x) {
                const uint32_t before = colours[x % 3];
                // A pixel is open unless some active check closes it. On the palette design with
                // all checks on, colour 3 at columns 1, 4, 7 and 10 passes the tables, and the
                // mask area then closes 7.
                bool open = !(c.maskArea && x % 4 == 3);
                if (c.depth == 8 && c.protect && before == 2)
                    open = false;
                if (c.depth == 8 && c.chosen && before == 4)
                    open = false;
                EXPECT_EQ(pixel(*canvas, x, 0), open ? paint : before) << x;
                const uint32_t untouchedLayer = maskBpp == 8 ? 255 : 1;
                // The layer must follow the paint exactly: a closed pixel keeps its old entry even
                // where the stroke passed over it.
                EXPECT_EQ(pixel(*layer, x, 0), c.layerMask && open ? 0u : untouchedLayer) << x;
            }
        }
}

TEST(PatternPaint, SettersLeaveMotifIndexZeroWhileThePensPaintIt)
{
    // Inside the selection, motif column 1 holds index 0.
    const TPatternMotif m = motifOf(8, 3, 1, QPoint(), [](int32_t x, int32_t) { return x == 1 ? 0u : 5u; });
    TPatternSource src;
    MakePatternSource(m, pfRegular, pdNormal, src);
    // Background 7 is not in the motif, so a skipped pixel (7) differs from one painted with index
    // 0.
    auto runs = makePatternBitmap(3, 1, 8, 7);
    auto dabs = makePatternBitmap(3, 1, 8, 7);
    TPatternSurface a, b;
    a.Image = runs.get();
    b.Image = dabs.get();
    ASSERT_TRUE(PatternSetHLine(a, src, pfRegular, 0, 0, 3));
    for (int32_t x = 0; x < 3; ++x)
        ASSERT_TRUE(PatternSpreadDab(b, src, pfRegular, stamps(), { x, 0, 1, TBrushStamps::Square, -1 }));
    EXPECT_EQ(pixel(*runs, 1, 0), 7u);
    EXPECT_EQ(pixel(*dabs, 1, 0), 0u);
    EXPECT_EQ(pixel(*runs, 0, 0), 5u);

    // Irregular: a colour list holding index 0 leaves the pixel whenever it
    // is drawn by the setter, and paints it by the pen.
    TPatternSource irregular;
    MakePatternSource(m, pfIrregular, pdNormal, irregular);
    // The list holds each index once, in ascending order, and keeps 0 because that pixel lies
    // inside the selection.
    ASSERT_EQ(irregular.Colours, (std::vector<uint8_t> { 0, 5 }));
    auto wide = makePatternBitmap(400, 1, 8, 7);
    TPatternSurface w;
    w.Image = wide.get();
    // No seed is set, so the test rests on numbers: in 400 draws from a list of two, both entries
    // are expected to turn up.
    ASSERT_TRUE(PatternSetHLine(w, irregular, pfIrregular, 0, 0, 400));
    std::set<uint32_t> seen;
    for (int32_t x = 0; x < 400; ++x)
        seen.insert(pixel(*wide, x, 0));
    // The 7 is background left where the setter drew index 0; a 0 in the set would mean it had
    // been painted.
    EXPECT_EQ(seen, (std::set<uint32_t> { 5, 7 }));
}

// A full-colour motif on a design whose selection leaves out its corners:
// Irregular paints only colours from inside the shape, never the key colour
// the outside holds; a motif that uses every channel value keeps its black.
TEST(PatternPaint, FullColourIrregularPaintsOnlyInsideColours)
{
    auto design = makePatternBitmap(40, 30, 24, 0);
    // The low byte tells the column and the next one the row, so no two design pixels share a
    // colour and a painted colour can be traced to its pixel.
    setPixels(*design, [](int32_t x, int32_t y) { return uint32_t(x * 6 + (y % 3)) | uint32_t(y * 8) << 8; });
    VQWorkArea area(nullptr);
    select(area, QRect(10, 5, 20, 12), 1, [](int32_t x, int32_t y) { return x >= 4 && x < 16 && y >= 2 && y < 10; });
    TPatternMotif motif;
    ASSERT_TRUE(CaptureMotif(*design, area, motif));
    std::set<uint32_t> inside;
    // The selection's inner part, columns 4 to 15 and rows 2 to 9, moved by its corner (10, 5).
    // That makes 12 x 8 = 96 distinct colours.
    for (int32_t y = 7; y < 15; ++y)
        for (int32_t x = 14; x < 26; ++x)
            inside.insert(pixel(*design, x, y));
    TPatternSource src;
    MakePatternSource(motif, pfIrregular, pdNormal, src);
    // The design's third byte is 0, so white can't be a motif colour and safely marks unpainted
    // pixels.
    auto canvas = makePatternBitmap(80, 40, 24, 0xFFFFFF);
    TPatternSurface surface;
    surface.Image = canvas.get();
    TSarvikRandom::SetSeed(5);
    for (int32_t y = 0; y < 20; ++y)
        ASSERT_TRUE(PatternSetHLine(surface, src, pfIrregular, 0, y, 80));
    ASSERT_TRUE(PatternSpreadDab(surface, src, pfIrregular, stamps(), { 40, 30, 20, TBrushStamps::Round, -1 }));
    std::set<uint32_t> painted;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 80; ++x)
            if (pixel(*canvas, x, y) != 0xFFFFFF)
                painted.insert(pixel(*canvas, x, y));
    EXPECT_FALSE(painted.count(motif.KeyColor));
    for (uint32_t v : painted)
        EXPECT_TRUE(inside.count(v)) << std::hex << v;
    // More than 48 different colours must appear, so a painter that kept repeating a few permitted
    // ones would fail.
    EXPECT_GT(painted.size(), inside.size() / 2);
}

TEST(PatternPaint, SprayAndUnknownFunctionsPaintNothing)
{
    for (int function : { int(pfSpray), 7 }) {
        auto canvas = makePatternBitmap(20, 20, 8, 3);
        TPatternSurface surface;
        surface.Image = canvas.get();
        const TPatternSource src = regularSource(8, 4, 4, QPoint());
        // Both calls must return true although nothing is painted: a function without a painter is
        // not an error.
        ASSERT_TRUE(PatternSetHLine(surface, src, function, 0, 5, 20));
        ASSERT_TRUE(PatternSpreadDab(surface, src, function, stamps(), { 10, 10, 12, 0, -1 }));
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x)
                ASSERT_EQ(pixel(*canvas, x, y), 3u);
    }
}

TEST(PatternMotif, CaptureKeepsTheShapeOnBothDepths)
{
    for (int depth : { 8, 24 }) {
        SCOPED_TRACE(depth);
        auto design = makePatternBitmap(20, 10, depth, 0);
        setPixels(*design, [](int32_t x, int32_t y) { return uint32_t(10 + x + 20 * y) & 0xFF; });
        VQWorkArea area(nullptr);
        // The selection's top-left pixel is left out.
        select(area, QRect(3, 2, 5, 4), depth == 8 ? 8 : 1, [](int32_t x, int32_t y) { return x + y > 0; });
        TPatternMotif m;
        ASSERT_TRUE(CaptureMotif(*design, area, m));
        EXPECT_EQ(m.Origin, QPoint(3, 2));
        EXPECT_EQ(m.Width, 5);
        EXPECT_EQ(m.Height, 4);
        EXPECT_EQ(m.Mask.Value(0, 0), 0u);
        // The mask holds 255 inside the shape at both depths, though the selection was given as 8
        // and as 1 bit a pixel.
        EXPECT_EQ(m.Mask.Value(1, 0), 255u);
        EXPECT_EQ(m.Motif.Value(1, 0), pixel(*design, 4, 2) & (depth == 8 ? 0xFFu : 0xFFFFFFu));
        // A palette motif marks the outside with index 0, a full-colour one with its key colour.
        // The preview uses 255 or white instead.
        const uint32_t motifOutside = depth == 8 ? 0 : m.KeyColor;
        EXPECT_EQ(m.Motif.Value(0, 0), motifOutside);
        EXPECT_EQ(m.Preview.Value(0, 0), depth == 8 ? 255u : 0xFFFFFFu);
        EXPECT_EQ(m.Preview.Value(2, 3), m.Motif.Value(2, 3));
    }
    VQWorkArea none(nullptr);
    auto design = makePatternBitmap(4, 4, 8, 0);
    TPatternMotif m;
    EXPECT_FALSE(CaptureMotif(*design, none, m));
    EXPECT_FALSE(m.Valid());
}

TEST(PatternMotif, SearchFillColorTakesTheFirstMissingChannelValue)
{
    TMotifImage motif;
    // Every red value, greens 0..9, blue 0 throughout.
    ASSERT_TRUE(motif.Create(256, 1, 3));
    for (int32_t x = 0; x < 256; ++x) {
        motif.Row(0)[3 * x + 2] = uint8_t(x);
        motif.Row(0)[3 * x + 1] = uint8_t(x % 10);
    }
    // Red is searched before green. Red has no gap, and green stops at 9, so the key is green 10,
    // held in the second byte.
    EXPECT_EQ(SearchFillColor(motif), 10u << 8);
    // Red 0 missing comes first.
    motif.Row(0)[2] = 1;
    // Here 0 is a real find: no pixel has red 0, so black can't occur in the motif.
    EXPECT_EQ(SearchFillColor(motif), 0u);
    motif.Row(0)[2] = 0;
    // All 768 values: black, and the shape still keeps black motif pixels.
    for (int32_t x = 0; x < 256; ++x)
        motif.Row(0)[3 * x] = motif.Row(0)[3 * x + 1] = uint8_t(x);
    // With no value free the search also returns 0, but now pixel 0 is black itself. The key can't
    // tell inside from outside, so the mask has to decide.
    EXPECT_EQ(SearchFillColor(motif), 0u);
    TPatternMotif m;
    m.Depth = 24;
    m.Width = 256;
    m.Height = 1;
    m.Motif = motif;
    ASSERT_TRUE(m.Mask.Create(256, 1, 1, 255));
    m.KeyColor = 0;
    TPatternSource src;
    MakePatternSource(m, pfRegular, pdNormal, src);
    auto canvas = makePatternBitmap(256, 1, 24, 0xFFFFFF);
    TPatternSurface surface;
    surface.Image = canvas.get();
    ASSERT_TRUE(PatternSetHLine(surface, src, pfRegular, 0, 0, 256));
    EXPECT_EQ(pixel(*canvas, 0, 0), 0u) << "the motif's black pixel is painted";
}

} // namespace
