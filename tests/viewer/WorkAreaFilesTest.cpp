// Region files and selections from mask bitmaps.
#include "WorkAreaTestSupport.h"

#include "platform/BinaryStream.h"
#include "platform/kit/KitRegion.h"

#include <QFile>
#include <functional>

namespace {

using lumora::test::DocumentFixture;
using lumora::test::sameArea;

// Saves selections to a region file, loads them back and compares the result with the expected
// area. saveSelection() sets the region and writes what the carrier holds to path, which stays the
// same when a test makes another document. Loading takes a flag for keeping the position and a
// mode that replaces or adds to the current selection. A second fixture builds mask bitmaps and
// places them on the image, where their zero pixels become the selection.
class WorkAreaFilesTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        makeDocument(200, 120);
        path = scratch.file("selection.rgn");
    }

    void saveSelection(const QRegion& region)
    {
        workArea().SetRegionHandle(region);
        ASSERT_TRUE(SaveRegionFile(carrier(), path));
    }

    QString path;
};

TEST_F(WorkAreaFilesTest, FileHoldsTheSizeThenTheRegionData)
{
    saveSelection(QRegion(100, 50, 10, 4));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    platform::BinaryReader in(file);
    // The leading size does not count its own four bytes: 32 for the header plus 16 for the
    // rectangle.
    EXPECT_EQ(in.u32(), 48u);  // header and one rectangle
    // Header fields in order: header size, type, rectangle count and bytes of rectangle data.
    EXPECT_EQ(in.u32(), 32u);
    EXPECT_EQ(in.u32(), 1u);
    EXPECT_EQ(in.u32(), 1u);
    EXPECT_EQ(in.u32(), 16u);
    // The last 16 bytes of the header are passed over unchecked.
    in.skip(16);
    EXPECT_EQ(in.i32(), 100);
    EXPECT_EQ(in.i32(), 50);
    // Right and bottom are exclusive: 100 + 10 = 110 and 50 + 4 = 54.
    EXPECT_EQ(in.i32(), 110);
    EXPECT_EQ(in.i32(), 54);
    EXPECT_EQ(in.remaining(), 0);
}

TEST_F(WorkAreaFilesTest, RoundTripMovesToOriginOrKeepsThePlace)
{
    const QRegion shape = QRegion(100, 50, 30, 10) + QRegion(110, 60, 5, 20);
    saveSelection(shape);
    // With the selection gone, what the checks find can only come from the file.
    workArea().Clear(false);

    // Without keeping the position, the top left of the bounds, (100, 50), moves to the origin.
    ASSERT_TRUE(workArea().LoadRegionFile(carrier(), path, false, SelectionMode::Replace));
    EXPECT_TRUE(sameArea(maskRegion(), shape.translated(-100, -50)));
    EXPECT_TRUE(sameArea(kitRegion(), shape.translated(-100, -50)));

    ASSERT_TRUE(workArea().LoadRegionFile(carrier(), path, true, SelectionMode::Replace));
    EXPECT_TRUE(sameArea(maskRegion(), shape));
}

TEST_F(WorkAreaFilesTest, PartsOutsideTheImageAreCutOff)
{
    saveSelection(QRegion(180, 100, 20, 20));
    makeDocument(190, 110);  // a smaller canvas is now active
    ASSERT_TRUE(workArea().LoadRegionFile(carrier(), path, true, SelectionMode::Replace));
    // Columns 180 to 199 and rows 100 to 119 were saved; 190 by 110 leaves 10 of each.
    EXPECT_TRUE(sameArea(maskRegion(), QRegion(180, 100, 10, 10)));
}

TEST_F(WorkAreaFilesTest, AddModeUnitesWithTheSelection)
{
    saveSelection(QRegion(50, 50, 5, 5));
    // This replaces the selection in memory; the file still holds the square at (50, 50).
    workArea().SetRect(QRect(0, 0, 5, 5));
    ASSERT_TRUE(workArea().LoadRegionFile(carrier(), path, true, SelectionMode::Add));
    EXPECT_TRUE(sameArea(maskRegion(), QRegion(0, 0, 5, 5) + QRegion(50, 50, 5, 5)));

    // Replacing drops the region first.
    ASSERT_TRUE(workArea().LoadRegionFile(carrier(), path, false, SelectionMode::Replace));
    // The saved square moved to the origin matches the old rectangle, so the proof of replacing is
    // that nothing is left at (50, 50).
    EXPECT_TRUE(sameArea(maskRegion(), QRegion(0, 0, 5, 5)));
}

// A damaged file fails and leaves region and mask as they were.
TEST_F(WorkAreaFilesTest, DamagedFilesLeaveTheSelectionAlone)
{
    struct Case {
        const char* name;
        std::function<void(platform::BinaryWriter&)> write;
    };
    // Writes the leading size and a 32-byte header. A sound file has n = 32 + 16 * count, size 32
    // and type 1, and each case below breaks one of these or the rectangle data after them.
    auto header = [](platform::BinaryWriter& out, uint32_t n, uint32_t size, uint32_t type, uint32_t count) {
        out.u32(n);
        out.u32(size);
        out.u32(type);
        out.u32(count);
        out.u32(count * 16);
        out.zeros(16);
    };
    const Case cases[] = {
        {"empty", [](platform::BinaryWriter&) {}},
        {"size only", [](platform::BinaryWriter& out) { out.u32(48); }},
        {"size beyond file", [&](platform::BinaryWriter& out) { header(out, 0x7FFFFFF0, 32, 1, 1); }},
        {"size below header", [&](platform::BinaryWriter& out) { header(out, 16, 32, 1, 0); }},
        {"bad header size", [&](platform::BinaryWriter& out) { header(out, 32, 40, 1, 0); }},
        {"bad type", [&](platform::BinaryWriter& out) { header(out, 32, 32, 2, 0); }},
        {"count beyond data",
            [&](platform::BinaryWriter& out) {
                // The size of 48 has room for one rectangle, while the header claims a million.
                header(out, 48, 32, 1, 1000000);
                out.zeros(16);
            }},
        {"truncated rectangle",
            [&](platform::BinaryWriter& out) {
                // One rectangle is announced, but only 8 of its 16 bytes follow.
                header(out, 48, 32, 1, 1);
                out.zeros(8);
            }},
        {"inverted rectangle",
            [&](platform::BinaryWriter& out) {
                header(out, 48, 32, 1, 1);
                out.i32(10);
                out.i32(10);
                // The right edge, 5, lies left of the left edge, 10.
                out.i32(5);
                out.i32(20);
            }},
        {"absurd coordinate",
            [&](platform::BinaryWriter& out) {
                header(out, 48, 32, 1, 1);
                out.i32(0);
                out.i32(0);
                out.i32(0x7FFFFFFF);
                out.i32(5);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block closes the file, so its bytes are flushed before the load reads
            // them.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            platform::BinaryWriter out(file);
            c.write(out);
        }
        // Each round starts from this selection, which no case writes to its file, so any change
        // by a failed load shows up.
        workArea().SetRect(QRect(7, 8, 9, 10));
        EXPECT_FALSE(workArea().LoadRegionFile(carrier(), path, true, SelectionMode::Replace));
        EXPECT_TRUE(sameArea(kitRegion(), QRegion(7, 8, 9, 10)));
        EXPECT_TRUE(sameArea(maskRegion(), QRegion(7, 8, 9, 10)));
    }
    EXPECT_FALSE(workArea().LoadRegionFile(carrier(), scratch.file("missing.rgn"), true, SelectionMode::Replace));
    EXPECT_TRUE(sameArea(maskRegion(), QRegion(7, 8, 9, 10)));
}

TEST_F(WorkAreaFilesTest, EmptySelectionRoundTripsAsNoSelection)
{
    workArea().Clear(false);
    ASSERT_TRUE(SaveRegionFile(carrier(), path));
    workArea().SetRect(QRect(1, 1, 3, 3));
    // An empty region is a valid file: the load succeeds and Replace removes the rectangle just
    // set.
    ASSERT_TRUE(workArea().LoadRegionFile(carrier(), path, true, SelectionMode::Replace));
    EXPECT_FALSE(workArea().Mask);
}

// A tool that keeps the selection in memory instead of a region file puts it
// back by the file's rules: every way of loading gives the selection that
// the file gives, also cut to a smaller image and with no region kept.
TEST_F(WorkAreaFilesTest, ARegionKeptInMemoryComesBackAsItsFileWould)
{
    // Kept in place on the 190 by 110 image, the ellipse loses its right columns and the strip its
    // lower half; moved to the origin, the shape fits whole. The empty region covers a selection
    // that was never made.
    const QRegion shapes[] = {QRegion(150, 60, 50, 50, QRegion::Ellipse) + QRegion(120, 100, 5, 20), QRegion()};
    struct Case {
        bool keepPosition;
        SelectionMode mode;
    };
    const Case cases[] = {{true, SelectionMode::Replace}, {false, SelectionMode::Replace}, {true, SelectionMode::Add},
        {false, SelectionMode::Add}};
    for (const QRegion& shape : shapes)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << shape.rectCount() << " rectangles, keep " << c.keepPosition << ", mode "
                                            << int(c.mode));
            // The previous round left the smaller image active, which would cut the shape before
            // it is saved.
            makeDocument(200, 120);
            if (shape.isEmpty())
                workArea().Clear(false);
            else
                saveSelection(shape);
            // The empty shape skips saveSelection(), so without this call the file would still
            // hold the earlier shape.
            ASSERT_TRUE(SaveRegionFile(carrier(), path));
            QRegion kept;
            // Read the region before the next line replaces the document it belongs to.
            kit::GetRegionHandle(*carrier(), kept);
            makeDocument(190, 110);
            workArea().SetRect(QRect(2, 3, 10, 10));
            ASSERT_TRUE(workArea().LoadRegionFile(carrier(), path, c.keepPosition, c.mode));
            const QRegion fromFile = maskRegion(), kitFromFile = kitRegion();
            // Both ways must start from the same selection, or the Add results could not be
            // compared.
            workArea().SetRect(QRect(2, 3, 10, 10));
            workArea().PutBackRegion(carrier(), kept, c.keepPosition, c.mode);
            EXPECT_TRUE(sameArea(maskRegion(), fromFile));
            EXPECT_TRUE(sameArea(kitRegion(), kitFromFile));
            // A mask exists exactly when something is selected; replacing with the empty region
            // leaves none.
            EXPECT_EQ(bool(workArea().Mask), !fromFile.isEmpty());
        }
}

// The arguments are left, top, right and bottom with the last two exclusive, so 1, 2, 4, 6 is 3
// wide and 4 high. The second rectangle lies apart from the first, and the gap between them must
// stay out of the region.
TEST(AddRectToRegionTest, StartsOrGrowsTheRegion)
{
    QRegion region;
    ASSERT_TRUE(AddRectToRegion(region, 1, 2, 4, 6));
    EXPECT_TRUE(sameArea(region, QRegion(1, 2, 3, 4)));
    ASSERT_TRUE(AddRectToRegion(region, 10, 10, 12, 11));
    EXPECT_TRUE(sameArea(region, QRegion(1, 2, 3, 4) + QRegion(10, 10, 2, 1)));
}

// Mask bitmaps: pixels that are 0 select.
class WorkAreaMaskTest : public DocumentFixture {
protected:
    // A w x h mask of the document's depth, all 255 / set except the
    // given pixels.
    std::unique_ptr<TUnionBitmap> makeMask(int32_t w, int32_t h, int bpp, const QRegion& clear)
    {
        auto mask = std::make_unique<TUnionBitmap>();
        const auto palette = lumora::test::greyPalette();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(mask->Create(w, h, bpp == 8 ? palette.data() : nullptr, uint16_t(bpp)));
        EXPECT_TRUE(mask->BeginLineAccess());
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* row = mask->ReadLine(y);
            for (int32_t x = 0; x < w; ++x) {
                // Coordinates are the mask's own. At 1 bit the leftmost pixel is the highest bit:
                // x = 10 is bit 0x20 of byte 1.
                const bool on = !clear.contains(QPoint(x, y));
                if (bpp == 8)
                    row[x] = on ? 255 : 0;
                else if (on)
                    row[x >> 3] |= uint8_t(0x80 >> (x & 7));
                else
                    row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
            }
            mask->WriteLine(y);
        }
        mask->EndLineAccess();
        return mask;
    }
};

TEST_F(WorkAreaMaskTest, MaskPlacedAtARectangleSelectsItsZeroPixels)
{
    for (int bpp : {8, 1}) {
        SCOPED_TRACE(bpp);
        makeDocument(40, 30, bpp == 8 ? 8 : 24);
        // The second block touches the mask's bottom right corner, so losing the last row or
        // column would show.
        auto mask = makeMask(10, 8, bpp, QRegion(2, 1, 3, 4) + QRegion(8, 6, 2, 2));
        // Right and bottom are exclusive, which makes the target 10 by 8 like the mask; mask pixel
        // (2, 1) lands at (22, 11).
        workArea().SetFromMask(*mask, 20, 10, 30, 18);
        EXPECT_TRUE(sameArea(maskRegion(), QRegion(22, 11, 3, 4) + QRegion(28, 16, 2, 2)));
        EXPECT_TRUE(sameArea(kitRegion(), maskRegion()));
    }
}

TEST_F(WorkAreaMaskTest, ClippedAndUnclippedDifferLeftOfTheImage)
{
    makeDocument(40, 30);
    // Mask columns 0..3 lie left of the image; column 5 is selected.
    auto mask = makeMask(10, 4, 8, QRegion(5, 0, 1, 4) + QRegion(1, 0, 1, 4));
    // Column 5 lands at -4 + 5 = 1, while column 1 would land at -3 and drops out.
    workArea().SetFromMaskUnclipped(*mask, -4, 2, 6, 6);
    EXPECT_TRUE(sameArea(maskRegion(), QRegion(1, 2, 1, 4)));

    // Clipping moves the rectangle's left to 0, so mask column 0 lands there.
    workArea().SetFromMask(*mask, -4, 2, 6, 6);
    // Columns 1 and 5 now keep their own numbers; 5 is the last one inside the clipped width of 6.
    EXPECT_TRUE(sameArea(maskRegion(), QRegion(1, 2, 1, 4) + QRegion(5, 2, 1, 4)));
}

} // namespace
