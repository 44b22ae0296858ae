// The private clipboard block: its bytes for palette and full-colour copies
// with and without a work area, the round trip through the offscreen
// clipboard with its palette merge, the readers' mask rules per display
// mode, the older layouts, pictures from other programs, and blocks that
// lie about themselves.
#include "colour/Palette.h"
#include "files/SarvikClipboard.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmap.h"

#include "DesignTestSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPolygon>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace clipboardblocktest {

using designtest::Design;

// Nearly every design here is this size, and most checks pass it as the largest width and height a
// block may have, so a block of 13 by 9 already counts as too large.
constexpr int32_t W = 12, H = 9;

// Puts the value together byte by byte, so it neither depends on the host's byte order nor needs
// an aligned offset. It checks no bounds: callers first assert a size that covers at + 4.
uint32_t u32At(const QByteArray& b, qsizetype at)
{
    // The unsigned view matters: a plain char of 0x80 or more could be negative, and its sign bits
    // would spill into the upper bytes of the sum.
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Little-endian block assembly for hand-made blocks.
struct Bytes {
    // The block so far. Each appender returns the object itself, so calls can be chained in the
    // order of the bytes.
    QByteArray b;
    Bytes& u8(uint8_t v) { b.append(char(v)); return *this; }
    // Low byte first, and u32 builds on it with the low half first: 0x7C00 goes out as 00 7C, and
    // 0x00302010 as 10 20 30 00.
    Bytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    Bytes& zeros(int n) { b.append(QByteArray(n, '\0')); return *this; }
    Bytes& raw(const QByteArray& more) { b.append(more); return *this; }
    // version, stamp, bpp, width, height, count, masked; then the size field
    // unless version 0.
    Bytes& header(uint8_t version, int32_t stamp, int32_t bpp, int32_t w, int32_t h, int32_t count, uint8_t masked)
    {
        // Fixes the offsets used throughout: version at 0, stamp at 4, depth at 8, width at 12,
        // height at 16, count at 20 and the masked flag at 24. The zeros after version and flag
        // keep the fields on multiples of four, and the header ends at 28, where a version 0 block
        // goes straight on with its records.
        u8(version).zeros(3).u32(uint32_t(stamp)).u32(uint32_t(bpp)).u32(uint32_t(w)).u32(uint32_t(h));
        return u32(uint32_t(count)).u8(masked).zeros(3);
    }
};

// Bounds are 8 by 7 pixels from (2, 1). The corners of those bounds lie outside the shape, so a
// copy of it has pixels on both sides of the mask.
QRegion ellipse()
{
    return QRegion(QRect(2, 1, 8, 7), QRegion::Ellipse);
}

// Shared helpers for building designs, wrapping them as the source or target of a copy, and
// filling the clipboard. They keep no state between calls apart from the application's clipboard,
// which each test fills itself before it reads from it.
struct ClipboardBlock : ::testing::Test, designtest::Folders {
    // The seed is handed on to create, and use becomes the palette's use colour, behind which
    // pasted colours are added. With use 10, for instance, the first added colour becomes entry
    // 11.
    std::unique_ptr<Design> design(uint16_t bpp, int use = 3, int seed = 1)
    {
        auto d = std::make_unique<Design>();
        d->create(W, H, bpp, seed);
        d->palette.SetUseColor(uint16_t(use));
        return d;
    }
    // Holds pointers into the design, so the design must outlive it. It is built anew for each
    // copy, which picks up whatever image the document has at that moment.
    static TClipboardSource source(Design& d)
    {
        return TClipboardSource { d.document.Image(), &d.palette, &d.workArea };
    }
    // The palette is borrowed, not copied: a paste that succeeds changes the design's own palette.
    // Tests that need an untouched palette therefore make a new design for each case.
    static TPasteTarget target(Design& d, uint8_t mode = 0)
    {
        TPasteTarget t;
        t.Palette = &d.palette;
        t.ShowMode = mode;
        return t;
    }
    // Writes entries 1 to count one after the other, as a version 2 block stores them. Entry 0 is
    // left out, so a stored pixel value of 1 means the first record and a value of 0 has no record
    // at all.
    static QByteArray colourData(const TPalette& palette, int count)
    {
        QByteArray out;
        for (int i = 1; i <= count; ++i)
            palette.GetColorData(i).WriteToBuffer(out);
        return out;
    }
    // Either pointer may be null, which leaves that format out. The clipboard takes ownership of
    // the new data and drops what it held, so a mimeData pointer fetched earlier must not be used
    // after this call.
    static void putOnClipboard(const QByteArray* block, const QImage* picture)
    {
        auto* data = new QMimeData;
        if (block)
            data->setData(QLatin1String(LumoraClipboardMime), *block);
        if (picture) {
            // The picture travels as encoded PNG bytes, so the reader has to decode it just as it
            // would one placed by another program. The buffer writes straight into png, which is
            // complete once save returns.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture->save(&buffer, "PNG");
            data->setData(QStringLiteral("image/png"), png);
        }
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

// ---- the bytes of a copy ------------------------------------------------------------------------

TEST_F(ClipboardBlock, PaletteAndFullColourBlocksHoldTheirBytesMaskedAndUnmasked)
{
    // A rectangular work area is copied without reading its mask: its bytes
    // must still be those of the area.
    struct Case {
        // Depth of the design, and with it the layout of the block: one index byte per pixel at 8,
        // three colour bytes at 24.
        uint16_t bpp;
        QRegion area;  // empty: no work area
        bool masked() const { return !area.isEmpty(); }
    };
    // Its bounds are the region itself, so no pixel in the copied rectangle lies outside. The
    // block must still carry the masked flag, and at 24 bits its mask rows must be there with no
    // bit set.
    const QRegion rectangle(3, 2, 7, 5);
    const Case cases[] = { { 8, {} }, { 8, ellipse() }, { 8, rectangle }, { 24, {} }, { 24, ellipse() },
        { 24, rectangle } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, " << c.area.rectCount() << " rectangles");
        auto d = design(c.bpp);
        if (c.masked())
            d->select(c.area);
        // A copy covers the bounding rectangle of the work area, or the whole image without one.
        // All positions in the block count from this rectangle's top left corner.
        const QRect rect = c.masked() ? c.area.boundingRect() : QRect(0, 0, W, H);
        QByteArray block;
        // The stamp has four different bytes, so a swapped byte order would show up in the check
        // at offset 4.
        ASSERT_EQ(BuildClipboardBlock(source(*d), 0x12345678, block), 0u);
        const QByteArray colours = c.bpp == 8 ? colourData(d->palette, 3) : QByteArray();
        const qsizetype maskRow = ClipboardMaskRowBytes(rect.width());
        // Gives the bytes each image row adds to the block, not a layout row: pixel rows are
        // packed without padding and all come first, then all mask rows. For the ellipse, 8 pixels
        // wide and 7 high, the mask starts at 32 + 8 * 3 * 7 = 200.
        const qsizetype fullColourRow = rect.width() * 3 + (c.masked() ? maskRow : 0);
        // An 8-bit block is the same size with and without a mask of equal bounds, because it
        // stores no mask rows: pixels outside are written as index 0 instead. The whole design
        // takes 32 bytes, the colour data and 12 * 9 = 108 index bytes.
        const qsizetype expectedSize = c.bpp == 8 ? 32 + colours.size() + rect.width() * rect.height()
                                                  : 32 + rect.height() * fullColourRow;
        ASSERT_EQ(block.size(), expectedSize);
        EXPECT_EQ(uint8_t(block[0]), 2);
        EXPECT_EQ(u32At(block, 4), 0x12345678u);
        EXPECT_EQ(u32At(block, 8), uint32_t(c.bpp));
        EXPECT_EQ(u32At(block, 12), uint32_t(rect.width()));
        EXPECT_EQ(u32At(block, 16), uint32_t(rect.height()));
        EXPECT_EQ(uint8_t(block[24]), c.masked() ? 1 : 0);
        // The field at 28 changes its meaning with the depth. At 8 bits it is the length of the
        // colour data that follows; at 24 bits it is the colour of entry 1, which a paste may
        // treat as transparent, and the pixels start right behind it.
        if (c.bpp == 8) {
            EXPECT_EQ(u32At(block, 20), 3u);
            EXPECT_EQ(u32At(block, 28), uint32_t(colours.size()));
            EXPECT_EQ(block.mid(32, colours.size()), colours);
        } else {
            EXPECT_EQ(u32At(block, 28), d->palette.GetColorRef(1));
        }
        TUnionBitmap& image = *d->document.Image();
        const int bytes = c.bpp / 8;
        const qsizetype pixels = c.bpp == 8 ? 32 + colours.size() : 32;
        const QRegion& region = c.area;
        // ReadLine is used between BeginLineAccess and EndLineAccess, and its rows are those of
        // the image, not of the copy. Hence the offset by rect.top() here and by at.x() when
        // indexing the line.
        image.BeginLineAccess();
        for (int32_t y = 0; y < rect.height(); ++y) {
            const uint8_t* line = image.ReadLine(rect.top() + y);
            for (int32_t x = 0; x < rect.width(); ++x) {
                const QPoint at(rect.left() + x, rect.top() + y);
                const bool inside = !c.masked() || region.contains(at);
                for (int k = 0; k < bytes; ++k) {
                    // Only the 8-bit copy clears pixels outside the area. A 24-bit copy keeps
                    // their colours and leaves it to the mask bits to hide them.
                    const uint8_t want = c.bpp == 8 && !inside ? 0 : line[at.x() * bytes + k];
                    ASSERT_EQ(uint8_t(block[pixels + (y * rect.width() + x) * bytes + k]), want)
                        << at.x() << "," << at.y();
                }
                // A set bit means outside the area, and the leftmost pixel sits in the highest
                // bit. For x = 10 that is byte 1, shifted right by 7 - 2 = 5.
                if (c.bpp == 24 && c.masked()) {
                    const auto* maskRowBytes = reinterpret_cast<const uint8_t*>(
                        block.constData() + pixels + rect.width() * 3 * rect.height() + y * maskRow);
                    const bool set = (maskRowBytes[x >> 3] >> (7 - (x & 7))) & 1;
                    ASSERT_EQ(set, !inside) << at.x() << "," << at.y();
                }
            }
        }
        image.EndLineAccess();
        // A second copy of the same area differs in the stamp alone.
        QByteArray again;
        ASSERT_EQ(BuildClipboardBlock(source(*d), 7, again), 0u);
        // Comparing from offset 8 skips the version with its filler and the stamp at 4 to 7.
        // Everything that describes or holds the picture has to repeat exactly.
        EXPECT_EQ(again.mid(8), block.mid(8));
    }
}

// Rows of a copy come straight out of the image's tiles: an area across
// tile edges (480 pixels) keeps every byte, inside and outside the mask.
TEST_F(ClipboardBlock, CopiesAcrossTileEdgesKeepEveryByte)
{
    // Covers x 430 to 530 and y 20 to 519, so it crosses the tile edge at 480 in both directions.
    // The whole copy of 1000 by 530 spans three tile columns and two tile rows.
    const QRegion region(QRect(430, 20, 101, 500), QRegion::Ellipse);
    for (const uint16_t bpp : { uint16_t(8), uint16_t(24) }) {
        for (const bool masked : { false, true }) {
            SCOPED_TRACE(testing::Message() << bpp << (masked ? " masked" : " whole"));
            Design d;
            d.create(1000, 530, bpp, 3);
            d.palette.SetUseColor(3);
            if (masked)
                d.select(region);
            const QRect rect = masked ? region.boundingRect() : QRect(0, 0, 1000, 530);
            QByteArray block;
            ASSERT_EQ(BuildClipboardBlock(source(d), 1, block), 0u);
            const int bytes = bpp / 8;
            // The pixels start behind the colour records at 8 bits and right behind the 32 byte
            // header at 24 bits.
            const qsizetype pixels = 32 + (bpp == 8 ? colourData(d.palette, 3).size() : 0);
            // A lower bound is enough here, because a masked 24-bit block has its mask rows behind
            // the pixels. The check keeps the row reads below inside the block.
            ASSERT_GE(block.size(), pixels + qsizetype(rect.width()) * rect.height() * bytes);
            TUnionBitmap& image = *d.document.Image();
            image.BeginLineAccess();
            for (int32_t y = 0; y < rect.height(); ++y) {
                const uint8_t* line = image.ReadLine(rect.top() + y);
                // Widened before multiplying, and without any padding between rows: a masked row
                // of 101 pixels takes 101 or 303 bytes.
                const auto* row = reinterpret_cast<const uint8_t*>(block.constData() + pixels)
                    + qsizetype(y) * rect.width() * bytes;
                for (int32_t x = 0; x < rect.width(); ++x) {
                    const QPoint at(rect.left() + x, rect.top() + y);
                    // As in the small copies, index 0 replaces what lies outside the mask at 8
                    // bits only; 24-bit pixels are compared with the image even where the mask
                    // hides them.
                    const bool cleared = bpp == 8 && masked && !region.contains(at);
                    for (int k = 0; k < bytes; ++k)
                        ASSERT_EQ(row[x * bytes + k], cleared ? 0 : line[at.x() * bytes + k])
                            << at.x() << "," << at.y();
                }
            }
            image.EndLineAccess();
        }
    }
}

// A copy without a work area adds the private block to what the clipboard already holds and places
// no picture. A copy with one replaces the contents, so the earlier text is gone and a PNG stands
// beside the block.
TEST_F(ClipboardBlock, WorkAreaCopyPlacesThePictureWithBlackOutsideAndWholeCopyKeepsOtherFormats)
{
    auto d = design(8);
    auto* held = new QMimeData;
    held->setText(QStringLiteral("kept"));
    QGuiApplication::clipboard()->setMimeData(held);
    ASSERT_EQ(SaveBlockToClipboard(source(*d), true, 1), 0u);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(data->hasFormat(QLatin1String(LumoraClipboardMime)));
    EXPECT_EQ(data->text(), "kept");
    EXPECT_FALSE(data->hasFormat(QStringLiteral("image/png")));

    d->select(ellipse());
    ASSERT_EQ(SaveBlockToClipboard(source(*d), true, 2), 0u);
    // Fetched again, since the second copy put new data on the clipboard and the old pointer may
    // be dead.
    data = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(data->hasText());
    const QImage picture = QImage::fromData(data->data(QStringLiteral("image/png")));
    ASSERT_EQ(picture.size(), ellipse().boundingRect().size());
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));  // outside the ellipse
    // Picture position (4, 3) is design position (6, 4), because the ellipse's bounds begin at (2,
    // 1). It lies well inside the shape, so it shows the palette colour of that pixel.
    const QRgb centre = picture.pixel(4, 3);
    const QRgb want = d->palette.GetColorData(designtest::pixel8(*d->document.Image(), 6, 4)).GetColorRef();
    // A colour reference has red in its lowest byte and blue in bits 16 to 23, the reverse of
    // QRgb, so the channels are compared one by one.
    EXPECT_EQ(qRed(centre), int(want & 0xFF));
    EXPECT_EQ(qBlue(centre), int((want >> 16) & 0xFF));
}

// ---- paste of blocks ------------------------------------------------------------------------------

TEST_F(ClipboardBlock, RoundTripMergesColoursOnceAndAgainAfterAnEdit)
{
    // Use colour 3 puts three entries into the block, but a paste in Normal mode hides index 1.
    // Only entries 2 and 3 have to find a place in the other palette.
    auto from = design(8, 3, 1);
    // Pixels of colours 2 and 3 only.
    TUnionBitmap& image = *from->document.Image();
    // The high byte 0x01 marks the value as a palette index instead of a colour, and the low byte
    // is the index. Colour 3 ends up in the top left corner, at (0, 0), and colour 2 elsewhere, as
    // at (8, 8).
    image.FillRect(0x01000002, 0, 0, W, H);
    image.FillRect(0x01000003, 0, 0, 4, 4);
    from->palette.SetRGB(2, 11, 22, 33);
    from->palette.SetRGB(3, 44, 55, 66);
    ASSERT_EQ(SaveBlockToClipboard(source(*from), true, 77), 0u);

    auto into = design(8, 20, 2);
    TPasteTarget t = target(*into, 1);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // The base is what a stored index is raised by: with 19, index 2 becomes 21 and index 3
    // becomes 22, directly behind use colour 20.
    ASSERT_EQ(ReadClipboardPiece(t, data, 8, W, H), 0u);
    // Normal mode: entries 2..3 land behind use colour 20 at 21, 22.
    EXPECT_EQ(t.PasteColorBase, 19);
    EXPECT_EQ(into->palette.GetUseColor(), 22);
    EXPECT_EQ(into->palette.GetColorRef(21), from->palette.GetColorRef(2));
    EXPECT_EQ(into->palette.GetColorRef(22), from->palette.GetColorRef(3));
    ASSERT_TRUE(t.Image && t.Mask);
    EXPECT_EQ(designtest::pixel8(*t.Image, 0, 0), 22);
    EXPECT_EQ(designtest::pixel8(*t.Image, 8, 8), 21);

    // The same block again adds nothing.
    ASSERT_EQ(ReadClipboardPiece(t, data, 8, W, H), 0u);
    EXPECT_EQ(into->palette.GetUseColor(), 22);
    EXPECT_EQ(designtest::pixel8(*t.Image, 0, 0), 22);

    // An edited added colour makes the next paste add them again.
    into->palette.SetRGB(22, 1, 2, 3);
    ASSERT_EQ(ReadClipboardPiece(t, data, 8, W, H), 0u);
    EXPECT_EQ(into->palette.GetUseColor(), 24);
    EXPECT_EQ(into->palette.GetColorRef(24), from->palette.GetColorRef(3));
    EXPECT_EQ(designtest::pixel8(*t.Image, 0, 0), 24);
}

// The block itself is sound and passes its check; the refusal comes from merging its colours. 240
// + 12 is 252, below 256, and the merge is still refused, so a caller can't count on the last
// entries of the palette being free for a paste.
TEST_F(ClipboardBlock, FullPaletteRefusesTheBlockAndKeepsThePalette)
{
    auto from = design(8, 12);
    QByteArray block;
    ASSERT_EQ(BuildClipboardBlock(source(*from), 1, block), 0u);
    auto into = design(8, 240);
    // Entry 245 lies where the new colours would go, behind 240. A merge that wrote first and gave
    // up later would change it.
    const uint32_t before = into->palette.GetColorRef(245);
    TPasteTarget t = target(*into, 1);
    TClipboardBlockLayout layout;
    // The readers take the layout this check fills in, so it runs before each of them. Its two
    // sizes are the limits for the block's width and height.
    ASSERT_EQ(CheckClipboardBlock(block, W, H, layout), 0u);
    EXPECT_EQ(ReadSarvikFormat8To8(t, block, layout), 0xC0000001u);
    EXPECT_EQ(into->palette.GetUseColor(), 240);
    EXPECT_EQ(into->palette.GetColorRef(245), before);
    EXPECT_FALSE(t.Image);
}

// A paste whose piece cannot be made, after its colours went into the
// palette: they come out again. A piece wider than any bitmap can be stands
// for the memory running out.
TEST_F(ClipboardBlock, APieceThatCannotBeMadeGivesThePaletteBack)
{
    TPalette colours;
    colours.SetRGB(1, 9, 9, 9);
    colours.SetRGB(2, 200, 0, 0);
    colours.SetRGB(3, 0, 200, 0);
    const QByteArray data = colourData(colours, 3);
    // One more than the largest side a bitmap may have, so making the piece is bound to fail while
    // the block stays small: a single row.
    constexpr int32_t wide = kit::MaxSide + 1;
    Bytes b;
    b.header(2, 7, 8, wide, 1, 3, 0).u32(uint32_t(data.size())).raw(data).raw(QByteArray(wide, char(2)));
    auto into = design(8, 10);
    // All 256 entries are noted, not just those up to the use colour, because the added colours go
    // behind it and must be gone again as well.
    std::vector<uint32_t> before;
    for (int i = 0; i < 256; ++i)
        before.push_back(into->palette.GetColorRef(i));
    TPasteTarget t = target(*into);
    TClipboardBlockLayout layout;
    // The block's own size serves as the limit here. With W and H the check would refuse it as too
    // large, and the reader would never reach the point where the piece fails.
    ASSERT_EQ(CheckClipboardBlock(b.b, wide, 1, layout), 0u);
    EXPECT_EQ(ReadSarvikFormat8To8(t, b.b, layout), ErrNoMemory);
    EXPECT_FALSE(t.Image);
    EXPECT_EQ(into->palette.GetUseColor(), 10);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(into->palette.GetColorRef(i), before[size_t(i)]) << "entry " << i;
}

// The lowest end of the palette range. The rules checked are that the use colour comes out as at
// least 1, that the palette has an entry for it, and that the base is not negative.
TEST_F(ClipboardBlock, ABlockOfNoColoursIntoAPaletteOfUseColourZeroLeavesItInRange)
{
    // Made from a palette whose use colour is 0: a block with no colours.
    auto from = design(8, 3);
    from->palette.UseColor = 0;
    QByteArray block;
    ASSERT_EQ(BuildClipboardBlock(source(*from), 1, block), 0u);
    TClipboardBlockLayout layout;
    ASSERT_EQ(CheckClipboardBlock(block, W, H, layout), 0u);
    ASSERT_EQ(layout.Header.ColorCount, 0);
    // A target at 0 is raised to 1, while 1 and 20 stay as they are, since the block brings no
    // colours to add.
    for (const int use : { 0, 1, 20 }) {
        auto into = design(8, 3);
        into->palette.UseColor = uint16_t(use);
        TPasteTarget t = target(*into, 0);
        ASSERT_EQ(ReadSarvikFormat8To8(t, block, layout), 0u) << use;
        EXPECT_EQ(into->palette.GetUseColor(), std::max(use, 1)) << use;
        EXPECT_GT(into->palette.GetColorCount(), into->palette.GetUseColor()) << use;
        // The base is added to stored indices, so a negative one would turn a small index into a
        // value below 0, which wraps to the far end of the palette in a byte.
        EXPECT_GE(t.PasteColorBase, 0) << use;
    }
}

// Two things depend on the mode: which stored indices become transparent, and whether entry 1 is
// added to the palette. The second decides the base, and with it the index the remaining pixels
// get.
TEST_F(ClipboardBlock, DisplayModesDecideWhichIndicesAreTransparent)
{
    // Row of indices 0, 1, 2 in an unmasked block of 3 colours.
    const QByteArray colours = [] {
        TPalette p;
        p.SetRGB(1, 9, 9, 9);
        p.SetRGB(2, 200, 0, 0);
        p.SetRGB(3, 0, 200, 0);
        return colourData(p, 3);
    }();
    Bytes b;
    // The three index bytes are the whole row; block rows have no padding to four bytes.
    b.header(2, 5, 8, 3, 1, 3, 0).u32(uint32_t(colours.size())).raw(colours).u8(0).u8(1).u8(2);
    struct Case {
        uint8_t mode;
        bool mask;
        // Expected indices after the paste. Index 0 never gets the base. Index 2 becomes 12 with
        // base 10, where entry 1 was added, and 11 with base 9, where it was left out; so modes 1
        // and 2 hide the same pixels but number the visible one differently.
        uint8_t pixels[3];
        // In the mask of a pasted piece 255 means transparent and 0 opaque. Mode 0 makes no mask,
        // so its values are not looked at.
        uint8_t maskBytes[3];
    };
    // use colour 10: Off and Gauze see index 1 in use and keep entry 1 (base 10).
    const Case cases[] = {
        { 0, false, { 0, 11, 12 }, {} },
        { 1, true, { 0, 0, 11 }, { 255, 255, 0 } },
        { 2, true, { 0, 0, 12 }, { 255, 255, 0 } },
        { 3, true, { 0, 0, 11 }, { 255, 255, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // A new design for each mode, because the paste before has already added its colours and
        // moved the use colour.
        auto into = design(8, 10);
        TPasteTarget t = target(*into, c.mode);
        TClipboardBlockLayout layout;
        ASSERT_EQ(CheckClipboardBlock(b.b, W, H, layout), 0u);
        ASSERT_EQ(ReadSarvikFormat8To8(t, b.b, layout), 0u);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(designtest::pixel8(*t.Image, x, 0), c.pixels[x]) << x;
        ASSERT_EQ(bool(t.Mask), c.mask);
        for (int x = 0; c.mask && x < 3; ++x)
            EXPECT_EQ(designtest::pixel8(*t.Mask, x, 0), c.maskBytes[x]) << x;
    }
}

// A piece over several tiles (480 pixels), the last column narrower than a
// tile and its rows padded: every pixel and mask byte lands in its tile and
// the padding stays 0, with and without a mask to make.
TEST_F(ClipboardBlock, PiecesAcrossTileEdgesHoldEveryPixelAndClearPadding)
{
    // The width splits into tiles of 480, 480 and 41 pixels and the height into 480 and 50, so the
    // piece has six tiles, with a narrow last column and a short bottom row.
    constexpr int32_t w = 1001, h = 530;
    TPalette p;
    p.SetRGB(1, 9, 9, 9);
    p.SetRGB(2, 200, 0, 0);
    p.SetRGB(3, 0, 200, 0);
    const QByteArray colours = colourData(p, 3);
    Bytes b;
    b.header(2, 5, 8, w, h, 3, 0).u32(uint32_t(colours.size())).raw(colours);
    QByteArray pixels(qsizetype(w) * h, '\0');
    // The step of 7 along a row and 3 down a column, taken modulo 4, makes every pixel differ from
    // its neighbours. A row or tile written one pixel off therefore can't pass.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            pixels[qsizetype(y) * w + x] = char((x * 7 + y * 3) % 4);  // indices 0 .. 3
    b.raw(pixels);
    for (const uint8_t mode : { uint8_t(0), uint8_t(1) }) {
        SCOPED_TRACE(int(mode));
        auto into = design(8, 10);
        TPasteTarget t = target(*into, mode);
        TClipboardBlockLayout layout;
        // The limits equal the block's size, which is still accepted; only larger is refused.
        ASSERT_EQ(CheckClipboardBlock(b.b, w, h, layout), 0u);
        ASSERT_EQ(ReadSarvikFormat8To8(t, b.b, layout), 0u);
        ASSERT_TRUE(t.Image);
        ASSERT_EQ(bool(t.Mask), mode != 0);
        const int base = t.PasteColorBase;
        // Without a mask only index 0 reads back as 0; Normal mode clears index 1 as well. Index 3
        // thus becomes 13 in mode 0, with base 10, and 12 in mode 1, with base 9.
        const uint8_t lastClear = mode == 0 ? 0 : 1;
        ASSERT_TRUE(t.Image->BeginLineAccess());
        // Without a mask there is nothing to open. Image and mask are separate bitmaps, so each
        // needs its own line access, ended again once the rows are read.
        ASSERT_TRUE(!t.Mask || t.Mask->BeginLineAccess());
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = t.Image->ReadLineTo(y, 0);
            const uint8_t* maskRow = t.Mask ? t.Mask->ReadLineTo(y, 0) : nullptr;
            ASSERT_TRUE(row && (!t.Mask || maskRow));
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t index = uint8_t(pixels[qsizetype(y) * w + x]);
                const bool clear = index <= lastClear;
                ASSERT_EQ(row[x], clear ? 0 : index + base) << x << "," << y;
                if (maskRow)
                    ASSERT_EQ(maskRow[x], clear ? 255 : 0) << x << "," << y;
            }
        }
        t.Image->EndLineAccess();
        if (t.Mask)
            t.Mask->EndLineAccess();
        // Line reads give only the w pixels of a row, so the padding has to be checked in the
        // tile's own memory. The mask is absent in mode 0 and skipped.
        for (TUnionBitmap* piece : { t.Image.get(), t.Mask.get() }) {
            if (!piece)
                continue;
            const kit::KitBitmap& last = piece->Tiles[0][size_t(piece->TileColumns - 1)]->KitHandle;
            // 1001 - 2 * 480 = 41 pixels. The next check makes sure that rows really are longer
            // than that, as otherwise the padding loop would test nothing.
            ASSERT_EQ(last.width, 41);
            ASSERT_GT(last.bytesPerLine, 41);
            for (int32_t y = 0; y < last.height; ++y)
                for (int32_t x = 41; x < last.bytesPerLine; ++x)
                    ASSERT_EQ(last.row(y)[x], 0) << x << "," << y;
        }
    }
}

// A mask tile is made from the first transparent pixel that falls in it:
// the rows above it read opaque, as does a tile with none at all, and the
// padding of a late-made tile stays 0. Transparent pixels per case: none,
// one at the very first pixel, one in the middle of a tile, one at the last
// pixel of the narrow bottom-right tile, one per tile row in two tiles.
TEST_F(ClipboardBlock, MaskTilesMadeFromTheirFirstTransparentPixelReadAsWritten)
{
    constexpr int32_t w = 1001, h = 530;
    struct Point {
        int32_t x, y;
    };
    // With tiles of 480 pixels, (479, 479) is the last pixel of the first tile. (960, 480) and
    // (961, 481) both fall in the bottom right tile, at its own (0, 0) and (1, 1), so the second
    // one meets a mask tile that has already been made.
    const std::vector<std::vector<Point>> cases = {
        {},
        { { 0, 0 } },
        { { 700, 300 } },
        { { 1000, 529 } },
        { { 479, 479 }, { 960, 480 }, { 961, 481 } },
    };
    TPalette p;
    p.SetRGB(1, 9, 9, 9);
    p.SetRGB(2, 200, 0, 0);
    p.SetRGB(3, 0, 200, 0);
    const QByteArray colours = colourData(p, 3);
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(n);
        QByteArray pixels(qsizetype(w) * h, '\0');
        // The background alternates between indices 2 and 3, both opaque in Normal mode. The
        // listed points are thus the only transparent pixels of the piece.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                pixels[qsizetype(y) * w + x] = char(2 + (x + y) % 2);
        // An even x gives index 0 and an odd one index 1, so both transparent indices occur: 700
        // becomes 0, and 479 and 961 become 1.
        for (const Point& at : cases[n])
            pixels[qsizetype(at.y) * w + at.x] = char(at.x % 2);  // index 0 or 1
        Bytes b;
        b.header(2, 7, 8, w, h, 3, 0).u32(uint32_t(colours.size())).raw(colours).raw(pixels);
        auto into = design(8, 10);
        TPasteTarget t = target(*into, 1);
        TClipboardBlockLayout layout;
        ASSERT_EQ(CheckClipboardBlock(b.b, w, h, layout), 0u);
        ASSERT_EQ(ReadSarvikFormat8To8(t, b.b, layout), 0u);
        ASSERT_TRUE(t.Image && t.Mask);
        const int base = t.PasteColorBase;
        ASSERT_TRUE(t.Image->BeginLineAccess());
        ASSERT_TRUE(t.Mask->BeginLineAccess());
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = t.Image->ReadLineTo(y, 0);
            // A row is expected even where the mask has no transparent pixel at all, and it must
            // read as 0. Callers needn't ask whether a mask tile was ever made.
            const uint8_t* maskRow = t.Mask->ReadLineTo(y, 0);
            ASSERT_TRUE(row && maskRow);
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t index = uint8_t(pixels[qsizetype(y) * w + x]);
                const bool clear = index <= 1;
                ASSERT_EQ(row[x], clear ? 0 : index + base) << x << "," << y;
                ASSERT_EQ(maskRow[x], clear ? 255 : 0) << x << "," << y;
            }
        }
        t.Image->EndLineAccess();
        t.Mask->EndLineAccess();
        // The tiles are numbered row by row, three to a row, so 2 and 5 are the narrow ones at the
        // right edge, above and below.
        for (int32_t tile : { 2, 5 }) {
            const kit::KitBitmap& last = t.Mask->Tiles[0][size_t(tile)]->KitHandle;
            // A mask tile may have no memory when nothing transparent fell into it. Its rows can't
            // be touched then, and the loop ends at once.
            for (int32_t y = 0; last.allocated && y < last.height; ++y)
                for (int32_t x = 41; x < last.bytesPerLine; ++x)
                    ASSERT_EQ(last.row(y)[x], 0) << tile << ": " << x << "," << y;
        }
    }
}

// The key colour sits in the header field at 28. Mode 0 leaves a pixel of that colour as it is and
// makes no mask, while Normal mode turns it black and marks it in the mask.
TEST_F(ClipboardBlock, FullColourBlockInNormalModeHidesTheKeyColour)
{
    Bytes b;
    b.header(2, 1, 24, 2, 1, 0, 0).u32(0x00302010);  // key colour r 0x10 g 0x20 b 0x30
    // Pixels are stored blue, green, red, so the key colour reads 30 20 10 here, though the header
    // field, written low byte first, reads 10 20 30 00.
    b.u8(0x30).u8(0x20).u8(0x10).u8(1).u8(2).u8(3);  // key pixel, then another
    auto into = design(24);
    for (uint8_t mode : { uint8_t(0), uint8_t(1) }) {
        TPasteTarget t = target(*into, mode);
        TClipboardBlockLayout layout;
        ASSERT_EQ(CheckClipboardBlock(b.b, W, H, layout), 0u);
        ASSERT_EQ(ReadSarvikFormat24To24(t, b.b, layout), 0u);
        const QByteArray got = designtest::pixels(*t.Image);
        if (mode == 0) {
            EXPECT_FALSE(t.Mask);
            EXPECT_EQ(got, QByteArray::fromHex("302010010203"));
        } else {
            ASSERT_TRUE(t.Mask);
            EXPECT_EQ(got, QByteArray::fromHex("000000010203"));
            // The mask has one bit per pixel, the leftmost highest. Only the top two bits belong
            // to this piece of two pixels: 0x80 says the first is hidden and the second is not.
            EXPECT_EQ(uint8_t(designtest::pixels(*t.Mask)[0]) & 0xC0, 0x80);
        }
    }
}

// Three older or rarer layouts go through the same two readers as current blocks. They differ in
// how the colour records are laid out, or in how many bits a pixel has.
TEST_F(ClipboardBlock, OlderLayoutsAndFifteenBitBlocksRead)
{
    // Version 1: one packed record with a colour name.
    Bytes v1;
    v1.header(1, 3, 8, 2, 1, 1, 0);
    Bytes record;
    // The name is stored with its length in front, here 4 for Rose. The colour bytes run blue 30,
    // green 20, red 10, which as a colour reference with red lowest is 0x1E140A.
    record.u16(0).u16(7).u8(3).u8(30).u8(20).u8(10).u8(0).u32(4).raw("Rose").u32(0).u32(0).u32(0);
    // From version 1 on, the byte length of the colour data comes first, here 29 for the one
    // record. The two pixels follow, index 1 and index 0; index 1 becomes 10 + 1 = 11.
    v1.u32(uint32_t(record.b.size())).raw(record.b).u8(1).u8(0);
    auto into = design(8, 10);
    TPasteTarget t = target(*into, 0);
    TClipboardBlockLayout layout;
    ASSERT_EQ(CheckClipboardBlock(v1.b, W, H, layout), 0u);
    ASSERT_EQ(ReadSarvikFormat8To8(t, v1.b, layout), 0u);
    EXPECT_EQ(into->palette.GetColorRef(11), 0x1E140Au);
    EXPECT_EQ(into->palette.GetColorData(11).GetColorName(), "Rose");
    EXPECT_TRUE(into->palette.GetColorData(11).GetFlags() & ColorFlagUser);
    EXPECT_EQ(designtest::pixel8(*t.Image, 0, 0), 11);

    // Version 0: 68-byte records from offset 28, colour bytes at 18.
    auto oldBlock = [](uint16_t flags) {
        // Builds a block of one pixel with index 1. There is no size field: the 68-byte record
        // starts directly at 28, and the pixel follows at 28 + 68 = 96.
        Bytes v0;
        v0.header(0, 4, 8, 1, 1, 1, 0);
        QByteArray rec(68, '\0');
        rec[6] = char(flags & 0xFF);
        // Blue 0x33, green 0x22 and red 0x11 in this order, which gives the colour reference
        // 0x332211.
        rec[18] = char(0x33);
        rec[19] = char(0x22);
        rec[20] = char(0x11);
        return v0.raw(rec).u8(1).b;
    };
    auto old = design(8, 10);
    TPasteTarget t0 = target(*old, 0);
    ASSERT_EQ(CheckClipboardBlock(oldBlock(0), W, H, layout), 0u);
    ASSERT_EQ(ReadSarvikFormat8To8(t0, oldBlock(0), layout), 0u);
    EXPECT_EQ(old->palette.GetColorRef(11), 0x332211u);
    // A record whose flags point into its writer's memory is refused whole.
    const uint32_t kept = old->palette.GetColorRef(12);
    // The layout check passes this block, as its sizes are right. The flags are looked at only
    // when the reader takes the record apart, and that is where the error comes from.
    ASSERT_EQ(CheckClipboardBlock(oldBlock(0x02), W, H, layout), 0u);
    EXPECT_EQ(ReadSarvikFormat8To8(t0, oldBlock(0x02), layout), 0x40000401u);
    EXPECT_EQ(old->palette.GetColorRef(12), kept);
    EXPECT_EQ(old->palette.GetUseColor(), 11);

    // 15 bits: blue in 0-4, green 5-9, red 10-14, widened.
    Bytes v15;
    // 0x7C00 is red at its full 31 and becomes 0xFF, not 0xF8, so widening has to fill the low
    // bits too. 0x0001 is blue 1 and becomes 0x08. Each pixel takes two bytes, low byte first.
    v15.header(2, 1, 15, 2, 1, 0, 0).u32(0xFFFFFFFF).u16(0x7C00).u16(0x0001);
    auto full = design(24);
    TPasteTarget t15 = target(*full, 0);
    ASSERT_EQ(CheckClipboardBlock(v15.b, W, H, layout), 0u);
    ASSERT_EQ(ReadSarvikFormat24To24(t15, v15.b, layout), 0u);
    EXPECT_EQ(designtest::pixels(*t15.Image), QByteArray::fromHex("0000ff080000"));
}

// Each case spoils one thing, usually in an otherwise good block, and goes the whole way through
// the clipboard. Two codes are told apart: 0x40000401 for a block that contradicts itself and
// 0xC0000010 for one larger than the design.
TEST_F(ClipboardBlock, HostileBlocksAreRefusedAndChangeNothing)
{
    auto from = design(8, 3);
    QByteArray good;
    ASSERT_EQ(BuildClipboardBlock(source(*from), 1, good), 0u);
    // Overwrites one 32-bit header field, low byte first, in a copy of the good block. The offsets
    // are those of the header: 8 depth, 12 width, 16 height, 20 colour count, 28 length of the
    // colour data.
    auto patched = [&](qsizetype at, uint32_t value) {
        QByteArray b = good;
        for (int k = 0; k < 4; ++k)
            b[at + k] = char((value >> (8 * k)) & 0xFF);
        return b;
    };
    // The colour data begins at 32, so this changes the first record and leaves the header intact.
    // The lengths in the header still add up, and only reading the record itself reveals the
    // error.
    QByteArray lyingBuffer = good;
    lyingBuffer[32] = char(0x7F);  // the first tagged buffer's sizes
    lyingBuffer[33] = char(0x7F);
    lyingBuffer[34] = char(0x7F);
    Bytes maskless;
    // The masked flag is set and all 24 pixel bytes are there, but the block ends where its mask
    // rows should begin.
    maskless.header(2, 1, 24, 4, 2, 0, 1).u32(0).zeros(4 * 2 * 3);  // masked, no mask rows
    struct Case {
        const char* what;
        QByteArray block;
        TMessageCode code;
    };
    // The size limit comes before the length check: a width of 13 also leaves the block short of
    // pixels, yet the code is the one for too large. The huge height needs the same order, because
    // 12 * 0x7FFFFFFF no longer fits in 32 bits. A height of 0xFFFFFFFF counts as -1 and so as
    // malformed.
    const Case cases[] = {
        { "four bytes", good.left(4), 0x40000401u },
        { "header cut short", good.left(20), 0x40000401u },
        { "pixels cut short", good.left(good.size() - 1), 0x40000401u },
        { "version 3", [&] { QByteArray b = good; b[0] = 3; return b; }(), 0x40000401u },
        { "depth 16", patched(8, 16), 0x40000401u },
        { "width 0", patched(12, 0), 0x40000401u },
        { "negative height", patched(16, 0xFFFFFFFF), 0x40000401u },
        { "wider than the design", patched(12, W + 1), 0xC0000010u },
        { "huge height", patched(16, 0x7FFFFFFF), 0xC0000010u },
        { "300 colours", patched(20, 300), 0x40000401u },
        { "colour data past the end", patched(28, 0x7FFFFFF0), 0x40000401u },
        { "colour data too short for the count", patched(28, 8), 0x40000401u },
        { "lying tagged buffer", lyingBuffer, 0x40000401u },
        { "mask rows missing", maskless.b, 0x40000401u },
        { "text under the private type", QByteArray("hello, this is not a block at all"), 0x40000401u },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto into = design(8, 10);
        const uint16_t use = into->palette.GetUseColor();
        // With use colour 10, entry 11 is the first a paste would fill, so colours merged before
        // the refusal would show here.
        const uint32_t entry = into->palette.GetColorRef(11);
        // No picture goes along, so the reader has nothing else to fall back on and its code is
        // the one for the block.
        putOnClipboard(&c.block, nullptr);
        TPasteTarget t = target(*into, 1);
        EXPECT_EQ(ReadClipboardPiece(t, QGuiApplication::clipboard()->mimeData(), 8, W, H), c.code);
        EXPECT_FALSE(t.Image);
        EXPECT_FALSE(t.Mask);
        EXPECT_EQ(into->palette.GetUseColor(), use);
        EXPECT_EQ(into->palette.GetColorRef(11), entry);
    }
}

// ---- pictures ---------------------------------------------------------------------------------------

TEST_F(ClipboardBlock, PicturesAreWidenedRefusedOrSwappedByDepthAndSize)
{
    // A 4-bit picture (16 colours) into a palette canvas: its two used colours
    // land behind the use colour.
    QImage four(4, 2, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table.append(qRgb(i * 16, 0, 0));
    four.setColorTable(table);
    // Index 5 fills the picture and 9 is only at the corner. Colours are added in the order of
    // their index, not of their first pixel, so 5 becomes entry 11 and 9 becomes entry 12,
    // although 9 comes first in the picture.
    four.fill(5);
    four.setPixel(0, 0, 9);
    auto into = design(8, 10);
    putOnClipboard(nullptr, &four);
    TPasteTarget t = target(*into, 0);
    ASSERT_EQ(ReadClipboardPiece(t, QGuiApplication::clipboard()->mimeData(), 8, W, H), 0u);
    EXPECT_EQ(into->palette.GetUseColor(), 12);
    EXPECT_EQ(designtest::pixel8(*t.Image, 1, 0), 11);  // index 5 comes first
    EXPECT_EQ(designtest::pixel8(*t.Image, 0, 0), 12);
    EXPECT_EQ(into->palette.GetColorRef(12), 9u * 16);

    // Full colour into a palette canvas; one pixel too wide.
    QImage colour(3, 3, QImage::Format_RGB32);
    colour.fill(qRgb(1, 2, 3));
    putOnClipboard(nullptr, &colour);
    EXPECT_EQ(ReadClipboardPiece(t, QGuiApplication::clipboard()->mimeData(), 8, W, H), InfoFullColourPiece);
    // 13 pixels against a design of 12. The depths match this time, so the size is what gets it
    // refused, and no piece is left behind.
    QImage wide(W + 1, 1, QImage::Format_RGB32);
    wide.fill(0);
    putOnClipboard(nullptr, &wide);
    auto full = design(24);
    TPasteTarget tf = target(*full, 0);
    EXPECT_EQ(ReadClipboardPiece(tf, QGuiApplication::clipboard()->mimeData(), 24, W, H), 0xC0000010u);
    EXPECT_FALSE(tf.Image);

    // 8-bit picture into full colour: red at 0 and no black swaps with a free index.
    QImage swap(2, 1, QImage::Format_Indexed8);
    QList<QRgb> reds(256, qRgb(0, 0, 200));
    // Only index 0 is red and no entry is black, so the reader can't simply exchange 0 with a
    // black one and needs an unused index.
    reds[0] = qRgb(255, 0, 0);
    reds[255] = qRgb(255, 255, 255);
    swap.setColorTable(reds);
    swap.setPixel(0, 0, 0);
    swap.setPixel(1, 0, 7);
    // A nonzero value marks an index as used by the picture, and the count passed beside the map,
    // here 2, is the number of such indices. Index 1 is 0 in the map and therefore the first free
    // one.
    std::array<uint16_t, 256> map {};
    map[0] = 1;
    map[7] = 2;
    ASSERT_EQ(ReadGeneralFormat8To24(tf, swap, 2, map), 0u);
    // The piece for a full-colour canvas stays at 8 bits with a palette of its own, so both have
    // to agree: red moves to entry 1, and the pixel that had index 0 now has 1.
    RGBQUAD quads[256];
    tf.Image->GetPalette(0, 256, quads);
    EXPECT_EQ(quads[0].red, 0);  // black at 0
    EXPECT_EQ(designtest::pixel8(*tf.Image, 0, 0), 1);  // red moved to the first free index
    EXPECT_EQ(quads[1].red, 255);
    EXPECT_EQ(quads[1].blue, 0);
    // Every index used and no black: refused.
    std::array<uint16_t, 256> all {};
    // With all 256 indices marked there is nowhere to move red to. Dropping a colour the picture
    // uses would change it, so the answer is the same code as for a full palette.
    all.fill(1);
    EXPECT_EQ(ReadGeneralFormat8To24(tf, swap, 256, all), 0xC0000001u);
}

// The two offers give different results: the picture alone would yield InfoFullColourPiece on a
// palette canvas, and it is 3 pixels wide. A code of 0 and a width of 12 can only come from the
// block.
TEST_F(ClipboardBlock, TheBlockWinsOverAPicture)
{
    auto from = design(8, 3);
    QByteArray block;
    ASSERT_EQ(BuildClipboardBlock(source(*from), 1, block), 0u);
    QImage colour(3, 3, QImage::Format_RGB32);
    colour.fill(qRgb(1, 2, 3));
    putOnClipboard(&block, &colour);
    auto into = design(8, 10);
    TPasteTarget t = target(*into, 0);
    ASSERT_EQ(ReadClipboardPiece(t, QGuiApplication::clipboard()->mimeData(), 8, W, H), 0u);
    EXPECT_EQ(t.Image->Width, W);
}

// ---- shaped work areas --------------------------------------------------------------------------

// A few random ellipses, rectangles and polygons, joined, cut out of each
// other or exclusive-ored, in box.
QRegion randomArea(std::mt19937& random, const QRect& box)
{
    // right() and bottom() of a QRect are still inside it, and the distributions include both
    // ends, so every point drawn lies in box.
    std::uniform_int_distribution<int> x(box.left(), box.right()), y(box.top(), box.bottom()), pick(0, 2),
        count(1, 4);
    QRegion area;
    for (int i = 0, parts = count(random); i < parts; ++i) {
        // The two corners come in any order, and normalized swaps them where needed so that the
        // rectangle doesn't come out empty or inside out.
        const QRect r = QRect(QPoint(x(random), y(random)), QPoint(x(random), y(random))).normalized();
        QRegion part(r);
        // Kind 2 keeps the plain rectangle that part starts out with.
        if (const int kind = pick(random); kind == 0) {
            part = QRegion(r, QRegion::Ellipse);
        } else if (kind == 1) {
            QPolygon polygon;
            // Between 5 and 11 points in no particular order, so the outline usually crosses
            // itself. That is where the two fill rules give different areas.
            for (int k = 0, n = 3 + 2 * count(random); k < n; ++k)
                polygon << QPoint(x(random), y(random));
            part = QRegion(polygon, pick(random) == 0 ? Qt::WindingFill : Qt::OddEvenFill);
        }
        // The first part is always joined, since cutting it out of an empty area would leave
        // nothing.
        const int op = i == 0 ? 0 : pick(random);
        area = op == 0 ? area.united(part) : op == 1 ? area.subtracted(part) : area.xored(part);
    }
    // The parts may cancel each other out. An empty area would mean no work area at all, so the
    // whole box takes its place.
    return area.isEmpty() ? QRegion(box) : area;
}

// The same pixels in a mask the work area did not make from a region.
std::unique_ptr<TSarvikBitmap> maskCopy(const TSarvikBitmap& mask)
{
    const kit::KitBitmap& from = mask.KitHandle;
    auto copy = std::make_unique<TSarvikBitmap>();
    // The rows are copied below with their padding, which needs the same row length on both sides.
    // If the bitmap can't be made or its rows differ, the result is null, and callers assert on
    // it.
    if (!copy->Create(from.width, from.height, nullptr, uint16_t(from.bitsPerPixel))
        || copy->KitHandle.bytesPerLine != from.bytesPerLine)
        return nullptr;
    for (int32_t y = 0; y < from.height; ++y)
        std::memcpy(copy->KitHandle.row(y), from.row(y), size_t(from.bytesPerLine));
    return copy;
}

// A work area made from a region is copied by its rows' runs, any other
// mask by reading it: both must give the same block and picture, byte for
// byte, for any shape, across tile edges (480 pixels), with 8- and 1-bit
// masks.
TEST_F(ClipboardBlock, ShapedAreasCopyAsTheirMaskReadsWhateverTheShape)
{
    struct Case {
        uint16_t bpp;
        uint32_t maskDepth;
    };
    const Case cases[] = { { 8, 8 }, { 8, 1 }, { 24, 1 } };
    // Reaches from x 300 to 699 and y 380 to 529, so shapes can cross the tile edges at 480 both
    // ways and touch the last row of the image.
    const QRect box(300, 380, 400, 150);
    // One generator with a fixed seed runs through all cases, so each case gets other shapes while
    // a repeated run of the same program gets the same ones.
    std::mt19937 random(2654);
    for (const Case& c : cases) {
        Design d;
        d.create(1000, 530, c.bpp, 5);
        d.palette.SetUseColor(3);
        // Set before select, which makes the mask in this depth.
        d.workArea.MaskDepth = c.maskDepth;
        for (int round = 0; round < 25; ++round) {
            const QRegion area = randomArea(random, box);
            SCOPED_TRACE(testing::Message() << c.bpp << " bits, mask of " << c.maskDepth << ", round " << round
                                            << ", " << area.rectCount() << " rectangles");
            d.select(area);
            // A region is known for the mask, so the next two calls copy by runs. After the mask
            // is replaced the region must be empty, or both halves of the comparison would take
            // the same path.
            ASSERT_FALSE(d.workArea.MaskRegion().isEmpty());
            QByteArray byRuns, byMask;
            QImage pictureByRuns, pictureByMask;
            ASSERT_EQ(BuildClipboardBlock(source(d), 9, byRuns), 0u);
            ASSERT_TRUE(BuildClipboardPicture(source(d), pictureByRuns));
            // The copy is complete before the assignment frees the old mask, so reading from the
            // mask being replaced is fine here.
            d.workArea.Mask = maskCopy(*d.workArea.Mask);
            ASSERT_TRUE(d.workArea.Mask);
            ASSERT_TRUE(d.workArea.MaskRegion().isEmpty());
            // The same stamp as before, so the two blocks may be compared from the first byte on.
            ASSERT_EQ(BuildClipboardBlock(source(d), 9, byMask), 0u);
            ASSERT_TRUE(BuildClipboardPicture(source(d), pictureByMask));
            ASSERT_EQ(byRuns.size(), byMask.size());
            ASSERT_TRUE(byRuns == byMask);
            ASSERT_EQ(pictureByRuns, pictureByMask);
        }
    }
}

// Other code that frees the work area's mask and puts another in its place
// (which may well reuse the freed memory) gets its own mask's pixels copied:
// never the rectangle or the runs of the selection the freed mask was made
// from.
TEST_F(ClipboardBlock, AMaskPutInPlaceOfTheSelectionsIsCopiedByItsOwnPixels)
{
    for (const uint32_t depth : { 8u, 1u }) {
        SCOPED_TRACE(testing::Message() << "mask of " << depth);
        Design d;
        d.create(W, H, 8, 3);
        d.palette.SetUseColor(3);
        d.workArea.MaskDepth = depth;
        d.select(ellipse());
        QByteArray expected;
        ASSERT_EQ(BuildClipboardBlock(source(d), 9, expected), 0u);
        // Kept aside now, because the selections below replace the work area's mask while each
        // round needs the ellipse's pixels again.
        const std::unique_ptr<TSarvikBitmap> ellipseMask = maskCopy(*d.workArea.Mask);
        ASSERT_TRUE(ellipseMask);
        const QRect ellipseBounds = d.workArea.Bounds;
        // Both have the ellipse's bounds but a different shape: the full rectangle, which could be
        // copied without reading a mask, and one with a hole of 2 by 2 pixels, which could be
        // copied by its runs. Going by the earlier selection would give a different block in
        // either case.
        for (const QRegion& earlier : { QRegion(ellipseBounds), QRegion(ellipseBounds).subtracted(QRegion(4, 3, 2, 2)) }) {
            d.select(earlier);
            // Freed before the new mask is made, so the new one may get the same address.
            // Comparing addresses alone could not tell the two masks apart.
            d.workArea.Mask.reset();
            d.workArea.Mask = maskCopy(*ellipseMask);
            d.workArea.Bounds = ellipseBounds;
            // The work area must no longer take the mask for a filled rectangle, even right after
            // a selection that was one.
            ASSERT_FALSE(d.workArea.MaskIsWholeRect());
            QByteArray block;
            ASSERT_EQ(BuildClipboardBlock(source(d), 9, block), 0u);
            EXPECT_TRUE(block == expected) << earlier.rectCount() << " rectangles before";
        }
    }
}

} // namespace clipboardblocktest
