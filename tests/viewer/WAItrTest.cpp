// Walking the work area: inside tests against the mask and the second
// bitmap, erasing, background tests, the column cache and sampling.
#include "ItrTestSupport.h"
#include "WorkAreaTestSupport.h"

#include "imaging/WAItr.h"

#include <QRegion>
#include <iterator>

namespace {

using namespace lumora::test;

// Coordinates handed to the iterators count from the walk's top left corner, while bitmap contents
// are checked in image coordinates. With the walk starting at (2, 1), walk pixel (3, 1) is image
// pixel (5, 2), the first one selected.
class WAItrTest : public DocumentFixture {
protected:
    // A 20 x 10 document with the selection (5, 2)-(10, 5) and a walk that
    // starts at (2, 1).
    void build(int bpp)
    {
        makeDocument(20, 10, bpp);
        workArea().SetRect(QRect(5, 2, 6, 4));
        ASSERT_TRUE(workArea().Mask);
        second = std::make_unique<TUnionBitmap>();
        const auto palette = greyPalette();
        // The second bitmap has one byte a pixel beside an 8-bit image and one bit a pixel beside
        // a full-colour one, so tests mark a pixel with 255 in the first case and with a single
        // bit in the second.
        ASSERT_TRUE(second->Create(20, 10, bpp == 8 ? palette.data() : nullptr, uint16_t(bpp == 8 ? 8 : 1)));
        // Zero means unmarked, so after this loop the selection alone decides what is inside until
        // a test marks pixels of its own.
        for (int32_t y = 0; y < 10; ++y)
            putBytes(*second, y, std::vector<uint8_t>(size_t(second->GetBytesPerLine()), 0));
        walk = TWalkArea {2, 1, 18, 9, 16};
    }

    // Iterators receive this as a raw pointer and end its line access when they are destroyed, so
    // each must be gone before build runs again or the fixture is torn down.
    std::unique_ptr<TUnionBitmap> second;
    TWalkArea walk;
};

// Gathers the pixels reported inside as a region in image coordinates. The walk is wider than the
// selection on all sides, so a row or column wrongly counted as inside shows up too.
TEST_F(WAItrTest, InsideFollowsMaskRowsColumnsAndTheSecondBitmap)
{
    for (int bpp : {8, 24}) {
        SCOPED_TRACE(bpp);
        build(bpp);
        // Second bitmap set at image (7, 3): not inside there.
        if (bpp == 8) {
            std::vector<uint8_t> row(20, 0);
            row[7] = 255;
            putBytes(*second, 3, row);
        } else {
            // Bits run from the left, so the eighth entry is image x 7, the same pixel the 8-bit
            // branch marks.
            putBytes(*second, 3, bitRow({0, 0, 0, 0, 0, 0, 0, 1}));
        }
        std::unique_ptr<WAItr> itr = bpp == 8 ? std::unique_ptr<WAItr>(new WAItr_8(view->CurrentBitmap, second.get(), walk, &workArea()))
                                              : std::unique_ptr<WAItr>(new WAItr_24(view->CurrentBitmap, second.get(), walk, &workArea()));
        ASSERT_TRUE(itr->Begin());
        QRegion inside;
        for (int32_t y = 0; y < 8; ++y) {
            itr->SetRow(y);
            for (int32_t x = 0; x < walk.Width; ++x)
                if (itr->Inside(x))
                    inside += QRect(walk.Left + x, walk.Top + y, 1, 1);
        }
        itr->End();
        EXPECT_TRUE(sameArea(inside, QRegion(5, 2, 6, 4) - QRegion(7, 3, 1, 1)));
        // End has to balance the line access Begin opened on the image and on the selection mask;
        // a count left above zero would mean a bitmap still held open.
        EXPECT_EQ(view->CurrentBitmap->LineAccessCount, 0);
        EXPECT_EQ(workArea().Mask->LineAccessCount, 0);
    }
}

// Image row 2 holds 0, 1, 2 and 9 at x 2 to 5, which are walk x 0 to 3. Indexes 0 and 1 both count
// as background here. Erasing walk x 3 must turn the 9 into index 1 and mark the same pixel with
// 255 in the second bitmap.
TEST_F(WAItrTest, EightBitEraseAndBackground)
{
    build(8);
    putBytes(*view->CurrentBitmap, 2, {0, 0, 0, 1, 2, 9});
    WAItr_8 itr(view->CurrentBitmap, second.get(), walk, &workArea());
    ASSERT_TRUE(itr.Begin());
    itr.SetRow(1);  // image row 2; walk x 0 is image x 2
    EXPECT_FALSE(itr.IsNotBackground(0));  // index 0
    EXPECT_FALSE(itr.IsNotBackground(1));  // index 1, the background
    EXPECT_TRUE(itr.IsNotBackground(2));
    EXPECT_EQ(*itr.PixelAddress(3), 9);
    itr.Erase(3);
    // One WriteRow call covers both bitmaps: the erased pixel and its mark are each read back
    // after End.
    itr.WriteRow(1);
    itr.End();
    EXPECT_EQ(getBytes(*view->CurrentBitmap, 2, 6)[5], 1);
    EXPECT_EQ(getBytes(*second, 2, 6)[5], 255);
}

TEST_F(WAItrTest, FullColourEraseWritesTheBackgroundColour)
{
    build(24);
    WAItr_24 itr(view->CurrentBitmap, second.get(), walk, &workArea());
    itr.SetBackground(0x102030);
    ASSERT_TRUE(itr.Begin());
    // Walk row 2 is image row 3, the row both bitmaps are checked in below.
    itr.SetRow(2);
    itr.Erase(4);  // image x 6
    EXPECT_FALSE(itr.IsNotBackground(4));
    EXPECT_EQ(itr.LastColor, 0x102030);
    itr.WriteRow(2);
    itr.End();
    const std::vector<uint8_t> row = getBytes(*view->CurrentBitmap, 3, 21);
    // Image x 6 starts at byte 6 * 3 = 18, and the colour 0x102030 is stored with 0x10 first.
    EXPECT_EQ(std::vector<uint8_t>(row.begin() + 18, row.begin() + 21), (std::vector<uint8_t> {0x10, 0x20, 0x30}));
    EXPECT_EQ(getBits(*second, 3, 8), (std::vector<int> {0, 0, 0, 0, 0, 0, 1, 0}));
}

// The run forms give, a row at a time, what the pixel slots give, and both
// are the work area's own pixel test less the pixels the layer leaves empty:
// an ellipse, two rectangles apart and one rectangle (whose mask is taken as
// wholly inside), at both depths, the mask read in place and where a shifted
// walk puts it. The erase changes exactly those pixels.
TEST_F(WAItrTest, RunFormsAgreeWithThePixelSlotsAndTheWorkAreasTest)
{
    const QRegion shapes[] = {QRegion(4, 1, 11, 7, QRegion::Ellipse), QRegion(3, 2, 4, 3) + QRegion(11, 5, 5, 4),
        QRegion(5, 2, 6, 4)};
    for (int bpp : {8, 24})
        for (size_t k = 0; k < std::size(shapes); ++k)
            for (const QPoint offset : {QPoint(0, 0), QPoint(-2, 1)}) {
                SCOPED_TRACE(testing::Message() << bpp << " bits, shape " << k << ", offset " << offset.x() << ","
                                                << offset.y());
                build(bpp);
                // Replaces the rectangle build selected. The mask and bounds used for the
                // expectation are fetched after this call, so they belong to the shape under test.
                ASSERT_TRUE(workArea().SetRegionHandle(shapes[k]));
                // Pixels 2 + x + 10 y (three equal bytes in full colour); the
                // layer empty where x + y is a multiple of 3.
                const int bytes = bpp == 8 ? 1 : 3;
                for (int32_t y = 0; y < 10; ++y) {
                    std::vector<uint8_t> pixels, layer(bpp == 8 ? 20 : 3, 0);
                    for (int32_t x = 0; x < 20; ++x) {
                        // The values run from 2 to 2 + 19 + 90 = 111, so no 8-bit pixel starts out
                        // as background index 1, and three equal bytes can't match 0x10, 0x20,
                        // 0x30. An erased pixel therefore always differs from what was there
                        // before.
                        pixels.insert(pixels.end(), size_t(bytes), uint8_t(2 + x + 10 * y));
                        if ((x + y) % 3 == 0) {
                            if (bpp == 8)
                                layer[size_t(x)] = 255;
                            else
                                layer[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
                        }
                    }
                    putBytes(*view->CurrentBitmap, y, pixels);
                    putBytes(*second, y, layer);
                }
                const VQWorkArea& area = workArea();
                const kit::KitBitmap& mask = area.Mask->KitHandle;
                auto expected = [&](int32_t x, int32_t y) {
                    // Undoes the walk's shift, then makes the position relative to the selection's
                    // bounds. For the single rectangle with offset (-2, 1), image pixel (3, 3)
                    // gives 3 + 2 - 5 = 0 and 3 - 1 - 2 = 0, the mask's first pixel.
                    const int32_t mx = x - offset.x() - area.Bounds.left(), my = y - offset.y() - area.Bounds.top();
                    // Rows above or below the mask are passed on as null, and mx may lie beside
                    // the mask, so SelectsAt has to answer for positions outside the selection's
                    // bounds.
                    const uint8_t* row = my >= 0 && my < mask.height ? mask.row(my) : nullptr;
                    return area.SelectsAt(row, mx) && (x + y) % 3 != 0;
                };
                std::unique_ptr<WAItr> itr = bpp == 8
                    ? std::unique_ptr<WAItr>(new WAItr_8(view->CurrentBitmap, second.get(), walk, &workArea()))
                    : std::unique_ptr<WAItr>(new WAItr_24(view->CurrentBitmap, second.get(), walk, &workArea()));
                itr->SetBackground(0x102030);
                itr->MaskOffset = offset;
                ASSERT_TRUE(itr->Begin());
                QRegion erased;
                for (int32_t y = 0; y < walk.Bottom - walk.Top; ++y) {
                    itr->SetRow(y);
                    ASSERT_TRUE(itr->RowRead());
                    // Prefilled with 9, which is neither 0 nor 1, so an entry InsideSpan fails to
                    // write can't pass for a result.
                    std::vector<uint8_t> flags(size_t(walk.Width), 9), part(5, 9);
                    const int32_t inside = itr->InsideSpan(0, walk.Width, flags.data());
                    int32_t count = 0;
                    for (int32_t x = 0; x < walk.Width; ++x) {
                        const bool in = expected(walk.Left + x, walk.Top + y);
                        ASSERT_EQ(flags[size_t(x)], in ? 1 : 0) << x << "," << y;
                        ASSERT_EQ(itr->Inside(x), in) << x << "," << y;
                        count += in;
                        if (in)
                            erased += QRect(walk.Left + x, walk.Top + y, 1, 1);
                    }
                    EXPECT_EQ(inside, count) << y;
                    // A run that starts in the middle of the row must fill its buffer from the
                    // buffer's start: part[0] belongs to walk x 9.
                    itr->InsideSpan(9, 5, part.data());
                    EXPECT_EQ(part, std::vector<uint8_t>(flags.begin() + 9, flags.begin() + 14)) << y;
                    // Erasing comes after the inside tests because it marks the pixels in the
                    // second bitmap, and marked pixels no longer count as inside.
                    EXPECT_EQ(itr->EraseInside(0, walk.Width), count) << y;
                    itr->WriteRow(y);
                }
                itr->End();
                // Guards the comparison below, which would prove nothing about erasing if no pixel
                // had been selected.
                EXPECT_FALSE(erased.isEmpty());
                // Covers the whole image, not just the walk, so rows 0 and 9 and the columns
                // beside the walk must come out unchanged even where a shifted selection reaches
                // past it.
                for (int32_t y = 0; y < 10; ++y) {
                    const std::vector<uint8_t> row = getBytes(*view->CurrentBitmap, y, size_t(20 * bytes));
                    const std::vector<int> layerBits = bpp == 8 ? std::vector<int>() : getBits(*second, y, 20);
                    const std::vector<uint8_t> layerBytes = bpp == 8 ? getBytes(*second, y, 20) : std::vector<uint8_t>();
                    for (int32_t x = 0; x < 20; ++x) {
                        const bool gone = erased.contains(QPoint(x, y));
                        const std::vector<uint8_t> pixel(row.begin() + x * bytes, row.begin() + (x + 1) * bytes);
                        const std::vector<uint8_t> background = bpp == 8 ? std::vector<uint8_t> {1}
                                                                         : std::vector<uint8_t> {0x10, 0x20, 0x30};
                        EXPECT_EQ(pixel, gone ? background : std::vector<uint8_t>(size_t(bytes), uint8_t(2 + x + 10 * y)))
                            << x << "," << y;
                        const bool empty = bpp == 8 ? layerBytes[size_t(x)] == 255 : layerBits[size_t(x)] == 1;
                        // The layer ends up empty where it was empty at the start or where a pixel
                        // was erased, and nowhere else.
                        EXPECT_EQ(empty, gone || (x + y) % 3 == 0) << x << "," << y;
                    }
                }
            }
}

// A refused Begin must leave no line access open, since the caller has no reason to call End after
// it.
TEST_F(WAItrTest, BeginRefusesAWorkAreaWithoutSelection)
{
    build(8);
    workArea().Clear(false);
    WAItr_8 itr(view->CurrentBitmap, nullptr, walk, &workArea());
    EXPECT_FALSE(itr.Begin());
    EXPECT_EQ(view->CurrentBitmap->LineAccessCount, 0);
}

// The inner block ends without EndWithColumn, so the destructor alone has to release the image,
// the second bitmap and the mask.
TEST_F(WAItrTest, AnIteratorLeftBegunEndsItsLineAccessWhenDestroyed)
{
    build(8);
    {
        WAItr_8 itr(view->CurrentBitmap, second.get(), walk, &workArea());
        ASSERT_TRUE(itr.BeginWithColumn(4));
        itr.SetRow(2);
    }
    EXPECT_EQ(view->CurrentBitmap->LineAccessCount, 0);
    EXPECT_EQ(second->LineAccessCount, 0);
    EXPECT_EQ(workArea().Mask->LineAccessCount, 0);
}

// One byte grows by 10 with each column, another by 10 with each row, and the third is constant,
// so interpolation across and down can be told apart in a single sample.
class WAItrSampleTest : public WAItrTest {
protected:
    void SetUp() override
    {
        WAItrTest::SetUp();
        build(24);
        // Row y, pixel x: bytes (10x, 10y, 7).
        for (int32_t y = 0; y < 10; ++y) {
            std::vector<uint8_t> row;
            for (int32_t x = 0; x < 20; ++x)
                row.insert(row.end(), {uint8_t(10 * x), uint8_t(10 * y), 7});
            putBytes(*view->CurrentBitmap, y, row);
        }
        // Set after build, which assigns its own walk. This one ends at the image's right and
        // bottom edges: walk x 0 is image x 12, and walk x 7 is the last column, 19.
        walk = TWalkArea {12, 0, 20, 10, 8};
    }
};

TEST_F(WAItrSampleTest, SampleInterpolatesAndRepeatsTheEdges)
{
    WAItr_24 itr(view->CurrentBitmap, nullptr, walk, &workArea());
    ASSERT_TRUE(itr.BeginWithColumn(10));
    uint8_t out[3];
    itr.Sample(1, 2, 0.0, 0.0, out);  // image (13, 2)
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t> {130, 20, 7}));
    // Halfway from 130 to 140 gives 135; a quarter of the way from 20 to 30 gives 22.5, which is
    // expected as 22.
    itr.Sample(1, 2, 0.5, 0.25, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t> {135, 22, 7}));
    // There is no pixel to the right or below, so the edge pixel stands in for its neighbours and
    // the fractions change nothing.
    itr.Sample(7, 9, 0.5, 0.5, out);  // image (19, 9): last column and row
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t> {190, 90, 7}));
    itr.EndWithColumn();
    EXPECT_EQ(view->CurrentBitmap->LineAccessCount, 0);
}

TEST_F(WAItrSampleTest, ColumnCacheServesTheBlockAndStopsAtTheImageEdge)
{
    WAItr_24 itr(view->CurrentBitmap, nullptr, walk, &workArea());
    ASSERT_TRUE(itr.BeginWithColumn(10));
    EXPECT_EQ(itr.ColumnPixel(7, 4)[0], 190);
    // Reading walk x 7 has also brought x 3 of the same row into the cache, while row 5 stays
    // unloaded.
    ASSERT_TRUE(itr.Column->Has(3, 4));
    EXPECT_FALSE(itr.Column->Has(3, 5));
    EXPECT_EQ(itr.ColumnPixel(3, 4)[0], 150);  // from the cache
    // Past the image's last pixel the block repeats it.
    EXPECT_EQ(itr.Column->Get(20, 4)[0], 190);
    itr.EndWithColumn();
}

// Column 70 merely names the block 64 to 127; the pixels passed in are stored from the block's
// start. Offsets 0 to 2 hold 4, 5 and 6, and the rest up to 63 repeat the 6.
TEST(VerticalBufferTest, ShortBlockRepeatsItsLastPixel)
{
    VerticalBuffer buffer(2, 8);
    const uint8_t pixels[] = {4, 5, 6};
    buffer.Store(pixels, 70, 1, 3);
    EXPECT_TRUE(buffer.Has(64, 1));
    EXPECT_TRUE(buffer.Has(127, 1));
    EXPECT_FALSE(buffer.Has(10, 1));
    EXPECT_EQ(*buffer.Get(1, 1), 5);
    EXPECT_EQ(*buffer.Get(63, 1), 6);
    buffer.Store(pixels, 0, 5, 3);  // outside the rows: ignored
    EXPECT_FALSE(buffer.Has(0, 5));
}

} // namespace
