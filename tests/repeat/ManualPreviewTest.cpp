// The manual repeat preview: which unit pixel the lattice puts where, the
// choice of builder, what gauze and protection keep of the design, and that
// the tiling by copies equals the per-pixel opaque builder everywhere.
#include "RepeatCanvas.h"

#include "repeat/ManualPreview.h"
#include "repeat/MatchStep.h"

namespace {

using repeattest::fillPlane;
using repeattest::Plane;
using repeattest::readPlane;

// Builds small designs with known pixel values, runs the preview builders on them and compares the
// resulting picture and mask pixel by pixel. The mask decides what counts: zero means the preview
// shows its own pixel, anything else lets the design through. LatticePixel is first checked
// against fixed numbers and then serves as the reference for the larger pictures. The sources hold
// plain pointers to images, selections and masks owned by the tests, so those must outlive each
// build.
std::unique_ptr<TUnionBitmap> makePlane(int32_t width, int32_t height, uint16_t bpp)
{
    auto b = std::make_unique<TUnionBitmap>();
    std::array<RGBQUAD, 256> quads {};
    for (int i = 0; i < 256; ++i)
        quads[size_t(i)] = RGBQUAD { uint8_t(i), uint8_t(i), uint8_t(i), 0 };
    // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(b->Create(width, height, bpp == 24 ? nullptr : quads.data(), bpp));
    return b;
}

struct LatticeProbe {
    uint8_t mode;
    // Goes into both DropX and DropY, so a probe does not depend on which of them its mode reads.
    int32_t drop;
    QPoint image;
    // Counted from the unit's own top left corner, not from the image's.
    QPoint unit;
};

TEST(ManualPreviewTest, LatticePutsTheUnitPixelByKindAndDrop)
{
    // The unit is 40 x 30 at (10, 20). Image (5, 5) lies at (-5, -15) from it, which wraps to (35,
    // 15). With a horizontal drop of 15, (60, 55) is in the row below the unit at y 5, and x is 50
    // - 15 = 35. (60, 15) is in the row above, so the shift is added: 50 + 15 = 65 wraps to 25.
    // The vertical kind does the same by columns: (55, 20) gives y 0 - 12, wrapped to 18, and (5,
    // 20) gives 0 + 12.
    const LatticeProbe probes[] = {
        { mrNormal, 0, { 5, 5 }, { 35, 15 } },
        { mrNormal, 0, { 10, 20 }, { 0, 0 } },
        { mrNormal, 0, { 49, 49 }, { 39, 29 } },
        { mrHalfDropHor, 15, { 60, 55 }, { 35, 5 } },
        { mrHalfDropHor, 15, { 60, 15 }, { 25, 25 } },
        { mrHalfDropHor, 15, { 10, 20 }, { 0, 0 } },
        { mrHalfDropVer, 12, { 55, 20 }, { 5, 18 } },
        { mrHalfDropVer, 12, { 5, 20 }, { 35, 12 } },
    };
    for (const LatticeProbe& p : probes) {
        TPreviewSource s;
        s.Unit = TileRect { 10, 20, 50, 50 };
        s.Mode = p.mode;
        s.DropX = s.DropY = p.drop;
        int32_t ux = -1, uy = -1;
        LatticePixel(s, p.image.x(), p.image.y(), ux, uy);
        EXPECT_EQ(QPoint(ux, uy), p.unit) << "mode " << int(p.mode) << " at " << p.image.x() << ", " << p.image.y();
    }
}

TEST(ManualPreviewTest, BuilderTable)
{
    using B = TPreviewBuilder;
    // Protection has a part in the choice for 8-bit designs only: the 24-bit rows with it set name
    // builders without it. Tiling by copies is left for the case where no pixel needs a decision
    // of its own, that is no mask, no gauze and, at 8 bits, no protection.
    const struct {
        bool eight, mask, protect, gauze;
        B builder;
    } rows[] = {
        { true, true, true, true, B::GauzeProtectMask8 },
        { true, true, true, false, B::OpaqueProtectMask8 },
        { true, true, false, true, B::GauzeMask8 },
        { true, true, false, false, B::OpaqueMask8 },
        { true, false, true, true, B::GauzeProtect8 },
        { true, false, true, false, B::OpaqueProtect8 },
        { true, false, false, true, B::Gauze8 },
        { true, false, false, false, B::ByCopies },
        { false, true, true, true, B::GauzeMask24 },
        { false, true, false, false, B::OpaqueMask24 },
        { false, false, true, true, B::Gauze24 },
        { false, false, true, false, B::ByCopies },
    };
    for (const auto& r : rows)
        EXPECT_EQ(ChoosePreviewBuilder(r.eight, r.mask, r.protect, r.gauze), r.builder)
            << r.eight << r.mask << r.protect << r.gauze;
}

// An 8-bit design of 12 x 8: background (index 1) on the left half, design
// (index 50 + x) on the right; the unit is the 2 x 2 block at (0, 0), all of
// it selected, with the values 10, 11 / 12, 13.
struct SmallDesign {
    explicit SmallDesign(uint16_t bpp = 8) : Image(makePlane(12, 8, bpp))
    {
        fillPlane(*Image, [bpp](int32_t x, int32_t y) -> uint32_t {
            if (x < 2 && y < 2)
                return bpp == 8 ? uint32_t(10 + x + 2 * y) : uint32_t(0x102030 + x + 2 * y);
            if (x < 6)
                return bpp == 8 ? 1u : 0xFFFFFFu;
            return bpp == 8 ? uint32_t(50 + x) : uint32_t(0x405000 + x);
        });
        // Source points into this object, at the image and at the Inside array, so a SmallDesign
        // has to stay where it was built for as long as Source is used.
        Source.Image = Image.get();
        Source.AreaInside = Inside.data();
        Source.Unit = TileRect { 0, 0, 2, 2 };
        // The same white that fills the left half of the 24-bit design, so those pixels count as
        // background.
        Source.BackgroundColour = 0xFFFFFF;
        Inside.fill(1);
    }
    std::unique_ptr<TUnionBitmap> Image;
    std::array<uint8_t, 4> Inside {};
    TPreviewSource Source;
    // Left empty here; SetRepeatImage creates them on its first build.
    TUnionBitmap Sub, SubMask;
};

TEST(ManualPreviewTest, GauzeKeepsTheDesignOnEvenCellsAndThePieceOverBackground)
{
    for (uint16_t bpp : { uint16_t(8), uint16_t(24) }) {
        SmallDesign d(bpp);
        d.Source.OverlayMode = omGauze;
        ASSERT_EQ(SetRepeatImage(d.Source, d.Sub, d.SubMask), NoError);
        const Plane sub = readPlane(d.Sub), mask = readPlane(d.SubMask);
        const Plane design = readPlane(*d.Image);
        // The value of a see-through mask pixel depends on the depth of the design.
        const uint32_t transparent = bpp == 8 ? 255 : 1;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 2; x < 12; ++x) {
                // Gauze spares design pixels where x + y is even, and background is covered
                // everywhere. At 8 bits (6, 0) keeps its 56, while (7, 0) shows unit pixel (1, 0),
                // which is 11. The loop starts at column 2 to leave out the unit's own columns.
                const bool keep = x >= 6 && (x + y) % 2 == 0;
                ASSERT_EQ(mask[size_t(y)][size_t(x)], keep ? transparent : 0u) << bpp << ": " << x << ", " << y;
                ASSERT_EQ(sub[size_t(y)][size_t(x)],
                    keep ? design[size_t(y)][size_t(x)] : design[size_t(y % 2)][size_t(x % 2)])
                    << bpp << ": " << x << ", " << y;
            }
    }
}

TEST(ManualPreviewTest, ProtectionKeepsProtectedColoursOnPaletteDesignsOnly)
{
    std::array<bool, 256> protectedEntries {};
    // Columns from 6 on hold 50 + x, so entry 57 is found in column 7 alone.
    protectedEntries[57] = true;  // column 7 of the design
    for (uint16_t bpp : { uint16_t(8), uint16_t(24) }) {
        SmallDesign d(bpp);
        // Set for the 24-bit design too, where the expected mask is zero throughout: the table of
        // entries must have no effect without a palette.
        d.Source.Protected = protectedEntries.data();
        ASSERT_EQ(SetRepeatImage(d.Source, d.Sub, d.SubMask), NoError);
        const Plane mask = readPlane(d.SubMask);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 12; ++x)
                ASSERT_EQ(mask[size_t(y)][size_t(x)], bpp == 8 && x == 7 ? 255u : 0u) << bpp << ": " << x << ", " << y;
    }
}

TEST(ManualPreviewTest, OverlayOffKeepsBackgroundPixelsOfTheUnit)
{
    SmallDesign d;
    // One unit pixel, (1, 1), gets the background index and everything else is 20.
    fillPlane(*d.Image, [](int32_t x, int32_t y) { return uint32_t(x == 1 && y == 1 ? 1 : 20); });
    for (int mode : { int(omOff), int(omNormal) }) {
        d.Source.OverlayMode = mode;
        ASSERT_EQ(SetRepeatImage(d.Source, d.Sub, d.SubMask), NoError);
        // Image pixel (5, 3) falls on unit pixel (1, 1), since both coordinates are odd and the
        // unit is 2 x 2. With the overlay off this background pixel is shown like any other; in
        // the normal mode it becomes transparent.
        EXPECT_EQ(readPlane(d.SubMask)[3][5], mode == omOff ? 0u : 255u) << mode;
    }
}

TEST(ManualPreviewTest, CopiesEqualThePerPixelOpaqueBuilderForEveryModeAndDrop)
{
    // A width of 4n + 1: an 8-bit line has three bytes of padding past the
    // last pixel.
    constexpr int32_t Width = 21;
    // Given as position and size. The one pixel unit and the one pixel wide or high ones test the
    // narrowest copies, and the others have sides that do not divide the image evenly.
    const QRect units[] = { { 4, 3, 1, 1 }, { 0, 0, 1, 5 }, { 6, 2, 5, 1 }, { 5, 4, 4, 3 }, { 2, 1, 7, 6 } };
    for (uint16_t bpp : { uint16_t(8), uint16_t(24) })
        for (const QRect& u : units)
            for (uint8_t mode : { uint8_t(mrNormal), uint8_t(mrHalfDropVer), uint8_t(mrHalfDropHor) }) {
                // Tries every drop from 0 to one less than the side it runs along; the normal mode
                // has no drop and runs once.
                const int32_t drops = mode == mrHalfDropHor ? u.width() : mode == mrHalfDropVer ? u.height() : 1;
                for (int32_t drop = 0; drop < drops; ++drop) {
                    SCOPED_TRACE(testing::Message() << bpp << " bits, unit " << u.x() << "," << u.y() << " "
                                                    << u.width() << "x" << u.height() << " mode " << int(mode)
                                                    << " drop " << drop);
                    auto image = makePlane(Width, 17, bpp);
                    // The values stay within 2 to 251, clear of the background index 1.
                    fillPlane(*image, [](int32_t x, int32_t y) { return uint32_t(2 + (x * 7 + y * 11) % 250); });
                    std::vector<uint8_t> inside(size_t(u.width() * u.height()));
                    // Leaves out every third pixel, starting with the second, so the piece has
                    // holes that both builders must leave transparent. The 1 x 1 unit keeps its
                    // single pixel.
                    for (size_t i = 0; i < inside.size(); ++i)
                        inside[i] = i % 3 != 1;
                    TPreviewSource s;
                    s.Image = image.get();
                    s.AreaInside = inside.data();
                    // TileRect takes edges, not sizes: the first unit becomes 4, 3, 5, 4.
                    s.Unit = TileRect { u.x(), u.y(), u.x() + u.width(), u.y() + u.height() };
                    s.Mode = mode;
                    s.DropX = s.DropY = drop;
                    TPreviewPiece piece;
                    // Both builders work from this one piece, so a difference between their
                    // results comes from the tiling.
                    ASSERT_EQ(CutPiece(s, piece), NoError);
                    TUnionBitmap a, am, b, bm;
                    ASSERT_TRUE(CreateSubBitmaps(*image, a, am));
                    ASSERT_TRUE(CreateSubBitmaps(*image, b, bm));
                    ASSERT_EQ(PreviewByCopies(s, piece, a, am), NoError);
                    // Given ByCopies, the per-pixel path runs its plain opaque builder, which
                    // makes the same picture the slow way.
                    ASSERT_EQ(BuildPreviewPerPixel(s, piece, TPreviewBuilder::ByCopies, b, bm), NoError);
                    // The same picture: the same mask, and the same pixel where it shows.
                    const Plane subA = readPlane(a), subB = readPlane(b), maskA = readPlane(am);
                    ASSERT_EQ(maskA, readPlane(bm));
                    for (int32_t y = 0; y < 17; ++y)
                        for (int32_t x = 0; x < Width; ++x) {
                            // Under a transparent mask pixel the two builders may leave different
                            // values, as nothing of them is seen.
                            if (maskA[size_t(y)][size_t(x)] == 0) {
                                ASSERT_EQ(subA[size_t(y)][size_t(x)], subB[size_t(y)][size_t(x)]) << x << ", " << y;
                            }
                        }
                    // The copies show the lattice's piece pixel where the piece has one.
                    const Plane sub = readPlane(a), mask = readPlane(am), design = readPlane(*image);
                    for (int32_t y = 0; y < 17; ++y)
                        for (int32_t x = 0; x < Width; ++x) {
                            // A check apart from the comparison above: two builders that agree
                            // could still share a mistake, so the copies are also held against the
                            // lattice itself.
                            int32_t ux, uy;
                            LatticePixel(s, x, y, ux, uy);
                            const bool in = inside[size_t(uy * u.width() + ux)] != 0;
                            ASSERT_EQ(mask[size_t(y)][size_t(x)] != 0, !in) << x << ", " << y;
                            if (in) {
                                ASSERT_EQ(sub[size_t(y)][size_t(x)], design[size_t(u.y() + uy)][size_t(u.x() + ux)]);
                            }
                        }
                }
            }
}

// Counts the pixels that do not show what the lattice puts there: the
// unit's design pixel where the selection holds it, else a transparent mask.
int latticeMisses(const TPreviewSource& s, const std::vector<uint8_t>& inside, TUnionBitmap& sub,
    TUnionBitmap& subMask)
{
    const Plane picture = readPlane(sub), mask = readPlane(subMask), design = readPlane(*s.Image);
    // Counting gives one number to assert on, instead of a failure message for each of the half
    // million pixels of the large design.
    int misses = 0;
    for (int32_t y = 0; y < sub.Height; ++y)
        for (int32_t x = 0; x < sub.Width; ++x) {
            int32_t ux, uy;
            LatticePixel(s, x, y, ux, uy);
            const bool in = inside[size_t(uy * s.Unit.width() + ux)] != 0;
            const bool shown = mask[size_t(y)][size_t(x)] == 0;
            // A pixel misses if it is shown where the selection has a hole, or hidden where it has
            // none, or if its colour is wrong. Colours are compared only inside the selection,
            // because a hidden pixel may hold anything.
            misses += shown != in
                || (in && picture[size_t(y)][size_t(x)] != design[size_t(s.Unit.top + uy)][size_t(s.Unit.left + ux)]);
        }
    return misses;
}

TEST(ManualPreviewTest, BuildsAcrossTilesAndRebuildsIntoTheLastSubBitmaps)
{
    // Three by two tiles; the unit crosses a tile edge both ways.
    constexpr int32_t Width = 1000, Height = 530;
    for (uint16_t bpp : { uint16_t(8), uint16_t(24) }) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        auto image = makePlane(Width, Height, bpp);
        // The factor spreads the value over the three bytes of a 24-bit pixel, so that they
        // differ: 2 becomes 0x02060A.
        fillPlane(*image, [](int32_t x, int32_t y) { return uint32_t(2 + (x * 7 + y * 11) % 250) * 0x010305u; });
        // One byte for each pixel of the 130 x 90 unit, row by row, with every fifth left out.
        std::vector<uint8_t> inside(130 * 90);
        for (size_t i = 0; i < inside.size(); ++i)
            inside[i] = i % 5 != 2;
        TPreviewSource s;
        s.Image = image.get();
        s.AreaInside = inside.data();
        s.Unit = TileRect { 400, 430, 530, 520 };
        TUnionBitmap sub, subMask;
        struct Build {
            uint8_t mode;
            int32_t drop;
        };
        // The first build makes the sub bitmaps; the others write over it.
        const Build builds[] = { { mrNormal, 0 }, { mrHalfDropHor, 40 }, { mrHalfDropVer, 77 }, { mrNormal, 0 } };
        for (const Build& b : builds) {
            s.Mode = b.mode;
            s.DropX = s.DropY = b.drop;
            ASSERT_EQ(SetRepeatImage(s, sub, subMask), NoError);
            ASSERT_EQ(sub.Width, Width);
            EXPECT_EQ(latticeMisses(s, inside, sub, subMask), 0) << "mode " << int(b.mode);
        }
        // A per-pixel builder over the last picture equals one into new bitmaps.
        bool protect[256] {};
        protect[20] = true;
        // Without protection the 24-bit pass tests the gauze alone.
        if (bpp == 8)
            s.Protected = protect;
        s.OverlayMode = omGauze;
        TUnionBitmap freshSub, freshMask;
        ASSERT_EQ(SetRepeatImage(s, sub, subMask), NoError);
        // The same source into empty bitmaps gives the reference; a pixel the builder fails to
        // write would differ from the reused pair.
        ASSERT_EQ(SetRepeatImage(s, freshSub, freshMask), NoError);
        EXPECT_EQ(readPlane(sub), readPlane(freshSub));
        EXPECT_EQ(readPlane(subMask), readPlane(freshMask));
        // A build that builds nothing leaves no old picture behind.
        auto layerMask = makePlane(Width, Height, 8);
        // A layer mask with no composite image to go with it makes the build succeed without
        // drawing.
        s.LayerMask = layerMask.get();
        TUnionBitmap blank, blankMask;
        // New sub bitmaps as CreateSubBitmaps leaves them are the measure of an empty preview.
        ASSERT_TRUE(CreateSubBitmaps(*image, blank, blankMask));
        ASSERT_EQ(SetRepeatImage(s, sub, subMask), NoError);
        EXPECT_EQ(readPlane(sub), readPlane(blank));
        EXPECT_EQ(readPlane(subMask), readPlane(blankMask));
        // Sub bitmaps of another size are made anew at the design's.
        s.LayerMask = nullptr;
        // The source is reused, so the settings of the earlier steps must be cleared, or the plain
        // tiling would not be chosen.
        s.Protected = nullptr;
        s.OverlayMode = omOff;
        auto narrow = makePlane(600, 500, bpp);
        fillPlane(*narrow, [](int32_t x, int32_t y) { return uint32_t(3 + (x + y) % 200); });
        s.Image = narrow.get();
        // Another place but again 130 x 90, so the same selection bytes still fit.
        s.Unit = TileRect { 10, 20, 140, 110 };
        ASSERT_EQ(SetRepeatImage(s, sub, subMask), NoError);
        EXPECT_EQ(sub.Width, 600);
        EXPECT_EQ(subMask.Height, 500);
        EXPECT_EQ(latticeMisses(s, inside, sub, subMask), 0);
    }
}

TEST(ManualPreviewTest, LayerMaskWithoutCompositeBuildsNothingAndMatchModesTileNothing)
{
    SmallDesign d;
    TUnionBitmap blank, blankMask;
    // Serves both halves of the test, as the two designs have the same size and depth.
    ASSERT_TRUE(CreateSubBitmaps(*d.Image, blank, blankMask));
    auto layerMask = makePlane(12, 8, 8);
    d.Source.LayerMask = layerMask.get();
    ASSERT_EQ(SetRepeatImage(d.Source, d.Sub, d.SubMask), NoError);
    EXPECT_EQ(readPlane(d.Sub), readPlane(blank));
    EXPECT_EQ(readPlane(d.SubMask), readPlane(blankMask));
    SmallDesign m;
    // The match modes have no lattice to tile, so the mask stays as new; only the mask is compared
    // here.
    m.Source.Mode = mrMatchNormal;
    ASSERT_EQ(SetRepeatImage(m.Source, m.Sub, m.SubMask), NoError);
    EXPECT_EQ(readPlane(m.SubMask), readPlane(blankMask));
}

} // namespace
