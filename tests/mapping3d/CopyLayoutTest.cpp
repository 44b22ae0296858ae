/*
 * Checks how repeated copies of a picture window are placed, sized, picked and painted on a
 * canvas. Positions follow from the copy's index, its size and the canvas width, and
 * AddCopyPosition stores them in TData3D, where picking, removing and painting find them. The last
 * test runs the whole path: the window is cut from BaseImage and scaled to CopySize, positions are
 * added, and PaintCopies draws the result. CopySize must therefore be set before positions are
 * added or the copy bitmap is made.
 */
#include "Mapping3DFixtures.h"

#include "mapping3d/CopyLayout.h"
#include "platform/kit/KitColor.h"

#include <gtest/gtest.h>

using namespace copylayout;

// As many whole copies as fit stand in a row: 1000 / 300 gives 3, so copy 4 is column 1 of row 1,
// at (300, 200).
TEST(CopyLayout, PositionsStepRowByRow)
{
    struct Case {
        int32_t canvasWidth, copyWidth, k;
        TPointI expected;
    } cases[] = {
        { 1000, 300, 0, { 0, 0 } },
        { 1000, 300, 1, { 300, 0 } },
        { 1000, 300, 2, { 600, 0 } },
        { 1000, 300, 3, { 0, 200 } },  // 600 + 600 > 1000
        { 1000, 300, 4, { 300, 200 } },
        { 1000, 500, 1, { 500, 0 } },  // exactly half: two a row
        { 1000, 500, 2, { 0, 200 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PositionOf(c.k, { c.copyWidth, 200 }, c.canvasWidth), c.expected) << c.copyWidth << " " << c.k;
}

TEST(CopyLayout, FitAndShrink)
{
    // The first argument is the index of the last copy, so 5 means six copies. Index 6 would start
    // a third row at y 600 and end at 900, below the canvas height of 800.
    EXPECT_TRUE(CopiesFit(5, 300, 300, 1000, 800));  // 3 x 2
    EXPECT_FALSE(CopiesFit(6, 300, 300, 1000, 800));
    int32_t w = 400, h = 600;
    // Copies 400 x 600 stand two a row and would need three rows. At height 500 the width is 333,
    // so three fit in 999 pixels and two rows fill the 1000 exactly.
    ASSERT_TRUE(ShrinkCopySize(4, w, h, 1000, 1000));
    EXPECT_EQ(w, 333);
    EXPECT_EQ(h, 500);
    EXPECT_EQ(PositionOf(3, { w, h }, 1000), (TPointI { 0, 500 }));
    EXPECT_EQ(PositionOf(4, { w, h }, 1000), (TPointI { 333, 500 }));
    // A wide window shrinks by its width.
    w = 600, h = 300;
    // Copies wider than half the canvas are stacked, so two must share the height of 500. Width
    // 501 gives 250.5, cut to 250, which fits; width 502 would give 251 and need 502 rows.
    ASSERT_TRUE(ShrinkCopySize(1, w, h, 1000, 500));
    EXPECT_EQ(w, 501);
    EXPECT_EQ(h, 250);
    // Nothing fits on a canvas narrower than the copies: refused, size kept.
    w = 40, h = 40;
    // Even copies of one pixel could not fit, as 3 x 3 pixels hold nine of them.
    EXPECT_FALSE(ShrinkCopySize(15, w, h, 3, 3));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 40);
}

// CopyPoints grows in steps of five and keeps a spare entry: nine further copies make ten in all,
// and the array already has 15 places. CopyCount, not the array's size, tells how many entries are
// in use.
TEST(CopyLayout, CopyPointsGrowByFive)
{
    struct Case {
        int32_t further;
        size_t allocated;
    } cases[] = { { 3, 5 }, { 5, 10 }, { 1, 5 }, { 8, 10 }, { 9, 15 } };
    for (const Case& c : cases) {
        TData3D d;
        d.CopySize = { 300, 200 };
        for (int32_t k = 0; k <= c.further; ++k)
            ASSERT_TRUE(AddCopyPosition(d, 1000));
        EXPECT_EQ(d.CopyCount, c.further + 1);
        EXPECT_EQ(d.CopyPoints.size(), c.allocated) << c.further;
        for (int32_t k = 0; k <= c.further; ++k)
            EXPECT_EQ(d.CopyPoints[size_t(k)], PositionOf(k, d.CopySize, 1000)) << k;
    }
}

TEST(CopyLayout, PickingAndRemovingCopies)
{
    TData3D d;
    d.CopySize = { 300, 200 };
    for (int k = 0; k < 4; ++k)
        AddCopyPosition(d, 1000);
    // The copies stand at x 0, 300 and 600 in the first row, and copy 3 starts the second. Point
    // (350, 250) is right of copy 3 and (950, 10) is past copy 2's end at 900, so both give -1.
    EXPECT_EQ(CopyAt(d, 10, 10), 0);
    EXPECT_EQ(CopyAt(d, 650, 150), 2);
    EXPECT_EQ(CopyAt(d, 350, 250), -1);
    EXPECT_EQ(CopyAt(d, 950, 10), -1);
    EXPECT_FALSE(RemoveCopy(d, 0)) << "copy 0 is the one the others repeat";
    ASSERT_TRUE(RemoveCopy(d, 1));
    EXPECT_EQ(d.CopyCount, 3);
    // Later copies move down one index but keep their place on the canvas, so a gap stays at (300,
    // 0).
    EXPECT_EQ(d.CopyPoints[1], (TPointI { 600, 0 }));
    // Three copies are left, with indices 0 to 2, so 3 is out of range.
    EXPECT_FALSE(RemoveCopy(d, 3));
}

TEST(CopyLayout, NeededSizeMessage)
{
    // The count here is of copies, not of the last index. The layout is kept close to square: 7
    // copies take 3 x 3, 5 take 3 x 2 and 4 take 2 x 2.
    EXPECT_EQ(NeededSize(7, { 300, 300 }), (TPointI { 900, 900 }));
    EXPECT_EQ(NeededSize(5, { 300, 300 }), (TPointI { 900, 600 }));
    EXPECT_EQ(NeededSize(4, { 300, 300 }), (TPointI { 600, 600 }));
    // In the canvas unit at its DPI; dots (and a unit without a DPI) stay whole.
    const struct {
        int unit, dpi;
        const char* text;
    } units[] = {
        { 0, 100, "900 x 600 " },
        { 1, 100, "9.000000 x 6.000000 " },
        { 2, 100, "22.860000 x 15.240000 " },
        { 1, 0, "900 x 600 " },
    };
    for (const auto& u : units)
        EXPECT_EQ(NeededSizeText({ 900, 600 }, u.unit, u.dpi).toStdString(), u.text) << u.unit << " at " << u.dpi;
}

TEST(CopyLayout, CopyPictureMaskAndCanvas)
{
    TData3D d;
    d.BaseImage = m3d::makeImage(40, 30, 0x000000);
    // HLS pixels: left half (x < 20) light, right half darker.
    d.BaseImage->FillRect(0x00A000, 20, 0, 40, 30);
    d.CopyWindow = { 1, 10, 0, 20, 30 };  // x 10..29: half light, half dark
    d.CopySize = { 10, 15 };
    ASSERT_EQ(MakeCopyBitmap(d), 0u);
    ASSERT_NE(d.CopyBitmap, nullptr);
    EXPECT_EQ(d.CopyBitmap->Width, 10);
    // The window is halved in both directions, so copy pixel 2 comes from about x 14 in the left
    // half and pixel 7 from about x 24 in the right.
    EXPECT_EQ(d.CopyBitmap->GetPixel(2, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(d.CopyBitmap->GetPixel(7, 3) & 0xFFFFFF, 0x00A000u);

    auto mask = m3d::makeImage(40, 30, 0, 1);
    // Columns 0..19 protected.
    std::vector<uint8_t> bits(size_t(8 * 30), 0);
    for (int y = 0; y < 30; ++y)
        bits[size_t(y * 8)] = bits[size_t(y * 8 + 1)] = 0xFF, bits[size_t(y * 8 + 2)] = 0xF0;
    ASSERT_TRUE(mask->PutRect(bits.data(), 8, 0, 0, 40, 30));
    ASSERT_EQ(MakeCopyMask(d, mask.get()), 0u);
    ASSERT_NE(d.CopyMask, nullptr);
    EXPECT_EQ(d.CopyMask->GetPixel(2, 3) & 0xFFFFFF, 0xFFFFFFu);  // a set bit
    EXPECT_EQ(d.CopyMask->GetPixel(7, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(MakeCopyMask(d, nullptr), 0u);
    EXPECT_EQ(d.CopyMask, nullptr);

    // A window outside the picture is refused.
    d.CopyWindow = { 1, 30, 0, 20, 30 };
    // The window would end at x 50 in a picture 40 wide. The bitmap made earlier is dropped as
    // well, so a failed call leaves no outdated copy.
    EXPECT_NE(MakeCopyBitmap(d), 0u);
    EXPECT_EQ(d.CopyBitmap, nullptr);

    d.CopyWindow = { 1, 10, 0, 20, 30 };
    ASSERT_EQ(MakeCopyBitmap(d), 0u);
    for (int k = 0; k < 3; ++k)
        AddCopyPosition(d, 40);
    auto canvas = m3d::makeImage(40, 30, 0x123456);
    // The copy holds HLS pixels and the canvas gets BGR, so the expected colour below goes through
    // the same kit conversion. The background colour replaces what the canvas held, as the pixel
    // at y 25, below the 15 rows of the copies, shows.
    ASSERT_TRUE(PaintCopies(d, *canvas, 0xFFFFFF));
    const uint8_t hls[3] = { 0x00, 0xA0, 0x00 };
    uint8_t bgr[3];
    kit::ConvertColorSpace(hls, bgr, 1, kit::ColorSpaceHls, kit::ColorSpaceBgr);
    const uint32_t dark = bgr[2] | bgr[1] << 8 | bgr[0] << 16;
    EXPECT_EQ(canvas->GetPixel(7, 3) & 0xFFFFFF, dark);  // copy 0
    EXPECT_EQ(canvas->GetPixel(17, 3) & 0xFFFFFF, dark);  // copy 1 at (10, 0)
    EXPECT_EQ(canvas->GetPixel(27, 3) & 0xFFFFFF, dark);  // copy 2 at (20, 0)
    EXPECT_EQ(canvas->GetPixel(22, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(canvas->GetPixel(5, 25) & 0xFFFFFF, 0xFFFFFFu);  // background
}
