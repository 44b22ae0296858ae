/*
 * Checks that a TData3D survives being written as a file body and read back, that older layouts
 * still load, and that damaged bodies are refused. A filled design goes through saveBody and
 * loadBody, whose header gives the version and the storage mode and so must agree on both sides.
 * Further tests build old bodies byte by byte or patch a good one at known offsets. The rest cover
 * scaling and clearing the design, and T3DUndo, which exchanges its snapshot with the live design.
 */
#include "Mapping3DFixtures.h"

#include "mapping3d/T3DUndo.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace m3d;

namespace {

// A design with two grids in two slots, one fabric, a base image.
void fill(TData3D& d)
{
    addGrid(d, makeGrid(3, 2, 10, 8, 1, 2), 0);
    addGrid(d, makeGrid(2, 2, 5, 5, 20, 20), 3);
    // State 0 marks a hole; this is the last point of the 3 x 2 grid, addressed as row, then
    // column.
    d.Grids[0].At(1, 2).State = 0;
    d.Fabrics.push_back(makeFabric(5, 3, [](int x, int y) { return std::array<int, 3> { x * 10, y * 20, 7 }; }));
    d.Fabrics.back().Mean = 20;
    // FabricNo counts from 1, with 0 for no fabric, so 1 means Fabrics[0].
    d.Slots[3].FabricNo = 1;
    d.Slots[3].RatioX = 150;
    d.Slots[3].SmoothRatio = 0.5;
    d.ResolveSlot(3);
    d.BaseImage = makeImage(16, 16, 0x123456);
    d.BaseImage->SetColorSpaceTag(ColorSpaceHls);
    d.CopyCount = 2;
    d.CopyPoints = { { 1, 2 }, { 30, 40 } };
    d.CopySize = { 8, 9 };
    d.SizeMode = 2;
    d.ImageSize = 50;
    d.ModelSize = 100;
    d.PatternSizes[4] = 33;
    d.ShowFittingPoints = 1;
    d.FittingImagePoints[1] = { 22, 23 };
    d.FittingPatternPoints[1] = { 3, 4 };
    // The fitting arrays are indexed by grid. Grid 1 has 2 x 2 points and so a single cell, (0,
    // 0), the one value that survives loading.
    d.FittingCells[1] = { 0, 0 };
}

} // namespace

TEST(Data3DBody, WithoutGridsOnlyFlagWindowAndCountAreWritten)
{
    TData3D d;
    // One byte for the window's flag and four for the grid count. A valid window adds four 32-bit
    // values, which makes the 21 bytes below.
    EXPECT_EQ(saveBody(d, headerOf(DesignVersionCurrent)).size(), 5);
    d.CopyWindow = { 1, 1, 2, 3, 4 };
    const QByteArray bytes = saveBody(d, headerOf(DesignVersionCurrent));
    ASSERT_EQ(bytes.size(), 21);
    TData3D back;
    // With a grid count of 0 the reader stops after the count, so bytes that follow do no harm.
    EXPECT_EQ(loadBody(back, bytes + QByteArray("junk"), headerOf(DesignVersionCurrent)), 0u);
    EXPECT_EQ(back.CopyWindow, d.CopyWindow);
    EXPECT_EQ(back.GridCount, 0);
}

TEST(Data3DBody, RoundTripIsByteExactInRawAndZlibModes)
{
    for (const uint8_t mode : { StorageModeRaw, StorageModeZlib }) {
        SCOPED_TRACE(int(mode));
        TData3D d;
        fill(d);
        const QByteArray bytes = saveBody(d, headerOf(DesignVersionCurrent, mode));
        TData3D back;
        ASSERT_EQ(loadBody(back, bytes, headerOf(DesignVersionCurrent, mode)), 0u);
        // Saving the loaded design again and comparing the bytes covers every stored field, also
        // those not checked one by one below.
        EXPECT_EQ(saveBody(back, headerOf(DesignVersionCurrent, mode)), bytes);
        EXPECT_EQ(back.Grids[0], d.Grids[0]);
        EXPECT_EQ(back.SlotGrids, d.SlotGrids);
        // A slot's Bitmap points into the design's own fabric list, so after loading it must point
        // at the new design's fabric and not at the old one's.
        EXPECT_EQ(back.Slots[3].Bitmap, back.Fabrics[0].Bitmap.get());
        EXPECT_EQ(back.Slots[3].RatioX, 150);
        EXPECT_EQ(back.FittingCells[1], (TPointI { 0, 0 }));
        EXPECT_EQ(back.BaseImage->GetPixel(5, 5), 0x123456u);
        EXPECT_EQ(back.BaseImage->ColorSpace, ColorSpaceHls);
    }
}

namespace {

// The body of one 2 x 2 grid in slot 0 and one 1 x 1 fabric, by version.
QByteArray oldBody(uint16_t v, int32_t windowWidth)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    platform::BinaryWriter w(buf);
    // Up to version 220 eight zero bytes stand where the window is now. Version 221 has the four
    // window values without a flag, and from 222 on a flag byte comes first.
    if (v <= 220) {
        w.zeros(8);
    } else {
        if (v >= 222)
            w.u8(1);
        for (int32_t value : { 4, 5, windowWidth, 7 })
            w.i32(value);
    }
    w.i32(1);
    for (int32_t value : { 10, 10, 2, 2 })
        w.i32(value);
    // Points are stored row by row as state, x and y: i = 3 gives (1, 10, 10), the point At(1, 1)
    // that the test checks.
    for (int i = 0; i < 4; ++i)
        for (int32_t value : { 1, (i % 2) * 10, (i / 2) * 10 })
            w.i32(value);
    w.i32(1), w.i32(0);
    for (int s = 1; s < 8; ++s)
        w.i32(0);
    w.i32(1);
    w.i32(1), w.i32(1), w.u8(9);
    const uint8_t pixel[4] = { 1, 2, 3, 0 };
    // Rows are packed up to version 221, so one pixel takes 3 bytes; later ones are padded to a
    // multiple of 4. The reader must choose the same row length or the block's size is wrong.
    WriteCompressedBlock(buf, pixel, v <= 221 ? 3 : 4, StorageModeRaw);
    for (int s = 0; s < 8; ++s) {
        // The second value is a ratio of 0, which the reader must replace by 100.
        w.i32(s == 0 ? 1 : 0), w.i32(0), w.i32(100), w.f64(0.8), w.u8(9);
        // The Average byte exists from version 230 on. Before that the reader sets it by slot: 131
        // for slot 0 and 3 for slot 1.
        if (v >= 230)
            w.u8(5);
    }
    // The base image and the copies came with version 223. Before 300 the image is a bare block of
    // 24-bit pixels; from 300 on it is written by SaveToStream.
    if (v >= 223) {
        auto base = makeImage(16, 16, 0xABCDEF);
        if (v >= 300) {
            base->SaveToStream(buf, StorageModeRaw, false);
        } else {
            TSarvikBitmap whole;
            whole.Create(16, 16, nullptr, 24);
            whole.FillRect(0xABCDEF, 0, 0, 16, 16);
            whole.SavePixels(buf, StorageModeRaw);
        }
        // One copy at (3, 4), then the copy size 6 x 7.
        w.i32(1), w.i32(3), w.i32(4), w.i32(6), w.i32(7);
    }
    // Version 232 added eleven integers and a byte; the second integer is read back as ImageSize.
    if (v >= 232) {
        for (int i = 0; i < 11; ++i)
            w.i32(i == 1 ? 42 : 0);
        w.u8(0);
    }
    return b;
}

} // namespace

TEST(Data3DBody, ReadsEveryOlderLayout)
{
    struct Case {
        uint16_t version;
        uint8_t valid;
        uint8_t slot0Average;
        bool base;
        int32_t imageSize;
    };
    for (const Case& c : { Case { 220, 0, 131, false, 0 }, Case { 221, 1, 131, false, 0 },
             Case { 222, 1, 131, false, 0 }, Case { 229, 1, 131, true, 0 }, Case { 231, 1, 5, true, 0 },
             Case { 232, 1, 5, true, 42 }, Case { 300, 1, 5, true, 42 } }) {
        SCOPED_TRACE(c.version);
        TData3D d;
        ASSERT_EQ(loadBody(d, oldBody(c.version, 6), headerOf(c.version)), 0u);
        EXPECT_EQ(d.CopyWindow.Valid, c.valid);
        EXPECT_EQ(d.GridCount, 1);
        EXPECT_EQ(d.Grids[0].At(1, 1), (TCoordi { 1, 10, 10 }));
        EXPECT_EQ(d.Slots[0].Average, c.slot0Average);
        EXPECT_EQ(d.Slots[1].Average, c.version >= 230 ? 5 : 3);
        EXPECT_EQ(d.Slots[0].Bitmap, d.Fabrics[0].Bitmap.get());
        EXPECT_EQ(d.Slots[0].RatioX, 100) << "a ratio of 0 reads as 100";
        EXPECT_EQ(d.Fabrics[0].Bitmap->Bits[2], 3);
        EXPECT_EQ(bool(d.BaseImage), c.base);
        if (c.base) {
            EXPECT_EQ(d.BaseImage->GetPixel(3, 3), 0xABCDEFu);
            EXPECT_EQ(d.CopyCount, 1);
            EXPECT_EQ(d.CopySize, (TPointI { 6, 7 }));
        }
        EXPECT_EQ(d.ImageSize, c.imageSize);
    }
    // A version 221 body has no flag, so the reader derives Valid from the width: 6 gives 1 in the
    // cases above, and 0 gives 0 here.
    TData3D narrow;
    ASSERT_EQ(loadBody(narrow, oldBody(221, 0), headerOf(221)), 0u);
    EXPECT_EQ(narrow.CopyWindow, (T3DRect { 0, 4, 5, 0, 7 })) << "width 0 keeps the values, not Valid";
}

TEST(Data3DBody, HostileBodiesAreRefusedAndLeaveNothing)
{
    TData3D d;
    fill(d);
    const QByteArray good = saveBody(d, headerOf(DesignVersionCurrent));
    // Overwrites four bytes in a copy of the good body. The value goes in as it lies in memory,
    // which matches the file's byte order on a little-endian machine.
    auto patched = [&](int offset, int32_t value) {
        QByteArray b = good;
        const QByteArray v = QByteArray::fromRawData(reinterpret_cast<const char*>(&value), 4);
        b.replace(offset, 4, v);
        return b;
    };
    // Offsets: flag 0, count 1, grid 0 head 5 (columns at 13, rows at 17),
    // its 6 points 21 .. 93, grid 1 head 93 (columns 101), points 109 .. 157,
    // slot 0 count 157, its entry 161, slot 1 count 165.
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each case breaks one limit: 51 is one more than MaxGrids, a grid needs at least two columns,
    // and entry 2 does not exist with grids 0 and 1. For the grid in two slots, a count of 1 in
    // slot 1 makes the reader take slot 2's count, 0, as grid number 0, which slot 0 already
    // holds.
    const Case cases[] = {
        { "grid count 51", patched(1, 51) },
        { "grid count -1", patched(1, -1) },
        { "one column", patched(13, 1) },
        { "points beyond the file", patched(13, 100000) },
        { "huge columns", patched(101, 0x7FFFFFFF) },
        // 2^30 x 2^30 points: times 12 bytes the size passes the end of int64.
        { "columns times rows near 2^61", [&] {
             QByteArray b = patched(13, 1 << 30);
             // The length is given because the bytes start with zeros, which would end a C string;
             // read little-endian they are 2^30.
             b.replace(17, 4, QByteArray::fromRawData("\0\0\0\x40", 4));
             return b;
         }() },
        { "slot count 51", patched(157, 51) },
        { "slot entry beyond the grids", patched(161, 2) },
        { "grid in two slots", patched(165, 1) + QByteArray() },
        { "cut short", good.left(good.size() - 3) },
        { "cut in the fabric", good.left(200) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TData3D back;
        EXPECT_EQ(loadBody(back, c.bytes, headerOf(DesignVersionCurrent)), ErrReadFile);
        // A failed load must leave an empty design, also when the error comes after grids or
        // fabrics were already read, as in the two cut bodies.
        EXPECT_EQ(back.GridCount, 0);
        EXPECT_TRUE(back.Fabrics.empty());
        EXPECT_FALSE(back.BaseImage);
    }
    TData3D newer;
    EXPECT_EQ(loadBody(newer, good, headerOf(DesignVersionCurrent + 1)), InfoNewerFileVersion);
}

// States are forced into 0 to 4, so 9 becomes 4 and -3 becomes 0. Cell (5, 0) lies outside grid 1
// and becomes (-1, -1), the mark for no cell.
TEST(Data3DBody, StatesClampAndFittingCellsOutsideTheGridAreDropped)
{
    TData3D d;
    fill(d);
    d.Grids[0].At(0, 0).State = 9;
    d.Grids[0].At(0, 1).State = -3;
    d.FittingCells[1] = { 5, 0 };
    TData3D back;
    ASSERT_EQ(loadBody(back, saveBody(d, headerOf(DesignVersionCurrent)), headerOf(DesignVersionCurrent)), 0u);
    EXPECT_EQ(back.Grids[0].At(0, 0).State, 4);
    EXPECT_EQ(back.Grids[0].At(0, 1).State, 0);
    EXPECT_EQ(back.FittingCells[1], (TPointI { -1, -1 }));
}

TEST(Data3D, ScaleExtentAndClear)
{
    TData3D d;
    EXPECT_EQ(d.GetGridExtent(), (TPointI { 0, 0 }));
    addGrid(d, makeGrid(2, 2, 3, 5, 0, 0), 0);
    d.Grids[0].At(1, 1) = { 0, 3, 5 };
    EXPECT_EQ(d.GetGridExtent(), (TPointI { 3, 5 })) << "holes count";
    ASSERT_TRUE(d.ScaleGrids(2.0, 0.5));
    // 5 x 0.5 is 2.5 and is rounded up to 3. Holes are scaled along with the other points, so they
    // still fit their neighbours when restored.
    EXPECT_EQ(d.Grids[0].At(1, 1), (TCoordi { 0, 6, 3 }));
    d.Slots[2].Average = 7;
    d.Slots[2].FabricNo = 1;
    // Clear removes the grids and the slot's fabric number but keeps the Average values of the
    // slots.
    d.Clear();
    EXPECT_EQ(d.GridCount, 0);
    EXPECT_EQ(d.Slots[0].Average, 131);
    EXPECT_EQ(d.Slots[2].Average, 7);
    EXPECT_EQ(d.Slots[2].FabricNo, 0);
}

// Scaling keeps a copy at least a pixel wide and high, and a body whose copy
// size the reader would refuse is not written.
TEST(Data3D, CopySizeNeverScalesToNothing)
{
    TData3D d;
    fill(d);
    d.CopySize = { 2, 1 };
    // 2 x 0.2 and 1 x 0.3 would both round to 0; each side is raised to 1 instead.
    ASSERT_TRUE(d.ScaleGrids(0.2, 0.3));
    EXPECT_EQ(d.CopySize, (TPointI { 1, 1 }));
    const QByteArray bytes = saveBody(d, headerOf(DesignVersionCurrent));
    TData3D back;
    EXPECT_EQ(loadBody(back, bytes, headerOf(DesignVersionCurrent)), 0u);
    EXPECT_EQ(back.CopySize, (TPointI { 1, 1 }));

    for (const TPointI size : { TPointI { 0, 5 }, TPointI { 5, 0 } }) {
        d.CopySize = size;
        QByteArray refused;
        QBuffer buffer(&refused);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_EQ(d.SaveToFile(buffer, headerOf(DesignVersionCurrent)), ErrWriteFile) << size.X << "x" << size.Y;
    }
}

TEST(T3DUndo, SwapTwiceIsIdentityAndSurplusGridsMove)
{
    TData3D d;
    addGrid(d, makeGrid(10, 8, 4, 4), 1);
    addGrid(d, makeGrid(2, 2, 4, 4), 1);
    addGrid(d, makeGrid(3, 3, 4, 4), 0);
    for (int i = 0; i < 20; ++i)
        d.SlotGrids[5].Grids[size_t(i)] = i;
    d.SlotGrids[5].Count = 20;
    T3DUndo undo;
    int32_t current = 1;
    T3DRect block { 1, 1, 1, 2, 2 };
    T3DRect emptyBlock;
    EXPECT_TRUE(undo.Store(d, current, block));
    const TGridData before0 = d.Grids[0];
    const auto beforeSlots = d.SlotGrids;
    // Two more grids and a subdivided grid 0 after the snapshot.
    d.Grids[0] = makeGrid(19, 15, 2, 2);
    addGrid(d, makeGrid(2, 2, 1, 1), 2);
    addGrid(d, makeGrid(2, 2, 1, 1), 2);
    current = 4;
    // Swap exchanges the two states: the design gets the snapshot's three grids, and the two
    // surplus grids move into the undo object, which then holds five. The current grid and the
    // block are exchanged as well, so a second Swap acts as redo.
    undo.Swap(d, current, emptyBlock);
    EXPECT_EQ(d.GridCount, 3);
    EXPECT_EQ(undo.GridCount, 5);
    EXPECT_EQ(d.Grids[0], before0);
    EXPECT_EQ(d.SlotGrids, beforeSlots);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(emptyBlock, block);
    undo.Swap(d, current, emptyBlock);
    EXPECT_EQ(d.GridCount, 5);
    EXPECT_EQ(d.Grids[0].Columns, 19);
    EXPECT_EQ(current, 4);
    EXPECT_EQ(emptyBlock.Valid, 0);

    T3DUndo none;
    TData3D empty;
    none.Store(empty, 0, T3DRect());
    none.Swap(d, current, emptyBlock);
    EXPECT_EQ(d.GridCount, 5) << "a snapshot of no grids swaps nothing";
}
