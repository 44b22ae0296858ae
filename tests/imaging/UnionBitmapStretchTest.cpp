// Row stretches and raster copies between union bitmaps and memory bitmaps:
// sampling ratios, flips and mirrors, clipping, and the raster operations on
// each pair of depths.
#include "imaging/UnionBitmap.h"

#include "imaging/RowCopy.h"
#include "support/TestSupport.h"

#include <array>
#include <functional>
#include <string>
#include <gtest/gtest.h>
#include <type_traits>
#include <vector>

namespace {

using ValueFn = std::function<uint32_t(int32_t x, int32_t y)>;

// Pixel values: a bit, an index, or 0x00RRGGBB stored as B,G,R.
uint32_t readPixel(const uint8_t* row, int bpp, int32_t x)
{
    // One-bit rows keep the leftmost pixel in the top bit, so x = 10 is byte 1 shifted right by 7
    // - 2 = 5. Any depth other than 1 and 8 is read as three bytes a pixel.
    switch (bpp) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 8:
        return row[x];
    default:
        return uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
    }
}

// The inverse of readPixel, so a value written here compares equal when read back, provided it
// fits the depth: 8 bits keep only the low byte, and on 1 bit any non-zero value sets the pixel.
void writePixel(uint8_t* row, int bpp, int32_t x, uint32_t v)
{
    switch (bpp) {
    case 1: {
        // For x = 10 this is 0x80 >> 2 = 0x20 in byte 1. The update reads, changes and stores the
        // whole byte, which keeps the seven neighbouring pixels.
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        row[x >> 3] = v ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
        break;
    }
    case 8:
        row[x] = uint8_t(v);
        break;
    default:
        row[3 * x] = uint8_t(v);
        row[3 * x + 1] = uint8_t(v >> 8);
        row[3 * x + 2] = uint8_t(v >> 16);
        break;
    }
}

// Paints a union bitmap from a function of the coordinates. A failed ASSERT returns from this
// helper only, so the calling test records the failure and still runs on.
void fill(TUnionBitmap& image, const ValueFn& value)
{
    ASSERT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* line = image.ReadLine(y);
        for (int32_t x = 0; x < image.Width; ++x)
            writePixel(line, image.BitsPerPixel, x, value(x, y));
        // The pixels were changed in the row ReadLine handed out; WriteLine gives that row back to
        // the bitmap before the next one is read.
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

// The memory bitmap counterpart, with GetRow and PutRow as the pair around each edited row.
// Sharing the name lets make and the tests treat both kinds alike.
void fill(TSarvikBitmap& image, const ValueFn& value)
{
    ASSERT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* row = image.GetRow(y);
        for (int32_t x = 0; x < image.Width; ++x)
            writePixel(row, image.BitsPerPixel, x, value(x, y));
        image.PutRow(y);
    }
    image.EndLineAccess();
}

// Opens and closes line access around a single pixel, so it can be called between any two
// operations of a test. Loops over large bitmaps hold one access open instead.
uint32_t pixelAt(TUnionBitmap& image, int32_t x, int32_t y)
{
    image.BeginLineAccess();
    // The value is taken out of the row before the access ends, because the row pointer belongs to
    // that access.
    const uint32_t v = readPixel(image.ReadLine(y), image.BitsPerPixel, x);
    image.EndLineAccess();
    return v;
}

uint32_t pixelAt(TSarvikBitmap& image, int32_t x, int32_t y)
{
    image.BeginLineAccess();
    const uint32_t v = readPixel(image.GetRow(y), image.BitsPerPixel, x);
    image.EndLineAccess();
    return v;
}

// Builds entries whose blue equals the index, so a wrong index shows up as a wrong colour. Green
// wraps past 127: entry 200 is blue 200, green 400 - 256 = 144, red 55. The four entries set
// afterwards replace their computed values.
std::array<RGBQUAD, 256> makePalette()
{
    std::array<RGBQUAD, 256> p {};
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = RGBQUAD {uint8_t(i), uint8_t(2 * i), uint8_t(255 - i), 0};
    // Means of red, green and blue right at the SRCAND threshold of 128.
    p[5] = RGBQUAD {127, 127, 127, 0};
    p[6] = RGBQUAD {128, 128, 128, 0};
    // Unequal channels show that the mean of all three decides, and that it is truncated: 383 / 3
    // is 127.67, which rounding would lift to 128 and so to the other side of the threshold.
    p[8] = RGBQUAD {0, 128, 255, 0};  // 383 / 3 = 127
    p[9] = RGBQUAD {0, 129, 255, 0};  // 384 / 3 = 128
    return p;
}

// Built once at start-up and shared by source and destination bitmaps of 1 and 8 bits, so equal
// indices mean equal colours throughout, and the models below can look colours up here.
const std::array<RGBQUAD, 256> palette = makePalette();

// The 24-bit value expected for an index, packed as readPixel packs a pixel, so the two compare
// directly. Index 200 gives 0x3790C8. The mask keeps a larger value inside the 256 entries.
uint32_t colourOf(uint32_t index)
{
    const RGBQUAD& e = palette[index & 0xFF];
    return uint32_t(e.blue) | uint32_t(e.green) << 8 | uint32_t(e.red) << 16;
}

// Fixture for the stretch tests. SetUp runs before each test body, so the user folders are
// redirected before a test creates its first bitmap, and make builds bitmaps with known content
// for either class.
class StretchTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    // Create must succeed before fill can open the rows, so a failed Create returns here without
    // filling. Depths up to 8 get the shared palette, deeper ones a null palette.
    static void make(TUnionBitmap& image, int32_t w, int32_t h, int bpp, const ValueFn& value)
    {
        ASSERT_TRUE(image.Create(w, h, bpp <= 8 ? palette.data() : nullptr, uint16_t(bpp)));
        fill(image, value);
    }

    // Chosen by the type of the image, so a test can switch between destination kinds while
    // keeping the same arguments.
    static void make(TSarvikBitmap& image, int32_t w, int32_t h, int bpp, const ValueFn& value)
    {
        ASSERT_TRUE(image.Create(w, h, bpp <= 8 ? palette.data() : nullptr, uint16_t(bpp)));
        fill(image, value);
    }

    // A member of the fixture, so it outlives the bitmaps, which are locals of the test body.
    lumora::test::ScratchDir scratch;
};

// The three roads that stretch a union bitmap, each into a fresh destination.
enum class Road { RowsFrom, Copy, CopyToSarvik };

// Stretches the first sw pixels of row 0 onto a new row of dw pixels and returns what arrived. It
// uses EXPECT because the ASSERT macros return without a value, which a function returning a
// vector does not allow.
std::vector<uint32_t> stretchRow(Road road, TUnionBitmap& source, int32_t sw, int32_t dw)
{
    std::vector<uint32_t> out;
    if (road == Road::CopyToSarvik) {
        TSarvikBitmap dest;
        EXPECT_TRUE(dest.Create(dw, 1, palette.data(), 8));
        EXPECT_TRUE(source.StretchCopyToSarvik(dest, 0, 0, dw, 1, 0, 0, sw, 1, gdi::SRCCOPY));
        for (int32_t x = 0; x < dw; ++x)
            out.push_back(pixelAt(dest, x, 0));
        return out;
    }
    // The two remaining roads share this destination and differ in the object that is called: the
    // destination pulls rows in, or the source pushes them out.
    TUnionBitmap dest;
    EXPECT_TRUE(dest.Create(dw, 1, palette.data(), 8));
    if (road == Road::RowsFrom)
        EXPECT_TRUE(dest.StretchRowsFrom(0, 0, dw, 1, source, 0, 0, sw, 1, gdi::SRCCOPY));
    else
        EXPECT_TRUE(source.StretchCopy(dest, 0, 0, dw, 1, 0, 0, sw, 1, gdi::SRCCOPY));
    for (int32_t x = 0; x < dw; ++x)
        out.push_back(pixelAt(dest, x, 0));
    return out;
}

// Source column x holds 10 + x, so each expected list reads as source columns plus 10.
TEST_F(StretchTest, DestinationColumnKTakesSourceColumnTruncKTimesRatio)
{
    TUnionBitmap source;
    make(source, 8, 1, 8, [](int32_t x, int32_t) { return 10 + x; });
    struct Case {
        int32_t sw, dw;
        std::vector<uint32_t> expected;
    };
    // Positions are truncated, not rounded. For 5 to 3 they are 0, 1.67 and 3.33, giving columns
    // 0, 1 and 3, where rounding would pick 2 for the middle one. For 3 to 7, k x 3 / 7 gives 0,
    // 0, 0, 1, 1, 2, 2.
    const Case cases[] = {
        {2, 4, {10, 10, 11, 11}},
        {3, 2, {10, 11}},
        {3, 7, {10, 10, 10, 11, 11, 12, 12}},
        {5, 3, {10, 11, 13}},
        {8, 8, {10, 11, 12, 13, 14, 15, 16, 17}},
    };
    for (const Road road : {Road::RowsFrom, Road::Copy, Road::CopyToSarvik})
        for (const Case& c : cases)
            EXPECT_EQ(stretchRow(road, source, c.sw, c.dw), c.expected) << int(road) << ": " << c.sw << " to " << c.dw;
}

TEST_F(StretchTest, RowsAreSampledLikeColumnsAcrossTileEdges)
{
    // 1000 x 600 spans 3 x 2 tiles; halving must take every second pixel.
    TUnionBitmap source;
    // Each pixel carries its own coordinates, x in the low 12 bits and y above them. 999 stays
    // below 4096 and 599 << 12 fits in 24 bits, so a misplaced pixel names the place it came from.
    make(source, 1000, 600, 24, [](int32_t x, int32_t y) { return uint32_t(x) | uint32_t(y) << 12; });
    TSarvikBitmap half;
    ASSERT_TRUE(half.Create(500, 300, nullptr, 24));
    ASSERT_TRUE(source.StretchCopyToSarvik(half, 0, 0, 500, 300, 0, 0, 1000, 600, gdi::SRCCOPY));
    TUnionBitmap twice;
    ASSERT_TRUE(twice.Create(1000, 600, nullptr, 24));
    // The enlargement reads only the upper left 500 x 300 of the source, so destination pixel
    // (999, 599) takes source pixel (499, 299).
    ASSERT_TRUE(twice.StretchRowsFrom(0, 0, 1000, 600, source, 0, 0, 500, 300, gdi::SRCCOPY));
    // Both accesses stay open for the whole comparison; pixelAt would begin and end one for each
    // of the 600,000 pixels.
    half.BeginLineAccess();
    twice.BeginLineAccess();
    for (int32_t y = 0; y < 600; ++y) {
        const uint8_t* big = twice.ReadLine(y);
        // The reduced bitmap has 300 rows and 500 columns, so it is compared only in the upper
        // left quarter of the loop, and GetRow is not asked for a row past its end.
        const uint8_t* small = y < 300 ? half.GetRow(y) : nullptr;
        for (int32_t x = 0; x < 1000; ++x) {
            ASSERT_EQ(readPixel(big, 24, x), uint32_t(x / 2) | uint32_t(y / 2) << 12) << x << "," << y;
            if (small && x < 500) {
                ASSERT_EQ(readPixel(small, 24, x), uint32_t(2 * x) | uint32_t(2 * y) << 12) << x << "," << y;
            }
        }
    }
    twice.EndLineAccess();
    half.EndLineAccess();
}

TEST_F(StretchTest, FlipsReverseRowsAndMirrorsReverseColumns)
{
    constexpr int32_t w = 6, h = 4;
    TUnionBitmap source;
    // The + 1 keeps every source pixel different from 0, the colour of the destination, so an
    // unwritten pixel cannot pass for a copied one.
    make(source, w, h, 24, [](int32_t x, int32_t y) { return uint32_t(0x100 * y + x + 1); });
    // Positions here are relative to the rectangle. At (0, 0) the flipped image shows 0x301, the
    // start of source row 3, and the mirrored one shows 6, the end of source row 0.
    const auto flipped = [](int32_t x, int32_t y) { return uint32_t(0x100 * (h - 1 - y) + x + 1); };
    const auto mirrored = [](int32_t x, int32_t y) { return uint32_t(0x100 * y + (w - 1 - x) + 1); };
    using Run = std::function<bool(TUnionBitmap&, TSarvikBitmap&)>;
    // Each run receives both destinations and writes to one of them.
    struct Case {
        const char* name;
        Run run;
        ValueFn expected;
    };
    const Case cases[] = {
        {"rows flipped", [&](TUnionBitmap& d, TSarvikBitmap&) { return d.StretchRowsFlippedFrom(1, 1, w, h, source, 0, 0, w, h, gdi::SRCCOPY); }, flipped},
        {"rows mirrored", [&](TUnionBitmap& d, TSarvikBitmap&) { return d.StretchRowsMirroredFrom(1, 1, w, h, source, 0, 0, w, h, gdi::SRCCOPY); }, mirrored},
        {"copy flipped", [&](TUnionBitmap& d, TSarvikBitmap&) { return source.StretchCopyFlipped(d, 1, 1, w, h, 0, 0, w, h, gdi::SRCCOPY); }, flipped},
        {"copy mirrored", [&](TUnionBitmap& d, TSarvikBitmap&) { return source.StretchCopyMirrored(d, 1, 1, w, h, 0, 0, w, h, gdi::SRCCOPY); }, mirrored},
        {"sarvik flipped", [&](TUnionBitmap&, TSarvikBitmap& s) { return source.StretchCopyToSarvikFlipped(s, 1, 1, w, h, 0, 0, w, h, gdi::SRCCOPY); }, flipped},
        {"sarvik mirrored", [&](TUnionBitmap&, TSarvikBitmap& s) { return source.StretchCopyToSarvikMirrored(s, 1, 1, w, h, 0, 0, w, h, gdi::SRCCOPY); }, mirrored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One pixel larger on each side than the rectangle written at (1, 1), so a stretch that is
        // off by one leaves a mark in the border.
        TUnionBitmap dest;
        make(dest, w + 2, h + 2, 24, [](int32_t, int32_t) { return 0u; });
        TSarvikBitmap sarvik;
        make(sarvik, w + 2, h + 2, 24, [](int32_t, int32_t) { return 0u; });
        ASSERT_TRUE(c.run(dest, sarvik));
        // The name decides which destination is inspected, so a case that writes to the memory
        // bitmap must have a name starting with "sarvik".
        const bool toSarvik = std::string(c.name).starts_with("sarvik");
        for (int32_t y = 0; y < h + 2; ++y)
            for (int32_t x = 0; x < w + 2; ++x) {
                const bool inside = x >= 1 && x <= w && y >= 1 && y <= h;
                const uint32_t got = toSarvik ? pixelAt(sarvik, x, y) : pixelAt(dest, x, y);
                EXPECT_EQ(got, inside ? c.expected(x - 1, y - 1) : 0u) << x << "," << y;
            }
    }
}

// The raster operation table, one model per pair of depths; "none" keeps D.
uint32_t modelTable(int destBpp, int sourceBpp, uint32_t op, uint32_t d, uint32_t s)
{
    // The plain operation on 24-bit values. The complement fills all 24 bits, so the narrower
    // depths mask the result again. An operation not listed returns the destination value.
    const auto bytes = [op](uint32_t d, uint32_t s) -> uint32_t {
        switch (op) {
        case gdi::SRCCOPY: return s;
        case gdi::NOTSRCCOPY: return ~s & 0xFFFFFF;
        case gdi::SRCPAINT: return d | s;
        case gdi::SRCAND: return d & s;
        case gdi::SRCINVERT: return d ^ s;
        }
        return d;
    };
    // The key joins both depths, destination first: 24 from 8 is 2408.
    switch (destBpp * 100 + sourceBpp) {
    case 101: return bytes(d, s) & 1;
    // An 8-bit source affects a 1-bit destination under SRCAND only, where an entry with a mean
    // below 128 clears the bit. The other operations leave it alone, and no operation sets it.
    case 108: {
        const RGBQUAD& e = palette[s];
        return (op == gdi::SRCAND && (e.red + e.green + e.blue) / 3 < 128) ? 0 : d;
    }
    // Indices are combined as numbers without looking at their colours: NOTSRCCOPY of index 5
    // stores 250.
    case 808: return bytes(d, s) & 0xFF;
    // A source bit stands for white when set and black when clear, so under SRCAND a clear bit
    // blackens the pixel and a set bit keeps it. SRCPAINT has no effect for this pair.
    case 2401: return op == gdi::SRCPAINT ? d : bytes(d, s ? 0xFFFFFF : 0);
    // Here the index becomes a colour first, and the operation then works on the colour.
    case 2408: return bytes(d, colourOf(s));
    case 2424: return bytes(d, s);
    }
    // Pairs without a case, such as 8 from 24, keep the destination under every operation.
    return d;
}

// What the row stretches do differs from the full table. Between unequal depths only SRCAND of 1
// bit into 24 has an effect, and between equal depths SRCINVERT has none. SRCCOPY from 8 to 24
// bits therefore leaves the destination as it was.
uint32_t modelRowsFrom(int destBpp, int sourceBpp, uint32_t op, uint32_t d, uint32_t s)
{
    if (destBpp == 24 && sourceBpp == 1)
        return op == gdi::SRCAND ? modelTable(24, 1, op, d, s) : d;
    if (destBpp != sourceBpp || op == gdi::SRCINVERT)
        return d;
    return modelTable(destBpp, sourceBpp, op, d, s);
}

// Returns a repeatable scatter of pixel values. The result depends only on position, depth and
// seed, so a test can call the same function again for the value before an operation instead of
// keeping a copy. The unsigned products wrap, which is well defined.
ValueFn valuesFor(int bpp, uint32_t seed)
{
    return [bpp, seed](int32_t x, int32_t y) -> uint32_t {
        const uint32_t v = (uint32_t(x) * 2654435761u + uint32_t(y) * 40503u + seed) >> 7;
        if (bpp == 1)
            return v & 1;
        // Columns 0 to 3 hold indices 5, 6, 7 and 8 for any seed and row, so an 8-bit source has
        // entries on both sides of the SRCAND threshold: 5, 7 and 8 are dark, 6 is not.
        if (bpp == 8)
            return x < 4 ? uint32_t(5 + x) : v & 0xFF;  // entries 5, 6, 8 (7), 9 early on
        return v & 0xFFFFFF;
    };
}

// The roads the raster operation table governs. Besides the plain stretches:
// a mirrored stretch (callers combine with SRCAND and SRCPAINT that way) and
// the 1:1 copy from a memory bitmap, both at columns that do not start a byte.
enum class TableRoad { RowsFrom, Copy, CopyMirrored, CopyToSarvik, FromSarvik };

TEST_F(StretchTest, RasterOperationsFollowTheTableForEveryPairOfDepths)
{
    constexpr int32_t w = 24, h = 3;
    // Bit offsets 5 and 3 differ, so a 1-bit copy has to shift bits across bytes. The copy asks
    // for 24 columns but only 19 fit: destination 5 to 23 takes source 3 to 21.
    constexpr int32_t copyX = 5, copySourceX = 3;  // FromSarvik: destination x takes source x - 2
    // Destination depth first. The last three pairs have no case in modelTable and must leave the
    // destination unchanged.
    const int pairs[][2] = {{1, 1}, {1, 8}, {8, 8}, {24, 1}, {24, 8}, {24, 24}, {8, 24}, {8, 1}, {1, 24}};
    // The last value is none of the five operations the models know, so it must change nothing for
    // any pair.
    const gdi::RasterOp ops[] = {gdi::SRCCOPY, gdi::NOTSRCCOPY, gdi::SRCPAINT, gdi::SRCAND, gdi::SRCINVERT,
        gdi::RasterOp(0x00990066)};
    const TableRoad roads[] = {
        TableRoad::RowsFrom, TableRoad::Copy, TableRoad::CopyMirrored, TableRoad::CopyToSarvik, TableRoad::FromSarvik};
    for (const auto& pair : pairs)
        for (const gdi::RasterOp op : ops)
            for (const TableRoad road : roads) {
                const int destBpp = pair[0], sourceBpp = pair[1];
                SCOPED_TRACE(testing::Message() << destBpp << " from " << sourceBpp << " op " << std::hex << op
                                                << " road " << int(road));
                const ValueFn d0 = valuesFor(destBpp, 17), s0 = valuesFor(sourceBpp, 99);
                TUnionBitmap source;
                TSarvikBitmap memorySource;
                TUnionBitmap dest;
                TSarvikBitmap sarvik;
                const bool toSarvik = road == TableRoad::CopyToSarvik;
                // Only the two bitmaps the road uses are created; the others stay as constructed
                // and are not touched.
                if (toSarvik)
                    make(sarvik, w, h, destBpp, d0);
                else
                    make(dest, w, h, destBpp, d0);
                if (road == TableRoad::FromSarvik)
                    make(memorySource, w, h, sourceBpp, s0);
                else
                    make(source, w, h, sourceBpp, s0);
                bool ok = false;
                switch (road) {
                case TableRoad::RowsFrom: ok = dest.StretchRowsFrom(0, 0, w, h, source, 0, 0, w, h, op); break;
                case TableRoad::Copy: ok = source.StretchCopy(dest, 0, 0, w, h, 0, 0, w, h, op); break;
                case TableRoad::CopyMirrored: ok = source.StretchCopyMirrored(dest, 0, 0, w, h, 0, 0, w, h, op); break;
                case TableRoad::CopyToSarvik: ok = source.StretchCopyToSarvik(sarvik, 0, 0, w, h, 0, 0, w, h, op); break;
                case TableRoad::FromSarvik:
                    ok = dest.CopyRowsFromSarvik(copyX, 0, w, h, memorySource, copySourceX, 0, op);
                    break;
                }
                // Success is required even where the table leaves every pixel alone: the return
                // value tells that the rectangles met, not that something changed.
                ASSERT_TRUE(ok);
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        const uint32_t before = d0(x, y);
                        // Starting from the old value covers the columns left of copyX on the
                        // FromSarvik road, which the copy does not reach. Elsewhere the model
                        // replaces it, with source column 23 - x on the mirrored road.
                        uint32_t expected = before;
                        if (road == TableRoad::RowsFrom)
                            expected = modelRowsFrom(destBpp, sourceBpp, op, before, s0(x, y));
                        else if (road == TableRoad::CopyMirrored)
                            expected = modelTable(destBpp, sourceBpp, op, before, s0(w - 1 - x, y));
                        else if (road != TableRoad::FromSarvik)
                            expected = modelTable(destBpp, sourceBpp, op, before, s0(x, y));
                        else if (x >= copyX)
                            expected = modelTable(destBpp, sourceBpp, op, before, s0(x - copyX + copySourceX, y));
                        const uint32_t got = toSarvik ? pixelAt(sarvik, x, y) : pixelAt(dest, x, y);
                        ASSERT_EQ(got, expected) << x << "," << y;
                    }
            }
}

TEST_F(StretchTest, SrcAndOfAnIndexedSourceClearsBitsUnderDarkEntriesOnly)
{
    // Entries 5 and 8 have a mean of 127, 6 and 9 of 128.
    TUnionBitmap source;
    make(source, 4, 1, 8, [](int32_t x, int32_t) { return std::array<uint32_t, 4> {5, 6, 8, 9}[size_t(x)]; });
    TUnionBitmap dest;
    // All bits start set because SRCAND can only clear them; a zero afterwards proves that the
    // source entry counted as dark.
    make(dest, 4, 1, 1, [](int32_t, int32_t) { return 1u; });
    ASSERT_TRUE(source.StretchCopy(dest, 0, 0, 4, 1, 0, 0, 4, 1, gdi::SRCAND));
    EXPECT_EQ(pixelAt(dest, 0, 0), 0u);
    EXPECT_EQ(pixelAt(dest, 1, 0), 1u);
    EXPECT_EQ(pixelAt(dest, 2, 0), 0u);
    EXPECT_EQ(pixelAt(dest, 3, 0), 1u);
}

TEST_F(StretchTest, FrontEndsCutTheSourceAtTheMatchingEnd)
{
    TUnionBitmap source;
    // Values run from 100 to 138, so they fit in a byte and differ from the 0 of an unwritten
    // destination.
    make(source, 20, 20, 8, [](int32_t x, int32_t y) { return uint32_t(100 + x + y); });
    struct Case {
        const char* name;
        int mode;  // 0 plain, 1 flipped, 2 mirrored
        int32_t d, n, s, m;  // along the axis that is cut
        std::function<int32_t(int32_t)> expected;  // source position of destination position
    };
    // An enlargement by 2 whose first 10 destination pixels lie before 0 (5
    // source pixels cut), and one that runs 10 pixels past the end of 30.
    const Case cases[] = {
        {"start, plain", 0, -10, 40, 0, 20, [](int32_t j) { return 5 + j / 2; }},
        {"start, mirrored", 2, -10, 40, 0, 20, [](int32_t j) { return (29 - j) / 2; }},
        {"start, flipped", 1, -10, 40, 0, 20, [](int32_t j) { return (29 - j) / 2; }},
        {"end, plain", 0, 20, 20, 0, 10, [](int32_t j) { return (j - 20) / 2; }},
        {"end, mirrored", 2, 20, 20, 0, 10, [](int32_t j) { return 9 - (j - 20) / 2; }},
        {"end, flipped", 1, 20, 20, 0, 10, [](int32_t j) { return 9 - (j - 20) / 2; }},
        // Cuts that do not fall on a source pixel: the source length is cut
        // to trunc(8 - 40 / 12) = 4 from rnd(40 / 12) = 3 on, over the 7
        // destination pixels left, and at the end to rnd(15 x 10 / 20) = 8
        // (on the reversed axis from trunc(15 - 7.5) = 7) over 10.
        {"uneven start, plain", 0, -5, 12, 0, 8, [](int32_t j) { return 3 + j * 4 / 7; }},
        {"uneven start, flipped", 1, -5, 12, 0, 8, [](int32_t j) { return (6 - j) * 4 / 7; }},
        {"uneven end, plain", 0, 20, 20, 0, 15, [](int32_t j) { return (j - 20) * 8 / 10; }},
        {"uneven end, mirrored", 2, 20, 20, 0, 15, [](int32_t j) { return 7 + (29 - j) * 8 / 10; }},
    };
    // A cut at the start of a reversed axis removes the end of the source. In "start, plain"
    // destination 0 to 29 shows source 5 to 19; in "start, mirrored" destination 0 shows (29 - 0)
    // / 2 = 14 and 29 shows 0, so columns 15 to 19 are gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flipped cases are cut along y, the plain and mirrored ones along x. The next two
        // lines put the numbers of the case on that axis and an even 20 to 20 on the other.
        const bool rows = c.mode == 1;
        // Along the other axis: one to one over the whole destination.
        TUnionBitmap dest;
        make(dest, 30, 30, 8, [](int32_t, int32_t) { return 0u; });
        TSarvikBitmap sarvik;
        make(sarvik, 30, 30, 8, [](int32_t, int32_t) { return 0u; });
        const int32_t dx = rows ? 0 : c.d, dw = rows ? 20 : c.n, sx = rows ? 0 : c.s, sw = rows ? 20 : c.m;
        const int32_t dy = rows ? c.d : 0, dh = rows ? c.n : 20, sy = rows ? c.s : 0, sh = rows ? c.m : 20;
        // Both front ends get the same arguments, so one expectation has to hold for the union and
        // the memory destination.
        switch (c.mode) {
        case 0:
            ASSERT_TRUE(source.StretchCopy(dest, dx, dy, dw, dh, sx, sy, sw, sh, gdi::SRCCOPY));
            ASSERT_TRUE(source.StretchCopyToSarvik(sarvik, dx, dy, dw, dh, sx, sy, sw, sh, gdi::SRCCOPY));
            break;
        case 1:
            ASSERT_TRUE(source.StretchCopyFlipped(dest, dx, dy, dw, dh, sx, sy, sw, sh, gdi::SRCCOPY));
            ASSERT_TRUE(source.StretchCopyToSarvikFlipped(sarvik, dx, dy, dw, dh, sx, sy, sw, sh, gdi::SRCCOPY));
            break;
        default:
            ASSERT_TRUE(source.StretchCopyMirrored(dest, dx, dy, dw, dh, sx, sy, sw, sh, gdi::SRCCOPY));
            ASSERT_TRUE(source.StretchCopyToSarvikMirrored(sarvik, dx, dy, dw, dh, sx, sy, sw, sh, gdi::SRCCOPY));
            break;
        }
        // The part of the rectangle left inside the 30 pixels: a start of -5 with length 12 leaves
        // 0 to 6, a start of 20 with length 20 leaves 20 to 29.
        const int32_t first = std::max(c.d, 0), last = std::min(c.d + c.n, 30);
        for (int32_t j = 0; j < 30; ++j) {
            // Sample the cut axis at position j, the other axis at 3.
            const int32_t x = rows ? 3 : j, y = rows ? j : 3;
            const bool inside = j >= first && j < last;
            // The axis that is not cut is also not reversed and runs one to one, so position 3
            // there adds exactly 3 to the value. The expected function is called only for
            // positions that survive the cut.
            const uint32_t expected = inside ? uint32_t(100 + 3 + c.expected(j)) : 0u;
            EXPECT_EQ(pixelAt(dest, x, y), expected) << j;
            EXPECT_EQ(pixelAt(sarvik, x, y), expected) << j;
        }
    }
}

TEST_F(StretchTest, NothingLeftAfterClippingFailsAndLeavesTheDestination)
{
    TUnionBitmap source;
    make(source, 20, 20, 8, [](int32_t x, int32_t) { return uint32_t(x); });
    TUnionBitmap dest;
    make(dest, 10, 10, 8, [](int32_t, int32_t) { return 200u; });
    // Column 10 is the first one past a destination 10 wide. The next call ends at -20 + 10 = -10,
    // before column 0.
    EXPECT_FALSE(source.StretchCopy(dest, 10, 0, 5, 5, 0, 0, 5, 5, gdi::SRCCOPY));
    EXPECT_FALSE(source.StretchCopy(dest, -20, 0, 10, 5, 0, 0, 5, 5, gdi::SRCCOPY));
    // Source columns -5 to -1 all lie before the bitmap, and a start of 20 is just past its end.
    // The core has to refuse both, as it is called directly here.
    EXPECT_FALSE(TUnionBitmap::StretchCopyCore(dest, 0, 0, 5, 5, source, -5, 0, 5, 5, gdi::SRCCOPY, 0));
    EXPECT_FALSE(TUnionBitmap::StretchCopyCore(dest, 0, 0, 5, 5, source, 20, 0, 5, 5, gdi::SRCCOPY, 0));
    EXPECT_FALSE(dest.StretchRowsFrom(0, 0, 5, 5, dest, 0, 0, 5, 5, gdi::SRCCOPY));  // one bitmap on both sides
    // Nothing inside the destination fails even for an operation that would change nothing.
    EXPECT_FALSE(dest.StretchRowsFrom(10, 0, 5, 5, source, 0, 0, 5, 5, gdi::SRCINVERT));
    EXPECT_FALSE(dest.StretchRowsFrom(0, 0, 5, 5, source, 20, 0, 5, 5, gdi::SRCINVERT));
    // Checked after all the refused calls together. The source holds only 0 to 19, so a single
    // stray write would replace a 200.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            ASSERT_EQ(pixelAt(dest, x, y), 200u);
    // A negative source start in the core shortens the source.
    ASSERT_TRUE(TUnionBitmap::StretchCopyCore(dest, 0, 0, 4, 1, source, -2, 0, 6, 1, gdi::SRCCOPY, 0));
    // Source columns -2 to 3 shrink to 0 to 3, four pixels over a destination of four, so column 3
    // shows 3.
    EXPECT_EQ(pixelAt(dest, 0, 0), 0u);
    EXPECT_EQ(pixelAt(dest, 3, 0), 3u);
}

TEST_F(StretchTest, RowStretchWritesOnlyInsideBothBitmaps)
{
    TUnionBitmap source;
    make(source, 50, 10, 8, [](int32_t x, int32_t) { return uint32_t(x); });
    TUnionBitmap dest;
    make(dest, 100, 10, 8, [](int32_t, int32_t) { return 255u; });
    // Destination column x takes source (x + 50) / 4; rows past either bitmap are skipped.
    ASSERT_TRUE(dest.StretchRowsFrom(-50, -5, 200, 40, source, 0, 0, 50, 10, gdi::SRCCOPY));
    // The ratio stays that of the full rectangle although a quarter of it lies left of the bitmap:
    // column 0 takes 50 x 50 / 200 = 12 and column 99 takes 149 / 4 = 37. Row 9 is row 14 of the
    // rectangle and falls on source row 3.
    for (int32_t x = 0; x < 100; ++x)
        ASSERT_EQ(pixelAt(dest, x, 9), x < 150 ? uint32_t((x + 50) / 4) : 255u) << x;
    // An absurd width maps a handful of columns, not a table of a billion.
    ASSERT_TRUE(dest.StretchRowsFrom(0, 0, 1 << 30, 1, source, 0, 0, 50, 1, gdi::SRCCOPY));
    // 99 x 50 / 2^30 truncates to 0. The previous stretch left 37 here, so the value also shows
    // that the column was written.
    EXPECT_EQ(pixelAt(dest, 99, 0), 0u);
}

TEST_F(StretchTest, RowStretchIsUndoableTileByTile)
{
    TUnionBitmap source;
    make(source, 40, 40, 8, [](int32_t, int32_t) { return 9u; });
    TUnionBitmap dest;
    make(dest, 1000, 600, 8, [](int32_t, int32_t) { return 3u; });
    // The step begins after make, so the undo below returns to the filled bitmap and not to an
    // empty one.
    dest.UndoManager->BeginStep(0);
    ASSERT_TRUE(dest.StretchRowsFrom(470, 10, 20, 20, source, 0, 0, 40, 40, gdi::SRCCOPY));
    // The rectangle covers columns 470 to 489 and so lies on both sides of the tile edge at 480.
    // Tiles are counted along the row, three to a row, so tile 3 lies below tile 0.
    EXPECT_EQ(dest.TileStates[0][0].Captured, 1);
    EXPECT_EQ(dest.TileStates[0][1].Captured, 1);
    EXPECT_EQ(dest.TileStates[0][2].Captured, 0);  // not under the rectangle
    EXPECT_EQ(dest.TileStates[0][3].Captured, 0);
    EXPECT_EQ(pixelAt(dest, 485, 20), 9u);
    ASSERT_TRUE(dest.UndoManager->Undo());
    // One pixel from each captured tile, so restoring only one of them would fail.
    EXPECT_EQ(pixelAt(dest, 485, 20), 3u);
    EXPECT_EQ(pixelAt(dest, 470, 10), 3u);
}

TEST_F(StretchTest, CopyRowsFromSarvikClipsAndConvertsDepths)
{
    TSarvikBitmap source;
    make(source, 30, 10, 8, [](int32_t x, int32_t y) { return uint32_t(x + 10 * y); });
    TUnionBitmap dest;
    make(dest, 600, 500, 24, [](int32_t, int32_t) { return 0x010101u; });
    // A negative destination x moves the source start by as much.
    ASSERT_TRUE(dest.CopyRowsFromSarvik(-5, 475, 20, 10, source, 2, 0, gdi::SRCCOPY));
    // Cutting 5 columns moves the source start from 2 to 7 and leaves 15 of the 20 columns, so
    // columns 15 to 19 keep the background. Rows 475 and 484 are the first and last copied;
    // destination (0, 475) shows the colour of index 7.
    for (int32_t x = 0; x < 20; ++x)
        for (const int32_t y : {475, 484})
            EXPECT_EQ(pixelAt(dest, x, y), x < 15 ? colourOf(uint32_t(x + 7 + 10 * (y - 475))) : 0x010101u) << x;
    // Near the image's corner, across four tiles, cut to the image.
    TSarvikBitmap colour;
    make(colour, 200, 40, 24, [](int32_t x, int32_t y) { return uint32_t(x << 8 | y); });
    ASSERT_TRUE(dest.CopyRowsFromSarvik(470, 470, 200, 40, colour, 0, 0, gdi::SRCINVERT));
    // Source pixel (0, 0) is 0, and an exclusive or with 0 keeps the background. Of the 200 x 40
    // pixels asked for, 130 x 30 fit, so the corner (599, 499) takes source pixel (129, 29).
    EXPECT_EQ(pixelAt(dest, 470, 470), 0x010101u);
    EXPECT_EQ(pixelAt(dest, 599, 499), (uint32_t(129 << 8 | 29)) ^ 0x010101u);
    EXPECT_EQ(pixelAt(dest, 485, 481), (uint32_t(15 << 8 | 11)) ^ 0x010101u);

    // A negative source start is refused, while a negative destination start is cut. The other
    // refusals leave no columns: a source start at its width of 30, a destination start at its
    // width of 600, and 10 columns starting at -10.
    EXPECT_FALSE(dest.CopyRowsFromSarvik(0, 0, 10, 10, source, -1, 0, gdi::SRCCOPY));
    EXPECT_FALSE(dest.CopyRowsFromSarvik(0, 0, 10, 10, source, 30, 0, gdi::SRCCOPY));
    EXPECT_FALSE(dest.CopyRowsFromSarvik(600, 0, 10, 10, source, 0, 0, gdi::SRCCOPY));
    EXPECT_FALSE(dest.CopyRowsFromSarvik(-10, 0, 10, 10, source, 0, 0, gdi::SRCCOPY));
}

// Every pixel of a bitmap, row by row.
using Pixels = std::vector<std::vector<uint32_t>>;

// Reads a whole bitmap under one line access, so large results can be compared without opening an
// access for each pixel.
template <class Bitmap>
Pixels pixelsOf(Bitmap& image)
{
    Pixels out;
    EXPECT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* row = nullptr;
        // The choice has to be made at compile time, because the two classes name their row reader
        // differently and the branch not taken would not compile.
        if constexpr (std::is_same_v<Bitmap, TUnionBitmap>)
            row = image.ReadLine(y);
        else
            row = image.GetRow(y);
        out.emplace_back();
        for (int32_t x = 0; x < image.Width; ++x)
            out.back().push_back(readPixel(row, image.BitsPerPixel, x));
    }
    image.EndLineAccess();
    return out;
}

// Destination rectangle, then source rectangle, in the order in which the stretch functions take
// them.
struct StretchRect {
    int32_t dx, dy, dw, dh, sx, sy, sw, sh;
};

// The reference: the source position of destination index i along one axis,
// trunc(s + k x m / n) worked out exactly, k counted from the far end on a
// reversed axis.
int32_t referenceSource(int32_t s, int32_t m, int32_t n, int32_t i, bool reversed)
{
    // On a reversed axis the last destination index has k = 0 and so takes the source start.
    const int64_t k = reversed ? n - 1 - i : i;
    // Multiplying before the one division keeps the position exact, and 64 bits leave room for the
    // products. With s = 3, m = 7, n = 21 and i = 20 it is (63 + 140) / 21 = 9 after truncation;
    // reversed, the same index gives 63 / 21 = 3.
    return int32_t((int64_t(s) * n + k * m) / n);
}

// The nine stretches by destination kind and mode (0 plain, 1 flipped, 2 mirrored).
enum class Into { RowsFrom, Union, Sarvik };

// Passes one rectangle to the function chosen by kind and mode. Only the destination named by into
// is used, so the other one may be left uncreated. A mode other than 1 or 2 means plain.
bool stretchInto(Into into, int mode, TUnionBitmap& source, TUnionBitmap& dest, TSarvikBitmap& sarvik,
    const StretchRect& r, gdi::RasterOp op)
{
    switch (into) {
    case Into::RowsFrom:
        if (mode == 1)
            return dest.StretchRowsFlippedFrom(r.dx, r.dy, r.dw, r.dh, source, r.sx, r.sy, r.sw, r.sh, op);
        if (mode == 2)
            return dest.StretchRowsMirroredFrom(r.dx, r.dy, r.dw, r.dh, source, r.sx, r.sy, r.sw, r.sh, op);
        return dest.StretchRowsFrom(r.dx, r.dy, r.dw, r.dh, source, r.sx, r.sy, r.sw, r.sh, op);
    case Into::Union:
        if (mode == 1)
            return source.StretchCopyFlipped(dest, r.dx, r.dy, r.dw, r.dh, r.sx, r.sy, r.sw, r.sh, op);
        if (mode == 2)
            return source.StretchCopyMirrored(dest, r.dx, r.dy, r.dw, r.dh, r.sx, r.sy, r.sw, r.sh, op);
        return source.StretchCopy(dest, r.dx, r.dy, r.dw, r.dh, r.sx, r.sy, r.sw, r.sh, op);
    case Into::Sarvik:
        if (mode == 1)
            return source.StretchCopyToSarvikFlipped(sarvik, r.dx, r.dy, r.dw, r.dh, r.sx, r.sy, r.sw, r.sh, op);
        if (mode == 2)
            return source.StretchCopyToSarvikMirrored(sarvik, r.dx, r.dy, r.dw, r.dh, r.sx, r.sy, r.sw, r.sh, op);
        return source.StretchCopyToSarvik(sarvik, r.dx, r.dy, r.dw, r.dh, r.sx, r.sy, r.sw, r.sh, op);
    }
    return false;
}

TEST_F(StretchTest, EveryStretchMatchesTheNearestNeighbourReference)
{
    // Rectangles inside both bitmaps, so no clipping applies: enlargements,
    // reductions and uneven ratios, across the tile edge at column 480 and
    // starting inside a byte on 1 bit.
    const StretchRect cases[] = {
        {470, 2, 21, 9, 3, 1, 7, 3},
        {475, 3, 13, 5, 2, 2, 33, 9},
        {3, 0, 17, 20, 5, 0, 17, 12},
        {501, 7, 11, 4, 0, 4, 40, 8},
        {9, 5, 1, 1, 39, 11, 1, 1},
        // Long 1:1 runs, forwards and backwards, moved as whole runs of bytes.
        {461, 1, 37, 3, 2, 4, 37, 3},
        {0, 12, 40, 5, 0, 7, 40, 5},
    };
    // Wide enough for the tile edge at 480 and for the rectangle that ends at column 512; the
    // third rectangle fills all 20 rows.
    constexpr int32_t destWidth = 520, destHeight = 20;
    for (const int bpp : {1, 8, 24}) {
        TUnionBitmap source;
        make(source, 40, 12, bpp, valuesFor(bpp, 99));
        // Read once for each depth and used for all 63 combinations of destination, mode and
        // rectangle, since a stretch only reads its source.
        const Pixels from = pixelsOf(source);
        const ValueFn background = valuesFor(bpp, 17);
        for (const Into into : {Into::RowsFrom, Into::Union, Into::Sarvik})
            for (const int mode : {0, 1, 2})
                for (const StretchRect& r : cases) {
                    SCOPED_TRACE(testing::Message() << bpp << " bpp, into " << int(into) << ", mode " << mode
                                                    << ", at " << r.dx << "," << r.dy);
                    TUnionBitmap dest;
                    TSarvikBitmap sarvik;
                    if (into == Into::Sarvik)
                        make(sarvik, destWidth, destHeight, bpp, background);
                    else
                        make(dest, destWidth, destHeight, bpp, background);
                    ASSERT_TRUE(stretchInto(into, mode, source, dest, sarvik, r, gdi::SRCCOPY));
                    const Pixels got = into == Into::Sarvik ? pixelsOf(sarvik) : pixelsOf(dest);
                    for (int32_t y = 0; y < destHeight; ++y)
                        for (int32_t x = 0; x < destWidth; ++x) {
                            // Position inside the rectangle. The whole destination is compared, so
                            // pixels outside must still hold the background, including the
                            // neighbours that share a byte with the rectangle on 1 bit.
                            const int32_t i = x - r.dx, j = y - r.dy;
                            const bool inside = i >= 0 && i < r.dw && j >= 0 && j < r.dh;
                            const uint32_t expected = inside
                                ? from[size_t(referenceSource(r.sy, r.sh, r.dh, j, mode == 1))]
                                      [size_t(referenceSource(r.sx, r.sw, r.dw, i, mode == 2))]
                                : background(x, y);
                            ASSERT_EQ(got[size_t(y)][size_t(x)], expected) << x << "," << y;
                        }
                }
    }
}

TEST_F(StretchTest, WritesIntoAUnionBitmapCaptureTheirTilesAndReadsCaptureNone)
{
    // The destination spans 3 x 2 tiles; the rectangle at (470, 10) meets
    // tiles 0 and 1 only.
    using Write = std::function<bool(TUnionBitmap& dest, TUnionBitmap& source, TSarvikBitmap& memory)>;
    const struct {
        const char* name;
        Write write;
    } cases[] = {
        {"rows flipped", [](TUnionBitmap& d, TUnionBitmap& s, TSarvikBitmap&) {
             return d.StretchRowsFlippedFrom(470, 10, 20, 20, s, 0, 0, 40, 40, gdi::SRCCOPY); }},
        {"copy", [](TUnionBitmap& d, TUnionBitmap& s, TSarvikBitmap&) {
             return s.StretchCopy(d, 470, 10, 20, 20, 0, 0, 40, 40, gdi::SRCCOPY); }},
        {"copy mirrored, and", [](TUnionBitmap& d, TUnionBitmap& s, TSarvikBitmap&) {
             return s.StretchCopyMirrored(d, 470, 10, 20, 20, 0, 0, 40, 40, gdi::SRCAND); }},
        {"core", [](TUnionBitmap& d, TUnionBitmap& s, TSarvikBitmap&) {
             return TUnionBitmap::StretchCopyCore(d, 470, 10, 20, 20, s, 0, 0, 40, 40, gdi::SRCCOPY, 1); }},
        {"from memory bitmap", [](TUnionBitmap& d, TUnionBitmap&, TSarvikBitmap& m) {
             return d.CopyRowsFromSarvik(470, 10, 20, 20, m, 0, 0, gdi::SRCCOPY); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TUnionBitmap source;
        make(source, 40, 40, 8, [](int32_t, int32_t) { return 9u; });
        TSarvikBitmap memory;
        make(memory, 40, 40, 8, [](int32_t, int32_t) { return 9u; });
        TUnionBitmap dest;
        // 11 & 9 is 9, so the SRCAND case ends with the same index as the copies, and one
        // expectation serves all the cases.
        make(dest, 1000, 600, 8, [](int32_t, int32_t) { return 11u; });
        // The source gets an open step as well; without one, finding no captured tile there would
        // prove nothing about reading.
        source.UndoManager->BeginStep(0);
        dest.UndoManager->BeginStep(0);
        ASSERT_TRUE(c.write(dest, source, memory));
        for (size_t tile = 0; tile < 6; ++tile)
            EXPECT_EQ(dest.TileStates[0][tile].Captured, tile < 2 ? 1 : 0) << tile;
        EXPECT_EQ(source.TileStates[0][0].Captured, 0);
        EXPECT_EQ(pixelAt(dest, 485, 20), 9u);
        // A pixel on each side of column 480 is checked after the undo, so both captured tiles
        // have to come back.
        ASSERT_TRUE(dest.UndoManager->Undo());
        EXPECT_EQ(pixelAt(dest, 485, 20), 11u);
        EXPECT_EQ(pixelAt(dest, 470, 10), 11u);
    }
    // A stretch into a memory bitmap only reads the union bitmap.
    TUnionBitmap source;
    make(source, 1000, 600, 8, [](int32_t x, int32_t) { return uint32_t(x & 0xFF); });
    source.UndoManager->BeginStep(0);
    TSarvikBitmap thumbnail;
    ASSERT_TRUE(thumbnail.Create(100, 60, palette.data(), 8));
    ASSERT_TRUE(TUnionBitmap::StretchCopyToSarvikCore(thumbnail, 0, 0, 100, 60, source, 0, 0, 1000, 600, gdi::SRCCOPY, 0));
    // Column 7 of 100 takes source column 7 x 1000 / 100 = 70, whose value is 70.
    EXPECT_EQ(pixelAt(thumbnail, 7, 3), 70u);
    for (size_t tile = 0; tile < 6; ++tile)
        EXPECT_EQ(source.TileStates[0][tile].Captured, 0) << tile;
}

TEST_F(StretchTest, CombineRowsEndsTheAccessItBeganWhenTheOtherSideCannotBegin)
{
    TUnionBitmap image;
    make(image, 10, 4, 8, [](int32_t, int32_t) { return 7u; });
    TSarvikBitmap unallocated;  // its line access cannot begin
    // Counts the rows handed to the combining function; it has to stay 0, as no row may be
    // combined unless both sides have begun.
    int combined = 0;
    const auto sameRow = [](int32_t j) { return j; };
    const auto count = [&combined](uint8_t*, const uint8_t*) { ++combined; };
    EXPECT_FALSE(rowcopy::CombineRows(
        rowcopy::UnionSpanRows {image, 0, 10}, rowcopy::SarvikRows {unallocated}, 0, 4, sameRow, count));
    // The same pair with the sides exchanged, so the result holds whichever side is begun first.
    EXPECT_FALSE(rowcopy::CombineRows(
        rowcopy::SarvikRows {unallocated}, rowcopy::UnionSpanRows {image, 0, 10}, 0, 4, sameRow, count));
    EXPECT_EQ(combined, 0);
    // A count left above 0 would mean an access was begun and not ended. Together with the empty
    // line buffer it shows that the union bitmap is back in its state before the calls.
    EXPECT_EQ(image.LineAccessCount, 0);
    EXPECT_TRUE(image.LineBufferMemory.empty());
}

} // namespace
